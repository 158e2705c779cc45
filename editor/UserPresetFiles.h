#pragma once

#include "presets/Catalogue.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class KestrixAudioProcessor;

namespace kestrix::ui
{

// Reading, writing and applying user preset files. Every operation reports what went wrong in a
// failed result whose message the editor shows; on failure nothing has changed.
namespace presetfiles
{
// User presets are a few kilobytes; anything far larger is not one.
constexpr juce::int64 maxPresetFileBytes = 256 * 1024;

// Reads a preset file without trusting it: a regular file of at most maxPresetFileBytes, text in
// UTF-8 (with or without a byte-order mark) or in UTF-16 with its byte-order mark, without a
// document type declaration and not nested too deeply, parsed from that text, with the root
// "PARAMS". A failure's message says which of these the file is not.
[[nodiscard]] juce::Result readPresetFile (const juce::File& file, std::unique_ptr<juce::XmlElement>& preset);

// What a user file holds: the "PARAMS" root with its "displayName" and the "PARAM" children of
// the state, nothing else the live tree may carry.
[[nodiscard]] std::unique_ptr<juce::XmlElement> userPresetXml (const juce::XmlElement& state, const juce::String& displayName);

// The framework's default XML text: declaration with UTF-8, CRLF line ends.
[[nodiscard]] juce::String presetFileText (const juce::XmlElement& preset);

// The file a preset named `name` is saved to in the folder: its sanitised name with ".xml".
[[nodiscard]] juce::File presetFileNamed (const juce::File& folder, const juce::String& name);

// The file a "user:" preset source names when that file lies in the folder; an empty file for
// any other source.
[[nodiscard]] juce::File sourceFileIn (const juce::File& folder, const juce::String& source);

// Writes the processor's state as the user preset file, whole or not at all, with `name` as its
// display name; then takes over name and source ("user:" + path), which clears the dirty flag.
// A failure leaves the old file, the name, the source and the dirty flag as they were; its
// message gives the reason before the file's name. A saved file is remembered as it is on disk.
[[nodiscard]] juce::Result saveUserPreset (KestrixAudioProcessor& processor, const juce::File& file, const juce::String& name);

// Creates the user preset folder when missing and removes the hidden temporary files that saves
// cut short (by a crash or a kill) left in it more than a minute ago; younger ones may belong to
// a save that another instance is making.
void openUserFolder (const juce::File& folder);

// What the user is asked before an existing preset file is replaced.
[[nodiscard]] juce::String replaceQuestion (const juce::File& existing);

// What the user is asked before "Save preset" replaces a file that changed on disk since.
[[nodiscard]] juce::String changedOnDiskQuestion (const juce::File& file);

// True when the file is the one this processor last loaded, saved or restored a state of, and
// another instance or a hand has changed it on disk since. Other files never are.
[[nodiscard]] bool changedOnDisk (const KestrixAudioProcessor& processor, const juce::File& file);

// Remembers the user preset file that a restored state names ("user:" + path) as it is on disk
// now, so that a later change to it asks before "Save preset" replaces it; a state of any other
// source forgets the file remembered before. Any thread.
void rememberRestoredPreset (KestrixAudioProcessor& processor);

// A user preset's name: its display name, or its file's name without ".xml" when the display
// name is missing or empty.
[[nodiscard]] juce::String userPresetName (const juce::XmlElement& preset, const juce::File& file);

// Applies a user preset file; then takes over its name (userPresetName) and source, and
// remembers the file as it is on disk.
[[nodiscard]] juce::Result loadUserPreset (KestrixAudioProcessor& processor, const juce::File& file);

// Applies a factory preset and takes over its display name and source ("factory:" + its file
// name). An entry that is not available, not embedded or refused changes nothing.
[[nodiscard]] juce::Result applyFactoryPreset (KestrixAudioProcessor& processor, const kestrix::presets::Catalogue::Entry& entry);

// Shows a folder in the system's file browser. Tests replace it (an empty function restores it).
void revealFolder (const juce::File& folder);
void setRevealFunction (std::function<void (const juce::File&)> reveal);

// Asks the user for a preset file, asynchronously, starting in the folder; onChosen gets the
// file, or an empty file when cancelled. The system's chooser is kept in `keeper` while the user
// chooses, and closes when its keeper lets it go (the editor, as it closes). Tests replace it (an
// empty function restores it).
using ChooseFileFunction = std::function<void (const juce::File& startFolder, std::function<void (const juce::File&)> onChosen)>;
void choosePresetFile (const juce::File& startFolder, std::unique_ptr<juce::FileChooser>& keeper, std::function<void (const juce::File&)> onChosen);
void setFileChooserFunction (ChooseFileFunction chooser);

// The two questions of a save, which the editor asks in alert windows of its own. Tests answer
// them in place of the user (an empty function restores the alert windows). The name question
// gets the suggested name and answers with the name typed, empty when cancelled; the replace
// question gets its text and answers true for Replace.
using NameQuestionFunction = std::function<void (const juce::String& suggestedName, std::function<void (const juce::String& typedName)> onAnswer)>;
using ReplaceQuestionFunction = std::function<void (const juce::String& question, std::function<void (bool replace)> onAnswer)>;
void setNameQuestionFunction (NameQuestionFunction ask);
void setReplaceQuestionFunction (ReplaceQuestionFunction ask);
[[nodiscard]] const NameQuestionFunction& nameQuestionFunction();
[[nodiscard]] const ReplaceQuestionFunction& replaceQuestionFunction();
} // namespace presetfiles

} // namespace kestrix::ui
