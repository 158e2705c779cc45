#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// The one way XML that comes from outside the program (a host's or the standalone program's saved
// state, the settings file, user presets) reaches the framework's parser. The parser expands the
// entities a document type declaration defines without any bound, so one entity that names
// itself recurses until the stack overflows; an external entity would make it read other files.
// No document of ours has a declaration: a text that holds one is refused unparsed, and so is a
// text that could nest deep enough to overflow the stack by its elements alone.
namespace kestrix::presets
{

// True when the text holds "<!DOCTYPE" anywhere, in any case: in a comment it would be
// harmless, but a reader that refuses it there too needs no parser of its own.
[[nodiscard]] bool hasDocumentTypeDeclaration (const juce::String& text);

// The parser also recurses once per element that holds others: a few hundred thousand nested
// elements overflow the stack as well. Each such element ends its opening tag with a ">" that
// follows no "/", and no parse can use one ">" twice, so their count bounds the depth whatever
// the text hides in quotes, comments or entities. Our documents hold a handful.
constexpr int maxClosingBrackets = 1000;

// True when the text holds more than maxClosingBrackets ">" that follow no "/".
[[nodiscard]] bool mayNestTooDeep (const juce::String& text);

// True when the text has a document type declaration or may nest too deep: what the framework's
// parser must never be given.
[[nodiscard]] bool mustNotBeParsed (const juce::String& text);

// The document element of the text; nullptr when the text must not be parsed or is not XML.
[[nodiscard]] std::unique_ptr<juce::XmlElement> parseGuardedXml (const juce::String& text);

// The XML of a block in the framework's state format ("VC2!", the text's length in four bytes,
// then the text, as juce::AudioProcessor::copyXmlToBinary writes it), read as
// juce::AudioProcessor::getXmlFromBinary reads it but through parseGuardedXml.
[[nodiscard]] std::unique_ptr<juce::XmlElement> guardedXmlFromBinary (const void* data, int sizeInBytes);

// Why guardedXmlFromBinary gives no XML for the block, in words that follow a file's name: "is
// not a saved state", "has a document type declaration", "is not text in UTF-8" or "is damaged".
[[nodiscard]] juce::String describeRefusedStateBlock (const void* data, int sizeInBytes);

} // namespace kestrix::presets
