/*
 * Builds the matrix panel: eight RoutingRow children for slots 1 to 8 over the processor's tree, a
 * caption and a close button, laid out as a top row above two columns of four rows. Each row's
 * onHover goes through onRowHover to the matrix relay for this panel's processor. The close button
 * only calls onClose.
 */
#include "editor/matrix/MatrixSlideOut.h"

#include "editor/matrix/KnobRegistry.h"

namespace kestrix::ui::widgets
{
namespace
{
constexpr int kTitleRole = 2;
constexpr int kRowsPerColumn = 4;
} // namespace

MatrixSlideOut::MatrixSlideOut (KestrixAudioProcessor& processorToEdit)
    : processor (&processorToEdit)
{
    // The panel covers the canvas: clicks on its empty parts stop here, and Tab stays inside it.
    setInterceptsMouseClicks (true, true);
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    setTitle ("MODULATION MATRIX");

    styleCaptionLabel (title, "MODULATION MATRIX", kTitleRole);
    styleCloseButton (closeButton, "Close modulation matrix", "Close the modulation matrix.");
    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };

    addAndMakeVisible (title);
    addAndMakeVisible (closeButton);

    for (int index = 0; index < numRows; ++index)
    {
        auto& row = rows[(size_t) index];
        // Row index 0 .. 7 becomes slot index + 1, so the rows cover slots 1 .. 8.
        row = std::make_unique<RoutingRow> (processor->parameters, index + 1);
        row->onHover = [this] (int destination)
        { onRowHover (destination); };
        addAndMakeVisible (*row);
    }
}

MatrixSlideOut::~MatrixSlideOut()
{
    // Rows go from last to first, and each row drops its parameter listeners as it goes, before
    // the title and the button are destroyed.
    for (auto index = numRows; --index >= 0;)
        rows[(size_t) index].reset();
}

void MatrixSlideOut::onRowHover (int destination)
{
    matrix::relayRowHover (*processor, destination);
}

void MatrixSlideOut::paint (juce::Graphics& g)
{
    paintSlideOutPanel (g, getLocalBounds());
}

void MatrixSlideOut::resized()
{
    auto area = getLocalBounds().reduced (padding);

    layOutSlideOutTopRow (area.removeFromTop (topRowHeight), title, closeButton);
    area.removeFromTop (topRowGap);

    // Two equal columns share the width left after the gap. A 600-wide panel leaves 568 inside the
    // padding, so each column gets (568 - 12) / 2 = 278. The clamp gives a narrow panel zero width
    // instead of a negative one.
    const auto columnWidth = juce::jlimit (0, area.getWidth(), (area.getWidth() - columnGap) / 2);
    const auto left = area.removeFromLeft (columnWidth);
    area.removeFromLeft (columnGap);
    const auto right = area.removeFromLeft (columnWidth);

    layOutColumn (left, 0);
    layOutColumn (right, kRowsPerColumn);
}

void MatrixSlideOut::layOutColumn (juce::Rectangle<int> column, int firstRow)
{
    // A column holds four rows and three gaps, 4 * 88 + 3 * 8 = 376 high. In a shorter column the
    // later rows get whatever removeFromTop leaves, down to empty bounds.
    for (int index = firstRow; index < firstRow + kRowsPerColumn; ++index)
    {
        if (index > firstRow)
            column.removeFromTop (rowGap);
        rows[(size_t) index]->setBounds (column.removeFromTop (rowHeight));
    }
}

} // namespace kestrix::ui::widgets
