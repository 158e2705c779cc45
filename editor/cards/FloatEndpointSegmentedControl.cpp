/*
 * Shows a float parameter as one of two segments and writes one of its two ends when a segment is
 * clicked. Clicks go through segmentClicked, which writes in a single gesture and then calls
 * refresh. Host or other changes arrive through the parameter listener, which posts refresh to the
 * message thread. refresh sets both cells' toggle states without notifications and keeps the
 * display choice's index in step.
 */
#include "editor/cards/FloatEndpointSegmentedControl.h"

namespace kestrix::ui::widgets
{
namespace
{
constexpr int controlHeight = 44;
constexpr int cellGap = 4; // the library's spacing step 1

int nextRadioGroupId()
{
    // Apart from the library's own groups and the wave cells' (4001 on).
    static std::atomic<int> counter { 9000 };
    return ++counter;
}
} // namespace

FloatEndpointSegmentedControl::FloatEndpointSegmentedControl (juce::RangedAudioParameter& floatParameter,
                                                              const juce::StringArray& labels,
                                                              const juce::String& firstTooltip,
                                                              const juce::String& secondTooltip)
    : parameter (floatParameter)
    , displayChoice (juce::ParameterID { "sourceUtilityNoiseRouteDisplay", 1 }, "noise route display", labels, 0)
{
    // One group id per control, so its two cells turn each other off but never another control's
    // cells.
    const auto group = nextRadioGroupId();
    const std::array<juce::String, 2> tooltips { firstTooltip, secondTooltip };

    for (size_t i = 0; i < cells.size(); ++i)
    {
        cells[i] = std::make_unique<dovrel::widgets::SegmentCell> (labels[(int) i]);
        cells[i]->setRadioGroupId (group, juce::dontSendNotification);
        cells[i]->setTooltip (tooltips[i]);
        // The radio group also notifies the segment it turns off: only the one turned on writes.
        cells[i]->onClick = [this, i]
        {
            if (cells[i]->getToggleState())
                segmentClicked ((int) i);
        };
        addAndMakeVisible (*cells[i]);
        preferredWidth += cells[i]->preferredWidth();
    }
    // The preferred width is both cells' own widths plus the one gap that resized puts between
    // them.
    preferredWidth += cellGap;

    parameter.addListener (this);
    refresh();
    setSize (preferredWidth, controlHeight);
}

FloatEndpointSegmentedControl::~FloatEndpointSegmentedControl()
{
    parameter.removeListener (this);
}

void FloatEndpointSegmentedControl::resized()
{
    const auto freeWidth = juce::jmax (getWidth() - cellGap, 0);
    // The first cell takes the odd pixel: a width of 101 leaves 97, so the first gets 49 and the
    // second 48, starting at x 53.
    const auto first = freeWidth / 2 + freeWidth % 2;
    cells[0]->setBounds (0, 0, first, getHeight());
    cells[1]->setBounds (first + cellGap, 0, freeWidth - first, getHeight());
}

void FloatEndpointSegmentedControl::refresh()
{
    const auto value = parameter.convertFrom0to1 (parameter.getValue());
    // Compares the value in the parameter's own units, so anything from 0.5 up shows the second
    // segment.
    const auto endpoint = value >= 0.5f ? 1 : 0;
    cells[0]->setToggleState (endpoint == 0, juce::dontSendNotification);
    cells[1]->setToggleState (endpoint == 1, juce::dontSendNotification);

    // The display choice has no processor: a plain set, no gesture.
    if (displayChoice.getIndex() != endpoint)
        displayChoice = endpoint;
}

void FloatEndpointSegmentedControl::segmentClicked (int index)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (index == 0 ? 0.0f : 1.0f));
    parameter.endChangeGesture();
    refresh();
}

void FloatEndpointSegmentedControl::parameterValueChanged (int, float)
{
    // The listener may run off the message thread, so the refresh is posted; the copied
    // SafePointer turns null if the control is gone before the call runs.
    juce::MessageManager::callAsync ([control = self]
                                     {
                                         if (control != nullptr)
                                             control->refresh(); });
}

} // namespace kestrix::ui::widgets
