/*
 * Lays out the OSC LINK card: knobs for oscillator 2's detune and phase, the shared drift and the
 * stereo width, plus compact detune-unit and phase-mode fields. The detune knob is bound to either
 * the cents or the hertz parameter, chosen by the detuneMode choice. Changing the unit from the
 * card's own selector or from the knob's menu converts the current detune into the new unit. A
 * change of mode from any other source only rebinds, through a parameter listener whose work is
 * posted to the message thread. All detune rebinding goes through syncDetuneBinding.
 */
#include "editor/cards/DetuneBar.h"

#include "editor/cards/ChoiceSubmenu.h"
#include "ui/primitives/Formatting.h"

#include <cmath>

namespace kestrix::ui::widgets
{
namespace
{
const juce::String detuneModeId { "detuneMode" };
const juce::String centsId { "osc2Detune" };
const juce::String hertzId { "osc2DetuneHz" };
constexpr float referencePitch = 440.0f;

// The value in the parameter's own range, read from its normalised value clamped to 0..1.
float valueOf (const juce::RangedAudioParameter& parameter)
{
    // Clamping before conversion keeps an out-of-range normalised value inside the parameter's
    // range.
    return parameter.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter.getValue()));
}

// Snapped to the interval, clamped to the range, written as one host gesture.
void writeSnapped (juce::RangedAudioParameter& parameter, float value)
{
    const auto& range = parameter.getNormalisableRange();
    if (range.interval > 0.0f)
        value = std::floor ((value - range.start) / range.interval + 0.5f) * range.interval + range.start;
    value = juce::jlimit (range.start, range.end, value);

    parameter.beginChangeGesture();
    // One gesture per write, so the host records the conversion as a single edit.
    parameter.setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, range.convertTo0to1 (value)));
    parameter.endChangeGesture();
}

std::unique_ptr<dovrel::widgets::Knob> makeKnob (bool bipolar, const juce::String& caption, const juce::String& tooltip)
{
    auto knob = std::make_unique<dovrel::widgets::Knob> (dovrel::widgets::compactKnob, bipolar, false);
    knob->setCaption (caption);
    knob->setTooltip (tooltip);
    return knob;
}
} // namespace

juce::String formatSignedInteger (int n, bool plusForPositive, bool unicodeMinus)
{
    // The value is widened to 64 bits before negating, so the smallest int does not overflow.
    if (n < 0)
        return (unicodeMinus ? juce::String::fromUTF8 ("\xe2\x88\x92") : juce::String ("-")) + juce::String (-(juce::int64) n);
    // Zero is written without a sign, even when a plus is asked for.
    return (plusForPositive && n >= 1 ? "+" : "") + juce::String (n);
}

float DetuneBar::centsToHertz (float cents) noexcept
{
    // The offset in hertz that the cents interval produces above A4: 1200 ct gives (2 - 1) × 440 =
    // 440 Hz, and 0 ct gives 0 Hz.
    return (std::exp2 (cents / 1200.0f) - 1.0f) * referencePitch;
}

float DetuneBar::hertzToCents (float hertz) noexcept
{
    // The inverse of centsToHertz: 440 Hz gives 1200 × log2(2) = 1200 ct.
    return 1200.0f * std::log2 ((hertz + referencePitch) / referencePitch);
}

juce::String DetuneBar::formatCents (double cents)
{
    // Rounded to a whole cent with a sign, so 12.6 shows as "+13 ct".
    return formatSignedInteger ((int) std::lround (cents), true, false) + " ct";
}

juce::String DetuneBar::formatHertz (double hertz)
{
    return kestrix::ui::primitives::canonical::formatSignedNumber (hertz, 1, true, false) + " Hz";
}

juce::String DetuneBar::formatDegrees (double degrees)
{
    return formatSignedInteger ((int) std::lround (degrees), true, false) + juce::String::fromUTF8 ("\xc2\xb0");
}

juce::String DetuneBar::formatPercent (double value)
{
    // Takes a 0..1 fraction, so 0.5 shows as "50%".
    return juce::String ((int) std::lround (value * 100.0)) + "%";
}

