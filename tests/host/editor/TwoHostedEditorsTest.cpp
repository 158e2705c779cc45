#include "host/editor/HostedEditorSupport.h"

#include "editor/Editor.h"
#include "editor/cards/VoiceFilterPanel.h"
#include "support/ComponentSearch.h"
#include "support/OpenedEditor.h"
#include "window/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// Editors of the built VST3 in windows of this host, as a user sees them on the screen: two
// instances with an editor each live independently, and a drag the host cuts off by closing the
// editor still ends the gesture the host saw begin.

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
namespace window = kestrix::testing::window;
using kestrix::test::HostedPlugin;
using kestrix::test::runMessageLoop;

constexpr int waitMs = 20000;

using testsupport::findFirst;

// Where the editor draws what these tests look at, in its own coordinates at the display scale
// of 1: read from an editor of this process, which lays itself out as the plug-in's does.
struct EditorLayout
{
    juce::Rectangle<int> header;
    juce::Rectangle<int> cutoffKnob;
    juce::Point<int> cutoffDial;
};

EditorLayout editorLayout()
{
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    auto opened = testsupport::openEditorOf (*processor);
    auto& editor = *opened;
    auto& header = dynamic_cast<kestrix::ui::Editor&> (editor).getHeader();
    auto& knob = findFirst<kestrix::ui::widgets::VoiceFilterPanel> (editor)->getCutoffKnob();

    return { editor.getLocalArea (&header, header.getLocalBounds()),
             editor.getLocalArea (&knob, knob.getLocalBounds()),
             editor.getLocalPoint (&knob, knob.dialGeometry().centre).roundToInt() };
}

// What the X server shows in this area of the screen, every window's own drawing included.
juce::Image screenArea (juce::Rectangle<int> area)
{
    const juce::TemporaryFile picture (".png");
    const auto command = juce::String ("xwd -root -silent | xwdtopnm 2>/dev/null | pnmcut ") + juce::String (area.getX()) + " " + juce::String (area.getY()) + " " + juce::String (area.getWidth()) + " " + juce::String (area.getHeight()) + " | pnmtopng > " + picture.getFile().getFullPathName().quoted();
    juce::ChildProcess process;
    if (!process.start (juce::StringArray { "sh", "-c", command }) || !process.waitForProcessToFinish (20000))
        return {};
    return juce::ImageFileFormat::loadFrom (picture.getFile());
}

bool samePicture (const juce::Image& a, const juce::Image& b)
{
    if (!a.isValid() || !b.isValid() || a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// More than one colour: something is drawn there.
bool showsSomething (const juce::Image& image)
{
    if (!image.isValid())
        return false;

    const auto first = image.getPixelAt (0, 0);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) != first)
                return true;
    return false;
}

// Waits, with the host's message loop running, until the area of the screen shows something
// other than `before`.
bool waitUntilTheScreenChanges (juce::Rectangle<int> area, const juce::Image& before)
{
    return window::runLoopUntil ([&]
                                 { return !samePicture (screenArea (area), before); },
                                 waitMs);
}

// Waits until two looks at the area in a row show the same, and returns that picture.
juce::Image settledScreenArea (juce::Rectangle<int> area)
{
    auto last = screenArea (area);
    window::runLoopUntil ([&]
                          {
                              runMessageLoop (100);
                              auto now = screenArea (area);
                              const auto settled = samePicture (now, last);
                              last = now;
                              return settled; },
                          waitMs);
    return last;
}

// What the host sees of one parameter: "begin", "end" and "value".
class HostParameterLog : public juce::AudioProcessorParameter::Listener
{
public:
    explicit HostParameterLog (juce::AudioProcessorParameter& parameterToWatch)
        : parameter (parameterToWatch)
    {
        parameter.addListener (this);
    }

    ~HostParameterLog() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override
    {
        if (events.empty() || events.back() != "value")
            events.emplace_back ("value");
    }

    void parameterGestureChanged (int, bool starting) override { events.emplace_back (starting ? "begin" : "end"); }

    [[nodiscard]] bool has (const std::string& event) const
    {
        return std::find (events.begin(), events.end(), event) != events.end();
    }

