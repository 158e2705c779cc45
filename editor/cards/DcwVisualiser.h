#pragma once

#include "widgets/GestureCutOff.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace kestrix::ui::widgets
{

// The DCW display of an oscillator card: the wave at no warp (reference) under the wave at the
// oscillator's DCW depth, both from the engine's own wave function; the pwm wave shows the
// mean-free pulse the oscillator plays at its pulse width. A vertical drag sets the depth.
class DcwVisualiser : public juce::Component, private juce::Timer
{
public:
    static constexpr int numPoints = 128;

    DcwVisualiser (juce::AudioProcessorValueTreeState& parameters, int oscillatorNumber);
    ~DcwVisualiser() override;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

    // Recomputes both curves when the wave, the depth or the pulse width moved enough.
    void rebuildCurves();

    [[nodiscard]] const std::vector<float>& getReferenceCurve() const noexcept { return referenceCurve; }
    [[nodiscard]] const std::vector<float>& getCurrentCurve() const noexcept { return currentCurve; }
    [[nodiscard]] bool isDragging() const noexcept { return dragging; }

private:
    void endDrag();
    void timerCallback() override;
    [[nodiscard]] juce::Path buildCurvePath (const std::vector<float>& values, float left, float right, float mid,
                                             float half) const;

    juce::AudioProcessorValueTreeState& parameters;
    const juce::String prefix;
    juce::RangedAudioParameter* depthParameter = nullptr;
    bool dragging = false;
    std::unique_ptr<dovrel::widgets::GestureCutOff> cutOff;
    juce::Point<int> dragStartPosition;
    float dragStartValue = 0.0f;
    int lastWave = -1;
    float lastDepth = -1.0f;
    float lastPulseWidth = -1.0f;
    std::vector<float> referenceCurve = std::vector<float> (numPoints, 0.0f);
    std::vector<float> currentCurve = std::vector<float> (numPoints, 0.0f);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DcwVisualiser)
};

} // namespace kestrix::ui::widgets
