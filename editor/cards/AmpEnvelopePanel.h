/*
 * Declares the amp envelope card, which owns its title and its editor.
 */
#pragma once

#include "editor/cards/AdsrEnvelopeEditor.h"
#include "widgets/SectionFrame.h"
#include "widgets/SectionHeader.h"

#include <memory>

namespace kestrix::ui::widgets
{

// The canvas card "AMP ENV": one envelope editor on the amplitude quartet.
class AmpEnvelopePanel : public dovrel::widgets::SectionFrame
{
public:
    explicit AmpEnvelopePanel (juce::AudioProcessorValueTreeState& parameters);
    ~AmpEnvelopePanel() override;

    void resized() override;

    // The reference stays valid for the panel's whole lifetime: the constructor sets both
    // pointers, and nothing in the shown code resets them.
    [[nodiscard]] AdsrEnvelopeEditor& getEditor() { return *editor; }
    [[nodiscard]] dovrel::widgets::SectionTitle& getTitle() { return *title; }

private:
    std::unique_ptr<dovrel::widgets::SectionTitle> title;
    std::unique_ptr<AdsrEnvelopeEditor> editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AmpEnvelopePanel)
};

} // namespace kestrix::ui::widgets
