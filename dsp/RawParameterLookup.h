#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

namespace kestrix::dsp
{

// Finds a parameter's raw value by id, or null when there is no such parameter. Units that read
// parameters take one of these when they are bound, so they never see the parameter tree: the
// engine passes a lookup over its tree, a test one over plain atomics.
using RawParameterLookup = std::function<const std::atomic<float>*(const juce::String& parameterId)>;

// A bound raw value, or the fallback when the parameter does not exist.
[[nodiscard]] inline float readRawValue (const std::atomic<float>* rawValue, float fallback) noexcept
{
    return rawValue != nullptr ? rawValue->load (std::memory_order_relaxed) : fallback;
}

} // namespace kestrix::dsp
