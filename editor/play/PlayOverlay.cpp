/*
 * Provides a performance panel: a step grid sequencer, an on-screen keyboard, bend, mod, velocity
 * and pressure controls, and command tabs. Every note and controller goes through send, which
 * passes a UiEvent to an injected sender or to the processor's queues. Events that are refused are
 * merged into pending and retried in order before any new event, and the timer retries them on
 * each tick. The timer runs at an idle rate and switches to a faster tick while playing, when
 * playDueStep advances the grid on a schedule taken from the clock and the tempo. The note
 * handlers keep heldNotes, stepNote and the keyboard's lit keys in agreement; panic, hiding the
 * overlay and destruction end every note.
 */
#include "editor/play/PlayOverlay.h"

#include "ui/primitives/CanonicalButtons.h"
#include "ui/theme/Palette.h"
#include "widgets/TextRoles.h"

#include <cmath>

namespace kestrix::ui::widgets
{
namespace
{
using dovrel::widgets::StepPhraseGrid;
using dovrel::widgets::Tab;

constexpr int framePadding = 16;
// Used only when neither the host tempo nor the lfoSyncBpm parameter gives a finite value.
constexpr float defaultBpm = 120.0f;
constexpr double stepsPerBeat = 4.0; // one step is a sixteenth note

// Layout of the content area, in pixels.
namespace layout
{
constexpr int titleHeight = 22;
constexpr int closeWidth = 44;
constexpr int titleTextInset = 52;
constexpr int captionGap = 8;
constexpr int captionHeight = 22;
constexpr int captionWidth = 200;
constexpr int rowHeight = 44;
constexpr int wideTab = 96;
constexpr int narrowTab = 44;
constexpr int smallGap = 8;
constexpr int groupGap = 16;
constexpr int gridMaxHeight = 412;
constexpr int bottomMaxHeight = 96;
// 252 = three 44-pixel controls, each followed by an 8-pixel gap, plus the 96-pixel pad, matching
// the loop in resized.
constexpr int controlBlockWidth = 252;
constexpr int performanceWidth = 44;
constexpr int padMaxWidth = 96;
} // namespace layout

// Indexed in step with captionAreas; paint right-aligns the fourth caption, which sits above the
// clear and panic tabs.
const juce::StringArray captionTexts { "TRANSPORT", "EDIT MODE", "LENGTH", "DANGER" };

juce::String bendText (float value)
{
    // The value maps to ±2 semitones at full travel: 0.6 gives lround(1.2) = 1, so "+1 st"; -1
    // gives "-2 st".
    const auto semitones = static_cast<int> (std::lround (value * 2.0f));
    if (semitones == 0)
        return "0";

    return (semitones > 0 ? "+" : "") + juce::String (semitones) + " st";
}

juce::String midiValueText (float value)
{
    // A 0 to 1 value is shown on the MIDI scale: 0.5 gives lround(63.5) = 64.
    return juce::String (static_cast<int> (std::lround (value * 127.0f)));
}

juce::String loopLengthTooltip (int beats)
{
    return "Loop length: " + juce::String (beats) + (beats == 1 ? " beat" : " beats");
}

bool isMidiNote (int note) noexcept
{
    return note >= 0 && note <= 127;
}
} // namespace

//==============================================================================
bool PlayOverlay::PendingEvents::any() const noexcept
{
    // True when anything refused is still waiting; the timer and send both use this to decide
    // whether to retry first.
    if (allNotesOff || bend.has_value() || mod.has_value() || pressure.has_value())
        return true;

    for (auto noteOff : noteOffs)
        if (noteOff)
            return true;

    return false;
}

//==============================================================================
PlayOverlay::PlayOverlay (KestrixAudioProcessor& processorToPlay)
    : processor (processorToPlay)
{
    setPadding (framePadding);
    setWantsKeyboardFocus (true);

    // configureTabs ends by calling setEditMode and setLoopBeats, which write into the grid, so
    // the grid is configured before the tabs.
    configureGrid();
    configureKeyboard();
    configurePerformanceControls();
    configureTabs();
    configureCloseButton();

    // The idle timer runs even when nothing is playing, so events refused by a full queue are
    // retried.
    startTimerHz (idleTimerHz);
}

PlayOverlay::~PlayOverlay()
{
    // Every note this overlay started ends before the controls go. What a full queue refused
    // cannot wait for a tick that will never come: the processor ends the notes itself.
    panic();
    // panic may itself have been refused in part, which leaves events in pending; the processor
    // then ends the notes.
    if (pending.any())
        processor.endEditorNotes();
}

void PlayOverlay::setEventSender (EventSender sender)
{
    eventSender = std::move (sender);
}

void PlayOverlay::setClock (Clock newClock)
{
    clock = std::move (newClock);
}

void PlayOverlay::configureGrid()
{
    grid.setNoteRange (lowestNote, gridRows);
    grid.setStepsPerBeat (4);
    grid.setBeatsPerBar (4);
    // Four steps per beat, so the 8-beat loop has 32 steps.
    grid.setStepCount (4 * loopBeats);
    grid.setShowRuler (true);
    grid.setScale (scaleRoot, scaleMask);
    addAndMakeVisible (grid);
}

void PlayOverlay::configureKeyboard()
{
    keyboard.setKeyRange (lowestNote, keyCount);
    keyboard.setScale (scaleRoot, scaleMask);
    keyboard.onNoteOn = [this] (int note, float keyVelocity)
    { keyPressedOnKeyboard (note, keyVelocity); };
    keyboard.onNoteOff = [this] (int note)
    { keyReleasedOnKeyboard (note); };
    addAndMakeVisible (keyboard);
}

void PlayOverlay::configurePerformanceControls()
{
    bendWheel.setCaption ("BEND");
    bendWheel.setValueFormatter (bendText);
    // The wheel's value is sent as it is; only panic resets it.
    bendWheel.onValueChange = [this] (float value)
    { send ({ UiEvent::Type::PitchBend, 0, value }); };
    addAndMakeVisible (bendWheel);

    modSlider.setCaption ("MOD");
    modSlider.setValueFormatter (midiValueText);
    modSlider.onValueChange = [this] (float value)
    { send ({ UiEvent::Type::ModWheel, 0, value }); };
    addAndMakeVisible (modSlider);

    // The velocity sends nothing: it scales the keyboard's and the sequencer's velocities.
    velocitySlider.setCaption ("VEL");
    velocitySlider.setValueFormatter (midiValueText);
    velocitySlider.setValue (initialVelocity, false);
    addAndMakeVisible (velocitySlider);

    pressurePad.setCaption ("PRESS");
    pressurePad.setValueFormatter (midiValueText);
    pressurePad.onValueChange = [this] (float value)
    { send ({ UiEvent::Type::Aftertouch, 0, value }); };
    addAndMakeVisible (pressurePad);
}

void PlayOverlay::configureTabs()
{
    playTab.setTooltip ("Start / stop the phrase grid playback (Space)");
    playTab.onClick = [this]
    { setPlaying (playTab.getToggleState()); };
    addAndMakeVisible (playTab);

    holdTab.setTooltip ("Sustain played notes after key release");
    holdTab.onClick = [this]
    {
        holdEnabled = holdTab.getToggleState();
        // Turning hold off sends note-offs for every latched note at once.
        if (!holdEnabled)
            releaseHeldNotes();
    };
    addAndMakeVisible (holdTab);

    addEditModeButton (noteTab, StepPhraseGrid::placeNotes, "Edit mode: place notes by clicking the grid");
    addEditModeButton (tieTab, StepPhraseGrid::toggleTies, "Edit mode: toggle ties (sustain across steps)");
    addEditModeButton (accentTab, StepPhraseGrid::toggleAccents, "Edit mode: toggle accents (boosted velocity)");
    addEditModeButton (eraseTab, StepPhraseGrid::eraseSteps, "Edit mode: click steps to erase them");
    setEditMode (StepPhraseGrid::placeNotes);

    addLoopLengthButton (length1Tab, 1);
    addLoopLengthButton (length2Tab, 2);
    addLoopLengthButton (length4Tab, 4);
    addLoopLengthButton (length8Tab, 8);
    setLoopBeats (loopBeats);

    // Clear and panic are one-shot commands, so clicking them never leaves them toggled on.
    clearTab.setClickingTogglesState (false);
    clearTab.setVariant (Tab::commandVariant);
    clearTab.setTooltip ("Erase every step in the phrase grid");
    clearTab.onClick = [this]
    {
        grid.clear();
        clearTab.setToggleState (false, juce::dontSendNotification);
    };
    addAndMakeVisible (clearTab);

    panicTab.setClickingTogglesState (false);
    panicTab.setVariant (Tab::commandVariant);
    panicTab.setTooltip ("Force-stop every sounding note (MIDI panic)");
    panicTab.onClick = [this]
    {
        panic();
        panicTab.setToggleState (false, juce::dontSendNotification);
    };
    addAndMakeVisible (panicTab);
}

void PlayOverlay::configureCloseButton()
{
    primitives::canonical::applyCommandButtonStyle (closeButton, theme::Palette::textSecondary, theme::Palette::textPrimary);
    closeButton.setWantsKeyboardFocus (true);
    closeButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    closeButton.setTitle ("Close play overlay");
    closeButton.setTooltip ("Close play overlay");
    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };
    addAndMakeVisible (closeButton);
}

