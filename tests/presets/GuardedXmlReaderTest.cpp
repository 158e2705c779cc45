/*
 * Tests the guarded XML reader that stands before the framework's parser, whether the input
 * arrives as text, as preset-file bytes or as a host state block. Each test feeds the same input
 * through refusalOf, parseGuardedXml, parseGuardedXmlFile (which returns the document together
 * with a refusal) and guardedXmlFromBinary, and expects them to agree. Accepted input must parse
 * to a tree equivalent to what juce::parseXML or getXmlFromBinary produce. The refusals covered
 * are document type declarations, bytes that are not text, nesting beyond maxElementDepth, and
 * markup that the parser reads differently from how it looks, including text after an instruction
 * that the parser never finishes.
 */
#include "presets/GuardedXmlReader.h"

#include "presets/ElementDepth.h"

#include "support/HostileXml.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
using namespace kestrix::presets;

TEST (GuardedXmlReader, RefusesEveryDocumentWithADeclarationAsTextAsAFileAndAsAStateBlock)
{
    // Each hostile document must be refused on all four paths, and the file path must name the
    // declaration as the reason.
    for (const auto& document : testsupport::hostileXmlDocuments ("PARAMS", "UISTATE", "presetName"))
    {
        SCOPED_TRACE (document.name);
        EXPECT_TRUE (hasDocumentTypeDeclaration (document.text()));
        EXPECT_EQ (refusalOf (document.text()), XmlRefusal::documentTypeDeclaration);
        EXPECT_EQ (parseGuardedXml (document.text()), nullptr);

        const auto file = parseGuardedXmlFile (document.bytes);
        EXPECT_EQ (file.document, nullptr);
        EXPECT_EQ (file.refusal, XmlRefusal::documentTypeDeclaration);

        // Wrapping the same bytes as a state block exercises the binary entry point, which reports
        // only null and no reason.
        const auto block = testsupport::xmlStateBlock (document.bytes);
        EXPECT_EQ (guardedXmlFromBinary (block.getData(), (int) block.getSize()), nullptr);
    }
}

// Each document would read well as the bytes a lax decoder makes of it; the framework's strings
// would step past the end of a sequence cut short.
TEST (GuardedXmlReader, RefusesBytesThatAreNoTextAsAFileAndAsAStateBlock)
{
    // Held by value so the UTF-16 document can be added for the state-block loop alone.
    auto documents = testsupport::brokenEncodingDocuments ("PARAMS", "UISTATE", "presetName");
    for (const auto& document : documents)
    {
        SCOPED_TRACE (document.name);
        const auto file = parseGuardedXmlFile (document.bytes);
        EXPECT_EQ (file.document, nullptr);
        EXPECT_EQ (file.refusal, XmlRefusal::notText);
        // Files may be UTF-16 with a byte-order mark, which is why that encoding only joins the
        // list below, where a state block must refuse it.
        EXPECT_EQ (describeRefusal (file.refusal), "is not text in UTF-8, or in UTF-16 with a byte-order mark");
    }

    // A state's text is UTF-8 alone.
    documents.push_back ({ "UTF-16 text with a byte-order mark", testsupport::utf16LittleEndian ("<PARAMS><UISTATE presetName=\"a\"/></PARAMS>", { 0xff, 0xfe }) });
    for (const auto& document : documents)
    {
        SCOPED_TRACE (document.name);
        const auto block = testsupport::xmlStateBlock (document.bytes);
        EXPECT_EQ (guardedXmlFromBinary (block.getData(), (int) block.getSize()), nullptr);
    }
}

TEST (GuardedXmlReader, ReadsDocumentsWithoutADeclarationAsTheFrameworkDoes)
{
    // None of these may be refused: an empty root, a declaration, character and entity references,
    // the word DOCTYPE inside a value, and an undeclared entity, whose outcome is whatever the
    // framework gives.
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
        // Null-or-not is compared first, so a document the framework rejects must be rejected too,
        // not only accepted ones matched.
        ASSERT_EQ (parsed == nullptr, expected == nullptr);
        if (parsed != nullptr)
            EXPECT_TRUE (parsed->isEquivalentTo (expected.get(), false));
    }
}

