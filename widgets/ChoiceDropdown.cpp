/*
 * Builds a drop-down list either bound to a choice parameter or filled by hand. Both constructors
 * share configureComboBox. The compact flag lives in the combo box's own properties, where the
 * look and feel and getPreferredWidth read it. getPreferredWidth measures the items through a
 * probe box that uses the same look and feel and properties.
 */
#include "widgets/ChoiceDropdown.h"

#include <cmath>

namespace dovrel::widgets
{

ChoiceDropdown::ChoiceDropdown (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                                const juce::String& displayName)
{
    configureComboBox (displayName);

    auto* parameter = state.getParameter (parameterId);
    // Items are listed only for a choice parameter. Any other parameter kind still gets an
    // attachment below, but with an empty list.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        for (int i = 0; i < choice->choices.size(); ++i)
            comboBox.addItem (choice->choices[i].toUpperCase(), i + 1);

    addAndMakeVisible (comboBox);

    // An unknown id leaves the list unbound rather than dereferencing a missing parameter.
    if (parameter != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (state, parameterId, comboBox);
}

// This list has no attachment; its items come from addItem.
ChoiceDropdown::ChoiceDropdown (const juce::String& displayName)
{
    configureComboBox (displayName);
    addAndMakeVisible (comboBox);
}

ChoiceDropdown::~ChoiceDropdown() = default;

void ChoiceDropdown::configureComboBox (const juce::String& displayName)
{
    comboBox.setWantsKeyboardFocus (true);
    comboBox.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    comboBox.setTitle (displayName);
    comboBox.setTooltip (displayName);
    comboBox.setHelpText ("Choose " + displayName.toLowerCase() + ".");
    comboBox.setJustificationType (juce::Justification::centredLeft);
    // With the wheel turned off, scrolling over the list leaves the selection unchanged.
    comboBox.setScrollWheelEnabled (false);
}

void ChoiceDropdown::resized()
{
    comboBox.setBounds (getLocalBounds());
}

void ChoiceDropdown::addItem (const juce::String& text, int itemId)
{
    comboBox.addItem (text, itemId);
}

void ChoiceDropdown::setSelectedId (int itemId, juce::NotificationType notification)
{
    comboBox.setSelectedId (itemId, notification);
}

void ChoiceDropdown::setJustification (juce::Justification justification)
{
    comboBox.setJustificationType (justification);
}

void ChoiceDropdown::setCompact (bool shouldBeCompact)
{
    auto& comboProperties = comboBox.getProperties();
    comboProperties.set (compactPropertyKey, shouldBeCompact);
    comboProperties.set (programCompactPropertyKey, shouldBeCompact);
    // resized applies the bounds again, and repaint redraws in the new style.
    resized();
    repaint();
}

bool ChoiceDropdown::isCompact() const
{
    // Only the first key is read; setCompact keeps both keys equal.
    return static_cast<bool> (comboBox.getProperties()[compactPropertyKey]);
}

int ChoiceDropdown::getPreferredWidth() const
{
    // The look and feel decides where the text sits and in which font it is drawn: a probe box
    // like this one, wide enough, shows both, so the items are measured as they will be drawn.
    constexpr int probeWidth = 1000;
    auto& lookAndFeel = comboBox.getLookAndFeel();
    juce::ComboBox probeBox;
    probeBox.setLookAndFeel (&lookAndFeel);
    // Copying the properties carries the compact flags, and the same height is used, so text
    // placement is measured as this box draws it.
    probeBox.getProperties() = comboBox.getProperties();
    probeBox.setSize (probeWidth, comboBox.getHeight());

    juce::Label probeText;
    lookAndFeel.positionComboBoxText (probeBox, probeText);
    const auto textArea = lookAndFeel.getLabelBorderSize (probeText).subtractedFrom (probeText.getBounds());
    // The look and feel is detached before the probe box goes out of scope.
    probeBox.setLookAndFeel (nullptr);

    const auto font = probeText.getFont();
    int widest = 0;
    for (int i = 0; i < comboBox.getNumItems(); ++i)
        widest = juce::jmax (widest, (int) std::ceil (font.getStringWidthFloat (comboBox.getItemText (i))));

    // The margins are everything outside the text area, such as the arrow and borders. For
    // example, a 930 px text area leaves 70 px of margins; with a 40 px widest item that gives 110
    // px, otherwise at least 56 px compact or 88 px normal.
    const auto margins = probeWidth - textArea.getWidth();
    return isCompact() ? juce::jmax (56, margins + widest) : juce::jmax (88, margins + widest);
}

HeaderChoice::HeaderChoice (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                            const juce::String& displayName)
    : ChoiceDropdown (state, parameterId, displayName)
{
    // A header choice is always created compact and left-justified.
    setCompact (true);
    setJustification (juce::Justification::centredLeft);
}

HeaderChoice::~HeaderChoice() = default;

} // namespace dovrel::widgets
