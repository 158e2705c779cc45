#include "presets/ElementDepth.h"

#include <cstring>
#include <initializer_list>

namespace kestrix::presets
{
namespace
{
// What reading one piece of markup found.
enum class Read
{
    done,      // read whole
    endOfText, // the text ended first: the parser stops there too
    unclear    // the parser would read it in a way the measure does not follow
};

enum class Tag
{
    opens,
    closesItself,
    endOfText,
    unclear
};

// The framework's parser, in the order it reads: white space, names and references as it takes
// them in ASCII; anything beyond ASCII only in text, quoted values, comments, CDATA sections and
// processing instructions, where the parser looks for nothing but ASCII either.
class Scanner
{
public:
    Scanner (const char* bytes, size_t size) noexcept
        : p (reinterpret_cast<const unsigned char*> (bytes))
        , end (p + size)
    {
    }

    bool atEnd() const noexcept { return p >= end; }

    bool startsWith (const char* text, bool ignoreCase = false) const noexcept
    {
        const auto length = std::strlen (text);
        if ((size_t) (end - p) < length)
            return false;
        for (size_t i = 0; i < length; ++i)
            if ((ignoreCase ? lowerCase (p[i]) : p[i]) != (unsigned char) text[i])
                return false;
        return true;
    }

    // Before the document element and between children: white space, comments and processing
    // instructions, as the parser skips them. Says in `skippedInstruction` whether an instruction
    // was among them.
    Read skipSpacesCommentsAndInstructions (bool* skippedInstruction = nullptr) noexcept
    {
        for (;;)
        {
            skipSpaces();
            if (atEnd())
                return Read::endOfText;

            if (startsWith ("<!--"))
            {
                p += 4;
                if (!skipPast ("-->"))
                    return Read::endOfText;
            }
            else if (startsWith ("<?"))
            {
                p += 2;
                if (skippedInstruction != nullptr)
                    *skippedInstruction = true;
                if (!skipPast ("?>"))
                    return Read::endOfText;
            }
            else
            {
                return Read::done;
            }
        }
    }

    // At "<" of an element's opening tag: its name and attributes, up to ">" or "/>".
    Tag openingTag() noexcept
    {
        ++p;
        if (!skipName())
            return Tag::unclear;

        for (;;)
        {
            skipSpaces();
            if (atEnd())
                return Tag::endOfText;

            if (startsWith ("/>"))
            {
                p += 2;
                return Tag::closesItself;
            }
            if (*p == '>')
            {
                ++p;
                return Tag::opens;
            }
            if (const auto attribute = this->attribute(); attribute != Read::done)
                return attribute == Read::endOfText ? Tag::endOfText : Tag::unclear;
        }
    }

    // At "</": the parser ends the element at the next ">", whatever stands before it.
    bool closingTag() noexcept { return skipPast (">"); }

    // At "<![CDATA[": skipped up to its end.
    bool cdata() noexcept
    {
        p += 9;
        return skipPast ("]]>");
    }

    // Text between tags, up to the next "<" that starts no comment.
    Read text() noexcept
    {
        while (!atEnd())
        {
            if (startsWith ("<!--"))
            {
                p += 4;
                if (!skipPast ("-->"))
                    return Read::endOfText;
            }
            else if (*p == '<')
            {
                return Read::done;
            }
            else if (*p == '&')
            {
                if (!reference())
                    return Read::unclear;
            }
            else
            {
                ++p;
            }
        }
        return Read::endOfText;
    }

private:
    static unsigned char lowerCase (unsigned char c) noexcept { return (c >= 'A' && c <= 'Z') ? (unsigned char) (c - 'A' + 'a') : c; }
    static bool isSpace (unsigned char c) noexcept { return c == ' ' || (c >= 9 && c <= 13); }
    static bool isDigit (unsigned char c) noexcept { return c >= '0' && c <= '9'; }
    static bool isHexDigit (unsigned char c) noexcept { return isDigit (c) || (lowerCase (c) >= 'a' && lowerCase (c) <= 'f'); }

    // The parser's name characters in ASCII. Beyond ASCII its choice depends on the C library's
    // locale, which the host may have set: names there are unclear.
    static bool isNameCharacter (unsigned char c) noexcept
    {
        return isDigit (c) || (lowerCase (c) >= 'a' && lowerCase (c) <= 'z') || c == '_' || c == '-' || c == ':' || c == '.';
    }

    void skipSpaces() noexcept
    {
        while (!atEnd() && isSpace (*p))
            ++p;
    }

