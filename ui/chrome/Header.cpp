/*
 * Builds the synth's top bar at fixed x positions: logo and name, the preset navigation strip,
 * octave, glide, legato, tempo and master controls with an output meter, and two menu buttons.
 * Value chips are vertical drag sliders bound to parameters through attachments. The tempo readout
 * becomes an inline text editor on double-click and writes a typed tempo into the sync BPM
 * parameter as one host gesture. Two listeners turn parameter changes from any thread into
 * asynchronous repaints or sync refreshes on the message thread. The owner pushes in the output
 * level and the preset state, and it receives navigation and menu requests through optional
 * callbacks.
 */
#include "ui/chrome/Header.h"

#include "presets/EmbeddedResources.h"
#include "processor/KestrixAudioProcessor.h"
#include "ui/chrome/InlineTextEditor.h"
#include "ui/primitives/Formatting.h"
#include "ui/primitives/Surfaces.h"
#include "ui/primitives/Typography.h"
#include "ui/theme/Palette.h"
#include "ui/theme/ThemeWalk.h"
#include "widgets/ValueRules.h"

#include <charconv>
#include <cmath>
#include <utility>

namespace kestrix::ui
{
namespace
{
using namespace primitives::canonical;
using theme::Palette;

constexpr int rowTop = 25;
constexpr int rowHeight = 44;
constexpr int columnWidth = 96;
constexpr int masterX = 1080;
constexpr int meterY = 69;
// The meter maps -60 to +6 dB onto its width and switches to the warning colour above -1 dB.
constexpr float meterFloorDb = -60.0f;
constexpr float meterCeilingDb = 6.0f;
constexpr float meterWarnDb = -1.0f;
constexpr int valueRole = 5;

const juce::String octaveId { "octave" };
const juce::String glideId { "glideTime" };
const juce::String legatoId { "legato" };
const juce::String outputGainId { "outputGain" };
const juce::String syncId { "lfo1Sync" };
const juce::String syncBpmId { "lfoSyncBpm" };

// A header shorter than the normal layout shrinks the row instead of overflowing. At height 50 the
// row starts at 25 and is 25 tall; at height 20 it starts at 20 and is 0 tall.
int rowTopFor (int height)
{
    return juce::jmin (height, rowTop);
}
int rowHeightFor (int height)
{
    return juce::jlimit (0, rowHeight, height - rowTopFor (height));
}

void paintWorkflowIcon (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Colour colour)
{
    constexpr float diameter = 4.4f;
    g.setColour (colour);
    // Three dots, 11 px apart, about the centre.
    for (const auto dx : { -11.0f, 0.0f, 11.0f })
        g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (bounds.getCentre().translated (dx, 0.0f)));
}

void paintSettingsIcon (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Colour colour)
{
    const auto centre = bounds.getCentre();
    g.setColour (colour);
    g.drawEllipse (juce::Rectangle<float> (10.0f, 10.0f).withCentre (centre), 1.4f);
    g.fillEllipse (juce::Rectangle<float> (3.0f, 3.0f).withCentre (centre));

    // Eight spokes, 45 degrees apart, run from radius 8 to 10.4 outside the 10 px ring.
    for (int k = 0; k < 8; ++k)
    {
        const auto angle = (float) k * juce::MathConstants<float>::twoPi / 8.0f;
        const auto direction = juce::Point<float> (std::cos (angle), std::sin (angle));
        g.drawLine ({ centre + direction * 8.0f, centre + direction * 10.4f }, 1.3f);
    }
}

const juce::Image& logoImage()
{
    // Decoded once on first use and kept for the life of the process. If the resource is missing,
    // the image is null and paintLogo draws nothing.
    static const juce::Image image = []
    {
        int size = 0;
        const auto* data = presets::getNamedResource ("icon_1024_png", size);
        return data != nullptr ? juce::ImageCache::getFromMemory (data, size) : juce::Image();
    }();
    return image;
}

juce::RangedAudioParameter* findParameter (juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    return state.getParameter (id);
}

// Begin and end around the set make the host record a single change. The plain value is first
// converted into the parameter's normalised range.
void setInOneGesture (juce::RangedAudioParameter& parameter, float value)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
    parameter.endChangeGesture();
}
} // namespace

