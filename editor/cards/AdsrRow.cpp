/*
 * Implements one ADSR row: four knobs in a knob row, plus an envelope graph whose points come from
 * the four parameters' normalised values. A 20 Hz timer copies those values into shownValues and
 * repaints the graph band. paint and handleAt both take their points from graphBounds and
 * envelopePoints, so what is drawn and what a press hits stay the same. A press picks a handle and
 * opens host gestures on the stages that handle moves; drag offsets are added to the values
 * captured at the press, and endGestures closes everything. graphBounds, drawsEnvelope and resized
 * share the same height thresholds and must change together.
 */
#include "editor/cards/AdsrRow.h"

#include "ui/primitives/Surfaces.h"
#include "ui/theme/Palette.h"

namespace kestrix::ui::widgets
{
namespace
{
using kestrix::ui::theme::Palette;

// What the graph shows before the first read, and for a missing parameter's stage.
constexpr std::array<float, AdsrRow::numStages> defaultShownValues { 0.1f, 0.1f, 0.7f, 0.2f };
constexpr int smallGraphBelow = 44; // a row lower than this is a small graph without knobs
// Height kept under the graph for the knobs: the graph sits above the knobs only when the row is
// at least minGraphHeight + 120 px high.
constexpr int knobAreaAllowance = 120;
// Upper limit on the knob row's height, however much room is left below the graph.
constexpr int knobRowHeight = 96;
// Margin in pixels around the graph and the knob row, and the gap between them.
constexpr int inset = 8;
// Diameter of each handle's dot.
constexpr float handleDot = 8.0f;
// Smallest change of a normalised value that counts as new, so polling does not repaint on float
// noise.
constexpr float changeThreshold = 0.00001f;
} // namespace

AdsrRow::AdsrRow (juce::AudioProcessorValueTreeState& tree, const juce::String& attackId, const juce::String& decayId,
                  const juce::String& sustainId, const juce::String& releaseId)
{
    // The index in this array is the stage index used by every per-stage array in the row: 0
    // attack, 1 decay, 2 sustain, 3 release.
    const std::array<juce::String, numStages> ids { attackId, decayId, sustainId, releaseId };

    for (size_t i = 0; i < ids.size(); ++i)
    {
        parameters[i] = tree.getParameter (ids[i]);
        knobs[i] = std::make_unique<dovrel::widgets::Knob> (dovrel::widgets::compactKnob, false, false);
        knobs[i]->setCaption (knobLabels[i]);
        knobs[i]->attachToParameter (tree, ids[i]);
    }

    knobRow = std::make_unique<dovrel::widgets::KnobRow> (dovrel::widgets::compactKnob);
    knobRow->setSpacing (1);
    knobRow->setKnobs ({ knobs[0].get(), knobs[1].get(), knobs[2].get(), knobs[3].get() });
    addAndMakeVisible (*knobRow);

    // Starting size only; the owner's setBounds replaces it.
    setSize (280, 141);
    // Polling instead of listening: each tick compares all four values and repaints at most once.
    startTimerHz (20);
}

AdsrRow::~AdsrRow()
{
    // Polling stops first, so no refresh runs during teardown; then any gesture still open is
    // closed, so the host never sees a begun gesture without its end.
    stopTimer();
    endGestures();
}

void AdsrRow::setKnobLabels (const juce::String& attack, const juce::String& decay, const juce::String& sustain,
                             const juce::String& release)
{
    knobLabels = { attack, decay, sustain, release };
    for (size_t i = 0; i < knobs.size(); ++i)
        knobs[i]->setCaption (knobLabels[i]);
    repaint();
}

void AdsrRow::setGraphHeightRange (int minimum, int maximum)
{
    // Keeps 16 <= minimum <= maximum. For example (100, 60) gives 60..60, and (5, 30) gives
    // 16..30.
    minGraphHeight = juce::jmax (juce::jmin (minimum, maximum), 16);
    maxGraphHeight = juce::jmax (minGraphHeight, maximum);
    resized();
    repaint();
}

void AdsrRow::setCompact (bool shouldBeCompact)
{
    // Returning early on no change avoids a needless relayout and repaint.
    if (shouldBeCompact == compact)
        return;

    compact = shouldBeCompact;
    // Keeps the rule that a compact row always shows its graph; setShowGraph keeps the matching
    // rule from the other side.
    if (compact)
        showGraph = true;
    resized();
    repaint();
}

void AdsrRow::setShowGraph (bool shouldShowGraph)
{
    if (shouldShowGraph == showGraph)
        return;

    showGraph = shouldShowGraph;
    if (!showGraph)
        compact = false;
    resized();
    repaint();
}

juce::Rectangle<float> AdsrRow::graphBounds() const
{
    const auto b = getLocalBounds().toFloat();
    const auto w = b.getWidth();
    const auto h = b.getHeight();

    // Compact: the graph takes the whole row less an 8 px inset on every side.
    if (compact)
        return { b.getX() + 8.0f, b.getY() + 8.0f, juce::jmax (w - 16.0f, 0.0f), juce::jmax (h - 16.0f, 0.0f) };

    // A very low row is a small graph with an inset of 8 px at the sides and 4 px at the top and
    // bottom.
    if (h < (float) smallGraphBelow)
        return { b.getX() + 8.0f, b.getY() + 4.0f, juce::jmax (w - 16.0f, 0.0f), juce::jmax (h - 8.0f, 0.0f) };

    // Tall layout: the height left after the knob area, clamped to the graph height range. With
    // the default 48..72 range, a 200 px row gives 80, clamped to 72.
    if (showGraph && h >= (float) (minGraphHeight + knobAreaAllowance))
        return { b.getX() + 8.0f, b.getY() + 8.0f, juce::jmax (w - 16.0f, 0.0f),
                 juce::jlimit ((float) minGraphHeight, (float) maxGraphHeight, h - (float) knobAreaAllowance) };

    return {};
}

float AdsrRow::shownValue (int stage) const noexcept
{
    // shownValues starts at -1, so a negative value means "not read yet" or "no parameter". Only
    // then is the default shape used.
    const auto value = shownValues[(size_t) stage];
    return value < 0.0f ? defaultShownValues[(size_t) stage] : value;
}

std::array<juce::Point<float>, AdsrRow::numStages> AdsrRow::envelopePoints() const
{
    const auto graph = graphBounds();
    if (graph.getWidth() <= 0.0f || graph.getHeight() <= 0.0f)
        return {};

    const auto a = shownValue (0), d = shownValue (1), s = shownValue (2), r = shownValue (3);
    // Sustain has no time, so it gets a fixed weight of 1. With the defaults, total is 0.1 + 0.1 +
    // 1 + 0.2 = 1.4, and on a 264 px graph the x steps are about 18.9, 18.9, 188.6 and 37.7. The
    // release end always lands on the graph's right edge.
    const auto total = a + d + 1.0f + r;
    const auto gx = graph.getX(), gy = graph.getY(), gw = graph.getWidth(), gh = graph.getHeight();

    const juce::Point<float> attackPeak { gx + gw * a / total, gy };
    const juce::Point<float> decayEnd { attackPeak.x + gw * d / total, gy + (1.0f - s) * gh };
    const juce::Point<float> sustainEnd { decayEnd.x + gw / total, decayEnd.y };
    const juce::Point<float> releaseEnd { sustainEnd.x + gw * r / total, gy + gh };
    return { attackPeak, decayEnd, sustainEnd, releaseEnd };
}

bool AdsrRow::drawsEnvelope() const noexcept
{
    const auto h = getHeight();
    // The same conditions as graphBounds, in integer pixels, so a handle can only be grabbed where
    // an envelope is drawn.
    return h < smallGraphBelow || (showGraph && (compact || h >= minGraphHeight + knobAreaAllowance));
}

void AdsrRow::paint (juce::Graphics& g)
{
    using namespace kestrix::ui::primitives::canonical;

    if (compact || showGraph)
        drawSurface (g, getLocalBounds().toFloat(), SurfaceType::Plot, SurfaceState::Normal);

    if (!drawsEnvelope())
        return;

    const auto graph = graphBounds();
    if (graph.isEmpty())
        return;

    const auto points = envelopePoints();
    juce::Path envelope;
    // The path starts at the bottom-left corner, so the attack rises from zero level.
    envelope.startNewSubPath (graph.getBottomLeft());
    for (const auto& point : points)
        envelope.lineTo (point);

    g.setColour (Palette::accentPrimary);
    g.strokePath (envelope, juce::PathStrokeType (1.5f));

    g.setColour (Palette::accentModRing);
    for (const auto& point : points)
        g.fillEllipse (juce::Rectangle<float> (handleDot, handleDot).withCentre (point));
}

void AdsrRow::resized()
{
    const auto b = getLocalBounds();
    const auto h = b.getHeight();

    if (compact || h < smallGraphBelow)
    {
        knobRow->setVisible (false);
        knobRow->setBounds ({});
        return;
    }

    knobRow->setVisible (true);
    // Example with the default range and h = 200: 200 >= 168, so the graph fits. innerHeight is
    // 184, wanted is min(72, 80) = 72, rest is 112 and gap is 8. The knobs then start 88 px down,
    // with a height of min(104, 96) = 96.
    const auto graphFits = showGraph && h >= minGraphHeight + knobAreaAllowance;
    auto knobTop = b.getY();
    auto knobHeight = h;

    if (graphFits)
    {
        const auto innerHeight = juce::jmax (h - 2 * inset, 0);
        const auto wanted = h - knobAreaAllowance >= minGraphHeight ? juce::jmin (maxGraphHeight, h - knobAreaAllowance)
                                                                    : minGraphHeight;
        const auto graphHeight = juce::jmin (innerHeight, wanted);
        const auto rest = innerHeight - graphHeight;
        const auto gap = juce::jmin (rest, inset);
        knobTop = b.getY() + inset + graphHeight + gap;
        knobHeight = rest - gap;
        knobRow->setSpacing (6);
    }
    else
    {
        knobRow->setSpacing (1);
    }

    knobRow->setBounds (b.getX() + inset, knobTop, juce::jmax (b.getWidth() - 2 * inset, 0),
                        juce::jmin (knobHeight, knobRowHeight));
}

int AdsrRow::handleAt (juce::Point<float> position) const
{
    const auto graph = graphBounds();
    if (graph.isEmpty() || !drawsEnvelope())
        return noHandle;

    const auto points = envelopePoints();
    int best = noHandle;
    // Starts at handleReach, so a press more than 12 px from every point grabs nothing.
    auto bestDistance = handleReach;
    for (int i = 0; i < numStages; ++i)
    {
        const auto distance = points[(size_t) i].getDistanceFrom (position);
        if (distance <= bestDistance)
        {
            // The +1 turns the stage index into a Handle value, because noHandle takes 0.
            best = i + 1;
            bestDistance = distance;
        }
    }
    return best;
}

void AdsrRow::beginGesture (int stage)
{
    // Nothing is opened for a missing parameter, and nothing twice for a stage that is already
    // open. Because of this, writeValue and endGestures only touch stages whose parameter exists.
    if (auto* parameter = parameters[(size_t) stage]; parameter != nullptr && !gestureOpen[(size_t) stage])
    {
        parameter->beginChangeGesture();
        gestureOpen[(size_t) stage] = true;
    }
}

// Ends the open drag where it stands: at the release, or when the row is hidden, leaves its
// window or goes.
void AdsrRow::endGestures()
{
    cutOff.reset();
    dragHandle = noHandle;
    for (size_t i = 0; i < parameters.size(); ++i)
        if (gestureOpen[i])
        {
            parameters[i]->endChangeGesture();
            gestureOpen[i] = false;
        }
}

void AdsrRow::writeValue (int stage, float normalised)
{
    // Writes only inside an open gesture. This is what leaves the handle of a missing parameter
    // inert.
    if (gestureOpen[(size_t) stage])
        parameters[(size_t) stage]->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalised));
}

