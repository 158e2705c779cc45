/*
 * Animates the LFO preview from the parameter tree and lets a drag edit rate and depth. A timer at
 * 30 ticks per second advances the phase by the current rate and repaints. paint samples the shape
 * over two cycles from that phase and scales it by depth. A press opens change gestures on rate
 * and depth together, each drag sets both from the press position, and endDrag closes the gestures
 * once, whichever way the drag ends.
 */
#include "editor/cards/LfoPreviewStrip.h"

#include "dsp/LfoShapes.h"
#include "dsp/LfoSyncDivisions.h"
#include "editor/matrix/SourceChip.h"
#include "ui/primitives/Surfaces.h"
#include "ui/theme/Palette.h"

#include <cmath>

namespace kestrix::ui::widgets
{
namespace
{
using kestrix::ui::theme::Palette;

constexpr int sampleAndHoldShape = 3;
constexpr float quietDepth = 0.02f;
constexpr float quietAmplitude = 0.22f;
constexpr float defaultTempo = 120.0f;
constexpr float ratePixels = 240.0f;
constexpr float depthPixels = 200.0f;

// A fixed hash of the cycle number, so that a step keeps its height while it scrolls.
float heldStepValue (float v)
{
    auto n = (juce::uint32) (juce::int32) std::floor (v);
    n ^= n >> 16;
    n *= 0x7feb352dU;
    n ^= n >> 15;
    n *= 0x846ca68bU;
    n ^= n >> 16;
    // Maps the low 16 bits of the hash onto -1..1: 0 gives -1 and 65535 gives 1.
    return (float) (n % 65536U) / 32767.5f - 1.0f;
}
} // namespace

LfoPreviewStrip::LfoPreviewStrip (juce::AudioProcessorValueTreeState& tree, const KestrixAudioProcessor* owner)
    : parameters (tree)
    , processor (owner)
    , rate (tree.getParameter ("lfo1Rate"))
    , depth (tree.getParameter ("lfo1Depth"))
    , shape (tree.getParameter ("lfo1Shape"))
    , sync (tree.getParameter ("lfo1Sync"))
    , syncBpm (tree.getParameter ("lfoSyncBpm"))
{
    setSize (280, 96);
    startTimerHz ((int) ticksPerSecond);
}

LfoPreviewStrip::~LfoPreviewStrip()
{
    stopTimer();
    endDrag();
}

float LfoPreviewStrip::valueOf (const juce::RangedAudioParameter* parameter, float fallback) const
{
    return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : fallback;
}

float LfoPreviewStrip::shapeValue (int shapeIndex, float v)
{
    // Sample and hold hashes the whole cycle number; the other shapes get only the fraction of the
    // cycle.
    if (shapeIndex == sampleAndHoldShape)
        return heldStepValue (v);
    return kestrix::dsp::lfoPeriodicValue (shapeIndex, v - std::floor (v));
}

float LfoPreviewStrip::currentRate() const
{
    // In free mode, or with no sync parameter, the rate parameter already holds cycles per second.
    if (sync == nullptr || std::lround (valueOf (sync, 0.0f)) != 1)
        return valueOf (rate, 1.0f);

    // The engine's tempo: the host's when it gives one, else the sync bpm parameter.
    const auto hostTempo = processor != nullptr ? processor->getHostTempo() : 0.0f;
    const auto bpm = hostTempo > 0.0f ? hostTempo : valueOf (syncBpm, defaultTempo);
    const auto beats = rate != nullptr
                           ? kestrix::dsp::lfoSyncDivisions[(size_t) kestrix::dsp::lfoSyncDivisionIndex (rate->getValue())].beats
                           : 0.5f;
    // Cycles per second come from the tempo and the division's length in beats: 120 bpm with half
    // a beat gives 120 / 60 / 0.5 = 4. A division of zero beats stops the preview.
    return beats > 0.0f ? bpm / 60.0f / beats : 0.0f;
}

void LfoPreviewStrip::advance()
{
    phase += currentRate() / ticksPerSecond;
    // Pulling back by a whole number of cycles keeps the phase small without shifting periodic
    // shapes.
    if (phase > phaseWrap)
        phase -= phaseWrap;
}

void LfoPreviewStrip::timerCallback()
{
    advance();
    repaint();
}

void LfoPreviewStrip::paint (juce::Graphics& g)
{
    using namespace kestrix::ui::primitives::canonical;

    const auto bounds = getLocalBounds().toFloat();
    drawSurface (g, bounds, SurfaceType::Plot, SurfaceState::Normal);

    // The plot sits 8 pixels inside each edge, so a strip 16 pixels wide or less draws only its
    // surface.
    const auto innerWidth = juce::jmax (bounds.getWidth() - 16.0f, 0.0f);
    if (innerWidth <= 0.0f)
        return;

    const auto left = bounds.getX() + 8.0f;
    const auto top = bounds.getY() + 8.0f;
    const auto innerHeight = juce::jmax (bounds.getHeight() - 16.0f, 0.0f);
    const auto mid = top + innerHeight / 2.0f;
    const auto shapeIndex = (int) std::lround (valueOf (shape, 0.0f));
    const auto depthValue = depth != nullptr ? depth->getValue() : 0.5f;
    const auto quiet = depthValue < quietDepth;
    // Depth is read normalised; below 0.02 the curve would be nearly flat, so it is drawn at 0.22
    // and dimmed instead.
    const auto amplitude = quiet ? quietAmplitude : depthValue;

    g.setColour (Palette::borderHair.withAlpha (0.18f));
    g.drawLine (left, mid, left + innerWidth, mid, 1.0f);

    juce::Path path;
    for (int i = 0; i < numPoints; ++i)
    {
        const auto t = (float) i / (float) (numPoints - 1);
        const auto s = shapeValue (shapeIndex, phase + 2.0f * t);
        // t runs across two cycles; at full amplitude the peaks sit 40% of the inner height from
        // the midline, inside the plot.
        const juce::Point<float> point { left + innerWidth * t, mid - amplitude * s * innerHeight * 0.4f };
        if (i == 0)
            path.startNewSubPath (point);
        else
            path.lineTo (point);
    }

    g.setColour (quiet ? Palette::textSecondary.withAlpha (0.34f) : sourceColourForId ("lfo1"));
    g.strokePath (path, juce::PathStrokeType (quiet ? 1.0f : 1.5f));
}

void LfoPreviewStrip::mouseDown (const juce::MouseEvent& event)
{
    // Both parameters are needed because the drag moves both; a second press during a drag is
    // ignored, so gestures are not opened twice.
    if (rate == nullptr || depth == nullptr || dragging)
        return;

    dragging = true;
    dragStart = event.getPosition();
    dragStartRate = rate->getValue();
    dragStartDepth = depth->getValue();
    rate->beginChangeGesture();
    depth->beginChangeGesture();
    cutOff = std::make_unique<dovrel::widgets::GestureCutOff> (*this, [this]
                                                               { endDrag(); });
}

void LfoPreviewStrip::mouseDrag (const juce::MouseEvent& event)
{
    if (!dragging)
        return;

    const auto position = event.getPosition();
    // Offsets are in normalised units: 240 pixels sideways span the whole rate range and 200
    // pixels up the whole depth range, so 60 pixels right from 0.5 gives 0.75.
    rate->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, dragStartRate + (float) (position.x - dragStart.x) / ratePixels));
    depth->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, dragStartDepth + (float) (dragStart.y - position.y) / depthPixels));
}

void LfoPreviewStrip::mouseUp (const juce::MouseEvent&)
{
    endDrag();
}

// Ends an open drag where it stands: at the release, or when the strip is hidden, leaves its
// window or goes.
void LfoPreviewStrip::endDrag()
{
    // The cut-off is dropped even when no drag is open, and the dragging flag stops later calls,
    // such as the destructor's after a release, from ending the gestures a second time.
    cutOff.reset();
    if (!dragging)
        return;

    dragging = false;
    rate->endChangeGesture();
    depth->endChangeGesture();
}

} // namespace kestrix::ui::widgets