//==============================================================================
// Parameter listeners may be called on any thread: each only triggers an update that runs on
// the message thread, and that the listener's destruction cancels.
class Header::OctaveListener : public juce::AudioProcessorValueTreeState::Listener,
                               private juce::AsyncUpdater
{
public:
    // The members are references, so the header and state must outlive the listener; Header's
    // destructor resets the listeners first.
    OctaveListener (Header& headerToUpdate, juce::AudioProcessorValueTreeState& state)
        : header (headerToUpdate)
        , parameters (state)
    {
        parameters.addParameterListener (octaveId, this);
    }

    ~OctaveListener() override
    {
        parameters.removeParameterListener (octaveId, this);
        // Cancelling after removal means no posted update reaches a header that is being
        // destroyed.
        cancelPendingUpdate();
    }

    // Changes coalesce: many changes before the message thread runs give one repaint.
    void parameterChanged (const juce::String&, float) override { triggerAsyncUpdate(); }

private:
    void handleAsyncUpdate() override { header.repaint(); }

    Header& header;
    juce::AudioProcessorValueTreeState& parameters;
};

class Header::SyncListener : public juce::AudioProcessorValueTreeState::Listener,
                             private juce::AsyncUpdater
{
public:
    SyncListener (Header& headerToUpdate, juce::AudioProcessorValueTreeState& state)
        : header (headerToUpdate)
        , parameters (state)
    {
        parameters.addParameterListener (syncId, this);
        parameters.addParameterListener (syncBpmId, this);
    }

    ~SyncListener() override
    {
        parameters.removeParameterListener (syncId, this);
        parameters.removeParameterListener (syncBpmId, this);
        cancelPendingUpdate();
    }

    void parameterChanged (const juce::String&, float) override { triggerAsyncUpdate(); }

private:
    // refreshSyncDisplay rereads everything it shows, so it does not matter which of the two
    // parameters changed.
    void handleAsyncUpdate() override { header.refreshSyncDisplay(); }

    Header& header;
    juce::AudioProcessorValueTreeState& parameters;
};

//==============================================================================
Header::HeaderValueChip::HeaderValueChip()
{
    setSliderStyle (juce::Slider::LinearVertical);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setRange (0.0, 1.0);
    setVelocityBasedMode (true);
    // Sensitivity 0.25, a 1-pixel threshold, no offset, and no key to switch out of velocity mode.
    setVelocityModeParameters (0.25, 1, 0.0, false);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    setSize (96, 44);
}

// A chip that goes mid-drag ends the host's gesture while its attachment still exists.
Header::HeaderValueChip::~HeaderValueChip()
{
    endDragAsItStands();
}

void Header::HeaderValueChip::startedDragging()
{
    dragOpen = true;
    // The cut-off is held only while a drag is open. Its callback ends the drag in place, and
    // stoppedDragging and endDragAsItStands both release it.
    cutOff = std::make_unique<dovrel::widgets::GestureCutOff> (*this, [this]
                                                               { endDragAsItStands(); });
}

void Header::HeaderValueChip::stoppedDragging()
{
    dragOpen = false;
    cutOff.reset();
}

// Ends an open drag where it stands; the rest of that press, if any still arrives, does nothing.
void Header::HeaderValueChip::endDragAsItStands()
{
    // Released even when no drag is open, so the destructor and the cut-off's callback both leave
    // none behind.
    cutOff.reset();
    if (!dragOpen)
        return;

    // pressCutOff makes the rest of this press do nothing: mouseDrag skips the slider, and mouseUp
    // only clears the flag.
    pressCutOff = true;
    dragging = false;
    dovrel::widgets::endSliderDrag (*this);
    repaint();
}

void Header::HeaderValueChip::setChipName (const juce::String& newName)
{
    chipName = newName;
    setName (newName);
    setTitle (newName);
}

void Header::HeaderValueChip::setValueFormatter (Formatter newFormatter)
{
    formatter = std::move (newFormatter);
    repaint();
}

