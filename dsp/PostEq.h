#pragma once

#include <cmath>
#include <cstddef>

namespace kestrix::dsp
{

// The voice's post equaliser at the host rate: a tilt made of a low shelf at 200 Hz and a high
// shelf at 2500 Hz with opposite gains, then a notch (a peaking cut of up to 18 dB, Q 4).
// A stage whose setting does nothing (tilt within 0.01 dB, notch depth up to 0.001) is skipped.
class PostEq
{
public:
    // Clears every history and computes the coefficients for the stored settings.
    void prepare (double hostSampleRate) noexcept;
    void reset() noexcept;

    void setEnabled (bool shouldBeEnabled) noexcept { enabled = shouldBeEnabled; }

    // Tilt in dB: the low shelf takes -tilt, the high shelf +tilt. Recomputes both shelves when
    // the tilt moved; the same tilt again does nothing.
    void setTilt (float decibels) noexcept;
    // Notch at hz (held within 10 Hz .. 0.45 x the rate), cutting 18 x depth dB. Recomputes it
    // when either moved, and only the terms of the one that moved.
    void setNotch (float hz, float depth) noexcept;

    [[nodiscard]] float getTilt() const noexcept { return tilt; }
    [[nodiscard]] float getNotchFrequency() const noexcept { return notchFrequency; }
    [[nodiscard]] float getNotchDepth() const noexcept { return notchDepth; }

    // Inline, as the engine runs it on every host sample of both channels.
    [[nodiscard]] float process (float x) noexcept
    {
        if (!enabled)
            return x;

        if (tiltRuns())
            x = highShelf.process (lowShelf.process (x));

        if (notchRuns())
            x = notch.process (x);

        return x;
    }

    // A stereo pair in place, sample for sample what each side's process gives. Where the same
    // stages run on both sides, their biquads run side by side in SSE lanes.
    static void processPair (PostEq& left, PostEq& right, float* leftSamples, float* rightSamples, int numSamples) noexcept;

private:
    // Below these a stage changes nothing audible and is not run.
    static constexpr float smallestTilt = 0.01f;
    static constexpr float smallestNotchDepth = 0.001f;

    // Direct form I biquad; coefficients normalised by a0.
    struct Biquad
    {
        void setCoefficients (double b0, double b1, double b2, double a0, double a1, double a2) noexcept;
        void reset() noexcept;
        [[nodiscard]] float process (float x) noexcept
        {
            const auto y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            return y;
        }

        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
        float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
    };

    template <size_t Width>
    struct BiquadLanes;
    [[nodiscard]] bool tiltRuns() const noexcept { return std::abs (tilt) > smallestTilt; }
    [[nodiscard]] bool notchRuns() const noexcept { return notchDepth > smallestNotchDepth; }
    template <bool Notch>
    static void processShelvesAhead (PostEq& left, PostEq& right, float* leftSamples, float* rightSamples, int numSamples) noexcept;
    static void processNotchesInLanes (PostEq& left, PostEq& right, float* leftSamples, float* rightSamples, int numSamples) noexcept;

    [[nodiscard]] double limitFrequency (double hz) const noexcept;
    void updateShelves() noexcept;
    void updateNotchFrequencyTerms() noexcept;
    void updateNotchDepthTerm() noexcept;
    void updateNotch() noexcept;

    double sampleRate = 44100.0;
    bool enabled = false;
    float tilt = 0.0f;                          // dB
    float notchFrequency = 800.0f;              // Hz
    float notchDepth = 0.0f;                    // 0..1
    double notchAlpha = 0.0, notchCosine = 1.0; // of the notch frequency
    double notchGain = 1.0;                     // of the notch depth
    Biquad lowShelf, highShelf, notch;
};

} // namespace kestrix::dsp
