/*
 * Builds one matrix slot row over the parameter tree: a source chip that opens a menu, a
 * destination dropdown, an amount bar, an optional curve switch and a clear button. Parameter
 * listeners post refreshSource and refreshAmount to the message thread, and these pull the slot's
 * values back into the chip and the bar. User actions write through the matrix operations as host
 * gestures. A mouse listener over the row and all its children reports the slot's destination to
 * onHover.
 */
#include "editor/matrix/RoutingRow.h"

#include "editor/matrix/ModulationOperations.h"
#include "ui/primitives/Typography.h"
#include "ui/theme/Palette.h"

namespace kestrix::ui::widgets
{
namespace
{
using theme::Palette;

constexpr int kSlotNumberRole = 6;
constexpr float kCornerSize = 2.0f;
constexpr int kLastSource = matrix::numSources - 1;
} // namespace

//==============================================================================
RoutingRow::ParamListener::ParamListener (juce::AudioProcessorParameter& parameterToWatch, std::function<void()> callbackToPost)
    : parameter (parameterToWatch)
    , callback (std::move (callbackToPost))
{
    // Paired with removeListener in the destructor, so the watched parameter has to outlive this
    // listener.
    parameter.addListener (this);
}

RoutingRow::ParamListener::~ParamListener()
{
    parameter.removeListener (this);
}

void RoutingRow::ParamListener::parameterValueChanged (int, float)
{
    // Any thread, the audio thread under automation included: only post.
    juce::MessageManager::callAsync (callback);
}

//==============================================================================
RoutingRow::HoverRelay::HoverRelay (RoutingRow& rowToReport)
    : row (rowToReport)
{
}

void RoutingRow::HoverRelay::mouseMove (const juce::MouseEvent&)
{
    reportHover();
}

void RoutingRow::HoverRelay::mouseEnter (const juce::MouseEvent&)
{
    reportHover();
}

void RoutingRow::HoverRelay::reportHover()
{
    // Only a set destination (1 or above) is reported. An off slot, or a missing destination
    // parameter, gives 0 and sends nothing.
    if (const auto destination = row.hoverDestination(); row.onHover && destination >= 1)
        row.onHover (destination);
}

//==============================================================================
RoutingRow::RoutingRow (juce::AudioProcessorValueTreeState& tree, int slotNumber)
    : parameters (tree)
    , slot (slotNumber)
    , slotText (slotNumber)
{
    // The controls are created before the listeners, since a posted refresh touches sourceChip and
    // amountBar.
    addSourceChip();
    addDestinationChoice();
    addAmountBar();
    addCurveControl();
    addClearButton();
    addListeners();

    hoverRelay = std::make_unique<HoverRelay> (*this);
    // Passing true also asks for events from every nested child, so hovering the chip or the bar
    // still reports the row.
    addMouseListener (hoverRelay.get(), true);

    setSize (defaultWidth, defaultHeight);
    // Listeners only report changes, so the current source and amount are pulled in once here.
    refreshSource();
    refreshAmount();
}

RoutingRow::~RoutingRow()
{
    removeMouseListener (hoverRelay.get());
}

void RoutingRow::addSourceChip()
{
    sourceChip = std::make_unique<SourceChip> ("off", "OFF");
    // In this row the chip only opens the source menu and is never dragged as a source.
    sourceChip->setDraggable (false);
    sourceChip->setOnActivate ([this]
                               { showSourceMenu(); });
    addAndMakeVisible (*sourceChip);
}

void RoutingRow::addDestinationChoice()
{
    destinationChoice = std::make_unique<dovrel::widgets::ChoiceDropdown> (parameters, matrix::slotDestinationId (slot),
                                                                           "Modulation destination");
    addAndMakeVisible (*destinationChoice);
}

void RoutingRow::addAmountBar()
{
    amountBar.setInteractive (true);
    // One host gesture spans the whole drag. It begins on the slot's amount parameter at drag
    // start, takes each value in -1 .. 1, and ends at drag end.
    amountBar.onDragStart = [this]
    { amountGesture.begin (matrix::modulationAmountParameter (parameters, slot)); };
    amountBar.onValueChange = [this] (float amount)
    { amountGesture.setValue (amount); };
    amountBar.onDragEnd = [this]
    { amountGesture.end(); };
    addAndMakeVisible (amountBar);
}

void RoutingRow::addCurveControl()
{
    // The curve switch is optional. Without a choice parameter of that id, curveControl stays null
    // and resized leaves no room for it.
    if (auto* curve = dynamic_cast<juce::AudioParameterChoice*> (parameters.getParameter ("matrix" + slotText + "Curve")))
    {
        curveControl = std::make_unique<dovrel::widgets::SegmentedControl> (*curve, juce::StringArray { "LIN", "EXP" });
        addAndMakeVisible (*curveControl);
    }
}

void RoutingRow::addClearButton()
{
    styleCloseButton (clearButton, "Clear modulation slot", {});
    clearButton.setDescription ("Remove the source, destination, and amount from this slot.");
    clearButton.onClick = [this]
    { clearSlot(); };
    addAndMakeVisible (clearButton);
}

void RoutingRow::addListeners()
{
    if (auto* source = parameters.getParameter (matrix::slotSourceId (slot)))
        sourceListener = std::make_unique<ParamListener> (*source, postedRefresh (&RoutingRow::refreshSource));

    if (auto* amount = parameters.getParameter (matrix::slotAmountId (slot)))
        amountListener = std::make_unique<ParamListener> (*amount, postedRefresh (&RoutingRow::refreshAmount));
}

std::function<void()> RoutingRow::postedRefresh (void (RoutingRow::*refresh)())
{
    // The row is held weakly. A refresh posted just before the row is destroyed runs later, finds
    // no row and does nothing.
    return [self = juce::Component::SafePointer<RoutingRow> (this), refresh]
    {
        if (auto* row = self.getComponent())
            (row->*refresh)();
    };
}

//==============================================================================
void RoutingRow::refreshSource()
{
    // choiceIndex gives -1 for a missing parameter, which clamps to 0 and shows the chip as off.
    const auto index = juce::jlimit (0, kLastSource, matrix::choiceIndex (parameters, matrix::slotSourceId (slot)));
    sourceChip->setSource (modulationSourceIds()[index], modulationSourceChipLabels()[index], index == 0);
    sourceChip->setDraggable (false);

    // A slot switched off elsewhere in the middle of a drag on its bar closes the bar's gesture.
    if (index == 0)
        amountGesture.end();

    // An off slot has no amount to drag, so its bar is hidden.
    amountBar.setVisible (index != 0);
    repaint();
}

void RoutingRow::refreshAmount()
{
    amountBar.setValue (matrix::amountValue (matrix::modulationAmountParameter (parameters, slot)));
}

int RoutingRow::hoverDestination() const
{
    // The -1 from a missing parameter becomes 0, the off value that reportHover ignores.
    return juce::jmax (0, matrix::choiceIndex (parameters, matrix::slotDestinationId (slot)));
}

//==============================================================================
juce::PopupMenu RoutingRow::buildSourceMenu() const
{
    const auto current = matrix::choiceIndex (parameters, matrix::slotSourceId (slot));
    const auto& labels = modulationSourceChipLabels();

    juce::PopupMenu menu;
    // Item ids are index + 1 because a PopupMenu result of 0 means the menu was dismissed. The
    // current source gets the tick.
    for (int index = 0; index < labels.size(); ++index)
        menu.addItem (index + 1, labels[index], true, index == current);
    return menu;
}

void RoutingRow::showSourceMenu()
{
    if (dynamic_cast<juce::AudioParameterChoice*> (parameters.getParameter (matrix::slotSourceId (slot))) == nullptr)
        return;

    buildSourceMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (sourceChip.get()),
                                     sourceMenuCallback (*this));
}

