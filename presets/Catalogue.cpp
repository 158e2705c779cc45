/*
 * Builds the preset catalogue from the embedded manifest XML as categories of entries, each entry
 * marked available only when its preset file is embedded with data. Every fault is logged with a
 * "preset manifest:" prefix and reading carries on with what it has. A manifest that is missing,
 * unparsable or has the wrong root leaves the categories empty. Lookups walk the categories in
 * manifest order and return pointers into the category vectors, which stay valid only while those
 * vectors are not changed.
 */
#include "presets/Catalogue.h"

#include "presets/EmbeddedResources.h"

namespace kestrix::presets
{
namespace
{
// Six label/value pairs form a full signature and zero means none; any other count is only logged,
// and the pairs are kept.
constexpr int expectedSignaturePairs = 6;

void log (const juce::String& message)
{
    juce::Logger::writeToLog ("preset manifest: " + message);
}

bool isEmbeddedWithData (const juce::String& xmlFileName)
{
    if (xmlFileName.isEmpty())
        return false;
    int size = 0;
    // A resource that is found but holds 0 bytes still marks the entry unavailable.
    return getNamedResource (presetResourceName (xmlFileName).toRawUTF8(), size) != nullptr && size > 0;
}

void readSignature (const juce::XmlElement& signature, Catalogue::Entry& entry)
{
    for (auto* pair : signature.getChildWithTagNameIterator ("pair"))
        entry.signature.emplace_back (pair->getStringAttribute ("label"), pair->getStringAttribute ("value"));

    const auto count = static_cast<int> (entry.signature.size());
    if (count != 0 && count != expectedSignaturePairs)
        log ("'" + entry.displayName + "' has " + juce::String (count) + " signature pairs (expected 0 or " + juce::String (expectedSignaturePairs) + ")");
}

Catalogue::Entry readEntry (const juce::XmlElement& preset)
{
    Catalogue::Entry entry;
    entry.xml = preset.getStringAttribute ("xml");
    entry.displayName = preset.getStringAttribute ("displayName");
    // Missing attributes read as empty strings and flagship reads as false; the entry is kept
    // either way.
    entry.flagship = preset.getBoolAttribute ("flagship", false);

    if (entry.xml.isEmpty())
        log ("entry '" + entry.displayName + "' missing xml attribute");
    if (entry.displayName.isEmpty())
        log ("entry with xml='" + entry.xml + "' missing displayName attribute");

    if (auto* description = preset.getChildByName ("description"))
        entry.description = description->getAllSubText().trim();

    if (auto* signature = preset.getChildByName ("signature"))
        readSignature (*signature, entry);

    if (auto* preview = preset.getChildByName ("preview"))
        entry.previewSrc = preview->getStringAttribute ("src");

    // An empty xml name also lands here as unavailable, so it logs a second message after the
    // missing-attribute one.
    entry.available = isEmbeddedWithData (entry.xml);
    if (!entry.available)
        log ("referenced xml '" + entry.xml + "' not available " + juce::String::charToString (0x2014) + " entry '" + entry.displayName + "' marked unavailable");
    return entry;
}

Catalogue::Category readCategory (const juce::XmlElement& element)
{
    Catalogue::Category category;
    category.id = element.getStringAttribute ("id");
    category.name = element.getStringAttribute ("name");
    // A category without displayCount gets 0, and a category missing its id or name is still kept
    // with its presets.
    category.displayCount = element.getIntAttribute ("displayCount", 0);

    if (category.id.isEmpty())
        log ("category missing id");
    if (category.name.isEmpty())
        log ("category '" + category.id + "' missing name");

    for (auto* preset : element.getChildWithTagNameIterator ("preset"))
        category.presets.push_back (readEntry (*preset));
    return category;
}
} // namespace

Catalogue::Catalogue()
{
    int size = 0;
    const char* data = getNamedResource ("manifest_xml", size);
    readManifest (data, size);
}

Catalogue::Catalogue (const char* manifestData, int manifestSize)
{
    readManifest (manifestData, manifestSize);
}

void Catalogue::readManifest (const char* manifestData, int manifestSize)
{
    // A null pointer or a size of zero or less counts as not embedded, and the catalogue stays
    // empty.
    if (manifestData == nullptr || manifestSize <= 0)
    {
        log ("manifest_xml not embedded in BinaryData");
        return;
    }

    const auto root = parseEmbeddedXml (manifestData, manifestSize);
    if (root == nullptr)
    {
        log ("failed to parse embedded manifest_xml");
        return;
    }

    if (!root->hasTagName ("presetManifest"))
    {
        log ("root element is '" + root->getTagName() + "', expected 'presetManifest'");
        return;
    }

    // Only direct "category" children are read, in document order; other children are ignored.
    for (auto* category : root->getChildWithTagNameIterator ("category"))
        categories.push_back (readCategory (*category));
}

std::vector<const Catalogue::Entry*> Catalogue::allEntries() const
{
    std::vector<const Entry*> entries;
    // totalCount walks the categories once to size the vector, so the pushes below never
    // reallocate.
    entries.reserve (static_cast<size_t> (totalCount()));
    for (const auto& category : categories)
        for (const auto& entry : category.presets)
            entries.push_back (&entry);
    return entries;
}

const Catalogue::Entry* Catalogue::findByXml (const juce::String& xmlFileName) const
{
    for (const auto& category : categories)
        for (const auto& entry : category.presets)
            if (entry.xml == xmlFileName)
                return &entry;
    return nullptr;
}

int Catalogue::totalCount() const
{
    int count = 0;
    for (const auto& category : categories)
        count += static_cast<int> (category.presets.size());
    return count;
}

juce::String presetResourceName (const juce::String& xmlFileName)
{
    // Only "." is replaced, so names that differ only by "." against "_" map to the same resource.
    return xmlFileName.replaceCharacter ('.', '_');
}

std::unique_ptr<juce::XmlElement> getEmbeddedPresetXml (const char* fileName)
{
    if (fileName == nullptr || *fileName == 0)
        return nullptr;

    int size = 0;
    const auto resourceName = presetResourceName (juce::String::fromUTF8 (fileName));
    const char* data = getNamedResource (resourceName.toRawUTF8(), size);
    return parseEmbeddedXml (data, size);
}

} // namespace kestrix::presets
