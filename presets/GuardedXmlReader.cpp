#include "presets/GuardedXmlReader.h"

#include "presets/EmbeddedResources.h"

#include <cstring>

namespace kestrix::presets
{
namespace
{
// "VC2!" read as a little-endian number, the framework's mark of an XML state block.
constexpr juce::uint32 xmlStateMagic = 0x21324356;
constexpr int xmlStateHeaderBytes = 8;
} // namespace

bool hasDocumentTypeDeclaration (const juce::String& text)
{
    return text.containsIgnoreCase ("<!DOCTYPE");
}

bool mayNestTooDeep (const juce::String& text)
{
    int brackets = 0;
    juce::juce_wchar previous = 0;
    for (const auto c : text)
    {
        if (c == '>' && previous != '/' && ++brackets > maxClosingBrackets)
            return true;
        previous = c;
    }
    return false;
}

bool mustNotBeParsed (const juce::String& text)
{
    return hasDocumentTypeDeclaration (text) || mayNestTooDeep (text);
}

std::unique_ptr<juce::XmlElement> parseGuardedXml (const juce::String& text)
{
    if (mustNotBeParsed (text))
        return nullptr;

    return juce::parseXML (text);
}

std::unique_ptr<juce::XmlElement> guardedXmlFromBinary (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= xmlStateHeaderBytes || juce::ByteOrder::littleEndianInt (data) != xmlStateMagic)
        return nullptr;

    const auto textBytes = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (textBytes <= 0)
        return nullptr;

    const auto* text = static_cast<const char*> (data) + xmlStateHeaderBytes;
    return parseGuardedXml (juce::String::fromUTF8 (text, juce::jmin (sizeInBytes - xmlStateHeaderBytes, textBytes)));
}

juce::String describeRefusedStateBlock (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= xmlStateHeaderBytes || juce::ByteOrder::littleEndianInt (data) != xmlStateMagic)
        return "is not a saved state";

    const auto textBytes = juce::jmin (sizeInBytes - xmlStateHeaderBytes, (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));
    if (textBytes <= 0)
        return "is damaged";

    // The framework writes the text with its terminating NUL, which the text ends at.
    const auto* text = static_cast<const char*> (data) + xmlStateHeaderBytes;
    const auto length = (int) ::strnlen (text, (size_t) textBytes);
    if (!isUtf8Text (text, length))
        return "is not text in UTF-8";
    if (hasDocumentTypeDeclaration (juce::String::fromUTF8 (text, length)))
        return "has a document type declaration";
    return "is damaged";
}

} // namespace kestrix::presets
