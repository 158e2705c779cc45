#include "processor/KestrixAudioProcessor.h"

#include "presets/Catalogue.h"
#include "presets/GuardedXmlReader.h"

#include <cmath>
#include <set>
#include <vector>

// Plug-in state, preset application and migration of older parameter sets.

namespace
{
const juce::Identifier paramsType { "PARAMS" };
const juce::Identifier midiLearnType { "MIDILEARN" };
const juce::Identifier mapType { "MAP" };
const juce::Identifier uiStateType { "UISTATE" };
const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };

constexpr const char* initPresetFile = "init_clean.xml";

std::atomic<KestrixAudioProcessor::RestoreObserver>& restoreObserver()
{
    static std::atomic<KestrixAudioProcessor::RestoreObserver> observer { nullptr };
    return observer;
}

juce::ValueTree findChildById (const juce::ValueTree& tree, const juce::String& id)
{
    for (const auto& child : tree)
        if (child.hasProperty (idProperty) && child[idProperty].toString() == id)
            return child;
    return {};
}

void appendParam (juce::ValueTree& tree, const juce::String& id, float value)
{
    juce::ValueTree child ("PARAM");
    child.setProperty (idProperty, id, nullptr);
    child.setProperty (valueProperty, value, nullptr);
    tree.appendChild (child, nullptr);
}

// Raised for the life of one installation, so that no way out of it leaves the changes of every
// later edit uncounted.
class LoadingFlag
{
public:
    explicit LoadingFlag (std::atomic<bool>& flagToRaise) noexcept
        : flag (flagToRaise)
    {
        flag.store (true);
    }
    ~LoadingFlag() { flag.store (false); }

private:
    std::atomic<bool>& flag;

    JUCE_DECLARE_NON_COPYABLE (LoadingFlag)
};

void removeChildrenOfType (juce::ValueTree& tree, const juce::Identifier& type)
{
    for (int i = tree.getNumChildren(); --i >= 0;)
        if (tree.getChild (i).hasType (type))
            tree.removeChild (i, nullptr);
}

// Children whose id names no parameter, or a parameter an earlier child already names (the
// parameter tree reads the first), would only ride along into every later state and preset file
// and grow them without bound: they go. Children without an id (the MIDI-learn map, the display
// state) stay.
void removeChildrenWithoutAParameter (juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& parameters)
{
    std::set<juce::String> seen;
    std::vector<int> unused;
    for (int i = 0; i < tree.getNumChildren(); ++i)
    {
        const auto child = tree.getChild (i);
        if (!child.hasProperty (idProperty))
            continue;

        const auto id = child[idProperty].toString();
        if (parameters.getParameter (id) == nullptr || !seen.insert (id).second)
            unused.push_back (i);
    }

    // From the end, so that the indices still ahead stay valid and little moves.
    for (auto it = unused.rbegin(); it != unused.rend(); ++it)
        tree.removeChild (*it, nullptr);
}
} // namespace

//==============================================================================
void KestrixAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = parameters.copyState();
    writeCurrentValues (state);
    removeChildrenOfType (state, midiLearnType);
    removeChildrenOfType (state, uiStateType);

    juce::ValueTree midiLearn (midiLearnType);
    for (int controller = 0; controller < 128; ++controller)
    {
        const int index = midiLearnMap[(size_t) controller].load();
        if (juce::isPositiveAndBelow (index, (int) parameterList.size()) && parameterList[(size_t) index] != nullptr)
        {
            juce::ValueTree map (mapType);
            map.setProperty ("cc", controller, nullptr);
            map.setProperty ("param", parameterList[(size_t) index]->getParameterID(), nullptr);
            midiLearn.appendChild (map, nullptr);
        }
    }
    if (midiLearn.getNumChildren() > 0)
        state.appendChild (midiLearn, nullptr);

    juce::ValueTree uiState (uiStateType);
    {
        const juce::ScopedLock lock (presetLock);
        if (presetName.isNotEmpty())
            uiState.setProperty ("presetName", presetName, nullptr);
        if (presetSource.isNotEmpty())
            uiState.setProperty ("presetSource", presetSource, nullptr);
    }
    uiState.setProperty ("presetDirty", presetDirty.load(), nullptr);
    uiState.setProperty ("activeView", activeView.load(), nullptr);
    state.appendChild (uiState, nullptr);

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void KestrixAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A host has no use for the reason: a refused state leaves the sound as it was.
    [[maybe_unused]] const auto restored = restoreState (data, sizeInBytes);
}

juce::Result KestrixAudioProcessor::restoreState (const void* data, int sizeInBytes)
{
    // A block that does not decode, or decodes to anything but our own tree, changes nothing. The
    // block comes from a project file or a settings file anyone may have written: a document
    // type declaration in it is refused before the parser could expand its entities.
    const auto xml = kestrix::presets::guardedXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr)
        return juce::Result::fail (kestrix::presets::describeRefusedStateBlock (data, sizeInBytes));

    auto tree = juce::ValueTree::fromXml (*xml);
    if (!xml->hasTagName (paramsType.toString()) || !tree.isValid())
        return juce::Result::fail ("is not a saved state");

    migrateState (tree);
    installParameterTree (tree);
    restoreMidiLearn();
    restoreUiState();
    resetRequested.store (true);
    ++restoreCount;

    if (const auto observer = restoreObserver().load())
        observer (*this);
    return juce::Result::ok();
}

void KestrixAudioProcessor::setRestoreObserver (RestoreObserver observer) noexcept
{
    restoreObserver().store (observer);
}

