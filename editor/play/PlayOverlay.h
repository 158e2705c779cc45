#pragma once

#include "processor/KestrixAudioProcessor.h"
#include "processor/UiEventQueue.h"
#include "widgets/PerformanceControls.h"
#include "widgets/PianoKeyboard.h"
#include "widgets/SectionFrame.h"
#include "widgets/StepPhraseGrid.h"
#include "widgets/Tab.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <optional>

namespace kestrix::ui::widgets
{

// The editor's Play view: an on-screen keyboard, bend, mod, velocity and pressure controls and a
// phrase grid that a step sequencer plays in a loop, all reaching the processor as events on its
// queue. The overlay writes no parameter. Every note it starts is ended again: when PLAY stops,
// when HOLD goes off, on PANIC, when it hides and when it goes. An event the full queue refuses
// that must arrive (a note-off, all-notes-off, the last bend, mod or pressure value) is sent
// again at the next tick, before anything new; an overlay that goes with events still refused
// asks the processor to end the notes at its next block instead. Message thread only.
class PlayOverlay : public dovrel::widgets::SectionFrame,
                    private juce::Timer
{
public:
    // Idle ticks only retry refused events; while playing the overlay ticks fast enough that a
    // step goes out at most this many milliseconds after it is due.
    static constexpr int idleTimerHz = 30;
    static constexpr int playingTickMs = 2;

    static constexpr int lowestNote = 36;
    static constexpr int gridRows = 13;
    static constexpr int keyCount = 24;
    static constexpr int scaleRoot = 0;
    static constexpr int scaleMask = 0xAB5; // C major
    static constexpr float initialVelocity = 0.85f;
    static constexpr float unaccentedVelocity = 0.72f;
    static constexpr float minimumVelocity = 0.05f;
    static constexpr float minimumBpm = 40.0f;
    static constexpr float maximumBpm = 240.0f;

    // Delivers one event; false when it was refused (a full queue).
    using EventSender = std::function<bool (const UiEvent&)>;
    // Milliseconds on a steady clock.
    using Clock = std::function<double()>;

    explicit PlayOverlay (KestrixAudioProcessor& processor);
    ~PlayOverlay() override;

    // Called by the close button when set.
    std::function<void()> onClose;

    // The default sender uses the processor's queue operations and the default clock the
    // framework's high-resolution millisecond counter; tests replace them.
    void setEventSender (EventSender sender);
    void setClock (Clock clock);

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void visibilityChanged() override;

    // One tick: sends refused events again, then plays the step that is due.
    void timerCallback() override;

    // The tempo the sequencer follows: the host's while it gives one, else "lfoSyncBpm";
    // clamped to 40..240 as the header shows it.
    [[nodiscard]] double currentTempo() const;

    [[nodiscard]] bool isPlaying() const noexcept { return playing; }
    [[nodiscard]] bool isHoldEnabled() const noexcept { return holdEnabled; }
    [[nodiscard]] int getCurrentStep() const noexcept { return currentStep; }
    [[nodiscard]] int getStepNote() const noexcept { return stepNote; }
    [[nodiscard]] int getLoopBeats() const noexcept { return loopBeats; }
    [[nodiscard]] bool isNoteHeld (int note) const noexcept;
    [[nodiscard]] bool hasPendingEvents() const noexcept;
    [[nodiscard]] int getTickIntervalMs() const noexcept { return getTimerInterval(); }

    [[nodiscard]] dovrel::widgets::StepPhraseGrid& getGrid() noexcept { return grid; }
    [[nodiscard]] dovrel::widgets::PianoKeyboard& getKeyboard() noexcept { return keyboard; }
    [[nodiscard]] dovrel::widgets::PerformanceWheel& getBendWheel() noexcept { return bendWheel; }
    [[nodiscard]] dovrel::widgets::PerformanceSlider& getModSlider() noexcept { return modSlider; }
    [[nodiscard]] dovrel::widgets::PerformanceSlider& getVelocitySlider() noexcept { return velocitySlider; }
    [[nodiscard]] dovrel::widgets::PressurePad& getPressurePad() noexcept { return pressurePad; }
    [[nodiscard]] juce::TextButton& getCloseButton() noexcept { return closeButton; }

    // The tab with this text ("PLAY", "HOLD", "NOTE", ..., "PANIC"), or nullptr.
    [[nodiscard]] dovrel::widgets::Tab* findTab (const juce::String& text) noexcept;

    // Where paint draws "TRANSPORT", "EDIT MODE", "LENGTH" and "DANGER".
    [[nodiscard]] const std::array<juce::Rectangle<int>, 4>& getCaptionAreas() const noexcept { return captionAreas; }

    // The title line's right-hand text, e.g. "32 STEPS  · C MAJOR".
    [[nodiscard]] juce::String stepCountText() const;

private:
    // Refused events that must still arrive, sent in this order at the next chance.
    struct PendingEvents
    {
        std::array<bool, 128> noteOffs {};
        bool allNotesOff = false;
        std::optional<float> bend, mod, pressure;

        [[nodiscard]] bool any() const noexcept;
    };

    void configureGrid();
    void configureKeyboard();
    void configurePerformanceControls();
    void configureTabs();
    void configureCloseButton();
    void addLoopLengthButton (dovrel::widgets::Tab& tab, int beats);
    void addEditModeButton (dovrel::widgets::Tab& tab, dovrel::widgets::StepPhraseGrid::EditMode mode, const juce::String& tooltip);

    void keyPressedOnKeyboard (int note, float keyVelocity);
    void keyReleasedOnKeyboard (int note);

    void setPlaying (bool shouldPlay);
    void stopSequencer();
    void setLoopBeats (int beats);
    void setEditMode (dovrel::widgets::StepPhraseGrid::EditMode mode);
    void releaseHeldNotes();
    void stopStepNote();
    void startStepNote (int note, bool accented);
    void panic();

    void playDueStep (double now);
    void playStep (int index);
    [[nodiscard]] double stepLengthMs() const;
    [[nodiscard]] float scaledVelocity (float factor) const;

    void send (const UiEvent& event);
    void remember (const UiEvent& event);
    [[nodiscard]] bool sendPending();
    [[nodiscard]] bool deliver (const UiEvent& event);

    KestrixAudioProcessor& processor;
    dovrel::widgets::StepPhraseGrid grid;
    dovrel::widgets::PianoKeyboard keyboard;
    dovrel::widgets::PerformanceWheel bendWheel;
    dovrel::widgets::PerformanceSlider modSlider;
    dovrel::widgets::PerformanceSlider velocitySlider;
    dovrel::widgets::PressurePad pressurePad;
    dovrel::widgets::Tab playTab { "PLAY" }, holdTab { "HOLD" };
    dovrel::widgets::Tab noteTab { "NOTE" }, tieTab { "TIE" }, accentTab { "ACC" }, eraseTab { "ERASE" };
    dovrel::widgets::Tab length1Tab { "1" }, length2Tab { "2" }, length4Tab { "4" }, length8Tab { "8" };
    dovrel::widgets::Tab clearTab { "CLEAR" }, panicTab { "PANIC" };
    juce::TextButton closeButton { "x" };
    std::array<juce::Rectangle<int>, 4> captionAreas;
    juce::Rectangle<int> titleArea;

    std::array<bool, 128> heldNotes {};
    bool holdEnabled = false;
    bool playing = false;
    int currentStep = -1;
    int stepNote = -1;
    int loopBeats = 8;
    double nextStepTimeMs = 0.0;

    EventSender eventSender;
    Clock clock;
    PendingEvents pending;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlayOverlay)
};

} // namespace kestrix::ui::widgets
