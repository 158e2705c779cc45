#pragma once

#include "widgets/GestureCutOff.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace kestrix::ui::widgets
{

// A live plot of the voice filter's magnitude response: the engine's own small-signal response
// of the selected model at the rate the engine runs it (twice the processor's), with a cutoff
// handle that drags cutoff and resonance. Optionally it overlays the filter envelope (draggable
// points) and a ghost curve at the cutoff the envelope amount reaches.
class FilterResponseStrip : public juce::Component, private juce::Timer
{
public:
    enum DragMode : int
    {
        noDrag = 0,
        cutoffDrag,
        attackDrag,
        decayDrag,
        sustainDrag,
        releaseDrag
    };

    static constexpr int numCurvePoints = 96;
    static constexpr double rateBeforePreparing = 88200.0;

    // The processor (may be null) gives the rate; without one, or before it is prepared, the
    // engine's rate at 44.1 kHz.
    explicit FilterResponseStrip (juce::AudioProcessorValueTreeState& parameters,
                                  const juce::AudioProcessor* processor = nullptr);
    ~FilterResponseStrip() override;

    void setShowEnvelope (bool shouldShow);
    [[nodiscard]] bool isShowingEnvelope() const noexcept { return showEnvelope; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

    // Rebuilds the curves when a value they depend on moved; repaints when anything moved.
    void rebuildIfChanged();

    // The level, in dB, the curve shows at a frequency for the current parameter values.
    [[nodiscard]] float responseDecibels (float frequencyHz) const;
    [[nodiscard]] double engineRate() const;

    [[nodiscard]] juce::Rectangle<int> getPlotArea() const noexcept { return plotArea; }
    [[nodiscard]] juce::Point<float> cutoffHandlePosition() const;
    [[nodiscard]] std::array<juce::Point<float>, 4> envelopePoints() const;
    [[nodiscard]] float xForFrequency (float frequencyHz) const;
    [[nodiscard]] float yForDecibels (float decibels) const;
    [[nodiscard]] const juce::Path& getResponsePath() const noexcept { return responsePath; }
    [[nodiscard]] int getDragMode() const noexcept { return dragMode; }

private:
    // Parameters in the order of lastValues.
    enum Slot : int
    {
        cutoffSlot = 0,
        resoSlot,
        envAmountSlot,
        modelSlot,
        phaseMixSlot,
        phaseNotchSlot,
        attackSlot,
        decaySlot,
        sustainSlot,
        releaseSlot,
        numSlots
    };

    class ParamListener : public juce::AudioProcessorValueTreeState::Listener
    {
    public:
        explicit ParamListener (FilterResponseStrip& strip)
            : owner (&strip)
        {
        }
        void parameterChanged (const juce::String&, float) override;

    private:
        juce::Component::SafePointer<FilterResponseStrip> owner;
    };

    void timerCallback() override;
    [[nodiscard]] float valueOf (int slot, float fallback) const;
    [[nodiscard]] float decibelsAt (float frequencyHz, float cutoffHz) const;
    void buildResponsePath (juce::Path& path, float cutoffHz) const;
    void beginGesture (juce::RangedAudioParameter* parameter);
    void endGestures();

    juce::AudioProcessorValueTreeState& parameters;
    const juce::AudioProcessor* processor;
    std::unique_ptr<ParamListener> listener;
    std::array<juce::RangedAudioParameter*, numSlots> slots {};
    std::array<float, numSlots> lastValues {};
    double lastRate = 0.0;
    juce::Path responsePath, ghostPath;
    bool showEnvelope = true;
    int dragMode = noDrag;
    std::unique_ptr<dovrel::widgets::GestureCutOff> cutOff;
    juce::Point<int> dragStart;
    float valueAtDown = 0.0f;
    juce::Rectangle<int> plotArea;
    std::array<juce::RangedAudioParameter*, 2> openGestures {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterResponseStrip)
};

} // namespace kestrix::ui::widgets