std::function<void (int)> RoutingRow::sourceMenuCallback (RoutingRow& row)
{
    // The menu is asynchronous, and the weak pointer drops a result that arrives after the row is
    // gone.
    return [weakRow = juce::Component::SafePointer<RoutingRow> (&row)] (int result)
    {
        if (auto* target = weakRow.getComponent())
            target->handleSourceMenuResult (result);
    };
}

void RoutingRow::handleSourceMenuResult (int result)
{
    auto* source = dynamic_cast<juce::AudioParameterChoice*> (parameters.getParameter (matrix::slotSourceId (slot)));
    // Result 0 (dismissed) and any id past the current choice count are dropped. Result 4 sets
    // source index 3.
    if (source == nullptr || result < 1 || result > source->choices.size())
        return;

    matrix::setChoiceIndex (parameters, matrix::slotSourceId (slot), result - 1);
}

void RoutingRow::clearSlot()
{
    // Three separate gestures leave the slot fully off. Unlike clearModulationRoutes, the
    // destination is reset too, so routeSource's first pass no longer reuses this slot by
    // destination.
    matrix::setChoiceIndex (parameters, matrix::slotSourceId (slot), 0);
    matrix::writeAsGesture (matrix::modulationAmountParameter (parameters, slot), 0.0f);
    matrix::setChoiceIndex (parameters, matrix::slotDestinationId (slot), 0);
}

