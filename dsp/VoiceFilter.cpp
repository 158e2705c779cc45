#include "VoiceFilter.h"

#include "Crossfade.h"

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
    crossfadeLength = fadeLengthInSamples (sampleRate);
    crossfadeRemaining = 0;
}

void VoiceFilter::reset() noexcept
{
    ladder.reset();
    diode.reset();
    state.reset();
    phase.reset();
    crossfadeRemaining = 0;
}

void VoiceFilter::setModel (int newModel) noexcept
{
    if (newModel == model)
        return;

    previousModel = model;
    crossfadeRemaining = crossfadeLength;
    model = newModel;
}

void VoiceFilter::setModelWithoutCrossfade (int newModel) noexcept
{
    model = newModel;
    previousModel = newModel;
    crossfadeRemaining = 0;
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

float VoiceFilter::processModel (int which, float x) noexcept
{
    switch (which)
    {
        case ladderModel: return ladder.process (x);
        case diodeModel: return diode.process (x);
        case stateModel: return state.process (x);
        case phaseModel: return phase.process (x);
        default: return x;
    }
}

float VoiceFilter::process (float x) noexcept
{
    if (crossfadeRemaining <= 0)
        return processModel (model, x);

    const auto fade = equalPowerFade (crossfadeRemaining, crossfadeLength);
    const auto incoming = processModel (model, x);
    const auto outgoing = processModel (previousModel, x);
    --crossfadeRemaining;
    return fade.outgoing * outgoing + fade.incoming * incoming;
}

bool VoiceFilter::hasFiniteState() const noexcept
{
    return ladder.hasFiniteState() && diode.hasFiniteState() && state.hasFiniteState() && phase.hasFiniteState();
}

} // namespace kestrix::dsp