// Nested deep enough, elements alone overflow the stack in the parser's recursion.
TEST (GuardedXmlReader, RefusesDocumentsNestedDeeperThanTheLimitAndReadsEverythingUpToIt)
{
    // `depth` elements, each inside the last, with `inside` in each and `innermost` in the last.
    // An element with children of its own, or with a closing tag, is one level deeper than its
    // parent while it is read; a self-closing one opens nothing.
    const auto nested = [] (int depth, const juce::String& inside = {}, const juce::String& innermost = {})
    {
        // Depth 1 adds nothing past PARAMS; depth 3 gives <PARAMS>i<a x="2">i<a
        // x="3">i…</a></a></PARAMS>, where i is inside, three levels in all.
        juce::String text ("<PARAMS>" + inside);
        for (int level = 2; level <= depth; ++level)
            text << "<a x=\"" << level << "\">" << inside;
        text << innermost;
        for (int level = 2; level <= depth; ++level)
            text << "</a>";
        return text + "</PARAMS>";
    };
    // Twenty self-closing PARAMs add no depth, while each of the twenty with closing tags adds one
    // level while it is read.
    const auto selfClosing = juce::String::repeatedString ("<PARAM id=\"drive\" value=\"0.5\"/>", 20);
    const auto closed = juce::String::repeatedString ("<PARAM id=\"drive\" value=\"0.5\"></PARAM>", 20);
    // Each of these holds 500 "<a>" that are not tags, so a measure that counted them would refuse
    // documents that are at the limit.
    const auto comment = "<!-- " + juce::String::repeatedString ("<a>", 500) + " -->";
    const auto cdata = "<![CDATA[" + juce::String::repeatedString ("<a>", 500) + "]]>";
    const auto instruction = "<?note " + juce::String::repeatedString ("<a>", 500) + "?>";
    // Single-quoted '>>' and escaped '>' in values must not be taken for the end of the tag.
    const auto quotedTags = "<b q=\"" + juce::String::repeatedString ("<a>", 500) + "\" r='>>' s=\"a&gt;b&amp;c&#62;&#x3E;&unknown;\"/>";
    // References to '<' and '>' in text must not count as tags once decoded.
    const auto text = juce::String ("x &lt;a&gt; &#60;a&#62; y");

    struct Case
    {
        const char* name;
        juce::String text;
        XmlRefusal refusal;
    };
    // Closed elements add a level: placed in each element at maxElementDepth - 1 they reach the
    // limit exactly, while placed innermost at maxElementDepth they go one over.
    const Case cases[] {
        { "at the limit", nested (maxElementDepth), XmlRefusal::none },
        { "just under the limit", nested (maxElementDepth - 1), XmlRefusal::none },
        { "just over the limit", nested (maxElementDepth + 1), XmlRefusal::nestsTooDeeply },
        { "at the limit, self-closing elements in each", nested (maxElementDepth, selfClosing), XmlRefusal::none },
        { "at the limit, self-closing elements innermost", nested (maxElementDepth, {}, "<c/><c />" + selfClosing), XmlRefusal::none },
        { "at the limit, closed elements in each", nested (maxElementDepth - 1, closed), XmlRefusal::none },
        { "at the limit, comments holding tags in each", nested (maxElementDepth, comment), XmlRefusal::none },
        { "at the limit, CDATA holding tags in each", nested (maxElementDepth, cdata), XmlRefusal::none },
        { "at the limit, instructions holding tags in each", nested (maxElementDepth, instruction), XmlRefusal::none },
        { "at the limit, values holding tags and > in each", nested (maxElementDepth, quotedTags), XmlRefusal::none },
        { "at the limit, references in the text of each", nested (maxElementDepth, text), XmlRefusal::none },
        { "over the limit, self-closing elements in each", nested (maxElementDepth + 1, selfClosing), XmlRefusal::nestsTooDeeply },
        { "over the limit, closed elements innermost", nested (maxElementDepth, {}, closed), XmlRefusal::nestsTooDeeply },
        { "over the limit, comments holding tags in each", nested (maxElementDepth + 1, comment), XmlRefusal::nestsTooDeeply },
        { "over the limit, values holding tags and > in each", nested (maxElementDepth + 1, quotedTags), XmlRefusal::nestsTooDeeply },
        { "elements 300000 deep", testsupport::deeplyNestedXml ("PARAMS"), XmlRefusal::nestsTooDeeply },
        { "never closed", "<PARAMS>" + juce::String::repeatedString ("<a>", 300000), XmlRefusal::nestsTooDeeply },
        { "thousands side by side, self-closing", "<PARAMS>" + juce::String::repeatedString (selfClosing, 1000) + "</PARAMS>", XmlRefusal::none },
        { "thousands side by side, closed", "<PARAMS>" + juce::String::repeatedString (closed, 1000) + "</PARAMS>", XmlRefusal::none },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case must give the same answer from refusalOf, from the text parser, from a state
        // block and from file bytes.
        EXPECT_EQ (refusalOf (c.text), c.refusal);
        const auto parsed = parseGuardedXml (c.text);
        EXPECT_EQ (parsed == nullptr, c.refusal != XmlRefusal::none);
        if (parsed != nullptr)
            EXPECT_TRUE (parsed->isEquivalentTo (juce::parseXML (c.text).get(), false));

        const auto block = testsupport::xmlStateBlock (c.text);
        EXPECT_EQ (guardedXmlFromBinary (block.getData(), (int) block.getSize()) == nullptr, c.refusal != XmlRefusal::none);
        EXPECT_EQ (parseGuardedXmlFile (testsupport::utf8Bytes (c.text)).refusal, c.refusal);
    }
    EXPECT_EQ (describeRefusal (XmlRefusal::nestsTooDeeply), "nests elements too deeply");
}

