/*
 * Drives the real editor inside a host window with keys and clicks sent through xdotool, and reads
 * back what the X server shows through xwd, to check where the keyboard reaches. The fixture
 * points settings at a fresh temporary folder, builds the processor, the editor and its window,
 * and starts each test only once the window manager has made that window active. To prove a focus
 * ring is drawn, tests compare a grab of a component taken before it gets the focus with one taken
 * after. To prove keys wrote nothing, they snapshot every parameter before and compare afterwards.
 * Every wait polls the message loop up to a fixed bound instead of sleeping.
 */
#include "window/EditorHostWindow.h"
#include "window/WindowTestSupport.h"

#include "editor/Editor.h"
#include "processor/KestrixAudioProcessor.h"
#include "ui/browser/BrowseViewImpl.h"
#include "ui/settings/SettingsStore.h"
#include "widgets/SectionHeader.h"

#include <gtest/gtest.h>

#include "support/UniqueTemporaryFolder.h"
#include <cctype>
#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <vector>

// What the keyboard reaches in the real editor, in a real window under the window manager: Tab
// stays on what the user sees and shows where it is, no key changes anything hidden, and Space
// and the scale shortcuts work from anywhere. Keys and clicks come from the X server.
namespace
{
namespace window = kestrix::testing::window;
using kestrix::ui::Editor;
using View = Editor::View;

// Each wait in the tests runs for at most this many milliseconds. A wait that runs out returns
// false, and the assertion around it fails instead of hanging.
constexpr int keyBoundMs = 10000; // generous: a loaded machine, a sanitizer build

// The members are built in declaration order, so the processor exists before the constructor body
// hands it to the editor. The body then builds the window around that editor.
class KeyboardReachWindowTest : public ::testing::Test
{
protected:
    KeyboardReachWindowTest()
    {
        // Settings are redirected before the editor exists, so anything the editor reads or writes
        // lands in this folder for this test alone.
        folder = testsupport::uniqueTemporaryFolder ("kestrix-keyboard-reach-test");
        kestrix::ui::settings::redirectForTests (folder);
        editor = std::make_unique<Editor> (processor);
        editorWindow = std::make_unique<window::EditorHostWindow> (*editor, "Kestrix keyboard test");
    }

    ~KeyboardReachWindowTest() override
    {
        // Parks the X pointer at the screen's top-left before the window is torn down.
        window::xdotool ({ "mousemove", "0", "0" });
        // The window holds a reference to the editor, so it goes first.
        editorWindow.reset();
        editor.reset();
        // Lets messages queued by the teardown run while settings still point into the folder.
        window::runLoopFor (50);
        // Settings are moved to a child path before the folder is deleted, so a later write does
        // not go into the folder that is about to be removed.
        kestrix::ui::settings::redirectForTests (folder.getChildFile ("after"));
        folder.deleteRecursively();
    }

    void SetUp() override
    {
        // A failed assertion in SetUp skips the test body.
        ASSERT_TRUE (window::waitUntilSettledActive (*editorWindow)) << "the window manager did not activate the editor";
    }

    static juce::String describe (juce::Component& component)
    {
        // Used only in failure messages: the implementation's type name, the title and the bounds
        // in parent coordinates.
        return juce::String (typeid (component).name()) + " \"" + component.getTitle() + "\" " + component.getBounds().toString();
    }

    // Null when no component has the keyboard focus.
    static juce::Component* focused() { return juce::Component::getCurrentlyFocusedComponent(); }

    // Gives the editor the focus and waits until it holds it: a window just activated may still
    // be handed its focus late.
    bool focusTheEditor()
    {
        // A grab can be overtaken by a late activation. The check passes only if the focus reaches
        // the editor, then stays unchanged for 200 ms, and is still on the editor at the end.
        editor->grabKeyboardFocus();
        return window::runLoopUntil ([this]
                                     { return focused() == editor.get(); },
                                     keyBoundMs) &&
               window::runLoopUntilFocusStaysPut (200, keyBoundMs) && focused() == editor.get();
    }

