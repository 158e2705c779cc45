#pragma once

#include "ui/chrome/PresetNavStrip.h"
#include "ui/primitives/CanonicalButtons.h"
#include "widgets/GestureCutOff.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class KestrixAudioProcessor;

namespace kestrix::ui
{

// The editor's top bar: logo and title, the preset navigation strip, octave stepper, glide,
// legato, the tempo readout, master volume with its output meter, and the workflow and settings
// buttons. Four controls are attached to parameters; the tempo readout shows the host's tempo,
// or "lfoSyncBpm", which it can edit.
class Header : public juce::Component
{
public:
    static constexpr int defaultWidth = 1284;
    static constexpr int defaultHeight = 72;

    // A slider drawn as a value chip; vertical drags change the value.
    class HeaderValueChip : public juce::Slider
    {
    public:
        using Formatter = std::function<juce::String (double)>;

        HeaderValueChip();
        ~HeaderValueChip() override;

        // The chip's name is also its accessible title.
        void setChipName (const juce::String& newName);
        [[nodiscard]] const juce::String& getChipName() const noexcept { return chipName; }

        // An empty formatter restores the two-decimal default.
        void setValueFormatter (Formatter newFormatter);
        [[nodiscard]] juce::String getValueText() const;

        void attach (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId);

        [[nodiscard]] bool isHovered() const noexcept { return hovered; }
        [[nodiscard]] bool isDragging() const noexcept { return dragging; }

        void paint (juce::Graphics& g) override;
        void mouseEnter (const juce::MouseEvent& event) override;
        void mouseExit (const juce::MouseEvent& event) override;
        void mouseDown (const juce::MouseEvent& event) override;
        void mouseDrag (const juce::MouseEvent& event) override;
        void mouseUp (const juce::MouseEvent& event) override;

    private:
        // The slider's own drag notifications, which the attachment turns into host gestures.
        void startedDragging() override;
        void stoppedDragging() override;
        void endDragAsItStands();

        juce::String chipName;
        Formatter formatter;
        bool hovered = false;
        bool dragging = false;
        bool dragOpen = false;
        bool pressCutOff = false;
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
        std::unique_ptr<dovrel::widgets::GestureCutOff> cutOff;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderValueChip)
    };

    // The "-" or "+" octave stepper.
    class StepChip : public primitives::canonical::LabeledChipButton
    {
    public:
        explicit StepChip (bool stepsUp);
    };

    // The legato switch: a value field that reads ON or OFF.
    class LegatoButton : public juce::Button
    {
    public:
        LegatoButton();

        void paintButton (juce::Graphics& g, bool isOver, bool isDown) override;
    };

    // The tempo readout. Shows the host's tempo, or "lfoSyncBpm" without one; while editable a
    // double click opens an inline editor that sets "lfoSyncBpm".
    class TransportBpmDisplay : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        static constexpr double minimumBpm = 40.0;
        static constexpr double maximumBpm = 240.0;

        explicit TransportBpmDisplay (juce::AudioProcessorValueTreeState& state);
        ~TransportBpmDisplay() override;

        void setEditable (bool shouldBeEditable) noexcept { editable = shouldBeEditable; }
        [[nodiscard]] bool isEditable() const noexcept { return editable; }

        void setSynced (bool isSynced);
        [[nodiscard]] bool isSynced() const noexcept { return synced; }

        // Clamped to 40..240; repaints when it changes.
        void setBpm (double newBpm);
        [[nodiscard]] double getBpm() const noexcept { return bpm; }
        // One decimal below 100, none from 100 on.
        [[nodiscard]] juce::String getBpmText() const;

        // Opens the inline editor (nothing when one is open). Commit sets "lfoSyncBpm" in one
        // gesture when the text is a valid number; cancel changes nothing. Both hide the editor at
        // once and delete it by a posted call, so a later focus loss finds no editor.
        void beginEdit();
        void commitEdit();
        void cancelEdit();
        [[nodiscard]] bool isEditing() const noexcept { return editor != nullptr; }
        [[nodiscard]] juce::TextEditor* getEditor() const noexcept { return editor.get(); }

        // Digits with at most one point, at least one digit and a finite value; otherwise none.
        [[nodiscard]] static std::optional<double> parseTempoText (const juce::String& text);

