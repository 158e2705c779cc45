#pragma once

#include "editor/fx/EffectCard.h"

// The six effect cards: multiband drive, mod FX and post EQ act on the voice; delay, reverb and
// bit crush on the master output. Each is built from its description.
namespace kestrix::ui::widgets
{

// MULTIBAND DRIVE: a mode field over each band's amount, then the crossovers and the mix.
class MultibandDriveCard final : public EffectCard
{
public:
    MultibandDriveCard (juce::AudioProcessorValueTreeState& parameters, KestrixAudioProcessor& processor);
    ~MultibandDriveCard() override;

    [[nodiscard]] static const EffectCardDescription& describe();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultibandDriveCard)
};

// MOD FX: the mode, then rate, depth, feedback and mix; rate and depth are matrix destinations.
class ModFxCard final : public EffectCard
{
public:
    ModFxCard (juce::AudioProcessorValueTreeState& parameters, KestrixAudioProcessor& processor);
    ~ModFxCard() override;

    [[nodiscard]] static const EffectCardDescription& describe();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModFxCard)
};

// POST EQ: tilt, notch frequency (a matrix destination) and notch depth.
class PostEqCard final : public EffectCard
{
public:
    PostEqCard (juce::AudioProcessorValueTreeState& parameters, KestrixAudioProcessor& processor);
    ~PostEqCard() override;

    [[nodiscard]] static const EffectCardDescription& describe();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PostEqCard)
};

// DELAY: stereo or ping-pong, then time, feedback, tone and mix.
class DelayCard final : public EffectCard
{
public:
    DelayCard (juce::AudioProcessorValueTreeState& parameters, KestrixAudioProcessor& processor);
    ~DelayCard() override;

    [[nodiscard]] static const EffectCardDescription& describe();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DelayCard)
};

// REVERB: pre-delay, bandwidth, decay, damping and mix of the plate.
class ReverbCard final : public EffectCard
{
public:
    ReverbCard (juce::AudioProcessorValueTreeState& parameters, KestrixAudioProcessor& processor);
    ~ReverbCard() override;

    [[nodiscard]] static const EffectCardDescription& describe();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReverbCard)
};

// BIT CRUSH: the dither, then bits, rate, jitter and mix.
class BitCrushCard final : public EffectCard
{
public:
    BitCrushCard (juce::AudioProcessorValueTreeState& parameters, KestrixAudioProcessor& processor);
    ~BitCrushCard() override;

    [[nodiscard]] static const EffectCardDescription& describe();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BitCrushCard)
};

} // namespace kestrix::ui::widgets