void PlayOverlay::addEditModeButton (Tab& tab, StepPhraseGrid::EditMode mode, const juce::String& tooltip)
{
    tab.setTooltip (tooltip);
    tab.onClick = [this, mode]
    { setEditMode (mode); };
    addAndMakeVisible (tab);
}

void PlayOverlay::addLoopLengthButton (Tab& tab, int beats)
{
    tab.setClickingTogglesState (true);
    tab.setTooltip (loopLengthTooltip (beats));
    tab.onClick = [this, beats]
    { setLoopBeats (beats); };
    addAndMakeVisible (tab);
}

Tab* PlayOverlay::findTab (const juce::String& text) noexcept
{
    // A linear search by button text that returns the first match, or nullptr when no tab has that
    // text.
    for (auto* tab : { &playTab, &holdTab, &noteTab, &tieTab, &accentTab, &eraseTab, &length1Tab, &length2Tab,
                       &length4Tab, &length8Tab, &clearTab, &panicTab })
        if (tab->getButtonText() == text)
            return tab;

    return nullptr;
}

bool PlayOverlay::isNoteHeld (int note) const noexcept
{
    // The range check comes first, so an out-of-range note reads false instead of indexing outside
    // heldNotes.
    return isMidiNote (note) && heldNotes[static_cast<size_t> (note)];
}

