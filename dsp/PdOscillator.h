#pragma once

#include "Adsr.h"
#include "FastMath.h"
#include "OscillatorPhase.h"
#include "PdWaveform.h"
#include "PdWaveformShapes.h"
#include "PulseShapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>
#include <utility>

namespace kestrix::dsp
{

// A phase-distortion oscillator: one wave shape whose brightness (DCW) follows its own
// envelope, with hard sync to another oscillator, a morph towards the next shape, a 5 ms
// smoothstep crossfade when its phase is restarted, and band-limiting where it creates steps
// (the pwm edges and the sync resets). Brightness is pulled back as the pitch rises, so the
// warped shapes stay clean: the warp is gone where the increment reaches 1/60 of a cycle.
//
// The frequency may be negative (wide detune on low notes): the phase then runs backwards
// and wraps downwards, and only upward wraps count as wraps for a synced slave.
class PdOscillator
{
public:
    // Builds the wave gain table if no unit has yet, so the audio thread never does.
    void prepare (double sampleRate) noexcept;

    // Called once per sample by the voice: the increment and the DCW limit are worked out here,
    // and only when the frequency moved.
    void setFrequency (float hz) noexcept
    {
        if (hz != frequency)
        {
            frequency = hz;
            updateIncrement();
        }
    }
    // first.setFrequency (hz) and second.setFrequency (hz), the same floats: at one sample rate the
    // second takes the first's increment and DCW limit instead of working them out again.
    static void setFrequencyOfBoth (PdOscillator& first, PdOscillator& second, float hz) noexcept
    {
        first.setFrequency (hz);
        if (hz == second.frequency)
            return;
        if (second.inverseSampleRate != first.inverseSampleRate)
        {
            second.setFrequency (hz);
            return;
        }
        second.frequency = hz;
        second.increment = first.increment;
        second.dcwLimit = first.dcwLimit;
    }
    // Scales the DCW envelope's output; the product is held within 0..1.
    void setDcwDepth (float depth) noexcept { dcwDepth = depth; }
    // A wave shape (0..9); also takes its loudness gain and those of the shape it morphs to.
    void setWave (int newWave) noexcept;
    // Pulse width of the pwm shape, in cycles.
    void setPulseWidth (float width) noexcept { pulseWidth = width; }
    // 0..1 towards the next shape (9 goes to 0); ignored while the shape is pwm.
    void setMorph (float amount) noexcept
    {
        morph = amount;
        updatePlainCase();
    }

    // The oscillator whose wraps restart this one while sync is on; it may be synced to this
    // one in turn, and each then reads the other's last tick. Not owned.
    void setSyncMaster (const PdOscillator* master) noexcept
    {
        syncMaster = master;
        followMaster();
    }
    void setSyncEnabled (bool enabled) noexcept
    {
        syncEnabled = enabled;
        followMaster();
    }

    // Restarts the phase at startPhase (cycles, wrapped into 0..1) and fades from the old
    // phase over 5 ms.
    void resetPhase (float startPhase) noexcept;

    // The envelope that drives the DCW, running at the oscillator's rate.
    [[nodiscard]] Adsr& getDcwEnvelope() noexcept { return dcwEnvelope; }

    // One sample, with the standard functions (the reference) or their fast approximations.
    // With the fast functions a tick without a sync reset runs the code of its own wave, inline,
    // and a phase-restart fade is added out of line; the reference and sync resets take the rare
    // work's path, out of line.
    template <typename Math = ExactMath>
    [[nodiscard, gnu::flatten]] float tick() noexcept
    {
        if constexpr (std::is_same_v<Math, FastMath>)
            if (plainCase >= 0 && !masterJustWrapped())
                return withPlainCase (plainCase, [this] (auto knownWave, auto morphing)
                                      { return plainTick<decltype (knownWave)::value, decltype (morphing)::value>(); });
        return tickWithRareWork<Math>();
    }

