#pragma once

#include "Crossfade.h"
#include "FastMath.h"

#include <limits>

namespace kestrix::dsp
{

// One saturation stage: soft (tanh), an asymmetric diode pair, or a sine wave folder. The
// soft and fold curves are evaluated in their first-order antiderivative form (the curve
// averaged over the step from the previous input), which aliases far less at high drive than
// the plain curve at 2x oversampling. A mode change crossfades for 5 ms with both curves
// running on the same input.
class DriveStage
{
public:
    // Equal to the choice index of the drive mode parameter.
    enum Mode : int
    {
        softMode = 0,
        diodeMode,
        foldMode
    };

    static constexpr float maximumDriveDecibels = 24.0f;

    void prepare (double sampleRate) noexcept;

    // Forgets the previous input and any running crossfade (the mode stays).
    void reset() noexcept;

    // Starts a 5 ms crossfade from the current mode when the mode changes.
    void setMode (int newMode) noexcept;
    // Switches at once (a note-on): any running crossfade is cancelled.
    void setModeWithoutCrossfade (int newMode) noexcept;
    [[nodiscard]] int getMode() const noexcept { return crossfade.getMode(); }

    // Linear drive gain; 1 or less passes the signal through unchanged.
    void setGain (float linearGain) noexcept { gain = linearGain; }

    // One sample, with the standard functions (the reference) or their fast approximations. The
    // soft and fold curves always take the standard functions in double: their antiderivative
    // differences would magnify an approximation's error.
    template <typename Math = ExactMath>
    [[nodiscard]] float process (float x) noexcept
    {
        // Undriven and settled, every mode passes the input: the common case costs no call.
        if (passesInputThrough())
        {
            previousInput = x;
            return x;
        }
        return processShaped<Math> (x);
    }

    [[nodiscard]] bool hasFiniteState() const noexcept;

    // Whether process() returns its input unchanged at the moment (undriven, no crossfade); the
    // caller may then skip it and hand the stage its input with takeInput().
    [[nodiscard]] bool passesInputThrough() const noexcept { return gain <= unityGainLimit && !crossfade.isFading(); }

    // Whether process() is the diode curve alone at the moment (diode mode, driven, no
    // crossfade), so that a caller may compute several stages' curves side by side and then
    // hand each stage its input with takeInput().
    [[nodiscard]] bool playsDiodeCurveAlone() const noexcept
    {
        return crossfade.getMode() == diodeMode && !crossfade.isFading() && gain > unityGainLimit;
    }
    [[nodiscard]] float getGain() const noexcept { return gain; }
    void takeInput (float x) noexcept { previousInput = x; }

    // Drive in dB, held within 0..24 dB, as a linear gain.
    [[nodiscard]] static float gainForDrive (float driveDecibels) noexcept;

    // Make-up gain that keeps a driven stage of the given mode about as loud as the dry signal:
    // 10^(k x D / 20) from the same 0..24 dB drive D the shaper uses, with k 0.5 (soft),
    // 0.55 (diode) or 0.4 (fold); 1 when there is no drive.
    [[nodiscard]] static float autoMakeupGain (int mode, float driveDecibels) noexcept;

private:
    // Below this gain the stage is bypassed: a = 1 is 0 dB of drive.
    static constexpr float unityGainLimit = 1.000001f;

    template <typename Math>
    [[nodiscard]] float processShaped (float x) noexcept;
    template <typename Math>
    [[nodiscard]] float shape (int shapeMode, float x) const noexcept;

    // The antiderivative at the previous input is the one computed at this input last sample
    // whenever the gain stood still: each curve keeps its last argument and value, so that only
    // the new end of the step costs a logarithm or cosine. NaN matches nothing, so it starts empty.
    struct LastEvaluation
    {
        double argument = std::numeric_limits<double>::quiet_NaN();
        double value = 0.0;

        template <typename Function>
        double of (Function&& function, double x) noexcept
        {
            if (!(x == argument))
            {
                argument = x;
                value = function (x);
            }
            return value;
        }
    };

    ModeCrossfade crossfade; // starts on softMode
    float gain = 1.0f;
    float previousInput = 0.0f;
    mutable LastEvaluation softAntiderivative, foldAntiderivative;
};

} // namespace kestrix::dsp
