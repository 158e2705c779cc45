#include "ui/primitives/Typography.h"

#include <BinaryData.h>

#include <array>

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
#include <locale.h>
#include <wctype.h>
#endif

namespace kestrix::ui::primitives::canonical
{

namespace
{
const std::array<FontRole, numFontRoles> roles { {
    { typefaceSemibold, "Inter", "Semi Bold", 20.0f, 0.0f, false },
    { typefaceBold, "Inter", "Bold", 18.0f, 0.0f, false },
    { typefaceSemibold, "Inter", "Medium", 13.0f, 0.5f, true },
    { typefaceBook, "Inter", "Regular", 14.0f, 0.0f, false },
    { typefaceBook, "Inter", "Regular", 11.0f, 0.0f, false },
    { typefaceWideBook, "JetBrains Mono", "Regular", 11.0f, 0.0f, false },
    { typefaceWideBold, "JetBrains Mono", "Medium", 10.0f, 1.2f, true },
    { typefaceWideBold, "JetBrains Mono", "Medium", 9.0f, 1.08f, true },
    { typefaceWideBold, "JetBrains Mono", "Medium", 10.0f, 1.2f, true },
    { typefaceWideBold, "Inter", "Bold", 28.0f, 0.0f, false },
} };

juce::Typeface::Ptr createTypeface (const char* data, int size)
{
    if (data == nullptr || size <= 0)
        return {};
    return juce::Typeface::createSystemTypefaceFor (data, static_cast<size_t> (size));
}

// The embedded faces, made together on first use. The framework deletes this holder at shutdown,
// while its leak counters still run: faces held by plain statics would outlive them and be
// reported as leaked glyphs and paths at every exit.
class EmbeddedTypefaces : private juce::DeletedAtShutdown
{
public:
    EmbeddedTypefaces()
        : faces { {
              // Book, book italic, semibold, bold (ExtraBold) and the Display cut as the wide book
              // and wide bold faces.
              createTypeface (BinaryData::InterRegular_otf, BinaryData::InterRegular_otfSize),
              createTypeface (BinaryData::InterItalic_otf, BinaryData::InterItalic_otfSize),
              createTypeface (BinaryData::InterSemiBold_otf, BinaryData::InterSemiBold_otfSize),
              createTypeface (BinaryData::InterExtraBold_otf, BinaryData::InterExtraBold_otfSize),
              createTypeface (BinaryData::InterDisplayRegular_otf, BinaryData::InterDisplayRegular_otfSize),
              createTypeface (BinaryData::InterDisplayExtraBold_otf, BinaryData::InterDisplayExtraBold_otfSize),
          } }
    {
    }

    ~EmbeddedTypefaces() override { clearSingletonInstance(); }

    [[nodiscard]] juce::Typeface::Ptr at (int index) const
    {
        if (index < 0 || index >= numEmbeddedTypefaces)
            return {};
        return faces[static_cast<size_t> (index)];
    }

    JUCE_DECLARE_SINGLETON (EmbeddedTypefaces, false)

private:
    const std::array<juce::Typeface::Ptr, numEmbeddedTypefaces> faces;
};

JUCE_IMPLEMENT_SINGLETON (EmbeddedTypefaces)

// The framework's upper-casing follows the C library's current locale, which is "C" in our
// program and knows only ASCII.
juce::juce_wchar unicodeCapital (juce::juce_wchar c)
{
#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
    static const locale_t unicodeLocale = newlocale (LC_CTYPE_MASK, "C.UTF-8", (locale_t) nullptr);
    if (c >= 0x80 && unicodeLocale != (locale_t) nullptr)
        return (juce::juce_wchar) towupper_l ((wint_t) c, unicodeLocale);
#endif

    return juce::CharacterFunctions::toUpperCase (c);
}

juce::Path outlineOf (juce::Typeface& face, juce::juce_wchar c)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    face.getGlyphPositions (juce::String::charToString (c), glyphs, offsets);

    juce::Path outline;
    if (!glyphs.isEmpty())
        face.getOutlineForGlyph (glyphs.getFirst(), outline);
    return outline;
}

// A character the face does not map is drawn as its missing-glyph shape, which a code point that
// no face maps shows.
bool faceDraws (juce::Typeface& face, juce::juce_wchar c)
{
    constexpr juce::juce_wchar unmapped = 0x10ffff;
    const auto outline = outlineOf (face, c);
    return !outline.isEmpty() && outline != outlineOf (face, unmapped);
}

// A capital that the face lacks keeps its small letter rather than becoming a missing-glyph box.
juce::String capitalsDrawnBy (const juce::Font& font, const juce::String& text)
{
    if (text.getNumBytesAsUTF8() == (size_t) text.length())
        return text.toUpperCase();

    const auto face = font.getTypefacePtr();
    juce::String capitals;
    capitals.preallocateBytes (text.getNumBytesAsUTF8());

    for (auto c : text)
    {
        const auto capital = unicodeCapital (c);
        capitals += (capital == c || face == nullptr || faceDraws (*face, capital)) ? capital : c;
    }
    return capitals;
}
} // namespace

const FontRole& fontRoleSpec (int role)
{
    if (role < 0 || role >= numFontRoles)
        role = defaultFontRole;
    return roles[static_cast<size_t> (role)];
}

juce::Typeface::Ptr embeddedTypeface (int index)
{
    return EmbeddedTypefaces::getInstance()->at (index);
}

juce::Font makeRoleFont (const FontRole& spec, juce::Typeface::Ptr typeface)
{
    if (typeface != nullptr)
        return juce::Font (typeface).withHeight (spec.size);

    juce::Font font (spec.family, spec.size, juce::Font::plain);
    if (juce::String (spec.style) != "Regular")
        font.setTypefaceStyle (spec.style);
    return font;
}

juce::Font fontForRole (int role)
{
    const auto& spec = fontRoleSpec (role);
    auto font = makeRoleFont (spec, embeddedTypeface (spec.typeface));

    if (spec.tracking != 0.0f && spec.size > 0.0f)
        font.setExtraKerningFactor (spec.tracking / spec.size);
    return font;
}

juce::String roleText (int role, const juce::String& text)
{
    return fontRoleSpec (role).upperCase ? capitalsDrawnBy (fontForRole (role), text) : text;
}

void drawRoleText (juce::Graphics& g,
                   int role,
                   const juce::String& text,
                   juce::Rectangle<int> area,
                   juce::Colour colour,
                   juce::Justification justification)
{
    g.setFont (fontForRole (role));
    g.setColour (colour);
    g.drawText (roleText (role, text), area, justification, true);
}

} // namespace kestrix::ui::primitives::canonical
