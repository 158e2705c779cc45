#include "SettingsFile.h"

#include "presets/GuardedXmlReader.h"
#include "ui/files/RegularFileReader.h"

#include <filesystem>
#include <system_error>

namespace kestrix::ui::settings
{
namespace
{

constexpr const char* documentTag = "PROPERTIES";
constexpr const char* valueTag = "VALUE";
constexpr const char* nameAttribute = "name";
constexpr const char* valueAttribute = "val";

SettingsRead outcomeOnly (SettingsRead::Outcome outcome, const FileStamp& stamp)
{
    SettingsRead read;
    read.outcome = outcome;
    read.stamp = stamp;
    return read;
}

// The framework stores a value as a child element when it parses as XML; only text whose first
// character after white space is "<" can.
bool mayBeXml (const juce::String& value)
{
    return value.trimStart().startsWithChar ('<');
}

std::unique_ptr<juce::XmlElement> valueAsElement (const juce::String& value)
{
    if (!mayBeXml (value))
        return nullptr;

    return presets::parseGuardedXml (value);
}

juce::XmlElement* valueElement (const juce::String& key, const juce::String& value)
{
    auto* element = new juce::XmlElement (valueTag);
    element->setAttribute (nameAttribute, key);

    if (auto child = valueAsElement (value))
        element->addChildElement (child.release());
    else
        element->setAttribute (valueAttribute, value);

    return element;
}

// The framework writes a value's element on one line with a line break of none (a null pointer)
// after an element that follows text and holds elements: writing it would crash. No value of
// ours holds text beside elements.
bool holdsTextBesideElements (const juce::XmlElement& element)
{
    bool text = false, elements = false;
    for (const auto* child : element.getChildIterator())
    {
        if (child->isTextElement())
            text = true;
        else if (holdsTextBesideElements (*child))
            return true;
        else
            elements = true;
    }
    return text && elements;
}

// A value kept as text that the framework's properties would parse as XML ("audioSetup" is read
// so) must pass the same guard as the document.
bool hasAValueTheParserMustNotSee (const SettingsMap& keys)
{
    for (const auto& entry : keys)
        if (mayBeXml (entry.second) && presets::mustNotBeParsed (entry.second))
            return true;

    return false;
}

} // namespace

bool FileStamp::operator== (const FileStamp& other) const noexcept
{
    return exists == other.exists && identifier == other.identifier && size == other.size && modifiedTicks == other.modifiedTicks;
}

FileStamp stampOf (const juce::File& file)
{
    std::error_code error;
    const auto modified = std::filesystem::last_write_time (std::filesystem::path (file.getFullPathName().toStdString()), error);
    if (error)
        return {};

    return { true, file.getFileIdentifier(), file.getSize(), (juce::int64) modified.time_since_epoch().count() };
}

SettingsRead readSettingsFile (const juce::File& file)
{
    const auto stamp = stampOf (file);

    if (!stamp.exists)
        return outcomeOnly (SettingsRead::Outcome::missing, stamp);
    if (files::isFolder (file))
        return outcomeOnly (SettingsRead::Outcome::folder, stamp);
    if (stamp.size > maxSettingsFileBytes)
        return outcomeOnly (SettingsRead::Outcome::unreadable, stamp);

    // The file may grow between the stamp and the read: never more than the cap is read. A
    // named pipe, socket or device is no settings file, and is not waited on.
    const auto contents = files::readRegularFile (file, maxSettingsFileBytes);
    if (!contents.wasRead())
        return outcomeOnly (SettingsRead::Outcome::unreadable, stamp);

    const auto document = presets::parseGuardedXmlFile (contents.bytes).document;
    if (document == nullptr || !document->hasTagName (documentTag))
        return outcomeOnly (SettingsRead::Outcome::unreadable, stamp);

    auto read = outcomeOnly (SettingsRead::Outcome::document, stamp);

    // As the framework reads it: unnamed entries are skipped and a later entry of a key wins.
    for (auto* element : document->getChildWithTagNameIterator (valueTag))
    {
        const auto name = element->getStringAttribute (nameAttribute);
        if (name.isEmpty())
            continue;

        const auto* child = element->getFirstChildElement();
        if (child != nullptr && holdsTextBesideElements (*child))
            return outcomeOnly (SettingsRead::Outcome::unreadable, stamp);

        read.keys.insert_or_assign (name, child != nullptr ? child->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                                           : element->getStringAttribute (valueAttribute));
    }

    if (hasAValueTheParserMustNotSee (read.keys))
        return outcomeOnly (SettingsRead::Outcome::unreadable, stamp);

    return read;
}

juce::MemoryBlock settingsFileBytes (const juce::StringPairArray& keys)
{
    // Prepending from the last key keeps the build linear: appending walks the child list.
    juce::XmlElement document (documentTag);
    for (auto i = keys.size(); --i >= 0;)
        document.prependChildElement (valueElement (keys.getAllKeys()[i], keys.getAllValues()[i]));

    juce::MemoryOutputStream bytes;
    document.writeTo (bytes, {});
    return bytes.getMemoryBlock();
}

} // namespace kestrix::ui::settings
