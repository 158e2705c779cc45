/*
 * Drives the editor in a real on-screen window, with pointer moves, clicks, wheel turns and key
 * presses sent through xdotool, and checks that stray keys leave the loaded sound and the preset
 * files alone. The fixture builds a processor, an editor and a host window over a temporary
 * settings folder. SetUp waits until the window is active and the editor itself holds the keyboard
 * focus. Each helper acts and then runs the message loop for a fixed time, so that asynchronous UI
 * work has landed before the next step. Tests compare a whole Sound snapshot taken before and
 * after the keys, and compare file bytes to see whether a file was replaced.
 */
#include "window/EditorHostWindow.h"
#include "window/WindowTestSupport.h"

#include "editor/Editor.h"
#include "editor/UserPresetFiles.h"
#include "processor/KestrixAudioProcessor.h"
#include "ui/settings/SettingsStore.h"
#include "widgets/Knob.h"

#include "support/UniqueTemporaryFolder.h"
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The keyboard never throws a sound away or replaces a file by itself, in a real window with
// real key presses: Return and Space after a menu, a dialog, a chooser, a notice, an inline
// editor, a click on a blank part or a view closed keep the sound, its name and its dirty mark;
// every replace question starts on Cancel; the naming dialog takes typed text at once; the
// previous arrow on the first preset loads nothing.
namespace
{
namespace window = kestrix::testing::window;
namespace presetfiles = kestrix::ui::presetfiles;
using kestrix::ui::Editor;

// What a user would lose: the parameter values, the name and source, and the dirty mark.
struct Sound
{
    // The snapshot is taken once, at construction, so later changes to the processor leave it as
    // it was; the dirty flag is read from an atomic.
    explicit Sound (KestrixAudioProcessor& processor)
        : name (processor.getPresetName())
        , source (processor.getPresetSource())
        , dirty (processor.presetDirty.load())
    {
        // Values are stored in the order getParameters() returns them, so two snapshots compare
        // position by position; getValue() gives JUCE's normalised value.
        for (auto* parameter : processor.getParameters())
            values.push_back (parameter->getValue());
    }

    // All four parts must match, and the floats are compared exactly, so even the smallest
    // parameter change counts as a lost sound.
    bool operator== (const Sound& other) const { return name == other.name && source == other.source && dirty == other.dirty && values == other.values; }