    juce::AudioProcessorParameter& parameter;
    std::vector<std::string> events;
};

bool mouse (const juce::StringArray& arguments)
{
    const auto done = window::xdotool (arguments);
    runMessageLoop (150);
    return done;
}

class HostedEditorsOnScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (auto* plugin : { &first, &second, &third })
        {
            ASSERT_NE (plugin->instance, nullptr) << plugin->error;
            plugin->instance->prepareToPlay (48000.0, 512);
        }
        layout = editorLayout();
    }

    void TearDown() override
    {
        for (auto* editor : { &firstEditor, &secondEditor, &thirdEditor })
            if (*editor != nullptr)
                kestrix::test::closeHostedEditor (*editor);

        for (auto* plugin : { &first, &second, &third })
            if (plugin->instance != nullptr)
                plugin->instance->releaseResources();
        runMessageLoop (50);
    }

    // Opens the instance's editor with its top left at this point of the screen, at the display
    // scale of 1, and waits until the plug-in has drawn it.
    std::unique_ptr<juce::AudioProcessorEditor> openOnScreen (HostedPlugin& plugin, juce::Point<int> topLeft)
    {
        auto editor = kestrix::test::openHostedEditor (*plugin.instance, topLeft);
        if (editor == nullptr)
            return {};

        editor->setSize (1332, 828);
        const auto drawn = window::runLoopUntil ([&]
                                                 { return editor->getWidth() == 1332 && showsSomething (screenArea (onScreen (*editor, layout.cutoffKnob))); },
                                                 waitMs);
        EXPECT_TRUE (drawn) << "the plug-in drew its editor";
        return editor;
    }

    static juce::Rectangle<int> onScreen (const juce::Component& editor, juce::Rectangle<int> area)
    {
        return area + editor.getScreenPosition();
    }

    static juce::Point<int> onScreen (const juce::Component& editor, juce::Point<int> point)
    {
        return point + editor.getScreenPosition();
    }

    // The editor lives: its timer draws the level of the sound, a change the host makes is drawn,
    // and a drag on the cutoff knob reaches the host as begin, values and end.
    void expectLives (HostedPlugin& plugin, juce::AudioProcessorEditor& editor, const juce::String& pictureName)
    {
        SCOPED_TRACE (pictureName.toStdString());
        // The editor's timer still runs: the output level it reads from the sound reaches the header.
        const auto header = onScreen (editor, layout.header);
        const auto silentHeader = settledScreenArea (header);
        window::writeWindowImage (silentHeader, pictureName + "-header-silent");
        {
            kestrix::test::RenderThread audio (*plugin.instance);
            EXPECT_TRUE (waitUntilTheScreenChanges (header, silentHeader)) << "the timer draws the level of the sound";
            window::writeWindowImage (screenArea (header), pictureName + "-header-sounding");
        }

        // A change the host makes is drawn.
        auto& cutoff = cutoffOf (plugin);
        const auto knob = onScreen (editor, layout.cutoffKnob);
        const auto knobBefore = settledScreenArea (knob);
        cutoff.setValueNotifyingHost (cutoff.getValue() < 0.5f ? 0.9f : 0.1f);
        EXPECT_TRUE (waitUntilTheScreenChanges (knob, knobBefore)) << "the knob shows the host's change";
        window::writeWindowImage (screenArea (onScreen (editor, editor.getLocalBounds())), pictureName);

        // A drag on the knob reaches the host.
        HostParameterLog host (cutoff);
        const auto valueBefore = cutoff.getValue();
        const auto dial = onScreen (editor, layout.cutoffDial);
        ASSERT_TRUE (mouse ({ "mousemove", juce::String (dial.x), juce::String (dial.y) }));
        ASSERT_TRUE (mouse ({ "mousedown", "1" }));
        ASSERT_TRUE (mouse ({ "mousemove", juce::String (dial.x), juce::String (dial.y - 40) }));
        ASSERT_TRUE (mouse ({ "mouseup", "1" }));
        EXPECT_TRUE (window::runLoopUntil ([&]
                                           { return host.has ("end"); },
                                           waitMs));
        EXPECT_EQ (host.events, (std::vector<std::string> { "begin", "value", "end" }));
        EXPECT_NE (cutoff.getValue(), valueBefore);
    }

    static juce::AudioProcessorParameter& cutoffOf (HostedPlugin& plugin)
    {
        auto* parameter = plugin.findParameter ("cutoff");
        jassert (parameter != nullptr);
        return *parameter;
    }

    kestrix::test::ScopedSettingsFolder settingsFolder;
    HostedPlugin first, second, third;
    std::unique_ptr<juce::AudioProcessorEditor> firstEditor, secondEditor, thirdEditor;
    EditorLayout layout;
};

