/*
 * Draws the wave-shape buttons of the oscillator cards. A table of icon paths in a 28 x 9 box is
 * built on first use: the plain shapes are drawn as lines and curves, and the resonant shapes are
 * sampled from the DSP waveform function. A parallel table gives each shape's tooltip. Each
 * WaveCell is a toggling button that paints a control surface, then an accent fill when on or a
 * hover fill, then the icon scaled and centred in its bounds.
 */
#include "editor/cards/WaveCell.h"

#include "dsp/PdWaveform.h"
#include "ui/primitives/Surfaces.h"
#include "ui/theme/Palette.h"

#include <array>

namespace kestrix::ui::widgets
{
namespace
{
using kestrix::ui::theme::Palette;

constexpr float iconWidth = 28.0f;
constexpr float iconHeight = 9.0f;
constexpr int sampledIconPoints = 40;
// The icons show the resonant shapes at a moderate warp with few resonant cycles, so that
// their character reads at 28 px.
constexpr float iconDcw = 0.38f;
constexpr float iconResonanceFactor = 4.0f;

// The first point starts the path and every later one is joined by a straight line; an empty list
// gives an empty path.
juce::Path polyline (std::initializer_list<juce::Point<float>> points)
{
    juce::Path path;
    auto first = true;
    for (const auto& point : points)
    {
        if (first)
            path.startNewSubPath (point);
        else
            path.lineTo (point);
        first = false;
    }
    return path;
}

// Flat along the bottom, a cubic rise to the top at x 14, a matching fall, then flat again to x
// 28.
juce::Path halfSineIcon()
{
    juce::Path path;
    path.startNewSubPath (0.0f, 8.5f);
    path.lineTo (4.0f, 8.5f);
    path.cubicTo (8.0f, 8.5f, 8.0f, 0.5f, 14.0f, 0.5f);
    path.cubicTo (20.0f, 0.5f, 20.0f, 8.5f, 24.0f, 8.5f);
    path.lineTo (28.0f, 8.5f);
    return path;
}

juce::Path buildSampledWaveIcon (int wave)
{
    juce::Path path;
    for (int i = 0; i < sampledIconPoints; ++i)
    {
        // Spreads the 40 points from t 0 to exactly 1 at i 39.
        const auto t = (float) i / (float) (sampledIconPoints - 1);
        const auto s = kestrix::dsp::pdWaveform (wave, t, iconDcw, iconResonanceFactor);
        // Clamps the sample to -1..1 and maps it into the box: 1 lands at y 0.5, 0 at 4.5 and -1
        // at 8.5.
        const juce::Point<float> point { t * iconWidth, 4.5f - juce::jlimit (-1.0f, 1.0f, s) * 4.0f };
        if (i == 0)
            path.startNewSubPath (point);
        else
            path.lineTo (point);
    }
    return path;
}

std::array<juce::Path, kestrix::dsp::numWaveShapes> buildIcons()
{
    using namespace kestrix::dsp;
    std::array<juce::Path, numWaveShapes> icons;
    icons[sawWave] = polyline ({ { 0, 0.5f }, { 28, 8.5f }, { 28, 0.5f } });
    icons[squareWave] = polyline ({ { 0, 0.5f }, { 14, 0.5f }, { 14, 8.5f }, { 28, 8.5f } });
    icons[pulseWave] = polyline ({ { 0, 8.5f }, { 7, 8.5f }, { 7, 0.5f }, { 14, 0.5f }, { 14, 8.5f }, { 28, 8.5f } });
    icons[sinePulseWave] = polyline ({ { 0, 8.5f }, { 4, 8.5f }, { 4, 0.5f }, { 10, 0.5f }, { 10, 8.5f }, { 18, 8.5f }, { 18, 0.5f }, { 24, 0.5f }, { 24, 8.5f }, { 28, 8.5f } });
    icons[halfSineWave] = halfSineIcon();
    icons[resSawWave] = buildSampledWaveIcon (resSawWave);
    icons[resTriangleWave] = buildSampledWaveIcon (resTriangleWave);
    icons[resTrapezoidWave] = buildSampledWaveIcon (resTrapezoidWave);
    icons[pwmWave] = polyline ({ { 0, 0.5f }, { 10, 0.5f }, { 10, 8.5f }, { 28, 8.5f } });
    icons[resPulseWave] = buildSampledWaveIcon (resPulseWave);
    return icons;
}
} // namespace

const juce::Path& waveIconPath (int wave)
{
    // Built once, on the first call, by a function-local static; later calls return references
    // into the same array.
    static const auto icons = buildIcons();
    // Indexes outside the shape range fall back to icon 0.
    return icons[(size_t) (kestrix::dsp::isWaveShape (wave) ? wave : 0)];
}

juce::String waveTooltip (int wave)
{
    // The dash is U+2014, written as UTF-8.
    static const std::array<const char*, kestrix::dsp::numWaveShapes> names {
        "Sawtooth \xe2\x80\x94 bright, classic",
        "Square \xe2\x80\x94 hollow, woody",
        "Pulse \xe2\x80\x94 narrow, nasal",
        "Short pulse \xe2\x80\x94 thin, buzzy",
        "Half sine \xe2\x80\x94 soft, dark",
        "Resonant saw \xe2\x80\x94 vocal, formant-y",
        "Resonant triangle \xe2\x80\x94 chimey, glassy",
        "Resonant trapezoid \xe2\x80\x94 hollow formant",
        "Pulse-width modulation \xe2\x80\x94 band-limited rect, duty via PW knob",
        "Resonant pulse \xe2\x80\x94 nasal formant pulse",
    };
    // The names are indexed by shape number, so their order has to follow the shape indices; an
    // index outside the range gives an empty string.
    return kestrix::dsp::isWaveShape (wave) ? juce::String::fromUTF8 (names[(size_t) wave]) : juce::String();
}

WaveCell::WaveCell (int waveIndex)
    : juce::Button (waveTooltip (waveIndex))
    , wave (waveIndex)
{
    setClickingTogglesState (true);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setSize (44, 44);
    // The same text also serves as the button's name, passed to the base above.
    setTooltip (waveTooltip (wave));
}

WaveCell::~WaveCell() = default;

void WaveCell::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    using namespace kestrix::ui::primitives::canonical;