bool PlayOverlay::hasPendingEvents() const noexcept
{
    return pending.any();
}

//==============================================================================
void PlayOverlay::keyPressedOnKeyboard (int note, float keyVelocity)
{
    // An out-of-range note is clamped to 0 to 127 rather than dropped, so it still plays at the
    // nearest edge.
    note = juce::jlimit (0, 127, note);
    heldNotes[static_cast<size_t> (note)] = true;
    keyboard.setNoteDown (note, true);

    // With hold on, the key is marked as latched so it stays visible after release.
    if (holdEnabled)
        keyboard.setNoteMarked (note, true);

    send ({ UiEvent::Type::NoteOn, note, scaledVelocity (keyVelocity) });
}

void PlayOverlay::keyReleasedOnKeyboard (int note)
{
    if (!isMidiNote (note))
        return;

    if (holdEnabled)
    {
        // The keyboard let go of the key; the latch keeps it shown.
        keyboard.setNoteDown (note, true);
        keyboard.setNoteMarked (note, true);
        return;
    }

    // Without hold, the release clears the held flag and the key display before the note-off goes
    // out.
    heldNotes[static_cast<size_t> (note)] = false;
    keyboard.setNoteDown (note, false);
    keyboard.setNoteMarked (note, false);
    send ({ UiEvent::Type::NoteOff, note, 0.0f });
}

