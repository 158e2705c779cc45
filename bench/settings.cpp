// Cost of the settings store on files of many keys: opening it, the first change (which keeps an
// unreadable file aside), a second change (the file is unchanged since the store wrote it, so it
// is not read again) and a change after another process wrote the file (read and merged). A
// file over the size cap is kept aside unread; the largest file that is read in full holds as
// many short keys as fit under the cap. Each step should finish within the bound below, so that
// a damaged or huge file never holds up the window's start.
//
//   kestrix_bench_settings

#include "ui/settings/SettingsStore.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

namespace
{
using kestrix::ui::settings::SettingsStore;

constexpr double boundMs = 1000.0;

struct Case
{
    const char* name;
    int keys;
    int valueBytes;
};

double millisecondsOf (const std::function<void()>& step)
{
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}

// A settings file of `keys` favourites as the framework lays it out, written in one stream.
void writeFileOfKeys (const juce::File& file, const Case& c)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    const auto value = juce::String::repeatedString ("1", c.valueBytes);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PROPERTIES>\r\n";
    for (int i = 0; i < c.keys; ++i)
        out << "  <VALUE name=\"fav_" << juce::String (i).paddedLeft ('0', 6) << ".xml\" val=\"" << value << "\"/>\r\n";
    out << "</PROPERTIES>\r\n";
}

int keysFillingTheCap()
{
    // One line per key: `  <VALUE name="fav_000000.xml" val="1"/>` and CRLF, after a header and the closing tag.
    constexpr int bytesPerKey = 42;
    return (int) ((kestrix::ui::settings::maxSettingsFileBytes - 100) / bytesPerKey);
}

void measure (const juce::File& folder, const Case& c)
{
    const auto file = folder.getChildFile ("Kestrix.settings");
    writeFileOfKeys (file, c);
    const auto fileBytes = file.getSize();

    std::unique_ptr<SettingsStore> store;
    const double open = millisecondsOf ([&]
                                        { store = std::make_unique<SettingsStore> (file); });
    const int keysRead = store->getAllProperties().size();
    const double firstChange = millisecondsOf ([&]
                                               { store->setValue ("displayScale", "1.25"); });
    const double secondChange = millisecondsOf ([&]
                                                { store->setValue ("displayScale", "1.5"); });

    SettingsStore (file).setValue ("fav_from_another_process.xml", "1");
    const double mergedChange = millisecondsOf ([&]
                                                { store->setValue ("showTooltips", "0"); });

    const auto worst = std::max ({ open, firstChange, secondChange, mergedChange });
    std::printf ("  %-34s %9.1f %7d %9.1f %9.1f %9.1f %9.1f  %s\n", c.name, (double) fileBytes / (1024.0 * 1024.0), keysRead,
                 open, firstChange, secondChange, mergedChange, worst <= boundMs ? "within" : "OVER");

    store.reset();
    folder.deleteRecursively();
    folder.createDirectory();
}

// Why the store reads the file itself: the framework's reader searches all the keys it holds for
// each key it reads, so its time grows with the square of the keys.
void compareWithTheFrameworksReader (const juce::File& folder)
{
    const auto file = folder.getChildFile ("Kestrix.settings");
    for (const int keys : { 5000, 20000 })
    {
        writeFileOfKeys (file, { "", keys, 1 });
        juce::PropertiesFile::Options options;
        options.doNotSave = true;
        const double framework = millisecondsOf ([&]
                                                 { juce::PropertiesFile reader (file, options); });
        const double store = millisecondsOf ([&]
                                             { SettingsStore reader (file); });
        std::printf ("  %6d keys: the framework's properties file %8.1f ms, this store %6.1f ms\n", keys, framework, store);
    }
}

} // namespace

int main()
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("kestrix-bench-settings-" + juce::Uuid().toString());
    folder.createDirectory();

    const Case cases[] {
        { "typical (90 keys)", 90, 1 },
        { "keys filling the 4 MB cap", keysFillingTheCap(), 1 },
        { "200,000 keys (over the cap)", 200000, 1 },
        { "200,000 keys of 1 KB (over the cap)", 200000, 1000 },
    };

    std::printf ("settings store, milliseconds per step (bound %.0f ms):\n", boundMs);
    std::printf ("  %-34s %9s %7s %9s %9s %9s %9s\n", "file", "MB", "read", "open", "change", "again", "merged");
    for (const auto& c : cases)
        measure (folder, c);

    std::printf ("opening a file of many keys:\n");
    compareWithTheFrameworksReader (folder);

    folder.deleteRecursively();
    return 0;
}