        void paint (juce::Graphics& g) override;
        void resized() override;
        void mouseDoubleClick (const juce::MouseEvent& event) override;
        void focusGained (FocusChangeType cause) override;
        void focusLost (FocusChangeType cause) override;

    private:
        void applyEditorColours();
        void dismissEditor();

        juce::AudioProcessorValueTreeState& parameters;
        bool editable = false;
        bool synced = false;
        double bpm = 120.0;
        std::unique_ptr<juce::TextEditor> editor;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransportBpmDisplay)
    };

    class WorkflowButton : public primitives::canonical::IconButton
    {
    public:
        WorkflowButton();
    };

    class SettingsButton : public primitives::canonical::IconButton
    {
    public:
        SettingsButton();
    };

    explicit Header (KestrixAudioProcessor& processorToUse);
    ~Header() override;

    std::function<void()> onPrevious;
    std::function<void()> onNext;
    std::function<void()> onBrowse;
    std::function<void()> onWorkflow;
    std::function<void()> onSettings;

    // Clamped to -60..+6 (NaN reads as -60); repaints only the master column when it changes.
    void setOutputLevelDb (float levelDb);
    [[nodiscard]] float getOutputLevelDb() const noexcept { return outputLevelDb; }

    void setPresetPosition (int position, int count);
    // The name without any marker; the dirty flag goes through setPresetDirty.
    void setPresetName (const juce::String& name);
    void setPresetDirty (bool isDirty);

    // Reads "lfo1Sync" and the tempo: the host's when block processing has one, else
    // "lfoSyncBpm". The editor calls it on every timer tick.
    void refreshSyncDisplay();

    // Steps the "octave" choice by delta in one gesture; nothing at either end.
    void stepOctave (int delta);

    // Chip texts.
    [[nodiscard]] juce::String octaveText() const;
    [[nodiscard]] static juce::String glideText (double seconds);
    [[nodiscard]] static juce::String masterText (double decibels);

    [[nodiscard]] widgets::PresetNavStrip& getPresetNavStrip() noexcept { return navigationStrip; }
    [[nodiscard]] StepChip& getOctaveDownChip() noexcept { return octaveDown; }
    [[nodiscard]] StepChip& getOctaveUpChip() noexcept { return octaveUp; }
    [[nodiscard]] HeaderValueChip& getOctaveChip() noexcept { return octaveChip; }
    [[nodiscard]] HeaderValueChip& getGlideChip() noexcept { return glideChip; }
    [[nodiscard]] LegatoButton& getLegatoButton() noexcept { return legatoButton; }
    [[nodiscard]] TransportBpmDisplay& getTempoDisplay() noexcept { return tempoDisplay; }
    [[nodiscard]] HeaderValueChip& getMasterChip() noexcept { return masterChip; }
    [[nodiscard]] WorkflowButton& getWorkflowButton() noexcept { return workflowButton; }
    [[nodiscard]] SettingsButton& getSettingsButton() noexcept { return settingsButton; }
    [[nodiscard]] const std::vector<int>& getDividers() const noexcept { return dividers; }

    // The caption over the tempo readout: "SYNC BPM" while "lfo1Sync" is on, else "BPM".
    [[nodiscard]] juce::String tempoCaption() const;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    class OctaveListener;
    class SyncListener;

    void paintLogo (juce::Graphics& g, juce::Rectangle<int> square) const;
    void paintCaptions (juce::Graphics& g) const;
    void paintMeter (juce::Graphics& g) const;
    [[nodiscard]] bool isSyncOn() const;
    [[nodiscard]] double currentTempo() const;

    KestrixAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;

    widgets::PresetNavStrip navigationStrip;
    StepChip octaveDown { false };
    StepChip octaveUp { true };
    HeaderValueChip octaveChip;
    HeaderValueChip glideChip;
    LegatoButton legatoButton;
    TransportBpmDisplay tempoDisplay;
    HeaderValueChip masterChip;
    WorkflowButton workflowButton;
    SettingsButton settingsButton;

    float outputLevelDb = -120.0f;

    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> legatoAttachment;
    std::unique_ptr<OctaveListener> octaveListener;
    std::unique_ptr<SyncListener> syncListener;

    std::vector<int> dividers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Header)
};

} // namespace kestrix::ui
