#include "presets/GuardedXmlReader.h"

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

} // namespace kestrix::presets