float PlayOverlay::scaledVelocity (float factor) const
{
    // The slider value scales the factor, and the result is clamped to minimumVelocity..1, so a
    // slider at 0 still plays at minimumVelocity.
    return juce::jlimit (minimumVelocity, 1.0f, velocitySlider.getValue() * factor);
}

void PlayOverlay::setEditMode (StepPhraseGrid::EditMode mode)
{
    grid.setEditMode (mode);
    // Exactly one edit tab is shown on, and none of them sends a notification, so onClick does not
    // run again.
    noteTab.setToggleState (mode == StepPhraseGrid::placeNotes, juce::dontSendNotification);
    tieTab.setToggleState (mode == StepPhraseGrid::toggleTies, juce::dontSendNotification);
    accentTab.setToggleState (mode == StepPhraseGrid::toggleAccents, juce::dontSendNotification);
    eraseTab.setToggleState (mode == StepPhraseGrid::eraseSteps, juce::dontSendNotification);
}

void PlayOverlay::setLoopBeats (int beats)
{
    // Any length other than 1, 2, 4 or 8 becomes 8; for example 3 gives 8.
    if (beats != 1 && beats != 2 && beats != 4 && beats != 8)
        beats = 8;

    loopBeats = beats;
    const auto steps = 4 * beats;

    if (steps != grid.getStepCount())
    {
        grid.setStepCount (steps);

        // The next step played is step 0.
        if (currentStep >= steps)
            currentStep = steps - 1;
    }

    length1Tab.setToggleState (beats == 1, juce::dontSendNotification);
    length2Tab.setToggleState (beats == 2, juce::dontSendNotification);
    length4Tab.setToggleState (beats == 4, juce::dontSendNotification);
    length8Tab.setToggleState (beats == 8, juce::dontSendNotification);
    repaint();
}

void PlayOverlay::releaseHeldNotes()
{
    // Every held note gets its own note-off; a refused one stays in pending and is retried.
    for (int note = 0; note < 128; ++note)
    {
        if (!heldNotes[static_cast<size_t> (note)])
            continue;

        heldNotes[static_cast<size_t> (note)] = false;
        send ({ UiEvent::Type::NoteOff, note, 0.0f });
    }

    // Every key is cleared first; the sequencer's key is then lit again below.
    keyboard.allNotesOff();

    // The sequencer's note still sounds, so its key stays lit.
    if (stepNote >= 0)
        keyboard.setNoteDown (stepNote, true);
}

void PlayOverlay::panic()
{
    // The order is the sequencer note, then held notes, then a general all-notes-off, then bend
    // and pressure back to 0.
    stopSequencer();
    releaseHeldNotes();
    send ({ UiEvent::Type::AllNotesOff, 0, 0.0f });
    send ({ UiEvent::Type::PitchBend, 0, 0.0f });
    send ({ UiEvent::Type::Aftertouch, 0, 0.0f });

    // The mod slider stays where it is, and no mod-wheel value goes out.
    bendWheel.setValue (0.0f, false);
    pressurePad.setValue (0.0f, false);
}

//==============================================================================
void PlayOverlay::setPlaying (bool shouldPlay)
{
    // A request for the current state does nothing, so a repeated toggle cannot restart the
    // schedule.
    if (shouldPlay == playing)
        return;

    if (!shouldPlay)
    {
        stopSequencer();
        return;
    }

    playing = true;
    playTab.setToggleState (true, juce::dontSendNotification);
    // The first step is due at once, so the next playing tick plays step 0.
    nextStepTimeMs = clock ? clock() : juce::Time::getMillisecondCounterHiRes();
    // Playing switches the timer to the fast tick so the step schedule is followed closely.
    startTimer (playingTickMs);
}

