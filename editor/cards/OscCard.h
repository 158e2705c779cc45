#pragma once

#include "editor/cards/AdsrEnvelopeEditor.h"
#include "editor/cards/DcwVisualiser.h"
#include "editor/cards/WaveCell.h"
#include "editor/matrix/SourceChip.h"
#include "processor/KestrixAudioProcessor.h"
#include "widgets/Knob.h"
#include "widgets/KnobRow.h"
#include "widgets/SectionFrame.h"
#include "widgets/SectionHeader.h"
#include "widgets/ValueChip.h"

#include <array>
#include <memory>

namespace kestrix::ui::widgets
{

// One phase-distortion oscillator's card: ten wave cells, the DCW display, the DCW envelope,
// DCW, LEVEL and MORPH knobs, coarse and fine pitch, and a badge naming the strongest matrix
// route into the card's level or DCW.
class OscCard : public dovrel::widgets::SectionFrame, private juce::Timer
{
public:
    static constexpr int numWaves = 10;

    // What a matrix route into a destination is: the source's display name and its amount;
    // an empty name when there is none.
    struct Route
    {
        juce::String sourceName;
        float amount = 0.0f;
    };

    OscCard (KestrixAudioProcessor& processor, int oscillatorNumber);
    ~OscCard() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void syncWaveCells();
    [[nodiscard]] Route routeForDestination (int destination) const;
    void refreshModulationBadge();

    // The badge's source id and text for a route (the chosen one of level and DCW).
    [[nodiscard]] static juce::String badgeSourceIdFor (const juce::String& sourceName);
    [[nodiscard]] static juce::String badgeLabelFor (const Route& route);

    [[nodiscard]] WaveCell& getWaveCell (int wave) { return *waveCells[(size_t) wave]; }
    [[nodiscard]] DcwVisualiser& getVisualiser() { return *visualiser; }
    [[nodiscard]] SourceChip& getBadge() { return *badge; }
    [[nodiscard]] AdsrEnvelopeEditor& getDcwEnvelope() { return *dcwEnvelope; }
    [[nodiscard]] dovrel::widgets::Knob& getDcwKnob() { return *dcwKnob; }
    [[nodiscard]] dovrel::widgets::Knob& getLevelKnob() { return *levelKnob; }
    [[nodiscard]] dovrel::widgets::Knob& getMorphKnob() { return *morphKnob; }
    [[nodiscard]] dovrel::widgets::KnobRow& getKnobRow() { return *knobRow; }
    [[nodiscard]] dovrel::widgets::ValueChip& getSemiChip() { return *semiChip; }
    [[nodiscard]] dovrel::widgets::ValueChip& getFineChip() { return *fineChip; }
    [[nodiscard]] dovrel::widgets::SectionTitle& getTitle() { return *title; }
    [[nodiscard]] int getRadioGroupId() const noexcept { return radioGroupId; }

    // Value texts of the card's knobs and chips.
    [[nodiscard]] static juce::String formatPercent (double value);
    [[nodiscard]] static juce::String formatLevel (double decibels);
    [[nodiscard]] static juce::String formatSemitones (double semitones);
    [[nodiscard]] static juce::String formatFine (double cents);

private:
    class WaveListener : public juce::AudioProcessorValueTreeState::Listener
    {
    public:
        explicit WaveListener (OscCard& card)
            : owner (&card)
        {
        }
        void parameterChanged (const juce::String& parameterId, float newValue) override;

    private:
        juce::Component::SafePointer<OscCard> owner;
    };

    void timerCallback() override;
    void writeWave (int wave);
    [[nodiscard]] int badgeWidth() const;
    void setUpKnob (dovrel::widgets::Knob& knob, const juce::String& caption, const juce::String& tooltip,
                    const juce::String& parameterId, int destination);

    KestrixAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;
    const int osc;
    const juce::String prefix;
    std::unique_ptr<DcwVisualiser> visualiser;
    std::unique_ptr<dovrel::widgets::SectionTitle> title;
    std::unique_ptr<SourceChip> badge;
    juce::String badgeSourceId, badgeLabel;
    std::array<std::unique_ptr<WaveCell>, numWaves> waveCells;
    int radioGroupId = 0;
    std::unique_ptr<WaveListener> waveListener;
    std::unique_ptr<AdsrEnvelopeEditor> dcwEnvelope;
    std::unique_ptr<dovrel::widgets::Knob> dcwKnob, levelKnob, morphKnob;
    std::unique_ptr<dovrel::widgets::KnobRow> knobRow;
    std::unique_ptr<dovrel::widgets::ValueChip> semiChip, fineChip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscCard)
};

} // namespace kestrix::ui::widgets