juce::String Header::HeaderValueChip::getValueText() const
{
    // With no formatter set, the text comes from twoDecimalText.
    return formatter ? formatter (getValue()) : dovrel::widgets::twoDecimalText (getValue());
}

void Header::HeaderValueChip::attach (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId)
{
    // An old attachment is dropped before a new one is made. An unknown id leaves the chip
    // unattached instead of failing.
    attachment.reset();
    if (findParameter (state, parameterId) != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameterId, *this);
}

void Header::HeaderValueChip::paint (juce::Graphics& g)
{
    drawControlSurface (g, getLocalBounds().toFloat(), hovered, dragging, false, hasKeyboardFocus (false), isEnabled(), variant::valueField);
    // 8 px inset on each side; jmax keeps the width from going negative in a narrow chip.
    const auto textArea = juce::Rectangle<int> (8, 0, juce::jmax (0, getWidth() - 16), getHeight());
    drawRoleText (g, valueRole, getValueText(), textArea, isEnabled() ? Palette::textPrimary : Palette::textDisabled, juce::Justification::centred);
}

void Header::HeaderValueChip::mouseEnter (const juce::MouseEvent& event)
{
    hovered = true;
    repaint();
    juce::Slider::mouseEnter (event);
}

void Header::HeaderValueChip::mouseExit (const juce::MouseEvent& event)
{
    hovered = false;
    // Leaving the chip clears the pressed look, even in the middle of a drag.
    dragging = false;
    repaint();
    juce::Slider::mouseExit (event);
}

void Header::HeaderValueChip::mouseDown (const juce::MouseEvent& event)
{
    // Each new press clears a cut-off left over from the previous press.
    pressCutOff = false;
    dragging = true;
    repaint();
    juce::Slider::mouseDown (event);
}

void Header::HeaderValueChip::mouseDrag (const juce::MouseEvent& event)
{
    if (!pressCutOff)
        juce::Slider::mouseDrag (event);
}

void Header::HeaderValueChip::mouseUp (const juce::MouseEvent& event)
{
    // std::exchange reads and clears the flag in one step, so the release of a cut-off press is
    // swallowed and the next press starts fresh.
    if (std::exchange (pressCutOff, false))
        return;

    dragging = false;
    repaint();
    juce::Slider::mouseUp (event);
}

//==============================================================================
Header::StepChip::StepChip (bool stepsUp)
    : LabeledChipButton (stepsUp ? "+" : "-", 6, variant::stepper)
{
    setSize (44, 44);
    setTitle (stepsUp ? "Octave up" : "Octave down");
    setTooltip (stepsUp ? "Raise oscillator pitch by one octave" : "Lower oscillator pitch by one octave");
}

//==============================================================================
Header::LegatoButton::LegatoButton()
    : juce::Button ("legato")
{
    setClickingTogglesState (true);
    setSize (96, 44);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTitle ("Legato");
    setTooltip ("Legato: held notes glide without retriggering envelopes.");
}

void Header::LegatoButton::paintButton (juce::Graphics& g, bool isOver, bool isDown)
{
    const auto on = getToggleState();
    drawControlSurface (g, getLocalBounds().toFloat(), isOver, isDown, on, hasKeyboardFocus (false), isEnabled(), variant::valueField);

    // Disabled takes priority over on or off for the text colour.
    const auto colour = !isEnabled() ? Palette::textDisabled : (on ? Palette::textPrimary : Palette::textSecondary);
    const auto textArea = juce::Rectangle<int> (8, 0, juce::jmax (0, getWidth() - 16), getHeight());
    drawRoleText (g, valueRole, on ? "ON" : "OFF", textArea, colour, juce::Justification::centred);
}

//==============================================================================
Header::TransportBpmDisplay::TransportBpmDisplay (juce::AudioProcessorValueTreeState& state)
    : parameters (state)
{
    setInterceptsMouseClicks (true, false);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::IBeamCursor);
}

Header::TransportBpmDisplay::~TransportBpmDisplay() = default;

