/*
 * Lays out up to maxKnobs child components side by side in equal cells separated by a gap from
 * spacingGap, centring each knob in its cell at no more than its size's metrics. setKnobs replaces
 * the whole set and lays it out again; a null entry keeps an empty cell.
 */
#include "widgets/KnobRow.h"

#include "widgets/KnobMetrics.h"

namespace dovrel::widgets
{

KnobRow::KnobRow (int size)
    : knobSize (size)
{
}

KnobRow::~KnobRow() = default;

void KnobRow::setKnobs (std::initializer_list<juce::Component*> newKnobs)
{
    for (int i = 0; i < numKnobs; ++i)
        if (knobs[(size_t) i] != nullptr)
            removeChildComponent (knobs[(size_t) i]);

    knobs.fill (nullptr);
    numKnobs = 0;

    for (auto* knob : newKnobs)
    {
        // Entries past maxKnobs are dropped.
        if (numKnobs == maxKnobs)
            break;

        knobs[(size_t) numKnobs++] = knob;
        if (knob != nullptr)
            addAndMakeVisible (knob);
    }

    resized();
}

void KnobRow::setSpacing (Spacing step)
{
    gap = spacingGap (step);
    resized();
}

void KnobRow::resized()
{
    // With no knobs there is nothing to lay out, which also avoids dividing by zero.
    if (numKnobs == 0)
        return;

    const auto metrics = knobMetrics (knobSize);
    const auto w = getWidth();
    const auto h = getHeight();
    // Integer division leaves the remainder to the last cell: 300 px, gap 8 and three knobs give
    // cells of 94, 94 and 96 px at x 0, 102 and 204.
    const auto cellWidth = (w - gap * (numKnobs - 1)) / numKnobs;

    for (int i = 0; i < numKnobs; ++i)
    {
        const auto cellX = i * (cellWidth + gap);
        const auto isLast = i == numKnobs - 1;
        const auto width = isLast ? w - cellX : cellWidth;

        if (auto* knob = knobs[(size_t) i])
        {
            // A row squeezed below its gaps gives its knobs no size rather than a negative one.
            const auto knobWidth = juce::jmax (0, juce::jmin (metrics.width, width));
            const auto knobHeight = juce::jmax (0, juce::jmin (metrics.height, h));
            knob->setBounds (cellX + (width - knobWidth) / 2, (h - knobHeight) / 2, knobWidth, knobHeight);
        }
    }
}

} // namespace dovrel::widgets
