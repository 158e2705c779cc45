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

// Reads a preset file without trusting it: a regular file of at most maxPresetFileBytes, UTF-8
// text without a document type declaration, parsed from that text, with the root "PARAMS".
[[nodiscard]] juce::Result readPresetFile (const juce::File& file, std::unique_ptr<juce::XmlElement>& preset);

// What a user file holds: the "PARAMS" root with its "displayName" and the "PARAM" children of
// the state, nothing else the live tree may carry.
[[nodiscard]] std::unique_ptr<juce::XmlElement> userPresetXml (const juce::XmlElement& state, const juce::String& displayName);

// The framework's default XML text: declaration with UTF-8, CRLF line ends.
[[nodiscard]] juce::String presetFileText (const juce::XmlElement& preset);

// Writes the text to a hidden temporary file beside the target and renames it over the target,
// so that the target holds either its old content or the whole new one.
[[nodiscard]] bool replaceFileAtomically (const juce::File& target, const juce::String& text);

// Writes the processor's state as a user preset named `name` into the folder; then takes
// over name and source ("user:" + path), which clears the dirty flag.
[[nodiscard]] juce::Result saveUserPreset (KestrixAudioProcessor& processor, const juce::File& folder, const juce::String& name);

// Applies a user preset file; then takes over its display name (or file name) and source.
[[nodiscard]] juce::Result loadUserPreset (KestrixAudioProcessor& processor, const juce::File& file);

// Applies a factory preset and takes over its display name and source ("factory:" + its file
// name). An entry that is not available, not embedded or refused changes nothing.
[[nodiscard]] juce::Result applyFactoryPreset (KestrixAudioProcessor& processor, const kestrix::presets::Catalogue::Entry& entry);

// Shows a folder in the system's file browser. Tests replace it (an empty function restores it).
void revealFolder (const juce::File& folder);
void setRevealFunction (std::function<void (const juce::File&)> reveal);

// Asks the user for a preset file, asynchronously, starting in the folder; onChosen gets the
// file, or an empty file when cancelled. Tests replace it (an empty function restores it).
using ChooseFileFunction = std::function<void (const juce::File& startFolder, std::function<void (const juce::File&)> onChosen)>;
void choosePresetFile (const juce::File& startFolder, std::function<void (const juce::File&)> onChosen);
void setFileChooserFunction (ChooseFileFunction chooser);
} // namespace presetfiles

} // namespace kestrix::ui
