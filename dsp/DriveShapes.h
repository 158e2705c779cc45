#pragma once

namespace kestrix::dsp
{

// What the drive stage outputs for an input held at x (the same x at this and the previous
// sample) at a linear gain, in the mode (DriveStage::Mode). It runs the stage itself, so a
// drawing of it is the curve the voice plays: at a gain of 1 or less every mode passes x.
[[nodiscard]] float driveOutputForHeldInput (int mode, float linearGain, float x) noexcept;

} // namespace kestrix::dsp
