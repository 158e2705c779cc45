#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <utility>
#include <vector>

namespace kestrix::presets
{

// Read-only model of the factory presets, parsed from the preset manifest. Faults in the
// manifest never stop anything: each is written to juce::Logger and the item concerned is
// kept, marked unavailable or skipped. Built and read on the message thread.
class Catalogue
{
public:
    struct Entry
    {
        juce::String xml;
        juce::String displayName;
        bool flagship = false;
        juce::String description;
        std::vector<std::pair<juce::String, juce::String>> signature;
        juce::String previewSrc;
        bool available = false;
    };

    struct Category
    {
        juce::String id;
        juce::String name;
        int displayCount = 0;
        std::vector<Entry> presets;
    };

    // Reads the embedded manifest, resource "manifest_xml".
    Catalogue();

    // Reads the manifest from the given bytes; null or empty bytes count as a manifest that is
    // not embedded.
    Catalogue (const char* manifestData, int manifestSize);

    [[nodiscard]] std::vector<const Entry*> allEntries() const;
    [[nodiscard]] const Entry* findByXml (const juce::String& xmlFileName) const;
    [[nodiscard]] int totalCount() const;

    std::vector<Category> categories;

private:
    void readManifest (const char* manifestData, int manifestSize);
};

// Resource name of a preset file: every "." becomes "_" ("init_clean.xml" -> "init_clean_xml").
[[nodiscard]] juce::String presetResourceName (const juce::String& xmlFileName);

// The embedded factory preset of that file name, parsed; nullptr for a null or empty name, a
// preset that is not embedded or bytes that are not UTF-8 XML.
[[nodiscard]] std::unique_ptr<juce::XmlElement> getEmbeddedPresetXml (const char* fileName);

} // namespace kestrix::presets
