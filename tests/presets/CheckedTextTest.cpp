/*
 * Tests three text checks. isUtf8Text tells whether a byte range is well-formed UTF-8 containing
 * no NUL. textOfFile decodes a file's bytes as UTF-8 (with an optional mark) or as UTF-16 carrying
 * its byte-order mark, and gives nullopt for anything else. utf8Text returns a String only for
 * valid UTF-8 and keeps every byte. Each table row pairs raw bytes with the expected outcome, and
 * the row's label identifies it in failure output.
 */
#include "presets/CheckedText.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrix::presets
{
namespace
{
struct TextCase
{
    const char* label;
    std::string bytes;
    bool isText;
};

TEST (CheckedText, Utf8TextCheckRejectsWhatTheParserMustNotSee)
{
    // The rejected rows cover each way a sequence can be malformed: a continuation byte with no
    // lead, a lead cut off by the end or by ASCII, an overlong form, an encoded surrogate, a value
    // past U+10FFFF, a byte that can never lead, and an embedded NUL. That NUL survives only
    // because the string is built with an explicit length of 9.
    const TextCase cases[] = {
        { "ascii", "<a/>", true },
        { "middle dot", "BASS \xc2\xb7 SUB", true },
        { "four-byte character", "\xf0\x9f\x8e\xb9", true },
        { "empty", "", true },
        { "NUL inside", std::string ("<a/>\0<b/>", 9), false },
        { "lone continuation byte", "a\x80"
                                    "b",
          false },
        { "truncated sequence at the end", "a\xc2", false },
        { "lead byte without continuation", "\xe2"
                                            "ab",
          false },
        { "overlong slash", "\xc0\xaf", false },
        { "surrogate", "\xed\xa0\x80", false },
        { "beyond U+10FFFF", "\xf4\x90\x80\x80", false },
        { "invalid lead byte", "\xff", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isUtf8Text (c.bytes.data(), static_cast<int> (c.bytes.size())), c.isText) << c.label;

    // A null pointer is rejected, while the empty but non-null row above is accepted.
    EXPECT_FALSE (isUtf8Text (nullptr, 0));
}

// A file's text: what decodes, and what a walk over a string made of it would run past.
TEST (CheckedText, FileTextIsUtf8OrUtf16WithItsMarkAndNothingElse)
{
    struct Case
    {
        const char* label;
        std::string bytes;
        std::optional<juce::String> text;
    };
    const auto utf8 = [] (const char* text)
    { return juce::String::fromUTF8 (text); };
    // Rows with zero bytes pass explicit lengths so those bytes are kept. In the big-endian row,
    // the surrogate pair D83C DFB9 must decode to the same character as the four-byte UTF-8
    // sequence F0 9F 8E B9.
    const Case cases[] = {
        { "UTF-8", "<a b=\"\xc3\xa9\"/>", utf8 ("<a b=\"\xc3\xa9\"/>") },
        { "UTF-8 with its mark", "\xef\xbb\xbf<a/>", utf8 ("<a/>") },
        { "UTF-16 little-endian with its mark", std::string ("\xff\xfe<\0a\0/\0>\0\xe9\0", 12), utf8 ("<a/>\xc3\xa9") },
        { "UTF-16 big-endian with its mark", std::string ("\xfe\xff\0<\0a\0/\0>\xd8\x3c\xdf\xb9", 14), utf8 ("<a/>\xf0\x9f\x8e\xb9") },
        { "empty", "", juce::String() },
        { "a sequence cut short at the end", "<a/>\xe2\x82", std::nullopt },
        { "a lone FF byte", "<a/>\xff", std::nullopt },
        { "a mark and a sequence cut short", "\xef\xbb\xbf<a/>\xc3", std::nullopt },
        { "UTF-16 without a mark", std::string ("<\0a\0/\0>\0", 8), std::nullopt },
        { "UTF-16 cut in a code unit", std::string ("\xff\xfe<\0a", 5), std::nullopt },
        { "UTF-16 with a lone surrogate", std::string ("\xff\xfe<\0\x00\xd8", 6), std::nullopt },
        { "UTF-16 with a NUL character", std::string ("\xff\xfe<\0\0\0", 6), std::nullopt },
        { "an overlong form", "<a b=\"\xc0\xbc\"/>", std::nullopt },
        { "a NUL byte", std::string ("<a/>\0", 5), std::nullopt },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto text = textOfFile (juce::MemoryBlock (c.bytes.data(), c.bytes.size()));
        // If presence differs, the test stops here, so the dereference below only runs when both
        // sides hold a value.
        ASSERT_EQ (text.has_value(), c.text.has_value());
        if (text.has_value())
            EXPECT_EQ (*text, *c.text);
    }
}

TEST (CheckedText, Utf8TextKeepsEveryByteOfGoodTextAndRefusesTheRest)
{
    // Four bytes: 'a', the two-byte middle dot, then 'z'.
    EXPECT_EQ (utf8Text ("a\xc2\xb7z", 4), juce::String::fromUTF8 ("a\xc2\xb7z"));
    EXPECT_EQ (utf8Text ("", 0), juce::String());
    EXPECT_EQ (utf8Text ("a\xc2", 2), std::nullopt);
    // A byte-order mark is no part of a state's text, but no harm either.
    EXPECT_EQ (utf8Text ("\xef\xbb\xbf<a/>", 7), juce::String::fromUTF8 ("\xef\xbb\xbf<a/>"));
}

} // namespace
} // namespace kestrix::presets
