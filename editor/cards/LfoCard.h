#pragma once

#include "editor/cards/LfoPreviewStrip.h"
#include "editor/matrix/SourceChip.h"
#include "processor/KestrixAudioProcessor.h"
#include "widgets/ChoiceDropdown.h"
#include "widgets/FieldBox.h"
#include "widgets/Knob.h"
#include "widgets/KnobRow.h"
#include "widgets/SectionFrame.h"
#include "widgets/SectionHeader.h"

#include <memory>

namespace kestrix::ui::widgets
{

// The "LFO" card: rate (free in hertz or a tempo division), depth, shape and sync mode, a
// running preview and the LFO's draggable source chip.
class LfoCard : public dovrel::widgets::SectionFrame, private juce::AudioProcessorValueTreeState::Listener
{
public:
    LfoCard (juce::AudioProcessorValueTreeState& parameters, KestrixAudioProcessor& processor);
    ~LfoCard() override;

    void resized() override;

    // The RATE knob's text for a rate in hertz: the division's label in sync mode, else hertz.
    [[nodiscard]] juce::String formatRate (double hertz) const;
    [[nodiscard]] static juce::String formatDepth (double value);

    [[nodiscard]] LfoPreviewStrip& getPreview() { return *preview; }
    [[nodiscard]] SourceChip& getSourceChip() { return *sourceChip; }
    [[nodiscard]] dovrel::widgets::Knob& getRateKnob() { return *rateKnob; }
    [[nodiscard]] dovrel::widgets::Knob& getDepthKnob() { return *depthKnob; }
    [[nodiscard]] dovrel::widgets::KnobRow& getKnobRow() { return *knobRow; }
    [[nodiscard]] dovrel::widgets::FieldBox& getShapeField() { return *shapeField; }
    [[nodiscard]] dovrel::widgets::ChoiceDropdown* getModeChoice() { return modeChoice.get(); }
    [[nodiscard]] dovrel::widgets::SectionTitle& getTitle() { return *title; }

private:
    void parameterChanged (const juce::String& parameterId, float newValue) override;

    juce::AudioProcessorValueTreeState& parameters;
    std::unique_ptr<dovrel::widgets::SectionTitle> title;
    std::unique_ptr<SourceChip> sourceChip;
    std::unique_ptr<LfoPreviewStrip> preview;
    std::unique_ptr<dovrel::widgets::ChoiceDropdown> shapeChoice, modeChoice;
    std::unique_ptr<dovrel::widgets::FieldBox> shapeField;
    std::unique_ptr<dovrel::widgets::Knob> rateKnob, depthKnob;
    std::unique_ptr<dovrel::widgets::KnobRow> knobRow;
    // Made on the message thread at construction; the listener, on any thread, only copies it.
    const juce::Component::SafePointer<LfoCard> self { this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LfoCard)
};

} // namespace kestrix::ui::widgets
