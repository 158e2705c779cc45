// Writes one settings file per hostile saved state into the folder given: a settings document
// whose "filterState" (the standalone program's saved plug-in state, in the framework's Base64
// form) holds the state block of one document that is no UTF-8 text, or that the parser would
// never finish. The standalone window tests start the program with each.

#include "support/HostileXml.h"

#include <iostream>

namespace
{
juce::String fileNameOf (const juce::String& caseName)
{
    juce::StringArray words;
    words.addTokens (caseName.toLowerCase(), " /<-", {});
    words.removeEmptyStrings();
    return words.joinIntoString ("-") + ".settings";
}

juce::XmlElement settingsWithState (const juce::MemoryBlock& stateText)
{
    juce::XmlElement document ("PROPERTIES");
    auto* scale = document.createNewChildElement ("VALUE");
    scale->setAttribute ("name", "displayScale");
    scale->setAttribute ("val", "1.25");
    auto* state = document.createNewChildElement ("VALUE");
    state->setAttribute ("name", "filterState");
    state->setAttribute ("val", testsupport::xmlStateBlock (stateText).toBase64Encoding());
    return document;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "Usage: " << argv[0] << " FOLDER\n";
        return 2;
    }

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    if (folder.createDirectory().failed())
        return 1;

    auto documents = testsupport::brokenEncodingDocuments ("PARAMS", "UISTATE", "presetName");
    documents.push_back ({ "UTF-16 text with a byte-order mark", testsupport::utf16LittleEndian ("<PARAMS><UISTATE presetName=\"a\"/></PARAMS>", { 0xff, 0xfe }) });
    documents.push_back ({ "text after an instruction", testsupport::utf8Bytes ("<PARAMS><UISTATE presetName=\"a\"/><?x?>t</PARAMS>") });

    for (const auto& document : documents)
        if (!settingsWithState (document.bytes).writeTo (folder.getChildFile (fileNameOf (document.name))))
            return 1;

    return 0;
}
