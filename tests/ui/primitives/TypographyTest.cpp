/*
 * Checks the typography primitives against a table of expected font roles. For each role number it
 * checks the spec (typeface index, family, style, size, tracking, upper-casing), the font built
 * from that spec and the embedded typeface the font points at. Embedded typefaces must be created
 * once per index, must be distinct, and must be null for indices outside the range. Drawing tests
 * render role text into cleared ARGB images and compare pixels, so out-of-range roles,
 * upper-casing and ellipsis truncation are checked in the output and not only in the specs. The
 * last test paints one sample row per role on the dark theme and saves the result as an image.
 */
#include "../theme/ThemeTestSupport.h"

#include "ui/primitives/Typography.h"
#include "ui/theme/BuiltInThemes.h"
#include "ui/theme/Palette.h"

#include <set>

using namespace kestrix::ui::primitives::canonical;

namespace
{

// One expected row of the role table; its fields mirror the spec returned by fontRoleSpec, so each
// field is compared one to one.
struct RoleRow
{
    int role;
    int typeface;
    const char* family;
    const char* style;
    float size;
    float tracking;
    bool upperCase;
};

// The rows are checked in order inside one loop, with SCOPED_TRACE naming the role, so a wrong row
// is reported by its role number.
const RoleRow roleRows[] = {
    { 0, 2, "Inter", "Semi Bold", 20.0f, 0.0f, false },
    { 1, 3, "Inter", "Bold", 18.0f, 0.0f, false },
    { 2, 2, "Inter", "Medium", 13.0f, 0.5f, true },
    { 3, 0, "Inter", "Regular", 14.0f, 0.0f, false },
    { 4, 0, "Inter", "Regular", 11.0f, 0.0f, false },
    { 5, 4, "JetBrains Mono", "Regular", 11.0f, 0.0f, false },
    { 6, 5, "JetBrains Mono", "Medium", 10.0f, 1.2f, true },
    { 7, 5, "JetBrains Mono", "Medium", 9.0f, 1.08f, true },
    { 8, 5, "JetBrains Mono", "Medium", 10.0f, 1.2f, true },
    { 9, 5, "Inter", "Bold", 28.0f, 0.0f, false },
    // Anything else is role 3.
    { -1, 0, "Inter", "Regular", 14.0f, 0.0f, false },
    { 10, 0, "Inter", "Regular", 14.0f, 0.0f, false },
    { 42, 0, "Inter", "Regular", 14.0f, 0.0f, false },
};

// Renders text in the given role into a new, fully transparent image 36 pixels high; the text area
// is inset 2 pixels on each side, so with the default width of 160 it is 156 by 32, and any pixel
// with alpha is ink from the text.
juce::Image drawn (int role, const juce::String& text, int width = 160)
{
    juce::Image image (juce::Image::ARGB, width, 36, true);
    juce::Graphics g (image);
    drawRoleText (g, role, text, { 2, 2, width - 4, 32 }, juce::Colours::white, juce::Justification::centredLeft);
    return image;
}

// Pixel-by-pixel equality: images of different sizes differ at once, and the scan stops at the
// first pixel that does not match.
bool sameImage (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

} // namespace

TEST (FontRoles, FollowTheRoleTable)
{
    for (const auto& row : roleRows)
    {
        SCOPED_TRACE (row.role);
        const auto& spec = fontRoleSpec (row.role);
        EXPECT_EQ (spec.typeface, row.typeface);
        EXPECT_STREQ (spec.family, row.family);
        EXPECT_STREQ (spec.style, row.style);
        EXPECT_FLOAT_EQ (spec.size, row.size);
        EXPECT_FLOAT_EQ (spec.tracking, row.tracking);
        EXPECT_EQ (spec.upperCase, row.upperCase);

        const auto font = fontForRole (row.role);
        EXPECT_FLOAT_EQ (font.getHeight(), row.size);
        // Tracking is given in pixels but the font takes it as a fraction of its height, so role 6
        // with 1.2 over a size of 10 gives a factor of 0.12; a zero tracking must give exactly
        // zero.
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), row.tracking == 0.0f ? 0.0f : row.tracking / row.size);
        // The font must use the very typeface object the embedded table hands out, compared by
        // pointer, not merely a face with the same name.
        EXPECT_EQ (font.getTypefacePtr().get(), embeddedTypeface (row.typeface).get());
    }
}

