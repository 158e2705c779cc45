#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Text that comes from outside the program as bytes: a host's or the standalone program's saved
// state, the settings file, presets and themes. The framework's strings take their bytes for
// UTF-8 without checking: stepping over a sequence cut short at the end of one walks past its
// terminating NUL and reads beyond it. Bytes from outside become a juce::String only through
// these checks.
namespace kestrix::presets
{

// True when the bytes are UTF-8 text without NUL characters (RFC 3629: no overlong form, no
// surrogate, nothing beyond U+10FFFF).
[[nodiscard]] bool isUtf8Text (const char* data, int size) noexcept;

// The bytes as text when they are UTF-8 text (isUtf8Text); nothing otherwise.
[[nodiscard]] std::optional<juce::String> utf8Text (const void* data, size_t size);

// The text of a file's bytes: UTF-8 with or without a byte-order mark (as editors on Windows save
// it), or UTF-16 in either byte order with its byte-order mark. Any other encoding, a NUL
// character or a surrogate without its partner gives nothing.
[[nodiscard]] std::optional<juce::String> textOfFile (const juce::MemoryBlock& bytes);

} // namespace kestrix::presets
