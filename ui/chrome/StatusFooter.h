#pragma once

#include "ui/primitives/CanonicalButtons.h"
#include "widgets/GestureCutOff.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>

namespace kestrix::ui::widgets
{

// The bar along the bottom of the editor: MATRIX, PLAY and FX chips, four macro cells that
// report drags, and the voice, audio and preset status readouts that the editor's timer pushes.
// It knows no parameters.
class StatusFooter : public juce::Component
{
public:
    static constexpr int defaultWidth = 1284;
    static constexpr int defaultHeight = 56;
    static constexpr int numMacros = 4;
    static constexpr int macroCellSize = 44;

    enum class MacroGesture
    {
        Begin = 0, // mouse pressed on a cell
        Drag = 1,  // mouse dragged
        End = 2    // mouse released, or the drag ended otherwise
    };

    // A status chip the footer toggles itself; a click does not toggle it.
    class FooterButton : public primitives::canonical::LabeledChipButton
    {
    public:
        explicit FooterButton (const juce::String& chipText);
    };

    // The keyboard's stop on a macro cell: it draws the focus ring around the cell, and the arrow
    // keys step the macro's value as a short gesture of its own. Clicks pass through it to the
    // footer, which keeps the drags.
    class MacroKeys : public juce::Component
    {
    public:
        static constexpr float keyStep = 0.05f;

        MacroKeys (StatusFooter& footerToStep, int macroIndex);

        bool keyPressed (const juce::KeyPress& key) override;
        void paint (juce::Graphics& g) override;
        void focusGained (FocusChangeType cause) override;
        void focusLost (FocusChangeType cause) override;

    private:
        StatusFooter& footer;
        int index;
    };

    StatusFooter();
    // The tree is not kept.
    explicit StatusFooter (juce::AudioProcessorValueTreeState& parameters);
    ~StatusFooter() override;

    std::function<void()> onMatrixToggle;
    std::function<void()> onPlayToggle;
    std::function<void()> onFxToggle;
    std::function<void (int, float, MacroGesture)> onMacroGesture;

    void setMatrixOpen (bool isOpen);
    void setPlayOpen (bool isOpen);
    void setFxOpen (bool isOpen);
    // A load or rate that is not finite is ignored.
    void setCpuPercent (float percent);
    void setSampleRate (double rate);
    // Without audio running (no device open, or no block for a while) the readout says so in
    // place of the last load and rate, which no longer mean anything.
    void setAudioRunning (bool isRunning);
    void setVoiceText (const juce::String& text);
    void setDirty (bool isDirty);

    // Ends an open macro drag with its last value (one End report); nothing without a drag. The
    // editor calls it before it goes, while its macro handler can still run.
    void endMacroDrag();

    [[nodiscard]] bool isMatrixOpen() const noexcept { return matrixOpen; }
    [[nodiscard]] bool isPlayOpen() const noexcept { return playOpen; }
    [[nodiscard]] bool isFxOpen() const noexcept { return fxOpen; }
    [[nodiscard]] float getCpuPercent() const noexcept { return cpuPercent; }
    [[nodiscard]] double getSampleRate() const noexcept { return sampleRate; }
    [[nodiscard]] bool isAudioRunning() const noexcept { return audioRunning; }
    // The audio readout's line as it shows: "12.3% · 48 kHz", or noAudioText.
    [[nodiscard]] juce::String getAudioText() const;
    [[nodiscard]] const juce::String& getVoiceText() const noexcept { return voiceText; }
    [[nodiscard]] bool isDirty() const noexcept { return dirty; }
    [[nodiscard]] int getActiveMacro() const noexcept { return activeMacro; }
    [[nodiscard]] float getMacroValue (int index) const;

    [[nodiscard]] FooterButton& getMatrixButton() noexcept { return matrixButton; }
    [[nodiscard]] FooterButton& getPlayButton() noexcept { return playButton; }
    [[nodiscard]] FooterButton& getFxButton() noexcept { return fxButton; }
    [[nodiscard]] MacroKeys& getMacroKeys (int index) noexcept { return *macroKeys[(size_t) index]; }

    // The square of macro cell index (0 to 3) for a footer of this height.
    [[nodiscard]] static juce::Rectangle<int> macroCellBounds (int index, int footerHeight);

    static constexpr const char* noAudioText = "NO AUDIO";

    // Readout texts: "12.3%", "48 kHz" or "44.1 kHz"; the CPU colour follows the unrounded load.
    [[nodiscard]] static juce::String cpuText (float percent);
    [[nodiscard]] static juce::String sampleRateText (double rate);
    [[nodiscard]] static bool isCpuWarning (float percent) noexcept { return percent >= 70.0f; }
    [[nodiscard]] static juce::String macroCaption (int index);
    [[nodiscard]] static juce::Colour macroColour (int index);

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void toggleChip (bool& flag, FooterButton& chip, const std::function<void()>& callback);
    void updateMacro (juce::Point<int> position, MacroGesture gesture);
    // Moves a macro by a step from the keyboard: one Begin and one End; nothing during a drag.
    void stepMacro (int index, float delta);
    void paintMacroCell (juce::Graphics& g, int index) const;
    void paintAudioBlock (juce::Graphics& g) const;

    double sampleRate = 48000.0;
    float cpuPercent = 0.0f;
    bool audioRunning = true;
    bool matrixOpen = false;
    bool playOpen = false;
    bool fxOpen = false;
    bool dirty = false;
    juce::String voiceText { "MONO" };
    std::array<float, numMacros> macroValues {};
    int activeMacro = -1;
    // Ends the macro drag when the footer, or what holds it, is hidden or leaves its window.
    std::unique_ptr<dovrel::widgets::GestureCutOff> macroDragCutOff;

    FooterButton matrixButton { "MATRIX" };
    FooterButton playButton { "PLAY" };
    FooterButton fxButton { "FX" };
    std::array<std::unique_ptr<MacroKeys>, numMacros> macroKeys;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StatusFooter)
};

using MacroGesture = StatusFooter::MacroGesture;

} // namespace kestrix::ui::widgets
