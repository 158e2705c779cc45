#pragma once

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <vector>

// Documents as an attacker or a damaged file would hand them to any of our XML readers. The first
// table carries document type declarations: entities that expand without end (the framework's
// parser recurses until the stack overflows), that name files, that come from parameter entities,
// and the same in attribute values and text. The second holds bytes that are no text in UTF-8: the
// framework's strings step over a cut-short sequence, past their terminating NUL. Every reader must
// refuse each of them unparsed.
namespace testsupport
{

struct HostileXml
{
    const char* name;
    juce::MemoryBlock bytes;

    // The document as text; only for the rows of hostileXmlDocuments, which are UTF-8.
    [[nodiscard]] juce::String text() const { return juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize()); }
};

inline juce::MemoryBlock utf8Bytes (const juce::String& text)
{
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

// Each document has the root `root` holding one `child` whose `attribute` (or text) uses the
// declared entities.
inline std::vector<HostileXml> hostileXmlDocuments (const juce::String& root, const juce::String& child, const juce::String& attribute)
{
    const juce::String header ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    const auto inAttribute = [&] (const juce::String& entity)
    { return "<" + root + "><" + child + " " + attribute + "=\"" + entity + "\"/></" + root + ">"; };
    const auto inText = [&] (const juce::String& entity)
    { return "<" + root + "><" + child + ">" + entity + "</" + child + "></" + root + ">"; };
    const auto declared = [&] (const juce::String& keyword, const juce::String& subset)
    { return "<!" + keyword + " " + root + " " + subset + ">\n"; };

    juce::String laughs ("<!ENTITY lol0 \"lol\">");
    for (int level = 1; level <= 9; ++level)
        laughs << "<!ENTITY lol" << level << " \"" << juce::String::repeatedString ("&lol" + juce::String (level - 1) + ";", 10) << "\">";

    const std::pair<const char*, juce::String> documents[] {
        { "an entity naming itself, in an attribute", header + declared ("DOCTYPE", "[<!ENTITY a \"x&a;\">]") + inAttribute ("&a;") },
        { "an entity naming itself, in text", header + declared ("DOCTYPE", "[<!ENTITY a \"x&a;\">]") + inText ("&a;") },
        { "two entities naming each other", header + declared ("DOCTYPE", "[<!ENTITY a \"&b;\"><!ENTITY b \"&a;\">]") + inAttribute ("&a;") },
        { "a billion laughs", header + declared ("DOCTYPE", "[" + laughs + "]") + inText ("&lol9;") },
        { "an external entity", header + declared ("DOCTYPE", "[<!ENTITY x SYSTEM \"/etc/passwd\">]") + inAttribute ("&x;") },
        { "an external declaration", header + declared ("DOCTYPE", "SYSTEM \"/etc/passwd\"") + inAttribute ("&x;") },
        { "a parameter entity", header + declared ("DOCTYPE", "[<!ENTITY % p \"<!ENTITY a 'x&a;'>\"> %p;]") + inAttribute ("&a;") },
        { "an external parameter entity", header + declared ("DOCTYPE", "[<!ENTITY % p SYSTEM \"/etc/passwd\"> %p;]") + inAttribute ("&p;") },
        { "a declaration in lower case", header + declared ("doctype", "[<!ENTITY a \"x&a;\">]") + inAttribute ("&a;") },
        { "a declaration without the header", declared ("DOCTYPE", "[<!ENTITY a \"x&a;\">]") + inAttribute ("&a;") },
        { "a declaration after a comment", header + "<!-- saved by hand -->\n" + declared ("DocType", "[<!ENTITY a \"x&a;\">]") + inAttribute ("&a;") },
    };

    std::vector<HostileXml> rows;
    for (const auto& [name, text] : documents)
        rows.push_back ({ name, utf8Bytes (text) });
    return rows;
}

// UTF-16 code units, little-endian, of ASCII text.
inline juce::MemoryBlock utf16LittleEndian (const juce::String& ascii, std::initializer_list<unsigned char> mark = {})
{
    juce::MemoryOutputStream out;
    for (const auto byte : mark)
        out.writeByte ((char) byte);
    for (const auto c : ascii)
        out.writeShort ((short) c);
    return out.getMemoryBlock();
}

// Documents that would read well but for bytes that are no UTF-8 text: each has the root `root`
// holding one `child` with its `attribute`, the bytes inside the value or after the document.
inline std::vector<HostileXml> brokenEncodingDocuments (const juce::String& root, const juce::String& child, const juce::String& attribute)
{
    const auto withValue = [&] (const std::string& value, const std::string& after = {})
    {
        const auto text = "<" + root.toStdString() + "><" + child.toStdString() + " " + attribute.toStdString() + "=\"" + value + "\"/></" + root.toStdString() + ">" + after;
        return juce::MemoryBlock (text.data(), text.size());
    };
    const auto plain = "<" + root + "><" + child + " " + attribute + "=\"a\"/></" + root + ">";

    return {
        { "a sequence cut short at the end", withValue ("a", "\xe2\x82") },
        { "a sequence cut short in the middle", withValue ("a\xe2\x82z") },
        { "a lone FF byte at the end", withValue ("a", "\xff") },
        { "a lone FF byte in the middle", withValue ("a\xff"
                                                     "z") },
        { "UTF-16 text without a byte-order mark", utf16LittleEndian (plain) },
        { "an overlong form of <", withValue ("\xc0\xbc") },
        { "an overlong form of / in three bytes", withValue ("\xe0\x80\xaf") },
        { "a surrogate half", withValue ("\xed\xa0\x80") },
        { "a NUL byte", withValue (std::string ("a\0z", 3)) },
    };
}

// A document whose elements nest deeper than the parser's recursion has stack for (a few
// megabytes of text).
inline juce::String deeplyNestedXml (const juce::String& root, const juce::String& lessThan = "<", const juce::String& greaterThan = ">")
{
    constexpr int depth = 300000;
    const auto tag = [&] (const juce::String& name)
    { return lessThan + name + greaterThan; };
    return tag (root) + juce::String::repeatedString (tag ("a"), depth) + juce::String::repeatedString (tag ("/a"), depth) + tag ("/" + root);
}

// The same as it stands in an attribute value, escaped.
inline juce::String deeplyNestedXmlEscaped (const juce::String& root)
{
    return deeplyNestedXml (root, "&lt;", "&gt;");
}

// The framework's state block around the bytes of an XML text: "VC2!", their length, the bytes
// and a NUL, as juce::AudioProcessor::copyXmlToBinary writes it.
inline juce::MemoryBlock xmlStateBlock (const juce::MemoryBlock& bytes)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) bytes.getSize() + 1);
    out << bytes;
    out.writeByte (0);
    return out.getMemoryBlock();
}

inline juce::MemoryBlock xmlStateBlock (const juce::String& text)
{
    return xmlStateBlock (utf8Bytes (text));
}

} // namespace testsupport
