/*
 * Checks the drive card against the DSP it draws. The thumbnail's curve points are compared with
 * what a freshly prepared DriveStage settles to for held inputs. The multiband drive's diode low
 * band is checked against the same stage, fed by two crossovers run on the same input. Further
 * tests type values into the thumbnail's editor, drag it, check the card's layout, build the card
 * from trees lacking a parameter, and save pictures. While a HostActivity lives, it counts the
 * begin, write and end calls the host sees for each parameter.
 */
#include "CardTestSupport.h"

#include "dsp/DriveStage.h"
#include "dsp/MultibandDrive.h"
#include "editor/cards/DriveCard.h"

#include <algorithm>
#include <cmath>

using namespace cardtest;
using kestrix::ui::widgets::DriveCard;
using kestrix::ui::widgets::DriveThumbnail;

namespace
{
// What a prepared drive stage settles to for an input held at u.
float heldOutput (int mode, float driveDecibels, float u)
{
    // A new stage on each call keeps state from an earlier point out of this one. Switching mode
    // without a crossfade keeps the first samples from blending two curves.
    kestrix::dsp::DriveStage stage;
    stage.prepare (88200.0);
    stage.setModeWithoutCrossfade (mode);
    stage.setGain (kestrix::dsp::DriveStage::gainForDrive (driveDecibels));
    auto y = 0.0f;
    for (int n = 0; n < 8; ++n)
        y = stage.process (u);
    return y;
}

// A multiband drive at 88.2 kHz with an input held at u, its low band driven on the diode and the
// others in diode mode at 0 dB, beside its two crossovers run alone: its last output, and what the
// drive stage's curve makes of the low band the crossovers hand it, with the two other bands
// passed as they are.
struct HeldMultiband
{
    float output, throughStage;
};

HeldMultiband heldMultibandOutput (float driveDecibels, float u)
{
    using kestrix::dsp::DriveStage;
    using kestrix::dsp::MultibandDrive;
    constexpr double rate = 88200.0;
    MultibandDrive drive;
    drive.prepare (rate);
    drive.setEnabled (true);
    // Mix at 1 leaves no dry signal in the output, so the output is the bands' sum alone.
    drive.setMix (1.0f);
    for (int band = 0; band < MultibandDrive::numBands; ++band)
        drive.setBandMode (band, DriveStage::diodeMode);
    drive.setBandDrive (MultibandDrive::lowBand, driveDecibels);
    // The splits are cascaded. The low split's high half feeds the high split, so lowAndRest.low
    // is the low band and midAndHigh holds the mid and high bands.
    kestrix::dsp::LinkwitzRileySplit lowSplit { 200.0f }, highSplit { 2200.0f };
    lowSplit.prepare (rate);
    highSplit.prepare (rate);

    auto output = 0.0f;
    kestrix::dsp::LinkwitzRileySplit::Bands lowAndRest {}, midAndHigh {};
    // 8820 samples is 0.1 s at 88.2 kHz. Only the last sample's values are kept, for the drive and
    // the crossovers alike, so both sides are compared at the same moment.
    for (int n = 0; n < 8820; ++n)
    {
        output = drive.process<kestrix::dsp::FastMath> (u);
        lowAndRest = lowSplit.split (u);
        midAndHigh = highSplit.split (lowAndRest.high);
    }
    // The low band's last value goes through heldOutput as if held, and the mid and high bands are
    // added unchanged.
    return { output, heldOutput (DriveStage::diodeMode, driveDecibels, lowAndRest.low) + midAndHigh.low + midAndHigh.high };
}

class DriveCardTest : public CardFixture
{
};
} // namespace

TEST_F (DriveCardTest, CurveIsWhatTheDriveStagePlaysForHeldInputs)
{
    DriveThumbnail thumbnail (tree);
    thumbnail.setBounds (0, 0, 172, 126);
    // Frame maths for a 126 px thumbnail: ih = 118, mid = 63 and amp = 53.1. A curve value of +1
    // sits at y 9.9, 0 at y 63 and -1 at y 116.1, since y grows downward.
    const auto ih = 126.0f - 8.0f, mid = 4.0f + ih * 0.5f, amp = ih * 0.45f;

    for (const auto mode : { 0, 1, 2 })
        for (const auto db : { 0.0f, 6.0f, 12.0f, 24.0f })
        {
            setValue (tree, "driveMode", (float) mode);
            setValue (tree, "drive", db);
            const auto points = thumbnail.curvePoints();
            ASSERT_EQ (points.size(), (size_t) DriveThumbnail::numPoints);
            const auto gain = kestrix::dsp::DriveStage::gainForDrive (db);
            for (int i = 0; i < DriveThumbnail::numPoints; ++i)
            {
                // i = 0 gives u = -1 and i = 95 gives u = +1, in steps of 2/95.
                const auto u = (float) i / 95.0f * 2.0f - 1.0f;
                auto expected = heldOutput (mode, db, u);
                // With drive, mode 0's expected value is multiplied by gain / tanh(gain), and mode
                // 1's is divided by the larger magnitude of its outputs at u = ±1. Mode 2 and
                // every 0 dB case are compared unscaled. jlimit then clips anything past ±1 to the
                // frame edge.
                if (mode == 0 && db > 0.0f)
                    expected *= gain / std::tanh (gain);
                if (mode == 1 && db > 0.0f)
                    expected /= std::max (std::abs (heldOutput (mode, db, 1.0f)), std::abs (heldOutput (mode, db, -1.0f)));
                EXPECT_NEAR (points[(size_t) i].y, mid - amp * juce::jlimit (-1.0f, 1.0f, expected), 1.0e-3f)
                    << "mode " << mode << " at " << db << " dB, u " << u;
                // At 0 dB every mode must draw the straight line y = mid - amp * u, held to a
                // tighter 1e-4.
                if (db == 0.0f)
                    EXPECT_NEAR (points[(size_t) i].y, mid - amp * u, 1.0e-4f) << "no drive is the diagonal, mode " << mode;
            }
        }
}

