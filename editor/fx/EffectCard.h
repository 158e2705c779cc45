#pragma once

#include "editor/cards/PanelEnableButton.h"
#include "processor/KestrixAudioProcessor.h"
#include "widgets/BypassablePanel.h"
#include "widgets/ChoiceDropdown.h"
#include "widgets/FieldBox.h"
#include "widgets/Knob.h"

#include <memory>
#include <vector>

namespace kestrix::ui::widgets
{

// What one effect card holds, as data: its enable chip, its choice fields, its knobs and how
// they are laid out.
struct EffectCardDescription
{
    struct Field
    {
        const char* caption;
        const char* parameterId;
        const char* name; // the drop-down's accessible name
    };

    struct KnobEntry
    {
        const char* caption;
        const char* parameterId;
        juce::String (*valueText) (double);
        int destination; // a modulation destination of the matrix, 0 for none
        bool bipolar;
    };

    enum class Layout
    {
        fieldOverKnobs,      // one full-width field, then a centred knob row
        bandFieldsOverKnobs, // one narrow field above each of the first knobs of a centred column
        knobsOnly            // a centred knob row
    };

    const char* title;
    const char* enableId;
    const char* enableTitle;
    const char* enableDescription;
    std::vector<Field> fields;
    std::vector<KnobEntry> knobs;
    Layout layout;
};

// A bypassable card for one effect: the ON/OFF chip in its title row follows the effect's enable
// parameter from anywhere and dims the fields and knobs while the effect is off; the fields and
// knobs are bound to the effect's parameters, and the knobs that are matrix destinations are
// wired to the matrix. A card built while its effect is off starts dimmed.
class EffectCard : public dovrel::widgets::BypassablePanel
{
public:
    ~EffectCard() override;

    void resized() override;
    // The band fields' widths follow the font the look and feel draws their choices in.
    void lookAndFeelChanged() override;

    [[nodiscard]] const EffectCardDescription& getCardDescription() const noexcept { return description; }
    [[nodiscard]] PanelEnableButton& getEnableButton() noexcept { return *enableButton; }
    [[nodiscard]] int getNumFields() const noexcept { return (int) fields.size(); }
    [[nodiscard]] dovrel::widgets::FieldBox& getField (int index) { return *fields[(size_t) index]; }
    [[nodiscard]] dovrel::widgets::ChoiceDropdown& getDropdown (int index) { return *dropdowns[(size_t) index]; }
    [[nodiscard]] int getNumKnobs() const noexcept { return (int) knobs.size(); }
    [[nodiscard]] dovrel::widgets::Knob& getKnob (int index) { return *knobs[(size_t) index]; }

    static constexpr int contentInset = 16;
    static constexpr int titleRowHeight = 38;
    static constexpr int fieldHeight = 66;
    static constexpr int bandFieldWidth = 44;
    static constexpr int fieldGap = 16;
    static constexpr int knobWidth = 44;
    static constexpr int knobHeight = 96;
    static constexpr int knobGap = 8;

    // The width of a row of n knobs with their gaps.
    [[nodiscard]] static constexpr int knobRowWidth (int numKnobs) noexcept
    {
        return numKnobs > 0 ? numKnobs * knobWidth + (numKnobs - 1) * knobGap : 0;
    }

    // Places the components left to right from the area's left edge, each up to `width` wide
    // with gaps up to `gap`, all as high as the area: the last ones shrink first when it is narrow.
    static void placeInRow (const std::vector<juce::Component*>& components, juce::Rectangle<int> area, int width, int gap);

protected:
    EffectCard (juce::AudioProcessorValueTreeState& parameters, KestrixAudioProcessor& processor,
                const EffectCardDescription& description);

private:
    void addEnableButton();
    void addFields();
    void addKnobs (KestrixAudioProcessor& processor);
    void layOutControls (juce::Rectangle<int> area);
    void layOutKnobRow (juce::Rectangle<int>& area, int rowWidth, int numKnobs);
    [[nodiscard]] int bandFieldWidthFor (int columnWidth) const;
    [[nodiscard]] std::vector<juce::Component*> knobComponents (int numKnobs) const;

    juce::AudioProcessorValueTreeState& parameters;
    const EffectCardDescription& description;
    std::unique_ptr<PanelEnableButton> enableButton;
    std::vector<std::unique_ptr<dovrel::widgets::ChoiceDropdown>> dropdowns;
    std::vector<std::unique_ptr<dovrel::widgets::FieldBox>> fields;
    std::vector<std::unique_ptr<dovrel::widgets::Knob>> knobs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectCard)
};

} // namespace kestrix::ui::widgets
