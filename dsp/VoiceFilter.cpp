#include "VoiceFilter.h"

#include <algorithm>
#include <cmath>

namespace kestrix::dsp
{

void VoiceFilter::prepare (double sampleRate) noexcept
{
    ladder.prepare (sampleRate);
    diode.prepare (sampleRate);
    state.prepare (sampleRate);
    phase.prepare (sampleRate);
    crossfade.prepare (sampleRate);
}

void VoiceFilter::reset() noexcept
{
    ladder.reset();
    diode.reset();
    state.reset();
    phase.reset();
    crossfade.cancel();
}

void VoiceFilter::setModel (int newModel) noexcept
{
    crossfade.select (newModel);
}

void VoiceFilter::setModelWithoutCrossfade (int newModel) noexcept
{
    crossfade.selectWithoutFade (newModel);
}

void VoiceFilter::setCutoff (float hz) noexcept
{
    ladder.setCutoff (hz);
    diode.setCutoff (hz);
    state.setCutoff (hz);
    phase.setCutoff (hz);
}

void VoiceFilter::setResonance (float resonance) noexcept
{
    const auto r = std::clamp (resonance, 0.0f, 1.0f);
    ladder.setResonance (r);
    diode.setResonance (r);
    state.setResonance (r);
    phase.setResonance (r);
}

template <typename Math>
float VoiceFilter::processModel (int which, float x) noexcept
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

template <typename Math>
float VoiceFilter::process (float x) noexcept
{
    return crossfade.process ([this, x] (int which)
                              { return processModel<Math> (which, x); });
}

bool VoiceFilter::hasFiniteState() const noexcept
{
    return ladder.hasFiniteState() && diode.hasFiniteState() && state.hasFiniteState() && phase.hasFiniteState();
}

template float VoiceFilter::process<ExactMath> (float) noexcept;
template float VoiceFilter::process<FastMath> (float) noexcept;

} // namespace kestrix::dsp