void PlayOverlay::stopSequencer()
{
    if (!playing)
        return;

    playing = false;
    playTab.setToggleState (false, juce::dontSendNotification);
    // Moves the playhead to -1, which is not a step.
    grid.setPlayheadStep (-1);
    // -1 makes the next start play step 0, because (−1 + 1) % n is 0.
    currentStep = -1;
    stopStepNote();
    // Back to the idle rate, which still retries pending events.
    startTimerHz (idleTimerHz);
}

void PlayOverlay::stopStepNote()
{
    if (stepNote < 0)
        return;

    send ({ UiEvent::Type::NoteOff, stepNote, 0.0f });

    // A key the user holds stays shown pressed.
    if (!heldNotes[static_cast<size_t> (stepNote)])
        keyboard.setNoteDown (stepNote, false);

    stepNote = -1;
}

void PlayOverlay::startStepNote (int note, bool accented)
{
    // The grid note is clamped, so stepNote is always a valid index into heldNotes.
    stepNote = juce::jlimit (0, 127, note);
    send ({ UiEvent::Type::NoteOn, stepNote, scaledVelocity (accented ? 1.0f : unaccentedVelocity) });
    keyboard.setNoteDown (stepNote, true);
}

void PlayOverlay::timerCallback()
{
    // While a backlog cannot be cleared, no step plays this tick, so new notes never overtake
    // older refused events.
    if (pending.any() && !sendPending())
        return;

    if (playing)
        playDueStep (clock ? clock() : juce::Time::getMillisecondCounterHiRes());
}

void PlayOverlay::playDueStep (double now)
{
    // Not yet due: ticks before the due time return without advancing.
    if (nextStepTimeMs > now)
        return;

    // At 120 BPM a step lasts 60000 / 120 / 4 = 125 ms.
    const auto stepMs = stepLengthMs();

    // After a stall of a step or more the schedule starts again from now: one step, no burst.
    if (now - nextStepTimeMs >= stepMs)
        nextStepTimeMs = now;

    // The jmax keeps the modulo from dividing by zero when the grid has no steps.
    currentStep = (currentStep + 1) % juce::jmax (1, grid.getStepCount());
    playStep (currentStep);

    // Each step is due one step after the previous due time, so tick jitter never adds up.
    nextStepTimeMs += stepMs;
}

void PlayOverlay::playStep (int index)
{
    grid.setPlayheadStep (index);
    const auto step = grid.getStep (index);

    // A rest ends any sounding step note.
    if (step.note < 0)
    {
        stopStepNote();
        return;
    }

    // A tied step lets the sounding note continue; a tie with nothing sounding starts a fresh note
    // below.
    if (step.tie && stepNote >= 0)
        return;

    stopStepNote();
    startStepNote (step.note, step.accent);
}

double PlayOverlay::currentTempo() const
{
    const auto hostTempo = static_cast<double> (processor.getHostTempo());
    // A host tempo is used only when it is finite and positive, and is clamped to
    // minimumBpm..maximumBpm.
    if (std::isfinite (hostTempo) && hostTempo > 0.0)
        return juce::jlimit<double> (minimumBpm, maximumBpm, hostTempo);

    // Without a host tempo, the LFO sync tempo parameter is used, clamped the same way.
    if (const auto* raw = processor.parameters.getRawParameterValue ("lfoSyncBpm"))
    {
        const auto bpm = static_cast<double> (raw->load());
        if (std::isfinite (bpm))
            return juce::jlimit<double> (minimumBpm, maximumBpm, bpm);
    }

    return defaultBpm;
}

double PlayOverlay::stepLengthMs() const
{
    // Milliseconds per beat divided by the four steps per beat.
    return 60000.0 / currentTempo() / stepsPerBeat;
}

//==============================================================================
void PlayOverlay::send (const UiEvent& event)
{
    // Nothing overtakes an event still waiting, so a note-off never lands after a newer note-on.
    if (pending.any() && !sendPending())
    {
        remember (event);
        return;
    }

    // A first refusal starts the backlog that later sends will wait behind.
    if (!deliver (event))
        remember (event);
}

