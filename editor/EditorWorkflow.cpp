/*
 * Runs the workflow commands that change many parameters at once: undo and redo, the A and B
 * snapshots and their morph, the randomiser and the macros. It also runs the theme commands.
 * showWorkflowMenu builds a popup whose items call back into these methods through a SafePointer,
 * so a menu that outlives the editor does nothing. Most parameter-changing commands open one undo
 * step with beginUndoableCommand and end by pushing pending values into the tree.
 * chooseBuiltInTheme and applyThemeFile apply a palette, store it through setTheme, re-theme the
 * content tree and announce the change. Seams from workflow::seams(), when set, replace the menu,
 * the file chooser, the folder reveal and the random seed.
 */
#include "editor/Editor.h"

#include "editor/workflow/Macros.h"
#include "editor/workflow/Morph.h"
#include "editor/workflow/Randomiser.h"
#include "editor/workflow/ThemesFolder.h"
#include "editor/workflow/UndoableCommand.h"
#include "editor/workflow/WorkflowSeams.h"
#include "editor/workflow/WorkflowSession.h"
#include "ui/settings/SettingsStore.h"
#include "ui/theme/BuiltInThemes.h"
#include "ui/theme/ThemeJson.h"
#include "ui/theme/ThemeWalk.h"

#include <cmath>
#include <utility>

