/*
 * Steers the keyboard focus inside the editor. createKeyboardFocusTraverser gives the editor's
 * children a FocusTraverser. That traverser makes the editor itself the default focus everywhere
 * outside the settings panel. While openOverlay reports a visible view over the canvas, it keeps
 * Tab and Shift+Tab cycling inside that view. ClickFocus watches mouse-downs on the editor and all
 * its children, and every global focus change, and pulls the focus back to the editor after a
 * click that missed the focused control. focusToReturnTo and returnFocusTo record and restore the
 * focus around dialogs and choosers.
 */
#include "editor/Editor.h"

#include <algorithm>

// Where the keyboard focus lands inside the editor when nobody chose a control for it: on the
// editor itself, whose keys (the shortcuts, Escape) change no sound, so that Return and Space
// never reach a control the user did not move to.
namespace kestrix::ui
{

Editor::FocusTraverser::FocusTraverser (Editor& editorToFocus)
    : editor (editorToFocus)
{
}

juce::Component* Editor::FocusTraverser::getDefaultComponent (juce::Component* parentComponent)
{
    auto& panel = editor.settingsPanel;
    const auto insideSettings = parentComponent == &panel || panel.isParentOf (parentComponent);
    const auto insideEditor = parentComponent == &editor || editor.isParentOf (parentComponent);

    // The settings panel falls through to the framework's default, its first control. So do
    // parents outside the editor and an editor that is not on screen.
    if (insideEditor && !insideSettings && editor.isShowing())
        return &editor;

    return KeyboardFocusTraverser::getDefaultComponent (parentComponent);
}

juce::Component* Editor::FocusTraverser::getNextComponent (juce::Component* current)
{
    // Only while a view covers the canvas; otherwise the framework's reading order over the whole
    // editor applies.
    if (auto* overlay = editor.openOverlay())
        return stepInsideOverlay (*overlay, current, true);

    return KeyboardFocusTraverser::getNextComponent (current);
}

juce::Component* Editor::FocusTraverser::getPreviousComponent (juce::Component* current)
{
    if (auto* overlay = editor.openOverlay())
        return stepInsideOverlay (*overlay, current, false);

    return KeyboardFocusTraverser::getPreviousComponent (current);
}

std::vector<juce::Component*> Editor::FocusTraverser::getAllComponents (juce::Component* parentComponent)
{
    auto* overlay = editor.openOverlay();
    // Asked for the controls of the editor or of any ancestor of the open view, the traverser
    // lists only the view's own controls, so the canvas, header and footer it covers drop out. A
    // parent that is the view or lies inside it passes through unchanged.
    const auto containsOverlay = overlay != nullptr && parentComponent != nullptr && parentComponent->isParentOf (overlay);

    return KeyboardFocusTraverser::getAllComponents (containsOverlay ? overlay : parentComponent);
}

juce::Component* Editor::FocusTraverser::stepInsideOverlay (juce::Component& overlay, juce::Component* current, bool forwards)
{
    const auto controls = KeyboardFocusTraverser::getAllComponents (&overlay);
    // A view with no focusable control gives nullptr, never a control it covers.
    if (controls.empty())
        return nullptr;

    const auto count = static_cast<int> (controls.size());
    const auto found = std::find (controls.begin(), controls.end(), current);
    // From outside the view (the header, the footer, the editor), Tab enters at its first control
    // and Shift+Tab at its last.
    if (found == controls.end())
        return forwards ? controls.front() : controls.back();

    const auto index = static_cast<int> (std::distance (controls.begin(), found));
    // Adding count - 1 steps back one without a negative modulo. With 4 controls, backwards from
    // index 0 gives (0 + 3) % 4 = 3, the last; forwards from index 3 gives 4 % 4 = 0, the first.
    return controls[static_cast<size_t> ((index + (forwards ? 1 : count - 1)) % count)];
}

juce::Component* Editor::openOverlay() noexcept
{
    const auto view = getCurrentView();
    if (view == View::Canvas)
        return nullptr;

    auto* overlay = viewFocusTarget (view);
    // A focus target that is not visible counts as no overlay, and Tab keeps the usual order.
    return overlay != nullptr && overlay->isVisible() ? overlay : nullptr;
}

std::unique_ptr<juce::ComponentTraverser> Editor::createKeyboardFocusTraverser()
{
    return std::make_unique<FocusTraverser> (*this);
}

juce::Component::SafePointer<juce::Component> Editor::focusToReturnTo()
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    // isParentOf is false for nullptr and for the editor itself. So no focus, focus outside the
    // editor, or focus on the editor all give the editor.
    return isParentOf (focused) ? focused : this;
}

void Editor::returnFocusTo (juce::Component::SafePointer<juce::Component> target)
{
    auto* component = target.getComponent();
    // The remembered control may have gone, been hidden or disabled while the dialog was open, or
    // may not take focus; the editor stands in for it.
    if (component == nullptr || !component->isShowing() || !component->isEnabled() || !component->getWantsKeyboardFocus())
        component = this;

    if (component->isShowing())
        component->grabKeyboardFocus();
}

Editor::ClickFocus::ClickFocus (Editor& editorToFocus)
    : editor (editorToFocus)
    , settledFocus (juce::Component::getCurrentlyFocusedComponent())
{
    // true: the mouse events of every child reach this listener, so a click anywhere in the editor
    // is seen.
    editor.addMouseListener (this, true);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

Editor::ClickFocus::~ClickFocus()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    editor.removeMouseListener (this);
}

void Editor::ClickFocus::globalFocusChanged (juce::Component* focusedComponent)
{
    settledFocus = focusedComponent;
}

void Editor::ClickFocus::mouseDown (const juce::MouseEvent& event)
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    auto* clicked = event.eventComponent;
    // Nothing to do when no control has the focus, when the editor has it, or when it lies outside
    // the editor. The same holds when it moved after the last reported change, a move still in
    // flight that this click may have caused.
    if (focused == nullptr || focused == &editor || !editor.isParentOf (focused) || focused != settledFocus.getComponent())
        return;

    const auto clickReachedTheFocus = focused == clicked || focused->isParentOf (clicked);
    const auto typing = dynamic_cast<juce::TextEditor*> (focused) != nullptr;
    // The focus stays when the click landed on the focused control or inside it. It also stays in
    // a text editor, so a click elsewhere does not end typing.
    if (!clickReachedTheFocus && !typing && editor.isShowing())
        editor.grabKeyboardFocus();
}

} // namespace kestrix::ui
