/*
 * Checks the preset strip's arrows at the edges of the list, using standalone PresetNavStrip
 * instances. The first test sets positions in a 68-item list and a one-item list, then compares
 * each arrow's enabled state with the hooks its click fires. The second paints one strip to PNG at
 * positions 7, 1 and 68 under the dark theme and the project look-and-feel. It then compares
 * chevron brightness between those images.
 */
#include "ChromeTestSupport.h"

#include "ui/LookAndFeel.h"
#include "ui/chrome/PresetNavStrip.h"
#include "ui/theme/Palette.h"

#include <gtest/gtest.h>

// The arrows at the ends of the list: one that leads past either end is disabled, draws so and
// reports no click.
namespace
{
using kestrix::ui::theme::Palette;
using kestrix::ui::widgets::PresetNavStrip;

// The brightest pixel of the arrow's chevron box (18 x 22 around its centre), 0 to 1.
float chevronBrightness (const juce::Image& image, const juce::Button& arrow)
{
    // The 18 x 22 box is centred on the arrow's bounds in strip coordinates, which match image
    // pixels because the image is painted from the strip's origin.
    const auto box = juce::Rectangle<int> (18, 22).withCentre (arrow.getBounds().getCentre());
    float brightest = 0.0f;
    for (int y = box.getY(); y < box.getBottom(); ++y)
        for (int x = box.getX(); x < box.getRight(); ++x)
            brightest = juce::jmax (brightest, image.getPixelAt (x, y).getPerceivedBrightness());
    return brightest;
}
} // namespace

TEST (PresetNavStripEnds, AnArrowLeadingPastAnEndIsDisabledAndReportsNothing)
{
    struct Case
    {
        int position, count;
        bool previousEnabled, nextEnabled;
    };
    const Case cases[] {
        { 1, 68, false, true },
        { 2, 68, true, true },
        { 67, 68, true, true },
        { 68, 68, true, false },
        { 1, 1, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.position) + " / " + juce::String (c.count));
        // A fresh strip for each case, so hooks and position never carry over between cases.
        PresetNavStrip strip;
        juce::StringArray calls;
        strip.onPrevious = [&]
        { calls.add ("previous"); };
        strip.onNext = [&]
        { calls.add ("next"); };
        strip.setPresetPosition (c.position, c.count);

        EXPECT_EQ (strip.getPreviousButton().isEnabled(), c.previousEnabled);
        EXPECT_EQ (strip.getNextButton().isEnabled(), c.nextEnabled);

        strip.getPreviousButton().triggerClick();
        // Both arrows are clicked in every case; the expected list below holds only the enabled
        // ones.
        strip.getNextButton().triggerClick();
        chrometest::runMessageLoop();

        juce::StringArray expected;
        if (c.previousEnabled)
            expected.add ("previous");
        if (c.nextEnabled)
            expected.add ("next");
        EXPECT_EQ (calls, expected);
    }
}

TEST (PresetNavStripEnds, TheArrowAtAnEndIsDrawnDimmed)
{
    chrometest::ScopedTheme theme ("dark");
    kestrix::ui::LookAndFeel lookAndFeel;
    PresetNavStrip strip;
    strip.setLookAndFeel (&lookAndFeel);
    strip.setBounds (0, 0, 420, 72);
    strip.setPresetName ("Init Clean");

    const auto paintAt = [&strip] (int position, const char* picture)
    {
        strip.setPresetPosition (position, 68);
        // Each picture is painted on the theme's ground colour, so only the chevron pixels can
        // differ between positions.
        return chrometest::paintToPng (strip, picture, Palette::bgGround);
    };
    const auto between = paintAt (7, "strip_in_between");
    const auto first = paintAt (1, "strip_at_first");
    const auto last = paintAt (68, "strip_at_last");

    auto& previous = strip.getPreviousButton();
    auto& next = strip.getNextButton();
    // A disabled arrow must be at least 0.15 darker than the same arrow mid-list, while the other
    // arrow must match its mid-list pixels exactly.
    EXPECT_LT (chevronBrightness (first, previous), chevronBrightness (between, previous) - 0.15f);
    EXPECT_FLOAT_EQ (chevronBrightness (first, next), chevronBrightness (between, next));
    EXPECT_LT (chevronBrightness (last, next), chevronBrightness (between, next) - 0.15f);
    EXPECT_FLOAT_EQ (chevronBrightness (last, previous), chevronBrightness (between, previous));
    strip.setLookAndFeel (nullptr);
}
