#pragma once

#include "widgets/Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace dovrel::widgets
{

// The rounded card every card, slide-out and overlay of the editor derives from. It keeps its
// fill resolved (the only library colour that is), so a re-theme must call setFillToken again.
class SectionFrame : public juce::Component
{
public:
    SectionFrame();
    ~SectionFrame() override;

    void paint (juce::Graphics& g) override;

    // The local bounds less the padding on every side (never negative).
    [[nodiscard]] juce::Rectangle<int> getContentBounds() const;

    void setPadding (int newPadding);
    [[nodiscard]] int getPadding() const noexcept { return padding; }

    // Resolves the token in the current library theme and keeps the colour.
    void setFillToken (ColourToken token);
    [[nodiscard]] juce::Colour getFillColour() const noexcept { return fillColour; }

private:
    int padding = 12;
    juce::Colour fillColour;
    float cornerRadius = 8.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SectionFrame)
};

} // namespace dovrel::widgets
