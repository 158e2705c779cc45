#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

// Writing a file whole or not at all: the bytes go to a hidden temporary file beside the target,
// which is checked for its full size (the framework's streams do not report a short write, as on
// a full disk), synced and renamed over the target. On any failure the target keeps its old
// bytes and the temporary file is removed.
namespace kestrix::ui::files
{

// Replaces the target with the bytes. A failed result's message says why, in words a user reads
// after "could not be saved: " (for instance "the disk is full or the file was cut short").
[[nodiscard]] juce::Result replaceFileWhole (const juce::File& target, const void* data, size_t numBytes);

// The same with the text as UTF-8, without a byte-order mark.
[[nodiscard]] juce::Result replaceFileWhole (const juce::File& target, const juce::String& text);

// Renames `from` over `to` in one step (rename(): an existing `to` is replaced, never deleted
// first, as the framework's move does). A failed result says why in the system's words.
[[nodiscard]] juce::Result renameOver (const juce::File& from, const juce::File& to);

// The hidden temporary file's name for a target named `fileName` ("Name.ext"): "." + "Name" +
// "_temp" + 8 hex digits + ".ext". Names of this shape beside a target are ours to clean up.
constexpr int temporaryNameExtraBytes = 1 + 5 + 8;

// True for a file named like a temporary of ours (or of the framework's temporary files, whose
// hex part may be shorter): what a save cut off by a crash leaves behind.
[[nodiscard]] bool isLeftoverTemporary (const juce::File& file);

// Opens the stream that writes the temporary file. Tests replace it with one that stops short or
// fails (an empty function restores the file stream).
using StreamOpener = std::function<std::unique_ptr<juce::OutputStream> (const juce::File& temporary)>;
void setStreamOpenerForTests (StreamOpener opener);

} // namespace kestrix::ui::files
