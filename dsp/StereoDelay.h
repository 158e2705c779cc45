#pragma once

#include "dsp/FastMath.h"
#include "dsp/PowerOfTwoDelayLine.h"

namespace kestrix::dsp
{

// Stereo echo of up to 1.5 s. The fed-back signal passes a tone low-pass, a 120 Hz high-pass and
// a tanh, so repeats darken, lose their low end and cannot build up past the clipper's ceiling.
// In ping-pong mode each channel feeds the other line, so a one-sided sound bounces across.
class StereoDelay
{
public:
    // Sizes both lines for 1.5 s, clears every memory and jumps the delay time to its target at
    // the new rate (no glide from the old rate's time).
    void prepare (double newSampleRate);

    // Empties both lines and the feedback filters, and jumps the delay time to its target.
    void reset() noexcept;

    // The requested time is kept, so that a later prepare re-targets the same time at its rate.
    // Clamped to 1 ms .. 1.5 s (and to the line); the current time glides to it over about 30 ms.
    void setDelayTime (double seconds) noexcept;

    // Low-pass of the fed-back signal; the same tone again (the owner sets it every block) does nothing.
    void setTone (float hz) noexcept;

    // Off, or at mix 0, the samples pass untouched and nothing advances. The feedback's clipper
    // takes the standard tanh (the reference) or its fast approximation.
    template <typename Math = ExactMath>
    void process (float& left, float& right) noexcept;
    // The same over a block in place, the switches read once.
    template <typename Math = ExactMath>
    void process (float* left, float* right, int numSamples) noexcept;

    bool enabled = false;
    bool pingPong = false;
    float mix = 0.3f;      // 0..1
    float feedback = 0.4f; // 0..0.95

private:
    // Tone low-pass, then a one-pole high-pass at 120 Hz, on one channel's fed-back signal.
    struct FeedbackFilter
    {
        [[nodiscard]] float process (float x, float toneCoefficient, float highPassCoefficient) noexcept;

        float lowpassState = 0.0f;
        float highPassInput = 0.0f;
        float highPassOutput = 0.0f;
    };

    [[nodiscard]] bool isActive() const noexcept { return enabled && mix > 0.0f && !leftLine.isEmpty(); }
    template <typename Math>
    void processActive (float& left, float& right) noexcept;
    template <typename Math>
    void processHeld (float* left, float* right, int numSamples) noexcept;
    void updateCoefficients() noexcept;
    void updateTargets() noexcept;
    void glideTowardsTargets() noexcept;
    [[nodiscard]] double currentDelayLeft() const noexcept { return targetDelayLeft - remainingLeft; }
    [[nodiscard]] double currentDelayRight() const noexcept { return targetDelayRight - remainingRight; }

    double sampleRate = 44100.0;
    PowerOfTwoDelayLine leftLine, rightLine; // of one length and written together: they share
    unsigned pushes = 0;                     // one count of samples written as their write position
    double requestedSeconds = 0.25;
    float targetDelayLeft = 0.0f, targetDelayRight = 0.0f;
    // The current time is the target less a remaining distance, held in double and shrunk by a
    // constant factor per sample. Stepping the current time itself stalls where a step falls
    // below half its rounding unit: in float several samples short of a 72000-sample target.
    double remainingLeft = 0.0, remainingRight = 0.0;
    double glideKeep = 0.0; // share of the remaining distance kept per sample
    float tone = 6000.0f;   // Hz
    float toneCoefficient = 0.5f;
    float highPassCoefficient = 0.99f;
    FeedbackFilter leftFilter, rightFilter;
};

} // namespace kestrix::dsp
