/*
 * Implements the ON/OFF chip that mirrors one boolean parameter and writes it on click. State
 * flows two ways: clicked() writes the toggled state as a host gesture, and both listener
 * callbacks funnel every parameter change through postState. postState keeps at most one
 * message-thread update pending at a time, and applyPostedState uses it to set the toggle and tell
 * the card.
 */
#include "editor/cards/PanelEnableButton.h"

#include "editor/matrix/ParameterGesture.h"
#include "ui/primitives/Surfaces.h"

namespace kestrix::ui::widgets
{
namespace
{
constexpr int kFontRole = 6;
} // namespace

PanelEnableButton::PanelEnableButton (juce::AudioProcessorValueTreeState& tree, const juce::String& id,
                                      const juce::String& title, const juce::String& description)
    : LabeledChipButton ({}, kFontRole, primitives::canonical::variant::statusChip)
    , parameters (tree)
    , parameterId (id)
    , parameter (dynamic_cast<juce::AudioParameterBool*> (tree.getParameter (id)))
{
    setClickingTogglesState (true);
    setTitle (title);
    setDescription (description);
    setHelpText (description);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (true);
    setSize (defaultWidth, defaultHeight);

    // A missing parameter leaves the chip showing ON.
    setToggleState (parameter == nullptr || parameter->get(), juce::dontSendNotification);

    // A learned controller writes the raw value before the host hears of it, so the tree's
    // listener stays silent then; the parameter's own listener still hears it.
    if (parameter != nullptr)
    {
        parameters.addParameterListener (parameterId, this);
        parameter->addListener (this);
    }
}

PanelEnableButton::~PanelEnableButton()
{
    if (parameter != nullptr)
    {
        parameter->removeListener (this);
        parameters.removeParameterListener (parameterId, this);
    }
}

void PanelEnableButton::clicked()
{
    // The click has already flipped the toggle, so getToggleState is the new state being written.
    if (parameter != nullptr)
        matrix::writeAsGesture (parameter, getToggleState() ? 1.0f : 0.0f);
}

bool PanelEnableButton::keyPressed (const juce::KeyPress& key)
{
    // Return and Space act as a click only while the chip is enabled; otherwise the key is left
    // for other components to handle.
    if (isEnabled() && (key.isKeyCode (juce::KeyPress::returnKey) || key.isKeyCode (juce::KeyPress::spaceKey)))
    {
        triggerClick();
        return true;
    }
    return false;
}

void PanelEnableButton::parameterChanged (const juce::String&, float newValue)
{
    postState (newValue >= 0.5f);
}

void PanelEnableButton::parameterValueChanged (int, float newValue)
{
    postState (newValue >= 0.5f);
}

// Both listeners usually hear the same change: one posted call carries the latest state.
void PanelEnableButton::postState (bool shouldBeOn)
{
    postedState.store (shouldBeOn);
    // If an update is already pending, it will read this newest postedState when it runs, so this
    // change needs no call of its own.
    if (updatePosted.exchange (true))
        return;

    juce::MessageManager::callAsync ([weakChip = self]
                                     {
                                         if (weakChip != nullptr)
                                             weakChip->applyPostedState(); });
}

void PanelEnableButton::applyPostedState()
{
    // The flag is cleared before the state is read. A change landing after this point therefore
    // posts a fresh call rather than being lost.
    updatePosted.store (false);
    const auto enabledNow = postedState.load();

    setToggleState (enabledNow, juce::dontSendNotification);
    repaint();

    // Runs on every applied post, including the echo of the chip's own click, even when the state
    // has not changed.
    if (onEnabledChanged != nullptr)
        onEnabledChanged (enabledNow);
}

void PanelEnableButton::paintButton (juce::Graphics& g, bool isOver, bool isDown)
{
    primitives::canonical::drawControlSurface (g, getLocalBounds().toFloat(), isOver, isDown, getToggleState(),
                                               hasKeyboardFocus (false), isEnabled(), getSurfaceVariant());

    g.setFont (getFont());
    g.setColour (textColour (isOver));
    g.drawText (getToggleState() ? "ON" : "OFF", getLocalBounds(), juce::Justification::centred, true);
}

} // namespace kestrix::ui::widgets