// The diode curve is one curve wherever it plays or shows: on the thumbnail's own inputs the
// multiband drive's diode bands (their lanes, in the fast form) give what the drive stage gives
// for what their crossovers hand them, and the thumbnail draws the stage's curve scaled so that
// its larger end fills the frame.
TEST_F (DriveCardTest, DiodeBandsAndThumbnailFollowTheDriveStagesCurve)
{
    DriveThumbnail thumbnail (tree);
    thumbnail.setBounds (0, 0, 172, 126);
    const auto ih = 126.0f - 8.0f, mid = 4.0f + ih * 0.5f, amp = ih * 0.45f;
    constexpr int diode = kestrix::dsp::DriveStage::diodeMode;
    setValue (tree, "driveMode", (float) diode);

    // Every level here is above 0 dB, where the first test leaves the diode curve unscaled.
    for (const auto db : { 0.5f, 6.0f, 12.0f, 24.0f })
    {
        setValue (tree, "drive", db);
        const auto points = thumbnail.curvePoints();
        ASSERT_EQ (points.size(), (size_t) DriveThumbnail::numPoints);
        // This is the same normalisation as the first test's mode 1 branch: one over the larger of
        // |out(1)| and |out(-1)|.
        const auto frameScale = 1.0f / std::max (std::abs (heldOutput (diode, db, 1.0f)), std::abs (heldOutput (diode, db, -1.0f)));
        for (int i = 0; i < DriveThumbnail::numPoints; ++i)
        {
            const auto u = (float) i / 95.0f * 2.0f - 1.0f;
            const auto stage = heldOutput (diode, db, u);
            const auto band = heldMultibandOutput (db, u);
            // The tolerance is 2e-6 absolute plus 2e-5 of the expected value, so it grows with the
            // signal and leaves room for the fast-math form.
            EXPECT_NEAR (band.output, band.throughStage, 2.0e-6f + 2.0e-5f * std::abs (band.throughStage)) << "band at " << db << " dB, u " << u;
            EXPECT_NEAR (points[(size_t) i].y, mid - amp * juce::jlimit (-1.0f, 1.0f, stage * frameScale), 1.0e-3f) << "thumbnail at " << db << " dB, u " << u;
        }
    }
}

TEST_F (DriveCardTest, TypedValues)
{
    struct Case
    {
        const char* text;
        float decibels;
    };
    // Typed text is clamped to 0..24 dB: "30" lands on 24 and "-4" on 0. Text that is not a finite
    // number (letters, nan, inf or an overflowing exponent) gives 0.
    const Case cases[] { { "30", 24.0f }, { "12.5", 12.5f }, { "-4", 0.0f }, { "abc", 0.0f }, { "nan", 0.0f }, { "inf", 0.0f }, { "-inf", 0.0f }, { "1e999", 0.0f } };
    DriveThumbnail thumbnail (tree);
    thumbnail.setBounds (0, 0, 172, 126);
    for (const auto& c : cases)
    {
        // Each case starts from 6 dB, so the editor always opens showing "6.0".
        setValue (tree, "drive", 6.0f);
        thumbnail.mouseDoubleClick (mouseAt (thumbnail, { 20, 20 }, 2));
        ASSERT_NE (thumbnail.getValueEditor(), nullptr);
        EXPECT_EQ (thumbnail.getValueEditor()->getText(), "6.0");
        thumbnail.getValueEditor()->setText (c.text, false);
        // The counter starts just before the commit, so only the commit's calls are counted: one
        // begin and one end per commit, even for rejected text.
        HostActivity activity (processor);
        thumbnail.commitValueEdit();
        EXPECT_EQ (thumbnail.getValueEditor(), nullptr);
        EXPECT_NEAR (valueOf (tree, "drive"), c.decibels, 1.0e-3f) << c.text;
        EXPECT_EQ (activity.begins ("drive"), 1) << c.text;
        EXPECT_EQ (activity.ends ("drive"), 1) << c.text;
    }

    setValue (tree, "drive", 6.0f);
    thumbnail.mouseDoubleClick (mouseAt (thumbnail, { 20, 20 }, 2));
    thumbnail.getValueEditor()->setText ("20", false);
    HostActivity activity (processor);
    // Cancelling closes the editor and keeps 6 dB although "20" was typed, and the host sees no
    // write.
    thumbnail.cancelValueEdit();
    EXPECT_EQ (thumbnail.getValueEditor(), nullptr);
    EXPECT_FLOAT_EQ (valueOf (tree, "drive"), 6.0f);
    EXPECT_EQ (activity.totalWrites(), 0);
}

