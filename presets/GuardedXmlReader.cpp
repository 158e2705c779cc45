#include "presets/GuardedXmlReader.h"

#include "presets/CheckedText.h"
#include "presets/ElementDepth.h"

namespace kestrix::presets
{
namespace
{
// "VC2!" read as a little-endian number, the framework's mark of an XML state block.
constexpr juce::uint32 xmlStateMagic = 0x21324356;
constexpr int xmlStateHeaderBytes = 8;
} // namespace

juce::String describeRefusal (XmlRefusal refusal)
{
    switch (refusal)
    {
        case XmlRefusal::notText: return "is not text in UTF-8, or in UTF-16 with a byte-order mark";
        case XmlRefusal::documentTypeDeclaration: return "has a document type declaration";
        case XmlRefusal::nestsTooDeeply: return "nests elements too deeply";
        case XmlRefusal::none:
        case XmlRefusal::unclearMarkup: return {};
    }
    return {};
}

bool hasDocumentTypeDeclaration (const juce::String& text)
{
    return text.containsIgnoreCase ("<!DOCTYPE");
}

XmlRefusal refusalOf (const juce::String& text)
{
    if (hasDocumentTypeDeclaration (text))
        return XmlRefusal::documentTypeDeclaration;

    switch (measureElementDepth (text.toRawUTF8(), text.getNumBytesAsUTF8()))
    {
        case ElementDepth::withinLimit: return XmlRefusal::none;
        case ElementDepth::tooDeep: return XmlRefusal::nestsTooDeeply;
        case ElementDepth::unclear: return XmlRefusal::unclearMarkup;
    }
    return XmlRefusal::unclearMarkup;
}

bool mustNotBeParsed (const juce::String& text)
{
    return refusalOf (text) != XmlRefusal::none;
}

std::unique_ptr<juce::XmlElement> parseGuardedXml (const juce::String& text)
{
    if (mustNotBeParsed (text))
        return nullptr;

    return juce::parseXML (text);
}

GuardedXml parseGuardedXmlFile (const juce::MemoryBlock& bytes)
{
    const auto text = textOfFile (bytes);
    if (!text.has_value())
        return { nullptr, XmlRefusal::notText };

    if (const auto refusal = refusalOf (*text); refusal != XmlRefusal::none)
        return { nullptr, refusal };

    return { juce::parseXML (*text), XmlRefusal::none };
}

std::unique_ptr<juce::XmlElement> guardedXmlFromBinary (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= xmlStateHeaderBytes || juce::ByteOrder::littleEndianInt (data) != xmlStateMagic)
        return nullptr;

    const auto textBytes = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (textBytes <= 0)
        return nullptr;

    // The framework's writer ends the text with a NUL after its length; blocks written by others
    // count it in.
    const auto* text = static_cast<const char*> (data) + xmlStateHeaderBytes;
    auto size = (size_t) juce::jmin (sizeInBytes - xmlStateHeaderBytes, textBytes);
    while (size > 0 && text[size - 1] == 0)
        --size;

    const auto checked = utf8Text (text, size);
    if (!checked.has_value())
        return nullptr;

    return parseGuardedXml (*checked);
}

} // namespace kestrix::presets
