#pragma once

#include "processor/KestrixAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kestrix::ui::widgets
{

// The modulation matrix panel laid over the canvas for the Matrix view; for now it shows its name and a close button.
class MatrixSlideOut : public juce::Component
{
public:
    explicit MatrixSlideOut (KestrixAudioProcessor& processor);

    // Called by the close button when set.
    std::function<void()> onClose;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::TextButton closeButton { "x" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MatrixSlideOut)
};

} // namespace kestrix::ui::widgets
