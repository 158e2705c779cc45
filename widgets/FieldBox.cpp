/*
 * Lays out a caption drawn by the box itself above one child control that it does not own.
 * getCaptionArea and getControlArea derive both rectangles from the current size and the compact
 * flag. paint and resized use those rectangles, and setControl and setCompact lay out again at
 * once.
 */
#include "widgets/FieldBox.h"

#include "widgets/TextRoles.h"

namespace dovrel::widgets
{
namespace
{
constexpr int kCaptionHeight = 22;
constexpr int kControlHeight = 44;
constexpr int kNormalCaptionTop = 30;
constexpr int kNormalControlTop = 52;
constexpr int kNormalControlInset = 12;
} // namespace

FieldBox::FieldBox (const juce::String& captionText)
    : caption (captionText)
{
}

FieldBox::~FieldBox() = default;

juce::Rectangle<int> FieldBox::getCaptionArea() const noexcept
{
    const auto w = getWidth();
    const auto h = getHeight();

    // In compact layout the caption takes the top 22 px.
    if (compact)
        return { 0, 0, w, juce::jmin (h, kCaptionHeight) };

    // Worked example for normal layout at 96 px high: the caption runs from y 30 to 52, and the
    // control from 52 to 96, inset 12 px on each side.
    const auto top = juce::jmin (h, kNormalCaptionTop);
    return { 0, top, w, juce::jmin (h - top, kCaptionHeight) };
}

juce::Rectangle<int> FieldBox::getControlArea() const noexcept
{
    const auto w = getWidth();
    const auto h = getHeight();

    if (compact)
    {
        const auto top = juce::jmin (h, kCaptionHeight);
        return { 0, top, w, juce::jmin (h - top, kControlHeight) };
    }

    const auto top = juce::jmin (h, kNormalControlTop);
    // A box narrower than 24 px or shorter than 52 px gets a control area of zero size, never a
    // negative one.
    return { kNormalControlInset, top, juce::jmax (w - 2 * kNormalControlInset, 0),
             juce::jmax (juce::jmin (h - top, kControlHeight), 0) };
}

void FieldBox::paint (juce::Graphics& g)
{
    drawRoleText (g, captionRole, caption, getCaptionArea(), Theme::current().colour (ColourToken::textMuted),
                  captionJustification);
}

void FieldBox::resized()
{
    if (control != nullptr)
        control->setBounds (getControlArea());
}

void FieldBox::setControl (juce::Component* newControl)
{
    if (newControl == control)
        return;

    // The old control is only removed as a child; it is not deleted.
    if (control != nullptr)
        removeChildComponent (control);

    control = newControl;

    if (control != nullptr)
        addAndMakeVisible (control);

    // The new control is placed at once, without waiting for a size change.
    resized();
}

void FieldBox::setCompact (bool shouldBeCompact)
{
    if (shouldBeCompact == compact)
        return;

    compact = shouldBeCompact;
    resized();
    repaint();
}

SegmentField::SegmentField (const juce::String& captionText, juce::Component* fieldControl)
    : FieldBox (captionText)
{
    setControl (fieldControl);
}

SegmentField::~SegmentField() = default;

} // namespace dovrel::widgets
