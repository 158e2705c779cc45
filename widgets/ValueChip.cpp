/*
 * A compact vertical slider chip bound to one host parameter, painting a caption over the
 * formatted value with optional up and down chevrons. Three flags run the drag: dragging drives
 * the highlight, and dragOpen spans startedDragging to stoppedDragging. pressCutOff is set when
 * endDragAsItStands closes a drag early, and it makes the rest of that press be ignored until
 * mouseUp or the next mouseDown clears it.
 */
#include "widgets/ValueChip.h"

#include "widgets/TextRoles.h"
#include "widgets/ValueRules.h"

#include <utility>

namespace dovrel::widgets
{
namespace
{
constexpr int kContentInset = 8;
constexpr int kCaptionHeight = 22;
constexpr int kArrowColumn = 8;
constexpr int kArrowGap = 4;
} // namespace

ValueChip::ValueChip (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                      const juce::String& captionText)
    : caption (captionText)
    , valueFormatter (twoDecimalText)
{
    setSliderStyle (juce::Slider::LinearVertical);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setRange (0.0, 1.0);
    setVelocityBasedMode (true);
    // In velocity mode, a sensitivity of 0.25 and a threshold of 1 make slow drags fine and fast
    // drags coarse; the last argument stops a key from swapping modes.
    setVelocityModeParameters (0.25, 1, 0.0, false);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    setSize (96, 44);
    setTitle (caption);

    // An unknown id leaves the chip unbound rather than dereferencing a missing parameter.
    if (state.getParameter (parameterId) != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameterId, *this);
}

// A chip that goes mid-drag ends the host's gesture while its attachment still exists.
ValueChip::~ValueChip()
{
    endDragAsItStands();
}

void ValueChip::startedDragging()
{
    dragOpen = true;
    // The callback ends the drag where it stands; both stoppedDragging and endDragAsItStands drop
    // the cut-off object, so it lives only as long as one drag.
    cutOff = std::make_unique<GestureCutOff> (*this, [this]
                                              { endDragAsItStands(); });
}

void ValueChip::stoppedDragging()
{
    dragOpen = false;
    cutOff.reset();
}

// Ends an open drag where it stands; the rest of that press, if any still arrives, does nothing.
void ValueChip::endDragAsItStands()
{
    // The cut-off object is dropped even when no drag is open, so none outlives the drag it was
    // made for.
    cutOff.reset();
    if (!dragOpen)
        return;

    // The flag is set before the drag ends, so mouseDrag and mouseUp of the same press are
    // ignored; mouseDown clears it for the next press.
    pressCutOff = true;
    dragging = false;
    endSliderDrag (*this);
    repaint();
}

void ValueChip::setShowArrows (bool shouldShowArrows)
{
    if (shouldShowArrows == showArrows)
        return;

    showArrows = shouldShowArrows;
    repaint();
}

void ValueChip::setValueFormatter (std::function<juce::String (double)> formatter)
{
    // An empty function falls back to the two-decimal text, so paint can always call
    // valueFormatter.
    valueFormatter = formatter != nullptr ? std::move (formatter) : twoDecimalText;
    repaint();
}

void ValueChip::mouseEnter (const juce::MouseEvent& event)
{
    hovered = true;
    repaint();
    juce::Slider::mouseEnter (event);
}

void ValueChip::mouseExit (const juce::MouseEvent& event)
{
    hovered = false;
    // Leaving the chip also clears the pressed highlight, even while the button is still held.
    dragging = false;
    repaint();
    juce::Slider::mouseExit (event);
}

void ValueChip::mouseDown (const juce::MouseEvent& event)
{
    pressCutOff = false;
    dragging = true;
    repaint();
    juce::Slider::mouseDown (event);
}

void ValueChip::mouseDrag (const juce::MouseEvent& event)
{
    if (!pressCutOff)
        juce::Slider::mouseDrag (event);
}

void ValueChip::mouseUp (const juce::MouseEvent& event)
{
    // A cut-off press returns without passing mouseUp to the slider, and exchange resets the flag
    // at once so the next press starts clean.
    if (std::exchange (pressCutOff, false))
        return;

    dragging = false;
    repaint();
    juce::Slider::mouseUp (event);
}

void ValueChip::paint (juce::Graphics& g)
{
    const auto& theme = Theme::current();
    const auto bounds = getLocalBounds().toFloat();
    const auto focused = hasKeyboardFocus (false);

    g.setColour (theme.colour (dragging || hovered ? ColourToken::accentSelection : ColourToken::surfaceOverlay));
    g.fillRoundedRectangle (bounds, 2.0f);

    const auto outline = juce::Rectangle<float> (0.5f, 0.5f, juce::jmax (bounds.getWidth() - 1.0f, 0.0f),
                                                 juce::jmax (bounds.getHeight() - 1.0f, 0.0f));
    g.setColour (theme.colour (focused ? ColourToken::borderFocus : ColourToken::borderSubtle));
    g.drawRoundedRectangle (outline, 2.0f, focused ? 2.0f : 1.0f);

    auto content = juce::Rectangle<int> (kContentInset, 0, juce::jmax (getWidth() - 2 * kContentInset, 0), getHeight());

    // Arrows need more than 12 px of content. They take the rightmost 8 px plus up to a 4 px gap,
    // so the default 80 px content area keeps 68 px for text.
    if (showArrows && content.getWidth() > 12)
    {
        paintArrows (g, content);
        const auto rest = content.getWidth() - kArrowColumn;
        content.setWidth (rest - juce::jmin (rest, kArrowGap));
    }

    if (caption.isNotEmpty())
    {
        // The caption takes at most the top 22 px and the value fills the rest; without a caption
        // the value is centred over the full height.
        const auto captionRow = content.removeFromTop (juce::jmin (content.getHeight(), kCaptionHeight));
        drawRoleText (g, captionRole, caption, captionRow, theme.colour (ColourToken::textMuted),
                      juce::Justification::centred);
    }

    const auto valueColour = isEnabled() ? ColourToken::textPrimary : ColourToken::textDisabled;
    drawRoleText (g, fieldRole, valueFormatter (getValue()), content, theme.colour (valueColour),
                  juce::Justification::centred);
}

void ValueChip::paintArrows (juce::Graphics& g, juce::Rectangle<int> content) const
{
    // The chevrons are centred 4 px in from the content's right edge, in the middle of the 8 px
    // arrow column.
    const auto cx = (float) content.getRight() - 4.0f;
    const auto cy = content.toFloat().getCentreY();

    juce::Path chevrons;
    chevrons.startNewSubPath (cx - 2.0f, cy - 4.0f);
    chevrons.lineTo (cx, cy - 6.0f);
    chevrons.lineTo (cx + 2.0f, cy - 4.0f);
    chevrons.startNewSubPath (cx - 2.0f, cy + 4.0f);
    chevrons.lineTo (cx, cy + 6.0f);
    chevrons.lineTo (cx + 2.0f, cy + 4.0f);

    g.setColour (Theme::current().colour (ColourToken::textMuted));
    g.strokePath (chevrons, juce::PathStrokeType (1.0f));
}

} // namespace dovrel::widgets
