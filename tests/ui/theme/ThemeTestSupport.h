#pragma once

#include "ui/theme/BuiltInThemes.h"
#include "ui/theme/Palette.h"
#include "widgets/Theme.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// Helpers for the theme, primitive and look-and-feel tests: the process-wide palette and library
// theme put back after each test, colours printed as hex, and paints saved as PNG images.
namespace themetest
{

// Keeps the palette and the library theme as they were before the test.
class PaletteGuard
{
public:
    PaletteGuard()
    {
        for (size_t i = 0; i < saved.size(); ++i)
            saved[i] = *kestrix::ui::theme::paletteEntries()[i].colour;
    }

    ~PaletteGuard()
    {
        for (size_t i = 0; i < saved.size(); ++i)
            *kestrix::ui::theme::paletteEntries()[i].colour = saved[i];
        dovrel::Theme::setCurrent (library);
    }

private:
    std::array<juce::Colour, kestrix::ui::theme::numPaletteEntries> saved;
    dovrel::Theme library = dovrel::Theme::current();
};

// A fixture for tests that change the palette.
class PaletteTest : public ::testing::Test
{
protected:
    PaletteGuard guard;
};

inline std::string hex (juce::Colour c)
{
    return "#" + c.toDisplayString (true).toStdString();
}

inline juce::Colour opaque (juce::uint32 rgb)
{
    return juce::Colour (rgb | 0xff000000u);
}

// The palette as 32 ARGB values, for whole-palette comparisons.
inline std::array<juce::uint32, kestrix::ui::theme::numPaletteEntries> paletteSnapshot()
{
    std::array<juce::uint32, kestrix::ui::theme::numPaletteEntries> values {};
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = kestrix::ui::theme::paletteEntries()[i].colour->getARGB();
    return values;
}

inline bool coloursClose (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

// Writes the image as <name>.png into the test images folder.
inline void saveImage (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::File (KESTRIX_TEST_IMAGES_DIR);
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream stream (file);
    ASSERT_TRUE (stream.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
}

inline juce::Image paintToImage (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}

} // namespace themetest