TEST (FontRoles, CaptionRolesTrackByATenthOfTheirSize)
{
    // Role 2 tracks 0.5 over 13, about 0.038, while roles 6 and 8 (1.2 over 10) and role 7 (1.08
    // over 9) all come to the same 0.12.
    EXPECT_FLOAT_EQ (fontForRole (2).getExtraKerningFactor(), 0.5f / 13.0f);
    EXPECT_FLOAT_EQ (fontForRole (6).getExtraKerningFactor(), 0.12f);
    EXPECT_FLOAT_EQ (fontForRole (7).getExtraKerningFactor(), 0.12f);
    EXPECT_FLOAT_EQ (fontForRole (8).getExtraKerningFactor(), 0.12f);
}

TEST (EmbeddedTypefaces, AreMadeOnceFromTheSixFaces)
{
    std::set<juce::Typeface*> faces;
    for (int index = 0; index < numEmbeddedTypefaces; ++index)
    {
        const auto face = embeddedTypeface (index);
        ASSERT_NE (face, nullptr) << index;
        // A second call must return the same pointer, so each face is built on first use and then
        // reused.
        EXPECT_EQ (face.get(), embeddedTypeface (index).get()) << "made again for " << index;
        EXPECT_TRUE (face->getName().startsWith ("Inter")) << face->getName();
        faces.insert (face.get());
    }
    // Six distinct pointers show that no two indices share a face.
    EXPECT_EQ (faces.size(), 6u);

    // Indices on either side of the range give null instead of a face.
    EXPECT_EQ (embeddedTypeface (-1), nullptr);
    EXPECT_EQ (embeddedTypeface (6), nullptr);

    // The wide faces are the Display cut, the others the text cut.
    EXPECT_TRUE (embeddedTypeface (typefaceWideBook)->getName().contains ("Display"));
    EXPECT_TRUE (embeddedTypeface (typefaceWideBold)->getName().contains ("Display"));
    EXPECT_FALSE (embeddedTypeface (typefaceBook)->getName().contains ("Display"));
    EXPECT_TRUE (embeddedTypeface (typefaceBookItalic)->getStyle().containsIgnoreCase ("Italic"));
}

TEST (EmbeddedTypefaces, AMissingFaceFallsBackToTheFamilyAndStyle)
{
    // A null face makes the font fall back to the spec's family and style names, while it still
    // takes its size and tracking from the spec.
    const auto title = makeRoleFont (fontRoleSpec (0), nullptr);
    EXPECT_EQ (title.getTypefaceName(), "Inter");
    EXPECT_EQ (title.getTypefaceStyle(), "Semi Bold");
    EXPECT_FLOAT_EQ (title.getHeight(), 20.0f);
    EXPECT_FLOAT_EQ (title.getExtraKerningFactor(), 0.0f);

    const auto body = makeRoleFont (fontRoleSpec (3), nullptr);
    EXPECT_EQ (body.getTypefaceName(), "Inter");
    EXPECT_EQ (body.getTypefaceStyle(), "Regular");
    EXPECT_FLOAT_EQ (body.getHeight(), 14.0f);

    // With a face supplied, that face is used as given and the spec only sets the height.
    const auto withFace = makeRoleFont (fontRoleSpec (3), embeddedTypeface (0));
    EXPECT_EQ (withFace.getTypefacePtr().get(), embeddedTypeface (0).get());
    EXPECT_FLOAT_EQ (withFace.getHeight(), 14.0f);
}

TEST (RoleText, OutOfRangeRolesDrawLikeTheBodyRole)
{
    const auto body = drawn (3, "Cutoff 1.2 kHz");
    // Roles 42 and -1 must match role 3 pixel for pixel, and role 4, drawn smaller, must not; the
    // last check shows that the comparison can tell two roles apart.
    EXPECT_TRUE (sameImage (drawn (42, "Cutoff 1.2 kHz"), body));
    EXPECT_TRUE (sameImage (drawn (-1, "Cutoff 1.2 kHz"), body));
    EXPECT_FALSE (sameImage (drawn (4, "Cutoff 1.2 kHz"), body));
}

