/*
 * Builds, on first use, the shared list of theme texts and the verdict the reader must give each:
 * accepted with the listed entries that differ from dark, or refused with a message fragment.
 * Helpers make the larger inputs: bracket runs far deeper than a recursive parse could survive,
 * and the template with every colour rewritten. The cases cover quote and escape handling around
 * deep nesting, strings left open, the alpha floor on legible tokens, and contrast minimums
 * between text and its grounds.
 */
#pragma once

#include "ui/theme/Palette.h"
#include "ui/theme/ThemeJson.h"

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

// Theme texts that once crashed the program or left the editor unreadable, with what the reader
// must make of each: a palette, or a refusal whose message names the fault. Read on import and
// stored as the custom theme at start alike.
namespace themetest
{

// One case, read by the ThemeTextTable test in ThemeJsonTest.
struct ThemeTextCase
{
    // Turned into the test name after the index; characters other than letters, digits and spaces
    // are dropped.
    std::string name;
    juce::String text;
    bool accepted;
    juce::String messagePart;                                       // refused: the message contains it
    // Pairs of a palette colour's address and the ARGB it must hold; unlisted entries must equal
    // dark's colours.
    std::vector<std::pair<juce::Colour*, juce::uint32>> colours {}; // accepted: entries that differ from "dark"
};

// Far deeper than any stack holds when parsed recursively; the text stays under the size limit.
constexpr int hostileDepth = 120000;

inline juce::String deepArrays()
{
    // The text is hostileDepth '[' followed by the same number of ']', so it is balanced and fails
    // only on depth.
    return juce::String::repeatedString ("[", hostileDepth) + juce::String::repeatedString ("]", hostileDepth);
}

// The template with every colour at alpha 0: "#0b0b0a" becomes "#000b0b0a".
inline juce::String transparentTemplate()
{
    // Each colour in the template is written as `"#` and six digits, so inserting 00 after the
    // hash gives alpha 0; the name "Custom" is not affected.
    return kestrix::ui::theme::themeTemplateText().replace ("\"#", "\"#00");
}

// The template with every colour replaced by one, given as "#RRGGBB".
inline juce::String oneColourTemplate (const juce::String& colour)
{
    auto text = kestrix::ui::theme::themeTemplateText();
    // Overwrites colour.length() characters starting at the hash, so the colour must be exactly
    // seven characters ("#RRGGBB") to replace "#0b0b0a" and nothing else. The search resumes at
    // start + 1, past the match just rewritten.
    for (auto start = text.indexOf ("\"#"); start >= 0; start = text.indexOf (start + 1, "\"#"))
        text = text.replaceSection (start + 1, colour.length(), colour);
    return text;
}

// A function-local static, so the large deep-bracket texts are built once, on the first call.
inline const std::vector<ThemeTextCase>& themeTextCases()
{
    using kestrix::ui::theme::Palette;
    // The first four cases put a quote character or an escaped backslash before a deep array, so
    // the depth check must track both quote kinds and escapes to see that nesting. The open-string
    // cases must fail to parse rather than run on. "One opaque colour" gives text.primary the
    // ground's own colour, hence 1.00:1. The two warning cases bracket the 2.9:1 minimum: #B57000
    // on #F5D6CC passes, #B87400 does not.
    static const std::vector<ThemeTextCase> cases {
        { "nesting after a single-quoted double quote", "['\"', " + deepArrays() + ", '\"']", false, "nested deeper" },
        { "nesting after a double-quoted single quote", "[\"'\", " + deepArrays() + ", \"'\"]", false, "nested deeper" },
        { "nesting after an escaped backslash in single quotes", "{ \"name\": 'a\\\\', \"x\": " + deepArrays() + " }", false, "nested deeper" },
        { "nesting after an escaped backslash in double quotes", "{ \"name\": \"a\\\\\", \"x\": " + deepArrays() + " }", false, "nested deeper" },
        { "double-quoted string left open to the end", "{ \"name\": \"" + deepArrays(), false, "does not parse" },
        { "single-quoted string left open to the end", "{ \"name\": '" + deepArrays(), false, "does not parse" },
        { "escaped quotes of both kinds keep brackets inside their strings",
          R"({ "name": "say \"[[[[[[[[[[\" 'x'", "note": 'it\'s [[[[[[[[[[ \' "y"', "bg": { "ground": "#102030" } })",
          true,
          "",
          { { &Palette::bgGround, 0xff102030 } } },
        { "transparent template", transparentTemplate(), false, "Theme colour \"bg.ground\" must be at least half opaque" },
        { "one transparent text token", R"({ "text": { "secondary": "#7FC5CDD3" } })", false, "\"text.secondary\"" },
        { "alpha 0.5 exactly on every legible token",
          R"({ "bg": { "ground": "#800B0B0A", "surface": "#80131617", "surface2": "#801C2122", "panel": "#80070808" },
               "border": { "hair": "#80556266" }, "text": { "primary": "#80F2F4E8", "secondary": "#80C5CDD3" },
               "semantic": { "warn": "#80FFB23E", "error": "#80FF5E6C" }, "control": { "text": "#80F2F4E8" } })",
          true,
          "",
          { { &Palette::bgGround, 0x800b0b0a },
            { &Palette::bgSurface, 0x80131617 },
            { &Palette::bgSurface2, 0x801c2122 },
            { &Palette::bgPanel, 0x80070808 },
            { &Palette::borderHair, 0x80556266 },
            { &Palette::textPrimary, 0x80f2f4e8 },
            { &Palette::textSecondary, 0x80c5cdd3 },
            { &Palette::semanticWarn, 0x80ffb23e },
            { &Palette::semanticError, 0x80ff5e6c },
            { &Palette::controlText, 0x80f2f4e8 } } },
        { "notice ground at alpha 0", R"({ "bg": { "surface2": "#001C2122" } })", false, "Theme colour \"bg.surface2\" must be at least half opaque" },
        { "warning colour at alpha 0", R"({ "semantic": { "warn": "#00FFB23E" } })", false, "Theme colour \"semantic.warn\" must be at least half opaque" },
        { "error colour at alpha 0", R"({ "semantic": { "error": "#00FF5E6C" } })", false, "Theme colour \"semantic.error\" must be at least half opaque" },
        { "one opaque colour for everything", oneColourTemplate ("#202020"), false, "Theme colour \"text.primary\" on \"bg.ground\" has a contrast of 1.00:1" },
        { "primary text in the ground's own colour", R"({ "text": { "primary": "#0B0B0A" } })", false, "\"text.primary\" on \"bg.ground\"" },
        { "secondary text dark on dark", R"({ "text": { "secondary": "#303436" } })", false, "\"text.secondary\" on \"bg.ground\"" },
        { "control text dark on dark", R"({ "control": { "text": "#131617" } })", false, "\"control.text\" on \"bg.ground\"" },
        { "control text in its control's fill", R"({ "control": { "fill": "#F2F4E8" } })", false, "\"control.text\" on \"control.fill\"" },
        { "light surface under light text", R"({ "bg": { "surface": "#F0F0F0" } })", false, "\"text.primary\" on \"bg.surface\"" },
        { "light panel under light text", R"({ "bg": { "panel": "#FFFFFF" } })", false, "\"text.primary\" on \"bg.panel\"" },
        { "warning text in its notice's colour", R"({ "semantic": { "warn": "#1C2122" } })", false, "\"semantic.warn\" on \"bg.surface2\"" },
        { "warning text at the lowest built-in contrast",
          R"({ "bg": { "surface2": "#F5D6CC" }, "semantic": { "warn": "#B57000" } })",
          true,
          "",
          { { &Palette::bgSurface2, 0xfff5d6cc }, { &Palette::semanticWarn, 0xffb57000 } } },
        { "warning text below the lowest built-in contrast", R"({ "bg": { "surface2": "#F5D6CC" }, "semantic": { "warn": "#B87400" } })", false, "it must be at least 2.9:1" },
        { "dark text on a light theme",
          R"({ "bg": { "ground": "#FFFFFF", "surface": "#FFFFFF", "surface2": "#DDD2B5", "panel": "#FFFFFF" },
               "text": { "primary": "#1F1B14", "secondary": "#303030" }, "semantic": { "warn": "#8C6A00" }, "control": { "fill": "#DDD2B5", "text": "#1F1B14" } })",
          true,
          "",
          { { &Palette::bgGround, 0xffffffff },
            { &Palette::bgSurface, 0xffffffff },
            { &Palette::bgSurface2, 0xffddd2b5 },
            { &Palette::bgPanel, 0xffffffff },
            { &Palette::textPrimary, 0xff1f1b14 },
            { &Palette::textSecondary, 0xff303030 },
            { &Palette::semanticWarn, 0xff8c6a00 },
            { &Palette::controlFill, 0xffddd2b5 },
            { &Palette::controlText, 0xff1f1b14 } } },
        // Judged as drawn: #303030 at half opacity on white shows as #979797, 2.92:1.
        { "half-transparent dark text fading on a light theme",
          R"({ "bg": { "ground": "#FFFFFF", "surface": "#FFFFFF", "surface2": "#DDD2B5", "panel": "#FFFFFF" },
               "text": { "primary": "#1F1B14", "secondary": "#80303030" }, "semantic": { "warn": "#8C6A00" }, "control": { "fill": "#DDD2B5", "text": "#1F1B14" } })",
          false,
          "\"text.secondary\" on \"bg.ground\"" },
        { "accent at alpha 128", R"({ "accent": { "primary": "#80FF0000" } })", true, "", { { &Palette::accentPrimary, 0x80ff0000 } } },
    };
    // The reference stays valid for the whole run; tests index it with GetParam().
    return cases;
}

} // namespace themetest