    juce::String name, source;
    bool dirty;
    std::vector<float> values;
};

// The load's result is ignored; tests only compare the contents read before and after an action.
juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

// Index 0 is JUCE's front-most modal component; anything modal that is not an AlertWindow, a menu
// for example, yields nullptr here as if no dialog were open.
juce::AlertWindow* openDialog()
{
    auto& modal = *juce::ModalComponentManager::getInstance();
    return modal.getNumModalComponents() > 0 ? dynamic_cast<juce::AlertWindow*> (modal.getModalComponent (0)) : nullptr;
}

// Searches direct children only and needs an exact text match; nullptr when no button carries that
// text.
juce::Button* buttonOf (juce::Component& dialog, const juce::String& text)
{
    for (auto* child : dialog.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
            return button;
    return nullptr;
}

// Used only in failure messages: the runtime type name plus the title, or the component name when
// the title is empty.
juce::String describe (juce::Component* component)
{
    if (component == nullptr)
        return "nothing";
    const auto title = component->getTitle().isNotEmpty() ? component->getTitle() : component->getName();
    return juce::String (typeid (*component).name()) + " \"" + title + "\"";
}

class KeyboardKeepsTheSoundWindowTest : public ::testing::Test
{
protected:
    // The settings are redirected before the Editor is built, so whatever the editor reads or
    // writes through the settings store lands under the fresh temporary folder.
    KeyboardKeepsTheSoundWindowTest()
    {
        folder = testsupport::uniqueTemporaryFolder ("kestrix-keyboard-test");
        kestrix::ui::settings::redirectForTests (folder);
        editor = std::make_unique<Editor> (processor);
        editorWindow = std::make_unique<window::EditorHostWindow> (*editor, "Kestrix keyboard test");
    }

    // Teardown order: the chooser hook set by a test is cleared, the pointer leaves the window,
    // the window goes before the editor it shows, and the loop runs so pending messages for those
    // components are handled before the folder is removed.
    ~KeyboardKeepsTheSoundWindowTest() override
    {
        presetfiles::setFileChooserFunction ({});
        window::xdotool ({ "mousemove", "0", "0" });
        editorWindow.reset();
        editor.reset();
        window::runLoopFor (100);
        // The settings are pointed at another path before the folder is deleted.
        kestrix::ui::settings::redirectForTests (folder.getChildFile ("after"));
        folder.deleteRecursively();
    }

    void SetUp() override
    {
        // A failed ASSERT in SetUp stops the test body from running, so no key press is sent while
        // another window is active.
        ASSERT_TRUE (window::waitUntilSettledActive (*editorWindow)) << "the window manager did not activate the editor";
        // hasKeyboardFocus(false) is true only when the editor itself has focus, not one of its
        // children; each test starts from this state.
        ASSERT_TRUE (window::runLoopUntil ([this]
                                           { return editor->hasKeyboardFocus (false); }));
    }

    // Matches the redirected settings folder.
    juce::File userFolder() const { return folder.getChildFile ("Kestrix/User"); }
    kestrix::ui::widgets::PresetNavStrip& strip() { return editor->getHeader().getPresetNavStrip(); }

    // A preset in the middle of the list with an unsaved edit, made as a user makes it (a wheel
    // turn on a knob), so that either arrow, reached by a stray Return, would throw it away.
    void dirtySoundAt (int position)
    {
        editor->loadFactoryPreset (position);
        // The timer's tick after the load, as between a user's actions.
        window::runLoopFor (120);
        // A fatal ASSERT inside this void helper returns only from the helper, so the caller keeps
        // going after a failed wheel turn.
        turnFirstKnob();
        ASSERT_TRUE (window::runLoopUntil ([this]
                                           { return strip().isDirty(); }))
            << "the wheel did not turn the knob";
    }

    void turnFirstKnob()
    {
        auto* knob = firstKnob();
        ASSERT_NE (knob, nullptr);
        // xdotool moves the real pointer, so the knob centre is turned into screen coordinates.
        const auto centre = knob->localPointToGlobal (knob->getLocalBounds().getCentre());
        // On X11, button 4 is a wheel step up; two of them make one small edit on the knob.
        window::xdotool ({ "mousemove", juce::String (centre.x), juce::String (centre.y), "click", "4", "click", "4" });
        window::runLoopFor (150);
    }

    // Button 1 is the left button and 3 the right one. The result reports only whether xdotool
    // ran, not whether the click had any effect.
    static bool clickAt (juce::Point<int> point, int button = 1)
    {
        const auto ok = window::xdotool ({ "mousemove", juce::String (point.x), juce::String (point.y), "click", juce::String (button) });
        window::runLoopFor (150);
        return ok;
    }

    static bool click (juce::Component& component, std::optional<juce::Point<int>> localPoint = std::nullopt, int button = 1)
    {
        // Without a local point the click lands on the component's centre.
        return clickAt (component.localPointToGlobal (localPoint.value_or (component.getLocalBounds().getCentre())), button);
    }

    // Keys use xdotool's key names, such as "Return", "space" and "Tab".
    static bool press (const juce::String& keys)
    {
        const auto ok = window::pressKeys (keys);
        window::runLoopFor (150);
        return ok;
    }

    // Opens the strip's menu with a right-click on the name; the framework may close a menu at
    // once while a focus change is on its way, so it is tried again.
    bool openStripMenu()
    {
        // Up to three right-clicks. Each waits up to 2000 ms for a menu, then 200 ms more, and
        // accepts the menu only if it is still open after that.
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            click (strip(), strip().getNameArea().getCentre(), 3);
            if (window::runLoopUntil ([]
                                      { return window::isMenuOpen(); },
                                      2000))
            {
                window::runLoopFor (200);
                if (window::isMenuOpen())
                    return true;
            }
        }
        return false;
    }

    // Chooses a menu item with the keyboard: Down moves onto the first item.
    bool chooseStripMenuItem (int itemIndex)
    {
        if (!openStripMenu())
            return false;
        // Down runs itemIndex + 1 times, so item 0 takes one Down and item 2 takes three.
        for (int i = 0; i <= itemIndex; ++i)
            press ("Down");
        return press ("Return");
    }

    // Tab from the editor, as a user moves the focus by keys: it stops on "<" first.
    bool tabToPrevious()
    {
        // Succeeds only when one Tab puts the focus on the previous arrow.
        return press ("Tab") && window::runLoopUntil ([this]
                                                      { return strip().getPreviousButton().hasKeyboardFocus (false); });
    }

    bool waitForDialog (const juce::String& withButton)
    {
        // Waits for a front dialog that carries the given button, then for that dialog to become
        // the active window, so the next key press goes to it.
        return window::runLoopUntil ([withButton]
                                     { return openDialog() != nullptr && buttonOf (*openDialog(), withButton) != nullptr; }) &&
               window::waitUntilSettledActive (*openDialog());
    }

    // Returns once window::isMenuOpen() reports false; callers use it after menus and after
    // dialogs alike.
    static bool waitUntilNoDialog()
    {
        return window::runLoopUntil ([]
                                     { return !window::isMenuOpen(); });
    }

    // The first knob of the canvas, for a wheel turn.
    juce::Component* firstKnob()
    {
        // A std::function lets the lambda call itself. The search is depth-first in child order; a
        // knob that is not showing is not returned, but its children are still searched.
        std::function<juce::Component*(juce::Component&)> find = [&find] (juce::Component& parent) -> juce::Component*
        {
            for (auto* child : parent.getChildren())
            {
                if (dynamic_cast<dovrel::widgets::Knob*> (child) != nullptr && child->isShowing())
                    return child;
                if (auto* found = find (*child))
                    return found;
            }
            return nullptr;
        };
        // getCanvasView() returns a pointer and is dereferenced here.
        return find (*editor->getCanvasView());
    }

    // The header as the window shows it, on the editor's ground.
    juce::Image headerPicture()
    {
        auto& header = editor->getHeader();
        // getLocalArea turns the header's bounds into editor coordinates, so the snapshot shows
        // the header drawn over the editor's background.
        return editor->createComponentSnapshot (editor->getLocalArea (&header, header.getLocalBounds()));
    }

    static void writeImage (const juce::Image& image, const juce::String& name)
    {
        // The name labels the written image.
        ASSERT_TRUE (window::writeWindowImage (image, name)) << name;
    }

    juce::File folder;
    // Members are built before the constructor body runs, so the processor exists before the
    // settings are redirected; only the editor and the window are made afterwards.
    KestrixAudioProcessor processor;
    std::unique_ptr<Editor> editor;
    std::unique_ptr<window::EditorHostWindow> editorWindow;
};

TEST_F (KeyboardKeepsTheSoundWindowTest, ReturnAndSpaceAfterClosingAnythingKeepTheSound)
{
    // A chooser of its own window that Escape closes, standing in for the system's dialog.
    presetfiles::setFileChooserFunction ([] (const juce::File&, std::function<void (const juce::File&)> onChosen)
                                         {
                                             // The chooser is heap-allocated; the last true passed
                                             // to enterModalState has JUCE delete it when it is
                                             // dismissed.
                                             auto* chooser = new juce::AlertWindow ("Load Kestrix preset", "Choose a preset file", juce::MessageBoxIconType::NoIcon);
                                             // Escape is the Cancel button's shortcut and
                                             // dismisses with result 0. The callback then reports
                                             // an empty File, as a cancelled choice would.
                                             chooser->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
                                             chooser->enterModalState (true, juce::ModalCallbackFunction::create ([onChosen] (int)
                                                                                                                  { onChosen ({}); }),
                                                                       true); });

    auto& header = editor->getHeader();
    auto& footer = editor->getFooter();
    // Builds a case action for a view: click its opener, wait until the view shows and the focus
    // settles, press Escape, then wait until the view is gone. Opener and view are captured by
    // reference, so they must live as long as the cases.
    const auto escapeView = [this] (juce::Component& opener, juce::Component& view)
    {
        return [this, &opener, &view]
        {
            click (opener);
            ASSERT_TRUE (window::runLoopUntil ([&view]
                                               { return view.isShowing(); }));
            ASSERT_TRUE (window::runLoopUntilFocusStaysPut());
            press ("Escape");
            ASSERT_TRUE (window::runLoopUntil ([&view]
                                               { return !view.isShowing(); }));
        };
    };

    struct Case
    {
        const char* label;
        std::function<void()> act;
    };
    // Each case starts from the state the loop sets up: the user folder exists and preset 5 is
    // dirty.
    const std::vector<Case> cases {
        { "the strip's menu, Escape", [this]
          {
              ASSERT_TRUE (openStripMenu());
              press ("Escape");
              ASSERT_TRUE (waitUntilNoDialog());
          } },
        { "Save preset as..., Escape", [this]
          {
              // Menu items, reached by Down presses: 0 saves, 1 opens the naming dialog, 2 opens
              // the file chooser.
              ASSERT_TRUE (chooseStripMenuItem (1));
              ASSERT_TRUE (waitForDialog ("Save"));
              press ("Escape");
              ASSERT_TRUE (waitUntilNoDialog());
          } },
        { "Load preset from file..., Escape", [this]
          {
              ASSERT_TRUE (chooseStripMenuItem (2));
              ASSERT_TRUE (waitForDialog ("Cancel"));
              press ("Escape");
              ASSERT_TRUE (waitUntilNoDialog());
          } },
        { "the replace question, Escape", [this]
          {
              // Puts a file where the current name would be saved, so Save asks about replacing
              // it. The file is deleted afterwards so the next case has no such file.
              const auto existing = presetfiles::presetFileNamed (userFolder(), processor.getPresetName());
              ASSERT_TRUE (existing.replaceWithText ("<PARAMS/>"));
              ASSERT_TRUE (chooseStripMenuItem (0));
              ASSERT_TRUE (waitForDialog ("Replace"));
              press ("Escape");
              ASSERT_TRUE (waitUntilNoDialog());
              existing.deleteFile();
          } },
        { "a Preset not saved notice", [this]
          {
              const auto inTheWay = presetfiles::presetFileNamed (userFolder(), processor.getPresetName());
              // A directory at the file's path makes the save fail, which raises the notice
              // instead of a question.
              ASSERT_TRUE (inTheWay.createDirectory());
              ASSERT_TRUE (chooseStripMenuItem (0));
              ASSERT_TRUE (window::runLoopUntil ([this]
                                                 { return editor->getNoticeLabel().isVisible(); }));
              EXPECT_TRUE (editor->getNoticeLabel().getText().startsWith ("Preset not saved"));
              inTheWay.deleteRecursively();
          } },
        { "an inline rename, Escape", [this]
          {
              click (strip(), strip().getNameArea().getCentre());
              ASSERT_TRUE (window::runLoopUntil ([this]
                                                 { return strip().isRenaming(); }));
              press ("Escape");
              ASSERT_TRUE (window::runLoopUntil ([this]
                                                 { return !strip().isRenaming(); }));
          } },
        { "an inline rename, Return", [this]
          {
              click (strip(), strip().getNameArea().getCentre());
              ASSERT_TRUE (window::runLoopUntil ([this]
                                                 { return strip().isRenaming(); }));
              press ("Return");
              ASSERT_TRUE (window::runLoopUntil ([this]
                                                 { return !strip().isRenaming(); }));
          } },
        { "a click on the logo", [&header]
          {
              // The point must hit the header itself and not a child. If the layout ever puts a
              // child there, the case fails instead of clicking that child.
              ASSERT_EQ (header.getComponentAt (30, 46), &header);
              click (header, juce::Point<int> (30, 46));
          } },
        { "a click on a blank part of the header", [&header]
          {
              ASSERT_EQ (header.getComponentAt (190, 10), &header);
              click (header, juce::Point<int> (190, 10));
          } },
        { "a click on the strip above its buttons", [this]
          { click (strip(), juce::Point<int> (strip().getNameArea().getX(), 8)); } },
        { "a click on > and a wheel turn", [this]
          {
              // Stepping with > loads a clean preset, so the wheel turn makes the sound dirty
              // again; the loop asserts a dirty sound after every case.
              click (strip().getNextButton());
              turnFirstKnob();
              ASSERT_TRUE (window::runLoopUntil ([this]
                                                 { return strip().isDirty(); }))
                  << "the wheel did not turn the knob";
          } },
        { "Tab to <, then a click on the logo", [this, &header]
          {
              // The focus sits on < when the header is clicked; the keys that follow must not
              // reach that button.
              ASSERT_TRUE (tabToPrevious());
              click (header, juce::Point<int> (30, 46));
          } },
        { "Tab to <, then a click on a blank part of the header", [this, &header]
          {
              ASSERT_TRUE (tabToPrevious());
              click (header, juce::Point<int> (190, 10));
          } },
        { "Tab to <, then a click on > and a wheel turn", [this]
          {
              ASSERT_TRUE (tabToPrevious());
              click (strip().getNextButton());
              turnFirstKnob();
              ASSERT_TRUE (window::runLoopUntil ([this]
                                                 { return strip().isDirty(); }))
                  << "the wheel did not turn the knob";
          } },
        { "the FX slide-out, Escape", escapeView (footer.getFxButton(), editor->getFxSlideOut()) },
        { "the matrix slide-out, Escape", escapeView (footer.getMatrixButton(), editor->getMatrixSlideOut()) },
        { "the play overlay, Escape", escapeView (footer.getPlayButton(), editor->getPlayOverlay()) },
        { "the settings view, Escape", escapeView (header.getSettingsButton(), editor->getSettingsPanel()) },
        { "the browse view, Escape", escapeView (strip().getBrowseButton(), *editor->getBrowseView()) },
    };

    // For each case: build a dirty sound, act, wait for the focus to settle, take a snapshot, and
    // then check that Return, Space and Return change nothing.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        userFolder().createDirectory();
        dirtySoundAt (5);
        c.act();
        window::runLoopUntilFocusStaysPut();
        const Sound before (processor);
        // An ASSERT here ends the whole test at the first case that leaves a clean sound.
        ASSERT_TRUE (before.dirty);

        EXPECT_TRUE (editor->hasKeyboardFocus (false)) << "the focus is on " << describe (juce::Component::getCurrentlyFocusedComponent());
        // Each of these keys would press a focused button or the default button of an open dialog.
        press ("Return");
        press ("space");
        press ("Return");
        window::runLoopFor (200);

        EXPECT_TRUE (Sound (processor) == before) << "now " << processor.getPresetName().quoted() << (processor.presetDirty.load() ? " (dirty)" : "");
        // A dialog still open is reported, then closed, so it cannot swallow the next case's keys.
        EXPECT_EQ (openDialog(), nullptr);
        if (auto* dialog = openDialog())
            dialog->exitModalState (0);
    }
}

