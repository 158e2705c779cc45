/*
 * Builds the AMP ENV card: a title plus an envelope editor on the four amp parameters, with
 * one-letter knob captions.
 */
#include "editor/cards/AmpEnvelopePanel.h"

namespace kestrix::ui::widgets
{

AmpEnvelopePanel::AmpEnvelopePanel (juce::AudioProcessorValueTreeState& parameters)
    : title (std::make_unique<dovrel::widgets::SectionTitle> ("AMP ENV"))
    , editor (std::make_unique<AdsrEnvelopeEditor> (parameters, "ampAttack", "ampDecay", "ampSustain", "ampRelease"))
{
    addAndMakeVisible (*title);
    editor->setKnobLabels ("A", "D", "S", "R");
    addAndMakeVisible (*editor);
}

AmpEnvelopePanel::~AmpEnvelopePanel() = default;

void AmpEnvelopePanel::resized()
{
    // Both children take fixed positions inside the card, whatever the card's own size.
    title->setBounds (20, 8, 272, 22);
    editor->setBounds (16, 62, 280, 234);
}

} // namespace kestrix::ui::widgets
