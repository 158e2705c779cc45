#pragma once

#include "widgets/ChoiceDropdown.h"
#include "widgets/FieldBox.h"
#include "widgets/Knob.h"
#include "widgets/SectionFrame.h"
#include "widgets/SectionHeader.h"
#include "widgets/SegmentedControl.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace kestrix::ui::widgets
{

// A whole number with its sign: the minus ("-", or U+2212 when asked) before the digits of a
// negative number, "+" before a positive one when asked; 0 has no sign.
[[nodiscard]] juce::String formatSignedInteger (int n, bool plusForPositive, bool unicodeMinus);

// The "OSC LINK" card between the oscillator cards: oscillator 2's detune (in cents or hertz by
// "detuneMode"), its phase offset and phase mode, and the shared drift and stereo width. The
// DETUNE knob follows the unit; the bar's own unit switch and the DETUNE knob's unit submenu
// also carry the detune over into the new unit, while any other change of the unit (a preset, a
// restored state, automation, undo) only rebinds the knob.
class DetuneBar : public dovrel::widgets::SectionFrame, private juce::AudioProcessorValueTreeState::Listener
{
public:
    explicit DetuneBar (juce::AudioProcessorValueTreeState& parameters);
    ~DetuneBar() override;

    void resized() override;

    // Binds the DETUNE knob to the detune parameter of the current unit; with convert, a change
    // of binding first writes the old unit's value, converted, into the new one.
    void syncDetuneBinding (bool convert);

    [[nodiscard]] const juce::String& getBoundDetuneId() const noexcept { return boundDetuneId; }
    [[nodiscard]] dovrel::widgets::Knob& getDetuneKnob() { return *detuneKnob; }
    [[nodiscard]] dovrel::widgets::Knob& getPhaseKnob() { return *phaseKnob; }
    [[nodiscard]] dovrel::widgets::Knob& getDriftKnob() { return *driftKnob; }
    [[nodiscard]] dovrel::widgets::Knob& getStereoKnob() { return *stereoKnob; }
    [[nodiscard]] dovrel::widgets::SegmentedControl* getUnitSelector() { return detuneUnitSelector.get(); }
    [[nodiscard]] dovrel::widgets::FieldBox* getDetuneModeField() { return detuneModeField.get(); }
    [[nodiscard]] dovrel::widgets::FieldBox& getPhaseModeField() { return *phaseModeField; }
    [[nodiscard]] dovrel::widgets::SectionTitle& getTitle() { return *title; }

    // Conversions between the units, relative to A4 (440 Hz), in single precision.
    [[nodiscard]] static float centsToHertz (float cents) noexcept;
    [[nodiscard]] static float hertzToCents (float hertz) noexcept;

    [[nodiscard]] static juce::String formatCents (double cents);
    [[nodiscard]] static juce::String formatHertz (double hertz);
    [[nodiscard]] static juce::String formatDegrees (double degrees);
    [[nodiscard]] static juce::String formatPercent (double value);

private:
    void parameterChanged (const juce::String& parameterId, float newValue) override;
    void carryDetuneOver (const juce::String& fromId, const juce::String& toId);

    juce::AudioProcessorValueTreeState& parameters;
    std::unique_ptr<dovrel::widgets::SectionTitle> title;
    std::unique_ptr<dovrel::widgets::Knob> detuneKnob, phaseKnob, driftKnob, stereoKnob;
    std::unique_ptr<dovrel::widgets::SegmentedControl> detuneUnitSelector;
    std::unique_ptr<dovrel::widgets::SegmentField> detuneModeField;
    std::unique_ptr<dovrel::widgets::ChoiceDropdown> phaseModeChoice;
    std::unique_ptr<dovrel::widgets::FieldBox> phaseModeField;
    juce::String boundDetuneId;
    // Made on the message thread at construction; the listener, on any thread, only copies it.
    const juce::Component::SafePointer<DetuneBar> self { this };
    bool detuneBound = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DetuneBar)
};

} // namespace kestrix::ui::widgets