TEST (RoleText, CaptionRolesUpperCaseAndLongTextEndsInAnEllipsis)
{
    // Role 6 upper-cases before drawing, so both spellings give identical pixels; role 3 draws the
    // text as given, so the two differ.
    EXPECT_TRUE (sameImage (drawn (6, "filter"), drawn (6, "FILTER")));
    EXPECT_FALSE (sameImage (drawn (3, "filter"), drawn (3, "FILTER")));
    // roleText returns the string as it will be shown, which lets upper-casing be checked without
    // rendering.
    EXPECT_EQ (roleText (7, "Mod wheel"), "MOD WHEEL");
    EXPECT_EQ (roleText (3, "Mod wheel"), "Mod wheel");

    // Every letter the typeface has a capital for, whatever the process's locale; a capital the
    // face lacks (Glagolitic here) keeps the small letter instead of a missing-glyph box.
    const std::pair<const char*, const char*> capitals[] {
        { "UTF16 \xc3\xa9t\xc3\xa9", "UTF16 \xc3\x89T\xc3\x89" },
        { "\xc3\xb1"
          "and\xc3\xba \xc3\xa6\xc3\xb8\xc3\xa5",
          "\xc3\x91"
          "AND\xc3\x9a \xc3\x86\xc3\x98\xc3\x85" },
        { "\xce\xbb\xcf\x8d\xcf\x81\xce\xb1", "\xce\x9b\xce\x8e\xce\xa1\xce\x91" },
        { "\xd0\xb1\xd0\xb0\xd1\x81", "\xd0\x91\xd0\x90\xd0\xa1" },
        { "stra\xc3\x9f"
          "e",
          "STRA\xc3\x9f"
          "E" },
        { "\xe2\xb0\xb0", "\xe2\xb0\xb0" },
    };
    // Each pair is checked in every upper-casing role (2, 6 and 7), and the input is named in the
    // failure message.
    for (const auto& [text, shown] : capitals)
        for (const auto role : { 2, 6, 7 })
            EXPECT_EQ (roleText (role, juce::String::fromUTF8 (text)), juce::String::fromUTF8 (shown)) << text << " in role " << role;

    // A text too long for its area is shortened with an ellipsis instead of running past it.
    juce::Image image (juce::Image::ARGB, 120, 36, true);
    {
        juce::Graphics g (image);
        // The area is 60 pixels wide inside a 120 pixel image, so text that was not shortened
        // would run into the right half.
        drawRoleText (g, 3, "Resonance feedback amount", { 0, 0, 60, 36 }, juce::Colours::white, juce::Justification::centredLeft);
    }
    bool inkInside = false;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
            {
                EXPECT_LT (x, 60) << "ink outside the area at " << x << "," << y;
                inkInside = true;
            }
    // Guards against the scan passing only because nothing at all was drawn.
    EXPECT_TRUE (inkInside);
}

TEST (RoleText, SampleOfEveryRoleIsSavedAsAnImage)
{
    themetest::PaletteGuard guard;
    ASSERT_TRUE (kestrix::ui::theme::applyBuiltInTheme ("dark"));
    using kestrix::ui::theme::Palette;

    constexpr int rowHeight = 40;
    // Thirteen rows (eleven roles, the ellipsis sample and the italic face) plus 4 pixels of
    // margin above and below.
    juce::Image image (juce::Image::ARGB, 760, rowHeight * 13 + 8, true);
    juce::Graphics g (image);
    g.fillAll (Palette::bgGround);

    // Role 42 is included to show the fallback beside the real roles.
    const int roles[] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 42 };
    int y = 4;
    for (const auto role : roles)
    {
        // Each row has a label in role 4 in a 90 pixel column, with the sample in the given role
        // drawn 650 pixels wide beside it.
        drawRoleText (g, 4, "role " + juce::String (role), { 8, y, 90, rowHeight }, Palette::textTertiary, juce::Justification::centredLeft);
        drawRoleText (g, role, "Kestrix phase distortion 0123456789 +/-", { 100, y, 650, rowHeight }, Palette::textPrimary,
                      juce::Justification::centredLeft);
        y += rowHeight;
    }
    drawRoleText (g, 4, "ellipsis", { 8, y, 90, rowHeight }, Palette::textTertiary, juce::Justification::centredLeft);
    // A 160 pixel area too narrow for the name, so the saved image shows the ellipsis.
    drawRoleText (g, 3, "A long preset name that does not fit", { 100, y, 160, rowHeight }, Palette::accentPrimary,
                  juce::Justification::centredLeft);
    y += rowHeight;
    drawRoleText (g, 4, "italic face", { 8, y, 90, rowHeight }, Palette::textTertiary, juce::Justification::centredLeft);
    // The italic face belongs to no role, so it is drawn with a plain font built from the embedded
    // face at a height of 14.
    g.setFont (juce::Font (embeddedTypeface (typefaceBookItalic)).withHeight (14.0f));
    g.setColour (Palette::textSecondary);
    g.drawText ("Book italic: the sixth embedded face", juce::Rectangle<int> (100, y, 650, rowHeight), juce::Justification::centredLeft);

    themetest::saveImage (image, "primitives-font-roles");
}
