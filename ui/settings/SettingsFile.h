#pragma once

#include <juce_core/juce_core.h>

#include <map>

// The settings file on disk, in the framework's properties format ("PROPERTIES" holding one
// "VALUE" element per key; a value that is itself XML kept as a child element), so that files
// stay readable by the framework's properties file and by earlier builds. Read and written here
// in one pass, without the framework's search through every key per key (a file of many
// thousand keys would otherwise take minutes).
namespace kestrix::ui::settings
{

// A few hundred keys take some kilobytes: a bigger file is no settings file of ours, and is
// treated as unreadable instead of being parsed.
constexpr juce::int64 maxSettingsFileBytes = 4 * 1024 * 1024;

// One version of the file as the file system describes it. A replacement by rename (how every
// writer of the file saves) gets a new file identifier; an edit in place changes the size or
// the modification time, taken at the file system's own resolution (the framework's file times
// are whole seconds here).
struct FileStamp
{
    bool exists = false;
    juce::uint64 identifier = 0;
    juce::int64 size = 0;
    juce::int64 modifiedTicks = 0;

    bool operator== (const FileStamp& other) const noexcept;
    bool operator!= (const FileStamp& other) const noexcept { return !operator== (other); }
};

[[nodiscard]] FileStamp stampOf (const juce::File& file);

// Keys and values, one value per key, in key order.
using SettingsMap = std::map<juce::String, juce::String>;

struct SettingsRead
{
    enum class Outcome
    {
        missing,    // no file
        document,   // a settings document: its keys are in `keys`
        unreadable, // no settings document: damaged, cut short, of another kind, too big, no
                    // UTF-8 or UTF-16 text, with a document type declaration, nested too deeply,
                    // with a value's element holding text beside elements, or a named pipe,
                    // socket or device
        folder      // a folder stands where the file should be
    };

    Outcome outcome = Outcome::missing;
    SettingsMap keys;
    FileStamp stamp; // taken before the bytes were read
};

[[nodiscard]] SettingsRead readSettingsFile (const juce::File& file);

// The file's bytes for these keys, in their order: the document the framework's properties
// file writes, byte for byte.
[[nodiscard]] juce::MemoryBlock settingsFileBytes (const juce::StringPairArray& keys);

} // namespace kestrix::ui::settings