void Header::TransportBpmDisplay::setSynced (bool isSynced)
{
    if (isSynced == synced)
        return;

    synced = isSynced;
    repaint();
}

void Header::TransportBpmDisplay::setBpm (double newBpm)
{
    // Clamped into the tempo range; the readout repaints only when the clamped value differs.
    const auto clamped = dovrel::widgets::clampToRange (newBpm, minimumBpm, maximumBpm);
    if (clamped == bpm)
        return;

    bpm = clamped;
    repaint();
}

juce::String Header::TransportBpmDisplay::getBpmText() const
{
    // Below 100 one decimal shows, so 87.5 stays 87.5. From 100 up the value is rounded, so 128.4
    // shows as 128.
    return bpm < 100.0 ? juce::String (bpm, 1) : juce::String ((juce::int64) std::llround (bpm));
}

std::optional<double> Header::TransportBpmDisplay::parseTempoText (const juce::String& text)
{
    const auto trimmed = text.trim();
    int digits = 0;
    int points = 0;

    // Only digits and points get past this loop, so signs, exponents and inner spaces are refused
    // before parsing. The count below then allows at most one point.
    for (const auto character : trimmed)
    {
        if (character == '.')
            ++points;
        else if (juce::CharacterFunctions::isDigit (character))
            ++digits;
        else
            return std::nullopt;
    }

    if (digits == 0 || points > 1)
        return std::nullopt;

    const auto utf8 = trimmed.toStdString();
    double value = 0.0;
    // The whole string must be consumed, so a partial number is refused. from_chars ignores the
    // locale, so '.' is always the decimal point.
    const auto [end, error] = std::from_chars (utf8.data(), utf8.data() + utf8.size(), value);
    if (error != std::errc() || end != utf8.data() + utf8.size() || !std::isfinite (value))
        return std::nullopt;

    return value;
}

void Header::TransportBpmDisplay::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto focused = hasKeyboardFocus (false);
    // Focus outranks the synced look. The outline below is skipped while focused, so the focused
    // surface shows alone.
    const auto state = focused ? SurfaceState::Focused : (synced ? SurfaceState::Toggled : SurfaceState::Normal);
    drawSurface (g, bounds, SurfaceType::Control, state);

    if (synced)
    {
        g.setColour (Palette::overlayToggled);
        g.fillRoundedRectangle (bounds, 2.0f);
        g.setColour (Palette::controlValue);
        g.fillRect (bounds.withHeight (2.0f));
    }

    if (!focused)
    {
        g.setColour (Palette::controlBorder);
        g.drawRoundedRectangle (bounds.reduced (0.5f), 2.0f, 1.0f);
    }

    // While editing, the editor shows the text, so the readout leaves its own text out.
    if (editor == nullptr)
    {
        const auto textArea = juce::Rectangle<int> (8, 0, juce::jmax (0, getWidth() - 16), getHeight());
        drawRoleText (g, valueRole, getBpmText(), textArea, Palette::textSecondary, juce::Justification::centredLeft);
    }
}

void Header::TransportBpmDisplay::resized()
{
    // The editor sits inset 8 px sideways and 4 px top and bottom, in line with the readout's text
    // area.
    if (editor != nullptr)
        editor->setBounds (8, 4, juce::jmax (0, getWidth() - 16), juce::jmax (0, getHeight() - 8));
}

void Header::TransportBpmDisplay::mouseDoubleClick (const juce::MouseEvent&)
{
    if (editable)
        beginEdit();
}

// The ring is drawn by paint: it follows the focus as it comes and goes.
void Header::TransportBpmDisplay::focusGained (FocusChangeType)
{
    repaint();
}

void Header::TransportBpmDisplay::focusLost (FocusChangeType)
{
    repaint();
}

