#pragma once

#include <cstddef>

// How deep the framework's XML parser would nest the elements of a text, measured on its bytes
// before the parser sees them. The parser recurses twice per element that holds others and has no
// bound of its own: elements nested a few ten thousand deep overflow the stack. The measure
// follows the parser's own reading: comments, CDATA sections, processing instructions, quoted
// attribute values, self-closing elements and closing tags open nothing. Where the parser would
// read the same bytes in another way than the measure (an ampersand that starts no reference, a
// comment inside a tag, an attribute value without quotes, a name outside ASCII, text after a
// processing instruction, which the parser reads again and again without end), the text is not
// one the measure can follow, and is said so instead of being guessed at.
namespace kestrix::presets
{

// Our own documents nest four elements deep at most; the parser overflows the stack at about
// 30,000 (fewer on a host's smaller threads and in a build with the sanitizers).
constexpr int maxElementDepth = 256;

enum class ElementDepth
{
    withinLimit, // the parser never holds more than the limit's elements open
    tooDeep,     // it would hold more
    unclear      // the parser would read the bytes in a way the measure does not follow
};

// The measure of UTF-8 bytes without NUL characters, against a limit of open elements.
[[nodiscard]] ElementDepth measureElementDepth (const char* bytes, size_t size, int limit = maxElementDepth) noexcept;

} // namespace kestrix::presets
