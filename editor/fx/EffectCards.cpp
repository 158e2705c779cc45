/*
 * Builds the six effect cards of the FX panel from fixed, data-only descriptions. Each describe()
 * holds one function-local static EffectCardDescription, and each constructor hands it to the
 * EffectCard base. A description gives the card's title, the enable parameter ID with two texts,
 * the choice fields, the knobs and a layout. The description is built on the first call, and every
 * later call returns the same object, so all cards of one type share it for the program's life.
 * Each knob names its parameter ID, a valuetext formatter and a matrix destination index.
 */
#include "editor/fx/EffectCards.h"

#include "editor/fx/EffectValueTexts.h"

namespace kestrix::ui::widgets
{
namespace
{
using Layout = EffectCardDescription::Layout;
namespace text = valuetext;

// Matrix destination indices of the knobs that a matrix slot can modulate; a knob given 0 has
// none, and the knob registry drops any destination below 1.
constexpr int kMbdLow = 29;
constexpr int kMbdMid = 30;
constexpr int kMbdHigh = 31;
constexpr int kModFxRate = 32;
constexpr int kModFxDepth = 33;
constexpr int kEqNotchHz = 34;
} // namespace

const EffectCardDescription& MultibandDriveCard::describe()
{
    // A function-local static is built once on the first call, and that initialisation is
    // thread-safe under C++11 and later; after that the same object is returned, so the reference
    // given to the base never dangles.
    static const EffectCardDescription description {
        "MULTIBAND DRIVE",
        "mbdEnable",
        "Multiband drive enable",
        "Enable multiband drive.",
        { { "MODE", "mbdLowMode", "Multiband low mode" },
          { "MODE", "mbdMidMode", "Multiband mid mode" },
          { "MODE", "mbdHighMode", "Multiband high mode" } },
        { { "LOW", "mbdLowAmount", text::decibels, kMbdLow, false },
          { "MID", "mbdMidAmount", text::decibels, kMbdMid, false },
          { "HIGH", "mbdHighAmount", text::decibels, kMbdHigh, false },
          { "X-LOW", "mbdLowCross", text::wholeHertz, 0, false },
          { "X-HI", "mbdHighCross", text::wholeHertz, 0, false },
          { "MIX", "mbdMix", text::percent, 0, false } },
        Layout::bandFieldsOverKnobs
    };
    return description;
}

const EffectCardDescription& ModFxCard::describe()
{
    // One mode field above four knobs; only RATE and DEPTH carry destinations, and FDBK and MIX
    // give 0.
    static const EffectCardDescription description {
        "MOD FX",
        "modFxEnable",
        "Mod FX enable",
        "Enable mod FX.",
        { { "MODE", "modFxMode", "Mod FX mode" } },
        { { "RATE", "modFxRate", text::hundredthsOfHertz, kModFxRate, false },
          { "DEPTH", "modFxDepth", text::percent, kModFxDepth, false },
          { "FDBK", "modFxFeedback", text::percent, 0, false },
          { "MIX", "modFxMix", text::percent, 0, false } },
        Layout::fieldOverKnobs
    };
    return description;
}

const EffectCardDescription& PostEqCard::describe()
{
    // The empty braces mean no choice fields. TILT is the only knob in these descriptions whose
    // last flag is true.
    static const EffectCardDescription description {
        "POST EQ",
        "postEqEnable",
        "Post EQ enable",
        "Enable post EQ.",
        {},
        { { "TILT", "postEqTilt", text::decibels, 0, true },
          { "NOTCH", "postEqNotchHz", text::wholeHertz, kEqNotchHz, false },
          { "DEPTH", "postEqNotchDepth", text::percent, 0, false } },
        Layout::knobsOnly
    };
    return description;
}

const EffectCardDescription& DelayCard::describe()
{
    // The single field is the delay mode. TIME uses delayTime, which switches from milliseconds to
    // seconds at 100 ms.
    static const EffectCardDescription description {
        "DELAY",
        "delayEnable",
        "Delay enable",
        "Enable master delay.",
        { { "MODE", "delayPingPong", "Delay mode" } },
        { { "TIME", "delayTimeMs", text::delayTime, 0, false },
          { "FDBK", "delayFeedback", text::percent, 0, false },
          { "TONE", "delayTone", text::hertzOrKilohertz, 0, false },
          { "MIX", "delayMix", text::percent, 0, false } },
        Layout::fieldOverKnobs
    };
    return description;
}

const EffectCardDescription& ReverbCard::describe()
{
    // Five knobs and no fields; none of them is a matrix destination.
    static const EffectCardDescription description {
        "REVERB",
        "reverbEnable",
        "Reverb enable",
        "Enable plate reverb.",
        {},
        { { "PRE", "reverbPredelayMs", text::wholeMilliseconds, 0, false },
          { "BW", "reverbBandwidth", text::percent, 0, false },
          { "DECAY", "reverbDecay", text::percent, 0, false },
          { "DAMP", "reverbDamping", text::percent, 0, false },
          { "MIX", "reverbMix", text::percent, 0, false } },
        Layout::knobsOnly
    };
    return description;
}

const EffectCardDescription& BitCrushCard::describe()
{
    // DITHER is the one field. BITS shows one decimal through valuetext::bits.
    static const EffectCardDescription description {
        "BIT CRUSH",
        "crushEnable",
        "Bit crush enable",
        "Enable bit crusher.",
        { { "DITHER", "crushDither", "Crush dither" } },
        { { "BITS", "crushBits", text::bits, 0, false },
          { "RATE", "crushRateHz", text::hertzOrKilohertz, 0, false },
          { "JITT", "crushJitter", text::percent, 0, false },
          { "MIX", "crushMix", text::percent, 0, false } },
        Layout::fieldOverKnobs
    };
    return description;
}

// describe() is static, so calling it in the initialiser list does not touch the unfinished card
// object; every card passes its shared description this way.
MultibandDriveCard::MultibandDriveCard (juce::AudioProcessorValueTreeState& tree, KestrixAudioProcessor& processor)
    : EffectCard (tree, processor, describe())
{
}

MultibandDriveCard::~MultibandDriveCard() = default;

ModFxCard::ModFxCard (juce::AudioProcessorValueTreeState& tree, KestrixAudioProcessor& processor)
    : EffectCard (tree, processor, describe())
{
}

ModFxCard::~ModFxCard() = default;

PostEqCard::PostEqCard (juce::AudioProcessorValueTreeState& tree, KestrixAudioProcessor& processor)
    : EffectCard (tree, processor, describe())
{
}

PostEqCard::~PostEqCard() = default;

DelayCard::DelayCard (juce::AudioProcessorValueTreeState& tree, KestrixAudioProcessor& processor)
    : EffectCard (tree, processor, describe())
{
}

DelayCard::~DelayCard() = default;

ReverbCard::ReverbCard (juce::AudioProcessorValueTreeState& tree, KestrixAudioProcessor& processor)
    : EffectCard (tree, processor, describe())
{
}

ReverbCard::~ReverbCard() = default;

BitCrushCard::BitCrushCard (juce::AudioProcessorValueTreeState& tree, KestrixAudioProcessor& processor)
    : EffectCard (tree, processor, describe())
{
}

BitCrushCard::~BitCrushCard() = default;

} // namespace kestrix::ui::widgets
