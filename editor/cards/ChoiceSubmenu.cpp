/*
 * Builds popup submenus for choice parameters and writes a chosen index back through the host.
 */
#include "editor/cards/ChoiceSubmenu.h"

namespace kestrix::ui::hidden
{

void writeChoiceIndex (juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterId, int index)
{
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameters.getParameter (parameterId));
    // Fewer than two choices would make count - 1 zero in the division below.
    if (choice == nullptr || choice->choices.size() < 2)
        return;

    choice->beginChangeGesture();
    // Spreads the indices evenly over 0..1. With three choices, index 1 gives 0.5 and index 2
    // gives 1.0.
    choice->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, (float) index / (float) (choice->choices.size() - 1)));
    choice->endChangeGesture();
}

void addChoiceSubmenu (juce::PopupMenu& menu, juce::AudioProcessorValueTreeState& parameters,
                       const juce::String& parameterId, const juce::String& title, std::function<void()> afterWrite)
{
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameters.getParameter (parameterId));
    if (choice == nullptr)
        return;

    // This index both ticks the current item and names the current choice in the submenu title.
    const auto current = choice->getIndex();
    juce::PopupMenu submenu;
    for (int i = 0; i < choice->choices.size(); ++i)
    {
        juce::PopupMenu::Item item (choice->choices[i]);
        item.setTicked (i == current);
        // parameters is captured by reference, so the tree must outlive the menu and its actions.
        item.setAction ([&parameters, parameterId, i, afterWrite]
                        {
                            writeChoiceIndex (parameters, parameterId, i);
                            if (afterWrite != nullptr)
                                afterWrite(); });
        submenu.addItem (std::move (item));
    }

    // Two spaces, a middle dot (U+00B7) and two spaces.
    menu.addSubMenu (title + juce::String::fromUTF8 ("  \xc2\xb7  ") + choice->choices[current], submenu, true);
}

} // namespace kestrix::ui::hidden
