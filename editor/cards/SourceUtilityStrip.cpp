/*
 * Lays out the SUB and NOISE columns of source controls and keeps their wave dropdown and dimming
 * in step with the parameter tree. The sub wave dropdown folds two choice parameters into one
 * list: its sine item writes subMode 0, and every other item writes subMode 1 plus a subWave
 * index. The routing and colour selectors are built only when their parameters exist, and both
 * layout and dimming skip any that are null. Changes to the four listened parameters arrive in
 * parameterChanged, which posts the matching refresh to the message thread.
 */
#include "editor/cards/SourceUtilityStrip.h"

#include "ui/primitives/Formatting.h"

#include <cmath>

namespace kestrix::ui::widgets
{
namespace
{
// Each floor drives both the level text and the dimming, so the silent text and the faded section
// appear together.
constexpr float subFloor = -120.0f;
constexpr float noiseFloor = -90.0f;
// Field size and the 274 px column height that layOutColumn shares out among the fields.
constexpr int fieldWidth = 80;
constexpr int fieldHeight = 52;
constexpr int fieldGap = 8;
constexpr int columnHeight = 274;

juce::String levelText (double decibels, float floor)
{
    if (decibels <= floor)
        return juce::String::fromUTF8 ("\xe2\x88\x92\xe2\x88\x9e dB");
    // Always one decimal, for both the sub and noise levels.
    return kestrix::ui::primitives::canonical::formatSignedNumber (decibels, 1, false, true) + " dB";
}

std::unique_ptr<dovrel::widgets::FieldBox> compactField (const juce::String& caption, juce::Component& control)
{
    auto field = std::make_unique<dovrel::widgets::FieldBox> (caption);
    field->setCompact (true);
    field->setControl (&control);
    return field;
}

std::unique_ptr<dovrel::widgets::SegmentField> compactSegmentField (const juce::String& caption, juce::Component& control)
{
    // SegmentField takes its control in the constructor, whereas FieldBox takes it through
    // setControl.
    auto field = std::make_unique<dovrel::widgets::SegmentField> (caption, &control);
    field->setCompact (true);
    return field;
}
} // namespace

juce::String SourceUtilityStrip::formatSubLevel (double decibels)
{
    return levelText (decibels, subFloor);
}

juce::String SourceUtilityStrip::formatNoiseLevel (double decibels)
{
    return levelText (decibels, noiseFloor);
}

juce::String SourceUtilityStrip::formatPercent (double value)
{
    // Rounds to a whole percent with a space before the sign: 0.456 gives "46 %".
    return juce::String ((int) std::lround (value * 100.0)) + " %";
}

std::unique_ptr<dovrel::widgets::Knob> SourceUtilityStrip::makeKnob (const juce::String& tooltip,
                                                                     const juce::String& parameterId)
{
    auto knob = std::make_unique<dovrel::widgets::Knob> (dovrel::widgets::compactKnob, false, false);
    knob->setShowValue (false);
    knob->setTooltip (tooltip);
    // Bound without checking, unlike the selectors, which are only built when their parameter
    // exists.
    knob->attachToParameter (parameters, parameterId);
    return knob;
}

SourceUtilityStrip::SourceUtilityStrip (KestrixAudioProcessor& processor)
    : parameters (processor.parameters)
{
    subFrame = std::make_unique<dovrel::widgets::SectionFrame>();
    noiseFrame = std::make_unique<dovrel::widgets::SectionFrame>();
    addAndMakeVisible (*subFrame);
    addAndMakeVisible (*noiseFrame);
    subTitle = std::make_unique<dovrel::widgets::SectionTitle> ("SUB");
    noiseTitle = std::make_unique<dovrel::widgets::SectionTitle> ("NOISE");
    addAndMakeVisible (*subTitle);
    addAndMakeVisible (*noiseTitle);

    subWaveChoice = std::make_unique<dovrel::widgets::ChoiceDropdown> ("Sub wave");
    subWaveChoice->setJustification (juce::Justification::centredLeft);
    // These item ids must agree with sineItemId and firstWaveItemId, because writeSubWave and
    // syncWaveSelector convert between ids and parameter indexes through them.
    const std::pair<const char*, int> items[] { { "SINE", 1 }, { "SAW", 2 }, { "SQR", 3 }, { "PLS", 4 }, { "SPLS", 5 }, { "HALF", 6 }, { "RSAW", 7 }, { "RTRI", 8 }, { "RTRP", 9 }, { "PWM", 10 }, { "RPLS", 11 } };
    for (const auto& [text, id] : items)
        subWaveChoice->addItem (text, id);
    // Every selection goes through writeSubWave, which ignores changes made while syncingWave is
    // set.
    subWaveChoice->getComboBox().onChange = [this]
    { writeSubWave(); };
    subWaveField = compactField ("WAVE", *subWaveChoice);
    addAndMakeVisible (*subWaveField);

    // Built only when subRouting is a choice parameter; otherwise subRoutingField stays null and
    // is skipped everywhere.
    if (auto* routing = dynamic_cast<juce::AudioParameterChoice*> (parameters.getParameter ("subRouting")))
    {
        subRoutingSelector = std::make_unique<dovrel::widgets::SegmentedControl> (*routing, juce::StringArray { "DRV", "CLN" });
        subRoutingSelector->setSpacing (1);
        subRoutingSelector->getCell (0).setTooltip ("Before drive and filter.");
        subRoutingSelector->getCell (1).setTooltip ("After drive and filter.");
        subRoutingField = compactSegmentField ("ROUTE", *subRoutingSelector);
        addAndMakeVisible (*subRoutingField);
    }

    subLevelKnob = makeKnob ("Sub oscillator level into the bass path.", "subLevel");
    subLevelKnob->setValueFormatter (formatSubLevel);
    subLevelField = compactField ("LEVEL", *subLevelKnob);
    addAndMakeVisible (*subLevelField);

    subDriveSendKnob = makeKnob ("Sub amount sent into drive; the remainder stays clean.", "subDriveSend");
    subDriveSendKnob->setValueFormatter (formatPercent);
    subDirtField = compactField ("DIRT", *subDriveSendKnob);
    addAndMakeVisible (*subDirtField);

    if (auto* colour = dynamic_cast<juce::AudioParameterChoice*> (parameters.getParameter ("noiseColour")))
    {
        noiseColourSelector = std::make_unique<dovrel::widgets::SegmentedControl> (*colour, juce::StringArray { "W", "P", "B" });
        noiseColourSelector->setSpacing (1);
        noiseColourSelector->getCell (0).setTooltip ("White noise");
        noiseColourSelector->getCell (1).setTooltip ("Pink noise");
        noiseColourSelector->getCell (2).setTooltip ("Brown noise");
        noiseColourField = compactSegmentField ("COLOUR", *noiseColourSelector);
        addAndMakeVisible (*noiseColourField);
    }

    // Unlike the other selectors, this takes the parameter without casting it to a choice type.
    if (auto* routing = parameters.getParameter ("noiseRouting"))
    {
        noiseRoutingControl = std::make_unique<FloatEndpointSegmentedControl> (
            *routing, juce::StringArray { "PRE", "POST" }, "Noise before the filter.", "Noise after the filter.");
        noiseRoutingField = compactSegmentField ("ROUTE", *noiseRoutingControl);
        addAndMakeVisible (*noiseRoutingField);
    }

    noiseLevelKnob = makeKnob ("Noise source level into the filter and amp envelope.", "noiseLevel");
    noiseLevelKnob->setValueFormatter (formatNoiseLevel);
    noiseLevelField = compactField ("LEVEL", *noiseLevelKnob);
    addAndMakeVisible (*noiseLevelField);

    // The same four ids are removed in the destructor. They drive the two dimming states and the
    // wave dropdown.
    for (const auto* id : { "subMode", "subWave", "subLevel", "noiseLevel" })
        parameters.addParameterListener (id, this);

    // The initial sync makes the dropdown and dimming match the tree before any change arrives.
    syncWaveSelector();
    updateSubDimming();
    updateNoiseDimming();
}

SourceUtilityStrip::~SourceUtilityStrip()
{
    for (const auto* id : { "subMode", "subWave", "subLevel", "noiseLevel" })
        parameters.removeParameterListener (id, this);
}

void SourceUtilityStrip::parameterChanged (const juce::String& parameterId, float)
{
    // Copied so that each posted lambda can check whether the strip still exists when it runs.
    // This matters because the tree may call here off the message thread.
    const auto strip = self;
    if (parameterId == "subLevel")
        juce::MessageManager::callAsync ([strip]
                                         { if (strip != nullptr) strip->updateSubDimming(); });
    else if (parameterId == "noiseLevel")
        juce::MessageManager::callAsync ([strip]
                                         { if (strip != nullptr) strip->updateNoiseDimming(); });
    else if (parameterId == "subMode" || parameterId == "subWave")
        juce::MessageManager::callAsync ([strip]
                                         { if (strip != nullptr) strip->syncWaveSelector(); });
}

void SourceUtilityStrip::syncWaveSelector()
{
    auto* mode = dynamic_cast<juce::AudioParameterChoice*> (parameters.getParameter ("subMode"));
    auto* wave = dynamic_cast<juce::AudioParameterChoice*> (parameters.getParameter ("subWave"));
    // Sine mode overrides subWave: with mode index 0 the dropdown shows the sine item whatever
    // subWave holds.
    const auto sine = mode != nullptr && mode->getIndex() == 0;
    const auto id = sine ? sineItemId : firstWaveItemId + (wave != nullptr ? wave->getIndex() : 0);

    // The previous flag is restored rather than cleared, so a nested call leaves an outer guard in
    // place.
    const auto wasSyncing = syncingWave;
    syncingWave = true;
    subWaveChoice->setSelectedId (id, juce::dontSendNotification);
    repaint();
    syncingWave = wasSyncing;
}

void SourceUtilityStrip::writeChoice (const juce::String& parameterId, int index)
{
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameters.getParameter (parameterId));
    // Returning on an unchanged index avoids an empty host gesture.
    if (choice == nullptr || choice->getIndex() == index)
        return;

