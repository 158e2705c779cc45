#pragma once

#include "widgets/GestureCutOff.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace kestrix::ui::widgets
{

// The drive card's transfer curve: what the engine's drive stage outputs for held inputs across
// -1..1 in the current shape and amount, with the amount in a small label. A vertical drag sets
// the amount; a double-click opens an inline field to type it.
class DriveThumbnail : public juce::Component
{
public:
    static constexpr int numPoints = 96;

    explicit DriveThumbnail (juce::AudioProcessorValueTreeState& parameters);
    ~DriveThumbnail() override;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;

    // Writes the inline field's text (anything not a finite number reads as 0, the rest is
    // clamped to the range) in one gesture and closes the field.
    void commitValueEdit();
    // Closes the inline field without writing.
    void cancelValueEdit();

    // The curve's value (-1..1 before the frame's clamp) at input u for a drive in dB and a mode.
    [[nodiscard]] static float curveValue (int mode, float driveDecibels, float u);
    // The text a typed entry commits, in dB.
    [[nodiscard]] static float parseDriveText (const juce::String& text, float minimum, float maximum);

    [[nodiscard]] juce::TextEditor* getValueEditor() const noexcept { return valueEditor.get(); }
    [[nodiscard]] bool isDragging() const noexcept { return dragging; }
    [[nodiscard]] std::vector<juce::Point<float>> curvePoints() const;

private:
    class ParamListener : public juce::AudioProcessorValueTreeState::Listener
    {
    public:
        explicit ParamListener (DriveThumbnail& thumbnail)
            : owner (&thumbnail)
        {
        }
        void parameterChanged (const juce::String&, float) override;

    private:
        juce::Component::SafePointer<DriveThumbnail> owner;
    };

    void endDrag();
    [[nodiscard]] float driveDecibels() const;
    [[nodiscard]] int driveMode() const;

    juce::AudioProcessorValueTreeState& parameters;
    juce::RangedAudioParameter* drive = nullptr;
    juce::RangedAudioParameter* mode = nullptr;
    std::unique_ptr<ParamListener> listener;
    bool dragging = false;
    std::unique_ptr<dovrel::widgets::GestureCutOff> cutOff;
    int dragStartY = 0;
    double dragStartValue = 0.0;
    std::unique_ptr<juce::TextEditor> valueEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DriveThumbnail)
};

} // namespace kestrix::ui::widgets