    // Presses keys and waits until the focus has moved off `from`.
    static bool pressAndWaitForFocusToLeave (const juce::String& keys, juce::Component* from)
    {
        // Fails when xdotool fails or when the focus is still on `from` after the bound. With a
        // null `from`, any focused component ends the wait.
        return window::pressKeys (keys) && window::runLoopUntil ([from]
                                                                 { return focused() != from; },
                                                                 keyBoundMs);
    }

    static bool clickAt (juce::Point<int> point)
    {
        // The point is in screen coordinates and button 1 is clicked. The 100 ms run lets the
        // click's events be handled whatever xdotool returned.
        const auto ok = window::xdotool ({ "mousemove", juce::String (point.x), juce::String (point.y), "click", "1" });
        window::runLoopFor (100);
        return ok;
    }

    // Values are collected in the processor's parameter order; changedParameters compares index by
    // index against this order.
    std::vector<float> parameterValues() const
    {
        std::vector<float> values;
        for (auto* parameter : processor.getParameters())
            values.push_back (parameter->getValue());
        return values;
    }

    // Only parameters that carry an ID can be named, so the empty string means no parameter with
    // an ID moved. Tests compare the result with "".
    juce::String changedParameters (const std::vector<float>& before) const
    {
        juce::StringArray changed;
        const auto& parameters = processor.getParameters();
        for (size_t i = 0; i < before.size(); ++i)
            if (parameters[(int) i]->getValue() != before[i])
                if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[(int) i]))
                    changed.add (withId->paramID);
        return changed.joinIntoString (", ");
    }

    static juce::AlertWindow* openDialog()
    {
        // Only the first modal component is looked at. A modal component that is not an
        // AlertWindow also gives null.
        auto& modal = *juce::ModalComponentManager::getInstance();
        return modal.getNumModalComponents() > 0 ? dynamic_cast<juce::AlertWindow*> (modal.getModalComponent (0)) : nullptr;
    }

    // The canvas has no overlay of its own, so it and any view not listed give null.
    juce::Component* overlayOf (View view)
    {
        switch (view)
        {
            case View::Play: return &editor->getPlayOverlay();
            case View::Settings: return &editor->getSettingsPanel();
            case View::Browse: return editor->getBrowseView();
            case View::Fx: return &editor->getFxSlideOut();
            case View::Matrix: return &editor->getMatrixSlideOut();
            case View::Canvas: break;
        }
        return nullptr;
    }

    // What the X server shows of a component now, read back from its window (as a binary PPM).
    static juce::Image shownOnScreen (juce::Component& component)
    {
        // Without a peer the component is not on screen, and the empty image counts as invalid to
        // every caller.
        auto* peer = component.getPeer();
        if (peer == nullptr)
            return {};
        juce::ChildProcess grab;
        // xwd dumps the native window that holds the component, and xwdtopnm turns the dump into
        // the PPM that imageFromPpm reads. The converter's stderr is dropped so that it cannot mix
        // into the bytes read.
        const auto command = "xwd -silent -id " + juce::String (window::nativeWindowId (component)) + " | xwdtopnm 2>/dev/null";
        if (!grab.start (juce::StringArray { "bash", "-c", command }))
            return {};
        juce::MemoryBlock bytes;
        juce::MemoryOutputStream out (bytes, false);
        // Reads until the pipe gives zero or an error, in chunks of 64 KiB.
        for (char buffer[65536];;)
        {
            const auto read = grab.readProcessOutput (buffer, (int) sizeof (buffer));
            if (read <= 0)
                break;
            out.write (buffer, (size_t) read);
        }
        out.flush();
        const auto whole = imageFromPpm (bytes);
        if (!whole.isValid())
            return {};
        // The grab covers the whole peer window in physical pixels, so the component's area is
        // moved into the peer's coordinates and scaled. At scale 2, a component at (10, 20) of
        // size 30×40 becomes (20, 40) of size 60×80.
        const auto scale = (float) peer->getPlatformScaleFactor();
        const auto area = peer->getComponent().getLocalArea (&component, component.getLocalBounds()).toFloat() * scale;
        // The copy gives the result pixels of its own, not shared with the whole grab.
        return whole.getClippedImage (area.getSmallestIntegerContainer()).createCopy();
    }

    // A binary PPM ("P6", 8 bits a channel) as an image; invalid when it is not one.
    static juce::Image imageFromPpm (const juce::MemoryBlock& bytes)
    {
        const auto* data = static_cast<const unsigned char*> (bytes.getData());
        const auto size = bytes.getSize();
        size_t at = 0;
        // Skips whitespace and '#' comments up to the end of their line, then reads decimal
        // digits. With no digits it returns 0, which the size check below rejects.
        const auto nextNumber = [&]() -> int
        {
            while (at < size && (std::isspace (data[at]) || data[at] == '#'))
                if (data[at] == '#')
                    while (at < size && data[at] != '\n')
                        ++at;
                else
                    ++at;
            int value = 0;
            while (at < size && std::isdigit (data[at]))
                value = value * 10 + (data[at++] - '0');
            return value;
        };
        if (size < 2 || data[0] != 'P' || data[1] != '6')
            return {};
        // The header follows the two magic bytes. For "P6\n3 2\n255\n", this reads width 3, height
        // 2 and maximum 255.
        at = 2;
        const auto width = nextNumber();
        const auto height = nextNumber();
        const auto maximum = nextNumber();
        // Exactly one whitespace byte separates the maximum from the pixel bytes. With 3×2 pixels,
        // 18 bytes of data must follow.
        ++at;
        // A maximum of 255 means one byte a channel. The size check makes sure a full RGB triple
        // is there for every pixel before any is read.
        if (width <= 0 || height <= 0 || maximum != 255 || size < at + (size_t) (width * height * 3))
            return {};
        juce::Image image (juce::Image::RGB, width, height, false);
        // Pixels run row by row, three bytes each, in red, green, blue order.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x, at += 3)
                image.setPixelAt (x, y, juce::Colour (data[at], data[at + 1], data[at + 2]));
        return image;
    }

    // Waits until what the window shows of a component matches `wanted` (equal or not).
    static bool waitUntilShown (juce::Component& component, const juce::Image& reference, bool wantSame, juce::Image& shown)
    {
        // Grabs the screen afresh on each poll. `shown` keeps the last grab so the caller can
        // write it out. With wantSame false the wait ends on a change from the reference; with
        // true it ends on a return to it.
        return window::runLoopUntil ([&]
                                     {
                                         shown = shownOnScreen (component);
                                         return shown.isValid() && samePixels (shown, reference) == wantSame; },
                                     keyBoundMs);
    }

    // Alike to the eye: no channel of any pixel apart by more than a few steps (a repaint over
    // the same ground may round an antialiased corner a step differently).
    static bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        // With a tolerance of 8, channel values 100 and 108 count as alike but 100 and 109 do not.
        // Alpha is not compared, and images of different bounds never match.
        constexpr int tolerance = 8;
        if (a.getBounds() != b.getBounds())
            return false;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto p = a.getPixelAt (x, y);
                const auto q = b.getPixelAt (x, y);
                if (std::abs (p.getRed() - q.getRed()) > tolerance || std::abs (p.getGreen() - q.getGreen()) > tolerance || std::abs (p.getBlue() - q.getBlue()) > tolerance)
                    return false;
            }
        return true;
    }

    juce::File folder;
    KestrixAudioProcessor processor;
    std::unique_ptr<Editor> editor;
    std::unique_ptr<window::EditorHostWindow> editorWindow;
};
} // namespace

