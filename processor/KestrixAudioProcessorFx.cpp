#include "processor/KestrixAudioProcessor.h"

#include <algorithm>
#include <array>

// The master effects chain: modulation effect, stereo delay, plate reverb and bit crusher, run on
// the rendered block at the host rate. Settings come from the raw parameter values once per
// block; only the delay time glides, inside the delay.

namespace
{
enum FxParameter : size_t
{
    delayEnable,
    delayPingPong,
    delayTimeMs,
    delayFeedback,
    delayTone,
    delayMix,
    reverbEnable,
    reverbPredelayMs,
    reverbBandwidth,
    reverbDecay,
    reverbDamping,
    reverbMix,
    crushEnable,
    crushBits,
    crushRateHz,
    crushJitter,
    crushDither,
    crushMix,
    modFxEnable,
    modFxMode,
    modFxRate,
    modFxDepth,
    modFxFeedback,
    modFxMix,
    fxParameterCount
};

constexpr std::array<const char*, fxParameterCount> kFxParameterIds {
    "delayEnable", "delayPingPong", "delayTimeMs", "delayFeedback", "delayTone", "delayMix",
    "reverbEnable", "reverbPredelayMs", "reverbBandwidth", "reverbDecay", "reverbDamping", "reverbMix",
    "crushEnable", "crushBits", "crushRateHz", "crushJitter", "crushDither", "crushMix",
    "modFxEnable", "modFxMode", "modFxRate", "modFxDepth", "modFxFeedback", "modFxMix"
};
struct FxChainUnits
{
    kestrix::dsp::ModFx& modFxLeft;
    kestrix::dsp::ModFx& modFxRight;
    kestrix::dsp::StereoDelay& delay;
    kestrix::dsp::PlateReverb& reverb;
    kestrix::dsp::BitCrusher& crusher;
};

// Each unit runs over a chunk before the next takes it, sample for sample as one pass through
// the chain would (no unit feeds an earlier one). right may be null (a mono buffer): the right
// path then runs on a copy of the left input and is dropped.
template <typename Math>
void runFxChain (const FxChainUnits& units, float* left, float* right, int numSamples) noexcept
{
    constexpr int chunkSize = 128;
    std::array<float, chunkSize> monoRight;
    for (int start = 0; start < numSamples; start += chunkSize)
    {
        const int count = std::min (chunkSize, numSamples - start);
        float* l = left + start;
        float* r = right != nullptr ? right + start : monoRight.data();
        if (right == nullptr)
            std::copy (l, l + count, r);

        kestrix::dsp::ModFx::processPair<Math> (units.modFxLeft, units.modFxRight, l, r, count);
        units.delay.process<Math> (l, r, count);
        units.reverb.process<Math> (l, r, count);
        units.crusher.process (l, r, count);
    }
}
} // namespace

void KestrixAudioProcessor::bindFxParameters()
{
    static_assert (std::tuple_size_v<decltype (fxParams)> == fxParameterCount);
    for (size_t i = 0; i < kFxParameterIds.size(); ++i)
    {
        fxParams[i] = renderValues.find (kFxParameterIds[i]);
        jassert (fxParams[i] != nullptr);
    }
}

void KestrixAudioProcessor::updateFxParameters() noexcept
{
    const auto raw = [this] (FxParameter p)
    { return fxParams[p]->load (std::memory_order_relaxed); };
    const auto clamped = [&raw] (FxParameter p, float low, float high)
    { return std::clamp (raw (p), low, high); };
    const auto isOn = [&raw] (FxParameter p)
    { return raw (p) > 0.5f; };

    delay.enabled = isOn (delayEnable);
    delay.pingPong = isOn (delayPingPong);
    delay.setDelayTime (raw (delayTimeMs) * 0.001);
    delay.feedback = clamped (delayFeedback, 0.0f, 0.95f);
    delay.setTone (clamped (delayTone, 200.0f, 20000.0f));
    delay.mix = clamped (delayMix, 0.0f, 1.0f);

    reverb.enabled = isOn (reverbEnable);
    reverb.setPredelay (raw (reverbPredelayMs) * 0.001);
    reverb.setBandwidth (clamped (reverbBandwidth, 0.0f, 1.0f));
    reverb.setDecay (clamped (reverbDecay, 0.0f, 0.95f));
    reverb.setDamping (clamped (reverbDamping, 0.0f, 1.0f));
    reverb.mix = clamped (reverbMix, 0.0f, 1.0f);

    crusher.enabled = isOn (crushEnable);
    crusher.bits = clamped (crushBits, 4.0f, 16.0f);
    crusher.rate = clamped (crushRateHz, 100.0f, 96000.0f);
    crusher.jitter = clamped (crushJitter, 0.0f, 1.0f);
    crusher.dither = isOn (crushDither);
    crusher.mix = clamped (crushMix, 0.0f, 1.0f);

    for (auto* unit : { &modFxLeft, &modFxRight })
    {
        unit->enabled = isOn (modFxEnable);
        unit->mode = (int) raw (modFxMode);
        unit->rate = clamped (modFxRate, 0.05f, 8.0f);
        unit->depth = clamped (modFxDepth, 0.0f, 1.0f);
        unit->feedback = clamped (modFxFeedback, 0.0f, 0.95f);
        unit->mix = clamped (modFxMix, 0.0f, 1.0f);
    }
}

void KestrixAudioProcessor::processFxChain (juce::AudioBuffer<float>& buffer) noexcept
{
    const int numChannels = buffer.getNumChannels();
    if (numChannels == 0)
        return;

    buffer.setNotClear();
    float* left = buffer.getWritePointer (0);
    // A mono buffer still runs both paths (so both keep their state) but keeps only the left.
    float* right = numChannels > 1 ? buffer.getWritePointer (1) : nullptr;

    // The chain renders with the functions the voice renders with.
    const FxChainUnits units { modFxLeft, modFxRight, delay, reverb, crusher };
    if (engine.getPrecision() == kestrix::dsp::SynthEngine::Precision::exact)
        runFxChain<kestrix::dsp::ExactMath> (units, left, right, buffer.getNumSamples());
    else
        runFxChain<kestrix::dsp::FastMath> (units, left, right, buffer.getNumSamples());
}
