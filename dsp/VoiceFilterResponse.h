#pragma once

namespace kestrix::dsp
{

// The settings of the voice filter that shape its response.
struct VoiceFilterResponseSettings
{
    int model = 0; // VoiceFilter::Model
    float cutoffHz = 1000.0f;
    float resonance = 0.0f; // 0..1
    float phaseMix = 0.0f;
    float phaseNotch = 0.0f;
    float phaseSpread = 0.0f; // octaves
};

// The linear gain of the voice filter's model at a frequency, for a signal small enough that
// its saturating feedback stays linear, at the sample rate the filter runs at. It is the
// transfer function of the models' own difference equations (same prewarped one-poles, same
// feedback and output scaling); where the feedback makes a model oscillate by itself the value
// is that of the linear equations, which the running model never settles to. A model index
// outside 0..3 passes the signal (gain 1).
[[nodiscard]] float voiceFilterMagnitude (const VoiceFilterResponseSettings& settings, double sampleRate,
                                          float frequencyHz) noexcept;

} // namespace kestrix::dsp