    bool skipName() noexcept
    {
        const auto* start = p;
        while (!atEnd() && isNameCharacter (*p))
            ++p;
        return p != start;
    }

    // Counts the characters of a run (at most `most`) and steps over it.
    int skipRun (bool (*belongs) (unsigned char), int most) noexcept
    {
        int count = 0;
        while (!atEnd() && belongs (*p) && count <= most)
        {
            ++p;
            ++count;
        }
        return count;
    }

    bool skipPast (const char* terminator) noexcept
    {
        const auto length = std::strlen (terminator);
        for (; (size_t) (end - p) >= length; ++p)
            if (std::memcmp (p, terminator, length) == 0)
            {
                p += length;
                return true;
            }
        p = end;
        return false;
    }

    bool skipSemicolon() noexcept
    {
        if (atEnd() || *p != ';')
            return false;
        ++p;
        return true;
    }

    // At "&": a reference the parser reads as one, and ends where the measure ends it. The
    // parser takes everything up to the next ";" as the name of any other, even across quotes and
    // tags, and reads numbers without looking for their end; those are unclear.
    bool reference() noexcept
    {
        ++p;
        for (const auto* named : { "amp;", "quot;", "apos;", "lt;", "gt;" })
            if (startsWith (named, true))
            {
                p += std::strlen (named);
                return true;
            }

        if (!atEnd() && *p == '#')
        {
            ++p;
            if (!atEnd() && lowerCase (*p) == 'x')
            {
                ++p;
                const auto digits = skipRun (isHexDigit, 8);
                return digits >= 1 && digits <= 8 && skipSemicolon();
            }
            const auto digits = skipRun (isDigit, 12);
            return digits >= 1 && digits <= 12 && skipSemicolon();
        }

        return skipName() && skipSemicolon();
    }

    // A name, "=" and a quoted value, with white space between.
    Read attribute() noexcept
    {
        if (!skipName())
            return Read::unclear;

        skipSpaces();
        if (atEnd())
            return Read::endOfText;
        if (*p != '=')
            return Read::unclear;
        ++p;

        skipSpaces();
        if (atEnd())
            return Read::endOfText;
        if (*p != '"' && *p != '\'')
            return Read::unclear;

        const auto quote = *p++;
        while (!atEnd() && *p != quote)
        {
            if (*p != '&')
                ++p;
            else if (!reference())
                return Read::unclear;
        }
        if (atEnd())
            return Read::endOfText;
        ++p;
        return Read::done;
    }

    const unsigned char* p;
    const unsigned char* const end;
};

} // namespace

ElementDepth measureElementDepth (const char* bytes, size_t size, int limit) noexcept
{
    Scanner scanner (bytes, size);

    if (scanner.skipSpacesCommentsAndInstructions() == Read::endOfText)
        return ElementDepth::withinLimit;

    // The parser reads one document element and ignores whatever follows it.
    int depth = 0;
    for (;;)
    {
        if (!scanner.startsWith ("<") || scanner.startsWith ("<!"))
            return ElementDepth::unclear;

        switch (scanner.openingTag())
        {
            case Tag::opens:
                if (++depth > limit)
                    return ElementDepth::tooDeep;
                break;
            case Tag::closesItself:
                if (depth == 0)
                    return ElementDepth::withinLimit;
                break;
            case Tag::endOfText: return ElementDepth::withinLimit;
            case Tag::unclear: return ElementDepth::unclear;
        }

        // The open element's children, up to the next opening tag.
        for (;;)
        {
            bool afterInstruction = false;
            if (scanner.skipSpacesCommentsAndInstructions (&afterInstruction) == Read::endOfText)
                return ElementDepth::withinLimit;

            if (scanner.startsWith ("</"))
            {
                if (!scanner.closingTag() || --depth == 0)
                    return ElementDepth::withinLimit;
            }
            else if (scanner.startsWith ("<![CDATA["))
            {
                if (!scanner.cdata())
                    return ElementDepth::withinLimit;
            }
            else if (scanner.startsWith ("<"))
            {
                break;
            }
            else if (afterInstruction)
            {
                // Text after an instruction: the parser steps back over the instruction to read
                // the text, stops at it again, and never gets further.
                return ElementDepth::unclear;
            }
            else if (const auto text = scanner.text(); text != Read::done)
            {
                return text == Read::endOfText ? ElementDepth::withinLimit : ElementDepth::unclear;
            }
        }
    }
}

} // namespace kestrix::presets
