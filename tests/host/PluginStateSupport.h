#pragma once

#include "host/PluginHost.h"

#include <functional>
#include <memory>

// The plug-in's own state inside the host's wrapping, read and written as a project holds it.
namespace kestrix::test
{

// Hands the plug-in these bytes as its own state, inside the host's wrapping, as a project does.
inline void setComponentState (HostedPlugin& plugin, const juce::MemoryBlock& componentState)
{
    juce::MemoryBlock hostState;
    plugin.instance->getStateInformation (hostState);
    auto hostXml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    ASSERT_NE (hostXml, nullptr);
    auto* component = hostXml->getChildByName ("IComponent");
    ASSERT_NE (component, nullptr);

    component->deleteAllTextElements();
    component->addTextElement (componentState.toBase64Encoding());
    juce::AudioProcessor::copyXmlToBinary (*hostXml, hostState);
    plugin.instance->setStateInformation (hostState.getData(), (int) hostState.getSize());
}

// The plug-in's own state, unwrapped from the host's XML around it; null when there is none.
inline std::unique_ptr<juce::XmlElement> pluginState (HostedPlugin& plugin)
{
    juce::MemoryBlock hostState;
    plugin.instance->getStateInformation (hostState);
    const auto hostXml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    const auto* component = hostXml != nullptr ? hostXml->getChildByName ("IComponent") : nullptr;
    juce::MemoryBlock componentState;
    if (component == nullptr || !componentState.fromBase64Encoding (component->getAllSubText()))
        return {};

    auto ownXml = juce::AudioProcessor::getXmlFromBinary (componentState.getData(), (int) componentState.getSize());
    return ownXml != nullptr && ownXml->hasTagName ("PARAMS") ? std::move (ownXml) : nullptr;
}

// The host wraps the plug-in's own state in its own XML; this edits the plug-in's part.
inline void editPluginState (HostedPlugin& plugin, const std::function<void (juce::XmlElement&)>& edit)
{
    auto ownXml = pluginState (plugin);
    ASSERT_NE (ownXml, nullptr);

    edit (*ownXml);

    juce::MemoryBlock componentState;
    juce::AudioProcessor::copyXmlToBinary (*ownXml, componentState);
    setComponentState (plugin, componentState);
}

// The parameters' values in the plug-in's own units and its "changed" mark, as its state holds them.
inline float savedValue (HostedPlugin& plugin, const char* id)
{
    const auto state = pluginState (plugin);
    const auto* child = state != nullptr ? state->getChildByAttribute ("id", id) : nullptr;
    return child != nullptr ? (float) child->getDoubleAttribute ("value") : -1.0f;
}

inline bool savedAsChanged (HostedPlugin& plugin)
{
    const auto state = pluginState (plugin);
    const auto* uiState = state != nullptr ? state->getChildByName ("UISTATE") : nullptr;
    return uiState != nullptr && uiState->getBoolAttribute ("presetDirty");
}

inline void learnController (HostedPlugin& plugin, int controller, const char* parameterId)
{
    editPluginState (plugin, [controller, parameterId] (juce::XmlElement& state)
                     {
        auto* map = state.createNewChildElement ("MIDILEARN")->createNewChildElement ("MAP");
        map->setAttribute ("cc", controller);
        map->setAttribute ("param", parameterId);
        state.getChildByName ("UISTATE")->setAttribute ("presetDirty", 0); });
}

} // namespace kestrix::test
