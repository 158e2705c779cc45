#pragma once

#include "editor/cards/AmpEnvelopePanel.h"
#include "editor/cards/DetuneBar.h"
#include "editor/cards/DriveCard.h"
#include "editor/cards/LfoCard.h"
#include "editor/cards/OscCard.h"
#include "editor/cards/SourceUtilityStrip.h"
#include "editor/cards/VoiceFilterPanel.h"
#include "processor/KestrixAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace kestrix::ui::views
{

// The editor's main view: the eight cards that edit the voice, each at a fixed place of the
// canvas grid. A larger canvas does not stretch the cards and a smaller one does not shrink
// them; the editor scales its whole content instead.
class SingleCanvasView : public juce::Component
{
public:
    explicit SingleCanvasView (KestrixAudioProcessor& processor);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    // Built and added in this order; destroyed in reverse (LFO card first).
    std::unique_ptr<widgets::OscCard> osc1Card;
    std::unique_ptr<widgets::OscCard> osc2Card;
    std::unique_ptr<widgets::DetuneBar> detuneBar;
    std::unique_ptr<widgets::SourceUtilityStrip> sourceUtilityStrip;
    std::unique_ptr<widgets::VoiceFilterPanel> filterCard;
    std::unique_ptr<widgets::AmpEnvelopePanel> ampEnvelopeCard;
    std::unique_ptr<widgets::DriveCard> driveCard;
    std::unique_ptr<widgets::LfoCard> lfoCard;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SingleCanvasView)
};

} // namespace kestrix::ui::views
