/*
 * Turns preset names into safe file names, reads and writes user preset XML files, and applies
 * user and factory presets to a processor. A save goes from the processor's state through
 * userPresetXml and presetFileText into one whole-file write; a load goes from readPresetFile
 * through applyPresetXml. Both then set the processor's name and "user:" source and record the
 * file's stamp in a process-wide map keyed by processor address, which changedOnDisk later
 * compares against. That map is shared between threads under one mutex. Dialog, chooser and reveal
 * behaviour sits in static function slots that tests can fill and an empty function clears.
 */
#include "editor/UserPresetFiles.h"

#include "editor/Editor.h"

#include "presets/EmbeddedResources.h"
#include "presets/GuardedXmlReader.h"
#include "processor/KestrixAudioProcessor.h"
#include "ui/files/RegularFileReader.h"
#include "ui/files/WholeFileWriter.h"
#include "ui/settings/SettingsFile.h"

#include <map>
#include <mutex>

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
#include <locale.h>
#include <wctype.h>
#endif

namespace kestrix::ui
{

namespace
{
// The saved name, extension included, is kept at or under this many UTF-8 bytes.
constexpr int maxFileNameBytes = 255;
const juce::String presetExtension (".xml");
// Sources written by save and load are this prefix followed by the full path; sourceFileIn and
// rememberRestoredPreset parse that form back.
constexpr const char* userSourcePrefix = "user:";

// The stem leaves room for the extension; the save's temporary file has a short name of its own.
const size_t maxStemBytes = maxFileNameBytes - presetExtension.getNumBytesAsUTF8();

// Unicode letters and digits, whatever locale the process runs in: the framework's own test
// uses the C library's current locale, which is "C" in our program and knows only ASCII.
bool isLetterOrDigit (juce::juce_wchar c)
{
    // ASCII is decided here without any locale, so only ASCII letters and digits pass; for example
    // "!" or "/" later becomes "_".
    if (c < 0x80)
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
    // Created once for the whole process; if "C.UTF-8" cannot be made, newlocale gives null and
    // the framework's test below is used instead.
    static const locale_t unicodeLocale = newlocale (LC_CTYPE_MASK, "C.UTF-8", (locale_t) nullptr);
    if (unicodeLocale != (locale_t) nullptr)
        return iswalnum_l ((wint_t) c, unicodeLocale) != 0;
#endif

    // Reached on other platforms, or when the UTF-8 locale is missing.
    return juce::CharacterFunctions::isLetterOrDigit (c);
}

// Gets the part of the stem before its first "."; "COM0" and "COM10" are not matched, while "com3"
// is, because the prefix test ignores case.
bool isWindowsDeviceName (const juce::String& base)
{
    // The second argument makes the match ignore case, so "nul" counts as well.
    static const juce::StringArray plain { "CON", "PRN", "AUX", "NUL" };
    if (plain.contains (base, true))
        return true;

    return base.length() == 4 && (base.startsWithIgnoreCase ("COM") || base.startsWithIgnoreCase ("LPT")) && base[3] >= '1' && base[3] <= '9';
}

// The longest start of the text that takes at most maxBytes in UTF-8, cut between characters.
juce::String cutToUtf8Bytes (const juce::String& text, size_t maxBytes)
{
    // Text that already fits is returned unchanged, without being rebuilt.
    if (text.getNumBytesAsUTF8() <= maxBytes)
        return text;

    juce::String cut;
    size_t bytes = 0;
    // Iterating a String yields whole code points, so a cut never splits a multi-byte sequence.
    // For example, with maxBytes 5, "ab€c" keeps a (1), b (2) and € (5), then stops at c, which
    // would make 6. The loop stops at the first character that does not fit, so the result stays a
    // prefix.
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

// A trailing "." or blank is one byte, and so is "_", so the stem keeps its byte length and stays
// within maxStemBytes.
juce::String replaceLastCharacter (const juce::String& text)
{
    return text.dropLastCharacters (1) + "_";
}
} // namespace

// Letters and digits of any script, blanks, "-", "." and "_" stay, everything else becomes "_";
// never empty, never a name that a file system reserves (leading ".", trailing "." or blank, a
// device name), and short enough that the name with ".xml" fits in 255 bytes.
juce::String sanitisePresetFileName (const juce::String& name)
{
    // Blanks at either end never reach the stem, and a name that is all blanks becomes "preset".
    const auto trimmed = name.trim();
    if (trimmed.isEmpty())
        return "preset";

    juce::String stem;
    // Each character that is not allowed becomes one "_"; for example "My/Bass:1" becomes
    // "My_Bass_1".
    for (auto c : trimmed)
        stem += (isLetterOrDigit (c) || c == ' ' || c == '-' || c == '.' || c == '_') ? c : juce::juce_wchar ('_');

    // The leading dot is replaced rather than removed, so the name keeps its length.
    if (stem.startsWithChar ('.'))
        stem = "_" + stem.substring (1);

    // "con.backup" gives the base "con" and so becomes "con_.backup"; the name before any
    // extension is what the device test sees.
    const auto base = stem.upToFirstOccurrenceOf (".", false, false);
    if (isWindowsDeviceName (base))
        stem = base + "_" + stem.substring (base.length());

    // The cut comes after the insertions above, since adding "_" can push the stem past the limit.
    stem = cutToUtf8Bytes (stem, maxStemBytes);

    // This is checked after the cut, because cutting can leave a dot or blank at the end. Only the
    // last character is replaced, so "x ." becomes "x _".
    if (stem.endsWithChar ('.') || stem.endsWithChar (' '))
        stem = replaceLastCharacter (stem);

    return stem;
}

namespace presetfiles
{

namespace
{
// Function-local statics, created on first use. An empty function means the default behaviour is
// used.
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

NameQuestionFunction& storedNameQuestion()
{
    static NameQuestionFunction function;
    return function;
}

ReplaceQuestionFunction& storedReplaceQuestion()
{
    static ReplaceQuestionFunction function;
    return function;
}

// Wraps the text in the pair of marks spelled as UTF-8 bytes; every message that names a file or
// preset uses it.
juce::String quoted (const juce::String& text)
{
    return juce::String::fromUTF8 ("\xe2\x80\x9c") + text + juce::String::fromUTF8 ("\xe2\x80\x9d");
}

// The user preset file each processor last loaded or saved, as it was on disk then: two
// instances with one preset open each know when the other one saved over it. Kept beside the
// processor rather than in its editor, which a host closes and opens again. An entry outlives its
// processor: a later one made at the same address meets it only for the same file, whose stamp
// still tells whether that file changed.
struct FileOnDisk
{
    juce::File file;
    // Taken when the file was remembered; changedOnDisk compares a fresh stamp with it.
    settings::FileStamp stamp;
};

// A host may restore a state on a thread of its own while the editor saves: the entries are
// only touched under this lock.
std::mutex filesOnDiskLock;

// Callers must hold filesOnDiskLock while using this map.
std::map<const KestrixAudioProcessor*, FileOnDisk>& filesOnDisk()
{
    static std::map<const KestrixAudioProcessor*, FileOnDisk> known;
    return known;
}

// The stamp is read before the lock is taken, so no file-system call runs while the lock is held.
// operator[] replaces any earlier entry for this processor.
void rememberOnDisk (const KestrixAudioProcessor& processor, const juce::File& file)
{
    const auto stamp = settings::stampOf (file);
    const std::lock_guard<std::mutex> lock (filesOnDiskLock);
    filesOnDisk()[&processor] = { file, stamp };
}

void forgetOnDisk (const KestrixAudioProcessor& processor)
{
    const std::lock_guard<std::mutex> lock (filesOnDiskLock);
    filesOnDisk().erase (&processor);
}

// Returns a copy, so the caller can use it after the lock is released.
std::optional<FileOnDisk> knownOnDisk (const KestrixAudioProcessor& processor)
{
    const std::lock_guard<std::mutex> lock (filesOnDiskLock);
    const auto& known = filesOnDisk();
    if (const auto entry = known.find (&processor); entry != known.end())
        return entry->second;
    return std::nullopt;
}

juce::Result saveFailure (const juce::String& reason, const juce::File& file)
{
    return juce::Result::fail ("Preset not saved: " + reason + " (" + file.getFileName() + ")");
}

// A new chooser replaces the one the keeper held before, and it stays alive in the keeper while
// the asynchronous dialog is open.
void chooseWithSystemDialog (const juce::File& startFolder, std::unique_ptr<juce::FileChooser>& keeper, std::function<void (const juce::File&)> onChosen)
{
    keeper = std::make_unique<juce::FileChooser> ("Load Kestrix preset", startFolder, "*.xml", true);
    keeper->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                         [onChosen] (const juce::FileChooser& finished)
                         { onChosen (finished.getResult()); });
}
} // namespace

// The output is cleared first, so every failure below leaves it null.
juce::Result readPresetFile (const juce::File& file, std::unique_ptr<juce::XmlElement>& preset)
{
    preset.reset();

    const auto read = files::readRegularFile (file, maxPresetFileBytes);
    if (!read.wasRead())
        return juce::Result::fail ("Preset not loaded: " + file.getFileName() + " " + files::describeFailure (read.outcome));

    auto parsed = kestrix::presets::parseGuardedXmlFile (read.bytes);
    // A non-empty description means the guarded parser refused the bytes, for size, encoding, a
    // type declaration or nesting.
    if (const auto why = kestrix::presets::describeRefusal (parsed.refusal); why.isNotEmpty())
        return juce::Result::fail ("Preset not loaded: " + file.getFileName() + " " + why);

    // A parse can also give no document without any refusal; both that case and a wrong root fail
    // here.
    if (parsed.document == nullptr || !parsed.document->hasTagName ("PARAMS"))
        return juce::Result::fail ("Preset not loaded: " + file.getFileName() + " is not a preset");

    preset = std::move (parsed.document);
    return juce::Result::ok();
}

// Each PARAM is deep-copied, so the preset does not share elements with the state it was taken
// from.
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

// For example, "My/Bass" in the folder gives "My_Bass.xml".
juce::File presetFileNamed (const juce::File& folder, const juce::String& name)
{
    return folder.getChildFile (sanitisePresetFileName (name) + presetExtension);
}

// Only a "user:" source with an absolute path whose parent is exactly this folder is accepted.
// "user:/p/Presets/A.xml" with the folder "/p/Presets" gives that file; a file in a subfolder, or
// "factory:A.xml", gives an empty file.
juce::File sourceFileIn (const juce::File& folder, const juce::String& source)
{
    if (!source.startsWith (userSourcePrefix))
        return {};

    const auto path = source.substring (juce::String (userSourcePrefix).length());
    if (!juce::File::isAbsolutePath (path))
        return {};

    const juce::File file (path);
    return file.getParentDirectory() == folder ? file : juce::File();
}

// Each failure returns before the processor is touched, so the name and source change only after
// the write has succeeded.
juce::Result saveUserPreset (KestrixAudioProcessor& processor, const juce::File& file, const juce::String& name)
{
    if (file.getParentDirectory().createDirectory().failed())
        return saveFailure ("its folder cannot be created", file);

    const auto state = processor.copyStateXml();
    if (state == nullptr)
        return saveFailure ("the sound could not be read", file);

    if (const auto written = files::replaceFileWhole (file, presetFileText (*userPresetXml (*state, name))); written.failed())
        return saveFailure (written.getErrorMessage(), file);

    processor.setPresetNameAndSource (name, userSourcePrefix + file.getFullPathName());
    // Remembered after the write, so the stamp is that of the file just written, and changedOnDisk
    // stays false for it until the file changes again.
    rememberOnDisk (processor, file);
    return juce::Result::ok();
}

// Leftover temporaries are only cleaned when the folder exists or could be created.
void openUserFolder (const juce::File& folder)
{
    if (folder.createDirectory().failed())
        return;

    files::removeLeftoverTemporaries (folder);
}

juce::String replaceQuestion (const juce::File& existing)
{
    return "A preset file named " + quoted (existing.getFileName()) + " exists. Replace it?";
}

juce::String changedOnDiskQuestion (const juce::File& file)
{
    return quoted (file.getFileName()) + " changed on disk since it was loaded. Replace it?";
}

// A file other than the remembered one, or nothing remembered at all, is never reported as
// changed.
bool changedOnDisk (const KestrixAudioProcessor& processor, const juce::File& file)
{
    const auto known = knownOnDisk (processor);
    if (!known.has_value() || known->file != file)
        return false;

    // A file deleted since holds nothing that the save could overwrite.
    const auto now = settings::stampOf (file);
    return now.exists && now != known->stamp;
}

// The path is taken after the first "user:"; the startsWith test requires that prefix to be at the
// very start, so "factory:user:/x" forgets instead of remembering.
void rememberRestoredPreset (KestrixAudioProcessor& processor)
{
    const auto source = processor.getPresetSource();
    const auto path = source.fromFirstOccurrenceOf (userSourcePrefix, false, false);
    if (source.startsWith (userSourcePrefix) && juce::File::isAbsolutePath (path))
        rememberOnDisk (processor, juce::File (path));
    else
        forgetOnDisk (processor);
}

juce::String userPresetName (const juce::XmlElement& preset, const juce::File& file)
{
    const auto displayName = preset.getStringAttribute ("displayName");
    return displayName.isNotEmpty() ? displayName : file.getFileNameWithoutExtension();
}

// Read, apply, then name and stamp: a failed read or a refused apply returns before anything is
// recorded.
juce::Result loadUserPreset (KestrixAudioProcessor& processor, const juce::File& file)
{
    std::unique_ptr<juce::XmlElement> preset;
    if (auto read = readPresetFile (file, preset); read.failed())
        return read;

    if (!processor.applyPresetXml (*preset))
        return juce::Result::fail ("Preset not loaded: " + file.getFileName() + " was refused");

    processor.setPresetNameAndSource (userPresetName (*preset, file), userSourcePrefix + file.getFullPathName());
    rememberOnDisk (processor, file);
    return juce::Result::ok();
}

juce::Result applyFactoryPreset (KestrixAudioProcessor& processor, const kestrix::presets::Catalogue::Entry& entry)
{
    const auto quotedName = quoted (entry.displayName);
    if (!entry.available)
        return juce::Result::fail ("Preset " + quotedName + " is not available");

    // entry.xml names the embedded resource; a null result means that resource is not embedded.
    const auto preset = kestrix::presets::getEmbeddedPresetXml (entry.xml.toRawUTF8());
    if (preset == nullptr || !processor.applyPresetXml (*preset))
        return juce::Result::fail ("Preset " + quotedName + " could not be loaded");

    processor.setPresetNameAndSource (entry.displayName, "factory:" + entry.xml);
    return juce::Result::ok();
}

// A reveal function set through setRevealFunction takes precedence over the system browser.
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

// A replacement chooser receives no keeper; only the system dialog is held in it.
void choosePresetFile (const juce::File& startFolder, std::unique_ptr<juce::FileChooser>& keeper, std::function<void (const juce::File&)> onChosen)
{
    if (const auto& chooser = chooserFunction())
        chooser (startFolder, std::move (onChosen));
    else
        chooseWithSystemDialog (startFolder, keeper, std::move (onChosen));
}

void setFileChooserFunction (ChooseFileFunction chooser)
{
    chooserFunction() = std::move (chooser);
}

void setNameQuestionFunction (NameQuestionFunction ask)
{
    storedNameQuestion() = std::move (ask);
}

void setReplaceQuestionFunction (ReplaceQuestionFunction ask)
{
    storedReplaceQuestion() = std::move (ask);
}

const NameQuestionFunction& nameQuestionFunction()
{
    return storedNameQuestion();
}

const ReplaceQuestionFunction& replaceQuestionFunction()
{
    return storedReplaceQuestion();
}

} // namespace presetfiles

} // namespace kestrix::ui
