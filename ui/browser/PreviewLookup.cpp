/*
 * Finds preview images by walking up from the working folder, then from the program file, looking
 * for a presets/previews child that holds the named source. It loads such an image only after
 * cheap checks. A name is refused when it is empty, absolute, drive-lettered or has a ".." part,
 * and a candidate whose resolved path leaves its previews folder is dropped. loadPreviewImage
 * reads the file with a byte cap, takes width and height from the PNG, GIF or JPEG header, and
 * decodes only when they fit the side and pixel caps. A file-scope optional lets tests replace the
 * starting places.
 */
#include "ui/browser/PreviewLookup.h"

#include "ui/files/RegularFileReader.h"

#include <cstring>
#include <filesystem>
#include <limits>

namespace kestrix::ui::views
{

namespace
{
constexpr int workingFolderLevels = 6;
constexpr int programFileLevels = 8;
const juce::String previewsFolder ("presets/previews");

// Written only by redirectPreviewSearchForTests; while it holds a value, previewSearchStarts
// returns it.
std::optional<PreviewSearchStarts> redirectedStarts;

bool isSafeRelativeName (const juce::String& source)
{
    // A colon as the second character catches drive forms such as "C:name". A leading backslash
    // catches rooted Windows names.
    if (source.isEmpty() || juce::File::isAbsolutePath (source) || source.startsWithChar ('\\') || (source.length() > 1 && source[1] == ':'))
        return false;

    // Both separators split the name, so a ".." part is caught whichever slash surrounds it.
    auto parts = juce::StringArray::fromTokens (source, "/\\", {});
    return !parts.contains ("..");
}

// The real path, every link followed; empty when it cannot be resolved.
juce::String realPath (const juce::File& file)
{
    std::error_code error;
    const auto resolved = std::filesystem::canonical (std::filesystem::path (file.getFullPathName().toStdString()), error);
    return error ? juce::String() : juce::String (resolved.string());
}

juce::File previewIn (const juce::File& base, const juce::String& source)
{
    // The name check alone would pass a link inside the folder that points elsewhere, so both
    // paths are resolved below and compared.
    const auto folder = base.getChildFile (previewsFolder);
    const auto candidate = folder.getChildFile (source);
    if (!candidate.existsAsFile())
        return {};

    const auto realFolder = realPath (folder);
    const auto realCandidate = realPath (candidate);
    // If either path fails to resolve, the candidate is treated as outside the folder.
    if (realFolder.isEmpty() || realCandidate.isEmpty() || !juce::File (realCandidate).isAChildOf (juce::File (realFolder)))
        return {};

    return candidate;
}

juce::File searchUpwards (juce::File place, int levels, const juce::String& source)
{
    // levels counts the places tried, the start included: 6 means the start and five parents.
    for (int i = 0; i < levels; ++i)
    {
        if (!place.exists())
            return {};

        if (auto found = previewIn (place, source); found != juce::File())
            return found;

        const auto parent = place.getParentDirectory();
        // At a filesystem root the parent is the place itself, so the search stops instead of
        // trying the root again.
        if (parent == place)
            return {};
        place = parent;
    }
    return {};
}

int bigEndian16 (const juce::uint8* p)
{
    return (p[0] << 8) | p[1];
}
int littleEndian16 (const juce::uint8* p)
{
    return p[0] | (p[1] << 8);
}
juce::int64 bigEndian32 (const juce::uint8* p)
{
    return ((juce::int64) p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

std::optional<juce::Point<int>> jpegSize (const juce::uint8* p, size_t size)
{
    // Starts after the two-byte start-of-image marker. Each segment is 0xFF, a marker byte and a
    // big-endian length that counts its own two bytes, so the next segment starts 2 + length
    // further on.
    size_t i = 2;
    // i + 9 < size keeps the frame header's height and width bytes, at i+5 to i+8, inside the
    // buffer before they are read.
    while (i + 9 < size)
    {
        if (p[i] != 0xff)
            return std::nullopt;

        const auto marker = p[i + 1];
        // A run of 0xFF bytes is fill before a marker and is skipped one byte at a time.
        if (marker == 0xff)
        {
            ++i;
            continue;
        }

        const auto length = (size_t) bigEndian16 (p + i + 2);
        const bool isFrameHeader = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        // A frame header stores height before width, so width is read from i+7 and height from
        // i+5.
        if (isFrameHeader)
            return juce::Point<int> (bigEndian16 (p + i + 7), bigEndian16 (p + i + 5));

        // A length below 2 would not move past the segment, so the header counts as unreadable.
        if (length < 2)
            return std::nullopt;
        i += 2 + length;
    }
    return std::nullopt;
}
} // namespace

PreviewSearchStarts previewSearchStarts()
{
    if (redirectedStarts.has_value())
        return *redirectedStarts;

    return { juce::File::getCurrentWorkingDirectory(),
             juce::File::getSpecialLocation (juce::File::currentExecutableFile) };
}

void redirectPreviewSearchForTests (std::optional<PreviewSearchStarts> starts)
{
    redirectedStarts = std::move (starts);
}

juce::File findPreviewFile (const juce::String& source, const PreviewSearchStarts& starts)
{
    if (!isSafeRelativeName (source))
        return {};

    if (auto found = searchUpwards (starts.workingFolder, workingFolderLevels, source); found != juce::File())
        return found;

    return searchUpwards (starts.programFile, programFileLevels, source);
}

std::optional<juce::Point<int>> imageSizeFromHeader (const void* data, size_t size)
{
    const auto* p = static_cast<const juce::uint8*> (data);

    static constexpr juce::uint8 pngSignature[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
    // 24 bytes cover the signature, the first chunk's length and its type at offset 12, and width
    // and height at 16 and 20.
    if (size >= 24 && std::memcmp (p, pngSignature, sizeof (pngSignature)) == 0 && std::memcmp (p + 12, "IHDR", 4) == 0)
    {
        const auto width = bigEndian32 (p + 16), height = bigEndian32 (p + 20);
        // A value past int range becomes the int maximum instead of wrapping negative, and that
        // still fails the side cap in loadPreviewImage.
        if (width > std::numeric_limits<int>::max() || height > std::numeric_limits<int>::max())
            return juce::Point<int> (std::numeric_limits<int>::max(), std::numeric_limits<int>::max());
        return juce::Point<int> ((int) width, (int) height);
    }

    if (size >= 10 && std::memcmp (p, "GIF8", 4) == 0)
        return juce::Point<int> (littleEndian16 (p + 6), littleEndian16 (p + 8));

    if (size >= 4 && p[0] == 0xff && p[1] == 0xd8)
        return jpegSize (p, size);

    return std::nullopt;
}

juce::Image loadPreviewImage (const juce::File& file)
{
    // Reads at most maxPreviewFileBytes; a failed or empty read gives a null image.
    const auto read = files::readRegularFile (file, maxPreviewFileBytes);
    if (!read.wasRead() || read.bytes.isEmpty())
        return {};

    const auto& data = read.bytes;

    const auto pictureSize = imageSizeFromHeader (data.getData(), data.getSize());
    // The declared size is checked before decoding, so a small file that claims a huge picture is
    // never decoded. 4096 x 4096 passes the side cap, but at 16,777,216 pixels it is four times
    // maxPreviewPixels and is refused, while 2048 x 2048 is exactly the cap and passes.
    if (!pictureSize.has_value() || pictureSize->x < 1 || pictureSize->y < 1 || pictureSize->x > maxPreviewSide || pictureSize->y > maxPreviewSide || (juce::int64) pictureSize->x * pictureSize->y > maxPreviewPixels)
        return {};

    return juce::ImageFileFormat::loadFrom (data.getData(), data.getSize());
}

} // namespace kestrix::ui::views
