#pragma once

#include <array>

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

    // Stores times and sustain; they act once updateRates has run.
    void setSettings (const AdsrSettings& newSettings) noexcept { settings = newSettings; }

    // Per-sample rates from the settings, then moves the stage on where a rate was switched off.
    void updateRates() noexcept;

    // Note-on: climbs from the current level, so a retrigger never jumps down.
    void start() noexcept;

    // Note-off: falls from the current level to 0 in exactly the release time.
    void release() noexcept;

    // One step; returns the new level (0 while idle). Inline: every oscillator ticks its DCW
    // envelope at twice the host rate.
    float tick() noexcept;

    [[nodiscard]] float getLevel() const noexcept { return level; }
    [[nodiscard]] Stage getStage() const noexcept { return stage; }
    [[nodiscard]] bool isActive() const noexcept { return stage != Stage::idle; }
    [[nodiscard]] const AdsrSettings& getSettings() const noexcept { return settings; }

private:
    [[nodiscard]] float ratePerSample (float levelChange, float seconds) const noexcept;
    [[nodiscard]] static bool isOn (float rate) noexcept { return rate >= 0.0f; }
    void moveToStageAfterAttack() noexcept;

    static constexpr float rateOff = -1.0f;
    static constexpr double defaultSampleRate = 44100.0;

    Stage stage = Stage::idle;
    AdsrSettings settings;
    double sampleRate = defaultSampleRate;
    float level = 0.0f;
    float attackRate = static_cast<float> (1.0 / (0.1 * defaultSampleRate));
    float decayRate = 0.0f;
    float releaseRate = static_cast<float> (1.0 / (0.1 * defaultSampleRate));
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

inline float Adsr::tick() noexcept
{
    // A held note spends most of its samples in the sustain: tested first, before the switch.
    if (stage == Stage::sustain)
    {
        level = settings.sustain;
        return level;
    }

    switch (stage)
    {
        case Stage::idle:
            return 0.0f;

        case Stage::attack:
            level += attackRate;
            if (level >= 1.0f)
            {
                level = 1.0f;
                moveToStageAfterAttack();
            }
            break;

        case Stage::decay:
            level -= decayRate;
            if (settings.sustain >= level)
            {
                level = settings.sustain;
                stage = Stage::sustain;
            }
            break;

        case Stage::sustain:
            level = settings.sustain;
            break;

        case Stage::release:
            level -= releaseRate;
            if (level <= 0.0f)
            {
                level = 0.0f;
                stage = Stage::idle;
            }
            break;
    }

    return level;
}

} // namespace kestrix::dsp
