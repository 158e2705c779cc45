#pragma once

#include <juce_core/juce_core.h>

namespace testsupport
{

// Writes to the real file, but only its first `limit` bytes, and claims success: what the
// framework's stream does on a full disk.
class StreamThatStopsShort : public juce::OutputStream
{
public:
    StreamThatStopsShort (const juce::File& file, size_t limit)
        : stream (file)
        , remaining (limit)
    {
    }

    bool write (const void* data, size_t numBytes) override
    {
        stream.write (data, juce::jmin (numBytes, remaining));
        remaining -= juce::jmin (numBytes, remaining);
        return true;
    }

    void flush() override { stream.flush(); }
    bool setPosition (juce::int64 position) override { return stream.setPosition (position); }
    juce::int64 getPosition() override { return stream.getPosition(); }

private:
    juce::FileOutputStream stream;
    size_t remaining;
};

} // namespace testsupport
