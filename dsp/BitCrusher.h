#pragma once

#include <cstdint>

namespace kestrix::dsp
{

// Sample-and-hold at a reduced rate, optionally jittered, with each held sample quantised to a
// reduced bit depth (fractional depths give steps between powers of two), optionally with TPDF
// dither. Its noise comes from one seeded xorshift, so a reset crusher repeats itself exactly.
class BitCrusher
{
public:
    // Sets the rate and clears the held samples, the hold phase and the dither memories; reseeds.
    void reset (double newSampleRate) noexcept;

    // Off, or at mix 0, the samples pass untouched and neither the hold nor the noise advances.
    void process (float& left, float& right) noexcept;
    // The same over a block in place, the switches read once.
    void process (float* left, float* right, int numSamples) noexcept;

    // x rounded to the nearest step of 2^(1 - bits), halves away from zero, within -1..1.
    // previousDither is the channel's last dither value: the added noise is the difference of
    // successive triangular values, which pushes the dither's spectrum towards high frequencies.
    [[nodiscard]] float quantise (float x, float& previousDither) noexcept;

    bool enabled = false;
    bool dither = false;
    float bits = 12.0f;    // 4..16, not rounded
    float rate = 22050.0f; // hold rate, Hz
    float jitter = 0.0f;   // 0..1, random spread of the hold rate
    float mix = 0.5f;      // 0..1

private:
    static constexpr uint32_t kSeed = 0xC0FFEE;

    // The held samples and the hold phase, which a block keeps in registers between its samples.
    struct Hold
    {
        float left = 0.0f, right = 0.0f;
        float phase = 0.0f; // 0..1
    };

    [[nodiscard]] float nextRandomUnit() noexcept; // 0..1 from the low 24 bits
    void followSettings() noexcept;
    void crush (float& left, float& right, Hold& held) noexcept;
    [[nodiscard]] float quantiseAtLevels (float x, float& previousDither) noexcept; // settings followed already

    double sampleRate = 44100.0;
    // Derived from the public settings, which the owner writes every block: recomputed only when
    // the setting they follow moves (a negative cached value forces the first computation).
    float rateOfStep = -1.0f, holdStep = 0.0f; // hold phase advance per sample
    float bitsOfLevels = -1.0f, levels = 0.0f; // 2^(bits - 1)
    Hold hold;
    float previousDitherLeft = 0.0f, previousDitherRight = 0.0f;
    uint32_t randomState = kSeed; // xorshift32, shared by jitter and dither
};

} // namespace kestrix::dsp