    choice->beginChangeGesture();
    choice->setValueNotifyingHost (choice->convertTo0to1 ((float) index));
    choice->endChangeGesture();
}

void SourceUtilityStrip::writeSubWave()
{
    const auto id = subWaveChoice->getSelectedId();
    // Nothing is written while syncing, or when no item is selected, in which case getSelectedId
    // gives 0.
    if (syncingWave || id < 1)
        return;

    if (id == sineItemId)
    {
        writeChoice ("subMode", 0);
    }
    else
    {
        writeChoice ("subMode", 1);
        writeChoice ("subWave", id - firstWaveItemId);
    }
    // Re-syncs afterwards, so the dropdown shows what the parameters now hold even when a write
    // was skipped.
    syncWaveSelector();
}

void SourceUtilityStrip::updateSubDimming()
{
    // Only a change in the dim state touches alpha, so repeated level moves on the same side of
    // the floor cost nothing.
    const auto dim = subLevelKnob->getValue() <= subFloor;
    if (dim == subDimmed)
        return;

    subDimmed = dim;
    // Optional fields are null when their parameter is missing, hence the null check before
    // setting alpha.
    for (juce::Component* part : { static_cast<juce::Component*> (subFrame.get()), static_cast<juce::Component*> (subTitle.get()),
                                   static_cast<juce::Component*> (subWaveField.get()), static_cast<juce::Component*> (subRoutingField.get()),
                                   static_cast<juce::Component*> (subLevelField.get()), static_cast<juce::Component*> (subDirtField.get()) })
        if (part != nullptr)
            part->setAlpha (dim ? dimmedAlpha : 1.0f);
}