void PlayOverlay::remember (const UiEvent& event)
{
    switch (event.type)
    {
        case UiEvent::Type::NoteOff:
            // Note-offs are kept as one flag per note, so repeated refusals for the same note are
            // merged into one.
            pending.noteOffs[static_cast<size_t> (juce::jlimit (0, 127, static_cast<int> (event.note)))] = true;
            break;
        case UiEvent::Type::AllNotesOff:
            pending.allNotesOff = true;
            break;
        case UiEvent::Type::PitchBend:
            // Only the latest value of each controller is kept; older values would be overwritten
            // on arrival anyway.
            pending.bend = event.value;
            break;
        case UiEvent::Type::ModWheel:
            pending.mod = event.value;
            break;
        case UiEvent::Type::Aftertouch:
            pending.pressure = event.value;
            break;
        case UiEvent::Type::NoteOn:
            // A note that could not start needs nothing later.
            break;
    }
}

bool PlayOverlay::sendPending()
{
    // Note-offs go out in ascending note order; the first refusal stops the retry, and the flags
    // not yet delivered stay set for the next attempt.
    for (int note = 0; note < 128; ++note)
    {
        auto& noteOff = pending.noteOffs[static_cast<size_t> (note)];
        if (noteOff && !deliver ({ UiEvent::Type::NoteOff, note, 0.0f }))
            return false;
        noteOff = false;
    }

    if (pending.allNotesOff && !deliver ({ UiEvent::Type::AllNotesOff, 0, 0.0f }))
        return false;
    // Cleared only after it was delivered, or when it was never set.
    pending.allNotesOff = false;

    const auto sendValue = [this] (std::optional<float>& value, UiEvent::Type type)
    {
        if (value.has_value() && !deliver ({ type, 0, *value }))
            return false;
        value.reset();
        return true;
    };

    // The && chain stops at the first refused controller and keeps that controller and the ones
    // after it.
    return sendValue (pending.bend, UiEvent::Type::PitchBend) && sendValue (pending.mod, UiEvent::Type::ModWheel) && sendValue (pending.pressure, UiEvent::Type::Aftertouch);
}

bool PlayOverlay::deliver (const UiEvent& event)
{
    // An injected sender replaces the processor queues entirely; its result alone decides whether
    // the event is kept for a retry.
    if (eventSender)
        return eventSender (event);

    switch (event.type)
    {
        case UiEvent::Type::NoteOn:
            return processor.queueNoteOn (event.note, event.value);
        case UiEvent::Type::NoteOff:
            return processor.queueNoteOff (event.note);
        case UiEvent::Type::PitchBend:
            return processor.queuePitchBend (event.value);
        case UiEvent::Type::ModWheel:
            return processor.queueModWheel (event.value);
        case UiEvent::Type::Aftertouch:
            return processor.queueAftertouch (event.value);
        case UiEvent::Type::AllNotesOff:
            return processor.queueAllNotesOff();
    }

    // Reached only for a type outside the switch, which is then treated as refused.
    return false;
}

//==============================================================================
bool PlayOverlay::keyPressed (const juce::KeyPress& key)
{
    // Only Space without modifiers is taken; every other key goes on to other handlers.
    if (key.getKeyCode() != juce::KeyPress::spaceKey || key.getModifiers().isAnyModifierKeyDown())
        return false;

    // Flips the tab with notification instead of calling setPlaying directly, so the key and a
    // click share one path.
    playTab.setToggleState (!playTab.getToggleState(), juce::sendNotification);
    return true;
}

void PlayOverlay::visibilityChanged()
{
    // Hiding the overlay silences it, just as closing or destroying it does.
    if (!isVisible())
        panic();
}