TEST_F (HostedEditorsOnScreenTest, ClosingOneOfTwoEditorsLeavesTheOtherDrawingAndTakingClicks)
{
    firstEditor = openOnScreen (first, { 1340, 760 });
    secondEditor = openOnScreen (second, { 0, 0 });
    ASSERT_NE (firstEditor, nullptr);
    ASSERT_NE (secondEditor, nullptr);

    kestrix::test::closeHostedEditor (firstEditor);
    runMessageLoop (200);

    expectLives (second, *secondEditor, "two-editors-second-after-the-first-closed");
}

// Three instances, their editors closed and opened again in turn: every editor still open lives.
TEST_F (HostedEditorsOnScreenTest, EditorsOfThreeInstancesClosedAndReopenedInTurnLeaveEveryOpenOneLiving)
{
    const juce::Point<int> topLeft { 0, 0 }, bottomRight { 1228, 772 }, bottomLeft { 0, 772 };
    firstEditor = openOnScreen (first, topLeft);
    thirdEditor = openOnScreen (third, bottomRight);
    secondEditor = openOnScreen (second, bottomLeft);
    ASSERT_NE (firstEditor, nullptr);
    ASSERT_NE (secondEditor, nullptr);
    ASSERT_NE (thirdEditor, nullptr);

    // The one opened last closes first.
    kestrix::test::closeHostedEditor (secondEditor);
    runMessageLoop (200);
    expectLives (first, *firstEditor, "three-editors-first-after-the-second-closed");
    expectLives (third, *thirdEditor, "three-editors-third-after-the-second-closed");

    // The one opened first closes, then the one closed comes back and the last closes.
    kestrix::test::closeHostedEditor (firstEditor);
    runMessageLoop (200);
    expectLives (third, *thirdEditor, "three-editors-third-alone");
    secondEditor = openOnScreen (second, bottomLeft);
    ASSERT_NE (secondEditor, nullptr);
    kestrix::test::closeHostedEditor (thirdEditor);
    runMessageLoop (200);
    expectLives (second, *secondEditor, "three-editors-second-reopened-alone");
}

TEST_F (HostedEditorsOnScreenTest, ADragCutOffByTheEditorClosingEndsTheGestureTheHostSawBegin)
{
    secondEditor = openOnScreen (second, { 0, 0 });
    ASSERT_NE (secondEditor, nullptr);

    auto& cutoff = cutoffOf (second);
    HostParameterLog host (cutoff);
    const auto dial = onScreen (*secondEditor, layout.cutoffDial);
    ASSERT_TRUE (mouse ({ "mousemove", juce::String (dial.x), juce::String (dial.y) }));
    ASSERT_TRUE (mouse ({ "mousedown", "1" }));
    // Down, as the cutoff starts at the top of its range.
    ASSERT_TRUE (mouse ({ "mousemove", juce::String (dial.x), juce::String (dial.y + 30) }));
    ASSERT_TRUE (window::runLoopUntil ([&]
                                       { return host.has ("value"); },
                                       waitMs))
        << "the drag reached the host";

    // The host closes the editor while the button is still held.
    kestrix::test::closeHostedEditor (secondEditor);
    EXPECT_TRUE (window::runLoopUntil ([&]
                                       { return host.has ("end"); },
                                       waitMs));
    const auto valueAtTheClose = cutoff.getValue();
    ASSERT_TRUE (mouse ({ "mouseup", "1" }));
    runMessageLoop (200);

    EXPECT_EQ (host.events, (std::vector<std::string> { "begin", "value", "end" }));
    EXPECT_EQ (cutoff.getValue(), valueAtTheClose) << "the value stays as it stood";
}

} // namespace