//==============================================================================
void RoutingRow::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();

    g.setColour (Palette::bgSurface);
    g.fillRoundedRectangle (bounds, kCornerSize);

    // The outline is inset by half a pixel so the one-pixel hairline lands on whole pixels. The
    // size is clamped at 0 for rows smaller than a pixel.
    const juce::Rectangle<float> outline { bounds.getX() + 0.5f, bounds.getY() + 0.5f, juce::jmax (0.0f, bounds.getWidth() - 1.0f),
                                           juce::jmax (0.0f, bounds.getHeight() - 1.0f) };
    g.setColour (Palette::borderHair);
    g.drawRoundedRectangle (outline, kCornerSize, 1.0f);

    const juce::Rectangle<int> numberArea { padding, padding, juce::jmax (0, juce::jmin (getWidth() - 2 * padding, slotColumnWidth)),
                                            juce::jmax (0, getHeight() - 2 * padding) };
    primitives::canonical::drawRoleText (g, kSlotNumberRole, juce::String::formatted ("%02d", slot), numberArea,
                                         Palette::textSecondary, juce::Justification::centredLeft);
}

void RoutingRow::resized()
{
    auto area = getLocalBounds().reduced (padding);
    // Each control is centred vertically at controlHeight, or at the full inner height when the
    // row is shorter.
    const auto centredControl = [&area] (juce::Rectangle<int> column)
    { return column.withSizeKeepingCentre (column.getWidth(), juce::jmin (controlHeight, area.getHeight())); };

    area.removeFromLeft (slotColumnWidth);
    area.removeFromLeft (gap);
    sourceChip->setBounds (area.removeFromLeft (chipWidth));
    area.removeFromLeft (gap);
    destinationChoice->setBounds (area.removeFromLeft (destinationWidth));
    area.removeFromLeft (gap);

    // The clear button and the curve switch are taken from the right edge, so the amount bar gets
    // whatever width remains in the middle.
    clearButton.setBounds (centredControl (area.removeFromRight (clearSide)));
    area.removeFromRight (gap);

    if (curveControl != nullptr)
    {
        curveControl->setBounds (centredControl (area.removeFromRight (curveWidth)));
        area.removeFromRight (gap);
    }

    const auto barWidth = area.getWidth();
    amountBar.setBounds (centredControl (area));
    // At valueTextFromBarWidth or wider, the value text is shown and valueTextReserve is taken
    // from the drawn bar to make room for it. Below that, the bar uses the full width and shows no
    // text.
    amountBar.setShowValueText (barWidth >= valueTextFromBarWidth);
    // Never wider than the bar itself: the pointer mapping and the drawn bar must agree.
    amountBar.setBarWidth (barWidth >= valueTextFromBarWidth ? barWidth - valueTextReserve : barWidth);
}

} // namespace kestrix::ui::widgets
