/*
 * Builds the FX panel. The constructor styles the title, the two row captions and the close
 * button, creates the six cards on the processor's parameter tree, and adds every piece as a
 * visible child. resized then lays out the top row and two rows of three cards each. layoutCardRow
 * eats its row from the top of the shared area, so the MASTER row lands under the VOICE row.
 */
#include "editor/fx/FxSlideOut.h"

namespace kestrix::ui::widgets
{
namespace
{
constexpr int kTitleRole = 2;
constexpr int kCaptionRole = 6;
} // namespace

FxSlideOut::FxSlideOut (KestrixAudioProcessor& processorToEdit)
    : processor (&processorToEdit)
{
    // The panel covers the canvas: clicks on its empty parts stop here, and Tab stays inside it.
    setInterceptsMouseClicks (true, true);
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    setTitle ("FX");

    styleCaptionLabel (title, "FX", kTitleRole);
    styleCaptionLabel (voiceCaption, "VOICE", kCaptionRole);
    styleCaptionLabel (masterCaption, "MASTER", kCaptionRole);

    styleCloseButton (closeButton, "Close FX panel", "Close the FX panel.");
    // onClose is checked when the click happens, so it can be set or replaced after construction;
    // while it is empty, a click does nothing.
    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };

    addAndMakeVisible (title);
    addAndMakeVisible (voiceCaption);
    addAndMakeVisible (masterCaption);
    addAndMakeVisible (closeButton);

    // Only a pointer to the given processor is kept, so the processor must outlive the panel; each
    // card gets the same tree and processor.
    auto& tree = processor->parameters;
    multibandDriveCard = std::make_unique<MultibandDriveCard> (tree, *processor);
    modFxCard = std::make_unique<ModFxCard> (tree, *processor);
    postEqCard = std::make_unique<PostEqCard> (tree, *processor);
    delayCard = std::make_unique<DelayCard> (tree, *processor);
    reverbCard = std::make_unique<ReverbCard> (tree, *processor);
    bitCrushCard = std::make_unique<BitCrushCard> (tree, *processor);

    // getCards lists the voice row first, and that list sets the order in which the cards are
    // added as children.
    for (auto* card : getCards())
        addAndMakeVisible (*card);
}

FxSlideOut::~FxSlideOut()
{
    // Frees the cards, last created first, while the labels and button are still alive.
    bitCrushCard.reset();
    reverbCard.reset();
    delayCard.reset();
    postEqCard.reset();
    modFxCard.reset();
    multibandDriveCard.reset();
}

std::array<EffectCard*, 6> FxSlideOut::getCards() noexcept
{
    return { multibandDriveCard.get(), modFxCard.get(), postEqCard.get(), delayCard.get(), reverbCard.get(), bitCrushCard.get() };
}

void FxSlideOut::paint (juce::Graphics& g)
{
    paintSlideOutPanel (g, getLocalBounds());
}

void FxSlideOut::resized()
{
    // Example: a 1000 x 720 panel leaves 968 x 688 inside the 16 px padding. The top row takes 44
    // and its gap 8; each card row then takes 22 + 8 + 248 + 16 = 294.
    auto area = getLocalBounds().reduced (padding);

    layOutSlideOutTopRow (area.removeFromTop (topRowHeight), title, closeButton);
    area.removeFromTop (topRowGap);

    layoutCardRow (area, voiceCaption, { multibandDriveCard.get(), modFxCard.get(), postEqCard.get() }, gutter, cardHeight);
    layoutCardRow (area, masterCaption, { delayCard.get(), reverbCard.get(), bitCrushCard.get() }, gutter, cardHeight);
}

void FxSlideOut::layoutCardRow (juce::Rectangle<int>& area, juce::Component& caption,
                                const std::array<juce::Component*, 3>& cards, int rowGutter, int rowCardHeight)
{
    caption.setBounds (area.removeFromTop (captionHeight));
    area.removeFromTop (captionGap);

    auto band = area.removeFromTop (rowCardHeight);
    // For a 968 px band with 8 px gutters: (968 - 16) / 3 = 317 per column, and the third card
    // takes the remaining 318. jmax keeps the column at 0 when the band is narrower than two
    // gutters.
    const auto column = juce::jmax (0, (band.getWidth() - 2 * rowGutter) / 3);

    cards[0]->setBounds (band.removeFromLeft (column));
    band.removeFromLeft (rowGutter);
    cards[1]->setBounds (band.removeFromLeft (column));
    band.removeFromLeft (rowGutter);
    cards[2]->setBounds (band);

    // removeFromTop gives what is left when the area is short and then leaves it empty, so a later
    // row gets zero height rather than negative bounds.
    area.removeFromTop (rowGap);
}

} // namespace kestrix::ui::widgets