// For each overlay, the test shows it and waits until the focus is inside. It then Tabs forwards
// round all its stops, checking that each one is shown, is inside the overlay and visibly changes,
// and then Tabs backwards, pressing arrows on the way where asked. At the end, no parameter may
// have moved.
TEST_F (KeyboardReachWindowTest, TabInAnOverlayCyclesItsOwnShownControlsAndTheArrowsChangeNothingBeneath)
{
    struct Case
    {
        View view;
        bool arrowsOnEveryStop; // the overlay itself writes no parameter
    };
    // Play and Settings get the arrows on every stop; Browse, Fx and Matrix only have their cycle
    // checked.
    const Case cases[] { { View::Play, true }, { View::Settings, true }, { View::Browse, false }, { View::Fx, false }, { View::Matrix, false } };

    for (const auto& c : cases)
    {
        auto* overlay = overlayOf (c.view);
        SCOPED_TRACE (overlay->getName() + " view " + juce::String (static_cast<int> (c.view)));
        editor->showView (c.view);
        ASSERT_TRUE (window::runLoopUntil ([overlay]
                                           { return overlay->isShowing() && overlay->hasKeyboardFocus (true); },
                                           keyBoundMs))
            << "the focus did not move into the overlay";
        // A late activation of the window may still pass through the focus: it settles first.
        window::runLoopUntilFocusStaysPut (500, keyBoundMs);
        // If settling took the focus out of the overlay, showing the view again is relied on to
        // put it back inside.
        if (!overlay->hasKeyboardFocus (true))
            editor->showView (c.view);
        ASSERT_TRUE (window::runLoopUntil ([overlay]
                                           { return overlay->hasKeyboardFocus (true); },
                                           keyBoundMs));
        const auto before = parameterValues();

        // The traverser's count of focusable components under the overlay. It takes at least two
        // for a cycle to show anything.
        const auto stops = static_cast<int> (juce::KeyboardFocusTraverser().getAllComponents (overlay).size());
        ASSERT_GT (stops, 1);

        for (const auto* keys : { "Tab", "shift+Tab" })
        {
            std::vector<juce::Component*> visited;
            // Forwards, each stop is looked at on screen; backwards, the arrows are pressed on it.
            const auto forwards = juce::String (keys) == "Tab";
            // stops + 1 presses: with 3 stops the presses visit A, B, C and then A again, so the
            // first and last entries of visited must be the same.
            for (int step = 0; step <= stops; ++step)
            {
                auto* from = focused();
                // The grab comes before the press, so the area of the next stop in it still shows
                // that stop unfocused.
                const auto shownBefore = forwards ? shownOnScreen (*editor) : juce::Image();
                ASSERT_TRUE (pressAndWaitForFocusToLeave (keys, from)) << keys << " did not move the focus at step " << step;
                auto* stop = focused();
                ASSERT_NE (stop, nullptr);
                EXPECT_TRUE (overlay->isParentOf (stop)) << keys << " left the overlay at step " << step << " for " << stop->getTitle();
                EXPECT_TRUE (stop->isShowing()) << stop->getTitle();
                EXPECT_EQ (dynamic_cast<dovrel::widgets::SectionTitle*> (stop), nullptr) << "a title took the focus";
                visited.push_back (stop);

                if (shownBefore.isValid())
                {
                    // The stop's area is taken in the editor's coordinates from the grab made
                    // before the press.
                    const auto unfocused = shownBefore.getClippedImage (editor->getLocalArea (stop, stop->getLocalBounds())).createCopy();
                    juce::Image shown;
                    EXPECT_TRUE (waitUntilShown (*stop, unfocused, false, shown)) << describe (*stop) << " shows nothing when Tab reaches it";
                }

                if (!forwards && c.arrowsOnEveryStop)
                {
                    // Up, Up and Right go to whichever stop holds the focus, and then the focus is
                    // given time to settle.
                    ASSERT_TRUE (window::xdotool ({ "key", "Up", "Up", "Right" }));
                    window::runLoopUntilFocusStaysPut (100, keyBoundMs);
                }
            }
            // A full cycle and one more step: back where the cycle began.
            EXPECT_EQ (visited.front(), visited.back()) << keys << " does not cycle";
        }

        // Checked only after both directions, so a change from either one fails here.
        EXPECT_EQ (changedParameters (before), "") << "keys on the overlay changed parameters";
        // Going back to the canvas must hand the focus back to the editor before the next case
        // starts.
        editor->showView (View::Canvas);
        ASSERT_TRUE (window::runLoopUntil ([this]
                                           { return focused() == editor.get(); },
                                           keyBoundMs));
    }

    // Back on the canvas, Tab reaches the cards again.
    auto* canvas = editor->getCanvasView();
    // Up to 40 Tabs until the focus lands inside the canvas view. isParentOf is false for a null
    // focus, so an empty focus keeps the loop going.
    for (int step = 0; step < 40 && !canvas->isParentOf (focused()); ++step)
        ASSERT_TRUE (pressAndWaitForFocusToLeave ("Tab", focused()));
    EXPECT_TRUE (canvas->isParentOf (focused())) << "Tab no longer reaches the canvas";
}

