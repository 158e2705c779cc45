#pragma once

#include <array>
#include <limits>
#include <utility>

namespace kestrix::dsp
{

// Envelope times in seconds and the sustain level (0..1).
struct AdsrSettings
{
    float attack = 0.1f;
    float decay = 0.1f;
    float sustain = 1.0f;
    float release = 0.1f;
};

// A linear attack-decay-sustain-release envelope, ticked once per sample. Each stage moves the
// level by a fixed amount per sample, so a stage's length in samples is its time x the rate.
class Adsr
{
public:
    enum class Stage
    {
        idle = 0,
        attack,
        decay,
        sustain,
        release
    };

    // Recomputes the per-sample rates for the new rate.
    void setSampleRate (double newSampleRate) noexcept;

    // Stores times and sustain; the times act once updateRates has run, the sustain at once.
    void setSettings (const AdsrSettings& newSettings) noexcept
    {
        settings = newSettings;
        refreshMotion();
    }

    // Per-sample rates from the settings, then moves the stage on where a rate was switched off.
    void updateRates() noexcept;

    // Note-on: climbs from the current level, so a retrigger never jumps down.
    void start() noexcept;

    // Note-off: falls from the current level to 0 in exactly the release time.
    void release() noexcept;

    // Idle at level 0 at once, without a release.
    void reset() noexcept;

    // One step; returns the new level (0 while idle). Inline: every oscillator ticks its DCW
    // envelope at twice the host rate.
    float tick() noexcept
    {
        // Most ticks move the level by the stage's step and surely stay inside the stage's
        // bounds: they count down and take one addition. A tick near a bound tests it, and one
        // that would reach it, or one in a stage the level does not yet hold, takes the stage's
        // own path.
        if (--ticksSurelyInside >= 0)
        {
            level += motion.step;
            return level;
        }

        return tickNearBound();
    }

    // Two ticks in a row, the same floats; returns both levels. While both surely stay inside the
    // stage, one test of the countdown covers the two additions.
    std::pair<float, float> tickTwice() noexcept
    {
        if ((ticksSurelyInside -= 2) >= 0)
        {
            const auto first = level + motion.step;
            level = first + motion.step;
            return { first, level };
        }

        ticksSurelyInside += 2;
        const auto first = tick();
        return { first, tick() };
    }

    [[nodiscard]] float getLevel() const noexcept { return level; }
    [[nodiscard]] Stage getStage() const noexcept { return stage; }
    [[nodiscard]] bool isActive() const noexcept { return stage != Stage::idle; }
    [[nodiscard]] const AdsrSettings& getSettings() const noexcept { return settings; }

private:
    [[nodiscard]] float ratePerSample (float levelChange, float seconds) const noexcept;
    [[nodiscard]] static bool isOn (float rate) noexcept { return rate >= 0.0f; }
    void moveToStageAfterAttack() noexcept;
    float tickNearBound() noexcept;
    float tickThroughStage() noexcept;
    void refreshMotion() noexcept;
    [[nodiscard]] int countTicksSurelyInside() const noexcept;

    static constexpr float rateOff = -1.0f;
    static constexpr float infinity = std::numeric_limits<float>::infinity();

    // How the current stage moves the level in a tick that stays inside the stage: by step,
    // while the new level lies strictly between floor and ceiling. A held stage steps by -0,
    // which leaves every level as it is, and only while the level is the one it holds.
    struct Motion
    {
        float step = -0.0f;
        float floor = -infinity;
        float ceiling = infinity;
    };

    static constexpr double defaultSampleRate = 44100.0;

    Stage stage = Stage::idle;
    AdsrSettings settings;
    double sampleRate = defaultSampleRate;
    float level = 0.0f;
    float attackRate = static_cast<float> (1.0 / (0.1 * defaultSampleRate));
    float decayRate = 0.0f;
    float releaseRate = static_cast<float> (1.0 / (0.1 * defaultSampleRate));
    Motion motion;
    // How many ticks from here on certainly keep the level strictly inside the motion's bounds,
    // rounding included; below 0 the next tick tests the bounds.
    int ticksSurelyInside = 0;
};

// The envelopes that share one group of settings (for example the two oscillator DCW envelopes
// and the DCW source envelope). The engine refreshes each group once per render chunk; a group
// is rewritten only when a value changed, because rewriting rates mid-release restarts the
// remaining release time from the current level.
class AdsrGroup
{
public:
    static constexpr int maximumMembers = 4;

    void add (Adsr& envelope) noexcept;

    // Writes the settings into every member and updates their rates (a note-on does this).
    void apply (const AdsrSettings& newSettings) noexcept;

    // Applies only when a value differs from the last applied one (a NaN always differs); the
    // first refresh always applies.
    void refresh (const AdsrSettings& current) noexcept;

private:
    [[nodiscard]] bool differsFromApplied (const AdsrSettings& current) const noexcept;

    std::array<Adsr*, maximumMembers> members {};
    int numMembers = 0;
    AdsrSettings lastApplied;
    bool applied = false;
};

} // namespace kestrix::dsp
