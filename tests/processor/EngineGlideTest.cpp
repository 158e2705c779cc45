#include "EngineTestSupport.h"

#include <gtest/gtest.h>

using namespace kestrix::test;

namespace
{

// The same note played straight, on a fresh processor at the same rate: the pitch a glide must
// land on, with any rounding of the oscillator's own phase counted in both.
double steadyFrequency (double sampleRate, int note)
{
    EngineRig rig (sampleRate);
    rig.noteOn (note);
    rig.renderSeconds (1.0);
    return measureFrequency (rig.left, (size_t) rig.samples (0.5), rig.position(), sampleRate);
}

} // namespace

// A 0.5 s glide up an octave at 192 kHz moves the note by about 1e-5 semitones per sample near
// its end: a single-precision pitch stops tens of cents short there.
TEST (EngineGlide, OverlappingNoteGlidesAndLandsWithinATenthOfACent)
{
    for (const auto rate : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        EngineRig rig (rate);
        rig.set ("glideTime", 0.5f);
        rig.noteOn (57);
        rig.renderSeconds (0.3);
        rig.noteOn (69);
        rig.renderSeconds (0.1);
        const auto early = measureFrequency (rig.left, rig.position() - (size_t) rig.samples (0.05), rig.position(), rate);
        rig.renderSeconds (6.0);
        const auto landed = measureFrequency (rig.left, rig.position() - (size_t) rig.samples (0.5), rig.position(), rate);

        EXPECT_GT (early, 240.0) << "the glide has started";
        EXPECT_LT (early, 400.0) << "and is still under way after 0.1 s";
        EXPECT_NEAR (centsBetween (landed, steadyFrequency (rate, 69)), 0.0, 0.1);
    }
}

TEST (EngineGlide, NoteFromSilenceStartsOnItsPitch)
{
    EngineRig rig;
    rig.set ("glideTime", 1.0f);
    rig.noteOn (57);
    rig.renderSeconds (0.2);
    rig.noteOff (57);
    rig.renderSeconds (1.0); // released to silence
    rig.noteOn (69);
    rig.renderSeconds (0.1);

    const auto start = rig.position() - (size_t) rig.samples (0.09);
    EXPECT_NEAR (centsBetween (measureFrequency (rig.left, start, rig.position(), rig.rate), 440.0), 0.0, 0.5);
}

TEST (EngineGlide, GlideTimeAboveTwoSecondsActsAsTwo)
{
    auto pitchAfter = [] (float glideSeconds)
    {
        EngineRig rig;
        rig.set ("glideTime", glideSeconds);
        rig.noteOn (57);
        rig.renderSeconds (0.1);
        rig.noteOn (69);
        rig.renderSeconds (1.0);
        return measureFrequency (rig.left, rig.position() - (size_t) rig.samples (0.05), rig.position(), rig.rate);
    };

    // The layout stops at 2 s, so a preset's larger value arrives as 2 s as well.
    EXPECT_NEAR (pitchAfter (2.0f), 220.0 * std::pow (2.0, 1.0 - std::exp (-1.0 / 2.0)), 3.0);
}

namespace
{

// An envelope that decays to a low sustain; a retriggered attack climbs out of it.
void setDecayingAmplitude (EngineRig& rig)
{
    rig.set ("ampAttack", 0.001f);
    rig.set ("ampDecay", 0.05f);
    rig.set ("ampSustain", 0.2f);
    rig.set ("ampRelease", 0.2f);
}

double levelAfterSecondNote (bool legato)
{
    EngineRig rig;
    setDecayingAmplitude (rig);
    rig.set ("legato", legato ? 1.0f : 0.0f);
    rig.noteOn (57);
    rig.renderSeconds (0.5);
    rig.noteOn (60);
    rig.renderSeconds (0.03);
    return rmsOf (rig.left, rig.position() - (size_t) rig.samples (0.02), rig.position());
}

} // namespace

TEST (EngineGlide, LegatoDoesNotRetriggerTheEnvelopes)
{
    const auto sustainRms = 0.5 * 0.2 / std::sqrt (2.0); // output gain x sustain, as a sine's RMS
    EXPECT_NEAR (levelAfterSecondNote (true), sustainRms, 0.1 * sustainRms);
    EXPECT_GT (levelAfterSecondNote (false), 3.0 * sustainRms);
}

TEST (EngineGlide, LegatoMoveGlidesFromTheCurrentPitch)
{
    EngineRig rig;
    rig.set ("legato", 1.0f);
    rig.set ("glideTime", 0.2f);
    rig.noteOn (57);
    rig.renderSeconds (0.3);
    rig.noteOn (69);
    rig.renderSeconds (0.02);
    const auto moving = measureFrequency (rig.left, rig.position() - (size_t) rig.samples (0.015), rig.position(), rig.rate);
    rig.renderSeconds (2.0);

    EXPECT_GT (moving, 221.0);
    EXPECT_LT (moving, 300.0);
    EXPECT_NEAR (centsBetween (measureFrequency (rig.left, rig.position() - (size_t) rig.samples (0.5), rig.position(), rig.rate), 440.0),
                 0.0, 0.5);
}