    // first.tick() then second.tick(), the same floats, for two oscillators the voice ticks one
    // after the other (left and right, or osc 1 and osc 2 of one side, either synced to the
    // other). With the fast functions and one wave for both, the cosines of both, and of their
    // morph targets, share one four-lane polynomial; sync resets take the single ticks.
    template <typename Math = ExactMath>
    [[nodiscard]] static std::pair<float, float> tickPair (PdOscillator& first, PdOscillator& second) noexcept
    {
        if constexpr (std::is_same_v<Math, FastMath>)
        {
            const auto sideBySide = first.sideBySideTick;
            if (sideBySide == second.sideBySideTick && sideBySide != nullptr && canTickSideBySide (first, second))
                return sideBySide (first, second);
        }

        const auto firstValue = first.tick<Math>();
        const auto secondValue = second.tick<Math>();
        return { firstValue, secondValue };
    }

    // Two pairs' ticks for two samples in a row.
    using PairTicksTwice = std::array<std::pair<float, float>, 2>;

    // tickPair (first, second) for two samples in a row, the same floats. With the fast functions,
    // and no sync reset within the two samples, one call takes both.
    template <typename Math = ExactMath>
    [[nodiscard, gnu::always_inline]] static PairTicksTwice tickPairTwice (PdOscillator& first, PdOscillator& second) noexcept
    {
        if constexpr (std::is_same_v<Math, FastMath>)
        {
            const auto twice = first.sideBySideTwice;
            if (twice == second.sideBySideTwice && twice != nullptr && !syncsWithinTwoTicks (first) && !syncsWithinTwoTicks (second))
                return twice (first, second);
        }

        const auto firstTicks = tickPair<Math> (first, second);
        return { firstTicks, tickPair<Math> (first, second) };
    }

    // The voice's ticks of both sub-samples: for each, tickPair (first1, second1) and then
    // tickPair (first2, second2), the same floats. With the fast functions, and no sync reset
    // within the two samples, each pair takes both of its samples in one call.
    template <typename Math = ExactMath>
    [[nodiscard, gnu::always_inline]] static std::pair<PairTicksTwice, PairTicksTwice> tickPairsTwice (PdOscillator& first1, PdOscillator& second1,
                                                                                  PdOscillator& first2, PdOscillator& second2) noexcept
    {
        if constexpr (std::is_same_v<Math, FastMath>)
        {
            const auto twice1 = first1.sideBySideTwice, twice2 = first2.sideBySideTwice;
            if (twice1 == second1.sideBySideTwice && twice2 == second2.sideBySideTwice && twice1 != nullptr && twice2 != nullptr
                && !syncsWithinTwoTicks (first1) && !syncsWithinTwoTicks (second1) && !syncsWithinTwoTicks (first2) && !syncsWithinTwoTicks (second2))
                return { twice1 (first1, second1), twice2 (first2, second2) };
        }

        PairTicksTwice ticks1 {}, ticks2 {};
        for (size_t k = 0; k < 2; ++k)
        {
            ticks1[k] = tickPair<Math> (first1, second1);
            ticks2[k] = tickPair<Math> (first2, second2);
        }
        return { ticks1, ticks2 };
    }

    // What a slave reads: whether the phase wrapped upwards in the last tick, and how much of
    // that tick had passed when it did (0..1).
    [[nodiscard]] bool hasWrapped() const noexcept { return wrapped; }
    [[nodiscard]] float getWrapFraction() const noexcept { return wrapFraction; }

    [[nodiscard]] float getFrequency() const noexcept { return frequency; }
    [[nodiscard]] float getPhase() const noexcept { return phase; }

    // Takes over another oscillator's running state (phase, DCW envelope, sync and crossfade) and
    // its settings, keeping its own frequency and sync master.
    void takeStateFrom (const PdOscillator& other) noexcept
    {
        const auto ownFrequency = frequency;
        const auto* ownMaster = syncMaster;
        *this = other;
        frequency = ownFrequency;
        syncMaster = ownMaster;
        followMaster();
        updateIncrement();
    }
    [[nodiscard]] float getEffectiveDcw() const noexcept { return effectiveDcw; }

private:
    // A sync reset in this tick: the step it made in the wave and how far (in samples) this
    // sample lies past the master's wrap.
    struct SyncStep
    {
        bool synced = false;
        float jump = 0.0f;
        float samplesAfterStep = 0.0f;
    };

    // Warp fades out as the pitch rises: none left at 1/60 of a cycle per sample (1470 Hz at
    // 88.2 kHz), where the warped shapes' upper harmonics would fold back.
    static constexpr float dcwLimitPerIncrement = 60.0f;

