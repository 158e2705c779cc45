/*
 * Holds one table of the thirteen modulation sources (id, chip label, palette colour), with
 * lookups built over it, a table of the "Assign" menu's twenty destinations, and the chip
 * component that stands for one source. The id and label columns are copied once into static
 * string arrays whose order is the source choice index. Mouse and key handlers on the chip set the
 * hovered, pressed and drag flags that paint reads. Moving the mouse while pressed starts a drag
 * that carries the source id. A plain click, Return or Space runs the owner's callback or, for a
 * chip bound to a parameter tree, shows an asynchronous menu whose result is routed through
 * assignSourceToDestination and then shown on the knobs.
 */
#include "editor/matrix/SourceChip.h"

#include "editor/matrix/KnobRegistry.h"
#include "editor/matrix/ModulationOperations.h"
#include "ui/primitives/Surfaces.h"
#include "ui/primitives/Typography.h"
#include "ui/theme/Palette.h"

namespace kestrix::ui::widgets
{
namespace
{
using theme::Palette;
namespace canonical = primitives::canonical;

// Matrix slots 1 to 4 are the only ones an assignment may fill.
constexpr int kAssignSlots = 4;
constexpr int kLabelRole = 8;
constexpr float kEdgeInset = 8.0f;
constexpr float kRightReserve = 16.0f;
constexpr float kDotColumn = 18.0f;
constexpr float kDotDiameter = 10.0f;
constexpr float kHollowDotDiameter = 9.0f;
constexpr float kGripDotDiameter = 3.0f;
constexpr float kDisabledMarkAlpha = 0.4f;

const char* const kDraggableDescription = "Drag to a destination, or press Return to choose a modulation destination.";
const char* const kFixedDescription = "Choose a modulation source.";

struct SourceRow
{
    const char* id;
    const char* label;
    juce::Colour* colour;
};

// Colours are pointers into the palette, so a theme applied later shows at the next paint.
const std::array<SourceRow, 13>& sourceRows()
{
    // The row index is the source choice index, so row 0 must stay "off"; several sources share a
    // palette colour, for example filterEnv and key.
    static const std::array<SourceRow, 13> rows { {
        { "off", "OFF", &Palette::accentPrimary },
        { "velocity", "VEL", &Palette::sourceVelocity },
        { "key", "KEY", &Palette::sourceKey },
        { "modwheel", "MWHL", &Palette::sourceModwheel },
        { "aftertouch", "AT", &Palette::sourceAftertouch },
        { "lfo1", "LFO 1", &Palette::sourceLfo1 },
        { "dcw1Env", "DCW 1", &Palette::sourceDcw1 },
        { "dcw2Env", "DCW 2", &Palette::sourceDcw2 },
        { "filterEnv", "FENV", &Palette::sourceKey },
        { "ampEnv", "AENV", &Palette::sourceVelocity },
        { "noteRandom", "NRND", &Palette::sourceAftertouch },
        { "smoothRandom", "SRND", &Palette::sourceModwheel },
        { "beatPhase", "BEAT", &Palette::sourceLfo1 },
    } };
    return rows;
}

// The pointer-to-member lets one loop build either the id column or the label column, in table
// order.
juce::StringArray columnOf (const char* SourceRow::*column)
{
    juce::StringArray texts;
    for (const auto& row : sourceRows())
        texts.add (row.*column);
    return texts;
}

// An item id not in the table gives 0, which assignSourceToDestination refuses without writing.
int destinationForItem (int itemId)
{
    for (const auto& target : sourceChipAssignTargets())
        if (target.itemId == itemId)
            return target.destination;
    return 0;
}
} // namespace

const juce::StringArray& modulationSourceIds()
{
    // Built on the first call and reused afterwards, so the table is walked once per column.
    static const juce::StringArray ids = columnOf (&SourceRow::id);
    return ids;
}

const juce::StringArray& modulationSourceChipLabels()
{
    static const juce::StringArray labels = columnOf (&SourceRow::label);
    return labels;
}

juce::Colour sourceColourForId (const juce::String& sourceId)
{
    for (const auto& row : sourceRows())
        if (sourceId == row.id)
            return *row.colour;
    // An unknown id falls back to the accent colour rather than failing.
    return Palette::accentPrimary;
}

int sourceIndexForId (const juce::String& sourceId)
{
    // Both "off" (index 0) and an unknown id (-1) give 0; "lfo1", for example, gives 5.
    const auto index = modulationSourceIds().indexOf (sourceId);
    return index > 0 ? index : 0;
}

int choiceIndexOf (const juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId)
{
    return matrix::choiceIndex (tree, parameterId);
}

const std::array<AssignTarget, 20>& sourceChipAssignTargets()
{
    // Item ids start at 101, so the 0 of a dismissed menu never matches one; the destination
    // numbers are matrix destination indices and are not in menu order.
    static const std::array<AssignTarget, 20> targets { {
        { 101, 4, "OSC 1 DCW" },
        { 102, 5, "OSC 2 DCW" },
        { 103, 10, "OSC 2 detune" },
        { 104, 8, "OSC 1 level" },
        { 105, 9, "OSC 2 level" },
        { 106, 1, "Filter cutoff" },
        { 107, 14, "Filter resonance" },
        { 108, 15, "Filter envelope" },
        { 109, 2, "Drive" },
        { 110, 6, "Sub level" },
        { 111, 20, "Noise level" },
        { 112, 17, "LFO 1 rate" },
        { 113, 18, "LFO 1 depth" },
        { 114, 19, "Output" },
        { 115, 23, "PD morph" },
        { 116, 24, "Reese beat" },
        { 117, 25, "Reese spread" },
        { 118, 26, "Phase mix" },
        { 119, 27, "Phase notch" },
        { 120, 28, "Feedback" },
    } };
    return targets;
}

bool assignSourceToDestination (juce::AudioProcessorValueTreeState& tree, int source, int destination)
{
    // The short circuit keeps routeSource from running for a zero source or destination.
    return source > 0 && destination > 0 && matrix::routeSource (tree, source, destination, kAssignSlots);
}

SourceChip::SourceChip (const juce::String& id, const juce::String& text)
    : sourceId (id)
    , label (text)
{
    setSize (defaultWidth, defaultHeight);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    // Sets the accessible title and description from the starting label and draggable state.
    describeForAccessibility();
}

SourceChip::~SourceChip() = default;

void SourceChip::describeForAccessibility()
{
    setTitle (label);
    // The description depends on draggable, so setDraggable calls this again after it changes the
    // flag.
    setDescription (draggable ? kDraggableDescription : kFixedDescription);
}

void SourceChip::setSource (const juce::String& newSourceId, const juce::String& newLabel, bool shouldBeDimmed)
{
    sourceId = newSourceId;
    label = newLabel;
    dimmed = shouldBeDimmed;
    describeForAccessibility();
    repaint();
}

void SourceChip::setDraggable (bool shouldBeDraggable)
{
    // An unchanged value returns early, which spares a cursor change and a repaint.
    if (shouldBeDraggable == draggable)
        return;

    draggable = shouldBeDraggable;
    setMouseCursor (draggable ? juce::MouseCursor::DraggingHandCursor : juce::MouseCursor::PointingHandCursor);
    describeForAccessibility();
    repaint();
}

void SourceChip::setDimmed (bool shouldBeDimmed)
{
    if (shouldBeDimmed == dimmed)
        return;

    dimmed = shouldBeDimmed;
    repaint();
}

void SourceChip::setOnActivate (std::function<void()> callback)
{
    onActivate = std::move (callback);
}

void SourceChip::setParameterTree (juce::AudioProcessorValueTreeState* newTree)
{
    tree = newTree;
}

void SourceChip::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void SourceChip::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    // Leaving the chip also drops the pressed look, so a press dragged outside does not stay drawn
    // as pressed.
    pressed = false;
    repaint();
}

