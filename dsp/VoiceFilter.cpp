/*
 * Forwards sample-rate preparation and state resets to all four filter models and the model
 * crossfade, routes model changes through the crossfade, and reports finite state only when every
 * model's state is finite.
 */
#include "VoiceFilter.h"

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

bool VoiceFilter::hasFiniteState() const noexcept
{
    // All four models are checked, not just the playing one, so a stale non-finite value in an
    // idle model also counts.
    return ladder.hasFiniteState() && diode.hasFiniteState() && state.hasFiniteState() && phase.hasFiniteState();
}

} // namespace kestrix::dsp
