#pragma once

#include "ui/primitives/CanonicalButtons.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace kestrix::ui::widgets
{

// The ON/OFF chip in the title row of a card that can be switched off, bound to one boolean
// parameter. A click (or Return, Space, or the accessibility toggle) writes the parameter in one
// host gesture; every change of the parameter, from the host, a preset, undo or a learned MIDI
// controller, comes back to the chip on the message thread and is reported to the card.
class PanelEnableButton : public primitives::canonical::LabeledChipButton,
                          private juce::AudioProcessorValueTreeState::Listener,
                          private juce::AudioProcessorParameter::Listener
{
public:
    PanelEnableButton (juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterId,
                       const juce::String& title, const juce::String& description);
    ~PanelEnableButton() override;

    void paintButton (juce::Graphics& g, bool isOver, bool isDown) override;
    bool keyPressed (const juce::KeyPress& key) override;

    // Called on the message thread with the parameter's new state; the card dims or restores
    // its controls. Not called at construction.
    std::function<void (bool)> onEnabledChanged;

    // The boolean parameter, or null when the id names none.
    [[nodiscard]] juce::AudioParameterBool* getParameter() const noexcept { return parameter; }

    static constexpr int defaultWidth = 36;
    static constexpr int defaultHeight = 22;

protected:
    using juce::Button::clicked;
    void clicked() override;

private:
    // Any thread.
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}
    void postState (bool shouldBeOn);

    // Message thread.
    void applyPostedState();

    juce::AudioProcessorValueTreeState& parameters;
    juce::String parameterId;
    juce::AudioParameterBool* parameter = nullptr;

    // Made on the message thread, copied by the listener callbacks on any thread.
    const juce::Component::SafePointer<PanelEnableButton> self { this };
    std::atomic<bool> postedState { false };
    std::atomic<bool> updatePosted { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelEnableButton)
};

} // namespace kestrix::ui::widgets