namespace kestrix::ui
{
namespace
{
namespace store = kestrix::ui::settings;
using MacroGesture = widgets::StatusFooter::MacroGesture;

// The Morph submenu's items, shown as 25%, 50% and 75% after roundToInt.
constexpr float morphFractions[] { 0.25f, 0.5f, 0.75f };

struct RandomiseItem
{
    const char* text;
    const char* groupId;
};

// The Randomise submenu: each item's menu text and the group id passed to randomiseGroup.
constexpr RandomiseItem randomiseItems[] {
    { "Oscillators", "osc" },
    { "Filter", "filter" },
    { "Drive", "drive" },
    { "Movement", "movement" },
    { "Full patch", "full" },
};

juce::RangedAudioParameter* findParameter (KestrixAudioProcessor& processor, const juce::String& id)
{
    return processor.parameters.getParameter (id);
}

void seedWhenAsked (std::mt19937& random)
{
    // A seed set in the seams is used once: std::exchange clears it, so later draws continue from
    // the seeded state until a new seed is set.
    if (const auto seed = std::exchange (workflow::seams().nextRandomSeed, std::nullopt))
        random.seed (*seed);
}

// A random choice as one gesture; nothing, not even a draw, for a missing or non-choice id.
void drawChoice (KestrixAudioProcessor& processor, std::mt19937& random, const juce::String& id)
{
    auto* parameter = dynamic_cast<juce::AudioParameterChoice*> (findParameter (processor, id));
    if (parameter == nullptr)
        return;

    const auto index = workflow::choiceDraw (random, parameter->choices.size());
    matrix::writeAsGesture (parameter, static_cast<float> (index));
}
} // namespace

//==============================================================================
void Editor::showWorkflowMenu()
{
    // Pending values first, so that Undo is offered for a knob drag the tree has not seen yet.
    workflow::pushPendingValues (processor);

    const auto safeThis = SafePointer<Editor> (this);
    // Wraps a command so that the menu's stored callback first checks that the editor still
    // exists, since the menu is shown asynchronously.
    const auto action = [safeThis] (std::function<void (Editor&)> command)
    {
        return [safeThis, command]
        {
            if (auto* editor = safeThis.getComponent())
                command (*editor);
        };
    };

    juce::PopupMenu menu;
    // Drawn by the editor's look and feel, like the preset dialogs.
    menu.setLookAndFeel (&lookAndFeel);

    // Undo and Redo are greyed out when the undo manager has nothing to offer; after either one,
    // the header is refreshed.
    menu.addItem ("Undo", processor.undoManager.canUndo(), false, action ([] (Editor& editor)
                                                                          {
                                                                              workflow::undoCommand (editor.processor);
                                                                              editor.refreshPresetDisplay(); }));
    menu.addItem ("Redo", processor.undoManager.canRedo(), false, action ([] (Editor& editor)
                                                                          {
                                                                              workflow::redoCommand (editor.processor);
                                                                              editor.refreshPresetDisplay(); }));
    menu.addSeparator();

    menu.addItem ("Capture A", action ([] (Editor& editor)
                                       { editor.captureSnapshot (Snapshot::A); }));
    menu.addItem ("Capture B", action ([] (Editor& editor)
                                       { editor.captureSnapshot (Snapshot::B); }));
    // Recall is enabled only for a captured snapshot; the morph submenu only when both are
    // captured.
    menu.addItem ("Recall A", snapshotA.isValid(), false, action ([] (Editor& editor)
                                                                  { editor.recallSnapshot (Snapshot::A); }));
    menu.addItem ("Recall B", snapshotB.isValid(), false, action ([] (Editor& editor)
                                                                  { editor.recallSnapshot (Snapshot::B); }));

    juce::PopupMenu morph;
    for (auto fraction : morphFractions)
        morph.addItem (juce::String (juce::roundToInt (fraction * 100.0f)) + "%", action ([fraction] (Editor& editor)
                                                                                          { editor.morphSnapshots (fraction); }));
    menu.addSubMenu ("Morph A to B", morph, snapshotA.isValid() && snapshotB.isValid());

    juce::PopupMenu randomise;
    for (const auto& item : randomiseItems)
    {
        // Copied into a String so that each item's lambda owns its id.
        const juce::String groupId (item.groupId);
        randomise.addItem (item.text, action ([groupId] (Editor& editor)
                                              { editor.randomiseGroup (groupId); }));
    }
    menu.addSubMenu ("Randomise", randomise);
    menu.addSeparator();

    menu.addItem ("Open matrix", action ([] (Editor& editor)
                                         { editor.showView (View::Matrix); }));
    menu.addItem ("Open browser", action ([] (Editor& editor)
                                          { editor.showView (View::Browse); }));

    // Shown from the workflow button inside the editor: the menu takes the editor's scale and
    // is dismissed when the editor goes.
    const auto options = juce::PopupMenu::Options().withTargetComponent (&header.getWorkflowButton());

    // A showMenu seam, when set, receives the menu and options instead of the asynchronous
    // display.
    if (auto& show = workflow::seams().showMenu)
        show (menu, options);
    else
        menu.showMenuAsync (options);
}

//==============================================================================
void Editor::captureSnapshot (Snapshot which)
{
    (which == Snapshot::A ? snapshotA : snapshotB) = workflow::copyParameterState (processor);
}

void Editor::recallSnapshot (Snapshot which)
{
    const auto& snapshot = which == Snapshot::A ? snapshotA : snapshotB;

    // Recalling a snapshot that was never captured does nothing.
    if (!snapshot.isValid())
        return;

    // The framework's replace-state also clears the undo history.
    processor.replaceParameterState (snapshot.createCopy());
    refreshPresetDisplay();
}

void Editor::morphSnapshots (float fraction)
{
    // A fraction that is NaN or infinite, or a missing snapshot, does nothing. Unlike a recall,
    // which goes through replace-state, a morph is one undo step.
    if (!std::isfinite (fraction) || !snapshotA.isValid() || !snapshotB.isValid())
        return;

    // Opened before any value moves, so every parameter the morph writes falls into this step.
    workflow::beginUndoableCommand (processor);
    workflow::morphParameters (processor, snapshotA, snapshotB, fraction);
    workflow::pushPendingValues (processor);
    refreshPresetDisplay();
}

//==============================================================================
void Editor::randomiseGroup (const juce::String& groupId)
{
    // An unknown group gives no targets and leaves the seed, the random state and the undo history
    // untouched.
    const auto targets = workflow::randomiserTargets (groupId);
    if (targets.empty())
        return;

    // Seeded before the first draw, so a set seed makes the whole group's result repeatable.
    seedWhenAsked (random);
    workflow::beginUndoableCommand (processor);

    for (const auto& target : targets)
    {
        // Choice targets draw an index. Other targets map a unit draw u to scale * u + offset:
        // scale 0.5, offset 0.25 and u 0.2 give 0.35.
        if (target.isChoice)
        {
            drawChoice (processor, random, target.parameterId);
            continue;
        }

        const auto u = workflow::unitDraw (random);
        matrix::writeAsGesture (findParameter (processor, target.parameterId), target.scale * u + target.offset);
    }

    workflow::pushPendingValues (processor);
    refreshPresetDisplay();
}

void Editor::randomiseChoice (const juce::String& parameterId)
{
    // Checked before seeding, so a missing or non-choice id uses up no seed and opens no undo
    // step.
    if (dynamic_cast<juce::AudioParameterChoice*> (findParameter (processor, parameterId)) == nullptr)
        return;

    seedWhenAsked (random);
    workflow::beginUndoableCommand (processor);
    drawChoice (processor, random, parameterId);
    workflow::pushPendingValues (processor);
}

//==============================================================================
void Editor::applyMacro (int index, float value, widgets::StatusFooter::MacroGesture gesture)
{
    // An index outside the macros is ignored.
    if (index < 0 || index >= workflow::numMacros)
        return;

    auto& session = workflowSession;
    auto& gestures = session.macroGestures[static_cast<size_t> (index)];
    const auto& targets = workflow::macroTargets[static_cast<size_t> (index)];

    // A value that is no number changes nothing; an End still closes the gestures it ends.
    if (!std::isfinite (value))
    {
        // With no usable value, only End does anything: it closes the macro's open gestures so
        // none stays open.
        if (gesture == MacroGesture::End)
            for (auto& open : gestures)
                open.end();
        return;
    }

    // Clamped before it is stored and mapped: 1.3 becomes 1.0 and -0.2 becomes 0.0.
    const auto v = juce::jlimit (0.0f, 1.0f, value);
    macroValues[static_cast<size_t> (index)] = v;

    // One undo step per drag; a second Begin joins the drag already open.
    if (gesture == MacroGesture::Begin && !session.isMacroOpen (index))
        workflow::beginUndoableCommand (processor);

    // Gesture i belongs to target i. A target whose parameter is missing is skipped, and its
    // gesture is not touched, even on End.
    for (size_t i = 0; i < targets.size(); ++i)
    {
        auto* parameter = findParameter (processor, targets[i].parameterId);
        if (parameter == nullptr)
            continue;

        auto& parameterGesture = gestures[i];
        const auto target = targets[i].valueFor (v);

        // Begin opens each target's gesture. While it is open, values go through it; with no open
        // gesture, the value is written directly and the host is notified.
        if (gesture == MacroGesture::Begin)
            parameterGesture.begin (parameter);

        if (parameterGesture.isOpen())
            parameterGesture.setValue (target);
        else
            workflow::writeNotifyingHost (*parameter, target);

        // End closes each gesture only after its last value is set, so the final value is part of
        // the gesture.
        if (gesture == MacroGesture::End)
            parameterGesture.end();
    }

    // Pending values reach the tree only when the drag ends, not on every move.
    if (gesture == MacroGesture::End)
        workflow::pushPendingValues (processor);
}

//==============================================================================
void Editor::chooseBuiltInTheme (const juce::String& themeId)
{
    auto chosen = themeId;

    // An unknown id falls back to the dark theme, and that id is what is stored and shown.
    if (!theme::applyBuiltInTheme (chosen))
    {
        chosen = theme::darkThemeId;
        theme::applyBuiltInTheme (chosen);
    }

    theme::syncLibraryTheme();
    // Empty JSON here leaves any stored custom theme text as it was, since setTheme writes
    // themeJson only when it is not empty.
    setTheme (chosen, {});
    theme::applyThemeToTree (content);
    repaint();
    theme::announceThemeApplied (themeName, this);
}

void Editor::chooseThemeJson()
{
    // Problems preparing the folder show as notices; the folder is still passed to the chooser as
    // its start.
    const auto folder = workflow::prepareThemesFolder ([this] (const juce::String& notice)
                                                       { showNotice (notice); });
    // Focus is restored after the theme is applied, and for a cancelled choice too.
    const auto onChosen = [safeThis = SafePointer<Editor> (this), focusAfterwards = focusToReturnTo()] (const juce::File& file)
    {
        if (safeThis == nullptr)
            return;

        if (file != juce::File())
            safeThis->applyThemeFile (file);
        safeThis->returnFocusTo (focusAfterwards);
    };

    // A chooseFile seam, when set, replaces the system chooser.
    if (auto& choose = workflow::seams().chooseFile)
    {
        choose (folder, onChosen);
        return;
    }

    // Kept by the editor while the user chooses: it closes with the editor.
    auto& chooser = workflowSession.themeChooser;
    // The last argument asks for the platform's native chooser where there is one.
    chooser = std::make_unique<juce::FileChooser> ("Import Kestrix theme", folder, "*.json", true);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [onChosen] (const juce::FileChooser& result)
                          { onChosen (result.getResult()); });
}

