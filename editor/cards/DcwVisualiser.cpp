/*
 * Draws an oscillator's DCW curves and turns a vertical drag into changes of its DCW depth. A 30
 * Hz timer calls rebuildCurves. rebuildCurves reads the wave, depth and pulse width, and refills
 * both 128-sample curves only when one of them has moved far enough, then repaints. paint maps the
 * samples onto the component's width and height. A press opens a host gesture on the depth
 * parameter, each drag writes a new value, and endDrag closes the gesture at release or through
 * the cut-off object.
 */
#include "editor/cards/DcwVisualiser.h"

#include "dsp/PdWaveform.h"
#include "dsp/PulseShapes.h"
#include "ui/primitives/Surfaces.h"
#include "ui/theme/Palette.h"

namespace kestrix::ui::widgets
{
namespace
{
using kestrix::ui::theme::Palette;

// Compared against depth and width in the parameters' own units, after convertFrom0to1.
constexpr float rebuildStep = 0.005f;
constexpr float defaultPulseWidth = 0.5f;
constexpr float dragPixelsForFullRange = 150.0f;
} // namespace

DcwVisualiser::DcwVisualiser (juce::AudioProcessorValueTreeState& tree, int oscillatorNumber)
    : parameters (tree)
    , prefix ("osc" + juce::String (oscillatorNumber))
    , depthParameter (tree.getParameter (prefix + "DcwDepth"))
{
    setOpaque (false);
    setSize (96, 96);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    // lastWave starts at -1, which no clamped wave index equals, so this first call always fills
    // the curves.
    rebuildCurves();
    startTimerHz (30);
}

DcwVisualiser::~DcwVisualiser()
{
    stopTimer();
    endDrag();
}

void DcwVisualiser::rebuildCurves()
{
    auto* waveParameter = dynamic_cast<juce::AudioParameterChoice*> (parameters.getParameter (prefix + "Wave"));
    // Without these parameters the curves keep their zero start and paint as a flat line on the
    // centre line.
    if (waveParameter == nullptr || depthParameter == nullptr)
        return;

    const auto wave = juce::jlimit (0, kestrix::dsp::numWaveShapes - 1, waveParameter->getIndex());
    const auto depth = depthParameter->convertFrom0to1 (depthParameter->getValue());
    auto* widthParameter = parameters.getParameter (prefix + "PulseWidth");
    const auto width = widthParameter != nullptr ? widthParameter->convertFrom0to1 (widthParameter->getValue())
                                                 : defaultPulseWidth;
    const auto isPulse = wave == kestrix::dsp::pwmWave;

    // Pulse width only matters for the pwm wave; other waves ignore its changes.
    const auto moved = wave != lastWave || std::abs (depth - lastDepth) >= rebuildStep || (isPulse && std::abs (width - lastPulseWidth) >= rebuildStep);
    if (!moved)
        return;

    lastWave = wave;
    lastDepth = depth;
    lastPulseWidth = width;

    for (int i = 0; i < numPoints; ++i)
    {
        // The phase runs from 0 up to just under 1, so the sample at phase 1 is left out and one
        // period is drawn once.
        const auto phase = (float) i / (float) numPoints;
        if (isPulse)
        {
            // The oscillator plays its pulse whatever the warp.
            referenceCurve[(size_t) i] = currentCurve[(size_t) i] = kestrix::dsp::meanFreePulse (phase, width);
            continue;
        }
        referenceCurve[(size_t) i] = kestrix::dsp::pdWaveform (wave, phase, 0.0f, kestrix::dsp::voiceResonanceFactor);
        currentCurve[(size_t) i] = kestrix::dsp::pdWaveform (wave, phase, depth, kestrix::dsp::voiceResonanceFactor);
    }
    repaint();
}

juce::Path DcwVisualiser::buildCurvePath (const std::vector<float>& values, float left, float right, float mid,
                                          float half) const
{
    juce::Path path;
    for (size_t i = 0; i < values.size(); ++i)
    {
        const juce::Point<float> point { left + (right - left) * (float) i / (float) (numPoints - 1),
                                         mid - juce::jlimit (-1.0f, 1.0f, values[i]) * half * 0.85f };
        if (i == 0)
            path.startNewSubPath (point);
        else
            path.lineTo (point);
    }
    return path;
}

void DcwVisualiser::paint (juce::Graphics& g)
{
    using namespace kestrix::ui::primitives::canonical;

    const auto bounds = getLocalBounds().toFloat();
    drawSurface (g, bounds, SurfaceType::Plot, SurfaceState::Normal);

    const auto innerWidth = juce::jmax (bounds.getWidth() - 8.0f, 0.0f);
    const auto innerHeight = juce::jmax (bounds.getHeight() - 8.0f, 0.0f);
    // Below 4 px of inner space only the surface is drawn.
    if (innerWidth < 4.0f || innerHeight < 4.0f)
        return;

    const auto left = bounds.getX() + 4.0f;
    const auto right = left + innerWidth;
    const auto mid = bounds.getY() + 4.0f + innerHeight / 2.0f;
    const auto half = innerHeight / 2.0f;

    g.setColour (Palette::borderHair);
    g.drawLine (left, mid, right, mid, 1.0f);

    if (referenceCurve.empty() || currentCurve.empty())
        return;

    g.setColour (Palette::textTertiary.withAlpha (0.72f));
    g.strokePath (buildCurvePath (referenceCurve, left, right, mid, half), juce::PathStrokeType (1.0f));
    g.setColour (Palette::accentPrimary);
    g.strokePath (buildCurvePath (currentCurve, left, right, mid, half), juce::PathStrokeType (1.5f));
}

void DcwVisualiser::mouseDown (const juce::MouseEvent& event)
{
    // A second press while a drag is open is ignored, so only one gesture is ever open.
    if (depthParameter == nullptr || dragging)
        return;

    dragging = true;
    dragStartPosition = event.getPosition();
    dragStartValue = depthParameter->getValue();
    depthParameter->beginChangeGesture();
    cutOff = std::make_unique<dovrel::widgets::GestureCutOff> (*this, [this]
                                                               { endDrag(); });
}

void DcwVisualiser::mouseDrag (const juce::MouseEvent& event)
{
    if (!dragging)
        return;

    // Upward movement raises the depth. The value builds on the normalised value captured at the
    // press, not on the previous step.
    const auto value = dragStartValue + (float) (dragStartPosition.y - event.getPosition().y) / dragPixelsForFullRange;
    depthParameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, value));
}

void DcwVisualiser::mouseUp (const juce::MouseEvent&)
{
    endDrag();
}

// Ends an open drag where it stands: at the release, or when the display is hidden, leaves its
// window or goes.
void DcwVisualiser::endDrag()
{
    cutOff.reset();
    // The cut-off object is dropped even when no drag is open. The gesture is ended only if the
    // drag began one.
    if (!dragging)
        return;

    dragging = false;
    depthParameter->endChangeGesture();
}

void DcwVisualiser::timerCallback()
{
    rebuildCurves();
}

} // namespace kestrix::ui::widgets