    // Warp fades out with the increment alone, so the limit is taken with it. Inline: the voice's
    // pitch moves on most samples.
    void updateIncrement() noexcept
    {
        increment = (float) (frequency * inverseSampleRate);
        dcwLimit = std::clamp (1.0f - dcwLimitPerIncrement * std::abs (increment), 0.0f, 1.0f);
    }
    [[nodiscard]] float offsetPulse (float atPhase) const noexcept;
    template <typename Math>
    [[nodiscard]] float currentShapeValue (float atPhase) noexcept;
    template <typename Math>
    [[nodiscard]] float oldShapeValue() noexcept;
    [[nodiscard]] float bandLimitedPulse() const noexcept;
    // The value moved towards the next shape by the morph amount (only called while morphing).
    template <typename Math>
    [[nodiscard]] float morphed (float value) noexcept;
    void followMaster() noexcept
    {
        followedMaster = syncEnabled ? syncMaster : nullptr;
        followedWrap = followedMaster != nullptr ? &followedMaster->wrapped : &neverWraps;
    }
    [[nodiscard]] bool masterJustWrapped() const noexcept
    {
        return followedMaster != nullptr && followedMaster->hasWrapped();
    }
    template <typename Math>
    [[nodiscard]] SyncStep syncFromMaster() noexcept;
    [[nodiscard]] float correctSyncStep (float value, const SyncStep& step) noexcept;
    // Only called while a phase-restart fade runs.
    template <typename Math>
    [[nodiscard]] float crossfadeFromOldPhase (float value) noexcept;
    // Whether the next tick's advance will wrap upwards (the comparison advancePhase makes).
    [[nodiscard]] bool wrapsInNextTick() const noexcept { return phase + increment >= 1.0f; }
    // Whether the next two ticks' advances will wrap upwards, or the last one did.
    [[nodiscard]] bool wrapsWithinTwoTicks() const noexcept
    {
        const auto next = phase + increment;
        if (wrapped || next >= 1.0f)
            return true;
        const auto afterNext = next < 0.0f ? wrapPhase (next) : next;
        return afterNext + increment >= 1.0f;
    }
    // Whether a master followed could reset the phase within the next two ticks, whichever of the
    // two ticks first. While no master wraps, none is reset either, so their wraps are foreseen.
    [[nodiscard]] static bool syncsWithinTwoTicks (const PdOscillator& oscillator) noexcept
    {
        return oscillator.followedMaster != nullptr && oscillator.followedMaster->wrapsWithinTwoTicks();
    }
    // Neither tick resets the phase by sync. The second reads the first's
    // wrap of this very tick when the first is its master.
    [[nodiscard]] static bool canTickSideBySide (const PdOscillator& first, const PdOscillator& second) noexcept
    {
        const auto secondSyncs = second.followedMaster == &first ? first.wrapsInNextTick() : *second.followedWrap;
        return !*first.followedWrap && !secondSyncs;
    }
    [[nodiscard]] bool isMorphing() const noexcept { return morphIsOn() && morphable; }
    // isMorphing for a wave known to be morphable. A NaN morph still morphs, as it always has.
    [[nodiscard]] bool morphIsOn() const noexcept { return !(morph <= 0.0f); }
    // Calls visit with the wave and whether it morphs as compile-time constants, for a plain case
    // other than -1 (the plain ticks then take morphIsOn for isMorphing).
    template <typename Visitor>
    [[gnu::always_inline]] static decltype (auto) withPlainCase (int plainCase, Visitor&& visit)
    {
        if (plainCase < numWaveShapes)
            return withWaveConstant (plainCase, [&] (auto knownWave)
                                     { return visit (knownWave, std::false_type {}); });
        return withWaveConstant (plainCase - numWaveShapes, [&] (auto knownWave)
                                 { return visit (knownWave, std::true_type {}); });
    }
    // Which plain tick the wave and the morph call for: the wave, plus numWaveShapes while
    // morphing, or -1 for a wave outside the table. Kept with them, so that a tick tests one int,
    // and a pair one pointer: the side-by-side tick of the case (none for -1).
    void updatePlainCase() noexcept
    {
        plainCase = isWaveShape (wave) ? wave + (morphIsOn() ? numWaveShapes : 0) : -1;
        sideBySideTick = plainCase < 0 ? nullptr : withPlainCase (plainCase, [] (auto knownWave, auto morphing) -> PairTick
                                                                  { return &tickSideBySide<decltype (knownWave)::value, decltype (morphing)::value>; });
        sideBySideTwice = plainCase < 0 ? nullptr : withPlainCase (plainCase, [] (auto knownWave, auto morphing) -> PairTwice
                                                                   { return &tickSideBySideTwice<decltype (knownWave)::value, decltype (morphing)::value>; });
    }
    template <typename Math>
    [[nodiscard]] float tickWithRareWork() noexcept;

