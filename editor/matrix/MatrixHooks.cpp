#include "editor/matrix/MatrixHooks.h"

#include <map>

namespace kestrix::ui::matrix
{
namespace
{
struct HookSet
{
    DestinationHook reveal;
    DestinationHook rowHover;
    juce::Component::SafePointer<juce::Component> owner; // the editor that set them
};

// Keyed by processor identity only; an editor empties its entry before its processor goes.
std::map<const KestrixAudioProcessor*, HookSet>& hookSets()
{
    static std::map<const KestrixAudioProcessor*, HookSet> sets;
    return sets;
}

const HookSet* findHookSet (const KestrixAudioProcessor& processor)
{
    const auto& sets = hookSets();
    const auto found = sets.find (&processor);
    return found != sets.end() ? &found->second : nullptr;
}

DestinationHook guardedBy (juce::Component& editor, DestinationHook hook)
{
    if (hook == nullptr)
        return {};

    return [weakEditor = juce::Component::SafePointer<juce::Component> (&editor), hook = std::move (hook)] (int destination)
    {
        if (weakEditor != nullptr)
            hook (destination);
    };
}
} // namespace

DestinationHook& revealInMatrixHook (const KestrixAudioProcessor& processor)
{
    return hookSets()[&processor].reveal;
}

DestinationHook& rowHoverHook (const KestrixAudioProcessor& processor)
{
    return hookSets()[&processor].rowHover;
}

void setMatrixHooks (const KestrixAudioProcessor& processor, juce::Component& editor,
                     DestinationHook reveal, DestinationHook rowHover)
{
    auto& set = hookSets()[&processor];
    set.reveal = guardedBy (editor, std::move (reveal));
    set.rowHover = guardedBy (editor, std::move (rowHover));
    set.owner = &editor;
}

void clearMatrixHooks (const KestrixAudioProcessor& processor, const juce::Component& editor)
{
    auto& sets = hookSets();
    const auto found = sets.find (&processor);
    // Hooks of an editor that is gone are dropped by whichever editor clears next.
    if (found != sets.end() && (found->second.owner == nullptr || found->second.owner.getComponent() == &editor))
        sets.erase (found);
}

void revealInMatrix (const KestrixAudioProcessor& processor, int destination)
{
    // Copied before the call: the hook may close the editor that set it and so erase the set.
    if (const auto* set = findHookSet (processor); set != nullptr && set->reveal != nullptr)
    {
        const auto hook = set->reveal;
        hook (destination);
    }
}

void callRowHoverHook (const KestrixAudioProcessor& processor, int destination)
{
    if (const auto* set = findHookSet (processor); set != nullptr && set->rowHover != nullptr)
    {
        const auto hook = set->rowHover;
        hook (destination);
    }
}

} // namespace kestrix::ui::matrix
