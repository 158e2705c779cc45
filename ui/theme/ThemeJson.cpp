#include "ui/theme/ThemeJson.h"

#include "presets/CheckedText.h"
#include "ui/files/RegularFileReader.h"
#include "ui/theme/BuiltInThemes.h"
#include "ui/theme/Palette.h"
#include "ui/theme/ThemeLegibility.h"

namespace kestrix::ui::theme
{

namespace
{
void setError (juce::String* error, const juce::String& message)
{
    if (error != nullptr)
        *error = message;
}

// A string unchanged, a number or boolean as its text, a missing member as empty text.
juce::String colourText (const juce::var& member)
{
    return member.toString();
}

juce::String withoutOneHash (const juce::String& text)
{
    return text.startsWithChar ('#') ? text.substring (1) : text;
}

bool isHexColourText (const juce::String& text)
{
    const auto digits = withoutOneHash (text);
    return (digits.length() == 6 || digits.length() == 8) && digits.containsOnly ("0123456789abcdefABCDEF");
}

juce::String tokenOf (const PaletteEntry& entry)
{
    return juce::String (entry.group) + "." + entry.key;
}

// The group object's member, or nullptr when the group or the member is absent.
const juce::var* presentMember (const juce::var& json, const char* group, const char* key)
{
    // The object is shared with json, so the member pointer stays valid while json lives.
    auto* groupObject = json.getProperty (group, {}).getDynamicObject();
    if (groupObject == nullptr || !groupObject->hasProperty (key))
        return nullptr;
    return groupObject->getProperties().getVarPointer (key);
}

// The first colour member that is present but no colour text, as "group.key"; empty when all
// present members are colours.
juce::String firstInvalidColour (const juce::var& json)
{
    for (const auto& entry : paletteEntries())
        if (const auto* member = presentMember (json, entry.group, entry.key))
            if (member->isObject() || member->isArray() || !isHexColourText (colourText (*member)))
                return tokenOf (entry);
    return {};
}

// Depth of the deepest object or array, counted without recursion so that hostile nesting
// never reaches the recursive parser. Strings are skipped by the framework's JSON reader's own
// rules: either quote character opens one that only the same character closes, a backslash takes
// the next character with it, and a string left open runs to the end of the text. Stops counting
// once the limit is passed.
int nestingDepth (const juce::String& text, int limit)
{
    int depth = 0;
    int deepest = 0;
    juce::juce_wchar openQuote = 0; // 0 outside a string
    bool escaped = false;

    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (openQuote != 0)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == openQuote)
                openQuote = 0;
            continue;
        }

        if (c == '"' || c == '\'')
            openQuote = c;
        else if (c == '{' || c == '[')
        {
            deepest = juce::jmax (deepest, ++depth);
            if (deepest > limit)
                break;
        }
        else if (c == '}' || c == ']')
            depth = juce::jmax (0, depth - 1);
    }
    return deepest;
}

// The colours the theme gives: "dark" first, then every colour member present.
ThemeColours themeColoursOf (const juce::var& json)
{
    ThemeColours colours;
    const auto& dark = builtInThemes()[0];
    const auto& entries = paletteEntries();
    for (size_t i = 0; i < entries.size(); ++i)
    {
        colours[i] = juce::Colour (dark.colours[i] | 0xff000000u);
        readThemeColour (json, entries[i].group, entries[i].key, colours[i]);
    }
    return colours;
}

const juce::String sizeLimitText = "256 KiB";
} // namespace

bool parseThemeJson (const juce::var& json, juce::String* error)
{
    if (!json.isObject() || json.isArray())
    {
        setError (error, "Theme JSON must be an object.");
        return false;
    }

    if (const auto invalid = firstInvalidColour (json); invalid.isNotEmpty())
    {
        setError (error,
                  "Theme colour \"" + invalid + "\" must be 6 or 8 hexadecimal digits after an optional \"#\".");
        return false;
    }

    const auto colours = themeColoursOf (json);
    if (const auto problem = legibilityProblem (colours); problem.isNotEmpty())
    {
        setError (error, problem);
        return false;
    }

    const auto& entries = paletteEntries();
    for (size_t i = 0; i < entries.size(); ++i)
        *entries[i].colour = colours[i];
    return true;
}

