/*
 * Builds the LFO card from parameter-bound widgets and lays them out at fixed positions. Rate and
 * depth knobs are attached and wired only for parameters the tree has, and the mode dropdown
 * exists only when the sync parameter does. The card listens to the sync parameter so that a mode
 * change repaints the rate knob, whose formatter reads the mode each time it draws its text.
 */
#include "editor/cards/LfoCard.h"

#include "dsp/LfoSyncDivisions.h"
#include "editor/matrix/KnobWiring.h"

#include <cmath>

namespace kestrix::ui::widgets
{
namespace
{
const juce::String syncId { "lfo1Sync" };
const juce::String rateId { "lfo1Rate" };
const juce::String depthId { "lfo1Depth" };
} // namespace

juce::String LfoCard::formatDepth (double value)
{
    // Depth is a fraction shown as a rounded percentage: 0.456 becomes "46 %".
    return juce::String ((int) std::lround (value * 100.0)) + " %";
}

juce::String LfoCard::formatRate (double hertz) const
{
    auto* sync = dynamic_cast<juce::AudioParameterChoice*> (parameters.getParameter (syncId));
    auto* rate = parameters.getParameter (rateId);
    if (sync != nullptr && sync->getIndex() == 1 && rate != nullptr)
    {
        // In sync mode the knob's hertz value is turned back into its normalised position, which
        // picks the tempo division whose label is shown.
        const auto index = kestrix::dsp::lfoSyncDivisionIndex (rate->convertTo0to1 ((float) hertz));
        return kestrix::dsp::lfoSyncDivisions[(size_t) index].label;
    }
    // Free mode shows two decimals below 10 Hz and one from there on, so 2.5 reads "2.50 Hz" and
    // 12.34 reads "12.3 Hz".
    return juce::String (hertz, hertz < 10.0 ? 2 : 1) + " Hz";
}

LfoCard::LfoCard (juce::AudioProcessorValueTreeState& tree, KestrixAudioProcessor& processor)
    : parameters (tree)
{
    title = std::make_unique<dovrel::widgets::SectionTitle> ("LFO");
    addAndMakeVisible (*title);

    sourceChip = std::make_unique<SourceChip> ("lfo1", "LFO");
    sourceChip->setParameterTree (&tree);

    preview = std::make_unique<LfoPreviewStrip> (tree, &processor);
    addAndMakeVisible (*preview);
    addAndMakeVisible (*sourceChip);

    shapeChoice = std::make_unique<dovrel::widgets::ChoiceDropdown> (tree, "lfo1Shape", "LFO shape");
    shapeChoice->setJustification (juce::Justification::centredLeft);
    shapeField = std::make_unique<dovrel::widgets::FieldBox> ("SHAPE");
    shapeField->setCompact (true);
    shapeField->setControl (shapeChoice.get());
    addAndMakeVisible (*shapeField);

    if (tree.getParameter (syncId) != nullptr)
    {
        modeChoice = std::make_unique<dovrel::widgets::ChoiceDropdown> (tree, syncId, "LFO mode");
        modeChoice->setJustification (juce::Justification::centredLeft);
        addAndMakeVisible (*modeChoice);
    }

    rateKnob = std::make_unique<dovrel::widgets::Knob> (dovrel::widgets::compactKnob, false, false);
    rateKnob->setCaption ("RATE");
    rateKnob->setValueFormatter ([this] (double hertz)
                                 { return formatRate (hertz); });
    depthKnob = std::make_unique<dovrel::widgets::Knob> (dovrel::widgets::compactKnob, false, false);
    depthKnob->setCaption ("DEPTH");
    depthKnob->setValueFormatter (formatDepth);
    // A knob whose parameter is missing stays unattached and unwired.
    for (auto [knob, id, destination] : { std::tuple { rateKnob.get(), rateId, 17 }, std::tuple { depthKnob.get(), depthId, 18 } })
        if (tree.getParameter (id) != nullptr)
        {
            knob->attachToParameter (tree, id);
            matrix::wireKnob (*knob, processor, id, destination);
        }

    knobRow = std::make_unique<dovrel::widgets::KnobRow> (dovrel::widgets::compactKnob);
    knobRow->setSpacing (6);
    knobRow->setKnobs ({ rateKnob.get(), depthKnob.get() });
    addAndMakeVisible (*knobRow);

    // RATE's text changes unit with the mode, whoever changes it.
    parameters.addParameterListener (syncId, this);
}

LfoCard::~LfoCard()
{
    parameters.removeParameterListener (syncId, this);
}

void LfoCard::parameterChanged (const juce::String&, float)
{
    // Posted to the message thread because the listener may be called on another; the copied
    // SafePointer skips the repaint if the card is gone.
    juce::MessageManager::callAsync ([card = self]
                                     {
                                         if (card != nullptr)
                                             card->rateKnob->repaint(); });
}

void LfoCard::resized()
{
    // Without a mode dropdown the title takes the width the dropdown would have had.
    if (modeChoice != nullptr)
    {
        title->setBounds (20, 8, 74, 22);
        modeChoice->setBounds (102, 12, 82, 22);
    }
    else
    {
        title->setBounds (20, 8, 164, 22);
    }

    preview->setBounds (16, 62, 172, 126);
    sourceChip->setBounds (16, 170, 74, 22);
    knobRow->setBounds (0, 216, 96, 96);
    // Clipped to the card's bounds less a 16-pixel margin, so on a narrow card the field shrinks
    // rather than crossing the edge.
    shapeField->setBounds (juce::Rectangle<int> (108, 216, 96, 44).getIntersection (getLocalBounds().reduced (16)));
}

} // namespace kestrix::ui::widgets
