/*
 * Builds and lays out the filter card. The constructor creates the response plot, envelope editor,
 * model choice, enable chip and five knobs, and registers all of them except the enable chip and
 * the envelope amount knob as bypassable. The envelope amount knob goes into the envelope editor's
 * header instead of this card. A 15 Hz timer polls the filter model and shows the phase mix and
 * notch knobs only for the phase models, calling resized() when that changes so the knob row
 * re-centres.
 */
#include "editor/cards/VoiceFilterPanel.h"

#include "editor/matrix/KnobWiring.h"
#include "ui/primitives/Formatting.h"

#include <cmath>

namespace kestrix::ui::widgets
{
namespace
{
// Compared against the model's raw value: 2.5 and above counts as a phase model, so with
// whole-number choice values the two knobs show from value 3 on.
constexpr float phaseModelFrom = 2.5f;
constexpr int knobWidth = 44, knobHeight = 96, knobGap = 4;
constexpr int knobRowTop = 216;
// The knobs stay in the left column, clear of the envelope editor at x 232.
constexpr int knobColumnWidth = 204;
} // namespace

juce::String VoiceFilterPanel::formatCutoff (double hertz)
{
    // Rounding happens only after the branch, so 999.6 Hz reads "1000 Hz" rather than "1.0 kHz";
    // 440 reads "440 Hz" and 12500 reads "12.5 kHz".
    if (std::abs (hertz) < 1000.0)
        return juce::String ((int) std::lround (hertz)) + " Hz";
    return juce::String (hertz / 1000.0, 1) + " kHz";
}

juce::String VoiceFilterPanel::formatPercent (double value)
{
    // A value of 0.456 reads "46 %".
    return juce::String ((int) std::lround (value * 100.0)) + " %";
}

juce::String VoiceFilterPanel::formatEnvAmount (double semitones)
{
    return kestrix::ui::primitives::canonical::formatSignedNumber (semitones, 1, true, false) + " st";
}

std::unique_ptr<dovrel::widgets::Knob> VoiceFilterPanel::makeKnob (bool bipolar, const juce::String& caption,
                                                                   std::function<juce::String (double)> formatter,
                                                                   const juce::String& parameterId, int destination)
{
    auto knob = std::make_unique<dovrel::widgets::Knob> (dovrel::widgets::compactKnob, bipolar, false);
    knob->setCaption (caption);
    knob->setValueFormatter (std::move (formatter));
    // A parameter id the tree lacks leaves the knob unbound and out of the matrix, but the knob is
    // still returned and shown.
    if (parameters.getParameter (parameterId) != nullptr)
    {
        knob->attachToParameter (parameters, parameterId);
        matrix::wireKnob (*knob, processor, parameterId, destination);
    }
    return knob;
}

VoiceFilterPanel::VoiceFilterPanel (juce::AudioProcessorValueTreeState& tree, KestrixAudioProcessor& owner)
    : BypassablePanel ("FILTER")
    , parameters (tree)
    , processor (owner)
{
    responseStrip = std::make_unique<FilterResponseStrip> (tree, &owner);
    responseStrip->setShowEnvelope (false);
    envelopeEditor = std::make_unique<AdsrEnvelopeEditor> (tree, "filterAttack", "filterDecay", "filterSustain", "filterRelease");
    addAndMakeVisible (*responseStrip);
    addAndMakeVisible (*envelopeEditor);
    addBypassable (*responseStrip);
    addBypassable (*envelopeEditor);

    modelChoice = std::make_unique<dovrel::widgets::HeaderChoice> (tree, "filterModel", "Filter model");
    addAndMakeVisible (*modelChoice);
    addBypassable (*modelChoice);

    enableButton = std::make_unique<PanelEnableButton> (tree, "filterEnabled", "Filter enabled", "Filter enabled");
    addAndMakeVisible (*enableButton);
    setHeaderComponent (enableButton.get(), PanelEnableButton::defaultWidth);
    // The lambda holds a safe pointer rather than this, and does nothing once the panel has been
    // deleted.
    const juce::Component::SafePointer<VoiceFilterPanel> self (this);
    enableButton->onEnabledChanged = [self] (bool enabled)
    {
        if (self != nullptr)
            self->setActive (enabled);
    };
    // Matches the dimming to the stored enable state before any change is reported.
    setActive (enableButton->getToggleState());

    cutoffKnob = makeKnob (false, "CUTOFF", formatCutoff, "filterCutoff", 1);
    resoKnob = makeKnob (false, "RESO", formatPercent, "filterReso", 14);
    phaseKnob = makeKnob (false, "PHASE", formatPercent, "phaseMix", 26);
    notchKnob = makeKnob (false, "NOTCH", formatPercent, "phaseNotch", 27);
    envKnob = makeKnob (true, "ENV", formatEnvAmount, "filterEnvAmount", 15);
    for (auto* knob : { cutoffKnob.get(), resoKnob.get(), phaseKnob.get(), notchKnob.get() })
    {
        addAndMakeVisible (*knob);
        addBypassable (*knob);
    }
    // The envelope amount knob is handed to the envelope editor's header instead of being added to
    // this card.
    envelopeEditor->setHeaderComponent (envKnob.get());

    startTimerHz (15);
    // Sets the phase knobs' visibility at once instead of waiting for the first tick; if they
    // start shown, this also re-lays out the row.
    updatePhaseControls();
}

VoiceFilterPanel::~VoiceFilterPanel()
{
    // The header pointer is cleared first because envKnob, declared after envelopeEditor, is
    // destroyed before it.
    stopTimer();
    envelopeEditor->setHeaderComponent (nullptr);
}

void VoiceFilterPanel::updatePhaseControls()
{
    const auto* model = parameters.getRawParameterValue ("filterModel");
    const auto shown = model != nullptr && model->load() >= phaseModelFrom;
    phaseKnob->setVisible (shown);
    notchKnob->setVisible (shown);
    // Visibility is set on every tick, but the layout only reruns when the shown state flips.
    if (shown != phaseControlsShown)
    {
        phaseControlsShown = shown;
        resized();
    }
}

void VoiceFilterPanel::timerCallback()
{
    updatePhaseControls();
}

void VoiceFilterPanel::resized()
{
    BypassablePanel::resized();
    // The base lays out while the header is being set, before the children exist.
    if (envKnob == nullptr)
        return;

    const auto x = 0, y = 0, w = getWidth();
    const auto rowWidth = w - 40;
    // Example: a width of 600 gives a 560 px row. With a 60 px header reserve, rowRight is 520 and
    // a model choice preferring 120 px takes 400..520. An 8 px gap follows, and the title spans
    // 20..392.
    auto rowRight = 20 + rowWidth - juce::jmin (rowWidth, getHeaderReserve());
    const auto left = rowRight - 20;
    const auto choiceWidth = juce::jmax (0, juce::jmin (modelChoice->getPreferredWidth(), left - 16));
    rowRight -= choiceWidth;
    modelChoice->setBounds (rowRight, y + 8 + 4, choiceWidth, 22);
    rowRight -= juce::jmin (8, juce::jmax (rowRight - 20, 0));
    getTitle().setBounds (x + 20, y + 8, juce::jmax (rowRight - 20, 0), 22);

    std::vector<juce::Component*> row { cutoffKnob.get(), resoKnob.get() };
    if (phaseControlsShown)
    {
        row.push_back (phaseKnob.get());
        row.push_back (notchKnob.get());
    }
    // Two knobs make a 92 px group starting at x 56; four make 188 px starting at x 8, both
    // centred in the 204 px column.
    const auto groupWidth = (int) row.size() * knobWidth + ((int) row.size() - 1) * knobGap;
    auto knobX = x + (knobColumnWidth - groupWidth) / 2;
    for (auto* knob : row)
    {
        knob->setBounds (knobX, y + knobRowTop, knobWidth, knobHeight);
        knobX += knobWidth + knobGap;
    }

    responseStrip->setBounds (x + 16, y + 62, 172, 126);
    envelopeEditor->setBounds (x + 232, y + 62, 280, 234);
}

} // namespace kestrix::ui::widgets