// Tabs round the whole canvas from the editor and checks that each stop visibly changes when
// reached and that every macro is among the stops. It then checks that the first macro draws its
// ring and turns with Up.
TEST_F (KeyboardReachWindowTest, EveryStopOnTheCanvasShowsItsRingAndTheMacrosAreReached)
{
    std::vector<juce::Component*> visited;
    auto& footer = editor->getFooter();
    ASSERT_TRUE (focusTheEditor());
    // The loop stops once the first stop comes around again, or after 400 presses.
    for (int step = 0; step < 400; ++step)
    {
        const auto shownBefore = shownOnScreen (*editor);
        ASSERT_TRUE (pressAndWaitForFocusToLeave ("Tab", focused())) << "at step " << step;
        auto* stop = focused();
        ASSERT_NE (stop, nullptr);
        // The check comes before the push, so visited holds each stop once.
        if (!visited.empty() && stop == visited.front())
            break;
        visited.push_back (stop);
        EXPECT_EQ (dynamic_cast<dovrel::widgets::SectionTitle*> (stop), nullptr) << "a title took the focus: " << stop->getTitle();

        // The editor itself can be a stop in the cycle; only the components inside it are checked
        // for a ring.
        if (stop != editor.get())
        {
            const auto unfocused = shownBefore.getClippedImage (editor->getLocalArea (stop, stop->getLocalBounds())).createCopy();
            juce::Image shown;
            EXPECT_TRUE (waitUntilShown (*stop, unfocused, false, shown)) << describe (*stop) << " shows nothing when Tab reaches it";
        }
    }

    for (int index = 0; index < footer.numMacros; ++index)
        EXPECT_NE (std::find (visited.begin(), visited.end(), &footer.getMacroKeys (index)), visited.end()) << "macro " << index << " is not reached";

    // The first macro steps from the keyboard, and its ring shows while it holds the focus.
    auto& macro = footer.getMacroKeys (0);
    ASSERT_TRUE (focusTheEditor());
    // Grabbed while the editor holds the focus, so the macro is shown unfocused.
    const auto unfocused = shownOnScreen (macro);
    ASSERT_TRUE (unfocused.isValid());
    macro.grabKeyboardFocus();
    ASSERT_TRUE (window::runLoopUntil ([&macro]
                                       { return macro.hasKeyboardFocus (false); },
                                       keyBoundMs));
    juce::Image shown;
    EXPECT_TRUE (waitUntilShown (macro, unfocused, false, shown)) << "the macro shows no ring";
    window::writeWindowImage (shown, "focus-ring-macro-focused");
    ASSERT_TRUE (window::xdotool ({ "key", "Up", "Up" }));
    // The check asks only that two Up presses take the value above 0.09, not for an exact step
    // size.
    EXPECT_TRUE (window::runLoopUntil ([&footer]
                                       { return footer.getMacroValue (0) > 0.09f; },
                                       keyBoundMs))
        << "Up did not turn the macro";
}

