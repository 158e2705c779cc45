/*
 * Shows one envelope in two rows built on the same four parameter IDs: a compact graph above, and
 * a row of A/D/S/R knobs without a graph below. An optional header component, owned elsewhere,
 * takes a cell to the left of the knob row. resized gives the knob row a fixed height and gives
 * the graph what remains, within the configured height range.
 */
#include "editor/cards/AdsrEnvelopeEditor.h"

#include "editor/matrix/SourceLabels.h"

#include <cmath>

namespace kestrix::ui::widgets
{
namespace
{
// The knob row's height; the graph gets what is left after this and the gap.
constexpr int knobRowHeight = 96;
constexpr int rowGap = 8;
constexpr int headerCellWidth = 44;
} // namespace

AdsrEnvelopeEditor::AdsrEnvelopeEditor (juce::AudioProcessorValueTreeState& parameters, const juce::String& attackId,
                                        const juce::String& decayId, const juce::String& sustainId,
                                        const juce::String& releaseId)
    : graphRow (std::make_unique<AdsrRow> (parameters, attackId, decayId, sustainId, releaseId))
    , knobRow (std::make_unique<AdsrRow> (parameters, attackId, decayId, sustainId, releaseId))
{
    graphRow->setCompact (true);
    graphRow->setGraphHeightRange (44, 204);
    addAndMakeVisible (*graphRow);

    knobRow->setShowGraph (false);
    knobRow->setKnobLabels ("A", "D", "S", "R");
    addAndMakeVisible (*knobRow);

    setDefaultAdsrFormatters();
}

AdsrEnvelopeEditor::~AdsrEnvelopeEditor() = default;

void AdsrEnvelopeEditor::setDefaultAdsrFormatters()
{
    const auto time = [] (double seconds)
    { return matrix::formatTime (seconds, 1); };

    knobRow->getKnob (0).setValueFormatter (time);
    knobRow->getKnob (1).setValueFormatter (time);
    knobRow->getKnob (3).setValueFormatter (time);
    knobRow->getKnob (2).setValueFormatter ([] (double level)
                                            { return juce::String ((int) std::lround (level * 100.0)) + " %"; });
}

void AdsrEnvelopeEditor::setKnobLabels (const juce::String& attack, const juce::String& decay,
                                        const juce::String& sustain, const juce::String& release)
{
    knobRow->setKnobLabels (attack, decay, sustain, release);
}

// Handing in the current header again does nothing. The previous header is only detached, not
// deleted, because its owner stays outside.
void AdsrEnvelopeEditor::setHeaderComponent (juce::Component* component)
{
    if (component == header)
        return;

    if (header != nullptr)
        removeChildComponent (header);

    header = component;
    if (header != nullptr)
        addAndMakeVisible (header);

    resized();
}

void AdsrEnvelopeEditor::setGraphHeightRange (int minimum, int maximum)
{
    // A minimum below 1 becomes 0, and the maximum is raised to the minimum if it is smaller.
    minGraphHeight = minimum < 1 ? 0 : minimum;
    maxGraphHeight = juce::jmax (minGraphHeight, maximum);
    graphRow->setGraphHeightRange (minGraphHeight, maxGraphHeight);
    resized();
}

// With a height of 300 the spare is 300-96-8=196, so the graph is 196 tall and the knobs 96. With
// a height of 120 the spare is 16, below the minimum of 44, so the graph keeps 44 and the knobs
// get 68.
void AdsrEnvelopeEditor::resized()
{
    auto rest = getLocalBounds();
    if (rest.getWidth() <= 0 || rest.getHeight() <= 0)
        return;

    const auto h = rest.getHeight();
    const auto spare = juce::jmax (h - juce::jmin (h, knobRowHeight) - rowGap, 0);
    const auto graphHeight = spare >= minGraphHeight ? juce::jmin (maxGraphHeight, spare) : minGraphHeight;

    graphRow->setBounds (rest.removeFromTop (juce::jmin (h, graphHeight)));
    // The gap is only taken between two rows that both have height.
    if (graphRow->getHeight() > 0 && rest.getHeight() > 0)
        rest.removeFromTop (juce::jmin (rest.getHeight(), rowGap));

    if (header != nullptr)
    {
        // The header sits in a cell at most 44 wide and is centred vertically at no more than the
        // knob row's height.
        auto cell = rest.removeFromLeft (juce::jmin (rest.getWidth(), headerCellWidth));
        rest.removeFromLeft (juce::jmin (headerGap, rest.getWidth()));
        const auto headerHeight = juce::jmin (cell.getHeight(), knobRowHeight);
        header->setBounds (cell.withSizeKeepingCentre (cell.getWidth(), headerHeight));
    }

    knobRow->setBounds (rest);
}

} // namespace kestrix::ui::widgets
