#include "dsp/DriveStage.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <vector>

namespace kestrix::dsp
{
namespace
{
constexpr double sampleRate = 88200.0;
constexpr int period = 200; // 441 Hz: whole cycles read each harmonic without a window
constexpr int cycles = 20;
constexpr int highestHarmonic = 20;
constexpr int shapes[] = { DriveStage::softMode, DriveStage::diodeMode, DriveStage::foldMode };
constexpr const char* shapeNames[] = { "soft", "diode", "fold" };

double decibels (double gain)
{
    return 20.0 * std::log10 (std::max (gain, 1.0e-15));
}

// A sine of the peak amplitude through a drive stage as the voice plays it, times the auto
// make-up when asked, read over whole cycles after the first.
struct SineReading
{
    double rms = 0.0, fundamental = 0.0, evenHarmonics = 0.0, mean = 0.0;
    float peak = 0.0f;
    bool finite = true;
};

SineReading readSine (int mode, float driveDecibels, float amplitude, bool makeup)
{
    DriveStage stage;
    stage.prepare (sampleRate);
    stage.setModeWithoutCrossfade (mode);
    stage.setGain (DriveStage::gainForDrive (driveDecibels));
    const auto outputGain = makeup ? DriveStage::autoMakeupGain (mode, driveDecibels) : 1.0f;

    std::vector<double> output;
    for (int i = 0; i < (cycles + 1) * period; ++i)
    {
        const auto x = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * i / period);
        const auto y = stage.process (x) * outputGain;
        if (i >= period)
            output.push_back (y);
    }

    SineReading reading;
    std::vector<double> harmonics (highestHarmonic + 1);
    for (int k = 0; k <= highestHarmonic; ++k)
    {
        std::complex<double> sum;
        for (size_t n = 0; n < output.size(); ++n)
            sum += output[n] * std::polar (1.0, -juce::MathConstants<double>::twoPi * k * (double) n / period);
        harmonics[(size_t) k] = std::abs (sum) * 2.0 / (double) output.size();
    }
    for (const auto y : output)
    {
        reading.rms += y * y;
        reading.mean += y;
        reading.peak = std::max (reading.peak, (float) std::abs (y));
        reading.finite = reading.finite && std::isfinite (y);
    }
    reading.rms = std::sqrt (reading.rms / (double) output.size());
    reading.mean /= (double) output.size();
    reading.fundamental = harmonics[1];
    for (int k = 2; k <= highestHarmonic; k += 2)
        reading.evenHarmonics = std::hypot (reading.evenHarmonics, harmonics[(size_t) k]);
    return reading;
}

// A sine below every shape's knee passes the diode at the soft shape's gain, and the fold too
// wherever its slope 0.7 (6 (a - 1) + 1) is near 1 (its folds come six times faster than the
// drive, so beyond a hair of drive it plays small signals louder by design). A -30 dBFS sine lies
// below the diode's knee up to 12 dB of drive. At full drive the logarithmic diode bends below
// -40 dBFS, so that its peak stays below the soft curve's ceiling (DiodeDriveLevel holds that), and
// takes a -30 dBFS sine some 3.3 dB down where the soft curve takes it 0.5 dB down.
TEST (DriveShapes, SmallSignalsPassTheDiodeAtTheSoftShapesGain)
{
    struct Row
    {
        float driveDecibels, levelDecibels;
        double tolerance;
    };
    const Row rows[] = { { 0.0f, -30.0f, 1.5 }, { 0.5f, -30.0f, 1.5 }, { 6.0f, -30.0f, 1.5 }, { 12.0f, -30.0f, 1.5 }, { 24.0f, -50.0f, 1.5 }, { 24.0f, -30.0f, 4.0 } };
    for (const auto& row : rows)
    {
        const auto amplitude = std::pow (10.0f, row.levelDecibels / 20.0f);
        double gains[3];
        for (int s = 0; s < 3; ++s)
            gains[s] = decibels (readSine (shapes[s], row.driveDecibels, amplitude, false).rms / (amplitude / std::sqrt (2.0)));
        std::printf ("%3.0f dBFS at %4.1f dB: soft %+6.2f  diode %+6.2f  fold %+6.2f dB\n", row.levelDecibels, row.driveDecibels, gains[0], gains[1], gains[2]);
        EXPECT_NEAR (gains[1], gains[0], row.tolerance) << "diode at " << row.driveDecibels << " dB, " << row.levelDecibels << " dBFS";
        if (row.driveDecibels <= 0.5f)
            EXPECT_NEAR (gains[2], gains[0], 1.5) << "fold at " << row.driveDecibels << " dB";
    }
}

// A full-scale sine at full drive, as heard with the auto make-up: the diode is bounded and
// plays within 3 dB of the band between the soft and the fold shape.
TEST (DriveShapes, FullScaleSineAtFullDrivePlaysTheDiodeBetweenSoftAndFold)
{
    const auto soft = readSine (DriveStage::softMode, 24.0f, 1.0f, true);
    const auto diode = readSine (DriveStage::diodeMode, 24.0f, 1.0f, true);
    const auto fold = readSine (DriveStage::foldMode, 24.0f, 1.0f, true);
    std::printf ("0 dBFS at 24 dB with make-up: soft %6.2f  diode %6.2f  fold %6.2f dBFS\n", decibels (soft.rms), decibels (diode.rms), decibels (fold.rms));
    EXPECT_TRUE (diode.finite);
    EXPECT_LT (diode.peak, 1.0f);
    EXPECT_GE (decibels (diode.rms), decibels (soft.rms) - 3.0);
    EXPECT_LE (decibels (diode.rms), decibels (fold.rms) + 3.0);
}

// The 0.7 of the diode pair bends its two halves differently, which the odd soft and fold curves
// never do: even harmonics, and with them a small offset.
TEST (DriveShapes, OnlyTheDiodeMakesEvenHarmonics)
{
    for (const auto driveDecibels : { 0.5f, 6.0f, 12.0f, 24.0f })
        for (int s = 0; s < 3; ++s)
        {
            const auto reading = readSine (shapes[s], driveDecibels, 1.0f, true);
            const auto even = decibels (reading.evenHarmonics / reading.fundamental);
            std::printf ("0 dBFS at %4.1f dB, %-5s: even harmonics %7.1f dB, offset %+.2e\n", driveDecibels, shapeNames[s], even, reading.mean);
            if (shapes[s] == DriveStage::diodeMode)
                EXPECT_GT (even, -90.0) << driveDecibels << " dB";
            else
                EXPECT_LT (even, -120.0) << shapeNames[s] << " at " << driveDecibels << " dB";
        }
}

// The curve is taken from its rest point: silence stays silent, and a full-scale sine leaves an
// offset far below its level.
TEST (DriveShapes, DiodeAddsNoOffsetOfItsOwn)
{
    for (const auto driveDecibels : { 0.5f, 6.0f, 12.0f, 24.0f })
    {
        EXPECT_NEAR (readSine (DriveStage::diodeMode, driveDecibels, 0.0f, true).mean, 0.0, 1.0e-6) << driveDecibels << " dB";
        const auto loud = readSine (DriveStage::diodeMode, driveDecibels, 1.0f, true);
        EXPECT_LT (decibels (std::abs (loud.mean) / loud.rms), -36.0) << driveDecibels << " dB";
    }
}
} // namespace
} // namespace kestrix::dsp
