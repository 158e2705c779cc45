#include "editor/UserPresetFiles.h"

#include "editor/Editor.h"

#include "presets/EmbeddedResources.h"
#include "processor/KestrixAudioProcessor.h"

#include <filesystem>

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
#include <locale.h>
#include <wctype.h>
#endif

namespace kestrix::ui
{

namespace
{
constexpr int maxFileNameBytes = 255;
const juce::String presetExtension (".xml");

// Unicode letters and digits, whatever locale the process runs in: the framework's own test
// uses the C library's current locale, which is "C" in our program and knows only ASCII.
bool isLetterOrDigit (juce::juce_wchar c)
{
    if (c < 0x80)
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
    static const locale_t unicodeLocale = newlocale (LC_CTYPE_MASK, "C.UTF-8", (locale_t) nullptr);
    if (unicodeLocale != (locale_t) nullptr)
        return iswalnum_l ((wint_t) c, unicodeLocale) != 0;
#endif

    return juce::CharacterFunctions::isLetterOrDigit (c);
}

bool isWindowsDeviceName (const juce::String& base)
{
    static const juce::StringArray plain { "CON", "PRN", "AUX", "NUL" };
    if (plain.contains (base, true))
        return true;

    return base.length() == 4 && (base.startsWithIgnoreCase ("COM") || base.startsWithIgnoreCase ("LPT")) && base[3] >= '1' && base[3] <= '9';
}

// The longest start of the text that takes at most maxBytes in UTF-8, cut between characters.
juce::String cutToUtf8Bytes (const juce::String& text, size_t maxBytes)
{
    if (text.getNumBytesAsUTF8() <= maxBytes)
        return text;

    juce::String cut;
    size_t bytes = 0;
    for (auto c : text)
    {
        const auto size = juce::CharPointer_UTF8::getBytesRequiredFor (c);
        if (bytes + size > maxBytes)
            break;
        bytes += size;
        cut += c;
    }
    return cut;
}

juce::String replaceLastCharacter (const juce::String& text)
{
    return text.dropLastCharacters (1) + "_";
}
} // namespace

// Letters and digits of any script, blanks, "-", "." and "_" stay, everything else becomes "_";
// never empty, never a name that a file system reserves (leading ".", trailing "." or blank, a
// device name), and at most 255 bytes together with ".xml".
juce::String sanitisePresetFileName (const juce::String& name)
{
    const auto trimmed = name.trim();
    if (trimmed.isEmpty())
        return "preset";

    juce::String stem;
    for (auto c : trimmed)
        stem += (isLetterOrDigit (c) || c == ' ' || c == '-' || c == '.' || c == '_') ? c : juce::juce_wchar ('_');

    if (stem.startsWithChar ('.'))
        stem = "_" + stem.substring (1);

    const auto base = stem.upToFirstOccurrenceOf (".", false, false);
    if (isWindowsDeviceName (base))
        stem = base + "_" + stem.substring (base.length());

    stem = cutToUtf8Bytes (stem, (size_t) (maxFileNameBytes - presetExtension.length()));

    if (stem.endsWithChar ('.') || stem.endsWithChar (' '))
        stem = replaceLastCharacter (stem);

    return stem;
}

namespace presetfiles
{

namespace
{
bool isRegularFile (const juce::File& file)
{
    std::error_code error;
    return std::filesystem::is_regular_file (std::filesystem::path (file.getFullPathName().toStdString()), error);
}

std::function<void (const juce::File&)>& revealFunction()
{
    static std::function<void (const juce::File&)> function;
    return function;
}

ChooseFileFunction& chooserFunction()
{
    static ChooseFileFunction function;
    return function;
}

void chooseWithSystemDialog (const juce::File& startFolder, std::function<void (const juce::File&)> onChosen)
{
    auto chooser = std::make_shared<juce::FileChooser> ("Load Kestrix preset", startFolder, "*.xml", true);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [chooser, onChosen] (const juce::FileChooser& finished)
                          {
                              onChosen (finished.getResult());
                              // Let go of the chooser only after it has returned from this call.
                              juce::MessageManager::callAsync ([chooser] {});
                          });
}
} // namespace

juce::Result readPresetFile (const juce::File& file, std::unique_ptr<juce::XmlElement>& preset)
{
    preset.reset();

    if (!isRegularFile (file))
        return juce::Result::fail ("Preset not loaded: " + file.getFileName() + " is not a file");

    juce::MemoryBlock data;
    {
        juce::FileInputStream stream (file);
        if (!stream.openedOk())
            return juce::Result::fail ("Preset not loaded: " + file.getFileName() + " cannot be read");
        stream.readIntoMemoryBlock (data, maxPresetFileBytes + 1);
    }

    if (data.getSize() > (size_t) maxPresetFileBytes)
        return juce::Result::fail ("Preset not loaded: " + file.getFileName() + " is too large");

    if (!kestrix::presets::isUtf8Text (static_cast<const char*> (data.getData()), (int) data.getSize()))
        return juce::Result::fail ("Preset not loaded: " + file.getFileName() + " is not a preset");

    const auto text = juce::String::fromUTF8 (static_cast<const char*> (data.getData()), (int) data.getSize());

    // The framework's parser would open whatever a document type declaration names.
    if (text.containsIgnoreCase ("<!DOCTYPE"))
        return juce::Result::fail ("Preset not loaded: " + file.getFileName() + " has a document type declaration");

    auto parsed = juce::XmlDocument (text).getDocumentElement();
    if (parsed == nullptr || !parsed->hasTagName ("PARAMS"))
        return juce::Result::fail ("Preset not loaded: " + file.getFileName() + " is not a preset");

    preset = std::move (parsed);
    return juce::Result::ok();
}

std::unique_ptr<juce::XmlElement> userPresetXml (const juce::XmlElement& state, const juce::String& displayName)
{
    auto preset = std::make_unique<juce::XmlElement> ("PARAMS");
    preset->setAttribute ("displayName", displayName);
    for (const auto* param : state.getChildWithTagNameIterator ("PARAM"))
        preset->addChildElement (new juce::XmlElement (*param));
    return preset;
}

juce::String presetFileText (const juce::XmlElement& preset)
{
    return preset.toString (juce::XmlElement::TextFormat());
}

bool replaceFileAtomically (const juce::File& target, const juce::String& text)
{
    if (target.isDirectory() || !target.getParentDirectory().isDirectory())
        return false;

    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream stream (temporary.getFile());
        if (!stream.openedOk())
            return false;

        stream.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        stream.flush();
        if (stream.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}

juce::Result saveUserPreset (KestrixAudioProcessor& processor, const juce::File& folder, const juce::String& name)
{
    const auto file = folder.getChildFile (sanitisePresetFileName (name) + presetExtension);
    const auto failed = juce::Result::fail ("Preset not saved: " + file.getFullPathName() + " cannot be written");

    if (!folder.createDirectory())
        return failed;

    const auto state = processor.copyStateXml();
    if (state == nullptr)
        return juce::Result::fail ("Preset not saved: the sound could not be read");

    if (!replaceFileAtomically (file, presetFileText (*userPresetXml (*state, name))))
        return failed;

    processor.setPresetNameAndSource (name, "user:" + file.getFullPathName());
    return juce::Result::ok();
}

juce::Result loadUserPreset (KestrixAudioProcessor& processor, const juce::File& file)
{
    std::unique_ptr<juce::XmlElement> preset;
    if (auto read = readPresetFile (file, preset); read.failed())
        return read;

    if (!processor.applyPresetXml (*preset))
        return juce::Result::fail ("Preset not loaded: " + file.getFileName() + " was refused");

    const auto name = preset->hasAttribute ("displayName") ? preset->getStringAttribute ("displayName")
                                                           : file.getFileNameWithoutExtension();
    processor.setPresetNameAndSource (name, "user:" + file.getFullPathName());
    return juce::Result::ok();
}

juce::Result applyFactoryPreset (KestrixAudioProcessor& processor, const kestrix::presets::Catalogue::Entry& entry)
{
    const auto quotedName = juce::String::fromUTF8 ("\xe2\x80\x9c") + entry.displayName + juce::String::fromUTF8 ("\xe2\x80\x9d");
    if (!entry.available)
        return juce::Result::fail ("Preset " + quotedName + " is not available");

    const auto preset = kestrix::presets::getEmbeddedPresetXml (entry.xml.toRawUTF8());
    if (preset == nullptr || !processor.applyPresetXml (*preset))
        return juce::Result::fail ("Preset " + quotedName + " could not be loaded");

    processor.setPresetNameAndSource (entry.displayName, "factory:" + entry.xml);
    return juce::Result::ok();
}

void revealFolder (const juce::File& folder)
{
    if (const auto& reveal = revealFunction())
        reveal (folder);
    else
        folder.revealToUser();
}

void setRevealFunction (std::function<void (const juce::File&)> reveal)
{
    revealFunction() = std::move (reveal);
}

void choosePresetFile (const juce::File& startFolder, std::function<void (const juce::File&)> onChosen)
{
    if (const auto& chooser = chooserFunction())
        chooser (startFolder, std::move (onChosen));
    else
        chooseWithSystemDialog (startFolder, std::move (onChosen));
}

void setFileChooserFunction (ChooseFileFunction chooser)
{
    chooserFunction() = std::move (chooser);
}

} // namespace presetfiles

} // namespace kestrix::ui
