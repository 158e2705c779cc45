#pragma once

#include "editor/cards/AdsrRow.h"

#include <memory>

namespace kestrix::ui::widgets
{

// An envelope editor on one ADSR quartet: a graph-only row on top, below it a knobs-only row
// with short captions and time texts, and an optional header component at the knobs' left.
class AdsrEnvelopeEditor : public juce::Component
{
public:
    AdsrEnvelopeEditor (juce::AudioProcessorValueTreeState& parameters, const juce::String& attackId,
                        const juce::String& decayId, const juce::String& sustainId, const juce::String& releaseId);
    ~AdsrEnvelopeEditor() override;

    void setKnobLabels (const juce::String& attack, const juce::String& decay, const juce::String& sustain,
                        const juce::String& release);
    // The component is not owned; null removes the current one.
    void setHeaderComponent (juce::Component* component);
    void setGraphHeightRange (int minimum, int maximum);

    void resized() override;

    [[nodiscard]] AdsrRow& getGraphRow() { return *graphRow; }
    [[nodiscard]] AdsrRow& getKnobRow() { return *knobRow; }

private:
    void setDefaultAdsrFormatters();

    std::unique_ptr<AdsrRow> graphRow;
    std::unique_ptr<AdsrRow> knobRow;
    juce::Component* header = nullptr;
    int headerGap = 8;
    int minGraphHeight = 44;
    int maxGraphHeight = 204;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AdsrEnvelopeEditor)
};

} // namespace kestrix::ui::widgets