    // The shape a wave morphs towards.
    template <int Wave>
    static constexpr int morphTargetOf = (Wave + 1) % numWaveShapes;
    // The resonant shapes take the same cycles at one DCW, so a resonant morph target takes its
    // shape's.
    template <int Wave>
    static constexpr bool morphTargetSharesCycles = pdshapes::isResonant<Wave>&& pdshapes::isResonant<morphTargetOf<Wave>>;

    // The quarter-turn arguments of a shape and of its morph target (0 for a pulse).
    struct QuarterTurns
    {
        float shape = 0.0f, morphTarget = 0.0f;
    };
    // The DCW of this tick: the envelope's level times the depth, held back by the pitch.
    [[gnu::always_inline]] void takeDcw() noexcept
    {
        const auto dcw = std::clamp (dcwEnvelope.tick() * dcwDepth, 0.0f, 1.0f);
        effectiveDcw = std::min (dcwLimit, dcw);
    }
    // takeDcw for first, second, first and second again, the same floats in lanes: the first's and
    // the second's first sample in lanes 0 and 1, their second in lanes 2 and 3. The lane forms of
    // clampTo and smaller make std::clamp's and std::min's choices, NaN and -0 included.
    [[nodiscard, gnu::always_inline]] static fastmath::FloatLanes takeDcwsOfTwoSamples (PdOscillator& first, PdOscillator& second) noexcept
    {
        using fastmath::FloatLanes;
        const auto [firstLevel, firstLevelNext] = first.dcwEnvelope.tickTwice();
        const auto [secondLevel, secondLevelNext] = second.dcwEnvelope.tickTwice();
        const auto levels = FloatLanes { firstLevel, secondLevel, firstLevelNext, secondLevelNext };
        const auto depths = FloatLanes { first.dcwDepth, second.dcwDepth, first.dcwDepth, second.dcwDepth };
        const auto limits = FloatLanes { first.dcwLimit, second.dcwLimit, first.dcwLimit, second.dcwLimit };
        const auto dcws = pdshapes::smaller (limits, pdshapes::clampTo (levels * depths, 0.0f, 1.0f));
        first.effectiveDcw = dcws[2];
        second.effectiveDcw = dcws[3];
        return dcws;
    }
    // The first half of a plain tick of a known wave: the DCW and the quarter-turn arguments of
    // the shape and of its morph target (0 for a pulse).
    template <int Wave, bool Morphing>
    [[nodiscard, gnu::always_inline]] QuarterTurns beginPlainTick() noexcept
    {
        constexpr auto target = morphTargetOf<Wave>;
        takeDcw();
        QuarterTurns turns;
        if constexpr (Wave != pwmWave)
        {
            const auto cycles = shape.cyclesOf<Wave, FastMath> (effectiveDcw, phase);
            turns.shape = CachedPdShape::quarterTurnOf<Wave> (cycles);
            if constexpr (Morphing && target != pwmWave)
            {
                const auto targetCycles = morphTargetSharesCycles<Wave> ? cycles : morphTarget.cyclesOf<target, FastMath> (effectiveDcw, phase);
                turns.morphTarget = CachedPdShape::quarterTurnOf<target> (targetCycles);
            }
        }
        return turns;
    }
    // The second half, from the sines of those arguments.
    template <int Wave, bool Morphing>
    [[nodiscard, gnu::always_inline]] float finishPlainTick (float shapeSine, float morphTargetSine) noexcept
    {
        constexpr auto target = morphTargetOf<Wave>;
        if constexpr (Wave == pwmWave)
        {
            auto value = bandLimitedPulse() * gain;
            return finishTick (value);
        }
        else
        {
            auto value = pdshapes::windowed<Wave> (phase, shapeSine) * gain;
            if constexpr (Morphing)
            {
                const auto targetValue = target == pwmWave ? offsetPulse (phase) : pdshapes::windowed<target> (phase, morphTargetSine);
                value = value + (targetValue * morphTargetGain - value) * morph;
            }
            return finishTick (value);
        }
    }
    // Adds the sync correction held over from the last tick, moves the phase on and fades from the
    // old phase while a restart's fade runs (the fade reads neither the phase nor the wrap).
    [[nodiscard, gnu::always_inline]] float finishTick (float value) noexcept
    {
        value += pendingSyncCorrection;
        pendingSyncCorrection = 0.0f;
        advancePhase();
        if (crossfadeRemaining > 0)
            value = crossfadeFromOldPhase<FastMath> (value);
        return value;
    }
    template <int Wave, bool Morphing>
    [[nodiscard, gnu::always_inline]] float plainTick() noexcept
    {
        // Alone, two scalar polynomials cost less than one in lanes, and one less without a morph.
        const auto turns = beginPlainTick<Wave, Morphing>();
        const auto morphTargetSine = Morphing ? fastmath::sinOfQuarterTurn (turns.morphTarget) : 0.0f;
        return finishPlainTick<Wave, Morphing> (fastmath::sinOfQuarterTurn (turns.shape), morphTargetSine);
    }

