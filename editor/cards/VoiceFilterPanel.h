/*
 * Declares the filter card, a bypassable panel that is also its own timer so it can follow the
 * filter model; the getters return each child by reference.
 */
#pragma once

#include "editor/cards/AdsrEnvelopeEditor.h"
#include "editor/cards/FilterResponseStrip.h"
#include "editor/cards/PanelEnableButton.h"
#include "processor/KestrixAudioProcessor.h"
#include "widgets/BypassablePanel.h"
#include "widgets/ChoiceDropdown.h"
#include "widgets/Knob.h"

#include <memory>

namespace kestrix::ui::widgets
{

// The "FILTER" card: on/off switch, model, cutoff and resonance over a live response plot, the
// phase model's mix and notch (shown only for that model), the envelope amount and the filter
// envelope.
class VoiceFilterPanel : public dovrel::widgets::BypassablePanel, private juce::Timer
{
public:
    VoiceFilterPanel (juce::AudioProcessorValueTreeState& parameters, KestrixAudioProcessor& processor);
    ~VoiceFilterPanel() override;

    void resized() override;
    // Shows or hides the phase mix and notch knobs from the model parameter's current value and
    // re-lays out when that changes; the timer calls it 15 times a second.
    void updatePhaseControls();

    [[nodiscard]] static juce::String formatCutoff (double hertz);
    [[nodiscard]] static juce::String formatPercent (double value);
    [[nodiscard]] static juce::String formatEnvAmount (double semitones);

    [[nodiscard]] FilterResponseStrip& getResponseStrip() { return *responseStrip; }
    [[nodiscard]] AdsrEnvelopeEditor& getEnvelopeEditor() { return *envelopeEditor; }
    [[nodiscard]] dovrel::widgets::HeaderChoice& getModelChoice() { return *modelChoice; }
    [[nodiscard]] PanelEnableButton& getEnableButton() { return *enableButton; }
    [[nodiscard]] dovrel::widgets::Knob& getCutoffKnob() { return *cutoffKnob; }
    [[nodiscard]] dovrel::widgets::Knob& getResoKnob() { return *resoKnob; }
    [[nodiscard]] dovrel::widgets::Knob& getPhaseKnob() { return *phaseKnob; }
    [[nodiscard]] dovrel::widgets::Knob& getNotchKnob() { return *notchKnob; }
    [[nodiscard]] dovrel::widgets::Knob& getEnvKnob() { return *envKnob; }
    // True while the phase mix and notch knobs are part of the knob row.
    [[nodiscard]] bool arePhaseControlsShown() const noexcept { return phaseControlsShown; }

private:
    void timerCallback() override;
    // Creates a compact knob with the caption and value text; it is bound to the parameter and
    // wired to the given matrix destination only when the tree has that parameter.
    std::unique_ptr<dovrel::widgets::Knob> makeKnob (bool bipolar, const juce::String& caption,
                                                     std::function<juce::String (double)> formatter,
                                                     const juce::String& parameterId, int destination);

    juce::AudioProcessorValueTreeState& parameters;
    KestrixAudioProcessor& processor;
    std::unique_ptr<FilterResponseStrip> responseStrip;
    std::unique_ptr<AdsrEnvelopeEditor> envelopeEditor;
    std::unique_ptr<dovrel::widgets::HeaderChoice> modelChoice;
    std::unique_ptr<PanelEnableButton> enableButton;
    std::unique_ptr<dovrel::widgets::Knob> cutoffKnob, resoKnob, phaseKnob, notchKnob, envKnob;
    // Starts false, so the first check that finds a phase model triggers a layout.
    bool phaseControlsShown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceFilterPanel)
};

} // namespace kestrix::ui::widgets
