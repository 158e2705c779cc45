#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

// Writing a file whole or not at all: the bytes go to a hidden temporary file beside the file
// finally named (a symbolic link is followed, so the link stays and its target takes the change).
// The temporary is created anew (never through a file or link already at its name), readable by
// its owner alone, and given the replaced file's owner and group (as far as the system allows)
// and permission bits (a new file's: those the file-creation mask leaves) before its first byte,
// so the data is never open to more users than the file itself is. It is checked for its full size (a full disk), synced, renamed over the
// file, and the folder is synced. On any failure the file keeps its old bytes and the temporary
// file is removed.
namespace kestrix::ui::files
{

// Replaces the target with the bytes. A failed result's message says why, in words a user reads
// after "could not be saved: " (for instance "the disk is full or the file was cut short", or
// "the file is read-only" for a file whose owner may not write it).
[[nodiscard]] juce::Result replaceFileWhole (const juce::File& target, const void* data, size_t numBytes);

// The same with the text as UTF-8, without a byte-order mark.
[[nodiscard]] juce::Result replaceFileWhole (const juce::File& target, const juce::String& text);

// Renames `from` over `to` in one step (rename(): an existing `to` is replaced, never deleted
// first, as the framework's move does). A failed result says why in the system's words.
[[nodiscard]] juce::Result renameOver (const juce::File& from, const juce::File& to);

// Renames `from` to `to` only when nothing stands at `to` (an existing `to` is never replaced); a
// failed result says why in the system's words ("file exists" when `to` is taken).
[[nodiscard]] juce::Result renameWithoutReplacing (const juce::File& from, const juce::File& to);

// The file that a chain of symbolic links ends at (the file itself when it is no link); it may
// not exist. Fails for a chain that loops or runs too long.
[[nodiscard]] juce::Result followLinks (const juce::File& file, juce::File& finalFile);

// A temporary file's name: ".kestrix-" + exactly 8 lower-case hex digits + ".tmp", the same
// 26 bytes whatever the target is called, and never listed by the preset or theme loaders.
[[nodiscard]] bool isTemporaryName (const juce::String& fileName);

// Removes the temporary files that saves cut short (by a crash or a kill) left in the folder more
// than a minute ago; younger ones may belong to a save that another instance is making.
void removeLeftoverTemporaries (const juce::File& folder);

// Opens the stream that writes the temporary file. Tests replace it with one that stops short or
// fails (an empty function restores the file stream).
using StreamOpener = std::function<std::unique_ptr<juce::OutputStream> (const juce::File& temporary)>;
void setStreamOpenerForTests (StreamOpener opener);

// Draws the numbers that name temporary files (as 8 hex digits). Tests replace it to find a name
// already taken (an empty function restores the system's random numbers).
using TemporaryNameSource = std::function<juce::uint32()>;
void setTemporaryNameSourceForTests (TemporaryNameSource source);

} // namespace kestrix::ui::files
