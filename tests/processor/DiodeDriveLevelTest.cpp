#include "EngineTestSupport.h"
#include "PresetPhraseSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

namespace
{
using namespace kestrix::test;

constexpr float soft = 0.0f, diode = 1.0f, fold = 2.0f;
constexpr const char* shapeNames[] = { "soft", "diode", "fold" };

// A held saw through the drive alone, at full drive, full make-up and the auto make-up on.
float peakOfFullyDrivenNote (float driveMode)
{
    EngineRig rig;
    rig.set ("drive", 24.0f);
    rig.set ("driveGain", 24.0f);
    rig.set ("driveAutoMakeup", 1.0f);
    rig.set ("driveMode", driveMode);
    rig.noteOn (45);
    rig.renderSeconds (0.5);

    auto peak = 0.0f;
    for (size_t i = 0; i < rig.position(); ++i)
        peak = std::max ({ peak, std::abs (rig.left[i]), std::abs (rig.right[i]) });
    return peak;
}

TEST (DiodeDriveLevel, FullyDrivenDiodePeaksNoHigherThanTheFolder)
{
    const auto diodePeak = peakOfFullyDrivenNote (diode);
    const auto foldPeak = peakOfFullyDrivenNote (fold);
    EXPECT_TRUE (std::isfinite (diodePeak));
    EXPECT_GT (diodePeak, 0.01f) << "the diode still sounds";
    EXPECT_LE (diodePeak, foldPeak);
    EXPECT_LE (diodePeak, peakOfFullyDrivenNote (soft)) << "and saturates at least as hard as the soft curve";
}

// The init sound's held C3 with the auto make-up on, from 0.1 s to 0.6 s: its level in dBFS, and
// the offset of its left side from note-on on (a Hann-weighted mean, which a note's partial last
// cycle does not sway).
struct HeldNoteReading
{
    double level, offset;
};

HeldNoteReading readInitSound (float driveMode, float driveDecibels)
{
    EngineRig rig;
    rig.set ("driveAutoMakeup", 1.0f);
    rig.set ("driveMode", driveMode);
    rig.set ("drive", driveDecibels);
    rig.noteOn (48);
    rig.renderSeconds (0.6);
    const auto from = (size_t) rig.samples (0.1);
    double sum = 0.0, weights = 0.0;
    for (size_t i = 0; i < rig.position(); ++i)
    {
        const auto weight = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * (double) i / (double) rig.position());
        sum += weight * rig.left[i];
        weights += weight;
    }
    return { 10.0 * std::log10 (0.5 * (std::pow (rmsOf (rig.left, from, rig.position()), 2.0) + std::pow (rmsOf (rig.right, from, rig.position()), 2.0))),
             sum / weights };
}

double initSoundLevel (float driveMode, float driveDecibels)
{
    return readInitSound (driveMode, driveDecibels).level;
}

// The asymmetric curve leaves a small offset behind, which the output's DC blocker takes away.
TEST (DiodeDriveLevel, DiodeLeavesNoOffsetAtTheOutput)
{
    for (const auto driveDecibels : { 0.5f, 6.0f, 12.0f, 24.0f })
    {
        const auto offset = readInitSound (diode, driveDecibels).offset;
        std::printf ("init sound on the diode at %4.1f dB: offset %+.2e\n", driveDecibels, offset);
        EXPECT_LT (std::abs (offset), 1.0e-4) << driveDecibels << " dB";
    }
}

TEST (DiodeDriveLevel, AHairOfDriveKeepsTheLevelInEveryShape)
{
    for (const auto mode : { soft, diode, fold })
    {
        const auto clean = initSoundLevel (mode, 0.0f);
        const auto touched = initSoundLevel (mode, 0.5f);
        std::printf ("init sound, %-5s: 0 dB %6.1f dBFS, 0.5 dB %6.1f dBFS\n", shapeNames[(int) mode], clean, touched);
        EXPECT_NEAR (touched, clean, 3.0) << shapeNames[(int) mode];
    }
}

// From light to full drive the diode plays within 3 dB of the band the soft and fold shapes span.
TEST (DiodeDriveLevel, InitSoundOnTheDiodeKeepsTheLevelOfTheOtherShapes)
{
    for (const auto driveDecibels : { 0.48f, 6.0f, 12.0f, 24.0f })
    {
        const auto softLevel = initSoundLevel (soft, driveDecibels);
        const auto diodeLevel = initSoundLevel (diode, driveDecibels);
        const auto foldLevel = initSoundLevel (fold, driveDecibels);
        std::printf ("init sound at %5.2f dB: soft %6.1f  diode %6.1f  fold %6.1f dBFS\n", driveDecibels, softLevel, diodeLevel, foldLevel);
        EXPECT_GE (diodeLevel, std::min (softLevel, foldLevel) - 3.0) << driveDecibels << " dB";
        EXPECT_LE (diodeLevel, std::max (softLevel, foldLevel) + 3.0) << driveDecibels << " dB";
    }
}

// A factory preset over the phrase of 0.8 s notes, 0.1 s to 2.5 s, in its own drive shape or
// another.
double presetLevel (const char* fileName, std::optional<float> driveMode)
{
    KestrixAudioProcessor processor;
    EXPECT_TRUE (applyFactoryPreset (processor, fileName, 48000.0, 256)) << fileName;
    if (driveMode.has_value())
        setAsUser (processor, "driveMode", *driveMode);
    return phraseRmsDecibels (processor, 48000.0, 0.8, 0.1, 2.5);
}

TEST (DiodeDriveLevel, PresetsOnTheDiodePlayBetweenTheirSoftAndFoldLevels)
{
    for (const auto* fileName : { "acid_lead_303.xml", "acid_phase_scream.xml", "wobble_lfo.xml", "reese_uk_modern.xml" })
    {
        const auto stored = presetLevel (fileName, std::nullopt);
        const auto diodeLevel = presetLevel (fileName, diode);
        const auto softLevel = presetLevel (fileName, soft);
        const auto foldLevel = presetLevel (fileName, fold);
        std::printf ("%-22s diode %6.1f  soft %6.1f  fold %6.1f dBFS\n", fileName, stored, softLevel, foldLevel);
        EXPECT_EQ (stored, diodeLevel) << fileName << " is stored with the diode shape";
        EXPECT_GE (stored, std::min (softLevel, foldLevel) - 3.0) << fileName;
        EXPECT_LE (stored, std::max (softLevel, foldLevel) + 3.0) << fileName;
    }
}
} // namespace
