// The voice's drive, filter and feedback pushed to their limits together, as the voice wires
// them at twice the host rate: every filter model at full resonance with its cutoff sweeping
// the whole range, every drive mode at full drive with the make-up at its highest and auto
// make-up on, full feedback before the drive and after the filter, under two oscillators at
// their loudest, for ten seconds of a low and a high note. Nothing may stop being finite or
// run away.

#include "dsp/DriveStage.h"
#include "dsp/FeedbackPath.h"
#include "dsp/PdOscillator.h"
#include "dsp/VoiceFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <sstream>
#include <string>
#include <vector>

namespace kestrix::dsp
{
namespace
{
constexpr double hostRate = 44100.0;
constexpr double sampleRate = 2.0 * hostRate;
constexpr int secondsPlayed = 10;

// What the loop can reach without running away: two oscillators at +6 dB (peaks 2 and 2.7)
// plus 0.35 of feedback, through a shaper that passes at most 0.9 of a loud input (the
// diode), 72.4 of make-up (+24 dB and the diode's auto make-up), and at most 20 of filter gain
// (the phase model at full resonance), plus 0.35 returned after the filter.
constexpr float outputBound = (2.0f + 2.7f + 0.35f) * 0.9f * 72.4f * 20.0f + 0.35f;

struct SweepCase
{
    int filterModel, driveMode, feedbackPosition;
    float noteHz;

    std::string describe() const
    {
        std::ostringstream s;
        s << "filter model " << filterModel << ", drive mode " << driveMode << ", feedback position "
          << feedbackPosition << ", note " << noteHz << " Hz";
        return s.str();
    }
};

struct SweepResult
{
    bool allFinite = true;
    float peak = 0.0f;
};

void holdDcwEnvelope (PdOscillator& oscillator)
{
    auto& envelope = oscillator.getDcwEnvelope();
    envelope.setSettings ({ 0.0f, 0.0f, 1.0f, 0.1f });
    envelope.updateRates();
    envelope.start();
}

// Cutoff sweeping 20 Hz .. 20 kHz and back, exponentially, every 2.5 s.
float sweptCutoff (int hostSample)
{
    const auto position = std::fmod (hostSample / (2.5 * hostRate), 1.0);
    const auto triangle = position < 0.5 ? 2.0 * position : 2.0 - 2.0 * position;
    return (float) (20.0 * std::pow (1000.0, triangle));
}

SweepResult play (const SweepCase& c)
{
    constexpr float fullDriveDecibels = 24.0f;
    constexpr float oscillatorLevel = 1.9952623f; // +6 dB
    const auto makeupGain = 15.848932f * DriveStage::autoMakeupGain (c.driveMode, fullDriveDecibels);

    PdOscillator saw, pwm;
    for (auto* osc : { &saw, &pwm })
    {
        osc->prepare (sampleRate);
        holdDcwEnvelope (*osc);
    }
    saw.setWave (sawWave);
    saw.setFrequency (c.noteHz);
    pwm.setWave (pwmWave);
    pwm.setPulseWidth (0.05f);
    pwm.setFrequency (c.noteHz * 1.0059f);

    DriveStage drive;
    drive.prepare (sampleRate);
    drive.setModeWithoutCrossfade (c.driveMode);
    drive.setGain (DriveStage::gainForDrive (fullDriveDecibels));

    VoiceFilter filter;
    filter.prepare (sampleRate);
    filter.setModelWithoutCrossfade (c.filterModel);
    filter.setResonance (1.0f);
    filter.setPhaseMix (1.0f);
    filter.setPhaseNotch (1.0f);
    filter.setPhaseSpread (-1.0f);

    FeedbackPath feedback;
    feedback.prepare (sampleRate);
    feedback.setPosition (c.feedbackPosition);
    feedback.setAmount (1.0f);
    feedback.setTone (12000.0f);

    SweepResult result;
    for (int hostSample = 0; hostSample < secondsPlayed * (int) hostRate; ++hostSample)
    {
        filter.setCutoff (sweptCutoff (hostSample));
        for (int half = 0; half < 2; ++half)
        {
            auto x = oscillatorLevel * saw.tick() + oscillatorLevel * pwm.tick();
            x = feedback.processBlockInput (x);
            auto y = filter.process (drive.process (x) * makeupGain);
            y = feedback.processBlockOutput (y);

            result.allFinite = result.allFinite && std::isfinite (y);
            result.peak = std::max (result.peak, std::abs (y));
        }
    }
    result.allFinite = result.allFinite && filter.hasFiniteState() && drive.hasFiniteState() && feedback.hasFiniteState();
    return result;
}

TEST (VoiceBlockStability, EverySettingAtItsLimitStaysFiniteAndBounded)
{
    std::vector<SweepCase> cases;
    for (int model = 0; model < VoiceFilter::numModels; ++model)
        for (const auto driveMode : { DriveStage::softMode, DriveStage::diodeMode, DriveStage::foldMode })
            for (const auto position : { FeedbackPath::preDrive, FeedbackPath::postFilter })
                for (const auto noteHz : { 32.703f, 4186.0f }) // C1 and C8
                    cases.push_back ({ model, driveMode, position, noteHz });

    // Each case runs alone on its own units: spread them over the cores.
    std::vector<std::future<SweepResult>> results;
    for (const auto& c : cases)
        results.push_back (std::async (std::launch::async, play, c));

    for (size_t i = 0; i < cases.size(); ++i)
    {
        const auto result = results[i].get();
        EXPECT_TRUE (result.allFinite) << cases[i].describe();
        EXPECT_LT (result.peak, outputBound) << cases[i].describe();
    }
}
} // namespace
} // namespace kestrix::dsp
