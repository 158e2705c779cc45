#include "host/PluginHost.h"

#include "editor/Editor.h"
#include "processor/KestrixAudioProcessor.h"
#include "support/OpenedEditor.h"
#include "ui/settings/SettingsStore.h"

#include <gtest/gtest.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <atomic>
#include <cmath>
#include <thread>

// The editor as hosts treat it: opened and closed again and again while the audio thread keeps
// rendering, resized by the host to sizes of its own choosing, and deleted whenever the host
// likes, with its own deferred work still queued. Once through the built VST3, as a DAW loads
// it, and once in this process, where a sanitizer build sees every object the editor touches.

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{

void runMessageLoop (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Renders blocks with a held note on its own thread, as a host's audio thread would, until
// it is stopped; remembers whether every sample stayed finite.
class RenderThread
{
public:
    explicit RenderThread (juce::AudioProcessor& processorToRender)
        : processor (processorToRender)
        , thread ([this]
                  { run(); })
    {
    }

    ~RenderThread() { stop(); }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    [[nodiscard]] int blocksRendered() const { return blocks.load(); }
    [[nodiscard]] bool allFinite() const { return finite.load(); }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (juce::jmax (2, processor.getTotalNumOutputChannels()), 256);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 100), 0);

        while (running)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
            midi.clear();

            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (!std::isfinite (buffer.getSample (channel, i)))
                        finite = false;

            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    }

    juce::AudioProcessor& processor;
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> finite { true };
    std::thread thread;
};

// Keeps the settings of every editor opened here out of the user's own folder: the plug-in's
// copy of the store lives below HOME, this process's copy is redirected.
class ScopedSettingsFolder
{
public:
    ScopedSettingsFolder()
    {
        previousHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
        setenv ("HOME", folder.getFile().getFullPathName().toRawUTF8(), 1);
        kestrix::ui::settings::redirectForTests (folder.getFile().getChildFile (".config"));
    }

    ~ScopedSettingsFolder() { setenv ("HOME", previousHome.toRawUTF8(), 1); }

    [[nodiscard]] juce::File settingsFile() const { return folder.getFile().getChildFile (".config/Kestrix/Kestrix.settings"); }

private:
    juce::TemporaryFile folder { "", juce::TemporaryFile::useHiddenFile };
    juce::String previousHome;
};

bool isOnAScaleStep (juce::Rectangle<int> bounds)
{
    for (auto scale : kestrix::ui::displayScaleSteps)
        if (bounds.getWidth() == juce::roundToInt (1332.0f * scale) && bounds.getHeight() == juce::roundToInt (828.0f * scale))
            return true;

    return false;
}

// Runs every call posted to the message thread so far: a call of its own, posted last, has run.
void runPostedCalls()
{
    bool reached = false;
    juce::MessageManager::callAsync ([&reached]
                                     { reached = true; });
    while (!reached)
        runMessageLoop (5);
}

//==============================================================================
// Through the built VST3: the host's editor component embeds the plug-in's own window.
class HostedEditorTest : public kestrix::test::PreparedPluginTest
{
protected:
    // The host's embedding component answers each resize of the plug-in's window with a call it
    // posts holding a plain pointer to itself. The window closes as a careful host closes it: it
    // lets go of the plug-in's window first, so that nothing more is posted, and is deleted only
    // once what was already posted has run.
    static void closeEditor (std::unique_ptr<juce::AudioProcessorEditor>& editor)
    {
        for (auto* child : editor->getChildren())
            if (auto* embedding = dynamic_cast<juce::XEmbedComponent*> (child))
                embedding->removeClient();

        runPostedCalls();
        editor.reset();
    }

    // Opens the editor in a window on the desktop, as a host shows it.
    std::unique_ptr<juce::AudioProcessorEditor> openEditor()
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (host.instance->createEditorIfNeeded());
        if (editor != nullptr)
        {
            editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
            editor->setVisible (true);
        }
        return editor;
    }

    ScopedSettingsFolder settingsFolder;
};

TEST_F (HostedEditorTest, OpensAndClosesManyTimesWhileTheAudioThreadRenders)
{
    RenderThread audio (*host.instance);

    for (int round = 0; round < 12; ++round)
    {
        SCOPED_TRACE (round);
        auto editor = openEditor();
        ASSERT_NE (editor, nullptr);
        runMessageLoop (60 + 10 * (round % 4));
        EXPECT_TRUE (isOnAScaleStep (editor->getBounds())) << editor->getBounds().toString();
        closeEditor (editor);
        EXPECT_EQ (host.instance->getActiveEditor(), nullptr);
        runMessageLoop (10);
    }

    audio.stop();
    EXPECT_GT (audio.blocksRendered(), 0);
    EXPECT_TRUE (audio.allFinite());
}