void SourceUtilityStrip::updateNoiseDimming()
{
    const auto dim = noiseLevelKnob->getValue() <= noiseFloor;
    if (dim == noiseDimmed)
        return;

    noiseDimmed = dim;
    for (juce::Component* part : { static_cast<juce::Component*> (noiseFrame.get()), static_cast<juce::Component*> (noiseTitle.get()),
                                   static_cast<juce::Component*> (noiseColourField.get()),
                                   static_cast<juce::Component*> (noiseRoutingField.get()),
                                   static_cast<juce::Component*> (noiseLevelField.get()) })
        if (part != nullptr)
            part->setAlpha (dim ? dimmedAlpha : 1.0f);
}

void SourceUtilityStrip::layOutColumn (int x, int top, std::initializer_list<juce::Component*> fields)
{
    // Each field takes up to 52 px plus an 8 px gap from the remaining 274. Four fields use 60
    // each, leaving 34, so a taller stack is squeezed rather than overflowing.
    auto rest = columnHeight;
    for (auto* field : fields)
    {
        // A skipped field takes no space, so a missing selector closes up the column.
        if (field == nullptr)
            continue;

        const auto height = juce::jmin (rest, fieldHeight);
        field->setBounds (x, top, fieldWidth, height);
        const auto used = height + juce::jmin (rest - height, fieldGap);
        top += used;
        rest -= used;
    }
}

void SourceUtilityStrip::resized()
{
    // Nothing is placed until the strip has a size.
    if (getWidth() < 1 || getHeight() < 1)
        return;

    constexpr int x = 0, y = 0;
    // Two 96 px frames sit 12 px apart, with their 80 px fields placed 8 px inside each.
    subFrame->setBounds (x, y, 96, 312);
    noiseFrame->setBounds (x + 108, y, 96, 312);
    subTitle->setBounds (x + 20, y + 8, 56, 22);
    noiseTitle->setBounds (x + 128, y + 8, 56, 22);

    layOutColumn (x + 8, y + 38, { subWaveField.get(), subRoutingField.get(), subLevelField.get(), subDirtField.get() });
    layOutColumn (x + 116, y + 38, { noiseColourField.get(), noiseRoutingField.get(), noiseLevelField.get() });
}

} // namespace kestrix::ui::widgets
