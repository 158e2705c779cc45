/*
 * Table tests for two text helpers. shortSourceLabel matches known source names regardless of case
 * and surrounding whitespace. It turns any other name into upper case with all whitespace removed.
 * formatTime shows rounded milliseconds below one second and seconds with the requested decimals
 * from one second up.
 */
#include "editor/matrix/SourceLabels.h"

#include <gtest/gtest.h>

#include <limits>

using namespace kestrix::ui::matrix;

TEST (SourceLabels, ShortLabels)
{
    const std::pair<const char*, const char*> rows[] = {
        { "off", "OFF" },
        { "velocity", "VEL" },
        { "key", "KEY" },
        { "mod wheel", "MW" },
        { "Mod Wheel", "MW" },
        { "aftertouch", "AT" },
        { " lfo 1 ", "LFO1" },
        { "dcw env osc 1", "DCW1" },
        { "dcw env osc 2", "DCW2" },
        { "filter env", "FENV" },
        { "amp env", "AENV" },
        { "note random", "NRND" },
        { "smooth random", "SRND" },
        { "beat phase", "BEAT" },
        { "\tModWheel\n", "MODWHEEL" },
        { "some  new source", "SOMENEWSOURCE" },
        { "", "" },
    };
    for (const auto& [name, label] : rows)
        EXPECT_EQ (shortSourceLabel (name), juce::String (label)) << "\"" << name << "\"";
}

TEST (SourceLabels, TimeReadouts)
{
    struct Row
    {
        double seconds;
        int decimals;
        const char* text;
    };
    // 0.9996 s rounds to "1000ms" rather than "1.0s", so the unit is chosen from the value before
    // rounding. 12.5 s with 0 decimals gives "13s". NaN and infinity both come out as "0ms".
    const Row rows[] = {
        { 0.25, 1, "250ms" },
        { 0.0004, 1, "0ms" },
        { 0.0, 1, "0ms" },
        { 0.9996, 1, "1000ms" },
        { 1.0, 1, "1.0s" },
        { 1.34, 1, "1.3s" },
        { 1.34, 2, "1.34s" },
        { 12.5, 0, "13s" },
        { -0.02, 1, "-20ms" },
        { std::numeric_limits<double>::quiet_NaN(), 1, "0ms" },
        { std::numeric_limits<double>::infinity(), 1, "0ms" },
    };
    for (const auto& row : rows)
        EXPECT_EQ (formatTime (row.seconds, row.decimals), juce::String (row.text)) << row.seconds << " s, " << row.decimals;
}
