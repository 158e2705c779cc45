#include "processor/ParameterSnapshot.h"

namespace kestrix
{

void ParameterSnapshot::bind (const std::vector<std::atomic<float>*>& rawValues, const juce::StringArray& parameterIds)
{
    jassert ((int) rawValues.size() == parameterIds.size());
    sources = rawValues;
    ids = parameterIds;
    values = std::make_unique<std::atomic<float>[]> (sources.size());
    scratch.assign (sources.size(), 0.0f);
    for (size_t i = 0; i < sources.size(); ++i)
        values[i].store (sources[i] != nullptr ? sources[i]->load() : 0.0f);
    changesAtLastTake = changes.load();
    loadsFinishedAtLastTake = loadsFinished.load();
}

const std::atomic<float>* ParameterSnapshot::find (const juce::String& id) const noexcept
{
    const int index = ids.indexOf (id);
    return index >= 0 ? &values[(size_t) index] : nullptr;
}

float ParameterSnapshot::valueAt (size_t index) const noexcept
{
    return index < size() ? values[index].load (std::memory_order_relaxed) : 0.0f;
}

// Counted after the raw value moved: a block that reads the old count copies again at the next.
void ParameterSnapshot::parameterChanged (const juce::String&, float)
{
    changes.fetch_add (1);
}

void ParameterSnapshot::beginLoad() noexcept
{
    loadsRunning.fetch_add (1);
}

void ParameterSnapshot::endLoad() noexcept
{
    // Counted as finished before it stops running: a reader that sees it no longer running also
    // sees that it finished.
    loadsFinished.fetch_add (1);
    loadsRunning.fetch_sub (1);
}

bool ParameterSnapshot::takeChanges() noexcept
{
    return takeIfNoLoadRuns (true);
}

bool ParameterSnapshot::takeLoaded() noexcept
{
    return takeIfNoLoadRuns (false);
}

void ParameterSnapshot::write (size_t index, float value) noexcept
{
    if (index < size())
        values[index].store (value, std::memory_order_relaxed);
}

// All in one sequentially consistent order: a value that a load wrote and this copy read means
// the load had begun before the read, so after the copy it either still runs or has finished,
// and both show.
bool ParameterSnapshot::takeIfNoLoadRuns (bool onlyWithoutLoadSinceLastTake) noexcept
{
    const auto changesBefore = changes.load();
    const auto finishedBefore = loadsFinished.load();
    if (loadsRunning.load() != 0 || (onlyWithoutLoadSinceLastTake && finishedBefore != loadsFinishedAtLastTake))
        return false;
    if (changesBefore == changesAtLastTake && finishedBefore == loadsFinishedAtLastTake)
        return true;

    for (size_t i = 0; i < sources.size(); ++i)
        scratch[i] = sources[i] != nullptr ? sources[i]->load() : 0.0f;

    if (loadsRunning.load() != 0 || loadsFinished.load() != finishedBefore)
        return false;

    for (size_t i = 0; i < sources.size(); ++i)
        values[i].store (scratch[i], std::memory_order_relaxed);
    changesAtLastTake = changesBefore;
    loadsFinishedAtLastTake = finishedBefore;
    return true;
}

} // namespace kestrix