TEST_F (KeyboardKeepsTheSoundWindowTest, ReplaceQuestionsStartOnCancelAndOnlyTabThenReturnReplaces)
{
    struct Case
    {
        const char* label;
        int menuItem; // 0 "Save preset", 1 "Save preset as…"
        const char* keys;
        bool replaces;
    };
    // Only the last case expects the file to be replaced; in the others the Return or Space must
    // land on Cancel.
    const Case cases[] {
        { "Save preset, Return", 0, "Return", false },
        { "Save preset as..., Return", 1, "Return", false },
        { "Save preset, Space then Return", 0, "space Return", false },
        { "Save preset as..., Tab then Return", 1, "Tab Return", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        dirtySoundAt (5);
        const auto existing = presetfiles::presetFileNamed (userFolder(), processor.getPresetName());
        ASSERT_TRUE (userFolder().createDirectory());
        // Known contents, so a replace shows up as a byte difference.
        ASSERT_TRUE (existing.replaceWithText ("<PARAMS displayName=\"keep me\"/>\r\n"));
        const auto bytesBefore = bytesOf (existing);
        const Sound before (processor);

        ASSERT_TRUE (chooseStripMenuItem (c.menuItem));
        // Save as shows the naming dialog first; its suggested name is the current one, which
        // already exists here.
        if (c.menuItem == 1)
        {
            // The suggested name is the preset's own: Return in the naming dialog asks next.
            ASSERT_TRUE (waitForDialog ("Save"));
            press ("Return");
        }
        ASSERT_TRUE (waitForDialog ("Replace"));
        auto* question = openDialog();
        auto* cancel = buttonOf (*question, "Cancel");
        // The question must open with the focus on Cancel before any key is sent.
        ASSERT_TRUE (window::runLoopUntil ([cancel]
                                           { return cancel->hasKeyboardFocus (false); }))
            << "the focus is on " << describe (juce::Component::getCurrentlyFocusedComponent());
        if (c.menuItem == 0)
            writeImage (question->createComponentSnapshot (question->getLocalBounds()), "replace-question-cancel-focused");

        // The keys are split on spaces, so "space Return" becomes two presses.
        for (const auto& key : juce::StringArray::fromTokens (c.keys, " ", ""))
            press (key);
        ASSERT_TRUE (waitUntilNoDialog());
        window::runLoopFor (200);

        if (c.replaces)
        {
            EXPECT_NE (bytesOf (existing), bytesBefore);
            // A replace is a save, so the dirty mark is cleared.
            EXPECT_FALSE (processor.presetDirty.load());
        }
        else
        {
            EXPECT_EQ (bytesOf (existing), bytesBefore) << "the file was replaced";
            EXPECT_TRUE (Sound (processor) == before);
        }
        EXPECT_TRUE (window::runLoopUntil ([this]
                                           { return editor->hasKeyboardFocus (false); }))
            << "the focus is on " << describe (juce::Component::getCurrentlyFocusedComponent());
        // Each case writes this file again, so it can be removed here.
        existing.deleteFile();
    }
}

TEST_F (KeyboardKeepsTheSoundWindowTest, TypedNameIsSavedWithoutAClickAndAnExistingOneIsAskedAbout)
{
    dirtySoundAt (5);
    ASSERT_TRUE (userFolder().createDirectory());
    // The later checks assume a typed name is saved as that name with ".xml" added in the user
    // folder.
    const auto alpha = userFolder().getChildFile ("alpha.xml");
    ASSERT_TRUE (alpha.replaceWithText ("<PARAMS displayName=\"alpha\"/>\r\n"));
    const auto alphaBytes = bytesOf (alpha);

    const auto suggested = presetfiles::presetFileNamed (userFolder(), processor.getPresetName());
    ASSERT_TRUE (chooseStripMenuItem (1));
    ASSERT_TRUE (waitForDialog ("Save"));
    auto* field = openDialog()->getTextEditor ("name");
    ASSERT_TRUE (window::runLoopUntil ([field]
                                       { return field->hasKeyboardFocus (false); }))
        << "the focus is on " << describe (juce::Component::getCurrentlyFocusedComponent());
    // The whole suggested name is selected, so typed characters replace it instead of being added
    // to it.
    EXPECT_EQ (field->getHighlightedText(), field->getText());
    writeImage (openDialog()->createComponentSnapshot (openDialog()->getLocalBounds()), "save-as-name-focused");

    // Typed with a 30 ms delay between characters, and no click first: the field must already have
    // the focus.
    ASSERT_TRUE (window::xdotool ({ "type", "--delay", "30", "beta" }));
    press ("Return");
    const auto beta = userFolder().getChildFile ("beta.xml");
    EXPECT_TRUE (window::runLoopUntil ([&beta]
                                       { return beta.existsAsFile(); }));
    EXPECT_EQ (processor.getPresetName(), "beta");
    // The suggested file must not appear, which would mean Return saved before the typed text
    // arrived.
    EXPECT_FALSE (suggested.existsAsFile()) << "the suggested name was saved instead";

    // Over an existing file: the typed name, then Return twice, replaces nothing.
    turnFirstKnob();
    ASSERT_TRUE (chooseStripMenuItem (1));
    ASSERT_TRUE (waitForDialog ("Save"));
    ASSERT_TRUE (window::xdotool ({ "type", "--delay", "30", "alpha" }));
    press ("Return");
    ASSERT_TRUE (waitForDialog ("Replace"));
    // The focus starts on Cancel, so this Return must leave alpha untouched.
    press ("Return");
    ASSERT_TRUE (waitUntilNoDialog());
    window::runLoopFor (200);
    EXPECT_EQ (bytesOf (alpha), alphaBytes);
    // Nothing was saved, so the name stays beta and the edit stays unsaved.
    EXPECT_EQ (processor.getPresetName(), "beta");
    EXPECT_TRUE (processor.presetDirty.load());
}

TEST_F (KeyboardKeepsTheSoundWindowTest, PreviousAtTheFirstPresetKeepsTheDirtySound)
{
    dirtySoundAt (1);
    // Position 1 is the first preset, shown as "01" in the counter.
    ASSERT_EQ (strip().getCounterText(), "01 / 68");
    EXPECT_FALSE (strip().getPreviousButton().isEnabled());
    const Sound before (processor);

    // Clicking the disabled arrow must load nothing, and must not leave focus where the following
    // Return could step.
    click (strip().getPreviousButton());
    press ("Return");
    window::runLoopFor (200);
    EXPECT_TRUE (Sound (processor) == before);
    // The index stays 1, so no other preset was loaded.
    EXPECT_EQ (editor->getPresetIndex(), 1);
    writeImage (headerPicture(), "header-at-01-dirty");

    // The next arrow still steps, and a click leaves no focus on it.
    click (strip().getNextButton());
    ASSERT_TRUE (window::runLoopUntil ([this]
                                       { return editor->getPresetIndex() == 2; }));
    EXPECT_TRUE (strip().getPreviousButton().isEnabled());
    // No focus remains on > after the click, so a later Return cannot step again.
    EXPECT_FALSE (strip().getNextButton().hasKeyboardFocus (false));
    writeImage (headerPicture(), "header-at-02");
}

TEST_F (KeyboardKeepsTheSoundWindowTest, TabStillReachesTheArrowAndReturnOnItSteps)
{
    dirtySoundAt (5);
    juce::Component* focused = nullptr;
    // Up to 40 Tab presses, stopping as soon as the focus reaches the next arrow.
    for (int i = 0; i < 40 && focused != &strip().getNextButton(); ++i)
    {
        press ("Tab");
        focused = juce::Component::getCurrentlyFocusedComponent();
    }
    ASSERT_EQ (focused, &strip().getNextButton()) << "Tab did not reach the next arrow";
    press ("Return");
    // Return on the focused arrow steps once, from 5 to 6.
    EXPECT_TRUE (window::runLoopUntil ([this]
                                       { return editor->getPresetIndex() == 6; }));
}

} // namespace
