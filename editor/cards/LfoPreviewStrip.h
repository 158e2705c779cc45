#pragma once

#include "processor/KestrixAudioProcessor.h"

#include "widgets/GestureCutOff.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrix::ui::widgets
{

// A self-running picture of the LFO: two cycles of its shape at its depth, scrolling at its rate
// (in sync mode at the division's rate for the tempo the engine uses). A drag sideways sets the
// rate, up and down the depth.
class LfoPreviewStrip : public juce::Component, private juce::Timer
{
public:
    static constexpr int numPoints = 256;
    static constexpr float ticksPerSecond = 30.0f;
    static constexpr float phaseWrap = 16.0f;

    // The processor (may be null) gives the host tempo that sync mode follows when there is one.
    explicit LfoPreviewStrip (juce::AudioProcessorValueTreeState& parameters,
                              const KestrixAudioProcessor* processor = nullptr);
    ~LfoPreviewStrip() override;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

    // Cycles per second the preview scrolls at now.
    [[nodiscard]] float currentRate() const;
    // One timer tick: the phase moves on by a 30th of a second.
    void advance();

    // The shape's value at v cycles (-1..1); sample and hold steps once per whole cycle.
    [[nodiscard]] static float shapeValue (int shape, float v);

    [[nodiscard]] float getPhase() const noexcept { return phase; }
    void setPhase (float newPhase) noexcept { phase = newPhase; }
    [[nodiscard]] bool isDragging() const noexcept { return dragging; }

private:
    void endDrag();
    void timerCallback() override;
    [[nodiscard]] float valueOf (const juce::RangedAudioParameter* parameter, float fallback) const;

    juce::AudioProcessorValueTreeState& parameters;
    const KestrixAudioProcessor* processor;
    juce::RangedAudioParameter* rate = nullptr;
    juce::RangedAudioParameter* depth = nullptr;
    juce::RangedAudioParameter* shape = nullptr;
    juce::RangedAudioParameter* sync = nullptr;
    juce::RangedAudioParameter* syncBpm = nullptr;
    float phase = 0.0f;
    bool dragging = false;
    std::unique_ptr<dovrel::widgets::GestureCutOff> cutOff;
    juce::Point<int> dragStart;
    float dragStartRate = 0.0f, dragStartDepth = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LfoPreviewStrip)
};

} // namespace kestrix::ui::widgets