// Space must start and then stop the phrase after a click on the header's blank part, after a
// click on the overlay's caption, and after the naming dialog has been cancelled.
TEST_F (KeyboardReachWindowTest, SpacePlaysAndStopsThePhraseAfterABlankClickAndAfterADialog)
{
    auto& play = editor->getPlayOverlay();
    editor->showView (View::Play);
    ASSERT_TRUE (window::runLoopUntil ([&play]
                                       { return play.isShowing(); },
                                       keyBoundMs));

    // Each call presses Space twice: the playing state must flip and then flip back. A failed
    // ASSERT inside the lambda returns only from the lambda, so the test goes on to the next case.
    const auto spaceToggles = [&play] (const char* after)
    {
        const auto wasPlaying = play.isPlaying();
        ASSERT_TRUE (window::pressKeys ("space"));
        EXPECT_TRUE (window::runLoopUntil ([&]
                                           { return play.isPlaying() != wasPlaying; },
                                           keyBoundMs))
            << "Space did not start the phrase " << after;
        ASSERT_TRUE (window::pressKeys ("space"));
        EXPECT_TRUE (window::runLoopUntil ([&]
                                           { return play.isPlaying() == wasPlaying; },
                                           keyBoundMs))
            << "Space did not stop the phrase " << after;
    };

    // The header's blank middle, between the strip and the tempo.
    auto& header = editor->getHeader();
    // The point lies 40 px right of the header's centre and 4 px down. In an 800 px wide header
    // that is (440, 4), turned into screen coordinates.
    ASSERT_TRUE (clickAt (header.localPointToGlobal (juce::Point<int> (header.getWidth() / 2 + 40, 4))));
    window::runLoopUntilFocusStaysPut (200, keyBoundMs);
    spaceToggles ("after a click on the header's blank part");

    // The overlay's caption text, which is no control.
    ASSERT_TRUE (clickAt (play.localPointToGlobal (play.getCaptionAreas()[0].getCentre())));
    window::runLoopUntilFocusStaysPut (200, keyBoundMs);
    spaceToggles ("after a click on the overlay's caption");

    // The save is expected to open a modal AlertWindow, found through openDialog.
    editor->saveCurrentPreset (true);
    ASSERT_TRUE (window::runLoopUntil ([]
                                       { return openDialog() != nullptr; },
                                       keyBoundMs));
    // The dialog has to be active so that Escape goes to it and not to the editor.
    ASSERT_TRUE (window::waitUntilSettledActive (*openDialog(), keyBoundMs));
    ASSERT_TRUE (window::pressKeys ("Escape"));
    ASSERT_TRUE (window::runLoopUntil ([]
                                       { return openDialog() == nullptr; },
                                       keyBoundMs));
    // Space is pressed only after the editor's window is active again and the focus has settled.
    ASSERT_TRUE (window::waitUntilSettledActive (*editorWindow, keyBoundMs));
    window::runLoopUntilFocusStaysPut (200, keyBoundMs);
    spaceToggles ("after the naming dialog closed");
}

