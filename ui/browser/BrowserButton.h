#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrix::ui::views
{

// The browser's buttons, drawn by kind: the sort command, the LOAD button and the favourite star.
class BrowserButton : public juce::Button
{
public:
    enum Kind
    {
        command = 0,
        primary = 1,
        favouriteStar = 2
    };

    BrowserButton (int kind, const juce::String& buttonText);

    const int kind;

protected:
    void paintButton (juce::Graphics& g, bool isOver, bool isDown) override;

private:
    void paintCommand (juce::Graphics& g, bool isOver, bool isDown);
    void paintPrimary (juce::Graphics& g, bool isOver, bool isDown);
    void paintStar (juce::Graphics& g, bool isOver, bool isDown);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrowserButton)
};

// The five-pointed star drawn on the favourite button, centred on the point.
[[nodiscard]] juce::Path favouriteStarPath (juce::Point<float> centre);

} // namespace kestrix::ui::views
