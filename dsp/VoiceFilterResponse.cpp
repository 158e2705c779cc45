#include "VoiceFilterResponse.h"

#include "VoiceFilter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>

namespace kestrix::dsp
{

namespace
{
using Complex = std::complex<double>;

constexpr float pi = 3.14159265f;

// The models hold their cutoffs within 20 Hz .. 0.45 of their rate.
float clampCutoff (float hz, double sampleRate) noexcept
{
    return std::clamp (hz, 20.0f, (float) (0.45 * sampleRate));
}

// The models' bilinear-prewarped integrator gain, in float as they compute it.
float prewarpedGain (float hz, double sampleRate) noexcept
{
    return std::tan (pi * clampCutoff (hz, sampleRate) / (float) sampleRate);
}

// Trapezoidal one-pole low-pass with integrator gain g: g (1 + z^-1) / ((1 + g) - (1 - g) z^-1).
Complex onePole (double g, Complex zInverse) noexcept
{
    return g * (1.0 + zInverse) / ((1.0 + g) - (1.0 - g) * zInverse);
}

// The two ladders that feed back the cascade's state share of a zero-delay loop: the state
// part of the output is H^4 - h^4 times the loop input.
Complex zeroDelayLadder (double g, double k, Complex zInverse) noexcept
{
    const auto h = g / (1.0 + g);
    const auto cascade = std::pow (onePole (g, zInverse), 4);
    return cascade / (1.0 + k * (cascade - std::pow (h, 4)));
}

Complex ladderResponse (float cutoff, float resonance, double rate, Complex zInverse) noexcept
{
    const auto k = (double) (3.95f * resonance);
    return (1.0 + 0.5 * k) * zeroDelayLadder (prewarpedGain (cutoff, rate), k, zInverse);
}

Complex diodeResponse (float cutoff, float resonance, double rate, Complex zInverse) noexcept
{
    const auto k = (double) (4.2f * resonance);
    const auto lowCutCoefficient = std::clamp (188.49556 / rate, 0.0, 1.0);
    const auto lowCut = lowCutCoefficient / (1.0 - (1.0 - lowCutCoefficient) * zInverse);
    return 0.95 * zeroDelayLadder (prewarpedGain (cutoff, rate), k, zInverse) * (1.0 - 0.6 * lowCut);
}

// Feeds back the last stage's stored state s, which follows s = 2 z^-1 / (1 + z^-1) y.
Complex stateResponse (float cutoff, float resonance, double rate, Complex zInverse) noexcept
{
    const auto g = (double) prewarpedGain (cutoff, rate);
    const auto k = (double) (0.95f * resonance);
    const auto stage = onePole (g, zInverse);
    const auto cascade = std::pow (stage, 4);
    // H^4 / (1 + z^-1) without the removable zero at the Nyquist frequency.
    const auto cascadeOverZero = std::pow (stage, 3) * g / ((1.0 + g) - (1.0 - g) * zInverse);
    return 0.85 * cascade / (1.0 + 2.0 * k * zInverse * cascadeOverZero);
}

Complex phaseResponse (const VoiceFilterResponseSettings& settings, double rate, Complex zInverse) noexcept
{
    const auto cutoff = clampCutoff (settings.cutoffHz, rate);
    const auto spreadFactor = std::exp2 (settings.phaseSpread);
    const auto lowest = cutoff * 0.5f * spreadFactor;
    const auto ratio = std::pow (2.0f * cutoff * spreadFactor / std::max (1.0f, lowest), 0.2f);

    Complex chain { 1.0, 0.0 };
    auto frequency = lowest;
    for (int stage = 0; stage < PhaseModel::numStages; ++stage)
    {
        const auto t = std::tan (pi * clampCutoff (frequency, rate) / (float) rate);
        const auto a = (double) ((1.0f - t) / (1.0f + t));
        chain *= (zInverse - a) / (1.0 - a * zInverse);
        frequency *= ratio;
    }

    const auto feedback = (double) (0.95f * std::clamp (settings.resonance, 0.0f, 1.0f));
    const auto wet = chain / (1.0 + feedback * zInverse * chain);
    const auto amount = (double) (settings.phaseMix * settings.phaseNotch);
    return 1.0 + amount * (wet - 1.0);
}
} // namespace

float voiceFilterMagnitude (const VoiceFilterResponseSettings& settings, double sampleRate, float frequencyHz) noexcept
{
    if (!(sampleRate > 0.0))
        return 1.0f;

    const auto omega = 6.283185307179586 * (double) frequencyHz / sampleRate;
    const auto zInverse = std::polar (1.0, -omega);
    const auto resonance = std::clamp (settings.resonance, 0.0f, 1.0f);

    Complex response { 1.0, 0.0 };
    switch (settings.model)
    {
        case VoiceFilter::ladderModel: response = ladderResponse (settings.cutoffHz, resonance, sampleRate, zInverse); break;
        case VoiceFilter::diodeModel: response = diodeResponse (settings.cutoffHz, resonance, sampleRate, zInverse); break;
        case VoiceFilter::stateModel: response = stateResponse (settings.cutoffHz, resonance, sampleRate, zInverse); break;
        case VoiceFilter::phaseModel: response = phaseResponse (settings, sampleRate, zInverse); break;
        default: break;
    }

    const auto magnitude = std::abs (response);
    return std::isfinite (magnitude) ? (float) magnitude : 0.0f;
}

} // namespace kestrix::dsp