// Types "abc" into a text field and checks that the Ctrl scale keys step the display scale while
// the text stays "abc". The field is first the naming dialog's and then the header's inline
// rename.
TEST_F (KeyboardReachWindowTest, CtrlScaleShortcutsStepTheScaleFromTextFieldsAndTypeNothing)
{
    // The field goes with its dialog or rename: held weakly, so that losing it fails the test.
    const auto shortcutsFrom = [this] (juce::TextEditor* fieldShown, const char* where)
    {
        SCOPED_TRACE (where);
        // The SafePointer goes null if the field is deleted, and textIs is then false.
        juce::Component::SafePointer<juce::TextEditor> field (fieldShown);
        const auto textIs = [&field] (const juce::String& text)
        { return field != nullptr && field->getText() == text; };
        ASSERT_TRUE (window::runLoopUntil ([&field]
                                           { return field != nullptr && field->hasKeyboardFocus (false); },
                                           keyBoundMs));
        // Selecting everything first lets the typed text replace whatever the field held.
        field->selectAll();
        // Keys are typed 20 ms apart.
        ASSERT_TRUE (window::xdotool ({ "type", "--delay", "20", "abc" }));
        ASSERT_TRUE (window::runLoopUntil ([&textIs]
                                           { return textIs ("abc"); },
                                           keyBoundMs));

        struct Step
        {
            const char* keys;
            float scale;
        };
        // The sequence expects the scale to start at 1.0: up to 1.25, down to 1.0, up to 1.25,
        // then reset to 1.0. Both values are exact in binary, so == is reliable here.
        for (const auto& step : { Step { "ctrl+equal", 1.25f }, Step { "ctrl+minus", 1.0f }, Step { "ctrl+equal", 1.25f }, Step { "ctrl+0", 1.0f } })
        {
            ASSERT_TRUE (window::pressKeys (step.keys));
            EXPECT_TRUE (window::runLoopUntil ([&]
                                               { return editor->getDisplayScale() == step.scale; },
                                               keyBoundMs))
                << step.keys << " did not step the scale";
            // Gives a stray keystroke time to reach the field before the text is checked.
            window::runLoopFor (50);
            EXPECT_TRUE (textIs ("abc")) << step.keys << " typed into the field, or it closed";
        }
    };

    editor->saveCurrentPreset (true);
    ASSERT_TRUE (window::runLoopUntil ([]
                                       { return openDialog() != nullptr; },
                                       keyBoundMs));
    auto* dialog = openDialog();
    ASSERT_TRUE (window::waitUntilSettledActive (*dialog, keyBoundMs));
    // The dialog's field named "name" is the one that gets the keys.
    shortcutsFrom (dialog->getTextEditor ("name"), "the naming dialog");
    ASSERT_TRUE (window::pressKeys ("Escape"));
    ASSERT_TRUE (window::runLoopUntil ([]
                                       { return openDialog() == nullptr; },
                                       keyBoundMs));
    ASSERT_TRUE (window::waitUntilSettledActive (*editorWindow, keyBoundMs));
    // A late focus-in of the window would close a rename begun before it.
    window::runLoopUntilFocusStaysPut (200, keyBoundMs);

    auto& strip = editor->getHeader().getPresetNavStrip();
    // The rename editor must exist straight after beginRename, before its focus is awaited.
    strip.beginRename();
    ASSERT_NE (strip.getRenameEditor(), nullptr);
    shortcutsFrom (strip.getRenameEditor(), "the inline rename");
    ASSERT_TRUE (window::pressKeys ("Escape"));
}

