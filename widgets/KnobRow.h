#pragma once

#include "widgets/Spacing.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <initializer_list>

namespace dovrel::widgets
{

// A row of up to eight knobs of one size, in equal cells; each knob keeps its own size when
// the cell is large enough and is centred in it.
class KnobRow : public juce::Component
{
public:
    static constexpr int maxKnobs = 8;

    explicit KnobRow (int knobSize);
    ~KnobRow() override;

    void resized() override;

    // The knobs are not owned; null entries leave an empty cell. Entries past eight are ignored.
    void setKnobs (std::initializer_list<juce::Component*> newKnobs);
    void setSpacing (Spacing step);

    [[nodiscard]] int getNumKnobs() const noexcept { return numKnobs; }
    [[nodiscard]] int getGap() const noexcept { return gap; }

private:
    int knobSize;
    std::array<juce::Component*, maxKnobs> knobs{};
    int numKnobs = 0;
    int gap = 12;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobRow)
};

} // namespace dovrel::widgets
