#include "presets/GuardedXmlReader.h"

#include "support/HostileXml.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
using namespace kestrix::presets;

TEST (GuardedXmlReader, RefusesEveryDocumentWithADeclarationAsTextAndAsAStateBlock)
{
    for (const auto& document : testsupport::hostileXmlDocuments ("PARAMS", "UISTATE", "presetName"))
    {
        SCOPED_TRACE (document.name);
        EXPECT_TRUE (hasDocumentTypeDeclaration (document.text));
        EXPECT_EQ (parseGuardedXml (document.text), nullptr);

        const auto block = testsupport::xmlStateBlock (document.text);
        EXPECT_EQ (guardedXmlFromBinary (block.getData(), (int) block.getSize()), nullptr);
    }
}

TEST (GuardedXmlReader, ReadsDocumentsWithoutADeclarationAsTheFrameworkDoes)
{
    const char* documents[] {
        "<PARAMS/>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PARAMS><PARAM id=\"drive\" value=\"0.5\"/></PARAMS>",
        "<PARAMS><UISTATE presetName=\"Tom &amp; Jerry &lt;3 &#x263A; &#65;\"/></PARAMS>",
        "<PARAMS><UISTATE presetName=\"DOCTYPE without its bracket\"/></PARAMS>",
        "<PARAMS><UISTATE presetName=\"&undeclared;\"/></PARAMS>",
    };

    for (const auto* text : documents)
    {
        SCOPED_TRACE (text);
        const auto expected = juce::parseXML (text);
        const auto parsed = parseGuardedXml (text);
        ASSERT_EQ (parsed == nullptr, expected == nullptr);
        if (parsed != nullptr)
            EXPECT_TRUE (parsed->isEquivalentTo (expected.get(), false));
    }
}

// Nested deep enough, elements alone overflow the stack in the parser's recursion, however the
// text tries to hide the tags' ends from a count.
TEST (GuardedXmlReader, RefusesDocumentsThatMayNestDeeperThanOursAndReadsWideOnes)
{
    const auto nested = [] (const juce::String& open, const juce::String& close, int depth)
    { return "<PARAMS>" + juce::String::repeatedString (open, depth) + juce::String::repeatedString (close, depth) + "</PARAMS>"; };

    const std::pair<const char*, juce::String> deep[] {
        { "elements in elements", nested ("<a>", "</a>", 300000) },
        { "never closed", nested ("<a>", "", 300000) },
        { "an empty-element end in a quote", nested ("<a x=\"/>\">", "</a>", 2000) },
        { "tags inside an unknown entity, which the parser parses again", "<PARAMS>&" + juce::String::repeatedString ("<a>", 2000) + ";</PARAMS>" },
    };
    for (const auto& [name, text] : deep)
    {
        SCOPED_TRACE (name);
        EXPECT_TRUE (mayNestTooDeep (text));
        EXPECT_EQ (parseGuardedXml (text), nullptr);
        const auto block = testsupport::xmlStateBlock (text);
        EXPECT_EQ (guardedXmlFromBinary (block.getData(), (int) block.getSize()), nullptr);
    }

    // Thousands of keys or parameters side by side, empty or with their own closing tags.
    const auto wide = "<PARAMS>" + juce::String::repeatedString ("<PARAM id=\"drive\" value=\"0.5\"/>", 20000) + "</PARAMS>";
    const auto written = "<PARAMS>" + juce::String::repeatedString ("<PARAM id=\"drive\" value=\"0.5\"></PARAM>", 300) + "</PARAMS>";
    for (const auto& text : { wide, written })
    {
        const auto parsed = parseGuardedXml (text);
        ASSERT_NE (parsed, nullptr);
        EXPECT_GE (parsed->getNumChildElements(), 300);
    }
}

TEST (GuardedXmlReader, DecodesStateBlocksAsTheFrameworkDoes)
{
    juce::XmlElement state ("PARAMS");
    state.createNewChildElement ("UISTATE")->setAttribute ("presetName", "kept");
    juce::MemoryBlock written;
    juce::AudioProcessor::copyXmlToBinary (state, written);

    const auto read = guardedXmlFromBinary (written.getData(), (int) written.getSize());
    ASSERT_NE (read, nullptr);
    EXPECT_TRUE (read->isEquivalentTo (&state, false));

    // Cut short, of another format, with no length or a length beyond the block.
    const char foreign[] = "VC1!\x05\0\0\0<a/>";
    const char noLength[] = "VC2!\0\0\0\0<a/>";
    const char longLength[] = "VC2!\xff\xff\0\0<a/>";
    const std::vector<std::pair<const char*, juce::MemoryBlock>> blocks {
        { "the header alone", juce::MemoryBlock (written.getData(), 8) },
        { "another mark", juce::MemoryBlock (foreign, sizeof (foreign) - 1) },
        { "no length", juce::MemoryBlock (noLength, sizeof (noLength) - 1) },
        { "a length beyond the block", juce::MemoryBlock (longLength, sizeof (longLength) - 1) },
    };
    for (const auto& [name, block] : blocks)
    {
        SCOPED_TRACE (name);
        const auto expected = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        const auto guarded = guardedXmlFromBinary (block.getData(), (int) block.getSize());
        ASSERT_EQ (guarded == nullptr, expected == nullptr);
        if (guarded != nullptr)
            EXPECT_TRUE (guarded->isEquivalentTo (expected.get(), false));
    }
    EXPECT_EQ (guardedXmlFromBinary (nullptr, 100), nullptr);
}

} // namespace
