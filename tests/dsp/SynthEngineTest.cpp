#include "dsp/SynthEngine.h"
#include "support/ParameterHostProcessor.h"

#include <gtest/gtest.h>

#include <memory>

// The engine on its own, over parameter trees that hold only some of the voice's parameters:
// whatever is missing reads its stated default, and nothing fails. (The tests of the whole
// voice, over the real layout, are with the processor's.)

namespace
{

using TreeHolder = testsupport::ParameterHostProcessor;

void addFloat (juce::AudioProcessorValueTreeState::ParameterLayout& layout, const char* id, float min, float max, float value)
{
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID{ id, 1 }, id, juce::NormalisableRange<float> (min, max), value));
}

// Just an amplitude envelope and the levels that would otherwise read 0 dB: oscillator 1 alone,
// a pure cosine at DCW 0, with the filter switched off by its missing switch.
juce::AudioProcessorValueTreeState::ParameterLayout minimalLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    addFloat (layout, "ampAttack", 0.001f, 4.0f, 0.001f);
    addFloat (layout, "ampDecay", 0.001f, 4.0f, 0.1f);
    addFloat (layout, "ampSustain", 0.0f, 1.0f, 1.0f);
    addFloat (layout, "ampRelease", 0.001f, 4.0f, 0.05f);
    addFloat (layout, "osc2Level", -60.0f, 6.0f, -60.0f);
    addFloat (layout, "subLevel", -120.0f, 0.0f, -120.0f);
    addFloat (layout, "noiseLevel", -90.0f, 0.0f, -90.0f);
    addFloat (layout, "filterCutoff", 20.0f, 20000.0f, 20000.0f);
    addFloat (layout, "outputGain", -60.0f, 6.0f, -6.0f);
    return layout;
}

std::vector<float> renderLeft (kestrix::dsp::SynthEngine& engine, int numSamples, int blockSize)
{
    std::vector<float> left;
    juce::AudioBuffer<float> buffer (2, blockSize);
    for (int done = 0; done < numSamples; done += blockSize)
    {
        buffer.clear();
        engine.render (buffer, 0, blockSize);
        left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
    }
    return left;
}

int risingCrossings (const std::vector<float>& signal, size_t from)
{
    int count = 0;
    for (auto i = from + 1; i < signal.size(); ++i)
        count += signal[i - 1] < 0.0f && signal[i] >= 0.0f ? 1 : 0;
    return count;
}

} // namespace

TEST (SynthEngine, MissingParametersReadTheirDefaults)
{
    TreeHolder holder (minimalLayout());
    kestrix::dsp::SynthEngine engine (holder.state);
    engine.prepare (48000.0, 256);

    engine.noteOn (69, 1.0f, false); // no "octave": no shift
    const auto left = renderLeft (engine, 48000, 256);

    EXPECT_NEAR (risingCrossings (left, 4800), 396, 1) << "440 Hz over 0.9 s";
    float peak = 0.0f;
    for (auto i = (size_t) 4800; i < left.size(); ++i)
        peak = std::max (peak, std::abs (left[i]));
    EXPECT_NEAR (peak, 0.501f, 0.01f);
}

TEST (SynthEngine, EmptyParameterTreeStillRendersSafely)
{
    TreeHolder holder ({});
    kestrix::dsp::SynthEngine engine (holder.state);
    engine.prepare (44100.0, 16);

    engine.noteOn (60, 0.5f, false);
    const auto left = renderLeft (engine, 4410, 100);
    EXPECT_TRUE (std::all_of (left.begin(), left.end(), [] (float v)
                              { return std::isfinite (v); }));
    EXPECT_EQ (engine.getNoteNumber(), 60);

    engine.releaseAll();
    EXPECT_EQ (engine.getNoteNumber(), -1);
}

TEST (SynthEngine, ReleasedVoiceFallsSilentAndStopsWriting)
{
    TreeHolder holder (minimalLayout());
    kestrix::dsp::SynthEngine engine (holder.state);
    engine.prepare (48000.0, 512);

    engine.noteOn (60, 1.0f, false);
    (void) renderLeft (engine, 4800, 512);
    engine.releaseAll();
    (void) renderLeft (engine, 4800, 512); // the 50 ms release has run
    EXPECT_FALSE (engine.isSounding());

    juce::AudioBuffer<float> buffer (1, 64);
    juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 0.5f, 64);
    engine.render (buffer, 0, 64);
    EXPECT_EQ (buffer.findMinMax (0, 0, 64), juce::Range<float> (0.5f, 0.5f));
}