    // The terms the lanes of a pair take, kept in the first with the case and the DCWs they were
    // made for: the first's and the second's shape's, then their morph targets' (or their shapes'
    // again where the target takes no cycles of its own). A NaN DCW never matches.
    template <int Wave, bool Morphing>
    [[nodiscard, gnu::always_inline]] const CachedPdShape::TermLanes& pairTermsFor (fastmath::FloatLanes dcw) noexcept
    {
        constexpr auto termsCase = Wave + (Morphing ? numWaveShapes : 0);
        if (termsCase != pairTermsCase || !allLanesEqual (dcw, pairTermsDcw))
        {
            pairTermsCase = termsCase;
            pairTermsDcw = dcw;
            pairTerms = pairTermsOf<Wave, Morphing> (dcw);
        }
        return pairTerms;
    }

    // The square morphs towards the pulse, whose terms and cycles it shares a step with.
    template <int Wave, bool Morphing>
    static constexpr bool morphsSquareToPulse = Morphing && Wave == squareWave;

    template <int Wave, bool Morphing>
    [[nodiscard, gnu::always_inline]] static CachedPdShape::TermLanes pairTermsOf (fastmath::FloatLanes dcw) noexcept
    {
        constexpr auto target = morphTargetOf<Wave>;
        if constexpr (morphsSquareToPulse<Wave, Morphing>)
            return CachedPdShape::squareAndPulseTermsOf (dcw);
        else if constexpr (Morphing && target != pwmWave && !morphTargetSharesCycles<Wave>)
        {
            const auto terms = CachedPdShape::termsOf<Wave> (dcw);
            const auto targetTerms = CachedPdShape::termsOf<target> (dcw);
            return { lowerFromFirst (terms.afterMiddleOrTerm, targetTerms.afterMiddleOrTerm),
                     lowerFromFirst (terms.beforeMiddle, targetTerms.beforeMiddle) };
        }
        else
            return CachedPdShape::termsOf<Wave> (dcw);
    }

    // The cycles of a pair's lanes from the terms pairTermsFor gives: the shapes' in lanes 0 and
    // 1, and in lanes 2 and 3 their morph targets' (or the shapes' again where the targets take
    // none of their own).
    template <int Wave, bool Morphing>
    [[nodiscard, gnu::always_inline]] static fastmath::FloatLanes pairCyclesOf (fastmath::FloatLanes p, const CachedPdShape::TermLanes& terms) noexcept
    {
        constexpr auto target = morphTargetOf<Wave>;
        if constexpr (morphsSquareToPulse<Wave, Morphing>)
            return pdshapes::squareAndPulseCycles (p, terms.afterMiddleOrTerm);
        else if constexpr (Morphing && target != pwmWave && !morphTargetSharesCycles<Wave>)
            return lowerFromFirst (CachedPdShape::cyclesInLanes<Wave> (p, terms), CachedPdShape::cyclesInLanes<target> (p, terms));
        else
            return CachedPdShape::cyclesInLanes<Wave> (p, terms);
    }

