#pragma once

#include "editor/fx/SlideOutChrome.h"
#include "editor/matrix/RoutingRow.h"
#include "processor/KestrixAudioProcessor.h"
#include "widgets/SectionFrame.h"

#include <array>
#include <functional>
#include <memory>

namespace kestrix::ui::widgets
{

// The modulation matrix panel laid over the canvas for the Matrix view: eight routing rows, one
// per slot, in two columns. A hovered row flashes the knobs of this panel's own processor that
// its destination reaches and tells that processor's editor. It takes every click over its
// area, and Tab walks its own controls only.
class MatrixSlideOut : public dovrel::widgets::SectionFrame
{
public:
    explicit MatrixSlideOut (KestrixAudioProcessor& processor);
    ~MatrixSlideOut() override;

    // Called by the close button when set.
    std::function<void()> onClose;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // A row reports its destination d: nothing when d < 1, else the processor's knobs with that
    // destination flash and its row-hover hook is called.
    void onRowHover (int destination);

    [[nodiscard]] juce::Label& getTitleLabel() noexcept { return title; }
    [[nodiscard]] CrossButton& getCloseButton() noexcept { return closeButton; }
    [[nodiscard]] RoutingRow& getRow (int index) { return *rows[(size_t) index]; }

    static constexpr int numRows = 8;
    static constexpr int padding = 16;
    static constexpr int topRowHeight = 44;
    static constexpr int topRowGap = 8;
    static constexpr int columnGap = 12;
    static constexpr int rowHeight = 88;
    static constexpr int rowGap = 8;

private:
    void layOutColumn (juce::Rectangle<int> column, int firstRow);

    KestrixAudioProcessor* processor;
    juce::Label title;
    CrossButton closeButton;
    std::array<std::unique_ptr<RoutingRow>, numRows> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MatrixSlideOut)
};

} // namespace kestrix::ui::widgets
