#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace kestrix::presets
{

// Hash of a resource name: h = 31 h + c over its bytes taken as signed chars, wrapping in 32 bits.
[[nodiscard]] int resourceNameHash (const char* resourceName) noexcept;

// The bytes of the embedded resource with this exact name, and their count; nullptr and 0 when
// the name is null, empty or names no resource. A name whose hash merely collides with a
// resource's is not that resource. Read-only; any thread.
[[nodiscard]] const char* getNamedResource (const char* resourceName, int& dataSizeInBytes) noexcept;

// Every embedded resource name, in the generator's order.
[[nodiscard]] juce::StringArray embeddedResourceNames();

// Parses embedded bytes as an XML document; nullptr when they are empty, not UTF-8 text or not XML.
[[nodiscard]] std::unique_ptr<juce::XmlElement> parseEmbeddedXml (const char* data, int size);

} // namespace kestrix::presets
