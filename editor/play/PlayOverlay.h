#pragma once

#include "processor/KestrixAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kestrix::ui::widgets
{

// The performance panel laid over the canvas for the Play view; for now it shows its name and a close button.
class PlayOverlay : public juce::Component
{
public:
    explicit PlayOverlay (KestrixAudioProcessor& processor);

    // Called by the close button when set.
    std::function<void()> onClose;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::TextButton closeButton { "x" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlayOverlay)
};

} // namespace kestrix::ui::widgets
