#include "WholeFileWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kestrix::ui::files
{
namespace
{

StreamOpener& replacedOpener()
{
    static StreamOpener opener;
    return opener;
}

juce::File temporaryBeside (const juce::File& target)
{
    for (;;)
    {
        const auto hex = juce::String::toHexString (juce::Random::getSystemRandom().nextInt()).paddedLeft ('0', 8);
        const auto candidate = target.getSiblingFile ("." + target.getFileNameWithoutExtension() + "_temp" + hex + target.getFileExtension());
        if (!candidate.exists())
            return candidate;
    }
}

juce::String lastSystemError()
{
    return juce::String (std::strerror (errno)).toLowerCase();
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

juce::Result replaceFileWhole (const juce::File& target, const void* data, size_t numBytes)
{
    if (target.isDirectory())
        return juce::Result::fail ("a folder stands where the file should be");
    if (!target.getParentDirectory().isDirectory())
        return juce::Result::fail ("its folder does not exist");

    const auto temporary = temporaryBeside (target);
    if (auto written = writeTemporary (temporary, data, numBytes); written.failed())
        return removeAndFail (temporary, written.getErrorMessage());

    // The stream's status misses a short write (a full disk): the size on disk tells.
    if (temporary.getSize() != (juce::int64) numBytes)
        return removeAndFail (temporary, "the disk is full or the file was cut short");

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

bool isLeftoverTemporary (const juce::File& file)
{
    const auto name = file.getFileNameWithoutExtension();
    if (!name.startsWithChar ('.'))
        return false;

    const auto marker = name.lastIndexOf ("_temp");
    if (marker < 1)
        return false;

    const auto hex = name.substring (marker + 5);
    return hex.length() >= 1 && hex.length() <= 8 && hex.containsOnly ("0123456789abcdefABCDEF");
}

void setStreamOpenerForTests (StreamOpener opener)
{
    replacedOpener() = std::move (opener);
}

} // namespace kestrix::ui::files
