/*
 * Tests the embedded-resource lookup: resourceNameHash, embeddedResourceNames, getNamedResource
 * and parseEmbeddedXml. For every name, getNamedResource is compared with JUCE's generated
 * BinaryData::getNamedResource. One test feeds in a name whose hash collides with a real one and
 * expects no match, so lookup must compare names and not just hashes. The remaining tests check
 * that the six typefaces and the icon image in BinaryData load through JUCE.
 */
#include "presets/EmbeddedResources.h"

#include "presets/CheckedText.h"

#include <BinaryData.h>
#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <set>
#include <string>

namespace kestrix::presets
{
namespace
{
struct ExpectedHash
{
    const char* name;
    int hash;
};

// The hash starts at 0 and becomes h*31 + byte for each byte. "A" gives 0*31 + 65 = 65, and the
// empty name gives 0.
TEST (EmbeddedResources, NameHashFollowsTheThirtyOneRule)
{
    for (const auto& row : { ExpectedHash{ "init_clean_xml", 454014130 },
                             ExpectedHash{ "manifest_xml", -2042266105 },
                             ExpectedHash{ "", 0 },
                             ExpectedHash{ "A", 65 },
                             ExpectedHash{ "\xc2\xb7", 31 * -62 - 73 } }) // bytes above 0x7F count as negative
        EXPECT_EQ (resourceNameHash (row.name), row.hash) << "name: " << row.name;
}

TEST (EmbeddedResources, HoldsTheSeventySixResourcesWithDistinctHashes)
{
    const auto names = embeddedResourceNames();
    // 76 = 68 presets + manifest + icon + six typefaces.
    ASSERT_EQ (names.size(), 76);

    std::set<int> hashes;
    int presetCount = 0;
    for (const auto& name : names)
    {
        hashes.insert (resourceNameHash (name.toRawUTF8()));
        // Counts names ending in _xml, except the manifest, which must equal the catalogue's 68
        // entries.
        presetCount += name.endsWith ("_xml") && name != "manifest_xml" ? 1 : 0;
    }
    // All 76 hashes are distinct, so among these names a hash picks out at most one resource.
    EXPECT_EQ (hashes.size(), 76u);
    EXPECT_EQ (presetCount, 68);

    for (const char* name : { "manifest_xml", "init_clean_xml", "icon_1024_png", "InterRegular_otf",
                              "InterItalic_otf", "InterSemiBold_otf", "InterExtraBold_otf",
                              "InterDisplayRegular_otf", "InterDisplayExtraBold_otf" })
        EXPECT_TRUE (names.contains (name)) << name;
}

TEST (EmbeddedResources, EveryNameFindsItsOwnBytes)
{
    for (const auto& name : embeddedResourceNames())
    {
        // Starting at -1 makes the checks fail if the lookup leaves size untouched.
        int size = -1, frameworkSize = -1;
        const char* data = getNamedResource (name.toRawUTF8(), size);
        EXPECT_NE (data, nullptr) << name;
        EXPECT_GT (size, 0) << name;
        // The pointer must be the same address as JUCE's result, not merely a copy with equal
        // bytes.
        EXPECT_EQ (data, BinaryData::getNamedResource (name.toRawUTF8(), frameworkSize)) << name;
        EXPECT_EQ (size, frameworkSize) << name;
    }
}

TEST (EmbeddedResources, NamesThatAreNoResourceGiveNullAndZero)
{
    // "jOit_clean_xml" has the hash of "init_clean_xml": ('i' + 1) * 31 + ('n' - 31) == 'i' * 31 + 'n'.
    const char* collision = "jOit_clean_xml";
    ASSERT_EQ (resourceNameHash (collision), resourceNameHash ("init_clean_xml"));

    for (const char* name : { static_cast<const char*> (nullptr), "", "no_such_resource",
                              "init_clean.xml", "INIT_CLEAN_XML", "init_clean_xm", collision })
    {
        // Starting from a nonzero value shows that size is written as 0 on a miss, not left
        // unchanged.
        int size = 12345;
        EXPECT_EQ (getNamedResource (name, size), nullptr) << (name != nullptr ? name : "(null)");
        EXPECT_EQ (size, 0) << (name != nullptr ? name : "(null)");
    }
}

TEST (EmbeddedResources, BinaryResourcesDoNotParseAsXml)
{
    for (const char* name : { "icon_1024_png", "InterRegular_otf", "InterDisplayExtraBold_otf" })
    {
        int size = 0;
        const char* data = getNamedResource (name, size);
        ASSERT_NE (data, nullptr) << name;
        // These resources fail the UTF-8 check, and parseEmbeddedXml returns null for them instead
        // of parsing.
        EXPECT_FALSE (isUtf8Text (data, size)) << name;
        EXPECT_EQ (parseEmbeddedXml (data, size), nullptr) << name;
    }

    int size = 0;
    const char* manifest = getNamedResource ("manifest_xml", size);
    const auto parsed = parseEmbeddedXml (manifest, size);
    ASSERT_NE (parsed, nullptr);
    EXPECT_TRUE (parsed->hasTagName ("presetManifest"));
    // A zero length gives null even when the pointer is valid.
    EXPECT_EQ (parseEmbeddedXml (manifest, 0), nullptr);
}

struct TypefaceResource
{
    const char* data;
    int size;
};

TEST (EmbeddedResources, SixTypefacesLoadInSixDifferentStyles)
{
    const TypefaceResource typefaces[] = {
        { BinaryData::InterRegular_otf, BinaryData::InterRegular_otfSize },
        { BinaryData::InterItalic_otf, BinaryData::InterItalic_otfSize },
        { BinaryData::InterSemiBold_otf, BinaryData::InterSemiBold_otfSize },
        { BinaryData::InterExtraBold_otf, BinaryData::InterExtraBold_otfSize },
        { BinaryData::InterDisplayRegular_otf, BinaryData::InterDisplayRegular_otfSize },
        { BinaryData::InterDisplayExtraBold_otf, BinaryData::InterDisplayExtraBold_otfSize },
    };

    std::set<std::string> styles;
    std::set<float> sampleWidths;
    for (size_t index = 0; index < std::size (typefaces); ++index)
    {
        // OpenType with CFF outlines starts with the tag "OTTO".
        EXPECT_EQ (juce::String (typefaces[index].data, 4), "OTTO") << "index " << index;

        const auto typeface = juce::Typeface::createSystemTypefaceFor (typefaces[index].data,
                                                                       static_cast<size_t> (typefaces[index].size));
        ASSERT_NE (typeface, nullptr) << "index " << index;
        EXPECT_TRUE (typeface->getName().startsWith ("Inter")) << typeface->getName();
        // Name and style are joined so that the six faces must give six distinct pairs.
        styles.insert ((typeface->getName() + " / " + typeface->getStyle()).toStdString());

        const juce::Font font (typeface);
        // Six different widths for the same string at height 40 show that six different outlines
        // are in use.
        const auto width = font.withHeight (40.0f).getStringWidthFloat ("Kestrix phase 0123");
        EXPECT_GT (width, 100.0f) << "index " << index;
        sampleWidths.insert (width);
    }
    EXPECT_EQ (styles.size(), 6u);
    EXPECT_EQ (sampleWidths.size(), 6u);
}

TEST (EmbeddedResources, LogoDecodesAsA1024SquareImage)
{
    // The image format is detected from the bytes, and an invalid image fails the assertion below.
    const auto logo = juce::ImageFileFormat::loadFrom (BinaryData::icon_1024_png,
                                                       static_cast<size_t> (BinaryData::icon_1024_pngSize));
    ASSERT_TRUE (logo.isValid());
    EXPECT_EQ (logo.getWidth(), 1024);
    EXPECT_EQ (logo.getHeight(), 1024);
    EXPECT_TRUE (logo.hasAlphaChannel());
    EXPECT_EQ (logo.getPixelAt (0, 0).getAlpha(), 0);      // outside the rounded corner
    EXPECT_EQ (logo.getPixelAt (512, 40).getAlpha(), 255); // inside the square
}

} // namespace
} // namespace kestrix::presets
