/*
 * Builds the card for one phase-distortion oscillator and keeps its controls in step with the
 * processor's parameter tree. The knobs, chips and envelope bind to parameters named from a prefix
 * built from the oscillator number, such as osc1. The wave cells form a radio group that writes
 * the wave choice parameter when clicked, and WaveListener re-syncs them on the message thread
 * whenever that parameter changes from elsewhere. A 15 Hz timer polls the modulation matrix for
 * routes into the card's level and DCW destinations and shows the stronger one as a badge in the
 * title row. It calls resized() whenever the badge appears, disappears or changes its label, so
 * the title and badge widths follow.
 */
#include "editor/cards/OscCard.h"

#include "editor/matrix/KnobWiring.h"
#include "editor/matrix/ModulationOperations.h"
#include "editor/matrix/SourceLabels.h"
#include "ui/primitives/Formatting.h"
#include "ui/primitives/Typography.h"
#include "ui/theme/Palette.h"

#include <atomic>
#include <cmath>

namespace kestrix::ui::widgets
{
namespace
{
using kestrix::ui::theme::Palette;
namespace canonical = kestrix::ui::primitives::canonical;

// Radio groups of the cards' wave cells: one counter for the process, the first card gets 4001.
int nextWaveRadioGroupId()
{
    // Atomic, so every call returns a new id and no two cards share a group, even if cards are
    // built on different threads.
    static std::atomic<int> counter { 4000 };
    return ++counter;
}

// Level at or below which formatLevel shows the fixed silent text instead of a number.
constexpr float silentLevel = -90.0f;
// Typography role passed to fontForRole for the DCW ENV caption drawn in paint().
constexpr int captionRole = 7;
// Width budget for the SEMI/FINE column in resized(). It is clamped to whatever width the knob
// block has left.
constexpr int chipColumnWidth = 60;

// Matrix destinations of the card's knobs.
int dcwDestination (int osc)
{
    // Only oscillator 1 takes the first destination. Any other number takes the second, so only 1
    // and 2 are told apart.
    return osc == 1 ? 4 : 5;
}
int levelDestination (int osc)
{
    return osc == 1 ? 8 : 9;
}
// MORPH is shared by both oscillators, so every card wires its MORPH knob to this same
// destination.
constexpr int morphDestination = 23;

const juce::String& unicodeMinusInfinity()
{
    // Built once on first use and shared by every later call.
    static const auto text = juce::String::fromUTF8 ("\xe2\x88\x92\xe2\x88\x9e dB");
    return text;
}
} // namespace

juce::String OscCard::formatPercent (double value)
{
    // Rounds to the nearest whole percent, with halves rounding away from zero: 0.125 gives 12.5,
    // which becomes "13%".
    return juce::String ((int) std::lround (value * 100.0)) + "%";
}

juce::String OscCard::formatLevel (double decibels)
{
    // Anything at or below -90 dB, including the knob's floor, returns the shared silent text
    // rather than a number.
    if (decibels <= silentLevel)
        return unicodeMinusInfinity();
    // Two-digit levels drop the decimal: "−60.0 dB" is wider than the 44 px knob.
    const auto decimals = std::abs (decibels) >= 10.0 ? 0 : 1;
    // Example: -12.4 is passed on with 0 decimals and -3.2 with 1. formatSignedNumber supplies the
    // sign and the digits.
    return canonical::formatSignedNumber (decibels, decimals, false, true) + " dB";
}

juce::String OscCard::formatSemitones (double semitones)
{
    // Only values that round to 1 or more get an explicit plus. 2.6 gives "+3 st", -0.4 gives "0
    // st", and -2.4 gives "-2 st", whose minus comes from the number itself.
    const auto n = (int) std::lround (semitones);
    return (n >= 1 ? "+" : "") + juce::String (n) + " st";
}

juce::String OscCard::formatFine (double cents)
{
    // Always one decimal, so the cents text keeps a constant shape across the range.
    return canonical::formatSignedNumber (cents, 1, false, true) + " c";
}

OscCard::OscCard (KestrixAudioProcessor& owner, int oscillatorNumber)
    : processor (owner)
    , parameters (owner.parameters)
    , osc (oscillatorNumber)
    , prefix ("osc" + juce::String (oscillatorNumber))
{
    // Taken before the cells are built, because each cell joins this group as it is created.
    radioGroupId = nextWaveRadioGroupId();

    title = std::make_unique<dovrel::widgets::SectionTitle> ("OSC " + juce::String (osc));
    addAndMakeVisible (*title);

    // Added with addChildComponent, so the badge starts hidden and resized() gives the title the
    // full width until refreshModulationBadge finds a route.
    badge = std::make_unique<SourceChip> ("off", juce::String());
    badge->setDraggable (false);
    badge->setDimmed (true);
    addChildComponent (*badge);

    visualiser = std::make_unique<DcwVisualiser> (parameters, osc);
    addAndMakeVisible (*visualiser);

    for (int i = 0; i < numWaves; ++i)
    {
        auto cell = std::make_unique<WaveCell> (i);
        // With a shared group id and clicking that toggles the state, turning one cell on leaves
        // at most one cell of this card on.
        cell->setRadioGroupId (radioGroupId, juce::sendNotification);
        cell->setClickingTogglesState (true);
        // The radio group also notifies the cell it turns off: only the one turned on writes.
        cell->onClick = [this, i]
        {
            if (waveCells[(size_t) i]->getToggleState())
                writeWave (i);
        };
        addAndMakeVisible (*cell);
        // Moved into the array only after its lambda is built. That is safe because the lambda
        // reads the array slot at click time, when the slot is filled.
        waveCells[(size_t) i] = std::move (cell);
    }

    // The four envelope parameters are named from the card's prefix, giving names such as
    // osc1DcwAttack.
    dcwEnvelope = std::make_unique<AdsrEnvelopeEditor> (parameters, prefix + "DcwAttack", prefix + "DcwDecay",
                                                        prefix + "DcwSustain", prefix + "DcwRelease");
    dcwEnvelope->setGraphHeightRange (44, 56);
    dcwEnvelope->setKnobLabels ("A", "D", "S", "R");
    addAndMakeVisible (*dcwEnvelope);

    dcwKnob = std::make_unique<dovrel::widgets::Knob> (dovrel::widgets::compactKnob, false, false);
    dcwKnob->setValueFormatter (formatPercent);
    // setUpKnob binds the knob and wires it into the matrix only when its parameter exists.
    setUpKnob (*dcwKnob, "DCW", "Phase distortion amount for this oscillator.", prefix + "DcwDepth",
               dcwDestination (osc));

    levelKnob = std::make_unique<dovrel::widgets::Knob> (dovrel::widgets::compactKnob, false, false);
    levelKnob->setValueFormatter (formatLevel);
    levelKnob->setSnapToZero (true, 0.5);
    setUpKnob (*levelKnob, "LEVEL", "Oscillator level into the main filter.", prefix + "Level", levelDestination (osc));

    morphKnob = std::make_unique<dovrel::widgets::Knob> (dovrel::widgets::compactKnob, false, false);
    morphKnob->setValueFormatter (formatPercent);
    // Uses the shared pdMorphAmount parameter rather than the prefix, so the knob on either card
    // moves the same value.
    setUpKnob (*morphKnob, "MORPH", "Morphs both PD oscillators toward the next wave shape.", "pdMorphAmount",
               morphDestination);

    knobRow = std::make_unique<dovrel::widgets::KnobRow> (dovrel::widgets::compactKnob);
    knobRow->setSpacing (1);
    // The order given here is the left-to-right order of the knobs in the row.
    knobRow->setKnobs ({ dcwKnob.get(), levelKnob.get(), morphKnob.get() });
    addAndMakeVisible (*knobRow);

    semiChip = std::make_unique<dovrel::widgets::ValueChip> (parameters, prefix + "Semitone", "SEMI");
    semiChip->setValueFormatter (formatSemitones);
    semiChip->setTooltip ("OSC " + juce::String (osc) + " coarse pitch in semitones.");
    semiChip->setShowArrows (false);
    addAndMakeVisible (*semiChip);

    fineChip = std::make_unique<dovrel::widgets::ValueChip> (parameters, prefix + "Fine", "FINE");
    fineChip->setValueFormatter (formatFine);
    fineChip->setTooltip ("OSC " + juce::String (osc) + " fine pitch in cents.");
    fineChip->setShowArrows (false);
    addAndMakeVisible (*fineChip);

    // The listener is registered before the immediate sync below. That way the cells show the
    // current wave and later changes are caught.
    waveListener = std::make_unique<WaveListener> (*this);
    parameters.addParameterListener (prefix + "Wave", waveListener.get());
    syncWaveCells();
    // Sets the badge's first state; after that the 15 Hz timer keeps it current.
    refreshModulationBadge();
    startTimerHz (15);
}

OscCard::~OscCard()
{
    // The timer and listener are stopped before the members they touch are destroyed. A sync
    // already posted by WaveListener is dropped by its SafePointer.
    stopTimer();
    parameters.removeParameterListener (prefix + "Wave", waveListener.get());
}

void OscCard::setUpKnob (dovrel::widgets::Knob& knob, const juce::String& caption, const juce::String& tooltip,
                         const juce::String& parameterId, int destination)
{
    knob.setCaption (caption);
    knob.setTooltip (tooltip);
    // A missing parameter leaves the knob unbound and out of the matrix.
    if (parameters.getParameter (parameterId) != nullptr)
    {
        knob.attachToParameter (parameters, parameterId);
        matrix::wireKnob (knob, processor, parameterId, destination);
    }
}

void OscCard::WaveListener::parameterChanged (const juce::String&, float)
{
    // The tree may call this off the message thread, so the sync is posted instead of run here.
    // The copied SafePointer turns it into a no-op if the card is gone by then. The id and value
    // are ignored because syncWaveCells re-reads the parameter.
    juce::MessageManager::callAsync ([card = owner]
                                     {
                                         if (card != nullptr)
                                             card->syncWaveCells(); });
}

void OscCard::syncWaveCells()
{
    auto* wave = dynamic_cast<juce::AudioParameterChoice*> (parameters.getParameter (prefix + "Wave"));
    // A missing or non-choice wave parameter reads as wave 0.
    const auto index = wave != nullptr ? wave->getIndex() : 0;
    for (int i = 0; i < numWaves; ++i)
        waveCells[(size_t) i]->setToggleState (i == index, juce::dontSendNotification);
}

void OscCard::writeWave (int waveIndex)
{
    auto* wave = dynamic_cast<juce::AudioParameterChoice*> (parameters.getParameter (prefix + "Wave"));
    // Returning on an unchanged index avoids sending the host an empty gesture.
    if (wave == nullptr || wave->getIndex() == waveIndex)
        return;

    wave->beginChangeGesture();
    // The index is converted to the parameter's normalised 0..1 value before it is sent.
    wave->setValueNotifyingHost (wave->convertTo0to1 ((float) waveIndex));
    wave->endChangeGesture();
}

OscCard::Route OscCard::routeForDestination (int destination) const
{
    // A slot of 0 or less means no matrix route reaches the destination.
    const auto slot = matrix::findRouteForDestination (processor, destination);
    if (slot <= 0)
        return {};

    auto* source = dynamic_cast<juce::AudioParameterChoice*> (parameters.getParameter (matrix::slotSourceId (slot)));
    auto* amount = parameters.getParameter (matrix::slotAmountId (slot));
    // Source index 0 counts as no source, so a slot whose source is unset yields an empty Route
    // just like a missing slot does.
    if (source == nullptr || amount == nullptr || source->getIndex() <= 0)
        return {};

    // The amount is read normalised and converted back into the amount parameter's own range.
    return { source->choices[source->getIndex()], amount->convertFrom0to1 (amount->getValue()) };
}

juce::String OscCard::badgeSourceIdFor (const juce::String& sourceName)
{
    // Matching is by substring on the upper-cased name, in this order. A name containing both LFO
    // and DCW maps to lfo1, and any name that matches nothing also falls back to lfo1.
    const auto name = sourceName.toUpperCase();
    if (name.contains ("LFO"))
        return "lfo1";
    if (name.contains ("VEL"))
        return "velocity";
    if (name.contains ("KEY"))
        return "key";
    if (name.contains ("WHEEL"))
        return "modwheel";
    if (name.contains ("AFTER"))
        return "aftertouch";
    // The DCW checks look for the digit anywhere in the name, so a name containing both 1 and 2
    // maps to dcw1Env.
    if (name.contains ("DCW") && name.contains ("1"))
        return "dcw1Env";
    if (name.contains ("DCW") && name.contains ("2"))
        return "dcw2Env";
    return "lfo1";
}

juce::String OscCard::badgeLabelFor (const Route& route)
{
    // Example: an amount of -0.3 gives -30, so the label ends in "-30". 0.25 ends in "+25", and 0
    // shows as "+0".
    const auto percent = (int) std::lround (route.amount * 100.0f);
    return matrix::shortSourceLabel (route.sourceName) + (percent >= 0 ? "+" : "") + juce::String (percent);
}

void OscCard::refreshModulationBadge()
{
    const auto level = routeForDestination (levelDestination (osc));
    const auto dcw = routeForDestination (dcwDestination (osc));

    const Route* chosen = nullptr;
    // Level wins whenever it is at least as strong, ties included, but only if it has a source.
    // With 0.3 on level and -0.5 on DCW, the DCW route is chosen.
    if (std::abs (level.amount) >= std::abs (dcw.amount) && level.sourceName.isNotEmpty())
        chosen = &level;
    else if (dcw.sourceName.isNotEmpty())
        chosen = &dcw;

    if (chosen == nullptr)
    {
        // resized() runs only on a real change, since the title widens to 164 px once the badge
        // goes away.
        if (badge->isVisible())
        {
            badge->setVisible (false);
            resized();
        }
        badgeSourceId.clear();
        badgeLabel.clear();
        return;
    }

    const auto id = badgeSourceIdFor (chosen->sourceName);
    const auto label = badgeLabelFor (*chosen);
    // Compared with the stored id and label, so setSource runs only when the text or source
    // changes, not on every timer tick.
    const auto changed = id != badgeSourceId || label != badgeLabel;
    if (changed)
    {
        badge->setSource (id, label, false);
        badgeSourceId = id;
        badgeLabel = label;
    }

    // A new label may need another width.
    if (changed || !badge->isVisible())
    {
        badge->setVisible (true);
        resized();
    }
}

void OscCard::timerCallback()
{
    // Polls the matrix on each tick; refreshModulationBadge itself does no layout work when
    // nothing has changed.
    refreshModulationBadge();
}

void OscCard::resized()
{
    // The title shares the top row with the badge, getting 82 px beside a badge that starts at x
    // 110. Without the badge it takes 164 px alone.
    if (badge->isVisible())
    {
        title->setBounds (20, 8, 82, 22);
        badge->setBounds (110, 12, badgeWidth(), 22);
    }
    else
    {
        title->setBounds (20, 8, 164, 22);
    }

    visualiser->setBounds (16, 62, 172, 126);

    constexpr int bandTop = 232, bandHeight = 56, cellWidth = 28, rowHeight = 24, rowGap = 8;
    // Each row and the gap are clamped to what is left of the 56 px band. Here 24 + 8 + 24 fits
    // exactly, so both rows get 24 px.
    const auto firstRow = juce::jmin (rowHeight, bandHeight);
    const auto gap = juce::jmin (rowGap, bandHeight - firstRow);
    const auto secondRow = juce::jmin (rowHeight, bandHeight - firstRow - gap);
    for (int i = 0; i < numWaves; ++i)
    {
        // Five cells per row, 36 px apart. For example, cell 7 sits in column 2 at x 88, in the
        // second row at y 264.
        const auto column = i % 5;
        const auto top = i < 5 ? bandTop : bandTop + firstRow + gap;
        waveCells[(size_t) i]->setBounds (16 + 36 * column, top, cellWidth, i < 5 ? firstRow : secondRow);
    }

    dcwEnvelope->setBounds (232, 38, 172, 160);

    // Three knobs need 140 px to keep their full size and captions: the row starts just right
    // of the wave cells and the pitch chips take the narrower column at the right.
    const auto block = juce::Rectangle<int> (196, 200, 208, 96).getIntersection (getLocalBounds().reduced (16));
    auto rest = block;
    const auto column = rest.removeFromRight (juce::jmin (chipColumnWidth, rest.getWidth()));
    // SEMI goes at the top of the block and FINE at the bottom, each 44 px tall. A full 96 px
    // block leaves 8 px between them.
    semiChip->setBounds (column.getX(), block.getBottom() - 96, column.getWidth(), 44);
    fineChip->setBounds (column.getX(), block.getBottom() - 44, column.getWidth(), 44);
    // With the full 208 px block, 60 px for the chips and this 8 px gap leave 140 px for the knob
    // row. The clamps keep a clipped block from going negative.
    rest.removeFromRight (juce::jmin (8, rest.getWidth()));
    knobRow->setBounds (rest);
}

int OscCard::badgeWidth() const
{
    // The badge grows to the right into the gap before the DCW ENV column when its label needs it.
    constexpr int narrowest = 74, widest = 118;
    // A label measuring 90 px gets 90, one measuring 130 is held to 118, and a short one is raised
    // to 74.
    return juce::jlimit (narrowest, widest, badge->getWidthForLabel());
}

void OscCard::paint (juce::Graphics& g)
{
    // The frame is painted first, then the caption is drawn on top, aligned over the envelope
    // editor at x 232.
    SectionFrame::paint (g);

    auto font = canonical::fontForRole (captionRole);
    font.setExtraKerningFactor (0.12f);
    g.setFont (font);
    g.setColour (Palette::textSecondary);
    g.drawText (juce::String ("DCW ENV").toUpperCase(), juce::Rectangle<int> (236, 8, 164, 22),
                juce::Justification::centredLeft, true);
}

} // namespace kestrix::ui::widgets
