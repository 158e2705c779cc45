#pragma once

#include "Crossfade.h"
#include "VoiceFilterModels.h"

#include <algorithm>
#include <array>

namespace kestrix::dsp
{

// The voice's filter: all four models of the filter-model choice, each with its own state,
// with a 5 ms equal-power crossfade when the model changes (both models run meanwhile).
// Runs at the oversampled rate; cutoff and resonance are set once per host sample.
class VoiceFilter
{
public:
    // Equal to the choice index of the filter model parameter.
    enum Model : int
    {
        ladderModel = 0,
        diodeModel,
        stateModel,
        phaseModel
    };

    static constexpr int numModels = 4;

    void prepare (double sampleRate) noexcept;

    // Clears every model's state, the phase model's last output and any running crossfade;
    // the coefficients stay. Used when the voice swaps filter slots or recovers from a
    // non-finite value.
    void reset() noexcept;

    // Starts a 5 ms crossfade from the current model when the model changes.
    void setModel (int newModel) noexcept;
    // Switches at once (a note-on): any running crossfade is cancelled.
    void setModelWithoutCrossfade (int newModel) noexcept;
    [[nodiscard]] int getModel() const noexcept { return crossfade.getMode(); }

    // Cutoff in Hz, held within 20 Hz .. 0.45 x the rate; recomputes every model's coefficients.
    void setCutoff (float hz) noexcept
    {
        ladder.setCutoff (hz);
        diode.setCutoff (hz);
        state.setCutoff (hz);
        phase.setCutoff (hz);
    }

    // Resonance 0..1, scaled to each model's own feedback range.
    void setResonance (float resonance) noexcept
    {
        const auto r = std::clamp (resonance, 0.0f, 1.0f);
        ladder.setResonance (r);
        diode.setResonance (r);
        state.setResonance (r);
        phase.setResonance (r);
    }

    void setPhaseMix (float mix) noexcept { phase.setMix (mix); }
    void setPhaseNotch (float notch) noexcept { phase.setNotch (notch); }
    void setPhaseSpread (float octaves) noexcept { phase.setSpread (octaves); }

    // For the right side, just after the left side ran: at the same cutoff and spread its phase
    // model takes the left's fresh coefficients instead of taking six tangents of its own.
    void takePhaseCoefficientsOf (const VoiceFilter& left) noexcept { phase.takeCoefficientsOf (left.phase); }

    // One sample, with the standard functions (the reference) or their fast approximations.
    template <typename Math = ExactMath>
    [[nodiscard]] float process (float x) noexcept
    {
        return crossfade.process ([this, x] (int which)
                                  { return processModel<Math> (which, x); });
    }

    // The ladder model alone, without a model crossfade, and process() of it (the common case).
    [[nodiscard]] bool playsLadderAlone() const noexcept { return crossfade.getMode() == ladderModel && !crossfade.isFading(); }
    template <typename Math = ExactMath>
    [[nodiscard]] float processLadder (float x) noexcept
    {
        return ladder.process<Math> (x);
    }

    // The phase model alone, without a model crossfade: then both sides can run as one pair.
    [[nodiscard]] bool playsPhaseModelAlone() const noexcept { return crossfade.getMode() == phaseModel && !crossfade.isFading(); }
    // process() of a left and a right filter that both play the phase model alone, side by side.
    template <typename Math = ExactMath>
    [[nodiscard]] static std::array<float, 2> processPhaseModels (VoiceFilter& left, VoiceFilter& right, std::array<float, 2> x) noexcept
    {
        return PhaseModel::processPair<Math> (left.phase, right.phase, x);
    }
    // For a caller that runs both sides' phase models sample after sample, the inputs and outputs
    // in lanes 0 and 1 of a register: the models' states stay in lanes (PhaseModel::PairLanes)
    // from holdPhaseModels() to givePhaseModelsBack(), and neither model may run otherwise between.
    static void holdPhaseModels (const VoiceFilter& left, const VoiceFilter& right, PhaseModel::PairLanes& lanes) noexcept
    {
        PhaseModel::holdPair (left.phase, right.phase, lanes);
    }
    static void givePhaseModelsBack (const PhaseModel::PairLanes& lanes, VoiceFilter& left, VoiceFilter& right) noexcept
    {
        PhaseModel::givePairBack (lanes, left.phase, right.phase);
    }
    // After setResonance(), setPhaseMix() or setPhaseNotch() of either while the lanes hold them.
    static void holdPhaseModelSettings (const VoiceFilter& left, const VoiceFilter& right, PhaseModel::PairLanes& lanes) noexcept
    {
        PhaseModel::holdPairSettings (left.phase, right.phase, lanes);
    }
    template <typename Math = ExactMath>
    [[nodiscard]] static __m128 processHeldPhaseModels (VoiceFilter& left, VoiceFilter& right, PhaseModel::PairLanes& lanes, __m128 input) noexcept
    {
        return PhaseModel::processHeldPair<Math> (left.phase, right.phase, lanes, input);
    }

    [[nodiscard]] bool hasFiniteState() const noexcept;

private:
    template <typename Math>
    [[nodiscard]] float processModel (int which, float x) noexcept
    {
        switch (which)
        {
            case ladderModel: return ladder.process<Math> (x);
            case diodeModel: return diode.process<Math> (x);
            case stateModel: return state.process<Math> (x);
            case phaseModel: return phase.process<Math> (x);
            default: return x;
        }
    }

    ModeCrossfade crossfade; // starts on ladderModel
    LadderModel ladder;
    DiodeModel diode;
    StateModel state;
    PhaseModel phase;
};

} // namespace kestrix::dsp
