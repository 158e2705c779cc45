#pragma once

#include <cstdint>

namespace kestrix::ui::widgets
{

// Whether audio runs, judged from the processor's count of processed blocks as the editor's
// timer samples it: audio runs while the count moved within the last second. A count that never
// moved from zero means no block has run yet. A message thread held up for a while is no
// silence: the count has moved by the time the next sample comes.
class AudioActivity
{
public:
    // About a second: far longer than any block (8192 samples at 44.1 kHz last 0.19 s), short
    // enough that a user who hears nothing is told soon.
    static constexpr double silenceMilliseconds = 1000.0;

    // Takes a sample of the count at the time nowMilliseconds (any monotonic clock) and says
    // whether audio runs.
    bool update (std::uint32_t blockCount, double nowMilliseconds) noexcept
    {
        if (!sampled)
        {
            sampled = true;
            lastCount = blockCount;
            lastMove = nowMilliseconds;
            everMoved = blockCount != 0;
        }
        else if (blockCount != lastCount)
        {
            lastCount = blockCount;
            lastMove = nowMilliseconds;
            everMoved = true;
        }

        return everMoved && nowMilliseconds - lastMove < silenceMilliseconds;
    }

private:
    bool sampled = false;
    bool everMoved = false;
    std::uint32_t lastCount = 0;
    double lastMove = 0.0;
};

} // namespace kestrix::ui::widgets