TEST_F (HostedEditorTest, AHostResizeOffTheStepsOrToNothingEndsOnAStep)
{
    auto editor = openEditor();
    ASSERT_NE (editor, nullptr);
    runMessageLoop (100);

    struct Case
    {
        int width, height;
    };

    for (auto size : { Case { 1500, 900 }, Case { 0, 0 }, Case { 1700, 0 }, Case { 1, 1 }, Case { 3000, 2000 }, Case { 1665, 1035 } })
    {
        SCOPED_TRACE (juce::String (size.width) + " x " + juce::String (size.height));
        editor->setSize (size.width, size.height);
        runMessageLoop (150);
        EXPECT_TRUE (isOnAScaleStep (editor->getBounds())) << editor->getBounds().toString();
    }

    EXPECT_EQ (editor->getWidth(), 1665);
    EXPECT_TRUE (settingsFolder.settingsFile().loadFileAsString().contains ("<VALUE name=\"displayScale\" val=\"1.25\"/>"))
        << "the plug-in keeps the scale the host left it at";
    closeEditor (editor);
    runMessageLoop (50);
}

//==============================================================================
// In this process: the processor as the plug-in's entry point makes it, with the editor the
// entry point installs.
class InProcessEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor.reset (createPluginFilter());
        processor->setPlayConfigDetails (0, 2, 48000.0, 256);
        processor->prepareToPlay (48000.0, 256);
    }

    void TearDown() override
    {
        processor->releaseResources();
        processor.reset();
        runMessageLoop (20);
    }

    ScopedSettingsFolder settingsFolder;
    std::unique_ptr<juce::AudioProcessor> processor;
};

TEST_F (InProcessEditorTest, OpensAndClosesManyTimesWhileTheAudioThreadRenders)
{
    RenderThread audio (*processor);

    for (int round = 0; round < 12; ++round)
    {
        SCOPED_TRACE (round);
        auto editor = testsupport::openEditorOf (*processor);
        ASSERT_NE (dynamic_cast<kestrix::ui::Editor*> (editor.get()), nullptr);
        editor->setVisible (true);
        runMessageLoop (40 + 10 * (round % 4));
        editor.reset();
        EXPECT_EQ (processor->getActiveEditor(), nullptr);
    }

    audio.stop();
    EXPECT_GT (audio.blocksRendered(), 0);
    EXPECT_TRUE (audio.allFinite());
}

TEST_F (InProcessEditorTest, DeletedWithACorrectionTheTimerAndParameterCallsPendingTouchesNothing)
{
    RenderThread audio (*processor);

    for (int round = 0; round < 6; ++round)
    {
        SCOPED_TRACE (round);
        auto opened = testsupport::openEditorOf (*processor);
        auto* editor = dynamic_cast<kestrix::ui::Editor*> (opened.get());
        ASSERT_NE (editor, nullptr);
        runMessageLoop (60); // the 20 Hz timer has fired and is due again

        // A host resize off the steps posts a size correction.
        editor->setSize (1500, 900);
        EXPECT_TRUE (editor->isSizeCorrectionPending());

        // Parameter changes from the message thread and from another thread: the editor's
        // listeners post their updates to the message thread.
        std::thread automation ([this]
                                {
                                    for (auto* parameter : processor->getParameters())
                                        parameter->setValueNotifyingHost (1.0f - parameter->getValue()); });
        for (auto* parameter : processor->getParameters())
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
        automation.join();

        opened.reset();
        runMessageLoop (120);
        EXPECT_EQ (processor->getActiveEditor(), nullptr);
    }

    audio.stop();
    EXPECT_TRUE (audio.allFinite());
}

TEST_F (InProcessEditorTest, AZeroSizeFromTheHostStoresNothingAndPostsNoCorrection)
{
    auto opened = testsupport::openEditorOf (*processor);
    auto* editor = dynamic_cast<kestrix::ui::Editor*> (opened.get());
    ASSERT_NE (editor, nullptr);
    editor->setDisplayScale (1.25f);
    runMessageLoop (20);
    const auto stored = kestrix::ui::settings::sharedStore().getValue ("displayScale");

    for (auto size : { juce::Point<int> (0, 0), juce::Point<int> (0, 900), juce::Point<int> (1500, 0) })
    {
        SCOPED_TRACE (size.toString());
        editor->setSize (size.x, size.y);
        EXPECT_FALSE (editor->isSizeCorrectionPending());
        runMessageLoop (50);
        EXPECT_FLOAT_EQ (editor->getDisplayScale(), 1.25f);
        EXPECT_EQ (kestrix::ui::settings::sharedStore().getValue ("displayScale"), stored);
    }

    // The host gives it a size again: it comes back onto a step.
    editor->setSize (1500, 900);
    runMessageLoop (100);
    EXPECT_TRUE (isOnAScaleStep (editor->getBounds())) << editor->getBounds().toString();
}

} // namespace
