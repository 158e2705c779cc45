#pragma once

#include <juce_core/juce_core.h>

namespace testsupport
{

// A new folder in the temporary directory, unique across processes: CTest runs every test in a
// process of its own and in parallel, and a name that was merely free a moment ago may be taken
// (and later deleted) by a neighbour.
inline juce::File uniqueTemporaryFolder (const juce::String& prefix)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile (prefix + "-" + juce::Uuid().toString());
    folder.createDirectory();
    return folder;
}

} // namespace testsupport
