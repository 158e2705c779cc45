/*
 * Builds the drive card from the parameter tree and places each part at fixed pixel positions: a
 * transfer-curve thumbnail, a compact "driveMode" dropdown framed in a MODE field, and an AMOUNT
 * knob bound to "drive".
 */
#include "editor/cards/DriveCard.h"

#include "editor/matrix/KnobWiring.h"
#include "ui/primitives/Formatting.h"

namespace kestrix::ui::widgets
{
namespace
{
// Passed with the "drive" id to the matrix wiring of the amount knob.
constexpr int driveDestination = 2;
} // namespace

// The amount knob's text: the value to one decimal place, followed by " dB".
juce::String DriveCard::formatAmount (double decibels)
{
    return kestrix::ui::primitives::canonical::formatSignedNumber (decibels, 1, false, false) + " dB";
}

DriveCard::DriveCard (juce::AudioProcessorValueTreeState& parameters, KestrixAudioProcessor& processor)
    : BypassablePanel ("DRIVE")
{
    thumbnail = std::make_unique<DriveThumbnail> (parameters);
    addAndMakeVisible (*thumbnail);

    modeChoice = std::make_unique<dovrel::widgets::ChoiceDropdown> (parameters, "driveMode", "Drive mode");
    modeChoice->setCompact (true);
    modeChoice->setJustification (juce::Justification::centredLeft);
    modeField = std::make_unique<dovrel::widgets::FieldBox> ("MODE");
    modeField->setCompact (true);
    modeField->setControl (modeChoice.get());
    addAndMakeVisible (*modeField);

    amountKnob = std::make_unique<dovrel::widgets::Knob> (dovrel::widgets::compactKnob, false, false);
    amountKnob->setCaption ("AMOUNT");
    amountKnob->setValueFormatter (formatAmount);
    // Without a "drive" parameter the knob is still shown, but it is neither attached nor wired.
    if (parameters.getParameter ("drive") != nullptr)
    {
        amountKnob->attachToParameter (parameters, "drive");
        matrix::wireKnob (*amountKnob, processor, "drive", driveDestination);
    }
    addAndMakeVisible (*amountKnob);
}

DriveCard::~DriveCard() = default;

void DriveCard::resized()
{
    BypassablePanel::resized();
    // The knob is the last child the constructor makes, so layout is skipped while it is null.
    if (amountKnob == nullptr)
        return;

    const auto w = getWidth(), h = getHeight();
    getTitle().setBounds (20, juce::jmin (h, 8), juce::jmax (w - 40, 0), juce::jmax (juce::jmin (h - 8, 22), 0));
    thumbnail->setBounds (16, 62, 172, 126);
    modeField->setBounds (16, 216, 64, 66);
    amountKnob->setBounds (134, 216, 44, 96);
}

} // namespace kestrix::ui::widgets
