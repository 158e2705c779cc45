#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace dovrel::widgets
{

// A drop-down list, usually bound to a choice parameter (items are the choices in capitals,
// item id = choice index + 1). The combo box fills the component.
class ChoiceDropdown : public juce::Component
{
public:
    // Combo-box properties asking the look and feel for compact drawing; written together.
    static inline const juce::Identifier compactPropertyKey{ "dovrel.compactChoice" };
    static inline const juce::Identifier programCompactPropertyKey{ "kestrix.compactChoice" };

    ChoiceDropdown (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                    const juce::String& displayName);
    explicit ChoiceDropdown (const juce::String& displayName);
    ~ChoiceDropdown() override;

    void resized() override;

    [[nodiscard]] juce::ComboBox& getComboBox() noexcept { return comboBox; }
    void addItem (const juce::String& text, int itemId);
    [[nodiscard]] int getSelectedId() const noexcept { return comboBox.getSelectedId(); }
    void setSelectedId (int itemId, juce::NotificationType notification);
    void setJustification (juce::Justification justification);

    void setCompact (bool shouldBeCompact);
    [[nodiscard]] bool isCompact() const;

    // Wide enough for the widest item, measured in the font the look and feel draws it in, plus
    // the arrow and margins.
    [[nodiscard]] int getPreferredWidth() const;

private:
    void configureComboBox (const juce::String& displayName);

    juce::ComboBox comboBox;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChoiceDropdown)
};

// The compact drop-down of header rows.
class HeaderChoice : public ChoiceDropdown
{
public:
    HeaderChoice (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                  const juce::String& displayName);
    ~HeaderChoice() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderChoice)
};

} // namespace dovrel::widgets