std::unique_ptr<juce::XmlElement> KestrixAudioProcessor::copyStateXml()
{
    auto state = parameters.copyState();
    writeCurrentValues (state);
    return state.createXml();
}

// A learned controller moves a parameter's raw value on the audio thread, which the tree never
// hears of: every copy takes the values the sound uses now. Only the copy is written, so a host
// saving from another thread never races the live tree.
void KestrixAudioProcessor::writeCurrentValues (juce::ValueTree& copy) const
{
    for (auto child : copy)
        if (child.hasProperty (idProperty))
            if (const auto* raw = parameters.getRawParameterValue (child[idProperty].toString()))
                child.setProperty (valueProperty, raw->load(), nullptr);
}

void KestrixAudioProcessor::restoreMidiLearn()
{
    for (auto& binding : midiLearnMap)
        binding.store (-1);

    const auto midiLearn = parameters.state.getChildWithName (midiLearnType);
    for (const auto& map : midiLearn)
    {
        if (!map.hasType (mapType))
            continue;

        const int controller = map.hasProperty ("cc") ? (int) map["cc"] : -1;
        const int index = findParameterIndex (map["param"].toString());
        if (juce::isPositiveAndBelow (controller, 128) && index >= 0)
            midiLearnMap[(size_t) controller].store (index);
    }
}

void KestrixAudioProcessor::restoreUiState()
{
    const auto uiState = parameters.state.getChildWithName (uiStateType);
    {
        const juce::ScopedLock lock (presetLock);
        presetName = uiState["presetName"].toString();
        presetSource = uiState["presetSource"].toString();
    }
    presetDirty.store (uiState.hasProperty ("presetDirty") && (bool) uiState["presetDirty"]);
    activeView.store (uiState.hasProperty ("activeView") ? (int) uiState["activeView"] : 0);
}

//==============================================================================
bool KestrixAudioProcessor::applyPresetXml (const juce::XmlElement& preset)
{
    if (!preset.hasTagName (paramsType.toString()))
        return false;

    auto tree = juce::ValueTree::fromXml (preset);
    if (!tree.isValid())
        return false;

    migrateState (tree);
    installParameterTree (tree);
    presetDirty.store (false);
    return true;
}

void KestrixAudioProcessor::installParameterTree (const juce::ValueTree& tree)
{
    {
        const LoadingFlag loading (loadingPreset);
        replaceParameterState (tree);
    }
    undoManager.clearUndoHistory();
}

void KestrixAudioProcessor::replaceParameterState (const juce::ValueTree& state)
{
    // The audio thread keeps rendering with the old values until the new ones are all in place.
    const kestrix::ParameterSnapshot::ScopedLoad load (renderValues);
    parameters.replaceState (state);
    announcePendingMovesAsTheyStand();
}

void KestrixAudioProcessor::migrateState (juce::ValueTree& tree) const
{
    const auto stereoMode = findChildById (tree, "stereoMode");
    if (!findChildById (tree, "stereoWidth").isValid() && stereoMode.isValid())
        appendParam (tree, "stereoWidth", (float) stereoMode[valueProperty] < 0.5f ? 1.0f : 0.0f);

    const auto driveEnabled = findChildById (tree, "driveEnabled");
    if (!findChildById (tree, "driveMix").isValid() && driveEnabled.isValid())
        appendParam (tree, "driveMix", (float) driveEnabled[valueProperty] >= 0.5f ? 1.0f : 0.0f);

    // Values arrive from files and hosts: a non-number takes the default and anything else is
    // held inside its range, so the tree never asks a parameter for a value it cannot hold.
    for (auto child : tree)
    {
        if (!child.hasProperty (idProperty) || !child.hasProperty (valueProperty))
            continue;

        auto* parameter = parameters.getParameter (child[idProperty].toString());
        if (parameter == nullptr)
            continue;

        const auto& range = parameter->getNormalisableRange();
        const float value = (float) child[valueProperty];
        const float migrated = std::isfinite (value)
                                   ? juce::jlimit (range.start, range.end, value)
                                   : range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter->getDefaultValue()));
        if (migrated != value || !std::isfinite (value))
            child.setProperty (valueProperty, migrated, nullptr);
    }

    removeChildrenWithoutAParameter (tree, parameters);
}

void KestrixAudioProcessor::loadInitPreset()
{
    const auto preset = kestrix::presets::getEmbeddedPresetXml (initPresetFile);
    if (preset == nullptr || !applyPresetXml (*preset))
        return;

    juce::String displayName ("init clean");
    {
        const kestrix::presets::Catalogue catalogue;
        if (const auto* entry = catalogue.findByXml (initPresetFile))
            displayName = entry->displayName;
    }

    setPresetNameAndSource (displayName, juce::String ("factory:") + initPresetFile);
}

//==============================================================================
juce::String KestrixAudioProcessor::getPresetName() const
{
    const juce::ScopedLock lock (presetLock);
    return presetName;
}

juce::String KestrixAudioProcessor::getPresetSource() const
{
    const juce::ScopedLock lock (presetLock);
    return presetSource;
}

void KestrixAudioProcessor::setPresetName (const juce::String& name)
{
    const juce::ScopedLock lock (presetLock);
    presetName = name;
}

void KestrixAudioProcessor::setPresetNameAndSource (const juce::String& name, const juce::String& source)
{
    {
        const juce::ScopedLock lock (presetLock);
        presetName = name;
        presetSource = source;
    }
    presetDirty.store (false);
}
