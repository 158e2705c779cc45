/*
 * Lays out and drives the header's preset strip. A fixed band holds, left to right, the previous
 * arrow, the name area and the next arrow, then BROWSE. Both resized and getNameArea cut that band
 * in the same way. paint draws the name, unsaved-changes mark and counter into the boxes
 * getTextBoxes computes. A press in the name area either opens an InlineTextEditor (rename) or a
 * popup menu. The editor's callbacks are guarded so that a late callback from a retired editor
 * does nothing, and a dismissed editor is hidden at once but deleted by a posted call. Setters
 * only store and repaint; every action leaves through a function member.
 */
#include "ui/chrome/PresetNavStrip.h"

#include "ui/chrome/InlineTextEditor.h"

#include "ui/primitives/Surfaces.h"
#include "ui/primitives/Typography.h"
#include "ui/theme/Palette.h"
#include "ui/theme/ThemeWalk.h"

namespace kestrix::ui::widgets
{
namespace
{
using namespace primitives::canonical;
using theme::Palette;

// The band starts 22 px below the strip's top and is at most 44 px tall. The buttons and the name
// area all live in it, so these constants fix the geometry for both resized and getNameArea.
constexpr int bandTop = 22;
constexpr int bandHeight = 44;
constexpr int arrowWidth = 44;
constexpr int gap = 8;
constexpr int browseWidth = 96;
// What the next arrow, its gap and BROWSE need to the right of the name area.
constexpr int rightOfNameArea = arrowWidth + gap + browseWidth;
// Typography role indexes for fontForRole, roleText and drawRoleText. The name and the dirty mark
// share one role, so the mark is measured and drawn in the name's font.
constexpr int nameRole = 2;
constexpr int counterRole = 7;
constexpr int renameRole = 3;

// Held as one constant so the shown name, the measured mark width and the painted mark all use the
// same text.
const juce::String dirtyMarker { " *" };

juce::String stripTooltip()
{
    // fromUTF8 reads the escaped bytes of the literal as UTF-8, which a plain narrow literal
    // conversion would not.
    return juce::String::fromUTF8 ("Click name to rename \xc2\xb7 right-click for Save / Load / Reveal folder");
}

// Draws an open two-stroke chevron in an 18 by 22 box centred in bounds. Both ends lie on one side
// and the tip is at the vertical centre of the other side, so pointsToNext gives a right-pointing
// shape.
void paintChevron (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Colour colour, bool pointsToNext)
{
    const auto box = juce::Rectangle<float> (18.0f, 22.0f).withCentre (bounds.getCentre());
    const auto outer = pointsToNext ? box.getX() : box.getRight();
    const auto tip = pointsToNext ? box.getRight() : box.getX();

    juce::Path chevron;
    chevron.startNewSubPath (outer, box.getY());
    chevron.lineTo (tip, box.getCentreY());
    chevron.lineTo (outer, box.getBottom());

    g.setColour (colour);
    g.strokePath (chevron, juce::PathStrokeType (1.5f));
}

// The width a text needs in a role's font, as the role shows it, rounded up.
int measuredWidth (int role, const juce::String& text)
{
    // Rounding up keeps a box sized from this width from clipping the last fractional pixel of the
    // text.
    return (int) std::ceil (fontForRole (role).getStringWidthFloat (roleText (role, text)));
}

juce::Rectangle<int> buttonBand (juce::Rectangle<int> bounds)
{
    // The height is clamped to 0..44. A strip 44 px tall gets a 22 px band (44 − 22), and one
    // shorter than 22 px gets an empty band rather than a negative height.
    const auto height = juce::jlimit (0, bandHeight, bounds.getHeight() - bandTop);
    return { bounds.getX(), bounds.getY() + bandTop, bounds.getWidth(), height };
}
} // namespace

// The icon name and chevron direction both follow pointsToNext. The paint lambda captures the flag
// by value, so it needs nothing from the button.
PresetNavStrip::ArrowButton::ArrowButton (bool pointsToNext)
    : IconButton (
          pointsToNext ? "next" : "prev",
          [pointsToNext] (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Colour colour)
          { paintChevron (g, bounds, colour, pointsToNext); },
          variant::iconButton)
    , next (pointsToNext)
{
    setTitle (pointsToNext ? "Next preset" : "Previous preset");
    // A click loads a preset: the focus it would leave here would let the next Return load
    // another one and throw the sound away. Tab still reaches the arrow.
    setMouseClickGrabsKeyboardFocus (false);
}

PresetNavStrip::BrowseButton::BrowseButton()
    : LabeledChipButton ("BROWSE", 6, variant::command)
{
    // The title gives the button an accessible name that is longer than its chip label.
    setTitle ("Browse presets");
}

PresetNavStrip::PresetNavStrip()
{
    setTooltip (stripTooltip());

    addAndMakeVisible (previousButton);
    addAndMakeVisible (nextButton);
    addAndMakeVisible (browseButton);

    // Each button calls its function member only if one is set, so clicks on an unconnected strip
    // do nothing.
    previousButton.onClick = [this]
    { if (onPrevious) onPrevious(); };
    nextButton.onClick = [this]
    { if (onNext) onNext(); };
    browseButton.onClick = [this]
    { if (onBrowse) onBrowse(); };

    // At this default size the band is 22 px tall and the name area is 112 px wide (312 − 52 for
    // the previous arrow and gap − 148 for rightOfNameArea).
    setSize (312, 44);
}

PresetNavStrip::~PresetNavStrip() = default;

void PresetNavStrip::setPresetName (const juce::String& newName)
{
    // Only stores and repaints; no callback fires, so the owner can set the name without hearing
    // it back.
    name = newName;
    repaint();
}

void PresetNavStrip::setDirty (bool shouldShowDirty)
{
    dirty = shouldShowDirty;
    repaint();
}

void PresetNavStrip::setPresetPosition (int newPosition, int newCount)
{
    // Positions are 1-based. At 1 of 1 both arrows are disabled, and at 3 of 68 both are enabled.
    position = newPosition;
    count = newCount;
    // There is no wrap-around: an arrow that leads past either end has nothing to load.
    previousButton.setEnabled (position > 1);
    nextButton.setEnabled (position < count);
    repaint();
}

juce::String PresetNavStrip::getShownName() const
{
    return dirty ? name + dirtyMarker : name;
}

juce::String PresetNavStrip::getCounterText() const
{
    // Each number is zero-padded to two digits, so 7 of 68 reads "07 / 68"; values above 99 just
    // grow wider.
    return juce::String::formatted ("%02d / %02d", position, count);
}

juce::Rectangle<int> PresetNavStrip::getNameArea() const
{
    // Skips the previous arrow and its gap, then leaves rightOfNameArea for the right-hand
    // controls. At a width of 312 this gives 112 px starting at x 52, and any strip narrower than
    // 200 px gets a zero-width area.
    auto band = buttonBand (getLocalBounds());
    band.removeFromLeft (arrowWidth + gap);
    return band.withWidth (juce::jmax (0, band.getWidth() - rightOfNameArea));
}

void PresetNavStrip::resized()
{
    // Cuts the band in the same order and amounts as getNameArea, so the editor covers exactly the
    // area that getNameArea and pressActionAt use.
    auto band = buttonBand (getLocalBounds());
    previousButton.setBounds (band.removeFromLeft (arrowWidth));
    band.removeFromLeft (gap);
    const auto nameArea = band.removeFromLeft (juce::jmax (0, band.getWidth() - rightOfNameArea));
    nextButton.setBounds (band.removeFromLeft (arrowWidth));
    band.removeFromLeft (gap);
    browseButton.setBounds (band.removeFromLeft (browseWidth));

    // The editor exists only while renaming, and it follows the name area on every resize.
    if (renameEditor != nullptr)
        renameEditor->setBounds (nameArea);
}

PresetNavStrip::TextBoxes PresetNavStrip::getTextBoxes() const
{
    // Example with a 112 px area, a counter 40 px wide, a mark 10 px wide while dirty, and a name
    // 80 px wide: nameRoom = 112 − 10 − 8 − 40 = 54. The name box is 54 px and nameShortened
    // becomes true. When not dirty, the mark box has zero width.
    const auto area = getNameArea();
    const auto counterWidth = measuredWidth (counterRole, getCounterText());
    const auto markWidth = dirty ? measuredWidth (nameRole, dirtyMarker) : 0;
    const auto nameWidth = measuredWidth (nameRole, name);

    // The counter and the mark keep their room; the name gives way.
    const auto nameRoom = juce::jmax (0, area.getWidth() - markWidth - gap - counterWidth);

    TextBoxes boxes;
    boxes.name = area.withWidth (juce::jmin (nameWidth, nameRoom));
    // The mark starts at the name's right edge, and its width is clipped to what remains of the
    // area, so it never reaches past the area.
    boxes.mark = area.withLeft (boxes.name.getRight()).withWidth (juce::jmin (markWidth, area.getRight() - boxes.name.getRight()));
    // The counter starts up to one gap after the mark, never past the area's right edge, and runs
    // to that edge. It can therefore be empty when space runs out.
    boxes.counter = area.withLeft (boxes.mark.getRight() + juce::jmin (gap, area.getRight() - boxes.mark.getRight()));
    // Compares the name's natural width with the width of its box; drawRoleText then draws the
    // clipped name with an ellipsis.
    boxes.nameShortened = nameWidth > boxes.name.getWidth();
    return boxes;
}

juce::String PresetNavStrip::getTooltip()
{
    // The hint is the text the constructor set. The full name goes in front of it on its own line
    // only when the shown name is clipped.
    const auto hint = SettableTooltipClient::getTooltip();
    return getTextBoxes().nameShortened ? name + "\n" + hint : hint;
}

void PresetNavStrip::paint (juce::Graphics& g)
{
    // While renaming, the editor shows the name itself, so none of the text boxes is drawn.
    if (renameEditor != nullptr)
        return;

    const auto boxes = getTextBoxes();
    drawRoleText (g, nameRole, name, boxes.name, Palette::textPrimary, juce::Justification::centredLeft);
    // The mark is drawn only while dirty and only if its box kept any width after the name.
    if (dirty && !boxes.mark.isEmpty())
        drawRoleText (g, nameRole, dirtyMarker, boxes.mark, Palette::textPrimary, juce::Justification::centredLeft);
    // The counter is skipped once a narrow area has squeezed its box to nothing.
    if (!boxes.counter.isEmpty())
        drawRoleText (g, counterRole, getCounterText(), boxes.counter, Palette::textTertiary, juce::Justification::centredLeft);
}

PresetNavStrip::PressAction PresetNavStrip::pressActionAt (juce::Point<int> point, bool rightButton) const
{
    // Only the name area counts. A right press there asks for the menu, and any other button
    // starts a rename.
    if (!getNameArea().contains (point))
        return PressAction::none;
    return rightButton ? PressAction::menu : PressAction::rename;
}

void PresetNavStrip::mouseDown (const juce::MouseEvent& event)
{
    switch (pressActionAt (event.getPosition(), event.mods.isRightButtonDown()))
    {
        case PressAction::menu:
            showContextMenu();
            break;
        case PressAction::rename:
            beginRename();
            break;
        case PressAction::none:
            break;
    }
}

void PresetNavStrip::beginRename()
{
    // A second press while the editor is open is ignored, which keeps the current editor and its
    // typed text.
    if (renameEditor != nullptr)
        return;

    renameEditor = std::make_unique<InlineTextEditor>();
    auto* editor = renameEditor.get();
    editor->setFont (fontForRole (renameRole));
    editor->setIndents (2, 0);
    editor->setJustification (juce::Justification::centredLeft);
    applyRenameEditorColours();
    editor->setText (name, true);

    // The callbacks arrive posted: the strip may be gone by then, or the editor retired.
    const juce::Component::SafePointer<PresetNavStrip> safeThis { this };
    // Runs the action only if the strip still exists and the firing editor is still the strip's
    // current one. A late focus-lost from a retired editor therefore cannot commit or cancel a
    // newer rename.
    const auto whileCurrent = [safeThis, editor] (void (PresetNavStrip::*action)())
    {
        if (safeThis != nullptr && safeThis->renameEditor.get() == editor)
            (safeThis.getComponent()->*action)();
    };
    editor->onReturnKey = [whileCurrent]
    { whileCurrent (&PresetNavStrip::commitRename); };
    // Losing focus commits just as Return does; only Escape cancels.
    editor->onFocusLost = [whileCurrent]
    { whileCurrent (&PresetNavStrip::commitRename); };
    editor->onEscapeKey = [whileCurrent]
    { whileCurrent (&PresetNavStrip::cancelRename); };

    addAndMakeVisible (*editor);
    // resized places the new editor over the name area, and repaint clears the painted text, which
    // paint now skips.
    resized();
    repaint();
    editor->selectAll();
    // Focus is requested only when the editor is on screen; a strip not yet showing gets the
    // editor without focus.
    if (editor->isShowing())
        editor->grabKeyboardFocus();
}

void PresetNavStrip::applyRenameEditorColours()
{
    // With no editor open it does nothing, so it may be called whether or not a rename is in
    // progress.
    if (renameEditor == nullptr)
        return;

    auto& editor = *renameEditor;
    using namespace theme::tokenKeys;
    // The theme token properties are set together with the matching TextEditor colour ids below,
    // so both ways of colouring the editor agree.
    theme::setTokenProperty (editor, editorBackground, Palette::bgSurface);
    theme::setTokenProperty (editor, editorOutline, Palette::accentPrimary);
    theme::setTokenProperty (editor, editorFocus, Palette::accentPrimary);
    theme::setTokenProperty (editor, editorText, Palette::textPrimary);

    editor.setColour (juce::TextEditor::backgroundColourId, Palette::bgSurface);
    editor.setColour (juce::TextEditor::textColourId, Palette::textPrimary);
    editor.setColour (juce::TextEditor::outlineColourId, Palette::accentPrimary);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, Palette::accentPrimary);
    // The selection highlight is the accent at 30% alpha, so the selected name stays readable in
    // textPrimary on top of it.
    editor.setColour (juce::TextEditor::highlightColourId, Palette::accentPrimary.withAlpha (0.3f));
    editor.setColour (juce::TextEditor::highlightedTextColourId, Palette::textPrimary);
    editor.setColour (juce::CaretComponent::caretColourId, Palette::accentPrimary);
}

