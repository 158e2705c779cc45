#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace testsupport
{

// The first component of the given type in the tree under `root` (root included), depth first;
// nullptr when there is none.
template <typename ComponentType>
ComponentType* findFirst (juce::Component& root)
{
    if (auto* match = dynamic_cast<ComponentType*> (&root))
        return match;
    for (auto* child : root.getChildren())
        if (auto* match = findFirst<ComponentType> (*child))
            return match;
    return nullptr;
}

} // namespace testsupport