void Header::TransportBpmDisplay::beginEdit()
{
    // A double-click during an edit keeps the current editor.
    if (editor != nullptr)
        return;

    editor = std::make_unique<widgets::InlineTextEditor>();
    auto* textEditor = editor.get();
    textEditor->setFont (fontForRole (valueRole));
    applyEditorColours();
    // Flush with the readout's own text, which it replaces while editing.
    textEditor->setIndents (0, 0);
    textEditor->setJustification (juce::Justification::centredLeft);
    // Only digits and points can be typed; parseTempoText still refuses a second point.
    textEditor->setInputRestrictions (0, "0123456789.");
    // Starts from the shown tempo with one decimal, so 128 becomes "128.0". It is all selected
    // below, so typing replaces it.
    textEditor->setText (juce::String (bpm, 1), false);

    // The callbacks arrive posted: the readout may be gone by then, or the editor retired.
    const juce::Component::SafePointer<TransportBpmDisplay> safeThis { this };
    // An action runs only if the readout still exists and this editor is still its current one. A
    // late focus-lost from a dismissed editor therefore cannot commit into a newer edit.
    const auto whileCurrent = [safeThis, textEditor] (void (TransportBpmDisplay::*action)())
    {
        if (safeThis != nullptr && safeThis->editor.get() == textEditor)
            (safeThis.getComponent()->*action)();
    };
    textEditor->onReturnKey = [whileCurrent]
    { whileCurrent (&TransportBpmDisplay::commitEdit); };
    textEditor->onFocusLost = [whileCurrent]
    { whileCurrent (&TransportBpmDisplay::commitEdit); };
    textEditor->onEscapeKey = [whileCurrent]
    { whileCurrent (&TransportBpmDisplay::cancelEdit); };

    addAndMakeVisible (*textEditor);
    resized();
    repaint();
    textEditor->selectAll();
    // Focus can be grabbed only while the editor is showing; otherwise the edit waits without
    // focus.
    if (textEditor->isShowing())
        textEditor->grabKeyboardFocus();
}

void Header::TransportBpmDisplay::applyEditorColours()
{
    if (editor == nullptr)
        return;

    auto& textEditor = *editor;
    using namespace theme::tokenKeys;
    // Background, outlines and caret are made transparent through both theme tokens and JUCE
    // colour ids. The editor then sits flush on the readout's own surface, with only the text and
    // selection drawn.
    const auto none = juce::Colours::transparentBlack;
    theme::setTokenProperty (textEditor, editorBackground, none);
    theme::setTokenProperty (textEditor, editorOutline, none);
    theme::setTokenProperty (textEditor, editorFocus, none);
    theme::setTokenProperty (textEditor, editorText, Palette::textPrimary);

    textEditor.setColour (juce::TextEditor::backgroundColourId, none);
    textEditor.setColour (juce::TextEditor::outlineColourId, none);
    textEditor.setColour (juce::TextEditor::focusedOutlineColourId, none);
    textEditor.setColour (juce::CaretComponent::caretColourId, none);
    textEditor.setColour (juce::TextEditor::textColourId, Palette::textPrimary);
    textEditor.setColour (juce::TextEditor::highlightedTextColourId, Palette::textPrimary);
    textEditor.setColour (juce::TextEditor::highlightColourId, Palette::accentPrimary.withAlpha (0.35f));
}

void Header::TransportBpmDisplay::commitEdit()
{
    if (editor == nullptr)
        return;

    // The text is read before dismissing, because dismissEditor gives up the editor pointer.
    const auto typed = parseTempoText (editor->getText());
    dismissEditor();

    // Unparseable text only closes the editor and keeps the old tempo.
    if (!typed.has_value())
        return;

    // An out-of-range tempo is clamped into range, not refused.
    const auto value = juce::jlimit (minimumBpm, maximumBpm, *typed);
    if (auto* parameter = findParameter (parameters, syncBpmId))
        setInOneGesture (*parameter, (float) value);

    // bpm is also set here so the new value shows at once. The listener's later refresh sets it
    // again from currentTempo, which uses the host tempo when the host reports one.
    bpm = value;
    repaint();
}

void Header::TransportBpmDisplay::cancelEdit()
{
    if (editor != nullptr)
        dismissEditor();
}

