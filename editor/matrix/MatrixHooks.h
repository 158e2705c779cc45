#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class KestrixAudioProcessor;

// The two ways knobs and matrix rows ask their editor for something: reveal the matrix, and tell
// it that a row is hovered. They are kept per processor: each editor sets its own processor's
// hooks and only it empties them, so closing one plug-in window leaves another working.
// Message thread only.
namespace kestrix::ui::matrix
{

using DestinationHook = std::function<void (int destination)>;

// The processor's hooks, empty until its editor sets them. Callers call them only when set.
[[nodiscard]] DestinationHook& revealInMatrixHook (const KestrixAudioProcessor& processor);
[[nodiscard]] DestinationHook& rowHoverHook (const KestrixAudioProcessor& processor);

// Sets both hooks of the processor for the editor; each reaches its function only while the
// editor exists, so a late call after the editor is gone does nothing.
void setMatrixHooks (const KestrixAudioProcessor& processor, juce::Component& editor,
                     DestinationHook reveal, DestinationHook rowHover);

// Empties the processor's hooks when they were set by this editor (or by one that is gone);
// hooks set since by another living editor of the same processor are kept.
void clearMatrixHooks (const KestrixAudioProcessor& processor, const juce::Component& editor);

// Calls the processor's hook with the destination when it is set.
void revealInMatrix (const KestrixAudioProcessor& processor, int destination);
void callRowHoverHook (const KestrixAudioProcessor& processor, int destination);

} // namespace kestrix::ui::matrix