void PresetNavStrip::commitRename()
{
    if (renameEditor == nullptr)
        return;

    // The text is read and trimmed before dismissal, because dismissal releases the editor
    // pointer.
    const auto text = renameEditor->getText().trim();
    dismissRenameEditor();

    // Blank text or the same name changes nothing and fires no callback. A new name is stored
    // before onRename runs, so getPresetName already returns it inside the callback.
    if (text.isNotEmpty() && text != name)
    {
        name = text;
        if (onRename)
            onRename (text);
    }
}

void PresetNavStrip::cancelRename()
{
    // The stored name is never touched here, so the old name simply reappears once the editor is
    // gone.
    if (renameEditor != nullptr)
        dismissRenameEditor();
}

void PresetNavStrip::dismissRenameEditor()
{
    // This may run inside the editor's own callback, so the editor is only hidden here and
    // deleted once that callback has returned.
    juce::Component::SafePointer<juce::TextEditor> retired { renameEditor.get() };
    retired->setVisible (false);
    removeChildComponent (retired.getComponent());
    // release gives up ownership without deleting. renameEditor reads null at once and isRenaming
    // turns false, while the posted call deletes the editor.
    renameEditor.release();

    // Through the SafePointer, the posted delete finds null and does nothing if the editor was
    // already destroyed.
    juce::MessageManager::callAsync ([retired]
                                     { delete retired.getComponent(); });

    // Layout and paint go back to the text boxes now that no editor exists.
    resized();
    repaint();
}