void SourceChip::mouseDown (const juce::MouseEvent&)
{
    if (isShowing())
        grabKeyboardFocus();
    // Each press begins with no drag, so the following mouseUp can tell a click from a drag.
    dragStarted = false;
    pressed = true;
    repaint();
}

void SourceChip::mouseDrag (const juce::MouseEvent&)
{
    // Only one drag is started per press; later drag events of the same press are ignored here.
    if (!draggable || dragStarted)
        return;

    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
    // With no container, or with another drag running, dragStarted stays false, so releasing the
    // mouse still activates the chip as a click.
    if (container == nullptr || container->isDragAndDropActive())
        return;

    dragStarted = true;
    // No drag image is supplied, and dragging into other windows is not allowed.
    container->startDragging (dragDescription(), this, juce::ScaledImage (juce::Image(), 1.0), false);
}

void SourceChip::mouseUp (const juce::MouseEvent& event)
{
    // The flag is read before it is reset, because the reset has to happen before activation.
    const auto wasDrag = dragStarted;
    dragStarted = false;
    pressed = false;
    repaint();

    // Last, because the activation may delete the chip.
    if (!wasDrag && !event.mods.isPopupMenu())
        activate();
}

bool SourceChip::keyPressed (const juce::KeyPress& key)
{
    if (key.isKeyCode (juce::KeyPress::returnKey) || key.isKeyCode (juce::KeyPress::spaceKey))
    {
        activate();
        return true;
    }
    return false;
}

void SourceChip::activate()
{
    showAssignMenu();
}

void SourceChip::showAssignMenu()
{
    // The owner's callback replaces the menu completely; a chip that has one never shows the menu,
    // even when it is bound to a tree.
    if (onActivate != nullptr)
    {
        onActivate();
        return;
    }

    if (tree == nullptr)
        return;

    // The menu is asynchronous: this returns at once, and the choice arrives later through
    // assignMenuCallback.
    buildAssignMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this), assignMenuCallback (*this));
}

