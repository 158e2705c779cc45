/*
 * Checks the audio activity readout against timed samples of the processor's block count. update
 * takes the count and a time in milliseconds and answers whether audio is running. The sequences
 * expect running once the count moves, or from the first sample if it starts above zero, and
 * silence once the count has stood still for a full second; a count that wraps around still counts
 * as movement. Each sequence starts from a fresh AudioActivity, so no state carries over.
 */
#include "ui/chrome/AudioActivity.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using kestrix::ui::widgets::AudioActivity;

namespace
{

// One sample of the processor's block count at a time (ms), and what the readout should say.
struct Sample
{
    std::uint32_t blocks;
    double milliseconds;
    bool running;
};

struct Sequence
{
    const char* label;
    std::vector<Sample> samples;
};

// With the count standing at 41 since 100 ms, 1099 ms is 999 ms of stillness and still running,
// while 1100 ms makes a full 1000 ms and reads silent.
const std::vector<Sequence> sequences {
    { "no block ever: nothing runs, however long",
      { { 0, 0.0, false }, { 0, 50.0, false }, { 0, 5000.0, false } } },
    { "blocks arriving at every tick",
      { { 10, 0.0, true }, { 12, 50.0, true }, { 15, 100.0, true }, { 17, 150.0, true } } },
    { "the first block after a start with no device",
      { { 0, 0.0, false }, { 0, 2000.0, false }, { 1, 2050.0, true }, { 3, 2100.0, true } } },
    { "blocks stop: still running just under a second later, not at a second",
      { { 40, 0.0, true }, { 41, 100.0, true }, { 41, 1099.0, true }, { 41, 1100.0, false }, { 41, 9000.0, false } } },
    { "blocks come back by themselves",
      { { 40, 0.0, true }, { 40, 1500.0, false }, { 41, 1550.0, true }, { 42, 1600.0, true } } },
    { "large blocks, a few a second, keep it running",
      { { 5, 0.0, true }, { 5, 150.0, true }, { 6, 190.0, true }, { 6, 370.0, true }, { 7, 380.0, true } } },
    { "a message thread held up for seconds is no silence when blocks moved meanwhile",
      { { 100, 0.0, true }, { 400, 6000.0, true }, { 401, 6050.0, true } } },
    { "the count wrapping around still moves",
      { { 0xffffffffu, 0.0, true }, { 0u, 50.0, true }, { 0u, 1049.0, true }, { 0u, 1051.0, false } } },
    { "opened while a count stands from earlier blocks: one second's grace, then silence",
      { { 77, 0.0, true }, { 77, 999.0, true }, { 77, 1000.0, false } } },
};

} // namespace

TEST (AudioActivity, FollowsTheBlockCountOverTime)
{
    for (const auto& sequence : sequences)
    {
        AudioActivity activity;
        int step = 0;
        for (const auto& sample : sequence.samples)
        {
            EXPECT_EQ (activity.update (sample.blocks, sample.milliseconds), sample.running)
                << sequence.label << ", sample " << step << " (" << sample.blocks << " blocks at " << sample.milliseconds << " ms)";
            ++step;
        }
    }
}
