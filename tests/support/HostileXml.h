#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// Documents that carry a document type declaration, as an attacker or a damaged file would hand
// them to any of our XML readers: entities that expand without end (the framework's parser
// recurses until the stack overflows), that name files, that come from parameter entities, and
// the same in attribute values and text. Every reader must refuse each of them unparsed.
namespace testsupport
{

struct HostileXml
{
    const char* name;
    juce::String text;
};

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

    return {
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

// The framework's state block around XML text: "VC2!", the text's length, the text and a NUL,
// as juce::AudioProcessor::copyXmlToBinary writes it.
inline juce::MemoryBlock xmlStateBlock (const juce::String& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.getNumBytesAsUTF8() + 1);
    out << text;
    out.writeByte (0);
    return out.getMemoryBlock();
}

} // namespace testsupport
