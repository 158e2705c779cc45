#include "ProcessorTestSupport.h"
#include "processor/KestrixAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

// The master effects chain as the processor runs it: parameters read once per block, the chain
// after the voice. The voice is the chain's only input, so every case plays a note.

namespace
{
using kestrix::test::setAsUser;
using Settings = std::vector<std::pair<const char*, float>>;

constexpr int kBlockSize = 512;
constexpr int kNote = 57;

std::unique_ptr<KestrixAudioProcessor> makeProcessor (double sampleRate, const Settings& settings)
{
    auto processor = std::make_unique<KestrixAudioProcessor>();
    for (const auto& [id, value] : settings)
        setAsUser (*processor, id, value);
    processor->prepareToPlay (sampleRate, kBlockSize);
    return processor;
}

struct Rendering
{
    std::vector<float> left, right;
};

// Silence for leadInSamples, then the note for noteSamples, then its release, in blocks as a host
// would call.
Rendering renderNote (KestrixAudioProcessor& processor, int numChannels, int leadInSamples, int noteSamples, int totalSamples)
{
    Rendering rendering;
    juce::AudioBuffer<float> buffer (numChannels, kBlockSize);
    for (int start = 0; start < totalSamples; start += kBlockSize)
    {
        juce::MidiBuffer midi;
        const auto inBlock = [start] (int sample)
        { return sample >= start && sample < start + kBlockSize; };
        if (inBlock (leadInSamples))
            midi.addEvent (juce::MidiMessage::noteOn (1, kNote, (juce::uint8) 100), leadInSamples - start);
        if (inBlock (leadInSamples + noteSamples))
            midi.addEvent (juce::MidiMessage::noteOff (1, kNote), leadInSamples + noteSamples - start);

        buffer.clear();
        processor.processBlock (buffer, midi);
        const float* left = buffer.getReadPointer (0);
        const float* right = buffer.getReadPointer (numChannels > 1 ? 1 : 0);
        rendering.left.insert (rendering.left.end(), left, left + kBlockSize);
        rendering.right.insert (rendering.right.end(), right, right + kBlockSize);
    }
    return rendering;
}

float peak (const std::vector<float>& samples)
{
    float result = 0.0f;
    for (float s : samples)
        result = std::max (result, std::abs (s));
    return result;
}

int indexOfFirstAbove (const std::vector<float>& samples, float threshold)
{
    for (size_t i = 0; i < samples.size(); ++i)
        if (std::abs (samples[i]) > threshold)
            return (int) i;
    return -1;
}

const Settings everyEffectAtMixZero{
    { "modFxEnable", 1.0f },
    { "modFxMix", 0.0f },
    { "delayEnable", 1.0f },
    { "delayMix", 0.0f },
    { "reverbEnable", 1.0f },
    { "reverbMix", 0.0f },
    { "crushEnable", 1.0f },
    { "crushMix", 0.0f },
};

const Settings everyEffectOffAtFullMix{
    { "modFxMix", 1.0f },
    { "modFxFeedback", 0.9f },
    { "delayMix", 1.0f },
    { "delayFeedback", 0.95f },
    { "reverbMix", 1.0f },
    { "reverbDecay", 0.95f },
    { "crushMix", 1.0f },
    { "crushBits", 4.0f },
};

// Off, or at mix 0, every stage hands the voice on bit for bit.
TEST (FxChain, OffOrMixZeroLeavesTheVoiceUntouched)
{
    for (int channels : { 1, 2 })
    {
        SCOPED_TRACE (channels);
        auto plain = makeProcessor (48000.0, {});
        const auto reference = renderNote (*plain, channels, 0, 9600, 24000);
        ASSERT_GT (peak (reference.left), 0.01f);
        for (const auto* settings : { &everyEffectAtMixZero, &everyEffectOffAtFullMix })
        {
            auto processor = makeProcessor (48000.0, *settings);
            const auto rendering = renderNote (*processor, channels, 0, 9600, 24000);
            EXPECT_EQ (rendering.left, reference.left);
            EXPECT_EQ (rendering.right, reference.right);
        }
    }
}

struct EchoCase
{
    double sampleRate;
    float timeMs;
    int expectedSamples;
    int channels;
};

// With the delay alone at mix 1 the output is the voice moved by "delayTimeMs" (1500 ms at 48 kHz
// is 72000 samples); a mono bus hears the left path. The times chosen survive the parameter's
// normalised round trip exactly, so the echo lands on a whole sample. The note starts in the first
// block: a prepared delay already runs at its set time instead of gliding there from the default.
TEST (FxChain, DelayTimeParameterPlacesTheEcho)
{
    const EchoCase cases[] = { { 48000.0, 1500.0f, 72000, 2 }, { 48000.0, 250.0f, 12000, 2 }, { 48000.0, 1.0f, 48, 2 }, { 44100.0, 250.0f, 11025, 2 }, { 96000.0, 125.0f, 12000, 2 }, { 48000.0, 250.0f, 12000, 1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.timeMs) + " ms at " + std::to_string (c.sampleRate) + ", channels " + std::to_string (c.channels));
        const int leadIn = 0;
        const int total = c.expectedSamples + (int) c.sampleRate / 2;
        auto plain = makeProcessor (c.sampleRate, {});
        const auto dry = renderNote (*plain, c.channels, leadIn, 4800, total);
        auto delayed = makeProcessor (c.sampleRate, { { "delayEnable", 1.0f }, { "delayTimeMs", c.timeMs }, { "delayFeedback", 0.0f }, { "delayMix", 1.0f } });
        ASSERT_EQ (kestrix::test::rawValue (*delayed, "delayTimeMs"), c.timeMs);
        const auto wet = renderNote (*delayed, c.channels, leadIn, 4800, total);

        ASSERT_GT (peak (dry.left), 0.01f);
        for (size_t i = 0; i < wet.left.size(); ++i)
        {
            const size_t d = (size_t) c.expectedSamples;
            ASSERT_NEAR (wet.left[i], i < d ? 0.0f : dry.left[i - d], 1.0e-6f) << "sample " << i;
            ASSERT_NEAR (wet.right[i], i < d ? 0.0f : dry.right[i - d], 1.0e-6f) << "sample " << i;
        }
    }
}

