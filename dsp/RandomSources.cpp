/*
 * Reseeds and clears each source in prepare, so a prepared source replays the same sequence, and
 * draws every random value uniformly in [-1, 1). RandomWalk's hold length and glide coefficient
 * depend on the host rate, so they are only valid after prepare.
 */
#include "RandomSources.h"

namespace kestrix::dsp
{

namespace
{
// nextFloat lies in [0, 1), so 2x - 1 lies in [-1, 1).
float bipolar (juce::Random& random) noexcept
{
    return 2.0f * random.nextFloat() - 1.0f;
}
} // namespace

void NoteRandom::prepare() noexcept
{
    random.setSeed (seed);
    value = 0.0f;
}

float NoteRandom::draw() noexcept
{
    value = bipolar (random);
    return value;
}

RandomWalk::RandomWalk (juce::int64 generatorSeed, double hold, double glide) noexcept
    : random (generatorSeed)
    , seed (generatorSeed)
    , holdSeconds (hold)
    , glideSeconds (glide)
{
}

void RandomWalk::prepare (double hostSampleRate) noexcept
{
    random.setSeed (seed);
    value = 0.0f;
    target = 0.0f;
    counter = 0;

    // Rounded by adding 0.5 and truncating, in double precision.
    holdLength = std::max (1, static_cast<int> (holdSeconds * hostSampleRate + 0.5));
    // At 48 kHz a 0.05 s glide gives 1 - exp(-1/2400), about 0.00042 per sample. A rate of 0 gives
    // 1, so the value jumps straight to each target.
    glideCoefficient = hostSampleRate > 0.0 ? static_cast<float> (1.0 - std::exp (-1.0 / (glideSeconds * hostSampleRate)))
                                            : 1.0f;
}

void RandomWalk::drawTarget() noexcept
{
    target = bipolar (random);
    // tick decrements after each draw, so a new target comes every holdLength ticks: 6000 at 48
    // kHz for 0.125 s.
    counter = holdLength;
}

void BeatPhase::prepare (double hostSampleRate) noexcept
{
    sampleRate = hostSampleRate;
    phase = 0.0f;
}

float BeatPhase::getValue() const noexcept
{
    return std::sin (juce::MathConstants<float>::twoPi * phase);
}

} // namespace kestrix::dsp
