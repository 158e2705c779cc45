#pragma once

#include <juce_core/juce_core.h>

// Reading a file the user or another program put in our way (settings, presets, themes, preview
// images, anything picked in a file chooser). Only a regular file is read: opening a named pipe
// waits until something writes to it, and a device may never end. The file's kind is checked
// before it is opened, and again on what was opened, which is opened without waiting, so that a
// pipe put in the file's place between the two is refused too.
namespace kestrix::ui::files
{

struct FileRead
{
    enum class Outcome
    {
        read,            // the whole file is in `bytes`
        missing,         // nothing at the path
        notARegularFile, // a folder, named pipe, socket or device
        cannotOpen,      // a regular file that cannot be opened or read
        tooLarge         // more than the bytes asked for at most
    };

    Outcome outcome = Outcome::missing;
    juce::MemoryBlock bytes;

    [[nodiscard]] bool wasRead() const noexcept { return outcome == Outcome::read; }
};

// Reads the whole file when it is a regular file of at most maxBytes; never more than
// maxBytes + 1 bytes are read, however large the file grows meanwhile.
[[nodiscard]] FileRead readRegularFile (const juce::File& file, juce::int64 maxBytes);

// True when the path names a regular file (following a symbolic link), without opening it.
[[nodiscard]] bool isRegularFile (const juce::File& file);

// True when the path names a folder (following a symbolic link). The framework's own check takes
// a socket for a folder too.
[[nodiscard]] bool isFolder (const juce::File& file);

// Why a read failed, in words that follow a file's name: "is not a regular file", "cannot be
// read", ... ; empty for a read that succeeded.
[[nodiscard]] juce::String describeFailure (FileRead::Outcome outcome);

} // namespace kestrix::ui::files