void Header::TransportBpmDisplay::dismissEditor()
{
    // This may run inside the editor's own callback, so the editor is only hidden here and
    // deleted once that callback has returned.
    juce::Component::SafePointer<juce::TextEditor> retired { editor.get() };
    retired->setVisible (false);
    removeChildComponent (retired.getComponent());
    // release gives up ownership without deleting. The posted lambda deletes the editor later, and
    // through the SafePointer it deletes nothing if the component is already gone.
    editor.release();

    juce::MessageManager::callAsync ([retired]
                                     { delete retired.getComponent(); });
    repaint();
}

//==============================================================================
Header::WorkflowButton::WorkflowButton()
    : IconButton ("workflow", paintWorkflowIcon, variant::iconButton)
{
    setSize (44, 44);
    setTitle ("Workflow menu");
    setTooltip ("Open workflow tools: undo, compare slots, randomise, matrix, and browser.");
}

Header::SettingsButton::SettingsButton()
    : IconButton ("settings", paintSettingsIcon, variant::iconButton)
{
    setSize (44, 44);
    setTitle ("Settings menu");
    setTooltip ("Open editor settings for display scale, tooltips, themes, and files.");
}

//==============================================================================
Header::Header (KestrixAudioProcessor& processorToUse)
    : processor (processorToUse)
    , parameters (processorToUse.parameters)
    , tempoDisplay (processorToUse.parameters)
{
    addAndMakeVisible (navigationStrip);
    // The strip's callbacks forward to the header's own callbacks, which are checked when called,
    // so the owner can set them after construction.
    navigationStrip.onPrevious = [this]
    { if (onPrevious) onPrevious(); };
    navigationStrip.onNext = [this]
    { if (onNext) onNext(); };
    navigationStrip.onBrowse = [this]
    { if (onBrowse) onBrowse(); };

    octaveDown.onClick = [this]
    { stepOctave (-1); };
    octaveUp.onClick = [this]
    { stepOctave (1); };
    addAndMakeVisible (octaveDown);
    addAndMakeVisible (octaveUp);

    octaveChip.attach (parameters, octaveId);
    octaveChip.setChipName ("Octave");
    octaveChip.setTooltip ("Current octave offset.");
    // The octave text comes from the choice parameter's label, not from the slider value passed
    // in.
    octaveChip.setValueFormatter ([this] (double)
                                  { return octaveText(); });
    addAndMakeVisible (octaveChip);

    glideChip.attach (parameters, glideId);
    glideChip.setChipName ("Glide amount");
    glideChip.setValueFormatter (glideText);
    addAndMakeVisible (glideChip);

    addAndMakeVisible (legatoButton);
    // Legato is bound only when its parameter exists; otherwise the button toggles without
    // touching any parameter.
    if (findParameter (parameters, legatoId) != nullptr)
        legatoAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (parameters, legatoId, legatoButton);

    addAndMakeVisible (tempoDisplay);
    tempoDisplay.setEditable (true);
    tempoDisplay.setTooltip ("Standalone tempo for synced modulation. Double-click to edit.");
    tempoDisplay.repaint();

    masterChip.attach (parameters, outputGainId);
    masterChip.setChipName ("Master volume");
    masterChip.setValueFormatter (masterText);
    addAndMakeVisible (masterChip);

    addAndMakeVisible (workflowButton);
    workflowButton.onClick = [this]
    { if (onWorkflow) onWorkflow(); };
    addAndMakeVisible (settingsButton);
    settingsButton.onClick = [this]
    { if (onSettings) onSettings(); };

    octaveListener = std::make_unique<OctaveListener> (*this, parameters);
    syncListener = std::make_unique<SyncListener> (*this, parameters);

    setSize (defaultWidth, defaultHeight);
    repaint();
    // Run once so the readout starts with the current sync state and tempo before any parameter
    // changes.
    refreshSyncDisplay();
}

Header::~Header()
{
    // Listeners go first, and each cancels its pending update, so no posted repaint or refresh
    // runs during destruction.
    octaveListener.reset();
    syncListener.reset();
    legatoAttachment.reset();
}