    [[nodiscard, gnu::always_inline]] static bool allLanesEqual (fastmath::FloatLanes a, fastmath::FloatLanes b) noexcept
    {
        return _mm_movemask_ps (_mm_cmpeq_ps ((__m128) a, (__m128) b)) == 0xf;
    }

    // Lanes 0 and 1 from the first value, 2 and 3 from the second.
    [[nodiscard, gnu::always_inline]] static fastmath::FloatLanes lowerFromFirst (fastmath::FloatLanes lower, fastmath::FloatLanes upper) noexcept
    {
        return __builtin_shufflevector (lower, upper, 0, 1, 6, 7);
    }

    // Two plain ticks of one wave in lanes: the first's and the second's shape in lanes 0 and 1,
    // their morph targets in lanes 2 and 3, each lane taking the single tick's steps.
    template <int Wave, bool Morphing>
    [[nodiscard, gnu::flatten]] static std::pair<float, float> tickSideBySide (PdOscillator& first, PdOscillator& second) noexcept
    {
        using fastmath::FloatLanes;
        if constexpr (Wave == pwmWave)
        {
            const auto firstValue = first.plainTick<Wave, Morphing>();
            const auto secondValue = second.plainTick<Wave, Morphing>();
            return { firstValue, secondValue };
        }
        else
        {
            first.takeDcw();
            second.takeDcw();
            const auto& terms = first.pairTermsFor<Wave, Morphing> (FloatLanes { first.effectiveDcw, second.effectiveDcw, first.effectiveDcw, second.effectiveDcw });
            const auto values = pairValues<Wave, Morphing> (first, second, FloatLanes { first.phase, second.phase, first.phase, second.phase }, terms);
            const auto firstValue = first.finishTick (values[0]);
            const auto secondValue = second.finishTick (values[1]);
            return { firstValue, secondValue };
        }
    }

    // The values of a pair's plain ticks at these phases (the first's and the second's, repeated)
    // and terms, before finishTick: the first's and the second's in lanes 0 and 1.
    template <int Wave, bool Morphing>
    [[nodiscard, gnu::always_inline]] static fastmath::FloatLanes pairValues (const PdOscillator& first, const PdOscillator& second, fastmath::FloatLanes p,
                                                                              const CachedPdShape::TermLanes& terms) noexcept
    {
        using fastmath::FloatLanes;
        constexpr auto target = morphTargetOf<Wave>;
        const auto cycles = pairCyclesOf<Wave, Morphing> (p, terms);
        auto turns = CachedPdShape::quarterTurnsOf<Wave> (cycles);
        if constexpr (Morphing && target != pwmWave && pdshapes::takesSine<Wave> != pdshapes::takesSine<target>)
            turns = lowerFromFirst (turns, CachedPdShape::quarterTurnsOf<target> (cycles));
        const auto sines = pdshapes::sinOfQuarterTurnLanes (turns);

        auto values = pdshapes::windowed<Wave> (p, sines);
        if constexpr (Morphing)
        {
            const FloatLanes widths { first.pulseWidth, second.pulseWidth, first.pulseWidth, second.pulseWidth };
            const auto targetValues = target == pwmWave ? meanFreePulse (p, widths) : pdshapes::windowed<target> (p, sines);
            values = lowerFromFirst (values, targetValues);
        }
        auto scaled = values * FloatLanes { first.gain, second.gain, first.morphTargetGain, second.morphTargetGain };
        if constexpr (Morphing)
        {
            const auto targets = __builtin_shufflevector (scaled, scaled, 2, 3, 2, 3);
            scaled = scaled + (targets - scaled) * FloatLanes { first.morph, second.morph, first.morph, second.morph };
        }
        return scaled;
    }

    // Whether a pair's lanes 2 and 3 repeat lanes 0 and 1: no morph, a pulse target, or a resonant
    // target sharing the shape's cycles and its cosine (or sine).
    template <int Wave, bool Morphing>
    static constexpr bool targetsRepeatShapeLanes = Wave != pwmWave
                                                    && (!Morphing || morphTargetOf<Wave> == pwmWave
                                                        || (morphTargetSharesCycles<Wave> && pdshapes::takesSine<Wave> == pdshapes::takesSine<morphTargetOf<Wave>>));