juce::PopupMenu SourceChip::buildAssignMenu() const
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Assign " + label);
    for (const auto& target : sourceChipAssignTargets())
        menu.addItem (target.itemId, target.text, true, false);
    return menu;
}

std::function<void (int)> SourceChip::assignMenuCallback (SourceChip& chip)
{
    return [weakChip = juce::Component::SafePointer<SourceChip> (&chip)] (int result)
    {
        if (weakChip != nullptr)
            weakChip->handleAssignMenuResult (result);
    };
}

void SourceChip::handleAssignMenuResult (int result)
{
    if (tree == nullptr || result == 0)
        return;

    const auto destination = destinationForItem (result);
    // The knobs show the route only when a slot accepted it; a refused assignment changes nothing
    // on screen.
    if (assignSourceToDestination (*tree, sourceIndexForId (sourceId), destination))
        matrix::showRouteOnKnobs (*tree, destination);
}

void SourceChip::focusGained (FocusChangeType)
{
    repaint();
}

void SourceChip::focusLost (FocusChangeType)
{
    repaint();
}

void SourceChip::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto centreY = bounds.getCentreY();

    canonical::drawControlSurface (g, bounds, hovered, pressed, false, hasKeyboardFocus (false), isEnabled(),
                                   canonical::variant::statusChip);

    paintDot (g, bounds.getX() + kEdgeInset, centreY);

    // Only a draggable chip needs the reserve for its grip; any other keeps the edge inset.
    const auto rightReserve = draggable ? kRightReserve : kEdgeInset;
    // At the default width of 156, a draggable chip gets room = (156 - 8) - 16 = 132, the dot
    // takes 18 of it, and the label gets 114 pixels starting 26 pixels in.
    auto room = juce::jmax (juce::jmax (bounds.getWidth() - kEdgeInset, 0.0f) - rightReserve, 0.0f);
    const auto dotColumn = juce::jmin (room, kDotColumn);
    const auto textStart = bounds.getX() + kEdgeInset + dotColumn;
    room -= dotColumn;

    // The grip sits in the reserve at the right edge: taking its column from the text as well
    // would leave a small chip (the LFO card's) two letters of its label.
    if (draggable)
        paintGrip (g, bounds.getRight() - kRightReserve, centreY);

    const auto textArea = juce::Rectangle<float> (textStart, bounds.getY(), room, bounds.getHeight()).toNearestInt();
    canonical::drawRoleText (g, kLabelRole, label.toUpperCase(), textArea, labelColour(), juce::Justification::centredLeft);
}

int SourceChip::getWidthForLabel() const
{
    const auto labelWidth = canonical::fontForRole (kLabelRole).getStringWidthFloat (canonical::roleText (kLabelRole, label.toUpperCase()));
    const auto rightReserve = draggable ? kRightReserve : kEdgeInset;
    // Uses the same terms as paint (8 inset, 18 dot column, label, 16 or 8 reserve), so a chip of
    // this width shows its label without truncation.
    return (int) std::ceil (kEdgeInset + kDotColumn + labelWidth + rightReserve);
}

// A disabled chip fades its marks as the other controls do; the surface alone would leave them bright.
juce::Colour SourceChip::labelColour() const
{
    if (!isEnabled())
        return Palette::textDisabled;
    return dimmed ? Palette::textTertiary : Palette::textPrimary;
}

juce::Colour SourceChip::markColour (juce::Colour colour) const
{
    return isEnabled() ? colour : colour.withMultipliedAlpha (kDisabledMarkAlpha);
}

void SourceChip::paintDot (juce::Graphics& g, float left, float centreY) const
{
    // Five is half the solid dot's diameter, which centres the dot vertically.
    const auto top = centreY - 5.0f;
    if (dimmed)
    {
        // The hollow ring is 9 wide and offset by half a pixel, so its 1-pixel stroke stays inside
        // the 10-pixel box of the solid dot.
        g.setColour (markColour (Palette::textTertiary.withAlpha (0.4f)));
        g.drawEllipse (left + 0.5f, top + 0.5f, kHollowDotDiameter, kHollowDotDiameter, 1.0f);
        return;
    }

    g.setColour (markColour (getDotColour()));
    g.fillEllipse (left, top, kDotDiameter, kDotDiameter);
}

void SourceChip::paintGrip (juce::Graphics& g, float left, float centreY) const
{
    // The grip is a two-by-two group of 3-pixel dots spanning 8 pixels, inside the 16-pixel
    // reserve; it takes the source colour while hovered or pressed.
    g.setColour (markColour (hovered || pressed ? getDotColour() : Palette::textSecondary));
    for (const auto x : { left, left + 5.0f })
        for (const auto y : { centreY - 4.0f, centreY + 1.0f })
            g.fillEllipse (x, y, kGripDotDiameter, kGripDotDiameter);
}

} // namespace kestrix::ui::widgets