void Header::setOutputLevelDb (float levelDb)
{
    // NaN reads as the floor. +10 dB clamps to +6 and -80 to -60. Only the master column is
    // repainted.
    const auto level = std::isnan (levelDb) ? meterFloorDb : juce::jlimit (meterFloorDb, meterCeilingDb, levelDb);
    // A near-equal level skips the repaint, so a steady meter does not redraw on every call.
    if (dovrel::widgets::approximatelyEqual (level, outputLevelDb))
        return;

    outputLevelDb = level;
    repaint (masterX, 0, columnWidth, getHeight());
}

void Header::setPresetPosition (int position, int count)
{
    navigationStrip.setPresetPosition (position, count);
}

void Header::setPresetName (const juce::String& name)
{
    navigationStrip.setPresetName (name);
}

void Header::setPresetDirty (bool isDirty)
{
    navigationStrip.setDirty (isDirty);
}

bool Header::isSyncOn() const
{
    // A choice parameter counts as on for any index but the first. Any other kind counts as on
    // above half its normalised range.
    if (auto* parameter = dynamic_cast<juce::AudioParameterChoice*> (parameters.getParameter (syncId)))
        return parameter->getIndex() != 0;
    if (auto* parameter = parameters.getParameter (syncId))
        return parameter->getValue() > 0.5f;
    return false;
}

juce::String Header::tempoCaption() const
{
    return isSyncOn() ? "SYNC BPM" : "BPM";
}

double Header::currentTempo() const
{
    // The host tempo is used when it is finite and positive. Otherwise the stored sync BPM is
    // used, and 120 if that parameter is missing.
    const auto hostTempo = (double) processor.getHostTempo();
    if (std::isfinite (hostTempo) && hostTempo > 0.0)
        return hostTempo;

    if (auto* raw = parameters.getRawParameterValue (syncBpmId))
        return (double) raw->load();

    return 120.0;
}

void Header::refreshSyncDisplay()
{
    const auto synced = isSyncOn();
    // The caption above the readout changes with the sync state and lies outside the readout, so
    // the whole column is repainted.
    if (synced != tempoDisplay.isSynced())
        repaint (tempoDisplay.getX(), 0, tempoDisplay.getWidth(), getHeight());

    tempoDisplay.setSynced (synced);
    tempoDisplay.setTooltip ("Standalone tempo for synced modulation. Double-click to edit.");
    tempoDisplay.setBpm (currentTempo());
}

void Header::stepOctave (int delta)
{
    auto* parameter = dynamic_cast<juce::AudioParameterChoice*> (parameters.getParameter (octaveId));
    if (parameter == nullptr)
        return;

    const auto current = parameter->getIndex();
    // The step is clamped to the choice list. With 5 choices at index 4, a step up stays at 4 and
    // nothing is sent.
    const auto index = juce::jlimit (0, parameter->choices.size() - 1, current + delta);
    if (index == current)
        return;

    // The index is passed as a plain value; setInOneGesture converts it into the normalised range.
    setInOneGesture (*parameter, (float) index);
}

juce::String Header::octaveText() const
{
    auto* parameter = dynamic_cast<juce::AudioParameterChoice*> (parameters.getParameter (octaveId));
    if (parameter == nullptr || parameter->choices.isEmpty())
        return "0";

    // The index is clamped into the list, and a blank label shows as "0".
    const auto index = juce::jlimit (0, parameter->choices.size() - 1, parameter->getIndex());
    const auto text = parameter->choices[index].trim();
    return text.isEmpty() ? juce::String ("0") : text;
}

juce::String Header::glideText (double seconds)
{
    // The negated test also sends NaN to "0 ms". Examples: 0.0124 gives "12 ms", and 1.5 gives
    // "1.50 s".
    if (!(seconds >= 0.0005))
        return "0 ms";
    if (seconds < 1.0)
        return juce::String (std::lround (seconds * 1000.0)) + " ms";
    return juce::String (seconds, 2) + " s";
}

juce::String Header::masterText (double decibels)
{
    // At or below -59.5 dB the floor text shows instead of a number.
    if (decibels <= -59.5)
        return juce::String::fromUTF8 ("\xe2\x88\x92\xe2\x88\x9e dB");
    return formatSignedNumber (decibels, 1) + " dB";
}