    const auto bounds = getLocalBounds().toFloat();
    const auto toggled = getToggleState();
    drawControlSurface (g, bounds, highlighted, down, toggled, hasKeyboardFocus (false), isEnabled(), variant::waveCell);

    if (isEnabled())
    {
        // Inset by half a pixel so the 1 px stroke stays inside the bounds, and clamped so a tiny
        // button gives an empty rectangle rather than a negative one.
        const juce::Rectangle<float> inner { bounds.getX() + 0.5f, bounds.getY() + 0.5f,
                                             juce::jmax (bounds.getWidth() - 1.0f, 0.0f),
                                             juce::jmax (bounds.getHeight() - 1.0f, 0.0f) };
        auto border = Palette::borderHair;
        if (toggled)
        {
            g.setColour (Palette::accentPrimary.withAlpha (highlighted ? 0.96f : 0.88f));
            g.fillRoundedRectangle (inner, 2.0f);
            border = Palette::accentPrimary;
        }
        else if (highlighted)
        {
            g.setColour (kestrix::ui::theme::overlayHover);
            g.fillRoundedRectangle (inner, 2.0f);
            border = Palette::controlBorderHover;
        }
        g.setColour (border);
        // The toggled border is drawn thinner over the accent fill.
        g.drawRoundedRectangle (inner, 2.0f, toggled ? 0.5f : 1.0f);
    }

    auto iconColour = toggled ? Palette::accentPrimaryText : (highlighted ? Palette::textPrimary : Palette::textSecondary);
    if (!isEnabled())
        iconColour = Palette::textDisabled;

    const auto w = bounds.getWidth(), h = bounds.getHeight();
    // Fits the 28 x 9 icon into the bounds less 2 px on each side; a 44 x 44 cell gives min(40 /
    // 9, 40 / 28), about 1.43.
    const auto scale = juce::jmin (juce::jmax (h - 4.0f, 0.0f) / iconHeight, juce::jmax (w - 4.0f, 0.0f) / iconWidth);
    // Puts the icon's centre, point (14, 4.5), at the inner area's centre. For 44 x 44, offsetX is
    // 22 - 20 = 2 and offsetY is about 15.6, so the icon spans x 2..42.
    const auto offsetX = (w - 4.0f) / 2.0f + bounds.getX() + 2.0f - 14.0f * scale;
    const auto offsetY = (h - 4.0f) / 2.0f + bounds.getY() + 2.0f - 4.5f * scale;

    g.setColour (iconColour);
    g.strokePath (waveIconPath (wave),
                  juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                  juce::AffineTransform::scale (scale).translated (offsetX, offsetY));
}

} // namespace kestrix::ui::widgets