//==============================================================================
void PlayOverlay::resized()
{
    using namespace layout;
    auto area = getContentBounds();

    auto titleRow = area.removeFromTop (titleHeight);
    titleArea = titleRow.withTrimmedRight (titleTextInset);
    // The close button sits at the right end of the title row; the title text keeps clear of it by
    // titleTextInset.
    closeButton.setBounds (titleRow.removeFromRight (closeWidth));

    area.removeFromTop (captionGap);
    auto captionRow = area.removeFromTop (captionHeight);
    captionAreas[0] = captionRow.removeFromLeft (captionWidth);
    captionRow.removeFromLeft (groupGap);
    captionAreas[1] = captionRow.removeFromLeft (captionWidth);
    captionRow.removeFromLeft (groupGap);
    captionAreas[2] = captionRow.removeFromLeft (captionWidth);
    // The fourth caption is taken from the right edge, above the panic and clear tabs.
    captionAreas[3] = captionRow.removeFromRight (captionWidth);

    auto controls = area.removeFromTop (rowHeight);
    const auto place = [&controls] (juce::Component& component, int width, int gapAfter)
    {
        component.setBounds (controls.removeFromLeft (width));
        controls.removeFromLeft (gapAfter);
    };
    place (playTab, wideTab, smallGap);
    place (holdTab, wideTab, groupGap);
    place (noteTab, narrowTab, smallGap);
    place (tieTab, narrowTab, smallGap);
    place (accentTab, narrowTab, smallGap);
    place (eraseTab, narrowTab, groupGap);
    place (length1Tab, narrowTab, smallGap);
    place (length2Tab, narrowTab, smallGap);
    place (length4Tab, narrowTab, smallGap);
    // The last length tab gets no gap after it; what is left of the row goes to the right-aligned
    // commands.
    place (length8Tab, narrowTab, 0);
    panicTab.setBounds (controls.removeFromRight (wideTab));
    controls.removeFromRight (smallGap);
    clearTab.setBounds (controls.removeFromRight (wideTab));

    area.removeFromTop (groupGap);
    // Grid and bottom heights are taken as given; a short overlay leaves the lower parts clipped
    // or empty.
    grid.setBounds (area.removeFromTop (gridMaxHeight));

    area.removeFromTop (groupGap);
    auto bottom = area.removeFromTop (bottomMaxHeight);
    auto block = bottom.removeFromRight (controlBlockWidth);
    bottom.removeFromRight (groupGap);
    keyboard.setBounds (bottom);

    // Bend, mod and velocity take 44 pixels each with 8-pixel gaps, and the pressure pad takes the
    // last 96.
    for (auto* control : std::initializer_list<juce::Component*> { &bendWheel, &modSlider, &velocitySlider })
    {
        control->setBounds (block.removeFromLeft (performanceWidth));
        block.removeFromLeft (smallGap);
    }
    pressurePad.setBounds (block.removeFromLeft (padMaxWidth));
}

juce::String PlayOverlay::stepCountText() const
{
    // Two spaces on each side of U+00B7 MIDDLE DOT.
    return juce::String (grid.getStepCount()) + " STEPS  " + juce::String::fromUTF8 ("\xc2\xb7") + "  C MAJOR";
}

void PlayOverlay::paint (juce::Graphics& g)
{
    using namespace dovrel::widgets;
    SectionFrame::paint (g);

    const auto& theme = dovrel::Theme::current();
    const auto primary = theme.colour (dovrel::ColourToken::textPrimary);
    const auto disabled = theme.colour (dovrel::ColourToken::textDisabled);

    drawRoleText (g, titleRole, "PERFORMANCE", titleArea, primary, juce::Justification::centredLeft);
    drawRoleText (g, valueRole, stepCountText(), titleArea, disabled, juce::Justification::centredRight);

    for (size_t i = 0; i < captionAreas.size(); ++i)
    {
        const auto& captionArea = captionAreas[i];
        // An area squeezed to nothing by a narrow layout is skipped rather than drawn.
        if (captionArea.getWidth() <= 0 || captionArea.getHeight() <= 0)
            continue;

        const auto justification = i == 3 ? juce::Justification::centredRight : juce::Justification::centredLeft;
        drawRoleText (g, valueRole, captionTexts[static_cast<int> (i)], captionArea, disabled, justification);
    }
}

} // namespace kestrix::ui::widgets
