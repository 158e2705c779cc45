/*
 * Builds a row of toggle buttons in one radio group and keeps them in step with a choice
 * parameter. A click on a cell calls cellClicked, which writes the new index to the parameter
 * inside one host gesture and then calls onChange. Changes to the parameter from any source reach
 * ParamListener, which posts refreshFromParameter to the message thread. That refresh sets the
 * toggle states without sending notifications, so it never loops back into a click. The control's
 * width is the sum of its cells' preferred widths plus the gaps, and resized shares the actual
 * width out evenly.
 */
#include "widgets/SegmentedControl.h"

#include "widgets/TextRoles.h"

#include <atomic>
#include <cmath>
#include <numeric>

namespace dovrel::widgets
{
namespace
{
constexpr int kControlHeight = 44;
constexpr int kMinimumCellWidth = 44;
constexpr int kCellTextMargin = 24;

// Radio groups must be unique across every control of the process; the first control gets 1.
int nextRadioGroupId()
{
    static std::atomic<int> counter{ 0 };
    // The counter is atomic, so controls built on different threads still get distinct ids. The
    // pre-increment makes the first id 1.
    return ++counter;
}
} // namespace

SegmentCell::SegmentCell (const juce::String& label)
    : juce::Button (label)
{
    setClickingTogglesState (true);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTitle (label);
    setSize (preferredWidth(), kControlHeight);
}

SegmentCell::~SegmentCell() = default;

int SegmentCell::preferredWidth() const
{
    // The width is measured on the upper-cased label in the heading font. A 50.2 px text rounds up
    // to 51, plus the 24 px margin gives 75 px.
    const auto textWidth = std::ceil (roleFont (headingRole).getStringWidthFloat (getButtonText().toUpperCase()));
    return juce::jmax (kMinimumCellWidth, (int) textWidth + kCellTextMargin);
}

void SegmentCell::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto& theme = Theme::current();
    const auto on = getToggleState();
    const auto focused = hasKeyboardFocus (false);
    const auto bounds = getLocalBounds().toFloat();

    // A selected cell is filled in the selection accent and gets a 2 px bar along its top edge.
    g.setColour (theme.colour (on ? ColourToken::accentSelection : ColourToken::surfaceOverlay));
    g.fillRoundedRectangle (bounds, 2.0f);

    const auto outline = juce::Rectangle<float> (0.5f, 0.5f, juce::jmax (bounds.getWidth() - 1.0f, 0.0f),
                                                 juce::jmax (bounds.getHeight() - 1.0f, 0.0f));
    // The border thickens to 2 px on hover, press or focus. Its colour changes only for focus.
    const auto thick = shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown || focused;
    g.setColour (theme.colour (focused ? ColourToken::borderFocus : ColourToken::borderSubtle));
    g.drawRoundedRectangle (outline, 2.0f, thick ? 2.0f : 1.0f);

    if (on)
    {
        g.setColour (theme.colour (ColourToken::textPrimary));
        g.fillRect (0, 0, getWidth(), 2);
    }

    auto textColour = (on || shouldDrawButtonAsHighlighted) ? ColourToken::textPrimary : ColourToken::textMuted;
    // A disabled cell uses the disabled text colour whatever its toggle state.
    if (!isEnabled())
        textColour = ColourToken::textDisabled;

    drawRoleText (g, headingRole, getButtonText(), getLocalBounds(), theme.colour (textColour),
                  juce::Justification::centred);
}

