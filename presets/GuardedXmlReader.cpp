/*
 * Stands between outside text and the framework's XML parser: refusalOf checks for a document type
 * declaration first, then measures element depth, and any refusal keeps the text away from
 * juce::parseXML. File bytes reach it through textOfFile, state blocks through textOfStateBlock
 * and then utf8Text, and every path ends in refusalOf before parsing. describeRefusedStateBlock
 * repeats guardedXmlFromBinary's steps in the same order, so that it can name the step at which a
 * block gave no XML.
 */
#include "presets/GuardedXmlReader.h"

#include "presets/CheckedText.h"
#include "presets/ElementDepth.h"

#include <optional>

namespace kestrix::presets
{
namespace
{
// "VC2!" read as a little-endian number, the framework's mark of an XML state block.
constexpr juce::uint32 xmlStateMagic = 0x21324356;
// Four bytes of mark, then four bytes of text length.
constexpr int xmlStateHeaderBytes = 8;

struct StateBlockText
{
    const char* text = nullptr;
    size_t size = 0;
};

// The text of a block in the framework's state format, without the NULs that end it: the
// framework's writer puts one after the length it writes, and blocks written by others count it
// in. Nothing when the block is no such block.
std::optional<StateBlockText> textOfStateBlock (const void* data, int sizeInBytes)
{
    // A block of exactly eight bytes has a header and no text, so it counts as no state block at
    // all.
    if (data == nullptr || sizeInBytes <= xmlStateHeaderBytes || juce::ByteOrder::littleEndianInt (data) != xmlStateMagic)
        return std::nullopt;

    // A stored length of 0, or one that reads as negative as an int, leaves the text size at 0.
    const auto textBytes = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    StateBlockText block { static_cast<const char*> (data) + xmlStateHeaderBytes, 0 };
    if (textBytes > 0)
        block.size = (size_t) juce::jmin (sizeInBytes - xmlStateHeaderBytes, textBytes);
    // Trailing NULs are dropped because the depth measure takes text without NULs; a written
    // "<a/>" whose counted length includes its NUL goes from 5 bytes to 4.
    while (block.size > 0 && block.text[block.size - 1] == 0)
        --block.size;
    return block;
}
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
    // Reached only for a value outside the enumerators.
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

    // Measured on the string's UTF-8 bytes against the default limit, maxElementDepth.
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
    // textOfFile decides which encodings count as text, and no value means none of them matched.
    const auto text = textOfFile (bytes);
    if (!text.has_value())
        return { nullptr, XmlRefusal::notText };

    if (const auto refusal = refusalOf (*text); refusal != XmlRefusal::none)
        return { nullptr, refusal };

    // parseXML may still give nullptr here, and the refusal of none then tells the caller the text
    // was parsed and was not XML.
    return { juce::parseXML (*text), XmlRefusal::none };
}

std::unique_ptr<juce::XmlElement> guardedXmlFromBinary (const void* data, int sizeInBytes)
{
    const auto block = textOfStateBlock (data, sizeInBytes);
    // An empty text is refused before any check or parse.
    if (!block.has_value() || block->size == 0)
        return nullptr;

    const auto checked = utf8Text (block->text, block->size);
    if (!checked.has_value())
        return nullptr;

    return parseGuardedXml (*checked);
}

juce::String describeRefusedStateBlock (const void* data, int sizeInBytes)
{
    const auto block = textOfStateBlock (data, sizeInBytes);
    if (!block.has_value())
        return "is not a saved state";

    const auto checked = utf8Text (block->text, block->size);
    if (!checked.has_value())
        return "is not text in UTF-8";

    if (const auto reason = describeRefusal (refusalOf (*checked)); reason.isNotEmpty())
        return reason;
    // Reached for unclear markup, which describeRefusal leaves without words, and for a text that
    // passes every check that the parser still finds no XML in.
    return "is damaged";
}

} // namespace kestrix::presets
