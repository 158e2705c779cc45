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

struct ThemeTextCase
{
    std::string name;
    juce::String text;
    bool accepted;
    juce::String messagePart;                                      // refused: the message contains it
    std::vector<std::pair<juce::Colour*, juce::uint32>> colours {}; // accepted: entries that differ from "dark"
};

// Far deeper than any stack holds when parsed recursively; the text stays under the size limit.
constexpr int hostileDepth = 120000;

inline juce::String deepArrays()
{
    return juce::String::repeatedString ("[", hostileDepth) + juce::String::repeatedString ("]", hostileDepth);
}

// The template with every colour at alpha 0: "#0b0b0a" becomes "#000b0b0a".
inline juce::String transparentTemplate()
{
    return kestrix::ui::theme::themeTemplateText().replace ("\"#", "\"#00");
}

inline const std::vector<ThemeTextCase>& themeTextCases()
{
    using kestrix::ui::theme::Palette;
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
          R"({ "bg": { "ground": "#800B0B0A", "surface": "#80131617", "panel": "#80070808" }, "border": { "hair": "#80556266" },
               "text": { "primary": "#80F2F4E8", "secondary": "#80C5CDD3" }, "control": { "text": "#80F2F4E8" } })",
          true,
          "",
          { { &Palette::bgGround, 0x800b0b0a },
            { &Palette::bgSurface, 0x80131617 },
            { &Palette::bgPanel, 0x80070808 },
            { &Palette::borderHair, 0x80556266 },
            { &Palette::textPrimary, 0x80f2f4e8 },
            { &Palette::textSecondary, 0x80c5cdd3 },
            { &Palette::controlText, 0x80f2f4e8 } } },
        { "accent at alpha 128", R"({ "accent": { "primary": "#80FF0000" } })", true, "", { { &Palette::accentPrimary, 0x80ff0000 } } },
    };
    return cases;
}

} // namespace themetest
