#pragma once

#include "editor/cards/FloatEndpointSegmentedControl.h"
#include "processor/KestrixAudioProcessor.h"
#include "widgets/ChoiceDropdown.h"
#include "widgets/FieldBox.h"
#include "widgets/Knob.h"
#include "widgets/SectionFrame.h"
#include "widgets/SectionHeader.h"
#include "widgets/SegmentedControl.h"

#include <memory>

namespace kestrix::ui::widgets
{

// The column right of the oscillators that edits the sub oscillator (mode and wave in one
// drop-down, routing, level, drive send) and the noise source (colour, routing, level). Each half
// is its own card and fades while its level sits at the bottom of its range.
class SourceUtilityStrip : public juce::Component, private juce::AudioProcessorValueTreeState::Listener
{
public:
    // Drop-down item ids: 1 is the sine mode, 2 + n the pd mode on wave n.
    static constexpr int sineItemId = 1;
    static constexpr int firstWaveItemId = 2;
    static constexpr float dimmedAlpha = 0.42f;

    explicit SourceUtilityStrip (KestrixAudioProcessor& processor);
    ~SourceUtilityStrip() override;

    void resized() override;

    void syncWaveSelector();
    void updateSubDimming();
    void updateNoiseDimming();

    // Lays the present fields (null ones take no room) out down a column from top: 80 x 52 each
    // with 8 px gaps, within 274 px.
    static void layOutColumn (int x, int top, std::initializer_list<juce::Component*> fields);

    [[nodiscard]] static juce::String formatSubLevel (double decibels);
    [[nodiscard]] static juce::String formatNoiseLevel (double decibels);
    [[nodiscard]] static juce::String formatPercent (double value);

    [[nodiscard]] dovrel::widgets::ChoiceDropdown& getSubWaveChoice() { return *subWaveChoice; }
    [[nodiscard]] dovrel::widgets::SectionFrame& getSubFrame() { return *subFrame; }
    [[nodiscard]] dovrel::widgets::SectionFrame& getNoiseFrame() { return *noiseFrame; }
    [[nodiscard]] dovrel::widgets::FieldBox& getSubWaveField() { return *subWaveField; }
    [[nodiscard]] dovrel::widgets::FieldBox* getSubRoutingField() { return subRoutingField.get(); }
    [[nodiscard]] dovrel::widgets::FieldBox& getSubLevelField() { return *subLevelField; }
    [[nodiscard]] dovrel::widgets::FieldBox& getSubDirtField() { return *subDirtField; }
    [[nodiscard]] dovrel::widgets::FieldBox* getNoiseColourField() { return noiseColourField.get(); }
    [[nodiscard]] dovrel::widgets::FieldBox* getNoiseRoutingField() { return noiseRoutingField.get(); }
    [[nodiscard]] dovrel::widgets::FieldBox& getNoiseLevelField() { return *noiseLevelField; }
    [[nodiscard]] FloatEndpointSegmentedControl* getNoiseRoutingControl() { return noiseRoutingControl.get(); }
    [[nodiscard]] dovrel::widgets::SegmentedControl* getSubRoutingSelector() { return subRoutingSelector.get(); }
    [[nodiscard]] dovrel::widgets::Knob& getSubLevelKnob() { return *subLevelKnob; }
    [[nodiscard]] dovrel::widgets::Knob& getNoiseLevelKnob() { return *noiseLevelKnob; }
    [[nodiscard]] bool isSubDimmed() const noexcept { return subDimmed; }
    [[nodiscard]] bool isNoiseDimmed() const noexcept { return noiseDimmed; }

private:
    void parameterChanged (const juce::String& parameterId, float newValue) override;
    void writeSubWave();
    void writeChoice (const juce::String& parameterId, int index);
    std::unique_ptr<dovrel::widgets::Knob> makeKnob (const juce::String& tooltip, const juce::String& parameterId);

    juce::AudioProcessorValueTreeState& parameters;
    std::unique_ptr<dovrel::widgets::SectionFrame> subFrame, noiseFrame;
    std::unique_ptr<dovrel::widgets::SectionTitle> subTitle, noiseTitle;
    std::unique_ptr<dovrel::widgets::ChoiceDropdown> subWaveChoice;
    std::unique_ptr<dovrel::widgets::FieldBox> subWaveField;
    std::unique_ptr<dovrel::widgets::SegmentedControl> subRoutingSelector;
    std::unique_ptr<dovrel::widgets::SegmentField> subRoutingField;
    std::unique_ptr<dovrel::widgets::SegmentedControl> noiseColourSelector;
    std::unique_ptr<dovrel::widgets::SegmentField> noiseColourField;
    std::unique_ptr<FloatEndpointSegmentedControl> noiseRoutingControl;
    std::unique_ptr<dovrel::widgets::SegmentField> noiseRoutingField;
    std::unique_ptr<dovrel::widgets::Knob> subLevelKnob, subDriveSendKnob, noiseLevelKnob;
    std::unique_ptr<dovrel::widgets::FieldBox> subLevelField, subDirtField, noiseLevelField;
    bool syncingWave = false;
    bool subDimmed = false, noiseDimmed = false;
    // Made on the message thread at construction; the listener, on any thread, only copies it.
    const juce::Component::SafePointer<SourceUtilityStrip> self { this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SourceUtilityStrip)
};

} // namespace kestrix::ui::widgets
