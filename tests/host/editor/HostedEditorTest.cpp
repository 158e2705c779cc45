#include "host/editor/HostedEditorSupport.h"

#include "editor/Editor.h"
#include "processor/KestrixAudioProcessor.h"
#include "support/OpenedEditor.h"

#include <gtest/gtest.h>

#include <thread>

// The editor as hosts treat it: opened and closed again and again while the audio thread keeps
// rendering, resized by the host to sizes of its own choosing, and deleted whenever the host
// likes, with its own deferred work still queued. Once through the built VST3, as a DAW loads
// it, and once in this process, where a sanitizer build sees every object the editor touches.

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
using kestrix::test::RenderThread;
using kestrix::test::runMessageLoop;
using kestrix::test::ScopedSettingsFolder;

bool isOnAScaleStep (juce::Rectangle<int> bounds)
{
    for (auto scale : kestrix::ui::displayScaleSteps)
        if (bounds.getWidth() == juce::roundToInt (1332.0f * scale) && bounds.getHeight() == juce::roundToInt (828.0f * scale))
            return true;

    return false;
}

//==============================================================================
// Through the built VST3: the host's editor component embeds the plug-in's own window.
class HostedEditorTest : public kestrix::test::PreparedPluginTest
{
protected:
    static void closeEditor (std::unique_ptr<juce::AudioProcessorEditor>& editor) { kestrix::test::closeHostedEditor (editor); }

    std::unique_ptr<juce::AudioProcessorEditor> openEditor() { return kestrix::test::openHostedEditor (*host.instance); }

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