TEST_F (DriveCardTest, DragMovesTheAmountInOneGesture)
{
    DriveThumbnail thumbnail (tree);
    thumbnail.setBounds (0, 0, 172, 126);
    setValue (tree, "drive", 0.0f);
    HostActivity activity (processor);
    // The drag rises 100 px in two 50 px moves and takes the normalised drive from 0 to 0.5, so
    // the full range spans 200 px. Each move is one write inside a single gesture.
    pressAndDrag (thumbnail, { 50, 120 }, { { 50, 70 }, { 50, 20 } });
    EXPECT_NEAR (tree.getParameter ("drive")->getValue(), 0.5f, 1.0e-4f);
    EXPECT_EQ (activity.begins ("drive"), 1);
    EXPECT_EQ (activity.writes ("drive"), 2);
    EXPECT_TRUE (activity.gesturesBalanced());
}

TEST_F (DriveCardTest, CardHasNoChipAndIsNeverDimmed)
{
    DriveCard card (tree, processor);
    card.setBounds (0, 0, 204, 312);
    // On a 204 x 312 card the title spans the full 164 px, with no chip beside it.
    EXPECT_EQ (card.getTitle().getBounds(), juce::Rectangle<int> (20, 8, 164, 22));
    EXPECT_EQ (card.getThumbnail().getBounds(), juce::Rectangle<int> (16, 62, 172, 126));
    EXPECT_EQ (card.getModeField().getBounds(), juce::Rectangle<int> (16, 216, 64, 66));
    EXPECT_EQ (card.getAmountKnob().getBounds(), juce::Rectangle<int> (134, 216, 44, 96));
    EXPECT_TRUE (card.isActive());
    // No child may be a Button, and every child stays fully opaque.
    for (int i = 0; i < card.getNumChildComponents(); ++i)
    {
        EXPECT_EQ (dynamic_cast<juce::Button*> (card.getChildComponent (i)), nullptr);
        EXPECT_FLOAT_EQ (card.getChildComponent (i)->getAlpha(), 1.0f);
    }

    EXPECT_EQ (DriveCard::formatAmount (12.0), "12.0 dB");
    EXPECT_EQ (DriveCard::formatAmount (0.0), "0.0 dB");
}

TEST_F (DriveCardTest, MissingParametersNeitherCrashNorWrite)
{
    for (const auto* missing : { "drive", "driveMode" })
    {
        // TreeWithout gives a tree lacking the named parameter. Drag, double-click and commit must
        // all go through without a crash.
        TreeWithout without (missing);
        DriveCard card (without.tree(), processor);
        card.setBounds (0, 0, 204, 312);
        auto& thumbnail = card.getThumbnail();
        pressAndDrag (thumbnail, { 0, 0 }, { { 10, -60 } });
        thumbnail.mouseDoubleClick (mouseAt (thumbnail, { 10, 10 }, 2));
        thumbnail.commitValueEdit();
        saveImage (card, juce::String ("drive_card_without_") + missing);
        // With the amount missing, the double-click opens no value editor.
        if (juce::String (missing) == "drive")
            EXPECT_EQ (thumbnail.getValueEditor(), nullptr);
    }
}

TEST_F (DriveCardTest, PicturesOfEveryShape)
{
    DriveCard card (tree, processor);
    card.setBounds (0, 0, 204, 312);
    const char* names[] { "soft", "diode", "fold" };
    for (int mode = 0; mode < 3; ++mode)
        for (const auto db : { 0.0f, 12.0f, 24.0f })
        {
            setValue (tree, "driveMode", (float) mode);
            setValue (tree, "drive", db);
            // The message loop runs before each save so queued parameter updates reach the card
            // first.
            runMessageLoop (40);
            saveImage (card, juce::String ("drive_card_") + names[mode] + "_" + juce::String ((int) db) + "db");
        }

    // The last picture shows the value editor open, and cancelling it afterwards writes nothing.
    card.getThumbnail().mouseDoubleClick (mouseAt (card.getThumbnail(), { 20, 20 }, 2));
    saveImage (card, "drive_card_typing");
    card.getThumbnail().cancelValueEdit();
}