// "delayFeedback" brings the echo back again and again; without it there is one echo.
TEST (FxChain, FeedbackParameterRepeatsTheEcho)
{
    for (float feedback : { 0.0f, 0.7f })
    {
        SCOPED_TRACE (feedback);
        auto processor = makeProcessor (48000.0, { { "delayEnable", 1.0f }, { "delayTimeMs", 250.0f }, { "delayFeedback", feedback }, { "delayMix", 1.0f } });
        const auto rendering = renderNote (*processor, 2, 0, 960, 60000);
        const auto echo = [&rendering] (int index)
        { return peak ({ rendering.left.begin() + index * 12000, rendering.left.begin() + index * 12000 + 6000 }); };
        EXPECT_GT (echo (1), 0.01f);
        for (int repeat = 2; repeat <= 4; ++repeat)
        {
            if (feedback > 0.0f)
                EXPECT_GT (echo (repeat), 1.0e-4f) << "repeat " << repeat;
            else
                EXPECT_EQ (echo (repeat), 0.0f) << "repeat " << repeat;
        }
    }
}

struct PredelayCase
{
    double sampleRate;
    float predelayMs;
    int expectedSamples;
};

// "reverbPredelayMs" moves the reverb's onset by whole samples.
TEST (FxChain, ReverbPredelayParameterMovesTheOnset)
{
    const PredelayCase cases[] = { { 44100.0, 200.0f, 8820 }, { 48000.0, 200.0f, 9600 }, { 48000.0, 10.0f, 480 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.predelayMs) + " ms at " + std::to_string (c.sampleRate));
        const Settings base{ { "reverbEnable", 1.0f }, { "reverbMix", 1.0f }, { "reverbPredelayMs", 0.0f } };
        Settings predelayed = base;
        predelayed.back().second = c.predelayMs;

        auto immediate = makeProcessor (c.sampleRate, base);
        auto later = makeProcessor (c.sampleRate, predelayed);
        const int onset = indexOfFirstAbove (renderNote (*immediate, 2, 0, 4800, 24000).left, 0.0f);
        ASSERT_GE (onset, 0);
        EXPECT_EQ (indexOfFirstAbove (renderNote (*later, 2, 0, 4800, 24000).left, 0.0f), onset + c.expectedSamples);
    }
}

// Four bits at a rate at or above the sample rate: every output sample lies on the 0.125 grid.
TEST (FxChain, CrusherParametersSetTheGrid)
{
    auto processor = makeProcessor (48000.0, { { "crushEnable", 1.0f }, { "crushBits", 4.0f }, { "crushRateHz", 96000.0f }, { "crushMix", 1.0f } });
    const auto rendering = renderNote (*processor, 2, 0, 9600, 12000);
    ASSERT_GT (peak (rendering.left), 0.1f);
    for (const auto& channel : { rendering.left, rendering.right })
        for (size_t i = 0; i < channel.size(); ++i)
            ASSERT_NEAR (channel[i], std::round (channel[i] * 8.0f) / 8.0f, 2.0e-7f) << "sample " << i;
}

// Everything on at the ends of the ranges, at the lowest and highest rates: finite output.
TEST (FxChain, ExtremeSettingsRenderFinite)
{
    const Settings extreme{
        { "modFxEnable", 1.0f },
        { "modFxMode", 2.0f },
        { "modFxRate", 8.0f },
        { "modFxDepth", 1.0f },
        { "modFxFeedback", 0.95f },
        { "modFxMix", 1.0f },
        { "delayEnable", 1.0f },
        { "delayPingPong", 1.0f },
        { "delayTimeMs", 1.0f },
        { "delayFeedback", 0.95f },
        { "delayTone", 20000.0f },
        { "delayMix", 1.0f },
        { "reverbEnable", 1.0f },
        { "reverbPredelayMs", 200.0f },
        { "reverbBandwidth", 1.0f },
        { "reverbDecay", 0.95f },
        { "reverbDamping", 0.0f },
        { "reverbMix", 1.0f },
        { "crushEnable", 1.0f },
        { "crushBits", 4.0f },
        { "crushRateHz", 100.0f },
        { "crushJitter", 1.0f },
        { "crushDither", 1.0f },
        { "crushMix", 1.0f },
    };

    for (double sampleRate : { 22050.0, 192000.0 })
        for (int channels : { 1, 2 })
        {
            SCOPED_TRACE (std::to_string (sampleRate) + ", channels " + std::to_string (channels));
            auto processor = makeProcessor (sampleRate, extreme);
            const auto rendering = renderNote (*processor, channels, 0, (int) sampleRate, (int) sampleRate * 2);
            for (size_t i = 0; i < rendering.left.size(); ++i)
                ASSERT_TRUE (std::isfinite (rendering.left[i]) && std::isfinite (rendering.right[i])) << "sample " << i;
            EXPECT_GT (peak (rendering.left), 0.0f);
        }
}

} // namespace
