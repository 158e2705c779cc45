#include "WholeFileWriter.h"
#include "RegularFileReader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

namespace kestrix::ui::files
{
namespace
{
namespace fs = std::filesystem;

const juce::String temporaryPrefix (".kestrix-");
const juce::String temporarySuffix (".tmp");
constexpr int temporaryHexDigits = 8;

// As many links as the system itself follows in one path (Linux's MAXSYMLINKS).
constexpr int maxLinksFollowed = 40;

StreamOpener& replacedOpener()
{
    static StreamOpener opener;
    return opener;
}

fs::path pathOf (const juce::File& file)
{
    return fs::path (file.getFullPathName().toStdString());
}

juce::File fileOf (const fs::path& path)
{
    return juce::File (juce::String (path.string()));
}

juce::File temporaryBeside (const juce::File& target)
{
    for (;;)
    {
        const auto hex = juce::String::toHexString (juce::Random::getSystemRandom().nextInt()).paddedLeft ('0', temporaryHexDigits);
        const auto candidate = target.getSiblingFile (temporaryPrefix + hex + temporarySuffix);
        if (!candidate.exists())
            return candidate;
    }
}

juce::String lastSystemError()
{
    return juce::String (std::strerror (errno)).toLowerCase();
}

// The permission bits of an existing file or folder; nothing when it does not exist.
std::optional<fs::perms> permissionsOf (const juce::File& file)
{
    std::error_code error;
    const auto status = fs::status (pathOf (file), error);
    if (error || !fs::exists (status))
        return std::nullopt;
    return status.permissions();
}

// Decided from the owner's write bit rather than from a failing open: an administrator's save
// would otherwise pass where the user's mode says no.
bool ownerMayNotWrite (const std::optional<fs::perms>& permissions)
{
    return permissions.has_value() && (*permissions & fs::perms::owner_write) == fs::perms::none;
}

// Whether the bytes may replace the target (the file the name finally leads to), or why not.
juce::Result checkTarget (const juce::File& named, const juce::File& target)
{
    if (isFolder (target))
        return juce::Result::fail ("a folder stands where the file should be");
    // A pipe, socket or device, perhaps reached through a link (one to /dev/null, say, to keep a
    // file from being written), is never renamed away.
    if (target.exists() && !isRegularFile (target))
        return juce::Result::fail (named.isSymbolicLink() ? "it links to " + target.getFullPathName() + ", which is not a regular file"
                                                          : "it is not a regular file");

    const auto folder = target.getParentDirectory();
    if (!folder.isDirectory())
        return juce::Result::fail (named.isSymbolicLink() ? "it links into a folder that does not exist (" + folder.getFullPathName() + ")"
                                                          : "its folder does not exist");

    if (ownerMayNotWrite (permissionsOf (target)))
        return juce::Result::fail ("the file is read-only");
    if (ownerMayNotWrite (permissionsOf (folder)))
        return juce::Result::fail ("its folder is read-only");

    return juce::Result::ok();
}

juce::Result writeTemporary (const juce::File& temporary, const void* data, size_t numBytes)
{
    if (auto& opener = replacedOpener())
    {
        auto stream = opener (temporary);
        if (stream == nullptr)
            return juce::Result::fail ("its folder cannot be written");
        stream->write (data, numBytes);
        stream->flush();
        return juce::Result::ok();
    }

    juce::FileOutputStream stream (temporary);
    if (!stream.openedOk())
        return juce::Result::fail (stream.getStatus().getErrorMessage().toLowerCase());

    // flush() syncs the file to the disk, so the rename below never publishes unwritten bytes.
    stream.write (data, numBytes);
    stream.flush();
    return stream.getStatus();
}

juce::Result removeAndFail (const juce::File& temporary, const juce::String& reason)
{
    temporary.deleteFile();
    return juce::Result::fail (reason);
}

} // namespace

juce::Result followLinks (const juce::File& file, juce::File& finalFile)
{
    auto path = pathOf (file);

    for (int followed = 0; followed <= maxLinksFollowed; ++followed)
    {
        std::error_code error;
        if (!fs::is_symlink (fs::symlink_status (path, error)))
        {
            // Resolves "..", and links among the folders, as the system would.
            const auto resolved = fs::weakly_canonical (path, error);
            finalFile = fileOf (error ? path : resolved);
            return juce::Result::ok();
        }

        const auto linked = fs::read_symlink (path, error);
        if (error)
            return juce::Result::fail (juce::String (error.message()).toLowerCase());

        path = linked.is_absolute() ? linked : path.parent_path() / linked;
    }

    return juce::Result::fail ("its links lead round in a circle");
}

juce::Result replaceFileWhole (const juce::File& named, const void* data, size_t numBytes)
{
    juce::File target;
    if (auto followed = followLinks (named, target); followed.failed())
        return followed;
    if (auto checked = checkTarget (named, target); checked.failed())
        return checked;

    const auto keptPermissions = permissionsOf (target);
    const auto temporary = temporaryBeside (target);
    if (auto written = writeTemporary (temporary, data, numBytes); written.failed())
        return removeAndFail (temporary, written.getErrorMessage());

    // The stream's status misses a short write (a full disk): the size on disk tells.
    if (temporary.getSize() != (juce::int64) numBytes)
        return removeAndFail (temporary, "the disk is full or the file was cut short");

    // A file system without permission bits refuses this: the bytes still matter more.
    if (keptPermissions.has_value())
    {
        std::error_code ignored;
        fs::permissions (pathOf (temporary), *keptPermissions, fs::perm_options::replace, ignored);
    }

    if (auto renamed = renameOver (temporary, target); renamed.failed())
        return removeAndFail (temporary, renamed.getErrorMessage());

    return juce::Result::ok();
}

juce::Result renameOver (const juce::File& from, const juce::File& to)
{
    if (std::rename (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) != 0)
        return juce::Result::fail (lastSystemError());

    return juce::Result::ok();
}

juce::Result replaceFileWhole (const juce::File& target, const juce::String& text)
{
    return replaceFileWhole (target, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

bool isTemporaryName (const juce::String& fileName)
{
    if (!fileName.startsWith (temporaryPrefix) || !fileName.endsWith (temporarySuffix))
        return false;

    const auto hex = fileName.substring (temporaryPrefix.length(), fileName.length() - temporarySuffix.length());
    return hex.length() == temporaryHexDigits && hex.containsOnly ("0123456789abcdef");
}

void removeLeftoverTemporaries (const juce::File& folder)
{
    const auto oldest = juce::Time::getCurrentTime() - juce::RelativeTime::minutes (1.0);

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, temporaryPrefix + "*" + temporarySuffix, juce::File::findFiles))
    {
        const auto& file = entry.getFile();
        if (isTemporaryName (file.getFileName()) && !file.isSymbolicLink() && entry.getModificationTime() < oldest)
            file.deleteFile();
    }
}

void setStreamOpenerForTests (StreamOpener opener)
{
    replacedOpener() = std::move (opener);
}

} // namespace kestrix::ui::files
