#pragma once

#include "editor/cards/DriveThumbnail.h"
#include "processor/KestrixAudioProcessor.h"
#include "widgets/BypassablePanel.h"
#include "widgets/ChoiceDropdown.h"
#include "widgets/FieldBox.h"
#include "widgets/Knob.h"

#include <memory>

namespace kestrix::ui::widgets
{

// The "DRIVE" card: the transfer curve, the drive shape and the amount. The drive has no on/off
// parameter, so the card has no enable chip and is never dimmed; its title takes the whole row.
class DriveCard : public dovrel::widgets::BypassablePanel
{
public:
    DriveCard (juce::AudioProcessorValueTreeState& parameters, KestrixAudioProcessor& processor);
    ~DriveCard() override;

    void resized() override;

    [[nodiscard]] static juce::String formatAmount (double decibels);

    [[nodiscard]] DriveThumbnail& getThumbnail() { return *thumbnail; }
    [[nodiscard]] dovrel::widgets::ChoiceDropdown& getModeChoice() { return *modeChoice; }
    [[nodiscard]] dovrel::widgets::FieldBox& getModeField() { return *modeField; }
    [[nodiscard]] dovrel::widgets::Knob& getAmountKnob() { return *amountKnob; }

private:
    std::unique_ptr<DriveThumbnail> thumbnail;
    std::unique_ptr<dovrel::widgets::ChoiceDropdown> modeChoice;
    std::unique_ptr<dovrel::widgets::FieldBox> modeField;
    std::unique_ptr<dovrel::widgets::Knob> amountKnob;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DriveCard)
};

} // namespace kestrix::ui::widgets
