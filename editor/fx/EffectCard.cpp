/*
 * Builds an effect card from its description in three steps. First comes the enable chip, then one
 * compact drop-down field per described field, then one knob per described knob. Each knob is
 * bound to its parameter and, given a positive destination, wired to the matrix. resized() takes
 * the inset and title row off the bounds and hands the rest to the description's layout, which
 * places the fields and then a centred knob row. The description is held by reference, so it has
 * to outlive the card.
 */
#include "editor/fx/EffectCard.h"

#include "editor/matrix/KnobWiring.h"
#include "widgets/KnobMetrics.h"

namespace kestrix::ui::widgets
{

EffectCard::EffectCard (juce::AudioProcessorValueTreeState& tree, KestrixAudioProcessor& processor,
                        const EffectCardDescription& cardDescription)
    : BypassablePanel (cardDescription.title)
    , parameters (tree)
    , description (cardDescription)
{
    addEnableButton();
    addFields();
    addKnobs (processor);
}

EffectCard::~EffectCard() = default;

void EffectCard::addEnableButton()
{
    enableButton = std::make_unique<PanelEnableButton> (parameters, description.enableId, description.enableTitle,
                                                        description.enableDescription);
    addAndMakeVisible (*enableButton);
    setHeaderComponent (enableButton.get(), PanelEnableButton::defaultWidth);
    // Each change the chip reports sets the whole card's active state.
    enableButton->onEnabledChanged = [this] (bool isOn)
    { setActive (isOn); };

    // Before any control is registered, so that a card whose effect is off starts dimmed.
    setActive (enableButton->getToggleState());
}

void EffectCard::addFields()
{
    for (const auto& entry : description.fields)
    {
        // The drop-down is kept in dropdowns and shown through its field; only the field is added
        // as a child and made bypassable.
        auto& dropdown = *dropdowns.emplace_back (
            std::make_unique<dovrel::widgets::ChoiceDropdown> (parameters, entry.parameterId, entry.name));
        dropdown.setJustification (juce::Justification::centredLeft);
        dropdown.setCompact (true);

        auto& field = *fields.emplace_back (std::make_unique<dovrel::widgets::FieldBox> (entry.caption));
        field.setCompact (true);
        field.setControl (&dropdown);
        addAndMakeVisible (field);
        addBypassable (field);
    }
}

void EffectCard::addKnobs (KestrixAudioProcessor& processor)
{
    for (const auto& entry : description.knobs)
    {
        // Knobs are made first, then added, registered and bound in separate passes, all in
        // description order, so knobs[i] always matches description.knobs[i].
        auto& knob = *knobs.emplace_back (std::make_unique<dovrel::widgets::Knob> (dovrel::widgets::compactKnob, entry.bipolar, false));
        knob.setCaption (entry.caption);
        knob.setValueFormatter (entry.valueText);
    }

    for (auto& knob : knobs)
        addAndMakeVisible (*knob);

    for (auto& knob : knobs)
        addBypassable (*knob);

    // Each knob keeps its own binding, so that a knob that goes mid-drag still ends the host's gesture.
    for (size_t index = 0; index < knobs.size(); ++index)
        knobs[index]->attachToParameter (parameters, description.knobs[index].parameterId);

    // A destination of 0 or less leaves the knob out of the matrix.
    for (size_t index = 0; index < knobs.size(); ++index)
        if (const auto& entry = description.knobs[index]; entry.destination > 0)
            matrix::wireKnob (*knobs[index], processor, entry.parameterId, entry.destination);
}

void EffectCard::resized()
{
    BypassablePanel::resized();

    // A card with no knobs stops after the base layout, so its fields keep whatever bounds they
    // already had.
    if (knobs.empty())
        return;

    auto area = getLocalBounds().reduced (contentInset);
    area.removeFromTop (titleRowHeight);
    layOutControls (area);
}

void EffectCard::lookAndFeelChanged()
{
    resized();
}

void EffectCard::layOutControls (juce::Rectangle<int> area)
{
    const auto numKnobs = (int) knobs.size();

    switch (description.layout)
    {
        case EffectCardDescription::Layout::fieldOverKnobs:
        {
            // Every field gets the same full-width band, so this layout suits a single field.
            const auto fieldArea = area.removeFromTop (fieldHeight);
            for (auto& field : fields)
                field->setBounds (fieldArea);
            area.removeFromTop (fieldGap);
            layOutKnobRow (area, knobRowWidth (numKnobs), numKnobs);
            break;
        }

        case EffectCardDescription::Layout::bandFieldsOverKnobs:
        {
            // Example: three knobs make a 148 px column; in a 300 px area it starts 76 px in, and
            // the field row sits centred in the 66 px band.
            const auto columnWidth = juce::jmin (area.getWidth(), knobRowWidth (numKnobs));
            const auto columnLeft = area.getX() + (area.getWidth() - columnWidth) / 2;
            const auto band = area.removeFromTop (fieldHeight);
            const juce::Rectangle<int> fieldRow { columnLeft, band.getCentreY() - fieldHeight / 2, columnWidth, fieldHeight };

            std::vector<juce::Component*> fieldComponents;
            for (auto& field : fields)
                fieldComponents.push_back (field.get());
            placeInRow (fieldComponents, fieldRow, bandFieldWidthFor (columnWidth), knobGap);

            area.removeFromTop (fieldGap);
            layOutKnobRow (area, knobRowWidth (numKnobs), numKnobs);
            break;
        }

        case EffectCardDescription::Layout::knobsOnly:
            layOutKnobRow (area, knobRowWidth (numKnobs), numKnobs);
            break;
    }
}

int EffectCard::bandFieldWidthFor (int columnWidth) const
{
    // Each field is as wide as its longest choice needs, never narrower than the knob below it,
    // and all of them share the column.
    const auto numFields = (int) dropdowns.size();
    if (numFields == 0)
        return bandFieldWidth;

    int widest = bandFieldWidth;
    for (const auto& dropdown : dropdowns)
        widest = juce::jmax (widest, dropdown->getPreferredWidth());

    // With two fields preferring 60 and 90 px in a 148 px column, widest is 90 and share is (148 -
    // 8) / 2 = 70, so each field is 70 px. When the column is too narrow, the 44 px floor wins
    // over the share.
    const auto share = (columnWidth - (numFields - 1) * knobGap) / numFields;
    return juce::jmax (bandFieldWidth, juce::jmin (widest, share));
}

void EffectCard::layOutKnobRow (juce::Rectangle<int>& area, int rowWidth, int numKnobs)
{
    const auto band = area.removeFromTop (knobHeight);
    // The row is centred in the band and never wider than it, so placeInRow shrinks the last knobs
    // when the band is narrow.
    const auto width = juce::jmin (rowWidth, band.getWidth());
    const juce::Rectangle<int> row { band.getX() + (band.getWidth() - width) / 2, band.getCentreY() - knobHeight / 2, width, knobHeight };
    placeInRow (knobComponents (numKnobs), row, knobWidth, knobGap);
}

std::vector<juce::Component*> EffectCard::knobComponents (int numKnobs) const
{
    std::vector<juce::Component*> components;
    // Stops at the number of knobs that exist, whatever count is asked for.
    for (int index = 0; index < numKnobs && index < (int) knobs.size(); ++index)
        components.push_back (knobs[(size_t) index].get());
    return components;
}

void EffectCard::placeInRow (const std::vector<juce::Component*>& components, juce::Rectangle<int> area, int width, int gap)
{
    auto x = area.getX();
    const auto right = area.getRight();

    for (size_t index = 0; index < components.size(); ++index)
    {
        // Gaps and widths are cut to the space left. Three 44 px items with 8 px gaps in 100 px
        // give 0..44, then 52..96, then a 4 px gap and a zero-width third.
        if (index > 0)
            x += juce::jmin (gap, right - x);

        const auto componentWidth = juce::jmin (width, right - x);
        components[index]->setBounds (x, area.getY(), componentWidth, area.getHeight());
        x += componentWidth;
    }
}

} // namespace kestrix::ui::widgets