    // Two side-by-side ticks in a row, for a pair that no sync resets in either. Where the targets
    // would repeat the shapes' lanes, the second sample takes those lanes instead; elsewhere, but
    // for pwm, each sample takes a set of lanes of its own and both finish together.
    template <int Wave, bool Morphing>
    [[nodiscard, gnu::flatten]] static PairTicksTwice tickSideBySideTwice (PdOscillator& first, PdOscillator& second) noexcept
    {
        if constexpr (targetsRepeatShapeLanes<Wave, Morphing>)
            return tickTwoSamplesSideBySide<Wave, Morphing> (first, second);
        else if constexpr (Wave != pwmWave)
            return tickTwoSamplesInTwoSetsOfLanes<Wave, Morphing> (first, second);
        else
        {
            const auto firstTicks = tickSideBySide<Wave, Morphing> (first, second);
            return { firstTicks, tickSideBySide<Wave, Morphing> (first, second) };
        }
    }

    // Two side-by-side ticks in a row in one set of lanes: the first's and the second's first
    // sample in lanes 0 and 1, their second in lanes 2 and 3, each lane taking the single tick's
    // steps. Without a sync reset the second sample's phase and DCW are known ahead: neither the
    // envelope nor the advance depends on the value, and a restart fade reads neither.
    template <int Wave, bool Morphing>
    [[nodiscard, gnu::always_inline]] static PairTicksTwice tickTwoSamplesSideBySide (PdOscillator& first, PdOscillator& second) noexcept
    {
        using fastmath::FloatLanes;
        constexpr auto target = morphTargetOf<Wave>;
        const auto& terms = first.pairTermsFor<Wave, Morphing> (takeDcwsOfTwoSamples (first, second));

        const FloatLanes p { first.phase, second.phase, advancedPhase (first.phase, first.increment), advancedPhase (second.phase, second.increment) };
        const auto sines = pdshapes::sinOfQuarterTurnLanes (CachedPdShape::quarterTurnsOf<Wave> (CachedPdShape::cyclesInLanes<Wave> (p, terms)));
        auto values = pdshapes::windowed<Wave> (p, sines) * FloatLanes { first.gain, second.gain, first.gain, second.gain };
        if constexpr (Morphing)
        {
            const FloatLanes widths { first.pulseWidth, second.pulseWidth, first.pulseWidth, second.pulseWidth };
            const auto targetValues = target == pwmWave ? meanFreePulse (p, widths) : pdshapes::windowed<target> (p, sines);
            const auto scaledTargets = targetValues * FloatLanes { first.morphTargetGain, second.morphTargetGain, first.morphTargetGain, second.morphTargetGain };
            values = values + (scaledTargets - values) * FloatLanes { first.morph, second.morph, first.morph, second.morph };
        }
        return finishTwoTicks (first, second, values, p);
    }

    // Two side-by-side ticks in a row whose targets take lanes of their own: each sample's lanes as
    // tickSideBySide makes them, with the second sample's phase and DCW known ahead as in
    // tickTwoSamplesSideBySide, and both samples finished together.
    template <int Wave, bool Morphing>
    [[nodiscard, gnu::always_inline]] static PairTicksTwice tickTwoSamplesInTwoSetsOfLanes (PdOscillator& first, PdOscillator& second) noexcept
    {
        using fastmath::FloatLanes;
        const auto dcws = takeDcwsOfTwoSamples (first, second);
        const auto firstTerms = first.pairTermsFor<Wave, Morphing> (__builtin_shufflevector (dcws, dcws, 0, 1, 0, 1));
        const auto& secondTerms = first.pairTermsFor<Wave, Morphing> (__builtin_shufflevector (dcws, dcws, 2, 3, 2, 3));

        const auto firstPhase = advancedPhase (first.phase, first.increment), secondPhase = advancedPhase (second.phase, second.increment);
        const auto firstValues = pairValues<Wave, Morphing> (first, second, FloatLanes { first.phase, second.phase, first.phase, second.phase }, firstTerms);
        const auto secondValues = pairValues<Wave, Morphing> (first, second, FloatLanes { firstPhase, secondPhase, firstPhase, secondPhase }, secondTerms);
        return finishTwoTicks (first, second, __builtin_shufflevector (firstValues, secondValues, 0, 1, 4, 5),
                               FloatLanes { first.phase, second.phase, firstPhase, secondPhase });
    }