// For the CLEAR tab and the tempo display, a grab taken while the editor holds the focus is the
// reference. Taking the focus must change what is shown, and Tabbing away must bring back the
// reference within the tolerance.
TEST_F (KeyboardReachWindowTest, TheTabButtonAndTheTempoFieldDrawAndClearTheirRing)
{
    editor->showView (View::Play);
    auto& play = editor->getPlayOverlay();
    auto& clear = *play.findTab ("CLEAR");
    auto& tempo = editor->getHeader().getTempoDisplay();
    ASSERT_TRUE (window::runLoopUntil ([&play]
                                       { return play.isShowing(); },
                                       keyBoundMs));

    for (auto* control : std::initializer_list<juce::Component*> { &clear, &tempo })
    {
        SCOPED_TRACE (control->getTitle());
        // The images are written as focus-ring-tempo-* or focus-ring-tab-*, each with an
        // -unfocused, -focused and -after suffix.
        const auto name = "focus-ring-" + (control == &tempo ? juce::String ("tempo") : juce::String ("tab"));
        ASSERT_TRUE (focusTheEditor());
        const auto unfocused = shownOnScreen (*control);
        ASSERT_TRUE (unfocused.isValid());
        window::writeWindowImage (unfocused, name + "-unfocused");

        control->grabKeyboardFocus();
        ASSERT_TRUE (window::runLoopUntil ([control]
                                           { return control->hasKeyboardFocus (false); },
                                           keyBoundMs));
        juce::Image shown;
        EXPECT_TRUE (waitUntilShown (*control, unfocused, false, shown)) << "the window shows no ring while it has the focus";
        window::writeWindowImage (shown, name + "-focused");

        ASSERT_TRUE (pressAndWaitForFocusToLeave ("Tab", control));
        // wantSame is true here: the control must look as it did before it took the focus.
        EXPECT_TRUE (waitUntilShown (*control, unfocused, true, shown)) << "the ring stays once the focus has gone to " << focused()->getTitle();
        window::writeWindowImage (shown, name + "-after");
    }
}

