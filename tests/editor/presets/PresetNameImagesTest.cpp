// Pictures of the header's preset name for a person to look at: build/test-images/preset-names/.
// A file with an empty display name is named after the file, and the capitals of the name
// cover letters beyond ASCII.

#include "PresetFilesTestSupport.h"

#include "ui/chrome/Header.h"

namespace
{
using presetfilestest::PresetFilesTest;

juce::File imageFolder()
{
    auto folder = juce::File (KESTRIX_TEST_IMAGES_DIR).getChildFile ("preset-names");
    folder.createDirectory();
    return folder;
}

class PresetNameImages : public PresetFilesTest
{
protected:
    // A user file holding the init sound under a display name of its own.
    juce::File userFileNamed (const juce::String& fileName, const juce::String& displayName)
    {
        auto& opened = openEditor();
        EXPECT_TRUE (opened.writeUserPreset (userFolder(), "source"));
        auto xml = juce::XmlDocument::parse (userFolder().getChildFile ("source.xml"));
        xml->setAttribute ("displayName", displayName);
        const auto file = userFolder().getChildFile (fileName);
        EXPECT_TRUE (file.replaceWithText (xml->toString()));
        return file;
    }

    void saveHeaderPicture (const juce::String& name)
    {
        auto& header = editor->getHeader();
        const auto area = editor->getLocalArea (&header, header.getLocalBounds());
        const auto image = editor->createComponentSnapshot (area, true, 1.0f);
        const auto file = imageFolder().getChildFile (name + ".png");
        file.deleteFile();
        juce::FileOutputStream stream (file);
        ASSERT_TRUE (stream.openedOk()) << file.getFullPathName();
        EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
    }
};

TEST_F (PresetNameImages, TheHeaderShowsAFileNameForAnEmptyDisplayNameAndCapitalsOfEveryLetter)
{
    struct Case
    {
        const char* picture;
        juce::String fileName, displayName, shown;
    };
    const Case cases[] {
        { "empty_display_name", juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9 bass.xml"), {}, juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9 bass") },
        { "capitals_beyond_ascii", "lead.xml", juce::String::fromUTF8 ("UTF16 \xc3\xa9t\xc3\xa9 \xc3\xb1"
                                                                       "and\xc3\xba \xce\xbb\xcf\x8d\xcf\x81\xce\xb1 \xd0\xb1\xd0\xb0\xd1\x81"),
          juce::String::fromUTF8 ("UTF16 \xc3\xa9t\xc3\xa9 \xc3\xb1"
                                  "and\xc3\xba \xce\xbb\xcf\x8d\xcf\x81\xce\xb1 \xd0\xb1\xd0\xb0\xd1\x81") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.picture);
        const auto file = userFileNamed (c.fileName, c.displayName);
        // Away from the first factory preset, whose name an empty name used to show.
        editor->loadFactoryPreset (3);
        ASSERT_TRUE (editor->loadUserPresetFile (file)) << notice();
        EXPECT_EQ (editor->getHeader().getPresetNavStrip().getPresetName(), c.shown);
        saveHeaderPicture (c.picture);
    }
}

} // namespace
