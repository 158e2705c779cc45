/*
 * Builds the eight voice cards from one processor, owns each through a unique_ptr and adds them as
 * children. paint lays the ground under them, and resized puts every card at a fixed cell span of
 * the canvas grid. The spans tile all 12 columns in two bands of three rows without overlap, so
 * the component's size only decides whether layout runs at all.
 */
#include "editor/views/SingleCanvasView.h"

#include "editor/views/CanvasGrid.h"
#include "editor/views/GroundFill.h"

namespace kestrix::ui::views
{
namespace
{
// A canvas smaller than one 8 px unit has no room for the grid.
constexpr int layoutUnit = 8;
} // namespace

SingleCanvasView::SingleCanvasView (KestrixAudioProcessor& processor)
    : osc1Card (std::make_unique<widgets::OscCard> (processor, 1))
    , osc2Card (std::make_unique<widgets::OscCard> (processor, 2))
    , detuneBar (std::make_unique<widgets::DetuneBar> (processor.parameters))
    , sourceUtilityStrip (std::make_unique<widgets::SourceUtilityStrip> (processor))
    , filterCard (std::make_unique<widgets::VoiceFilterPanel> (processor.parameters, processor))
    , ampEnvelopeCard (std::make_unique<widgets::AmpEnvelopePanel> (processor.parameters))
    , driveCard (std::make_unique<widgets::DriveCard> (processor.parameters, processor))
    , lfoCard (std::make_unique<widgets::LfoCard> (processor.parameters, processor))
{
    // This holds because fillWithGround fills black first, covering every pixel before the themed
    // ground goes on top.
    setOpaque (true);

    // The casts give the initializer list one element type. Adding in this order stacks later
    // cards above earlier ones.
    for (juce::Component* card : { static_cast<juce::Component*> (osc1Card.get()),
                                   static_cast<juce::Component*> (osc2Card.get()),
                                   static_cast<juce::Component*> (detuneBar.get()),
                                   static_cast<juce::Component*> (sourceUtilityStrip.get()),
                                   static_cast<juce::Component*> (filterCard.get()),
                                   static_cast<juce::Component*> (ampEnvelopeCard.get()),
                                   static_cast<juce::Component*> (driveCard.get()),
                                   static_cast<juce::Component*> (lfoCard.get()) })
        addAndMakeVisible (card);
}

void SingleCanvasView::paint (juce::Graphics& g)
{
    fillWithGround (g);
}

void SingleCanvasView::resized()
{
    // Rounds down to whole 8 px units, so a width of 7 gives 0 and a width of 1300 gives 1296.
    // Only the check below reads these values.
    const auto usableWidth = getWidth() / layoutUnit * layoutUnit;
    const auto usableHeight = getHeight() / layoutUnit * layoutUnit;

    if (usableWidth <= 0 || usableHeight <= 0)
        return;

    // A span gives a size of step x span - gutter, so 4 x 3 cells make 420 x 312 at 0, 0.
    osc1Card->setBounds (canvasGrid::cellBounds (0, 0, 4, 3));
    detuneBar->setBounds (canvasGrid::cellBounds (4, 0, 2, 3));
    osc2Card->setBounds (canvasGrid::cellBounds (6, 0, 4, 3));
    sourceUtilityStrip->setBounds (canvasGrid::cellBounds (10, 0, 2, 3));
    // The lower band starts at row 3, which is y = 324. The LFO card's two columns from x = 1080
    // end at 1284, the grid width.
    filterCard->setBounds (canvasGrid::cellBounds (0, 3, 5, 3));
    ampEnvelopeCard->setBounds (canvasGrid::cellBounds (5, 3, 3, 3));
    driveCard->setBounds (canvasGrid::cellBounds (8, 3, 2, 3));
    lfoCard->setBounds (canvasGrid::cellBounds (10, 3, 2, 3));
}

} // namespace kestrix::ui::views