// A focus left by a click on LOAD, or on a preset arrow, would let a later Return load again over
// unsaved edits: Tab reaches them, a click leaves the focus where it was.
TEST_F (KeyboardReachWindowTest, LoadAndThePresetArrowsAreReachedByTabButAClickLeavesNoFocusOnThem)
{
    // A factory preset is loaded before any case runs.
    editor->loadFactoryPreset (5);
    auto& strip = editor->getHeader().getPresetNavStrip();
    auto& browse = *editor->getBrowseView();
    auto& load = browse.getImpl().getDetail().getLoadButton();

    struct Case
    {
        View view;
        juce::Button* target;
    };
    // The preset arrows are tested on the canvas and LOAD in the browse view.
    const Case cases[] { { View::Canvas, &strip.getPreviousButton() }, { View::Canvas, &strip.getNextButton() }, { View::Browse, &load } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.target->getButtonText() + " " + c.target->getTitle());
        editor->showView (c.view);
        // The target must be both shown and enabled, or Tab and the press could not reach it.
        ASSERT_TRUE (window::runLoopUntil ([&c]
                                           { return c.target->isShowing() && c.target->isEnabled(); },
                                           keyBoundMs));
        window::runLoopUntilFocusStaysPut (200, keyBoundMs);
        // On the canvas, Tabbing starts from the editor. In the browse view, it starts from
        // wherever showing the view left the focus.
        if (c.view == View::Canvas)
            ASSERT_TRUE (focusTheEditor());

        // At most 200 Tabs to land on the target.
        for (int step = 0; step < 200 && focused() != c.target; ++step)
            ASSERT_TRUE (pressAndWaitForFocusToLeave ("Tab", focused())) << "at step " << step;
        EXPECT_EQ (focused(), c.target) << "Tab does not reach it";

        // Away again, then a press of the mouse on it.
        ASSERT_TRUE (pressAndWaitForFocusToLeave ("Tab", c.target));
        const auto centre = c.target->getScreenBounds().getCentre();
        // Only the button press is sent. The focus is checked while the button is held, and the
        // release follows at the end of the case.
        ASSERT_TRUE (window::xdotool ({ "mousemove", juce::String (centre.x), juce::String (centre.y), "mousedown", "1" }));
        ASSERT_TRUE (window::runLoopUntil ([&c]
                                           { return c.target->isDown(); },
                                           keyBoundMs))
            << "the press did not reach it";
        window::runLoopUntilFocusStaysPut (200, keyBoundMs);
        EXPECT_NE (focused(), c.target) << "a click left the focus on it";
        ASSERT_TRUE (window::xdotool ({ "mouseup", "1" }));
        window::runLoopUntilFocusStaysPut (200, keyBoundMs);
    }
}
