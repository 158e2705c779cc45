/*
 * Plots the voice filter's magnitude response on a log axis from 20 Hz to 20 kHz and -36 to +12
 * dB. It adds a faint curve at the cutoff shifted by the envelope amount, an optional dashed
 * envelope shape and a cutoff/resonance handle. Ten parameters are looked up once into slots and
 * may be null. A listener posts rebuildIfChanged to the message thread, and a 15 Hz timer calls it
 * too; it rebuilds the cached paths only when a value they depend on moves, and resized clears
 * them to force a rebuild. Drags open host gestures through beginGesture, and endGestures closes
 * them.
 */
#include "editor/cards/FilterResponseStrip.h"

#include "dsp/VoiceFilterResponse.h"
#include "ui/primitives/Surfaces.h"
#include "ui/primitives/Typography.h"
#include "ui/theme/Palette.h"

#include <algorithm>
#include <cmath>

namespace kestrix::ui::widgets
{
namespace
{
using kestrix::ui::theme::Palette;

// Slot i of slots and lastValues holds the parameter named at index i. Attack, decay, sustain and
// release sit at consecutive indices, which the envelope drags rely on.
const std::array<const char*, 10> slotIds { "filterCutoff", "filterReso", "filterEnvAmount", "filterModel",
                                            "phaseMix", "phaseNotch", "filterAttack", "filterDecay",
                                            "filterSustain", "filterRelease" };

constexpr float lowestFrequency = 20.0f;
constexpr float highestFrequency = 20000.0f;
// The level axis runs from -36 dB at the bottom to -36 + 48 = +12 dB at the top.
constexpr float bottomDecibels = -36.0f;
constexpr float decibelSpan = 48.0f;
// A normalised value that moves less than this counts as unchanged.
constexpr float changeThreshold = 0.00001f;
// Grab radii in pixels: this one for the cutoff handle, the next for the envelope points.
constexpr float handleGrab = 8.0f;
constexpr float pointGrab = 12.0f;
// An envelope drag of this many pixels spans the whole normalised range.
constexpr float envelopeDragPixels = 200.0f;
constexpr int labelRole = 6;

float logPosition (float frequency)
{
    const auto low = std::log10 (lowestFrequency), high = std::log10 (highestFrequency);
    // The result is clamped to 0..1, and the floor keeps log10 off zero and negative inputs; 1 kHz
    // lands at (3 - 1.301) / 3 ≈ 0.566.
    return juce::jlimit (0.0f, 1.0f, (std::log10 (juce::jmax (frequency, 1.0e-6f)) - low) / (high - low));
}

float frequencyAt (float position)
{
    const auto low = std::log10 (lowestFrequency), high = std::log10 (highestFrequency);
    // The inverse of logPosition, without a clamp: position 0.5 gives 10^2.8 ≈ 632 Hz.
    return std::pow (10.0f, low + position * (high - low));
}

// A polyline drawn as 4 px dashes starting every 7 px from each segment's start.
void strokeDashedPolyline (juce::Graphics& g, const std::vector<juce::Point<float>>& points)
{
    for (size_t i = 1; i < points.size(); ++i)
    {
        const juce::Line<float> segment { points[i - 1], points[i] };
        const auto length = segment.getLength();
        // Each segment's last dash is cut at its end, and the pattern restarts with each segment.
        for (float start = 0.0f; start < length; start += 7.0f)
            g.drawLine ({ segment.getPointAlongLine (start), segment.getPointAlongLine (juce::jmin (start + 4.0f, length)) }, 1.0f);
    }
}
} // namespace

FilterResponseStrip::FilterResponseStrip (juce::AudioProcessorValueTreeState& tree, const juce::AudioProcessor* owner)
    : parameters (tree)
    , processor (owner)
{
    // -1 lies outside every normalised value, so the first rebuild sees each slot as moved.
    lastValues.fill (-1.0f);
    for (size_t i = 0; i < slotIds.size(); ++i)
        slots[i] = tree.getParameter (slotIds[i]);

    listener = std::make_unique<ParamListener> (*this);
    for (const auto* id : slotIds)
        parameters.addParameterListener (id, listener.get());

    setOpaque (false);
    setSize (580, 96);
    // The timer also catches a change of the engine rate, which no parameter listener reports.
    startTimerHz (15);
}

FilterResponseStrip::~FilterResponseStrip()
{
    // The timer stops first so no rebuild runs during teardown; open gestures are then closed so
    // the host sees their ends.
    stopTimer();
    for (const auto* id : slotIds)
        parameters.removeParameterListener (id, listener.get());
    endGestures();
}

void FilterResponseStrip::ParamListener::parameterChanged (const juce::String&, float)
{
    // The callback can come off the message thread; a SafePointer copy carries the rebuild there
    // and reads null if the strip is gone.
    juce::MessageManager::callAsync ([strip = owner]
                                     {
                                         if (strip != nullptr)
                                             strip->rebuildIfChanged(); });
}

void FilterResponseStrip::setShowEnvelope (bool shouldShow)
{
    if (shouldShow == showEnvelope)
        return;
    showEnvelope = shouldShow;
    repaint();
}

double FilterResponseStrip::engineRate() const
{
    const auto rate = processor != nullptr ? processor->getSampleRate() : 0.0;
    // The response is evaluated at twice the processor's rate, so 48 kHz gives 96 kHz; with no
    // processor or a rate of 0, rateBeforePreparing is used.
    return rate > 0.0 ? 2.0 * rate : rateBeforePreparing;
}

float FilterResponseStrip::valueOf (int slot, float fallback) const
{
    const auto* parameter = slots[(size_t) slot];
    // The real value of a slot's parameter, or the fallback when that parameter is missing.
    return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : fallback;
}

float FilterResponseStrip::decibelsAt (float frequencyHz, float cutoffHz) const
{
    kestrix::dsp::VoiceFilterResponseSettings settings;
    settings.model = (int) std::lround (valueOf (modelSlot, 0.0f));
    settings.cutoffHz = cutoffHz;
    settings.resonance = valueOf (resoSlot, 0.0f);
    settings.phaseMix = valueOf (phaseMixSlot, 0.0f);
    settings.phaseNotch = valueOf (phaseNotchSlot, 0.0f);
    const auto gain = kestrix::dsp::voiceFilterMagnitude (settings, engineRate(), frequencyHz);
    // The floor of 0.0001 keeps log10 finite and puts the lowest level at -80 dB, which
    // yForDecibels clamps to the plot's bottom.
    return 20.0f * std::log10 (juce::jmax (gain, 0.0001f));
}

float FilterResponseStrip::responseDecibels (float frequencyHz) const
{
    return decibelsAt (frequencyHz, valueOf (cutoffSlot, 1000.0f));
}

float FilterResponseStrip::xForFrequency (float frequencyHz) const
{
    return (float) plotArea.getX() + (float) plotArea.getWidth() * logPosition (frequencyHz);
}

float FilterResponseStrip::yForDecibels (float decibels) const
{
    // The value is clamped to the plot: 0 dB sits (0 + 36) / 48 = 75% of the way up.
    const auto q = juce::jlimit (0.0f, 1.0f, (decibels - bottomDecibels) / decibelSpan);
    return (float) plotArea.getBottom() - (float) plotArea.getHeight() * q;
}

void FilterResponseStrip::buildResponsePath (juce::Path& path, float cutoffHz) const
{
    path.clear();
    if (plotArea.isEmpty())
        return;

    // numCurvePoints frequencies, evenly spaced in log position from 20 Hz to 20 kHz; the first
    // one starts the path.
    for (int i = 0; i < numCurvePoints; ++i)
    {
        const auto frequency = frequencyAt ((float) i / (float) (numCurvePoints - 1));
        const juce::Point<float> point { xForFrequency (frequency), yForDecibels (decibelsAt (frequency, cutoffHz)) };
        if (i == 0)
            path.startNewSubPath (point);
        else
            path.lineTo (point);
    }
}

void FilterResponseStrip::rebuildIfChanged()
{
    // Normalised values are compared, so one threshold fits every parameter.
    std::array<float, numSlots> values {};
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = slots[i] != nullptr ? slots[i]->getValue() : 0.0f;

    const auto moved = [&] (int slot)
    { return std::abs (values[(size_t) slot] - lastValues[(size_t) slot]) >= changeThreshold; };

    const auto rate = engineRate();
    // The curves also rebuild on a new engine rate or when either path is empty, as it is after
    // resized.
    const auto curvesStale = moved (cutoffSlot) || moved (resoSlot) || moved (envAmountSlot) || moved (modelSlot) || moved (phaseMixSlot) || moved (phaseNotchSlot) || rate != lastRate || responsePath.isEmpty() || ghostPath.isEmpty();
    const auto envelopeMoved = moved (attackSlot) || moved (decaySlot) || moved (sustainSlot) || moved (releaseSlot);
    // Envelope values alone need only a repaint, since paint computes the envelope shape itself.
    if (!curvesStale && !envelopeMoved)
        return;

    lastValues = values;
    lastRate = rate;

    if (curvesStale && !plotArea.isEmpty())
    {
        const auto cutoff = valueOf (cutoffSlot, 1000.0f);
        const auto amount = valueOf (envAmountSlot, 0.0f);
        buildResponsePath (responsePath, cutoff);
        // The faint curve treats the amount as semitones: 1 kHz with 12 gives 2 kHz, while 5 kHz
        // with 36 would give 40 kHz and is clamped to 20 kHz.
        buildResponsePath (ghostPath, juce::jlimit (lowestFrequency, highestFrequency, cutoff * std::exp2 (amount / 12.0f)));
    }
    repaint();
}

void FilterResponseStrip::timerCallback()
{
    rebuildIfChanged();
}

void FilterResponseStrip::resized()
{
    // The plot is inset 8 px, and its bottom 16 px are left for the frequency labels; clearing the
    // paths makes the next rebuild draw them for the new size.
    const auto area = getLocalBounds().reduced (8);
    plotArea = area.withHeight (juce::jmax (area.getHeight() - 16, 0));
    responsePath.clear();
    ghostPath.clear();
}

juce::Point<float> FilterResponseStrip::cutoffHandlePosition() const
{
    // Without a cutoff parameter or a plot, the handle sits at (0, 0).
    if (slots[cutoffSlot] == nullptr || plotArea.isEmpty())
        return {};

    const auto resonance = slots[resoSlot] != nullptr ? slots[resoSlot]->getValue() : 0.0f;
    // The handle's height is the normalised resonance, from 0 at the bottom to 1 at the top, not a
    // level in dB.
    return { xForFrequency (valueOf (cutoffSlot, 1000.0f)),
             (float) plotArea.getBottom() - (float) plotArea.getHeight() * resonance };
}

std::array<juce::Point<float>, 4> FilterResponseStrip::envelopePoints() const
{
    const auto normalised = [this] (int slot, float fallback)
    { return slots[(size_t) slot] != nullptr ? slots[(size_t) slot]->getValue() : fallback; };

    const auto a = normalised (attackSlot, 0.1f), d = normalised (decaySlot, 0.2f);
    const auto s = normalised (sustainSlot, 0.6f), r = normalised (releaseSlot, 0.3f);
    // The widths follow attack, decay, a fixed 1 for the sustain hold, and release. With 0.1, 0.2,
    // 0.6 and 0.3 the total is 1.6: the peak sits 6.25% across, decay ends 12.5% further on at 40%
    // below the top, sustain holds for 62.5%, and release takes the last 18.75%.
    const auto total = a + d + 1.0f + r;
    const auto w = (float) plotArea.getWidth();
    const auto top = (float) plotArea.getY(), height = (float) plotArea.getHeight();

    const juce::Point<float> attackPeak { (float) plotArea.getX() + w * a / total, top };
    const juce::Point<float> decayEnd { attackPeak.x + w * d / total, top + height * (1.0f - s) };
    const juce::Point<float> sustainEnd { decayEnd.x + w / total, decayEnd.y };
    const juce::Point<float> releaseEnd { sustainEnd.x + w * r / total, (float) plotArea.getBottom() };
    return { attackPeak, decayEnd, sustainEnd, releaseEnd };
}

void FilterResponseStrip::paint (juce::Graphics& g)
{
    using namespace kestrix::ui::primitives::canonical;

    drawSurface (g, getLocalBounds().toFloat(), SurfaceType::Plot, SurfaceState::Normal);
    if (plotArea.isEmpty())
        return;

    const auto handle = cutoffHandlePosition();
    {
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (plotArea);

        g.setColour (Palette::borderHair.withAlpha (0.14f));
        for (const auto level : { -24.0f, -12.0f, 0.0f, 12.0f })
            g.fillRect (juce::Rectangle<float> ((float) plotArea.getX(), yForDecibels (level), (float) plotArea.getWidth(), 1.0f));

        // Frequency lines sit at i × 10^k, skipping any outside 20 Hz..20 kHz such as 10 Hz and 30
        // kHz. Decades and both ends are drawn strongest, then the 2s and 5s.
        for (int k = 1; k <= 4; ++k)
            for (int i = 1; i <= 9; ++i)
            {
                const auto f = (float) i * std::pow (10.0f, (float) k);
                if (f < lowestFrequency || f > highestFrequency)
                    continue;
                const auto strong = i == 1 || f == lowestFrequency || f == highestFrequency;
                g.setColour (Palette::borderHair.withAlpha (strong ? 0.28f : (i == 2 || i == 5 ? 0.18f : 0.10f)));
                g.fillRect (juce::Rectangle<float> (std::round (xForFrequency (f)), (float) plotArea.getY(), 1.0f,
                                                    (float) plotArea.getHeight()));
            }
    }

    const juce::Rectangle<float> handleBox = juce::Rectangle<float> (12.0f, 12.0f).withCentre (handle);
    // The handle's 2 px outline reaches 1 px beyond its box.
    const auto handleInk = handleBox.expanded (1.0f);
    const std::array<std::pair<float, const char*>, 5> labels { { { 20.0f, "20" }, { 100.0f, "100" }, { 1000.0f, "1k" }, { 10000.0f, "10k" }, { 20000.0f, "20k" } } };
    const auto labelBox = [&] (size_t i)
    {
        const auto x = xForFrequency (labels[i].first);
        // Each label is a 32 x 12 box below the plot, centred on its frequency; the first box
        // starts at its frequency and the last ends at it, so neither passes the plot's edge.
        auto box = juce::Rectangle<float> (x - 16.0f, (float) plotArea.getBottom(), 32.0f, 12.0f);
        if (i == 0)
            box.setX (x);
        else if (i == labels.size() - 1)
            box.setX (x - 32.0f);
        // A label under the handle moves up: by 12 px, or as far as it takes to clear the
        // handle's outline when that reaches lower.
        if (box.intersects (handleInk))
            box.setY (juce::jmin (box.getY() - 12.0f, handleInk.getY() - box.getHeight()));
        return box;
    };

    // On a narrow plot a middle label that would run into a neighbour is left out.
    std::vector<juce::Rectangle<float>> drawn { labelBox (labels.size() - 1) };
    // The last label goes into the list first and is always drawn; any other label is drawn only
    // if its box misses every box kept so far.
    for (size_t i = 0; i < labels.size(); ++i)
    {
        const auto box = labelBox (i);
        const auto isLast = i == labels.size() - 1;
        if (!isLast && std::any_of (drawn.begin(), drawn.end(), [&box] (const auto& other)
                                    { return other.intersects (box); }))
            continue;
        if (!isLast)
            drawn.push_back (box);

        const auto justification = i == 0   ? juce::Justification::centredLeft
                                   : isLast ? juce::Justification::centredRight
                                            : juce::Justification::centred;
        drawRoleText (g, labelRole, juce::String (labels[i].second).toUpperCase(), box.toNearestInt(),
                      Palette::textTertiary, justification);
    }

    const auto* amount = slots[envAmountSlot];
    // The faint curve shows only with the envelope on and an amount beyond ±0.01.
    if (showEnvelope && amount != nullptr && std::abs (valueOf (envAmountSlot, 0.0f)) > 0.01f)
    {
        g.setColour (Palette::accentModRing.withAlpha (0.45f));
        g.strokePath (ghostPath, juce::PathStrokeType (1.0f));
    }

    g.setColour (Palette::accentPrimary);
    g.strokePath (responsePath, juce::PathStrokeType (1.5f));

    if (showEnvelope)
    {
        const auto points = envelopePoints();
        // The dashed line starts at the plot's bottom left and runs through the four points, each
        // marked with an 8 px dot.
        std::vector<juce::Point<float>> line { plotArea.getBottomLeft().toFloat() };
        line.insert (line.end(), points.begin(), points.end());
        g.setColour (Palette::accentModRing.withAlpha (0.85f));
        strokeDashedPolyline (g, line);
        g.setColour (Palette::accentModRing);
        for (const auto& point : points)
            g.fillEllipse (juce::Rectangle<float> (8.0f, 8.0f).withCentre (point));
    }

    if (slots[cutoffSlot] != nullptr)
    {
        g.setColour (Palette::accentModRing);
        g.fillEllipse (handleBox);
        g.setColour (Palette::textPrimary);
        g.drawEllipse (handleBox, 2.0f);
    }
}

void FilterResponseStrip::beginGesture (juce::RangedAudioParameter* parameter)
{
    if (parameter == nullptr)
        return;
    // Takes the first free entry of openGestures. With none free, or with a null parameter such as
    // a missing resonance, no gesture begins. A single cut-off covers all open gestures.
    for (auto& open : openGestures)
        if (open == nullptr)
        {
            parameter->beginChangeGesture();
            open = parameter;
            if (cutOff == nullptr)
                cutOff = std::make_unique<dovrel::widgets::GestureCutOff> (*this, [this]
                                                                           { endGestures(); });
            return;
        }
}

// Ends the open drag where it stands: at the release, or when the strip is hidden, leaves its
// window or goes.
void FilterResponseStrip::endGestures()
{
    cutOff.reset();
    // With the drag mode cleared, drag events do nothing until the next press.
    dragMode = noDrag;
    for (auto& open : openGestures)
        if (open != nullptr)
        {
            open->endChangeGesture();
            open = nullptr;
        }
}

void FilterResponseStrip::mouseDown (const juce::MouseEvent& event)
{
    dragMode = noDrag;
    dragStart = event.getPosition();
    // An empty plot has no handles.
    if (plotArea.isEmpty())
        return;

    const auto position = event.position;
    // The cutoff handle wins over any envelope point under it, and its drag opens gestures for
    // both cutoff and resonance.
    if (slots[cutoffSlot] != nullptr && cutoffHandlePosition().getDistanceFrom (position) <= handleGrab)
    {
        dragMode = cutoffDrag;
        beginGesture (slots[cutoffSlot]);
        beginGesture (slots[resoSlot]);
        return;
    }

    if (!showEnvelope)
        return;

    const auto points = envelopePoints();
    auto bestDistance = pointGrab;
    // The points run attack, decay, sustain, release, and dragMode becomes attackDrag plus the
    // index of the nearest point in reach.
    for (int i = 0; i < 4; ++i)
    {
        // Strictly nearer only: an earlier point wins a tie.
        const auto distance = points[(size_t) i].getDistanceFrom (position);
        if (distance <= pointGrab && (dragMode == noDrag || distance < bestDistance))
        {
            dragMode = attackDrag + i;
            bestDistance = distance;
        }
    }

    if (dragMode == noDrag)
        return;

    // The same offset from attackSlot picks the point's parameter; if that parameter is missing,
    // there is no drag.
    auto* parameter = slots[(size_t) (attackSlot + dragMode - attackDrag)];
    if (parameter == nullptr)
    {
        dragMode = noDrag;
        return;
    }
    valueAtDown = parameter->getValue();
    beginGesture (parameter);
}

void FilterResponseStrip::mouseDrag (const juce::MouseEvent& event)
{
    if (dragMode == noDrag || plotArea.isEmpty())
        return;

    if (dragMode == cutoffDrag)
    {
        // A plot narrower than 2 px is treated as 1 px wide.
        const auto width = plotArea.getWidth() < 2 ? 1.0f : (float) plotArea.getWidth();
        const auto p = juce::jlimit (0.0f, 1.0f, (event.position.x - (float) plotArea.getX()) / width);
        auto* cutoff = slots[cutoffSlot];
        // x maps back through the log axis, so the plot's middle gives about 632 Hz; the frequency
        // is clamped to the cutoff's range before it is normalised.
        cutoff->setValueNotifyingHost (cutoff->convertTo0to1 (juce::jlimit (cutoff->getNormalisableRange().start,
                                                                            cutoff->getNormalisableRange().end,
                                                                            frequencyAt (p))));
        if (auto* reso = slots[resoSlot])
            reso->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, 1.0f - (event.position.y - (float) plotArea.getY()) / (float) plotArea.getHeight()));
        return;
    }

    auto* parameter = slots[(size_t) (attackSlot + dragMode - attackDrag)];
    // Dragging upward raises whichever envelope parameter is held, relative to its value at the
    // press: from 0.4, 100 px up gives 0.9.
    parameter->setValueNotifyingHost (
        juce::jlimit (0.0f, 1.0f, valueAtDown + (float) (dragStart.y - event.getPosition().y) / envelopeDragPixels));
}

void FilterResponseStrip::mouseUp (const juce::MouseEvent&)
{
    endGestures();
}

} // namespace kestrix::ui::widgets
