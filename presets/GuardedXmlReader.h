#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// The one way XML that comes from outside the program (a host's or the standalone program's saved
// state, the settings file, user presets) reaches the framework's parser. Its bytes must be text
// (see CheckedText.h). The parser expands the entities a document type declaration defines
// without any bound, so one entity that names itself recurses until the stack overflows; an
// external entity would make it read other files. No document of ours has a declaration: a text
// that holds one is refused unparsed, and so is a text whose elements nest deep enough to
// overflow the stack by themselves (see ElementDepth.h).
namespace kestrix::presets
{

// Why a text is not handed to the parser.
enum class XmlRefusal
{
    none,
    notText,                 // the bytes are no text in the encodings read
    documentTypeDeclaration, // "<!DOCTYPE" anywhere
    nestsTooDeeply,          // more elements open at once than maxElementDepth
    unclearMarkup            // markup the depth measure cannot follow: no XML of ours
};

// What follows a file's name in a message to the user ("... nests elements too deeply"); empty
// for none and for unclear markup, which the caller names as not being its kind of document.
[[nodiscard]] juce::String describeRefusal (XmlRefusal refusal);

// True when the text holds "<!DOCTYPE" anywhere, in any case: in a comment it would be
// harmless, but a reader that refuses it there too needs no parser of its own.
[[nodiscard]] bool hasDocumentTypeDeclaration (const juce::String& text);

// Why the text must not be parsed; none when it may be.
[[nodiscard]] XmlRefusal refusalOf (const juce::String& text);

// True when the text has a refusal: what the framework's parser must never be given.
[[nodiscard]] bool mustNotBeParsed (const juce::String& text);

// The document element of the text; nullptr when the text must not be parsed or is not XML.
[[nodiscard]] std::unique_ptr<juce::XmlElement> parseGuardedXml (const juce::String& text);

// A file's bytes read as XML: the document element, or nullptr with the refusal (none when the
// text was parsed and is no XML). Text as CheckedText's textOfFile reads it.
struct GuardedXml
{
    std::unique_ptr<juce::XmlElement> document;
    XmlRefusal refusal = XmlRefusal::none;
};
[[nodiscard]] GuardedXml parseGuardedXmlFile (const juce::MemoryBlock& bytes);

// The XML of a block in the framework's state format ("VC2!", the text's length in four bytes,
// then the text in UTF-8, as juce::AudioProcessor::copyXmlToBinary writes it, with or without a
// final NUL), read as juce::AudioProcessor::getXmlFromBinary reads it but through parseGuardedXml.
// A text that is not UTF-8 throughout is refused.
[[nodiscard]] std::unique_ptr<juce::XmlElement> guardedXmlFromBinary (const void* data, int sizeInBytes);

// Why guardedXmlFromBinary gives no XML for the block, in words that follow a file's name: "is
// not a saved state", "is not text in UTF-8", a refusal of describeRefusal ("nests elements too
// deeply" ...) or "is damaged".
[[nodiscard]] juce::String describeRefusedStateBlock (const void* data, int sizeInBytes);

} // namespace kestrix::presets
