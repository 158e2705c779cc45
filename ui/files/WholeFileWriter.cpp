#include "WholeFileWriter.h"
#include "RegularFileReader.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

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

// Names tried before giving up: each attempt that finds its name taken draws a new one.
constexpr int maxTemporaryAttempts = 100;

StreamOpener& replacedOpener()
{
    static StreamOpener opener;
    return opener;
}

TemporaryNameSource& replacedNameSource()
{
    static TemporaryNameSource source;
    return source;
}

fs::path pathOf (const juce::File& file)
{
    return fs::path (file.getFullPathName().toStdString());
}

juce::File fileOf (const fs::path& path)
{
    return juce::File (juce::String (path.string()));
}

juce::uint32 nextTemporaryNumber()
{
    if (auto& source = replacedNameSource())
        return source();
    return (juce::uint32) juce::Random::getSystemRandom().nextInt();
}

juce::File temporaryNamed (const juce::File& target, juce::uint32 number)
{
    const auto hex = juce::String::toHexString ((juce::int64) number).paddedLeft ('0', temporaryHexDigits);
    return target.getSiblingFile (temporaryPrefix + hex + temporarySuffix);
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

// Who owns an existing file: its mode means what it says only for that owner and group.
struct Ownership
{
    uid_t owner;
    gid_t group;
};

std::optional<Ownership> ownershipOf (const juce::File& file)
{
    struct stat status
    {
    };
    if (::stat (file.getFullPathName().toRawUTF8(), &status) != 0)
        return std::nullopt;
    return Ownership { status.st_uid, status.st_gid };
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

// The mode a new file gets from the process's file-creation mask, read without changing it (the
// system call that tells it also sets it, for every thread at once).
mode_t newFileMode()
{
    mode_t mask = 022;
    juce::StringArray status;
    status.addLines (juce::File ("/proc/self/status").loadFileAsString());
    for (const auto& line : status)
        if (line.startsWith ("Umask:"))
            mask = (mode_t) std::strtoul (line.fromFirstOccurrenceOf (":", false, false).trim().toRawUTF8(), nullptr, 8) & 0777;
    return 0666 & ~mask;
}

// An open temporary file, closed (and, unless kept, removed) when it goes.
class Temporary
{
public:
    Temporary() = default;
    Temporary (const Temporary&) = delete;
    Temporary& operator= (const Temporary&) = delete;

    ~Temporary()
    {
        if (descriptor >= 0)
            ::close (descriptor);
        if (!kept && file != juce::File())
            ::unlink (file.getFullPathName().toRawUTF8());
    }

    // Creates a new file beside the target: exclusively and without following a link, so that
    // nothing already standing at the name (a file, or a link planted there) is written through,
    // and readable by its owner alone until it has the kept bits.
    juce::Result create (const juce::File& target)
    {
        for (int attempt = 0; attempt < maxTemporaryAttempts; ++attempt)
        {
            const auto candidate = temporaryNamed (target, nextTemporaryNumber());
            descriptor = ::open (candidate.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (descriptor >= 0)
            {
                file = candidate;
                return juce::Result::ok();
            }
            if (errno != EEXIST)
                return juce::Result::fail (lastSystemError());
        }
        return juce::Result::fail ("its folder cannot be written");
    }

    // The replaced file's owner and group, as far as the system lets this process give them (an
    // administrator's save leaves a user's file the user's; a user keeps a group of theirs), so
    // that the kept bits open the data to the same people as before. A new file keeps the
    // owner and group it was created with.
    void takeOwnership (const std::optional<Ownership>& ownership) const
    {
        if (!ownership.has_value())
            return;
        if (::fchown (descriptor, ownership->owner, ownership->group) != 0)
            ::fchown (descriptor, static_cast<uid_t> (-1), ownership->group);
    }

    // A file system without permission bits refuses this: the bytes still matter more.
    void takeMode (mode_t mode) const { ::fchmod (descriptor, mode); }

    juce::Result write (const void* data, size_t numBytes) const
    {
        if (auto& opener = replacedOpener())
            return writeThroughStream (opener, data, numBytes);

        const auto* bytes = static_cast<const char*> (data);
        while (numBytes > 0)
        {
            const auto written = ::write (descriptor, bytes, numBytes);
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0 && errno == ENOSPC)
                return juce::Result::fail (cutShort);
            if (written <= 0)
                return juce::Result::fail (lastSystemError());
            bytes += written;
            numBytes -= (size_t) written;
        }
        return juce::Result::ok();
    }

    // Every byte on the disk before the rename publishes the file. A short write that went
    // unreported (the framework's streams report none, as on a full disk) shows in the size.
    juce::Result sync (size_t numBytes) const
    {
        if (::fsync (descriptor) != 0)
            return juce::Result::fail (errno == ENOSPC ? cutShort : lastSystemError());

        struct stat status
        {
        };
        if (::fstat (descriptor, &status) != 0 || status.st_size != (off_t) numBytes)
            return juce::Result::fail (cutShort);
        return juce::Result::ok();
    }

    juce::Result renameOnto (const juce::File& target)
    {
        ::close (std::exchange (descriptor, -1));
        if (auto renamed = renameOver (file, target); renamed.failed())
            return renamed;
        kept = true;
        return juce::Result::ok();
    }

private:
    juce::Result writeThroughStream (StreamOpener& opener, const void* data, size_t numBytes) const
    {
        auto stream = opener (file);
        if (stream == nullptr)
            return juce::Result::fail ("its folder cannot be written");
        stream->write (data, numBytes);
        stream->flush();
        return juce::Result::ok();
    }

    static constexpr const char* cutShort = "the disk is full or the file was cut short";

    juce::File file;
    int descriptor = -1;
    bool kept = false;
};

// The rename is part of the folder: synced too, so that after a power cut the folder holds the
// new file and not the old one (or neither). A file system that cannot sync a folder still has
// the file.
void syncFolder (const juce::File& folder)
{
    const auto descriptor = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    ::fsync (descriptor);
    ::close (descriptor);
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
    const auto mode = keptPermissions.has_value() ? static_cast<mode_t> (*keptPermissions) & 07777 : newFileMode();

    Temporary temporary;
    if (auto created = temporary.create (target); created.failed())
        return created;

    // Before the mode: a change of owner clears the set-user-ID and set-group-ID bits.
    temporary.takeOwnership (ownershipOf (target));
    temporary.takeMode (mode);

    if (auto written = temporary.write (data, numBytes); written.failed())
        return written;
    if (auto synced = temporary.sync (numBytes); synced.failed())
        return synced;

    // A write by anyone but an administrator clears the set-user-ID and set-group-ID bits.
    temporary.takeMode (mode);
    if (auto renamed = temporary.renameOnto (target); renamed.failed())
        return renamed;

    syncFolder (target.getParentDirectory());
    return juce::Result::ok();
}

juce::Result renameOver (const juce::File& from, const juce::File& to)
{
    if (std::rename (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) != 0)
        return juce::Result::fail (lastSystemError());

    return juce::Result::ok();
}

juce::Result renameWithoutReplacing (const juce::File& from, const juce::File& to)
{
    const auto fromPath = from.getFullPathName().toRawUTF8();
    const auto toPath = to.getFullPathName().toRawUTF8();
    if (::renameat2 (AT_FDCWD, fromPath, AT_FDCWD, toPath, RENAME_NOREPLACE) == 0)
        return juce::Result::ok();

    // A file system that cannot rename without replacing: a second name for the file, which
    // the system refuses where one stands, then the first name goes.
    if (errno == EINVAL || errno == ENOSYS)
    {
        if (::link (fromPath, toPath) == 0)
            return ::unlink (fromPath) == 0 ? juce::Result::ok() : juce::Result::fail (lastSystemError());
    }

    return juce::Result::fail (lastSystemError());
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

void setTemporaryNameSourceForTests (TemporaryNameSource source)
{
    replacedNameSource() = std::move (source);
}

} // namespace kestrix::ui::files
