/*
 * Checks the theme JSON reader, whose rule is that a text is either applied whole over the dark
 * palette or refused whole with the palette left as it was. A table of small texts and the shared
 * ThemeTextCases (run on a small-stack thread) check that rule case by case. Fixed tests then
 * cover the alpha floor on legible tokens, the nesting and size limits, a null error pointer,
 * readThemeColour's handling of single values, file reading (size, byte-order marks, pipes, broken
 * encodings) and the template text. Every fixture derives from PaletteTest, so palette changes are
 * undone after each test.
 */
#include "ThemeTestSupport.h"
#include "ThemeTextCases.h"

#include "ui/theme/BuiltInThemes.h"
#include "ui/theme/Palette.h"
#include "ui/theme/ThemeJson.h"

#include "support/NamedPipe.h"

#include <functional>

using namespace kestrix::ui::theme;
using themetest::hex;
using themetest::opaque;

namespace
{

// A theme text is applied after a non-default theme, so that "changes nothing" and "gives the
// dark palette" can be told apart.
constexpr const char* previousTheme = "saffronStatic";

// The address of one palette colour, and the ARGB it must hold after an accepted text is applied.
struct Override
{
    juce::Colour* entry;
    juce::uint32 argb;
};

// One table row: the text, whether it must be accepted, and either a message fragment (when
// refused) or the entries that differ from dark (when accepted).
struct JsonCase
{
    const char* name;
    const char* json;
    bool accepted;
    const char* messagePart;              // refused: a text the message must contain
    std::vector<Override> overrides = {}; // accepted: the entries that differ from "dark"
};

// Rows are reached by index only, so two rows may share a name ("empty text" appears twice);
// caseName prefixes the index to keep the test names apart.
const JsonCase jsonCases[] = {
    { "empty object gives dark", "{}", true, "" },
    { "name only", R"({ "name": "Mine" })", true, "" },
    { "argb with hash", R"({ "accent": { "primary": "#80FF0000" } })", true, "", { { &Palette::accentPrimary, 0x80ff0000 } } },
    { "rgb without hash", R"({ "accent": { "primary": "FF0000" } })", true, "", { { &Palette::accentPrimary, 0xffff0000 } } },
    { "lower case", R"({ "bg": { "ground": "#0a0b0c", "surface2": "80000000" } })", true, "", { { &Palette::bgGround, 0xff0a0b0c }, { &Palette::bgSurface2, 0x80000000 } } },
    { "number as digits", R"({ "accent": { "primary": 123456 } })", true, "", { { &Palette::accentPrimary, 0xff123456 } } },
    { "source and control groups",
      R"({ "source": { "dcw2": "#010203" }, "control": { "fillActive": "#040506", "value": "#070809" } })",
      true,
      "",
      { { &Palette::sourceDcw2, 0xff010203 }, { &Palette::controlFillActive, 0xff040506 }, { &Palette::controlValue, 0xff070809 } } },
    { "group that is a string", R"({ "bg": "#FF0000", "border": { "hair": "#112233" } })", true, "", { { &Palette::borderHair, 0xff112233 } } },
    { "group that is an array", R"({ "bg": [ "#FF0000" ] })", true, "" },
    { "unknown members ignored", R"({ "bg": { "floor": "#FF0000" }, "extra": { "x": 1 } })", true, "" },
    { "brackets inside strings are no nesting", R"({ "name": "[[[[[[[[[[[[{{{{{{{{{{" })", true, "" },

    { "double hash", R"({ "accent": { "primary": "##FF0000" } })", false, "\"accent.primary\"" },
    { "three digits", R"({ "accent": { "primary": "#F00" } })", false, "\"accent.primary\"" },
    { "not hexadecimal", R"({ "text": { "secondary": "#GGGGGG" } })", false, "\"text.secondary\"" },
    { "leading blank", R"({ "bg": { "ground": " #FF0000" } })", false, "\"bg.ground\"" },
    { "empty text", R"({ "control": { "text": "" } })", false, "\"control.text\"" },
    { "number of five digits", R"({ "semantic": { "warn": 12345 } })", false, "\"semantic.warn\"" },
    { "boolean", R"({ "border": { "focus": true } })", false, "\"border.focus\"" },
    { "null", R"({ "accent": { "live": null } })", false, "\"accent.live\"" },
    { "object as colour", R"({ "source": { "key": { "r": 1 } } })", false, "\"source.key\"" },
    { "bad colour after good ones", R"({ "bg": { "ground": "#010101" }, "control": { "value": "#12345" } })", false,
      "\"control.value\"" },

    { "array root", "[1, 2]", false, "Theme JSON must be an object." },
    { "string root", "\"#FF0000\"", false, "Theme JSON must be an object." },
    { "number root", "5", false, "Theme JSON must be an object." },
    { "empty text", "", false, "Theme JSON" },
    { "truncated", R"({ "bg": { "ground": "#FF0000" )", false, "does not parse" },
    { "not JSON", "theme = dark", false, "does not parse" },
    { "nested too deep", R"({ "a": { "b": { "c": { "d": { "e": { "f": { "g": { "h": {} } } } } } } } })", false,
      "nested deeper" },
};

// Parameterised by an index into jsonCases; the PaletteTest base restores the palette after each
// row.
class ThemeJsonTable : public themetest::PaletteTest, public ::testing::WithParamInterface<size_t>
{
};

// Keeps only letters, digits and spaces, turns spaces into underscores and prefixes the index; for
// example, row 3 "rgb without hash" becomes "3_rgb_without_hash".
std::string caseName (const ::testing::TestParamInfo<size_t>& info)
{
    auto name = juce::String (jsonCases[info.param].name).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ");
    return (juce::String (info.param) + "_" + name.replaceCharacter (' ', '_')).toStdString();
}

} // namespace

TEST_P (ThemeJsonTable, IsAcceptedOrRefusedAsAWhole)
{
    const auto& c = jsonCases[GetParam()];
    // Starting from a theme other than dark lets an accepted text be seen to reset unnamed entries
    // to dark, and a refused one be seen to change nothing.
    ASSERT_TRUE (applyBuiltInTheme (previousTheme));
    const auto before = themetest::paletteSnapshot();

    // The sentinel shows whether the reader wrote to the error text; on the accepted path it must
    // still read "untouched".
    juce::String error = "untouched";
    const bool accepted = parseThemeJsonText (c.json, &error);
    ASSERT_EQ (accepted, c.accepted) << error;

    if (!accepted)
    {
        EXPECT_TRUE (error.contains (c.messagePart)) << error;
        EXPECT_EQ (themetest::paletteSnapshot(), before) << "a refused theme must leave the palette alone";
        return;
    }

    EXPECT_EQ (error, "untouched");
    // The expected palette is dark's colours with full alpha, and then each override matched to
    // its entry by address. For example, "argb with hash" expects accentPrimary 0x80ff0000 and
    // dark everywhere else.
    const auto& dark = *findBuiltInTheme ("dark");
    for (size_t i = 0; i < paletteEntries().size(); ++i)
    {
        auto expected = opaque (dark.colours[i]);
        for (const auto& o : c.overrides)
            if (o.entry == paletteEntries()[i].colour)
                expected = juce::Colour (o.argb);
        // The message names the failing token as group.key, so a mismatch points at a single
        // entry.
        EXPECT_EQ (hex (*paletteEntries()[i].colour), hex (expected)) << paletteEntries()[i].group << "." << paletteEntries()[i].key;
    }
}

// One test per row, over the index range 0 to the table size.
INSTANTIATE_TEST_SUITE_P (Cases, ThemeJsonTable, ::testing::Range<size_t> (0, std::size (jsonCases)), caseName);

namespace
{
// Runs a call on a thread whose stack is far too small for the recursive parser to go deep on:
// text that reached it past the depth cap crashes here instead of passing on a large stack.
void runOnSmallStack (std::function<void()> call)
{
    // The thread gets a 256 KiB stack, and the stored call runs on it as the body of run().
    struct Runner : juce::Thread
    {
        explicit Runner (std::function<void()> c)
            : juce::Thread ("small stack", 256 * 1024)
            , call (std::move (c))
        {
        }
        void run() override { call(); }
        std::function<void()> call;
    };

    Runner runner (std::move (call));
    ASSERT_TRUE (runner.startThread());
    // A timeout of -1 waits without limit, so the caller's locals captured by reference in the
    // call outlive its run.
    ASSERT_TRUE (runner.waitForThreadToExit (-1));
}

// Parameterised by an index into themeTextCases().
class ThemeTextTable : public themetest::PaletteTest, public ::testing::WithParamInterface<size_t>
{
};

// Same naming scheme as caseName: index, underscore, then the name reduced to letters, digits and
// underscores.
std::string themeTextCaseName (const ::testing::TestParamInfo<size_t>& info)
{
    const auto name = juce::String (themetest::themeTextCases()[info.param].name).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ");
    return (juce::String (info.param) + "_" + name.replaceCharacter (' ', '_')).toStdString();
}
} // namespace

TEST_P (ThemeTextTable, GivesAPaletteOrANamedErrorWithoutDeepRecursion)
{
    const auto& c = themetest::themeTextCases()[GetParam()];
    ASSERT_TRUE (applyBuiltInTheme (previousTheme));
    const auto before = themetest::paletteSnapshot();

    bool accepted = false;
    juce::String error;
    // accepted and error are written on the runner thread; they are read only after
    // runOnSmallStack has waited for that thread to exit.
    runOnSmallStack ([&]
                     { accepted = parseThemeJsonText (c.text, &error); });
    ASSERT_EQ (accepted, c.accepted) << error;

    if (!accepted)
    {
        EXPECT_TRUE (error.contains (c.messagePart)) << error;
        EXPECT_EQ (themetest::paletteSnapshot(), before) << "a refused theme must leave the palette alone";
        return;
    }

    // The expected palette is built by applying dark and writing each listed colour directly into
    // its entry; the parsed palette must equal it entry for entry.
    const auto parsed = themetest::paletteSnapshot();
    ASSERT_TRUE (applyBuiltInTheme ("dark"));
    for (const auto& [entry, argb] : c.colours)
        *entry = juce::Colour (argb);
    EXPECT_EQ (parsed, themetest::paletteSnapshot());
}

INSTANTIATE_TEST_SUITE_P (Cases, ThemeTextTable, ::testing::Range<size_t> (0, themetest::themeTextCases().size()), themeTextCaseName);

using ThemeJson = themetest::PaletteTest;

TEST_F (ThemeJson, ColourMessageNamesTheTokenAndSaysWhatIsWanted)
{
    juce::String error;
    // A double hash is refused, and the exact message wording is pinned, including the token name
    // in quotes.
    EXPECT_FALSE (parseThemeJsonText (R"({ "accent": { "primary": "##FF0000" } })", &error));
    EXPECT_EQ (error, "Theme colour \"accent.primary\" must be 6 or 8 hexadecimal digits after an optional \"#\".");
}

// Each entry is set alone, first at alpha 0x80 (which every token must accept) and then at 0x7f
// (which only tokens outside the legible list may accept). A refusal must carry the half-opaque
// message and leave the palette unchanged.
TEST_F (ThemeJson, OnlyTheGroundTextAndNoticeColoursMustStayHalfOpaque)
{
    // The tokens that must stay at least half opaque; any token not listed must accept alpha 0x7f.
    const juce::StringArray legible { "bg.ground", "bg.surface", "bg.surface2", "bg.panel", "border.hair",
                                      "text.primary", "text.secondary", "semantic.warn", "semantic.error", "control.text" };

    for (const auto& entry : paletteEntries())
    {
        const auto token = juce::String (entry.group) + "." + entry.key;
        SCOPED_TRACE (token);
        // Black grounds and white everything else, so that only the alpha can make a difference.
        const juce::uint32 rgb = juce::String (entry.group) == "bg" ? 0x000000 : 0xffffff;
        // Builds a one-entry theme such as { "bg": { "ground": "#7f000000" } }, with the ARGB
        // printed as eight hex digits, leading zeros kept.
        const auto themeWith = [&entry] (juce::uint32 argb)
        { return juce::String ("{ \"") + entry.group + "\": { \"" + entry.key + "\": \"#" + juce::String::toHexString (static_cast<juce::int64> (argb)).paddedLeft ('0', 8) + "\" } }"; };

        juce::String error;
        // The 0x80 case runs on whatever palette the previous entry left; it checks only this
        // entry's colour.
        EXPECT_TRUE (parseThemeJsonText (themeWith (0x80000000 | rgb), &error)) << error;
        EXPECT_EQ (hex (*entry.colour), hex (juce::Colour (0x80000000 | rgb)));

        // Reset to a known palette before the 0x7f case, so that a refusal can be compared against
        // a fresh snapshot.
        ASSERT_TRUE (applyBuiltInTheme (previousTheme));
        const auto before = themetest::paletteSnapshot();
        const bool accepted = parseThemeJsonText (themeWith (0x7f000000 | rgb), &error);
        EXPECT_EQ (accepted, !legible.contains (token)) << error;

        if (accepted)
            EXPECT_EQ (hex (*entry.colour), hex (juce::Colour (0x7f000000 | rgb)));
        else
        {
            EXPECT_EQ (error, "Theme colour \"" + token + "\" must be at least half opaque (alpha 80 or above in \"#AARRGGBB\").");
            EXPECT_EQ (themetest::paletteSnapshot(), before);
        }
    }
}

// 100 000 opening brackets must be refused by the depth check, whose message names the limit of 8.
TEST_F (ThemeJson, RefusesHostileNestingWithoutRecursing)
{
    const auto deep = juce::String::repeatedString ("[", 100000) + juce::String::repeatedString ("]", 100000);
    juce::String error;
    EXPECT_FALSE (parseThemeJsonText (deep, &error));
    EXPECT_TRUE (error.contains ("nested deeper than 8")) << error;

    // Exactly at the limit is fine as far as nesting goes (the root must still be an object).
    const auto atLimit = juce::String::repeatedString ("{\"a\":", 7) + "{}" + juce::String::repeatedString ("}", 7);
    // Seven "{\"a\":" openers plus "{}" make exactly 8 object levels; this is accepted because the
    // unknown member "a" is ignored.
    EXPECT_TRUE (parseThemeJsonText (atLimit, &error)) << error;
}

TEST_F (ThemeJson, RefusesTextOverTheSizeLimit)
{
    const auto padding = [] (int bytes)
    { return juce::String::repeatedString ("a", bytes); };
    const juce::String head = R"({ "name": ")";
    const juce::String tail = R"(", "bg": { "ground": "#010203" } })";
    // fixedBytes counts the UTF-8 bytes of head and tail, so the padding brings the total to
    // exactly maxThemeJsonBytes; the second text is one byte longer.
    const auto fixedBytes = static_cast<int> (head.getNumBytesAsUTF8() + tail.getNumBytesAsUTF8());

    const auto atLimit = head + padding (static_cast<int> (maxThemeJsonBytes) - fixedBytes) + tail;
    ASSERT_EQ (static_cast<juce::int64> (atLimit.getNumBytesAsUTF8()), maxThemeJsonBytes);
    juce::String error;
    EXPECT_TRUE (parseThemeJsonText (atLimit, &error)) << error;
    EXPECT_EQ (Palette::bgGround, opaque (0x010203));

    // Dark is applied so that a refused text leaves bgGround at dark's 0x0b0b0a, which the last
    // check expects.
    applyBuiltInTheme ("dark");
    const auto over = head + padding (static_cast<int> (maxThemeJsonBytes) - fixedBytes + 1) + tail;
    EXPECT_FALSE (parseThemeJsonText (over, &error));
    EXPECT_EQ (error, "Theme JSON is larger than 256 KiB.");
    EXPECT_EQ (Palette::bgGround, opaque (0x0b0b0a));
}

// A null error pointer is allowed, both on refusal and (through the default argument) on
// acceptance.
TEST_F (ThemeJson, ParsedValuesAreReadWithoutAnErrorText)
{
    // A parsed array root is refused by the var overload in the same way as by the text overload.
    EXPECT_FALSE (parseThemeJson (juce::var (juce::Array<juce::var> { 1 }), nullptr));
    EXPECT_FALSE (parseThemeJsonText ("{", nullptr));
    EXPECT_FALSE (parseThemeJsonText (R"({ "bg": { "ground": "#1" } })", nullptr));

    juce::var json;
    ASSERT_TRUE (juce::JSON::parse (R"({ "accent": { "ember": "#ABCDEF" } })", json).wasOk());
    EXPECT_TRUE (parseThemeJson (json));
    EXPECT_EQ (Palette::accentEmber, opaque (0xabcdef));
}

// readThemeColour writes the colour only when the group is an object and the value is 6 or 8 hex
// digits or a number. Otherwise the marker grey stays. The number 654321 gives 0xff654321: its
// decimal digits are read as hex.
TEST_F (ThemeJson, ReadThemeColourChangesOnlyOnAValidLength)
{
    juce::var json;
    ASSERT_TRUE (juce::JSON::parse (R"({ "g": { "six": "#102030", "eight": "40102030", "three": "#123", "odd": "##102030", "num": 654321 }, "s": "x" })", json).wasOk());

    const std::tuple<const char*, const char*, juce::uint32> cases[] = {
        { "g", "six", 0xff102030 },
        { "g", "eight", 0x40102030 },
        { "g", "three", 0xff777777 },
        { "g", "odd", 0xff777777 },
        { "g", "num", 0xff654321 },
        { "g", "missing", 0xff777777 },
        { "s", "six", 0xff777777 },
        { "nope", "six", 0xff777777 },
    };
    for (const auto& [group, key, expected] : cases)
    {
        // The marker 0xff777777 shows that the call left the colour unchanged.
        auto colour = opaque (0x777777);
        readThemeColour (json, group, key, colour);
        EXPECT_EQ (hex (colour), hex (juce::Colour (expected))) << group << "." << key;
    }
}

TEST_F (ThemeJson, FilesAreCheckedForSizeBeforeTheyAreRead)
{
    juce::TemporaryFile valid (".json"), large (".json");
    ASSERT_TRUE (valid.getFile().replaceWithText (R"({ "text": { "primary": "#E0F0F0" } })"));
    {
        juce::FileOutputStream out (large.getFile());
        ASSERT_TRUE (out.openedOk());
        // The file holds maxThemeJsonBytes + 1 spaces. Whitespace alone would also fail to parse,
        // so the size message proves that the size is checked before the content.
        out.writeRepeatedByte (' ', static_cast<size_t> (maxThemeJsonBytes) + 1);
    }

    ASSERT_TRUE (applyBuiltInTheme (previousTheme));
    juce::String error;
    EXPECT_TRUE (parseThemeJsonFile (valid.getFile(), &error)) << error;
    EXPECT_EQ (Palette::textPrimary, opaque (0xe0f0f0));
    // bgGround ends at dark's value rather than saffronStatic's, so a file theme is applied over
    // dark.
    EXPECT_EQ (Palette::bgGround, opaque (0x0b0b0a));

    juce::TemporaryFile withMark (".json");
    {
        const juce::String body = R"({ "text": { "primary": "#E1E2E3" } })";
        juce::FileOutputStream out (withMark.getFile());
        ASSERT_TRUE (out.openedOk());
        out.write ("\xef\xbb\xbf", 3); // UTF-8 byte-order mark, as some editors save
        // Written without a further byte-order mark or line-ending changes, so the file holds the
        // three mark bytes followed by plain UTF-8.
        out.writeText (body, false, false, nullptr);
    }
    EXPECT_TRUE (parseThemeJsonFile (withMark.getFile(), &error)) << error;
    EXPECT_EQ (Palette::textPrimary, opaque (0xe1e2e3));

    ASSERT_TRUE (applyBuiltInTheme (previousTheme));
    const auto before = themetest::paletteSnapshot();
    EXPECT_FALSE (parseThemeJsonFile (large.getFile(), &error));
    EXPECT_TRUE (error.contains ("larger than 256 KiB")) << error;
    // The error for a missing file contains the file name.
    EXPECT_FALSE (parseThemeJsonFile (valid.getFile().getSiblingFile ("no-such-theme.json"), &error));
    EXPECT_TRUE (error.contains ("no-such-theme.json")) << error;

    // A named pipe would keep the reader waiting for a writer.
    const testsupport::NamedPipe pipe (valid.getFile().getSiblingFile ("pipe-" + juce::Uuid().toString() + ".json"));
    ASSERT_TRUE (pipe.exists());
    EXPECT_TRUE (pipe.readsWithoutWaiting ([&]
                                           { EXPECT_FALSE (parseThemeJsonFile (pipe.file, &error)); }));
    EXPECT_TRUE (error.endsWith ("is not a regular file.")) << error;
    EXPECT_EQ (themetest::paletteSnapshot(), before);
}

// A theme someone sent that is not text: the reader's walk over the nesting, and the JSON parser,
// would step past the end of a string made of a sequence cut short. It is refused, saying why,
// and the palette stays; UTF-16 with its byte-order mark reads.
TEST_F (ThemeJson, FilesThatAreNoTextAreRefusedAndUtf16WithItsMarkReads)
{
    const std::string body = R"({ "text": { "primary": "#E4E5E6" } })";
    // Adds the byte-order mark, then each ASCII character with a zero high byte: '{' becomes "{\0"
    // little-endian or "\0{" big-endian.
    const auto utf16 = [&] (bool bigEndian)
    {
        std::string bytes = bigEndian ? "\xfe\xff" : "\xff\xfe";
        for (const auto c : body)
            bytes += bigEndian ? std::string ({ '\0', c }) : std::string ({ c, '\0' });
        return bytes;
    };
    juce::TemporaryFile theme (".json");
    const auto write = [&] (const std::string& bytes)
    { return theme.getFile().replaceWithData (bytes.data(), bytes.size()); };

    // Both byte orders must read and set text.primary to 0xe4e5e6.
    for (const auto bigEndian : { false, true })
    {
        ASSERT_TRUE (applyBuiltInTheme (previousTheme));
        ASSERT_TRUE (write (utf16 (bigEndian)));
        juce::String error;
        EXPECT_TRUE (parseThemeJsonFile (theme.getFile(), &error)) << error;
        EXPECT_EQ (Palette::textPrimary, opaque (0xe4e5e6));
    }

    ASSERT_TRUE (applyBuiltInTheme (previousTheme));
    const auto before = themetest::paletteSnapshot();
    // Each text must be refused with the encoding message. The UTF-16 case drops the mark's two
    // bytes, and the NUL case appends a single zero byte to valid JSON.
    const std::pair<const char*, std::string> broken[] {
        { "a sequence cut short at the end", body + "\xe2\x82" },
        { "a sequence cut short inside a string", R"({ "name": "a)"
                                                  "\xe2\x82"
                                                  R"(", "text": { "primary": "#E4E5E6" } })" },
        { "a lone FF byte at the end", body + "\xff" },
        { "an overlong form", R"({ "name": ")"
                              "\xc0\xa2"
                              R"(" })" },
        { "UTF-16 without a byte-order mark", utf16 (false).substr (2) },
        { "a NUL byte", body + std::string (1, '\0') },
    };
    for (const auto& [name, bytes] : broken)
    {
        SCOPED_TRACE (name);
        ASSERT_TRUE (write (bytes));
        juce::String error;
        EXPECT_FALSE (parseThemeJsonFile (theme.getFile(), &error));
        EXPECT_TRUE (error.endsWith ("is not text in UTF-8, or in UTF-16 with a byte-order mark.")) << error;
        EXPECT_EQ (themetest::paletteSnapshot(), before);
    }
}

// The template is pinned byte for byte: CRLF line ends, 10 lines, no trailing newline, and colours
// in palette order. Applying it must reproduce the dark palette.
TEST_F (ThemeJson, TemplateIsTheDarkThemeByteForByte)
{
    const juce::String expected =
        "{\r\n"
        "  \"name\": \"Custom\",\r\n"
        "  \"bg\": { \"ground\": \"#0b0b0a\", \"surface\": \"#131617\", \"surface2\": \"#1c2122\", \"panel\": \"#070808\" },\r\n"
        "  \"border\": { \"hair\": \"#556266\", \"focus\": \"#d7ff37\" },\r\n"
        "  \"text\": { \"primary\": \"#f2f4e8\", \"secondary\": \"#c5cdd3\", \"tertiary\": \"#97a4ad\", \"disabled\": \"#586264\" },\r\n"
        "  \"accent\": { \"primary\": \"#c8f500\", \"primaryText\": \"#edff77\", \"hero\": \"#d7ff37\", \"selection\": \"#1a2700\", \"modRing\": \"#55b9ff\", \"ember\": \"#ff7a1a\", \"live\": \"#ff3c77\" },\r\n"
        "  \"semantic\": { \"warn\": \"#ffb23e\", \"error\": \"#ff5e6c\" },\r\n"
        "  \"source\": { \"velocity\": \"#f2f4e8\", \"key\": \"#a8b2be\", \"modwheel\": \"#39d4ff\", \"aftertouch\": \"#ff6ac1\", \"lfo1\": \"#c8f500\", \"dcw1\": \"#7ab8ff\", \"dcw2\": \"#b98cff\" },\r\n"
        "  \"control\": { \"fill\": \"#1c2122\", \"fillActive\": \"#263032\", \"border\": \"#7a898e\", \"borderHover\": \"#c8f500\", \"text\": \"#f2f4e8\", \"value\": \"#c8f500\" }\r\n"
        "}";

    const auto text = themeTemplateText();
    EXPECT_EQ (text.toStdString(), expected.toStdString());
    EXPECT_EQ (juce::StringArray::fromLines (text).size(), 10);
    EXPECT_FALSE (text.endsWith ("\n"));
    EXPECT_STREQ (themeTemplateFileName, "custom-theme-template.json");

    // A theme other than dark is applied first, so the final match cannot come from the palette
    // already in place.
    ASSERT_TRUE (applyBuiltInTheme ("vaporDaydream"));
    juce::String error;
    ASSERT_TRUE (parseThemeJsonText (text, &error)) << error;
    const auto fromTemplate = themetest::paletteSnapshot();
    ASSERT_TRUE (applyBuiltInTheme ("dark"));
    EXPECT_EQ (fromTemplate, themetest::paletteSnapshot());
}
