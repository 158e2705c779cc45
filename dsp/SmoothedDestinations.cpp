/*
 * Turns the bound parameters and the three control inputs into one target per destination, each
 * ramped over 5 ms, and hands out the ramped values. bind looks up each row's ids from
 * targetRules, prepare sets the ramp length, computes every target and snaps to it, and
 * updateTargets follows later changes. Values live in two stores, linear and multiplicative,
 * chosen by isMultiplicative; storageIndices gives each destination its slot in its store. next
 * advances one value, readAll reads every current value and which ones still ramp, and the snap
 * calls end ramps at their targets.
 */
#include "SmoothedDestinations.h"

#include <cmath>
#include <cstring>

namespace kestrix::dsp
{

namespace
{
// 5 ms ramps: short enough to follow a knob, long enough not to click.
constexpr double rampSeconds = 0.005;

enum class Conversion
{
    asIs,
    decibelsToGain,    // 0 at or below -90 dB
    subDecibelsToGain, // 0 at or below -110 dB: the sub's level reaches further down
    clamp,
    onOff,             // 1 above 0.5, else 0
    semitonesAndCents, // semitones + 0.01 x cents
    modWheel,
    aftertouch,
    pitchBend
};

// minimum and maximum are read only by clamp, fineTuneId only by semitonesAndCents. missingValue
// stands in for a parameter the lookup did not find and still goes through the conversion. For
// example, a missing monoLowEnabled reads 1, which onOff turns into 1.
struct TargetRule
{
    const char* parameterId;
    Conversion conversion;
    float minimum = 0.0f;
    float maximum = 0.0f;
    float missingValue = 0.0f;
    const char* fineTuneId = nullptr;
};

// Min and max of a row whose conversion does not clamp.
constexpr float unbounded = 0.0f;

// One row per SmoothedDestination, in its order.
constexpr std::array<TargetRule, numSmoothedDestinations> targetRules { {
    { "osc1Level", Conversion::decibelsToGain },
    { "osc2Level", Conversion::decibelsToGain },
    { "subLevel", Conversion::subDecibelsToGain },
    { "drive", Conversion::asIs },
    { "osc2Detune", Conversion::asIs },
    { "osc2DetuneHz", Conversion::asIs },
    { "stereoWidth", Conversion::clamp, 0.0f, 1.0f },
    { "osc1DcwDepth", Conversion::clamp, 0.0f, 1.0f },
    { "osc2DcwDepth", Conversion::clamp, 0.0f, 1.0f },
    { "oscDrift", Conversion::clamp, 0.0f, 1.0f },
    { "subDcwDepth", Conversion::clamp, 0.0f, 1.0f },
    { "filterCutoff", Conversion::clamp, 20.0f, 20000.0f },
    { "filterReso", Conversion::clamp, 0.0f, 1.0f },
    { "filterEnvAmount", Conversion::asIs },
    { "outputGain", Conversion::decibelsToGain },
    { nullptr, Conversion::modWheel },
    { nullptr, Conversion::aftertouch },
    { nullptr, Conversion::pitchBend },
    { "lfo1Rate", Conversion::clamp, 0.05f, 20.0f },
    { "lfo1Depth", Conversion::clamp, 0.0f, 1.0f },
    { "lfo1Phase", Conversion::clamp, -180.0f, 180.0f },
    { "noiseLevel", Conversion::decibelsToGain },
    { "noiseRouting", Conversion::clamp, 0.0f, 1.0f },
    { "osc1PulseWidth", Conversion::clamp, 0.05f, 0.95f },
    { "osc2PulseWidth", Conversion::clamp, 0.05f, 0.95f },
    { "osc1Semitone", Conversion::semitonesAndCents, unbounded, unbounded, 0.0f, "osc1Fine" },
    { "osc2Semitone", Conversion::semitonesAndCents, unbounded, unbounded, 0.0f, "osc2Fine" },
    { "driveGain", Conversion::decibelsToGain },
    { "driveMix", Conversion::clamp, 0.0f, 1.0f },
    { "filterEnabled", Conversion::onOff },
    { "subDriveSend", Conversion::clamp, 0.0f, 1.0f, 1.0f },
    { "monoLowEnabled", Conversion::onOff, unbounded, unbounded, 1.0f },
    { "monoLowFreq", Conversion::clamp, 40.0f, 300.0f, 120.0f },
    { "reeseBeat", Conversion::clamp, 0.0f, 20.0f },
    { "reeseSpread", Conversion::clamp, 0.0f, 1.0f },
    { "pdMorphAmount", Conversion::clamp, 0.0f, 1.0f },
    { "phaseMix", Conversion::clamp, 0.0f, 1.0f, 0.5f },
    { "phaseStereo", Conversion::clamp, 0.0f, 1.0f },
    { "phaseNotch", Conversion::clamp, 0.0f, 1.0f, 1.0f },
    { "feedbackAmount", Conversion::clamp, 0.0f, 1.0f },
    { "feedbackTone", Conversion::clamp, 80.0f, 12000.0f, 2500.0f },
    { "mbdMix", Conversion::clamp, 0.0f, 1.0f, 1.0f },
    { "mbdLowAmount", Conversion::clamp, 0.0f, 24.0f },
    { "mbdMidAmount", Conversion::clamp, 0.0f, 24.0f },
    { "mbdHighAmount", Conversion::clamp, 0.0f, 24.0f },
    { "mbdLowCross", Conversion::clamp, 60.0f, 600.0f, 200.0f },
    { "mbdHighCross", Conversion::clamp, 800.0f, 8000.0f, 2200.0f },
    { "modFxRate", Conversion::clamp, 0.05f, 8.0f, 0.6f },
    { "modFxDepth", Conversion::clamp, 0.0f, 1.0f, 0.5f },
    { "modFxFeedback", Conversion::clamp, 0.0f, 0.95f },
    { "modFxMix", Conversion::clamp, 0.0f, 1.0f, 0.5f },
    { "postEqTilt", Conversion::clamp, -12.0f, 12.0f },
    { "postEqNotchHz", Conversion::clamp, 80.0f, 8000.0f, 800.0f },
    { "postEqNotchDepth", Conversion::clamp, 0.0f, 1.0f },
    { "filterAttack", Conversion::clamp, 0.0f, 4.0f, 0.005f },
    { "filterDecay", Conversion::clamp, 0.0f, 4.0f, 0.5f },
    { "filterSustain", Conversion::clamp, 0.0f, 1.0f, 0.6f },
    { "filterRelease", Conversion::clamp, 0.0f, 4.0f, 0.3f },
} };

// A short table would leave its last rows empty.
static_assert (targetRules.back().parameterId != nullptr);

// advanceFilterEnvelope reads these from the linear store directly, so each of the four must be a
// linear value.
constexpr std::array<SmoothedDestination, 4> filterEnvelopeValues { SmoothedDestination::FilterAttack,
                                                                    SmoothedDestination::FilterDecay,
                                                                    SmoothedDestination::FilterSustain,
                                                                    SmoothedDestination::FilterRelease };

// Where each value lives: its index among the linear or among the multiplicative values.
constexpr std::array<size_t, numSmoothedDestinations> storageIndices = []
{
    // Each store is numbered in destination order. A run of linear, linear, multiplicative, linear
    // gets the slots 0, 1, 0, 2.
    std::array<size_t, numSmoothedDestinations> indices {};
    size_t linear = 0, multiplicative = 0;
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = SmoothedDestinations::isMultiplicative (static_cast<SmoothedDestination> (i)) ? multiplicative++
                                                                                                   : linear++;
    return indices;
}();
} // namespace

// Visits every value by reference, the linear store first.
template <typename Function>
void SmoothedDestinations::forEachValue (Function&& function)
{
    for (auto& value : linearValues)
        function (value);
    for (auto& value : multiplicativeValues)
        function (value);
}

// Rows with no id, the three control inputs, keep a null parameter. Clearing rawValuesKnown makes
// the next updateTargets convert every row again, even where the new parameters hold the same raw
// values as the old ones.
void SmoothedDestinations::bind (const RawParameterLookup& lookup)
{
    for (size_t i = 0; i < targetRules.size(); ++i)
    {
        const auto& rule = targetRules[i];
        primaryParameters[i] = rule.parameterId != nullptr ? lookup (rule.parameterId) : nullptr;
        fineTuneParameters[i] = rule.fineTuneId != nullptr ? lookup (rule.fineTuneId) : nullptr;
    }
    rawValuesKnown.fill (false);
}

// floor of 5 ms: 240 samples at 48 kHz, 220 at 44.1 kHz, and 0 when the rate is not positive. Each
// value is reset before its target is set, and snapAll then starts every value at its target with
// no ramp.
void SmoothedDestinations::prepare (double hostSampleRate, const VoiceControlInputs& controls) noexcept
{
    rampLengthSamples = hostSampleRate > 0.0 ? static_cast<int> (std::floor (rampSeconds * hostSampleRate)) : 0;
    forEachValue ([this] (auto& value)
                  { value.reset (rampLengthSamples); });
    updateTargets (controls);
    snapAll();
}

// A target follows its parameters alone, except for the three control inputs: while a
// parameter's raw values stay the same, so does its target, and the conversion is skipped.
void SmoothedDestinations::updateTargets (const VoiceControlInputs& controls) noexcept
{
    // A row with no bound parameter is converted on every call, because its value may come from
    // the controls. A missing parameter also takes this path, giving its missingValue each time.
    for (size_t i = 0; i < targetRules.size(); ++i)
    {
        if (primaryParameters[i] != nullptr)
        {
            // memcmp compares bits, so 0 and -0 count as a change, and a NaN that stays the same
            // does not.
            const RawValues raw { primaryParameters[i]->load (std::memory_order_relaxed),
                                  fineTuneParameters[i] != nullptr ? fineTuneParameters[i]->load (std::memory_order_relaxed) : 0.0f };
            if (rawValuesKnown[i] && std::memcmp (&raw, &lastRawValues[i], sizeof (RawValues)) == 0)
                continue;

            lastRawValues[i] = raw;
            rawValuesKnown[i] = true;
        }
        setTarget (i, targetFromParameters (i, controls));
    }
}

// For example, -6 dB becomes a gain of about 0.5, and -95 dB becomes 0. A cutoff of 25000 is
// clamped to 20000, and 7 semitones with 50 fine becomes 7.5.
float SmoothedDestinations::targetFromParameters (size_t index, const VoiceControlInputs& controls) const noexcept
{
    const auto& rule = targetRules[index];
    const auto raw = readRawValue (primaryParameters[index], rule.missingValue);

    switch (rule.conversion)
    {
        case Conversion::asIs:
            return raw;
        case Conversion::decibelsToGain:
            return juce::Decibels::decibelsToGain (raw, -90.0f);
        case Conversion::subDecibelsToGain:
            return juce::Decibels::decibelsToGain (raw, -110.0f);
        case Conversion::clamp:
            return juce::jlimit (rule.minimum, rule.maximum, raw);
        case Conversion::onOff:
            return raw > 0.5f ? 1.0f : 0.0f;
        case Conversion::semitonesAndCents:
            return raw + 0.01f * readRawValue (fineTuneParameters[index], 0.0f);
        case Conversion::modWheel:
            return controls.modWheel;
        case Conversion::aftertouch:
            return controls.aftertouch;
        case Conversion::pitchBend:
            return controls.pitchBendSemitones;
    }

    // Reached only for a conversion outside the cases above.
    return raw;
}

// The store comes from isMultiplicative and the slot from storageIndices, the same mapping next,
// current and target read back.
void SmoothedDestinations::setTarget (size_t index, float newTarget) noexcept
{
    const auto destination = static_cast<SmoothedDestination> (index);
    if (isMultiplicative (destination))
        multiplicativeValues[storageIndices[index]].setTargetValue (newTarget);
    else
        linearValues[storageIndices[index]].setTargetValue (newTarget);
}

// Ends every ramp at its target.
void SmoothedDestinations::snapAll() noexcept
{
    forEachValue ([] (auto& value)
                  { value.setCurrentAndTargetValue (value.getTargetValue()); });
}

// Only the linear values and the filter cutoff jump to their targets. Every other multiplicative
// value keeps its ramp into the new note.
void SmoothedDestinations::snapForNoteStart() noexcept
{
    for (auto& value : linearValues)
        value.setCurrentAndTargetValue (value.getTargetValue());

    auto& cutoff = multiplicativeValues[storageIndices[static_cast<size_t> (SmoothedDestination::FilterCutoff)]];
    cutoff.setCurrentAndTargetValue (cutoff.getTargetValue());
}

// Advances this one value by a sample and returns it. The other values do not move.
float SmoothedDestinations::next (SmoothedDestination destination) noexcept
{
    const auto index = storageIndices[static_cast<size_t> (destination)];
    return isMultiplicative (destination) ? multiplicativeValues[index].getNextValue() : linearValues[index].getNextValue();
}

float SmoothedDestinations::current (SmoothedDestination destination) const noexcept
{
    const auto index = storageIndices[static_cast<size_t> (destination)];
    return isMultiplicative (destination) ? multiplicativeValues[index].getCurrentValue()
                                          : linearValues[index].getCurrentValue();
}

float SmoothedDestinations::target (SmoothedDestination destination) const noexcept
{
    const auto index = storageIndices[static_cast<size_t> (destination)];
    return isMultiplicative (destination) ? multiplicativeValues[index].getTargetValue()
                                          : linearValues[index].getTargetValue();
}

bool SmoothedDestinations::isRamping (SmoothedDestination destination) const noexcept
{
    const auto index = storageIndices[static_cast<size_t> (destination)];
    return isMultiplicative (destination) ? multiplicativeValues[index].isSmoothing() : linearValues[index].isSmoothing();
}

// Reads without advancing. Bit i is set while destination i still ramps, so if only destination 3
// ramps, rampingSet is 8. The static_assert keeps every shift inside 64 bits.
void SmoothedDestinations::readAll (std::array<float, numSmoothedDestinations>& values, std::uint64_t& rampingSet) const noexcept
{
    static_assert (numSmoothedDestinations <= 64);
    rampingSet = 0;
    for (size_t i = 0; i < values.size(); ++i)
    {
        const auto index = storageIndices[i];
        const bool ramps = isMultiplicative (static_cast<SmoothedDestination> (i)) ? multiplicativeValues[index].isSmoothing()
                                                                                   : linearValues[index].isSmoothing();
        values[i] = isMultiplicative (static_cast<SmoothedDestination> (i)) ? multiplicativeValues[index].getCurrentValue()
                                                                            : linearValues[index].getCurrentValue();
        rampingSet |= static_cast<std::uint64_t> (ramps) << i;
    }
}

// Moves the four envelope settings numSamples further along their ramps without reading them.
void SmoothedDestinations::advanceFilterEnvelope (int numSamples) noexcept
{
    for (const auto destination : filterEnvelopeValues)
        linearValues[storageIndices[static_cast<size_t> (destination)]].skip (numSamples);
}

} // namespace kestrix::dsp