juce::PopupMenu PresetNavStrip::createContextMenu() const
{
    juce::PopupMenu menu;
    // Item ids start at 1, so the 0 that a dismissed menu returns matches no item.
    menu.addItem (saveItem, "Save preset");
    menu.addItem (saveAsItem, juce::String::fromUTF8 ("Save preset as\xe2\x80\xa6"));
    menu.addSeparator();
    menu.addItem (loadFromFileItem, juce::String::fromUTF8 ("Load preset from file\xe2\x80\xa6"));
    menu.addSeparator();
    menu.addItem (revealFolderItem, "Reveal user preset folder");
    return menu;
}

void PresetNavStrip::handleMenuResult (int itemId)
{
    // Skips callbacks that are unset, so a menu item with nothing connected does nothing.
    const auto run = [] (const std::function<void()>& callback)
    { if (callback) callback(); };

    switch (itemId)
    {
        case saveItem: run (onSave); break;
        case saveAsItem: run (onSaveAs); break;
        case loadFromFileItem: run (onLoadFromFile); break;
        case revealFolderItem: run (onRevealFolder); break;
        // Catches 0 from a dismissed menu and any id not listed above.
        default: break;
    }
}

void PresetNavStrip::handleMenuResultFor (juce::Component::SafePointer<PresetNavStrip> strip, int itemId)
{
    // Static, so the posted menu callback holds only a SafePointer. If the strip was deleted
    // before a choice was made, getComponent returns null and nothing runs.
    if (auto* target = strip.getComponent())
        target->handleMenuResult (itemId);
}

void PresetNavStrip::showContextMenu()
{
    juce::Component::SafePointer<PresetNavStrip> safeThis { this };
    // The menu is shown without blocking, attached to the strip, and its result comes back through
    // handleMenuResultFor.
    createContextMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                                       [safeThis] (int itemId)
                                       { handleMenuResultFor (safeThis, itemId); });
}

} // namespace kestrix::ui::widgets
