#include "EngineTestSupport.h"
#include "presets/Catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

// The host's bypass: silence while it is on, the notes played meanwhile kept, and a clean return.

namespace
{
using namespace kestrix::test;

constexpr double middleC = 261.6256;

struct BypassCase
{
    const char* name;
    std::function<void (EngineRig&)> playWhileBypassed;
    int soundingNoteAfter; // -1: silence after the return
    double semitonesOfBend = 0.0;
};

const std::vector<BypassCase> bypassCases {
    { "the held note is let go", [] (EngineRig& rig)
      { rig.noteOff (60); },
      -1 },
    { "all notes off", [] (EngineRig& rig)
      { rig.midi (juce::MidiMessage::allNotesOff (1)); },
      -1 },
    { "all sound off", [] (EngineRig& rig)
      { rig.midi (juce::MidiMessage::allSoundOff (1)); },
      -1 },
    { "the editor's all notes off", [] (EngineRig& rig)
      { rig.processor.queueAllNotesOff(); },
      -1 },
    { "nothing: the note is still held", [] (EngineRig&) {}, 60 },
    { "a new note", [] (EngineRig& rig)
      { rig.noteOn (64); },
      64 },
    { "a new note, then its release", [] (EngineRig& rig)
      { rig.noteOn (64); rig.noteOff (64); },
      60 },
    { "a new note, then the first one's release", [] (EngineRig& rig)
      { rig.noteOn (64); rig.noteOff (60); },
      64 },
    { "the editor's new note", [] (EngineRig& rig)
      { rig.processor.queueNoteOn (67, 0.8f); },
      67 },
    { "the pitch wheel up", [] (EngineRig& rig)
      { rig.midi (juce::MidiMessage::pitchWheel (1, 16383)); },
      60, 2.0 },
};

void PrintTo (const BypassCase& row, std::ostream* stream)
{
    *stream << row.name;
}

class BypassTest : public ::testing::TestWithParam<BypassCase>
{
};

// The largest magnitude in each quarter of the 5 ms after `from`, relative to `level`.
std::array<float, 4> quartersOfTheFadeIn (const EngineRig& rig, size_t from, float level)
{
    const auto quarter = (size_t) rig.samples (0.005) / 4;
    std::array<float, 4> relative {};
    for (size_t q = 0; q < 4; ++q)
        relative[q] = peakOf (rig.left, from + q * quarter, from + (q + 1) * quarter) / level;
    return relative;
}

// Note 60 sounds for half a second, the bypass is on for half a second while the case plays,
// then the sound comes back for a second and a half. The attack is the shortest there is, so a
// note that sounds again reaches its sustain within a millisecond: only the fade-in keeps the
// return from a jump.
TEST_P (BypassTest, KeepsTheNotesPlayedWhileBypassedAndComesBackWithoutAClick)
{
    const auto& row = GetParam();
    EngineRig rig (48000.0, 480);
    rig.set ("ampAttack", 0.001f);
    rig.noteOn (60);
    rig.renderSeconds (0.5);
    const auto steadyFrom = (size_t) rig.samples (0.3);
    const float steadyStep = largestStep (rig.left, steadyFrom, rig.position());
    ASSERT_GT (steadyStep, 0.001f) << "the note must sound before the bypass";

    const auto bypassFrom = rig.position();
    rig.bypassed = true;
    row.playWhileBypassed (rig);
    rig.renderSeconds (0.5);
    EXPECT_EQ (peakOf (rig.left, bypassFrom, rig.position()), 0.0f) << "a bypassed block is silent";
    EXPECT_EQ (peakOf (rig.right, bypassFrom, rig.position()), 0.0f);

    const auto returnFrom = rig.position();
    rig.bypassed = false;
    rig.renderSeconds (1.5);
    EXPECT_TRUE (allFinite (rig.left) && allFinite (rig.right));

    // No step at the return larger than the notes' own, before the bypass and after the return.
    const auto lastHalfSecond = rig.position() - (size_t) rig.samples (0.5);
    const auto noteStep = std::max (steadyStep, largestStep (rig.left, lastHalfSecond, rig.position()));
    const auto returnStep = largestStep (rig.left, returnFrom - 1, returnFrom + (size_t) rig.samples (0.02));
    EXPECT_LE (returnStep, 1.5f * noteStep) << "the return clicks: a step of " << returnStep << " against " << noteStep;

    if (row.soundingNoteAfter < 0)
    {
        EXPECT_LT (peakOf (rig.left, lastHalfSecond, rig.position()), 1.0e-4f) << "a note let go while bypassed must not ring on";
        EXPECT_EQ (rig.processor.engine.getNoteNumber(), -1);
        return;
    }

    const float sustained = peakOf (rig.left, lastHalfSecond, rig.position());
    EXPECT_GT (sustained, 0.01f) << "the note still held must sound";

    // The note comes back under a 5 ms ramp from silence: in each quarter of it no louder than
    // the ramp's gain at the quarter's end allows.
    const auto quarters = quartersOfTheFadeIn (rig, returnFrom, sustained);
    for (size_t q = 0; q < quarters.size(); ++q)
        EXPECT_LE (quarters[q], 0.25f * (float) (q + 1) + 0.05f) << "quarter " << q << " of the return's fade-in";
    EXPECT_EQ (rig.processor.engine.getNoteNumber(), row.soundingNoteAfter);
    const double expected = middleC * std::pow (2.0, (row.soundingNoteAfter - 60 + row.semitonesOfBend) / 12.0);
    EXPECT_NEAR (centsBetween (measureFrequency (rig.left, lastHalfSecond, rig.position(), rig.rate), expected), 0.0, 10.0);
}

INSTANTIATE_TEST_SUITE_P (WhatHappensWhileBypassed, BypassTest, ::testing::ValuesIn (bypassCases),
                          [] (const auto& info)
                          {
                              juce::String name (info.param.name);
                              return name.retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ").toStdString() + std::to_string (info.index);
                          });

TEST (Bypass, ANoteReleasedWhileBypassedLetsTheNextNoteOnStartFresh)
{
    EngineRig rig (48000.0, 480);
    rig.noteOn (60);
    rig.renderSeconds (0.3);
    rig.bypassed = true;
    rig.noteOff (60);
    rig.renderSeconds (0.2);
    rig.bypassed = false;
    rig.renderSeconds (0.2);
    ASSERT_EQ (rig.processor.engine.getNoteNumber(), -1);

    const auto from = rig.position();
    rig.noteOn (62);
    rig.renderSeconds (0.5);
    EXPECT_EQ (rig.processor.engine.getNoteNumber(), 62);
    EXPECT_NEAR (centsBetween (measureFrequency (rig.left, from + (size_t) rig.samples (0.2), rig.position(), rig.rate),
                               middleC * std::pow (2.0, 2.0 / 12.0)),
                 0.0, 10.0);
}

// A preset loaded just before the bypass ends: the key still held sounds with it on the return.
TEST (Bypass, TheHeldKeySoundsAgainWithAPresetLoadedAsTheBypassEnds)
{
    EngineRig rig (48000.0, 480);
    rig.noteOn (60);
    rig.renderSeconds (0.3);
    rig.bypassed = true;
    rig.renderSeconds (0.2);
    const auto preset = kestrix::presets::getEmbeddedPresetXml ("init_clean.xml");
    ASSERT_NE (preset, nullptr);
    ASSERT_TRUE (rig.processor.applyPresetXml (*preset));
    rig.bypassed = false;

    const auto from = rig.position();
    rig.renderSeconds (0.5);
    EXPECT_EQ (rig.processor.engine.getNoteNumber(), 60);
    EXPECT_GT (peakOf (rig.left, from + (size_t) rig.samples (0.2), rig.position()), 0.01f) << "the held key must sound";
}
} // namespace
