#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace kestrix::ui::views
{

// Where the search for preview images starts: the working folder (and up to five parents), then
// the running program file (and up to seven levels above it).
struct PreviewSearchStarts
{
    juce::File workingFolder;
    juce::File programFile;
};

// The starts in use: the process's working folder and its executable or plug-in module, unless
// a test has redirected them.
[[nodiscard]] PreviewSearchStarts previewSearchStarts();

// Tests: search from these places instead (nullopt restores the real ones).
void redirectPreviewSearchForTests (std::optional<PreviewSearchStarts> starts);

// The file of a preview source name found in a "presets/previews" folder above one of the starts,
// or an empty file. A source is outside data: an empty or absolute name, one with a ".." part, or
// a file whose real place (links followed) lies outside the folder it was found in gives nothing.
[[nodiscard]] juce::File findPreviewFile (const juce::String& source, const PreviewSearchStarts& starts);

// Largest preview file read and largest picture decoded; previews are drawn in 348 x 88 px.
constexpr juce::int64 maxPreviewFileBytes = 4 * 1024 * 1024;
constexpr int maxPreviewSide = 4096;
constexpr juce::int64 maxPreviewPixels = 4 * 1024 * 1024;

// Width and height read from a PNG, GIF or JPEG header without decoding; nullopt for anything
// else or a header that does not say.
[[nodiscard]] std::optional<juce::Point<int>> imageSizeFromHeader (const void* data, size_t size);

// Decodes a preview file when its size and its declared picture size are within the caps;
// otherwise, or when it does not decode, a null image.
[[nodiscard]] juce::Image loadPreviewImage (const juce::File& file);

} // namespace kestrix::ui::views
