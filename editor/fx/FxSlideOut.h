#pragma once

#include "editor/fx/EffectCards.h"
#include "editor/fx/SlideOutChrome.h"
#include "processor/KestrixAudioProcessor.h"
#include "widgets/SectionFrame.h"

#include <array>
#include <functional>
#include <memory>

namespace kestrix::ui::widgets
{

// The effects panel laid over the canvas for the Fx view: the voice effects (multiband drive,
// mod FX, post EQ) in a VOICE row and the master effects (delay, reverb, bit crush) in a MASTER
// row. It takes every click over its area, and Tab walks its own controls only.
class FxSlideOut : public dovrel::widgets::SectionFrame
{
public:
    explicit FxSlideOut (KestrixAudioProcessor& processor);
    ~FxSlideOut() override;

    // Called by the close button when set.
    std::function<void()> onClose;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Lays out one row from the top of the area and removes it from the area: the caption, an
    // 8 px gap, the band of three cards (columns of (width - 2 gutters) / 3, the third card
    // taking the rest) and a 16 px gap; everything shrinks to what is left.
    static void layoutCardRow (juce::Rectangle<int>& area, juce::Component& caption,
                               const std::array<juce::Component*, 3>& cards, int gutter, int cardHeight);

    [[nodiscard]] juce::Label& getTitleLabel() noexcept { return title; }
    [[nodiscard]] juce::Label& getVoiceCaption() noexcept { return voiceCaption; }
    [[nodiscard]] juce::Label& getMasterCaption() noexcept { return masterCaption; }
    [[nodiscard]] CrossButton& getCloseButton() noexcept { return closeButton; }
    [[nodiscard]] MultibandDriveCard& getMultibandDriveCard() noexcept { return *multibandDriveCard; }
    [[nodiscard]] ModFxCard& getModFxCard() noexcept { return *modFxCard; }
    [[nodiscard]] PostEqCard& getPostEqCard() noexcept { return *postEqCard; }
    [[nodiscard]] DelayCard& getDelayCard() noexcept { return *delayCard; }
    [[nodiscard]] ReverbCard& getReverbCard() noexcept { return *reverbCard; }
    [[nodiscard]] BitCrushCard& getBitCrushCard() noexcept { return *bitCrushCard; }

    // The six cards, voice row first.
    [[nodiscard]] std::array<EffectCard*, 6> getCards() noexcept;

    static constexpr int padding = 16;
    static constexpr int topRowHeight = 44;
    static constexpr int topRowGap = 8;
    static constexpr int gutter = 8;
    static constexpr int cardHeight = 248;
    static constexpr int captionHeight = 22;
    static constexpr int captionGap = 8;
    static constexpr int rowGap = 16;

private:
    KestrixAudioProcessor* processor;
    juce::Label title;
    juce::Label voiceCaption;
    juce::Label masterCaption;
    CrossButton closeButton;
    std::unique_ptr<MultibandDriveCard> multibandDriveCard;
    std::unique_ptr<ModFxCard> modFxCard;
    std::unique_ptr<PostEqCard> postEqCard;
    std::unique_ptr<DelayCard> delayCard;
    std::unique_ptr<ReverbCard> reverbCard;
    std::unique_ptr<BitCrushCard> bitCrushCard;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxSlideOut)
};

} // namespace kestrix::ui::widgets
