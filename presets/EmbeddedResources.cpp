#include "presets/EmbeddedResources.h"

#include <BinaryData.h>

#include <cstdint>
#include <cstring>

namespace kestrix::presets
{
namespace
{
// Bytes 10xxxxxx continue a multi-byte UTF-8 sequence.
bool isContinuationByte (unsigned char byte) noexcept
{
    return (byte & 0xC0u) == 0x80u;
}

// Lead bytes of multi-byte UTF-8 sequences: the bits that mark them, the sequence length and
// the smallest code point that length may carry (anything smaller is an overlong form).
struct LeadByte
{
    unsigned char mask, pattern;
    int length;
    std::uint32_t minimum;
};

constexpr LeadByte leadBytes[] = { { 0xE0, 0xC0, 2, 0x80 }, { 0xF0, 0xE0, 3, 0x800 }, { 0xF8, 0xF0, 4, 0x10000 } };

// Length of the UTF-8 sequence that starts at data[0], or 0 when it is malformed, overlong,
// a surrogate or beyond U+10FFFF (RFC 3629, section 4).
int validSequenceLength (const unsigned char* data, int available) noexcept
{
    const auto lead = data[0];
    if (lead < 0x80u)
        return 1;

    const LeadByte* kind = nullptr;
    for (const auto& candidate : leadBytes)
        if ((lead & candidate.mask) == candidate.pattern)
            kind = &candidate;
    if (kind == nullptr)
        return 0;

    const int length = kind->length;
    std::uint32_t codePoint = lead & static_cast<unsigned char> (~kind->mask);
    if (length > available)
        return 0;

    for (int i = 1; i < length; ++i)
    {
        if (!isContinuationByte (data[i]))
            return 0;
        codePoint = (codePoint << 6) | (data[i] & 0x3Fu);
    }

    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    return (codePoint < kind->minimum || surrogate || codePoint > 0x10FFFF) ? 0 : length;
}
} // namespace

int resourceNameHash (const char* resourceName) noexcept
{
    std::uint32_t hash = 0; // unsigned, so that the wrap-around is defined
    for (auto* c = resourceName; *c != 0; ++c)
        hash = 31u * hash + static_cast<std::uint32_t> (static_cast<std::int32_t> (static_cast<signed char> (*c)));
    return static_cast<int> (hash);
}

const char* getNamedResource (const char* resourceName, int& dataSizeInBytes) noexcept
{
    dataSizeInBytes = 0;
    if (resourceName == nullptr || *resourceName == 0)
        return nullptr;

    const auto wanted = resourceNameHash (resourceName);
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const char* candidate = BinaryData::namedResourceList[i];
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

bool isUtf8Text (const char* data, int size) noexcept
{
    if (data == nullptr || size < 0)
        return false;

    const auto* bytes = reinterpret_cast<const unsigned char*> (data);
    for (int i = 0; i < size;)
    {
        if (bytes[i] == 0)
            return false;
        const int length = validSequenceLength (bytes + i, size - i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::unique_ptr<juce::XmlElement> parseEmbeddedXml (const char* data, int size)
{
    if (data == nullptr || size <= 0 || !isUtf8Text (data, size))
        return nullptr;

    return juce::parseXML (juce::String::fromUTF8 (data, size));
}

} // namespace kestrix::presets