bool parseThemeJsonText (const juce::String& text, juce::String* error)
{
    if (static_cast<juce::int64> (text.getNumBytesAsUTF8()) > maxThemeJsonBytes)
    {
        setError (error, "Theme JSON is larger than " + sizeLimitText + ".");
        return false;
    }

    if (nestingDepth (text, maxThemeJsonDepth) > maxThemeJsonDepth)
    {
        setError (error, "Theme JSON is nested deeper than " + juce::String (maxThemeJsonDepth) + " levels.");
        return false;
    }

    juce::var json;
    if (const auto result = juce::JSON::parse (text, json); result.failed())
    {
        // The document parser wants an object or array at the top; a lone value is valid JSON
        // of the wrong kind, not a syntax error.
        const bool isOtherValue = !juce::JSON::fromString (text).isVoid();
        setError (error, isOtherValue ? "Theme JSON must be an object." : "Theme JSON does not parse: " + result.getErrorMessage());
        return false;
    }

    return parseThemeJson (json, error);
}

bool readThemeJsonFile (const juce::File& file, juce::String& text, juce::String* error)
{
    const auto name = "Theme file \"" + file.getFileName() + "\" ";
    const auto read = files::readRegularFile (file, maxThemeJsonBytes);

    if (read.outcome == files::FileRead::Outcome::tooLarge)
    {
        setError (error, name + "is larger than " + sizeLimitText + ".");
        return false;
    }

    if (!read.wasRead())
    {
        setError (error, name + files::describeFailure (read.outcome) + ".");
        return false;
    }

    // A byte-order mark selects UTF-16, else UTF-8; bytes that are neither are no theme, and are
    // never made a string that a walk over it could run past.
    const auto decoded = presets::textOfFile (read.bytes);
    if (!decoded.has_value())
    {
        setError (error, name + "is not text in UTF-8, or in UTF-16 with a byte-order mark.");
        return false;
    }

    text = *decoded;
    return true;
}

bool parseThemeJsonFile (const juce::File& file, juce::String* error)
{
    juce::String text;
    return readThemeJsonFile (file, text, error) && parseThemeJsonText (text, error);
}

void readThemeColour (const juce::var& json, const juce::String& group, const juce::String& key, juce::Colour& colour)
{
    const auto groupValue = json.getProperty (juce::Identifier (group), {});
    if (!groupValue.isObject() || groupValue.isArray())
        return;

    const auto digits = withoutOneHash (colourText (groupValue.getProperty (juce::Identifier (key), {})));

    if (digits.length() == 8)
        colour = juce::Colour (static_cast<juce::uint32> (digits.getHexValue32()));
    else if (digits.length() == 6)
        colour = juce::Colour (static_cast<juce::uint32> (digits.getHexValue32()) | 0xff000000u);
}

juce::String themeTemplateText()
{
    juce::StringArray lines { "{", "  \"name\": \"Custom\"," };

    const auto& dark = builtInThemes()[0];
    const auto& entries = paletteEntries();

    for (size_t i = 0; i < entries.size();)
    {
        const juce::String group = entries[i].group;
        juce::StringArray members;
        for (; i < entries.size() && group == entries[i].group; ++i)
            members.add ("\"" + juce::String (entries[i].key) + "\": \"#" + juce::String::toHexString (static_cast<int> (dark.colours[i])).paddedLeft ('0', 6) + "\"");

        const bool isLastGroup = i == entries.size();
        lines.add ("  \"" + group + "\": { " + members.joinIntoString (", ") + " }" + (isLastGroup ? "" : ","));
    }

    lines.add ("}");
    return lines.joinIntoString ("\r\n");
}

} // namespace kestrix::ui::theme
