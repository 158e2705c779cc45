#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <complex>

using namespace kestrix::test;

namespace
{

constexpr double secondNoteSeconds = 0.3013;
constexpr double secondNoteHz = 523.2511306011972; // note 72

// Phase (radians) of the component at one frequency, against sample 0.
double phaseAt (const std::vector<float>& signal, size_t from, size_t to, double frequency, double sampleRate)
{
    std::complex<double> sum;
    for (auto i = from; i < to; ++i)
        sum += (double) signal[i] * std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * frequency * (double) i / sampleRate);
    return std::arg (sum);
}

double phaseDistance (double a, double b)
{
    return std::abs (std::remainder (a - b, 2.0 * juce::MathConstants<double>::pi));
}

// Note 69, then note 72 at 0.3013 s (overlapping unless the first is off by then): the phase of
// the second note 10 to 30 ms after it starts.
double secondNotePhase (float phaseMode, bool legato, bool firstNotePlays = true)
{
    EngineRig rig;
    rig.set ("phaseMode", phaseMode);
    rig.set ("legato", legato ? 1.0f : 0.0f);
    if (firstNotePlays)
        rig.noteOn (69);
    rig.renderSeconds (secondNoteSeconds);
    rig.noteOn (72);
    rig.renderSeconds (0.04);

    const auto start = (size_t) rig.samples (secondNoteSeconds);
    return phaseAt (rig.left, start + (size_t) rig.samples (0.01), start + (size_t) rig.samples (0.03), secondNoteHz, rig.rate);
}

} // namespace

TEST (EnginePhaseMode, PhaseResetsFollowTheModeAndNeverALegatoMove)
{
    constexpr float freeRunning = 0.0f, onFirstNote = 1.0f, onEveryNote = 2.0f;
    const auto restarted = secondNotePhase (onEveryNote, false, false); // a note from silence starts at phase 0
    const auto continued = secondNotePhase (freeRunning, false);
    ASSERT_GT (phaseDistance (restarted, continued), 1.0) << "the two outcomes must be told apart";

    EXPECT_LT (phaseDistance (secondNotePhase (onEveryNote, false), restarted), 0.02) << "\"per\" resets every note";
    EXPECT_LT (phaseDistance (secondNotePhase (onFirstNote, false), continued), 0.02) << "\"first\" only from silence";
    EXPECT_LT (phaseDistance (secondNotePhase (onFirstNote, false, false), restarted), 0.02) << "\"first\" from silence";
    EXPECT_LT (phaseDistance (secondNotePhase (onEveryNote, true), continued), 0.02) << "a legato move never resets";
}

// Restarting the phase mid-note fades from the old phase over 5 ms instead of jumping.
TEST (EnginePhaseMode, PhaseResetDoesNotClick)
{
    EngineRig rig;
    rig.set ("outputGain", 0.0f);
    rig.noteOn (57);
    rig.renderSeconds (secondNoteSeconds);
    rig.noteOn (57 + 12);
    rig.renderSeconds (0.05);

    const auto at = (size_t) rig.samples (secondNoteSeconds);
    const auto steady = largestStep (rig.left, at + (size_t) rig.samples (0.02), rig.position());
    EXPECT_LE (largestStep (rig.left, at - 10, at + (size_t) rig.samples (0.01)), 1.2f * steady);
}
