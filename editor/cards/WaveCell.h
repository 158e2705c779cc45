#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrix::ui::widgets
{

// The icon of a wave shape in a 28 x 9 box (y grows downwards): drawn for the plain shapes,
// sampled from the engine's own wave function for the resonant ones. Built once per process; an
// index outside 0..9 gets the saw's icon.
[[nodiscard]] const juce::Path& waveIconPath (int wave);

// The name of a wave shape for its cell's tooltip; empty outside 0..9.
[[nodiscard]] juce::String waveTooltip (int wave);

// One wave-shape button of an oscillator card: a toggle in the card's radio group with the
// wave's icon.
class WaveCell : public juce::Button
{
public:
    explicit WaveCell (int wave);
    ~WaveCell() override;

    [[nodiscard]] int getWave() const noexcept { return wave; }

protected:
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    const int wave;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveCell)
};

} // namespace kestrix::ui::widgets
