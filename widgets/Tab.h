#pragma once

#include "widgets/TextRoles.h"

namespace dovrel::widgets
{

// The toggle button of tab rows. The command variant is drawn as a destructive command:
// red on hover and press.
// juce::Button is already a settable tooltip client.
class Tab : public juce::Button
{
public:
    enum Variant : int
    {
        tabVariant = 0,
        commandVariant = 1
    };

    explicit Tab (const juce::String& buttonText);
    ~Tab() override;

    void setVariant (int newVariant);
    [[nodiscard]] int getVariant() const noexcept { return variant; }

protected:
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    void paintFocusRing (juce::Graphics& g) const;

    int variant = tabVariant;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tab)
};

} // namespace dovrel::widgets
