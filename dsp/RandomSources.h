#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

namespace kestrix::dsp
{

// Every generator here has a fixed seed, set again by prepare, so that a prepared engine renders
// the same random modulation every time.

// The matrix's note random source: one value in [-1, 1) drawn per note-on, legato moves included.
class NoteRandom
{
public:
    static constexpr juce::int64 seed = 0x51A7E11;

    // Reseeds; the value returns to 0 until the next note.
    void prepare() noexcept;

    // Draws the value for a new note and returns it.
    float draw() noexcept;

    [[nodiscard]] float getValue() const noexcept { return value; }

private:
    juce::Random random { seed };
    float value = 0.0f;
};

// A held random walk ticked at the host rate: a new target in [-1, 1) every hold period,
// approached by a one-pole glide.
class RandomWalk
{
public:
    RandomWalk (juce::int64 generatorSeed, double holdSeconds, double glideSeconds) noexcept;

    // Reseeds and clears value, target and counter; hold length and glide follow the rate.
    void prepare (double hostSampleRate) noexcept;

    // Inline: it runs every host sample; the draw of a new target, a few times a second, does not.
    float tick() noexcept
    {
        if (counter < 1)
            drawTarget();

        --counter;
        value += (target - value) * glideCoefficient;
        return value;
    }

    [[nodiscard]] float getValue() const noexcept { return value; }

private:
    void drawTarget() noexcept;

    juce::Random random;
    juce::int64 seed;
    double holdSeconds;
    double glideSeconds;
    float value = 0.0f;
    float target = 0.0f;
    float glideCoefficient = 1.0f;
    int counter = 0;
    int holdLength = 1;
};

// The matrix's smooth random source: a new target every 125 ms, glided over about 50 ms.
[[nodiscard]] inline RandomWalk makeSmoothRandom() noexcept
{
    return RandomWalk (0x5A771CE, 0.125, 0.05);
}

// The oscillators' pitch drift: a walk with a new target every 220 ms and a 35 ms glide,
// turned into a pitch factor of up to 60 cents either way at full amount.
class PitchDrift
{
public:
    static constexpr float maximumCents = 60.0f;

    void prepare (double hostSampleRate) noexcept { walk.prepare (hostSampleRate); }

    // amount: the drift depth (clamped 0..1). Returns the pitch factor; at amount 0 it is
    // exactly 1 and the walk stands still. Inline: while drifting it runs every host sample.
    float tick (float amount) noexcept
    {
        const auto depth = juce::jlimit (0.0f, 1.0f, amount);
        if (!(depth > 0.0f))
            return 1.0f;

        const auto cents = depth * walk.tick() * maximumCents;
        return std::exp2 (cents / 1200.0f);
    }

    // Whether a tick at this amount moves the walk and the factor.
    [[nodiscard]] static bool moves (float amount) noexcept { return amount > 0.0f; }

    [[nodiscard]] float getValue() const noexcept { return walk.getValue(); }

private:
    RandomWalk walk { 0x5A0D1234, 0.22, 0.035 };
};

// The beat phase source: a phase that turns at the beat frequency between oscillator 2's left
// and right copies, read as a sine.
class BeatPhase
{
public:
    // Restarts at phase 0.
    void prepare (double hostSampleRate) noexcept;

    // One host sample at the two frequencies (Hz); the new phase is read in the next sample.
    // Inline: while the two copies differ it runs every host sample.
    void advance (float frequencyA, float frequencyB) noexcept
    {
        if (!(sampleRate > 0.0))
            return;

        phase += static_cast<float> (std::abs (frequencyA - frequencyB) / sampleRate);

        // The phase never falls below 0: below 1 it needs no wrap (and a floor costs a call).
        if (phase >= 1.0f)
            phase -= std::floor (phase);
    }

    [[nodiscard]] float getValue() const noexcept;
    [[nodiscard]] float getPhase() const noexcept { return phase; }

private:
    double sampleRate = 44100.0;
    float phase = 0.0f;
};

} // namespace kestrix::dsp