void AdsrRow::mouseDown (const juce::MouseEvent& event)
{
    dragHandle = handleAt (event.position);
    if (dragHandle == noHandle)
        return;

    dragStart = event.position;
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        const auto shown = shownValues[i];
        // The drag starts from what the graph shows. Before the first poll it falls back to the
        // live value, or to 0 with no parameter.
        dragStartValues[i] = shown >= 0.0f ? shown : (parameters[i] != nullptr ? parameters[i]->getValue() : 0.0f);
    }

    switch (dragHandle)
    {
        case attackHandle: beginGesture (0); break;
        // The decay end point sets decay time horizontally and sustain level vertically, so this
        // handle opens two gestures.
        case decayHandle:
            beginGesture (1);
            beginGesture (2);
            break;
        case sustainHandle: beginGesture (2); break;
        case releaseHandle: beginGesture (3); break;
        default: break;
    }
    cutOff = std::make_unique<dovrel::widgets::GestureCutOff> (*this, [this]
                                                               { endGestures(); });
}

void AdsrRow::mouseDrag (const juce::MouseEvent& event)
{
    const auto graph = graphBounds();
    if (dragHandle == noHandle || graph.isEmpty())
        return;

    // Offsets are fractions of the graph size: on a 264 px wide graph, dragging 66 px right adds
    // 0.25 to the value captured at the press. The jmax guards against dividing by zero.
    const auto dx = (event.position.x - dragStart.x) / juce::jmax (graph.getWidth(), 1.0f);
    // Reversed because screen y grows downwards, so dragging up raises the level.
    const auto dy = (dragStart.y - event.position.y) / juce::jmax (graph.getHeight(), 1.0f);

    switch (dragHandle)
    {
        case attackHandle: writeValue (0, dragStartValues[0] + dx); break;
        case decayHandle:
            writeValue (1, dragStartValues[1] + dx);
            writeValue (2, dragStartValues[2] + dy);
            break;
        case sustainHandle: writeValue (2, dragStartValues[2] + dy); break;
        case releaseHandle: writeValue (3, dragStartValues[3] + dx); break;
        default: break;
    }
}

void AdsrRow::mouseUp (const juce::MouseEvent&)
{
    endGestures();
}

void AdsrRow::refreshFromParameters()
{
    auto changed = false;
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        // A missing parameter keeps its stage at the default.
        if (parameters[i] == nullptr)
            continue;

        const auto value = parameters[i]->getValue();
        if (std::abs (value - shownValues[i]) > changeThreshold)
        {
            shownValues[i] = value;
            changed = true;
        }
    }

    if (changed)
        repaint (0, 0, getWidth(), maxGraphHeight + inset);
}

void AdsrRow::timerCallback()
{
    refreshFromParameters();
}

} // namespace kestrix::ui::widgets