    // finishTick for both samples of a pair, their values and phases in lanes: the first's and the
    // second's first sample in lanes 0 and 1, their second in lanes 2 and 3.
    [[nodiscard, gnu::always_inline]] static PairTicksTwice finishTwoTicks (PdOscillator& first, PdOscillator& second, fastmath::FloatLanes values, fastmath::FloatLanes phases) noexcept
    {
        if (first.crossfadeRemaining > 0 || second.crossfadeRemaining > 0)
        {
            const auto firstOfFirst = first.finishTick (values[0]);
            const auto firstOfSecond = second.finishTick (values[1]);
            const auto secondOfFirst = first.finishTick (values[2]);
            const auto secondOfSecond = second.finishTick (values[3]);
            return { std::pair { firstOfFirst, firstOfSecond }, std::pair { secondOfFirst, secondOfSecond } };
        }
        return finishTwoTicksWithoutFades (first, second, values, phases);
    }

    // finishTick for both samples of a pair, in lanes as tickTwoSamplesSideBySide leaves them with
    // their phases, while neither fades: the second samples add the corrections' zeros left by the
    // first. The first advance lands on the second samples' phases, and the second advance leaves
    // the wrap a slave reads.
    [[nodiscard, gnu::always_inline]] static PairTicksTwice finishTwoTicksWithoutFades (PdOscillator& first, PdOscillator& second, fastmath::FloatLanes values,
                                                                                        fastmath::FloatLanes phases) noexcept
    {
        values = values + fastmath::FloatLanes { first.pendingSyncCorrection, second.pendingSyncCorrection, 0.0f, 0.0f };
        first.pendingSyncCorrection = 0.0f;
        second.pendingSyncCorrection = 0.0f;
        first.phase = phases[2];
        second.phase = phases[3];
        first.advancePhase();
        second.advancePhase();
        return { std::pair { values[0], values[1] }, std::pair { values[2], values[3] } };
    }

    void advancePhase() noexcept
    {
        phase += increment;
        wrapped = phase >= 1.0f;
        wrapFraction = wrapped && increment > 0.0f ? std::clamp (1.0f - (phase - 1.0f) / increment, 0.0f, 1.0f) : 0.0f;
        if (phase >= 1.0f || phase < 0.0f)
            phase = wrapPhase (phase);
    }

    double sampleRate = 44100.0;
    double inverseSampleRate = 1.0 / 44100.0;
    float phase = 0.0f;
    float increment = 0.0f;
    float frequency = 0.0f;
    float dcwLimit = 1.0f;
    float dcwDepth = 1.0f;
    float gain = 1.0f;
    int wave = sawWave;
    CachedPdShape shape;
    Adsr dcwEnvelope;
    float pulseWidth = 0.5f;
    float morph = 0.0f;
    bool morphable = true;
    int morphTargetWave = squareWave;
    float morphTargetGain = 1.0f;
    CachedPdShape morphTarget;
    // The shape at the DCW of a phase restart, which the fade plays out.
    CachedPdShape oldShape;

    const PdOscillator* syncMaster = nullptr;
    bool syncEnabled = false;
    // The master while sync is on, else none.
    const PdOscillator* followedMaster = nullptr;
    // The followed master's wrap flag, else one that never rises: what a pair tests, without a
    // test for the master first.
    static constexpr bool neverWraps = false;
    const bool* followedWrap = &neverWraps;
    bool wrapped = false;
    float wrapFraction = 0.0f;
    float pendingSyncCorrection = 0.0f;

    int crossfadeLength = 1, crossfadeRemaining = 0;
    float oldPhase = 0.0f, oldDcw = 0.0f;

    float effectiveDcw = 0.0f;
    // What pairTermsFor keeps while this one ticks first in a pair.
    int pairTermsCase = -1;
    fastmath::FloatLanes pairTermsDcw {};
    CachedPdShape::TermLanes pairTerms;
    int plainCase = sawWave;
    using PairTick = std::pair<float, float> (*) (PdOscillator&, PdOscillator&) noexcept;
    PairTick sideBySideTick = &tickSideBySide<sawWave, false>;
    using PairTwice = PairTicksTwice (*) (PdOscillator&, PdOscillator&) noexcept;
    PairTwice sideBySideTwice = &tickSideBySideTwice<sawWave, false>;
};

} // namespace kestrix::dsp
