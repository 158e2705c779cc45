#include "EngineTestSupport.h"

#include <gtest/gtest.h>

using namespace kestrix::test;

namespace
{

double noteHz (double note)
{
    return 440.0 * std::pow (2.0, (note - 69.0) / 12.0);
}

// Plays one note on the init preset (a pure cosine at DCW 0) and measures the left channel
// from 0.2 s to 1 s.
double playedFrequency (EngineRig& rig, int note)
{
    rig.noteOn (note);
    rig.renderSeconds (1.0);
    return measureFrequency (rig.left, (size_t) rig.samples (0.2), rig.position(), rig.rate);
}

struct PitchCase
{
    const char* name;
    int note;
    float octaveIndex; // 0..4 is -2..+2 octaves
    float osc1Semitone;
    float osc1Fine;
    double expectedNote;
};

} // namespace

TEST (EnginePitch, NotesOctavesAndSemitoneShifts)
{
    const PitchCase cases[] = {
        { "note 69 is 440 Hz", 69, 2.0f, 0.0f, 0.0f, 69.0 },
        { "note 57", 57, 2.0f, 0.0f, 0.0f, 57.0 },
        { "octave +1", 69, 3.0f, 0.0f, 0.0f, 81.0 },
        { "octave -2", 69, 0.0f, 0.0f, 0.0f, 45.0 },
        { "octave +2 holds note 120 at 127", 120, 4.0f, 0.0f, 0.0f, 127.0 },
        { "osc 1 up a fifth", 60, 2.0f, 7.0f, 0.0f, 67.0 },
        { "osc 1 down 12 and up 50 cents", 60, 2.0f, -12.0f, 50.0f, 48.5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EngineRig rig;
        rig.set ("octave", c.octaveIndex);
        rig.set ("osc1Semitone", c.osc1Semitone);
        rig.set ("osc1Fine", c.osc1Fine);
        EXPECT_NEAR (centsBetween (playedFrequency (rig, c.note), noteHz (c.expectedNote)), 0.0, 0.5);
    }
}

TEST (EnginePitch, PitchBendReachesTwoSemitonesEitherWay)
{
    for (const auto semitones : { 2.0f, -2.0f })
    {
        SCOPED_TRACE (semitones);
        EngineRig rig;
        rig.noteOn (69);
        rig.renderSeconds (0.1);
        rig.processor.engine.setPitchBend (semitones);
        rig.renderSeconds (0.5);
        EXPECT_NEAR (centsBetween (measureFrequency (rig.left, (size_t) rig.samples (0.2), rig.position(), rig.rate),
                                   noteHz (69.0 + semitones)),
                     0.0, 0.5);
    }
}

TEST (EnginePitch, MidiPitchWheelBendsDownTwoSemitones)
{
    EngineRig rig;
    rig.noteOn (69);
    rig.midi (juce::MidiMessage::pitchWheel (1, 0));
    rig.renderSeconds (0.6);
    EXPECT_NEAR (centsBetween (measureFrequency (rig.left, (size_t) rig.samples (0.1), rig.position(), rig.rate), noteHz (67.0)),
                 0.0, 0.5);
}

namespace
{

struct ReeseCase
{
    const char* name;
    float detuneMode; // 0 cents, 1 hz
    float detuneCents;
    float detuneHz;
    float spread;
    float width;
    float beat;
    int note;
};

// The two copies of oscillator 2, as the voice defines them: N the note frequency, s the spread,
// q = 1 - 2 s, b the beat; in cents mode d = 2^(detune / 1200).
std::pair<double, double> reeseFrequencies (const ReeseCase& c)
{
    const auto n = noteHz (c.note);
    const auto s = std::clamp ((double) c.spread + c.width, 0.0, 1.0);
    const auto q = 1.0 - 2.0 * s;
    if (c.detuneMode > 0.5f)
    {
        const auto h = (double) c.detuneHz + c.beat;
        return { n + h, n + q * h };
    }
    const auto d = std::pow (2.0, c.detuneCents / 1200.0);
    return { n * d + c.beat, n * std::pow (d, q) + q * c.beat };
}

} // namespace

// Oscillator 2 alone (oscillator 1 at its floor, mono-low off so the sides stay apart): the left
// channel plays one copy, the right the other.
TEST (EnginePitch, ReeseCopiesFollowSpreadBeatAndDetuneMode)
{
    const ReeseCase cases[] = {
        { "no spread: both copies equal", 0.0f, 10.0f, 0.0f, 0.0f, 0.0f, 0.0f, 69 },
        { "full spread, +10 cents: +10 left, -10 right", 0.0f, 10.0f, 0.0f, 1.0f, 0.0f, 0.0f, 69 },
        { "full spread, 2 Hz beat", 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 2.0f, 69 },
        { "half spread from the width, detune and beat", 0.0f, 30.0f, 0.0f, 0.25f, 0.25f, 3.0f, 57 },
        { "hz mode: 5 Hz at full spread", 1.0f, 0.0f, 5.0f, 1.0f, 0.0f, 0.0f, 69 },
        { "hz mode beats alike at a low note", 1.0f, 0.0f, 5.0f, 1.0f, 0.0f, 2.0f, 45 },
        { "hz mode, quarter spread", 1.0f, 0.0f, -8.0f, 0.25f, 0.0f, 1.0f, 60 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EngineRig rig;
        rig.set ("osc1Level", -60.0f);
        rig.set ("osc2Level", 0.0f);
        rig.set ("monoLowEnabled", 0.0f);
        rig.set ("detuneMode", c.detuneMode);
        rig.set ("osc2Detune", c.detuneCents);
        rig.set ("osc2DetuneHz", c.detuneHz);
        rig.set ("reeseSpread", c.spread);
        rig.set ("stereoWidth", c.width);
        rig.set ("reeseBeat", c.beat);
        rig.noteOn (c.note);
        rig.renderSeconds (2.0);

        const auto [left, right] = reeseFrequencies (c);
        const auto from = (size_t) rig.samples (0.2);
        EXPECT_NEAR (measureFrequency (rig.left, from, rig.position(), rig.rate), left, 0.01);
        EXPECT_NEAR (measureFrequency (rig.right, from, rig.position(), rig.rate), right, 0.01);
    }
}

// Wide hertz detune on a low note drives oscillator 2's right copy below 0 Hz; it runs backwards
// and stays bounded, as does every shape it may play there.
TEST (EnginePitch, NegativeFrequenciesStayBounded)
{
    for (const auto wave : { 0.0f, 5.0f, 6.0f, 7.0f, 9.0f })
    {
        SCOPED_TRACE (wave);
        EngineRig rig;
        rig.set ("osc2Wave", wave);
        rig.set ("osc2Level", 0.0f);
        rig.set ("osc2DcwDepth", 1.0f);
        rig.set ("syncOsc1", 1.0f);
        rig.set ("monoLowEnabled", 0.0f);
        rig.set ("detuneMode", 1.0f);
        rig.set ("osc2DetuneHz", 20.0f);
        rig.set ("reeseBeat", 20.0f);
        rig.set ("reeseSpread", 1.0f);
        rig.set ("subMode", 1.0f);
        rig.set ("subWave", wave);
        rig.set ("subLevel", 0.0f);
        rig.noteOn (21); // 27.5 Hz: the right copy plays 27.5 - 40 = -12.5 Hz
        rig.renderSeconds (10.0);

        EXPECT_TRUE (allFinite (rig.left) && allFinite (rig.right));
        EXPECT_LT (peakOf (rig.right, 0, rig.position()), 4.0f);
        EXPECT_LT (peakOf (rig.right, rig.position() - (size_t) rig.samples (1.0), rig.position()),
                   2.0f * peakOf (rig.right, 0, (size_t) rig.samples (1.0)) + 0.1f);
    }
}
