#include "DriveShapes.h"

#include "DriveStage.h"

namespace kestrix::dsp
{

float driveOutputForHeldInput (int mode, float linearGain, float x) noexcept
{
    DriveStage stage;
    stage.setModeWithoutCrossfade (mode);
    stage.setGain (linearGain);
    // The first sample makes x the previous input, so the second sees a held input.
    static_cast<void> (stage.process (x));
    return stage.process (x);
}

} // namespace kestrix::dsp
