#include "presets/CheckedText.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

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

// UTF-16 code units in the given byte order as text; nothing for an odd number of bytes, a
// surrogate without its partner or a NUL character.
std::optional<juce::String> decodeUtf16 (const juce::uint8* bytes, size_t size, bool bigEndian)
{
    if (size % 2 != 0)
        return std::nullopt;

    const auto unitAt = [bytes, bigEndian] (size_t i)
    {
        return bigEndian ? (juce::uint32) ((bytes[i] << 8) | bytes[i + 1]) : (juce::uint32) ((bytes[i + 1] << 8) | bytes[i]);
    };
    const auto isHighSurrogate = [] (juce::uint32 unit)
    { return unit >= 0xd800 && unit < 0xdc00; };
    const auto isLowSurrogate = [] (juce::uint32 unit)
    { return unit >= 0xdc00 && unit < 0xe000; };

    std::vector<juce::juce_wchar> characters;
    characters.reserve (size / 2 + 1);

    for (size_t i = 0; i < size; i += 2)
    {
        auto c = unitAt (i);
        if (isHighSurrogate (c) && i + 2 < size && isLowSurrogate (unitAt (i + 2)))
        {
            i += 2;
            c = 0x10000 + ((c - 0xd800) << 10) + (unitAt (i) - 0xdc00);
        }
        else if (c == 0 || isHighSurrogate (c) || isLowSurrogate (c))
        {
            return std::nullopt;
        }
        characters.push_back ((juce::juce_wchar) c);
    }

    characters.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (characters.data()));
}

bool startsWithBytes (const juce::MemoryBlock& data, std::initializer_list<juce::uint8> mark)
{
    return data.getSize() >= mark.size() && std::equal (mark.begin(), mark.end(), static_cast<const juce::uint8*> (data.getData()));
}
} // namespace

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

std::optional<juce::String> utf8Text (const void* data, size_t size)
{
    if (size == 0)
        return juce::String();

    const auto* text = static_cast<const char*> (data);
    if (size > (size_t) std::numeric_limits<int>::max() || !isUtf8Text (text, (int) size))
        return std::nullopt;

    return juce::String::fromUTF8 (text, (int) size);
}

std::optional<juce::String> textOfFile (const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const juce::uint8*> (bytes.getData());
    if (startsWithBytes (bytes, { 0xff, 0xfe }))
        return decodeUtf16 (data + 2, bytes.getSize() - 2, false);
    if (startsWithBytes (bytes, { 0xfe, 0xff }))
        return decodeUtf16 (data + 2, bytes.getSize() - 2, true);

    const size_t markSize = startsWithBytes (bytes, { 0xef, 0xbb, 0xbf }) ? 3 : 0;
    return utf8Text (data + markSize, bytes.getSize() - markSize);
}

} // namespace kestrix::presets