void Editor::applyThemeFile (const juce::File& file)
{
    // A file that does not exist is ignored, without a notice.
    if (!file.existsAsFile())
        return;

    // Read once: the text that is checked is the text that is stored.
    juce::String text, error;

    // Either a failed read or a failed parse fills error, which the notice shows; the current
    // theme stays in place.
    if (!theme::readThemeJsonFile (file, text, &error) || !theme::parseThemeJsonText (text, &error))
    {
        showNotice ("Theme not imported: " + error);
        return;
    }

    theme::syncLibraryTheme();
    // Stored under customThemeId together with the checked text itself.
    setTheme (theme::customThemeId, text);
    theme::applyThemeToTree (content);
    repaint();
    theme::announceThemeApplied (themeName, this);
}

void Editor::revealThemesFolder()
{
    const auto folder = workflow::prepareThemesFolder ([this] (const juce::String& notice)
                                                       { showNotice (notice); });

    // A reveal seam, when set, replaces the system file browser.
    if (auto& reveal = workflow::seams().reveal)
        reveal (folder);
    else
        folder.revealToUser();
}

void Editor::setTheme (const juce::String& themeId, const juce::String& themeJson)
{
    themeName = themeId;

    // With no settings store, the name still changes here and in the settings panel, but nothing
    // is written.
    if (settings != nullptr)
    {
        store::writeValue ("themeName", themeName);

        if (themeJson.isNotEmpty())
            store::writeValue ("themeJson", themeJson);
    }

    settingsPanel.setCurrentTheme (themeName);
}

} // namespace kestrix::ui