SegmentedControl::SegmentedControl (juce::AudioParameterChoice& choiceParameter, const juce::StringArray& labels)
    : parameter (choiceParameter)
    , radioGroupId (nextRadioGroupId())
{
    for (int i = 0; i < labels.size(); ++i)
    {
        auto cell = std::make_unique<SegmentCell> (labels[i]);
        cell->setRadioGroupId (radioGroupId, juce::dontSendNotification);
        cell->setClickingTogglesState (true);
        // The lambda captures this. The cells are owned by the control and destroyed with it, so
        // the callback cannot run after the control is gone.
        cell->onClick = [this, i]
        { cellClicked (i); };
        addAndMakeVisible (*cell);
        cellWidths.push_back (cell->preferredWidth());
        cells.push_back (std::move (cell));
    }

    listener = std::make_unique<ParamListener> (*this, parameter);
    // The listener is attached before the first refresh, so changes made after construction are
    // still picked up.
    refreshFromParameter();

    // The gap is still 0 here, so the starting width is just the sum of the cell widths.
    preferredWidth = std::accumulate (cellWidths.begin(), cellWidths.end(), 0);
    setSize (preferredWidth, kControlHeight);
}

SegmentedControl::~SegmentedControl()
{
    // Stop the posts before the cells go.
    listener.reset();
}

void SegmentedControl::setSpacing (Spacing step)
{
    const auto newGap = spacingGap (step);
    if (newGap == gap)
        return;

    gap = newGap;
    // There is one gap fewer than there are cells. For cells of 75, 60 and 44 px with an 8 px gap,
    // the width is 179 + 16 = 195.
    const auto gaps = juce::jmax (0, (int) cells.size() - 1) * gap;
    preferredWidth = std::accumulate (cellWidths.begin(), cellWidths.end(), 0) + gaps;
    setSize (preferredWidth, kControlHeight);
    // setSize calls resized only when the size changes, so resized is called here too, to lay the
    // cells out with the new gap when the width stays the same.
    resized();
}

void SegmentedControl::resized()
{
    const auto count = (int) cells.size();
    if (count == 0)
        return;

    // The leftover pixels go one each to the first cells. At 200 px with three cells and an 8 px
    // gap, 184 px are free and the cells get 62, 61 and 61 px at x 0, 70 and 139.
    const auto freeWidth = juce::jmax (getWidth() - (count - 1) * gap, 0);
    const auto baseWidth = freeWidth / count;
    const auto widerCells = freeWidth % count;

    auto x = 0;
    for (int i = 0; i < count; ++i)
    {
        const auto width = baseWidth + (i < widerCells ? 1 : 0);
        cells[(size_t) i]->setBounds (x, 0, width, getHeight());
        x += width + gap;
    }
}

void SegmentedControl::refreshFromParameter()
{
    // An index that matches no cell turns every cell off.
    const auto current = parameter.getIndex();
    for (int i = 0; i < (int) cells.size(); ++i)
        cells[(size_t) i]->setToggleState (i == current, juce::dontSendNotification);
}

void SegmentedControl::cellClicked (int index)
{
    // A click on the cell that is already selected changes nothing and does not call onChange.
    if (index == parameter.getIndex())
        return;

    parameter.beginChangeGesture();
    // The index is converted to the parameter's normalised 0 to 1 range before it is sent to the
    // host.
    parameter.setValueNotifyingHost (parameter.convertTo0to1 ((float) index));
    parameter.endChangeGesture();

    if (onChange != nullptr)
        onChange (index);
}

SegmentedControl::ParamListener::ParamListener (SegmentedControl& control, juce::AudioProcessorParameter& listenedParameter)
    : owner (&control)
    , parameter (listenedParameter)
{
    parameter.addListener (this);
}

SegmentedControl::ParamListener::~ParamListener()
{
    parameter.removeListener (this);
}

void SegmentedControl::ParamListener::parameterValueChanged (int, float)
{
    // The value passed in is ignored. The posted refresh reads the parameter again, so if several
    // changes queue up they all settle on the latest index.
    juce::MessageManager::callAsync ([target = owner]
                                     {
                                         // The SafePointer becomes null if the control is deleted
                                         // before the message runs, and then the refresh is
                                         // skipped.
                                         if (target != nullptr)
                                             target->refreshFromParameter(); });
}

// Gesture starts and ends do not change the selection, so they are ignored.
void SegmentedControl::ParamListener::parameterGestureChanged (int, bool) {}

} // namespace dovrel::widgets
