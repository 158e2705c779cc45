#include "Adsr.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kestrix::dsp
{

namespace
{
bool sameBits (float a, float b) noexcept
{
    std::uint32_t bitsOfA = 0, bitsOfB = 0;
    std::memcpy (&bitsOfA, &a, sizeof (float));
    std::memcpy (&bitsOfB, &b, sizeof (float));
    return bitsOfA == bitsOfB;
}
} // namespace

void Adsr::setSampleRate (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    updateRates();
}

float Adsr::ratePerSample (float levelChange, float seconds) const noexcept
{
    if (seconds <= 0.0f || sampleRate <= 0.0)
        return rateOff;

    return static_cast<float> (static_cast<double> (levelChange) / (static_cast<double> (seconds) * sampleRate));
}

void Adsr::updateRates() noexcept
{
    attackRate = ratePerSample (1.0f, settings.attack);
    decayRate = ratePerSample (1.0f - settings.sustain, settings.decay);

    // A running release keeps falling from where it is: taking the slope from the sustain
    // instead would freeze a release at sustain 0 and leave the voice droning.
    const auto releaseFrom = stage == Stage::release ? level : settings.sustain;
    releaseRate = ratePerSample (releaseFrom, settings.release);

    if (stage == Stage::attack && !isOn (attackRate))
    {
        moveToStageAfterAttack();
    }
    else if (stage == Stage::decay && (!isOn (decayRate) || settings.sustain >= level))
    {
        stage = Stage::sustain;
    }
    else if (stage == Stage::release && !isOn (releaseRate))
    {
        level = 0.0f;
        stage = Stage::idle;
    }

    refreshMotion();
}

void Adsr::moveToStageAfterAttack() noexcept
{
    stage = isOn (decayRate) ? Stage::decay : Stage::sustain;
}

void Adsr::start() noexcept
{
    if (isOn (attackRate))
    {
        stage = Stage::attack;
    }
    else if (isOn (decayRate))
    {
        level = 1.0f;
        stage = Stage::decay;
    }
    else
    {
        level = settings.sustain;
        stage = Stage::sustain;
    }

    refreshMotion();
}

void Adsr::release() noexcept
{
    if (stage == Stage::idle)
        return;

    if (settings.release > 0.0f)
    {
        stage = Stage::release;
        releaseRate = ratePerSample (level, settings.release);
    }
    else
    {
        level = 0.0f;
        stage = Stage::idle;
    }

    refreshMotion();
}

void Adsr::reset() noexcept
{
    level = 0.0f;
    stage = Stage::idle;
    refreshMotion();
}

// The countdown ran out: the bounds are tested, and a tick that stays inside them counts again.
float Adsr::tickNearBound() noexcept
{
    ticksSurelyInside = 0;
    const auto next = level + motion.step;
    if (!(next > motion.floor && next < motion.ceiling))
        return tickThroughStage();

    level = next;
    ticksSurelyInside = countTicksSurelyInside();
    return next;
}

// A whole tick with every test of its stage; it leaves the motion that the next tick takes.
float Adsr::tickThroughStage() noexcept
{
    switch (stage)
    {
        case Stage::idle:
            return 0.0f;

        case Stage::attack:
            level += attackRate;
            if (level >= 1.0f)
            {
                level = 1.0f;
                moveToStageAfterAttack();
            }
            break;

        case Stage::decay:
            level -= decayRate;
            if (settings.sustain >= level)
            {
                level = settings.sustain;
                stage = Stage::sustain;
            }
            break;

        case Stage::sustain:
            level = settings.sustain;
            break;

        case Stage::release:
            level -= releaseRate;
            if (level <= 0.0f)
            {
                level = 0.0f;
                stage = Stage::idle;
            }
            break;
    }

    refreshMotion();
    return level;
}

// A falling stage adds the negated rate, the same float as subtracting it. A held stage whose
// level is not yet the one it holds (the sustain just reached from the attack, or a changed
// sustain) gets a floor no level passes, so that its next tick takes the stage's own path.
void Adsr::refreshMotion() noexcept
{
    switch (stage)
    {
        case Stage::attack: motion = { attackRate, -infinity, 1.0f }; break;
        case Stage::decay: motion = { -decayRate, settings.sustain, infinity }; break;
        case Stage::release: motion = { -releaseRate, 0.0f, infinity }; break;
        case Stage::sustain: motion = { -0.0f, sameBits (level, settings.sustain) ? -infinity : infinity, infinity }; break;
        case Stage::idle: motion = { -0.0f, sameBits (level, 0.0f) ? -infinity : infinity, infinity }; break;
    }

    ticksSurelyInside = countTicksSurelyInside();
}

// The ticks that certainly stay inside the bounds, in the worst case of rounding. Each addition
// errs by at most half a unit in the last place of its sum, under 2^-24 of the largest magnitude
// between the level and the bound it heads for; twice that is allowed per tick, and one tick more.
int Adsr::countTicksSurelyInside() const noexcept
{
    constexpr int most = std::numeric_limits<int>::max();
    const auto next = level + motion.step;
    if (!(next > motion.floor && next < motion.ceiling))
        return 0;

    // A held level, or a step too small to move it: every tick gives the same.
    if (sameBits (next, level))
        return most;

    // Inside the bounds, the level and the step are finite; the bound is held to the finite floats.
    constexpr auto largestFloat = std::numeric_limits<float>::max();
    const double start = level;
    const double bound = motion.step > 0.0f ? std::min (motion.ceiling, largestFloat) : std::max (motion.floor, -largestFloat);
    const auto largestMagnitude = std::max (std::abs (start), std::abs (bound));
    const auto stepWithError = std::abs (static_cast<double> (motion.step)) + largestMagnitude * 0x1p-23;
    const auto count = std::floor (std::abs (bound - start) / stepWithError) - 1.0;
    if (!(count > 0.0))
        return 0;

    return count < static_cast<double> (most) ? static_cast<int> (count) : most;
}

void AdsrGroup::add (Adsr& envelope) noexcept
{
    assert (numMembers < maximumMembers);

    if (numMembers < maximumMembers)
        members[static_cast<std::size_t> (numMembers++)] = &envelope;
}

void AdsrGroup::apply (const AdsrSettings& newSettings) noexcept
{
    for (int i = 0; i < numMembers; ++i)
    {
        auto& envelope = *members[static_cast<std::size_t> (i)];
        envelope.setSettings (newSettings);
        envelope.updateRates();
    }

    lastApplied = newSettings;
    applied = true;
}

void AdsrGroup::refresh (const AdsrSettings& current) noexcept
{
    if (!applied || differsFromApplied (current))
        apply (current);
}

bool AdsrGroup::differsFromApplied (const AdsrSettings& current) const noexcept
{
    // != is true for a NaN, so a NaN always counts as a change.
    return current.attack != lastApplied.attack || current.decay != lastApplied.decay || current.sustain != lastApplied.sustain || current.release != lastApplied.release;
}

} // namespace kestrix::dsp
