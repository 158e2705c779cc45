#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace kestrix
{

// The parameter values the audio thread renders with: its own copy of every raw value, taken at
// the start of each block. Installing a preset or a state replaces the raw values one by one on
// another thread; the copy is never taken while that runs, so a block sees the whole old set or
// the whole new one and never a mix.
//
// An installer brackets its work with a ScopedLoad. The audio thread takes the copy without
// waiting: it reads the load counters around the copy and keeps the copy only when no load ran
// meanwhile, in the manner of a sequence lock whose reader never retries. As a listener of every
// parameter it counts the changes, so a block in which nothing moved copies nothing.
class ParameterSnapshot : public juce::AudioProcessorValueTreeState::Listener
{
public:
    // Message thread, before any block: one value per raw value, in the same order, taken now.
    // Allocates.
    void bind (const std::vector<std::atomic<float>*>& rawValues, const juce::StringArray& ids);

    // The copied value of a parameter, or null when no parameter has that id. For binding.
    [[nodiscard]] const std::atomic<float>* find (const juce::String& id) const noexcept;
    [[nodiscard]] float valueAt (size_t index) const noexcept;
    [[nodiscard]] size_t size() const noexcept { return sources.size(); }

    // Any thread that installs a whole parameter set.
    void beginLoad() noexcept;
    void endLoad() noexcept;

    // A load for the life of the object: however the installation ends, a throw included, the
    // load ends with it and the audio thread takes the values that were installed.
    class [[nodiscard]] ScopedLoad
    {
    public:
        explicit ScopedLoad (ParameterSnapshot& snapshotToLoad) noexcept
            : snapshot (snapshotToLoad)
        {
            snapshot.beginLoad();
        }
        ~ScopedLoad() { snapshot.endLoad(); }

    private:
        ParameterSnapshot& snapshot;

        JUCE_DECLARE_NON_COPYABLE (ScopedLoad)
    };

    // Audio thread. Takes the values that ordinary changes (controls, automation) moved; false,
    // taking nothing, when a load ran or runs since the last take.
    [[nodiscard]] bool takeChanges() noexcept;
    // Audio thread. Takes every value once a load has finished; false, taking nothing, while one
    // still runs.
    [[nodiscard]] bool takeLoaded() noexcept;
    // Audio thread: a value the audio thread itself moved (a learned controller).
    void write (size_t index, float value) noexcept;

    // Any thread, after a raw value moved.
    void parameterChanged (const juce::String& parameterId, float newValue) override;

private:
    [[nodiscard]] bool takeIfNoLoadRuns (bool onlyWithoutLoadSinceLastTake) noexcept;

    std::vector<std::atomic<float>*> sources;
    juce::StringArray ids;
    std::unique_ptr<std::atomic<float>[]> values;
    std::vector<float> scratch;

    std::atomic<uint64_t> changes { 0 };
    std::atomic<int> loadsRunning { 0 };
    std::atomic<uint64_t> loadsFinished { 0 };
    uint64_t changesAtLastTake = 0, loadsFinishedAtLastTake = 0; // audio thread
};

} // namespace kestrix