//==============================================================================
void Header::resized()
{
    const auto t = rowTopFor (getHeight());
    const auto rh = rowHeightFor (getHeight());

    navigationStrip.setBounds (216, 0, 420, getHeight());
    octaveDown.setBounds (648, t, 28, rh);
    octaveChip.setBounds (676, t, 40, rh);
    octaveUp.setBounds (716, t, 28, rh);
    glideChip.setBounds (756, t, columnWidth, rh);
    legatoButton.setBounds (864, t, columnWidth, rh);
    tempoDisplay.setBounds (972, t, columnWidth, rh);
    masterChip.setBounds (masterX, t, columnWidth, rh);
    workflowButton.setBounds (1188, t, 44, rh);
    settingsButton.setBounds (1240, t, 44, rh);

    dividers.clear();
    // Dividers at x = 210, 642 and 1074, each 6 px left of a 108 px column boundary and just
    // before the strip, octave and master controls.
    for (const auto k : { 2, 6, 10 })
        dividers.push_back (k * 108 - 6);
}

void Header::paint (juce::Graphics& g)
{
    const auto t = rowTopFor (getHeight());
    const auto rh = rowHeightFor (getHeight());

    g.setColour (Palette::borderHair);
    g.fillRect (0, getHeight() - 1, getWidth(), 1);

    // The logo is centred in the row; when the row is shorter than 44 it rises above the row top.
    paintLogo (g, { 8, t + (rh - 44) / 2, 44, 44 });
    drawRoleText (g, 0, "KESTRIX", { 60, t, 136, rh }, Palette::textPrimary, juce::Justification::centredLeft);
    paintCaptions (g);

    g.setColour (Palette::borderHair);
    for (const auto x : dividers)
        g.fillRect (x, 16, 1, juce::jmax (0, getHeight() - 32));

    paintMeter (g);
}

void Header::paintLogo (juce::Graphics& g, juce::Rectangle<int> square) const
{
    const auto& image = logoImage();
    if (!image.isValid())
        return;

    // State is saved and restored, so the rounded clip affects only the logo.
    juce::Graphics::ScopedSaveState saved (g);
    juce::Path clip;
    clip.addRoundedRectangle (square.toFloat(), 12.0f);
    g.reduceClipRegion (clip);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (image, square.toFloat(), juce::RectanglePlacement::stretchToFit);
}

void Header::paintCaptions (juce::Graphics& g) const
{
    // Captions are 22 px tall from y = 3 and shrink when the header is less than 25 px tall.
    const auto height = juce::jmax (0, juce::jmin (getHeight() - 3, 22));
    const auto caption = [&] (int x, const juce::String& text)
    {
        drawRoleText (g, 7, text, { x, 3, columnWidth, height }, Palette::textTertiary, juce::Justification::centredLeft);
    };

    caption (648, "OCT");
    caption (756, "GLIDE");
    caption (864, "LEGATO");
    caption (972, tempoCaption());
    caption (masterX, "MASTER");
}

void Header::paintMeter (juce::Graphics& g) const
{
    // The track starts at y = 69 below the master chip and ends where the bottom hairline begins.
    // A header 70 px tall or less gives a track of zero height.
    const auto track = juce::Rectangle<float> ((float) masterX, (float) meterY, (float) columnWidth, (float) juce::jmax (0, getHeight() - 70));
    g.setColour (Palette::bgSurface2);
    g.fillRoundedRectangle (track, 2.0f);

    // Example: -27 dB gives (-27 + 60) / 66 = 0.5, so the bar covers half the width.
    const auto fraction = juce::jlimit (0.0f, 1.0f, (outputLevelDb - meterFloorDb) / (meterCeilingDb - meterFloorDb));
    g.setColour (outputLevelDb > meterWarnDb ? Palette::semanticWarn : Palette::accentPrimary);
    g.fillRoundedRectangle (track.withWidth ((float) columnWidth * fraction), 2.0f);
}

} // namespace kestrix::ui