DetuneBar::DetuneBar (juce::AudioProcessorValueTreeState& tree)
    : parameters (tree)
{
    title = std::make_unique<dovrel::widgets::SectionTitle> ("OSC LINK");
    addAndMakeVisible (*title);

    detuneKnob = makeKnob (true, "DETUNE", "Oscillator 2 pitch offset relative to oscillator 1.");
    // Adds a detune-mode submenu to the knob's menu. After that submenu writes, the binding is
    // synced with conversion, like a change from the unit selector. The captured self is checked
    // for null before use.
    detuneKnob->setExtraMenuItems ([bar = self, &tree] (juce::PopupMenu& menu)
                                   { hidden::addChoiceSubmenu (menu, tree, detuneModeId, "Detune mode", [bar]
                                                               {
                                                                   if (bar != nullptr)
                                                                       bar->syncDetuneBinding (true); }); });
    addAndMakeVisible (*detuneKnob);

    phaseKnob = makeKnob (true, "PHASE", "Oscillator 2 phase offset relative to oscillator 1.");
    phaseKnob->setValueFormatter (formatDegrees);
    phaseKnob->setExtraMenuItems ([&tree] (juce::PopupMenu& menu)
                                  { hidden::addChoiceSubmenu (menu, tree, "phaseMode", "Phase mode"); });
    addAndMakeVisible (*phaseKnob);
    phaseKnob->attachToParameter (tree, "osc2PhaseOffset");

    driftKnob = makeKnob (false, "Z-DRIFT", "Shared experimental oscillator drift for unstable beating.");
    driftKnob->setValueFormatter (formatPercent);
    addAndMakeVisible (*driftKnob);
    driftKnob->attachToParameter (tree, "oscDrift");

    stereoKnob = makeKnob (false, "STEREO", "Detune width from mono-safe to full opposing stereo.");
    stereoKnob->setValueFormatter (formatPercent);
    addAndMakeVisible (*stereoKnob);
    stereoKnob->attachToParameter (tree, "stereoWidth");

    // The unit selector and its field exist only when detuneMode is a choice parameter. resized
    // checks for their absence.
    if (auto* mode = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter (detuneModeId)))
    {
        detuneUnitSelector = std::make_unique<dovrel::widgets::SegmentedControl> (*mode, juce::StringArray { "CT", "HZ" });
        detuneUnitSelector->setSpacing (1);
        detuneUnitSelector->getCell (0).setTooltip ("Cents detune unit.");
        detuneUnitSelector->getCell (1).setTooltip ("Hertz detune unit (relative to A4).");
        // The bar's own switch is the one change of unit that carries the value over.
        detuneUnitSelector->onChange = [bar = self] (int)
        {
            if (bar != nullptr)
                bar->syncDetuneBinding (true);
        };
        detuneModeField = std::make_unique<dovrel::widgets::SegmentField> ("DETUNE", detuneUnitSelector.get());
        // 44 px leave no room for the normal layout's margins: caption straight over the control.
        detuneModeField->setCompact (true);
        addAndMakeVisible (*detuneModeField);
    }

    phaseModeChoice = std::make_unique<dovrel::widgets::ChoiceDropdown> (tree, "phaseMode", "Phase mode");
    phaseModeChoice->setCompact (true);
    phaseModeChoice->setJustification (juce::Justification::centred);
    phaseModeField = std::make_unique<dovrel::widgets::FieldBox> ("PHASE");
    phaseModeField->setControl (phaseModeChoice.get());
    phaseModeField->setCompact (true);
    addAndMakeVisible (*phaseModeField);

    // Registered here and removed in the destructor, so no callback reaches a destroyed bar.
    parameters.addParameterListener (detuneModeId, this);
    // The first binding converts nothing: the preset's values stand as loaded.
    syncDetuneBinding (false);
}

DetuneBar::~DetuneBar()
{
    parameters.removeParameterListener (detuneModeId, this);
}

// The tree can call this on the thread that set the parameter, so the rebinding is posted to the
// message thread, where the knob may be changed.
void DetuneBar::parameterChanged (const juce::String& parameterId, float)
{
    if (parameterId != detuneModeId)
        return;

    // Any other source of the change only rebinds: the preset it came from stays as it is.
    juce::MessageManager::callAsync ([bar = self]
                                     {
                                         if (bar != nullptr)
                                             bar->syncDetuneBinding (false); });
}

void DetuneBar::syncDetuneBinding (bool convert)
{
    auto* mode = dynamic_cast<juce::AudioParameterChoice*> (parameters.getParameter (detuneModeId));
    // A missing mode parameter, or index 0, means cents; any other index means hertz.
    const auto target = mode == nullptr || mode->getIndex() == 0 ? centsId : hertzId;

    // After one mode change, whichever sync call runs second finds the knob already bound to the
    // target and returns. This way a value is converted at most once per change.
    if (target == boundDetuneId && detuneBound)
        return;

    // boundDetuneId is empty before the first binding, so there is then nothing to convert.
    if (convert && boundDetuneId.isNotEmpty())
        carryDetuneOver (boundDetuneId, target);

    boundDetuneId = target;
    detuneKnob->setValueFormatter (target == centsId ? formatCents : formatHertz);
    detuneKnob->attachToParameter (parameters, target);
    detuneBound = true;
    detuneKnob->repaint();
}

void DetuneBar::carryDetuneOver (const juce::String& fromId, const juce::String& toId)
{
    auto* from = parameters.getParameter (fromId);
    auto* to = parameters.getParameter (toId);
    if (from == nullptr || to == nullptr || fromId == toId)
        return;

    const auto value = valueOf (*from);
    // Converts into the target's unit, then snaps and clamps it to that parameter's range. For
    // example, 12 ct becomes (2^0.01 - 1) × 440, about 3.06 Hz, before snapping.
    writeSnapped (*to, toId == hertzId ? centsToHertz (value) : hertzToCents (value));
}

void DetuneBar::resized()
{
    const auto bounds = getLocalBounds();
    const auto w = bounds.getWidth();
    const auto h = bounds.getHeight();
    const auto inner = bounds.reduced (8);

    title->setBounds (20, 8, 164, 22);
    if (detuneModeField != nullptr)
        detuneModeField->setBounds (juce::Rectangle<int> (0, 38, 96, 44).getIntersection (inner));
    phaseModeField->setBounds (juce::Rectangle<int> (108, 38, 96, 44).getIntersection (inner));

    // Knob rows start 108 px down, with 8 px between the two rows and 8 px at the bottom. For a
    // card 300 px high each row is 92 px.
    const auto rowHeight = (h - 108 - 8) / 2;
    const auto leftWidth = w / 2;
    const auto place = [&] (juce::Component& knob, int rowTop, bool left)
    {
        const auto cellX = left ? 0 : leftWidth;
        const auto cellWidth = left ? leftWidth : w - leftWidth;
        // Each knob is 44 × 96 px, centred in its half of the row. When the row is lower than 96
        // px the knob overflows its row evenly, so 92 px rows start the knob 2 px above the row.
        knob.setBounds (cellX + (cellWidth - 44) / 2, rowTop + (rowHeight - 96) / 2, 44, 96);
    };
    place (*detuneKnob, 108, true);
    place (*phaseKnob, 108, false);
    place (*driftKnob, 108 + rowHeight + 8, true);
    place (*stereoKnob, 108 + rowHeight + 8, false);
}

} // namespace kestrix::ui::widgets