// Markup that the parser reads otherwise than the markup around it suggests: each hides, from a
// reader that takes the text at its word, elements nested far deeper than the parser's stack
// allows; or makes the parser step past the end of the text. Each is refused unparsed.
TEST (GuardedXmlReader, RefusesMarkupThatHidesElementsFromTheMeasure)
{
    // 300000 nested opening tags, far past the limit; each case hides them behind a construct that
    // a literal reading takes as a comment, CDATA, value or reference.
    const auto deep = juce::String::repeatedString ("<a>", 300000);
    struct Case
    {
        const char* name;
        juce::String text;
    };
    // The refusal is unclearMarkup rather than nestsTooDeeply in every case, including the
    // hexadecimal reference at the end of the text, which carries no deep tags at all.
    const Case cases[] {
        { "a reference name running into a comment", "<PARAMS>&<!-- ;" + deep + "--></PARAMS>" },
        { "a reference name running into CDATA", "<PARAMS>&<![CDATA[;" + deep + "]]></PARAMS>" },
        { "a reference name running into an instruction", "<PARAMS>&<? ;" + deep + "?></PARAMS>" },
        { "a reference name running into a value", "<PARAMS>&<b x=\";" + deep + "\"/></PARAMS>" },
        { "tags inside a reference name, which the parser parses again", "<PARAMS>&" + deep + ";</PARAMS>" },
        { "a reference in a value running past its quote", "<PARAMS><b x=\"&\" ;\">" + deep + "\"/></PARAMS>" },
        { "a hexadecimal reference stepping over its quote", "<PARAMS><b x=\"&#x\" y=\">" + deep + "\"/></PARAMS>" },
        { "a decimal reference swallowing its quote", "<PARAMS><b x=\"&#1\">" + deep + "\"/></PARAMS>" },
        { "a hexadecimal reference at the end of the text", "<PARAMS><b x=\"&#x" },
        { "a value without quotes", "<PARAMS><b x=1 y=\">" + deep + "\"/></PARAMS>" },
        { "a comment inside a tag", "<PARAMS><b <!-- x=\" -->" + deep + "\"/></PARAMS>" },
        { "a name beyond ASCII before a value", juce::String::fromUTF8 ("<PARAMS><b \xc2\xb7=\"") + deep + "\"/></PARAMS>" },
        { "a slash inside a tag", "<PARAMS><b / x=\"" + deep + "\"/></PARAMS>" },
        { "white space before a tag name", "<PARAMS>< b x=\"" + deep + "\"/></PARAMS>" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (refusalOf (c.text), XmlRefusal::unclearMarkup);
        EXPECT_EQ (parseGuardedXml (c.text), nullptr);
        const auto block = testsupport::xmlStateBlock (c.text);
        EXPECT_EQ (guardedXmlFromBinary (block.getData(), (int) block.getSize()), nullptr);
    }
}

// After a processing instruction between children, the parser reads text by stepping back over
// the instruction, stops at it again and never gets further: the program or its host would hang.
// An instruction followed by markup reads.
TEST (GuardedXmlReader, RefusesTextAfterAnInstructionWhichTheParserNeverFinishes)
{
    // Small documents, so the instruction followed by text or a reference is the only thing that
    // can be refused; elements, closing tags, CDATA and text after a comment still read.
    struct Case
    {
        const char* name;
        const char* text;
        XmlRefusal refusal;
    };
    const Case cases[] {
        { "text after an instruction", "<PARAMS><?x?>t</PARAMS>", XmlRefusal::unclearMarkup },
        { "a reference after an instruction", "<PARAMS><?x?>&amp;</PARAMS>", XmlRefusal::unclearMarkup },
        { "text after white space, an instruction and a comment", "<PARAMS> <?x?> <!-- c --> t</PARAMS>", XmlRefusal::unclearMarkup },
        { "text before and after an instruction", "<PARAMS>s<?x?>t</PARAMS>", XmlRefusal::unclearMarkup },
        { "text after an instruction, deeper", "<PARAMS><a><b><?x?>t</b></a></PARAMS>", XmlRefusal::unclearMarkup },
        { "an element after an instruction", "<PARAMS><?x?><PARAM id=\"a\" value=\"1\"/></PARAMS>", XmlRefusal::none },
        { "a closing tag after an instruction", "<PARAMS><a>t<?x?></a></PARAMS>", XmlRefusal::none },
        { "CDATA after an instruction", "<PARAMS><a><?x?><![CDATA[t]]></a></PARAMS>", XmlRefusal::none },
        { "text after a comment", "<PARAMS><a><!-- c -->t</a></PARAMS>", XmlRefusal::none },
        { "instructions before the document element", "<?xml version=\"1.0\"?><?x?>\n<PARAMS/>", XmlRefusal::none },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // ASSERT because the paths below hand accepted text to the parser, which would hang on a
        // text the guard wrongly lets through.
        ASSERT_EQ (refusalOf (c.text), c.refusal);
        const auto block = testsupport::xmlStateBlock (c.text);
        EXPECT_EQ (guardedXmlFromBinary (block.getData(), (int) block.getSize()) == nullptr, c.refusal != XmlRefusal::none);
        EXPECT_EQ (parseGuardedXmlFile (testsupport::utf8Bytes (c.text)).refusal, c.refusal);
    }
}

TEST (GuardedXmlReader, DecodesStateBlocksAsTheFrameworkDoes)
{
    juce::XmlElement state ("PARAMS");
    state.createNewChildElement ("UISTATE")->setAttribute ("presetName", "kept");
    juce::MemoryBlock written;
    // copyXmlToBinary writes the framework's own block format, the reference the guarded reader
    // must decode alike.
    juce::AudioProcessor::copyXmlToBinary (state, written);

    const auto read = guardedXmlFromBinary (written.getData(), (int) written.getSize());
    ASSERT_NE (read, nullptr);
    EXPECT_TRUE (read->isEquivalentTo (&state, false));

    // Cut short, of another format, with no length or a length beyond the block.
    const char foreign[] = "VC1!\x05\0\0\0<a/>";
    const char noLength[] = "VC2!\0\0\0\0<a/>";
    const char longLength[] = "VC2!\xff\xff\0\0<a/>";
    // sizeof minus one drops each literal's terminating zero, so the block ends right after
    // "<a/>"; the header-alone case keeps only the written block's first 8 bytes.
    const std::vector<std::pair<const char*, juce::MemoryBlock>> blocks {
        { "the header alone", juce::MemoryBlock (written.getData(), 8) },
        { "another mark", juce::MemoryBlock (foreign, sizeof (foreign) - 1) },
        { "no length", juce::MemoryBlock (noLength, sizeof (noLength) - 1) },
        { "a length beyond the block", juce::MemoryBlock (longLength, sizeof (longLength) - 1) },
    };
    for (const auto& [name, block] : blocks)
    {
        SCOPED_TRACE (name);
        // The framework's own decoding decides the expected outcome for each damaged block, so the
        // guard may accept neither more nor less.
        const auto expected = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        const auto guarded = guardedXmlFromBinary (block.getData(), (int) block.getSize());
        ASSERT_EQ (guarded == nullptr, expected == nullptr);
        if (guarded != nullptr)
            EXPECT_TRUE (guarded->isEquivalentTo (expected.get(), false));
    }
    // A null pointer is refused even with a nonzero size.
    EXPECT_EQ (guardedXmlFromBinary (nullptr, 100), nullptr);
}

} // namespace
