/*
 * Finds embedded resources by exact name in the generated resource list, lists every name, and
 * parses embedded bytes as XML once they pass the UTF-8 check.
 */
#include "presets/EmbeddedResources.h"

#include "presets/CheckedText.h"

#include <BinaryData.h>

#include <cstdint>
#include <cstring>

namespace kestrix::presets
{

int resourceNameHash (const char* resourceName) noexcept
{
    std::uint32_t hash = 0; // unsigned, so that the wrap-around is defined
    // Each byte is sign-extended through signed char, so bytes above 127 add negative amounts; for
    // "ab" the hash is 31 × 97 + 98 = 3105.
    for (auto* c = resourceName; *c != 0; ++c)
        hash = 31u * hash + static_cast<std::uint32_t> (static_cast<std::int32_t> (static_cast<signed char> (*c)));
    return static_cast<int> (hash);
}

const char* getNamedResource (const char* resourceName, int& dataSizeInBytes) noexcept
{
    // Zeroed first, so every nullptr return also reports a size of 0.
    dataSizeInBytes = 0;
    if (resourceName == nullptr || *resourceName == 0)
        return nullptr;

    const auto wanted = resourceNameHash (resourceName);
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const char* candidate = BinaryData::namedResourceList[i];
        // The hash rules most candidates out cheaply, and strcmp then decides, so a name that only
        // collides never matches.
        if (resourceNameHash (candidate) == wanted && std::strcmp (candidate, resourceName) == 0)
            return BinaryData::getNamedResource (candidate, dataSizeInBytes);
    }
    return nullptr;
}

juce::StringArray embeddedResourceNames()
{
    juce::StringArray names;
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        names.add (BinaryData::namedResourceList[i]);
    return names;
}

std::unique_ptr<juce::XmlElement> parseEmbeddedXml (const char* data, int size)
{
    if (data == nullptr || size <= 0 || !isUtf8Text (data, size))
        return nullptr;

    return juce::parseXML (juce::String::fromUTF8 (data, size));
}

} // namespace kestrix::presets
