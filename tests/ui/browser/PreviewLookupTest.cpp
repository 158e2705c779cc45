/*
 * Checks where preview images are looked for and which files may be decoded. findPreviewFile gets
 * two start points, a working folder and a program file; the tests expect it to find a
 * presets/previews folder above either one and to refuse names that reach outside that folder.
 * loadPreviewImage should turn away oversized, non-image, missing and pipe files with an invalid
 * image. imageSizeFromHeader reads the size from raw header bytes. Each fixture builds its tree
 * inside its own scratch folder.
 */
#include "BrowserTestSupport.h"

#include "ui/browser/PreviewLookup.h"

#include "support/NamedPipe.h"

namespace
{
using namespace kestrix::ui::views;

class PreviewLookupTest : public ::testing::Test
{
protected:
    PreviewLookupTest()
    {
        // The working folder sits two levels below project, so project/presets/previews is reached
        // only by walking up from it.
        starts.workingFolder = root().getChildFile ("project/build/run");
        starts.workingFolder.createDirectory();
        // The program file only needs to exist; install/presets/previews lies above its bin
        // folder.
        starts.programFile = root().getChildFile ("install/bin/kestrix");
        starts.programFile.create();
        previews = root().getChildFile ("project/presets/previews");
        previews.createDirectory();
    }

    juce::File root() const { return scratch.get(); }

    // The ASSERT here returns from this helper only, so a failed write is reported but the calling
    // test carries on.
    static void writePng (const juce::File& file, int width, int height)
    {
        juce::Image image (juce::Image::RGB, width, height, true);
        juce::Graphics (image).fillAll (juce::Colours::orange);
        file.deleteFile();
        juce::FileOutputStream stream (file);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
    }

    browsertest::ScratchFolder scratch;
    PreviewSearchStarts starts;
    juce::File previews;
};

TEST_F (PreviewLookupTest, FindsPlainNamesAboveTheWorkingFolderAndTheProgram)
{
    writePng (previews.getChildFile ("wave.png"), 40, 20);
    EXPECT_EQ (findPreviewFile ("wave.png", starts), previews.getChildFile ("wave.png"));

    const auto besideProgram = root().getChildFile ("install/presets/previews");
    besideProgram.createDirectory();
    writePng (besideProgram.getChildFile ("other.png"), 10, 10);
    EXPECT_EQ (findPreviewFile ("other.png", starts), besideProgram.getChildFile ("other.png"));

    EXPECT_EQ (findPreviewFile ("absent.png", starts), juce::File());
}

TEST_F (PreviewLookupTest, RefusesNamesAndLinksThatLeaveThePreviewFolder)
{
    writePng (root().getChildFile ("project/presets/secret.png"), 10, 10);
    writePng (previews.getChildFile ("ok.png"), 10, 10);
    ASSERT_TRUE (previews.getChildFile ("sub").createDirectory());
    writePng (previews.getChildFile ("sub/inner.png"), 10, 10);
    ASSERT_TRUE (root().getChildFile ("project/presets/secret.png").createSymbolicLink (previews.getChildFile ("link.png"), true));
    ASSERT_TRUE (previews.getChildFile ("ok.png").createSymbolicLink (previews.getChildFile ("inside-link.png"), true));

    // A ".." part is refused even when it resolves back inside, as sub/../ok.png does.
    // Backslashes, absolute paths and a link whose target lies outside are refused too. A link to
    // a file inside is accepted.
    const std::pair<juce::String, bool> cases[] = {
        { "", false },
        { "ok.png", true },
        { "sub/inner.png", true },
        { "inside-link.png", true },
        { "../secret.png", false },
        { "sub/../ok.png", false },
        { "..\\secret.png", false },
        { previews.getChildFile ("ok.png").getFullPathName(), false },
        { "link.png", false },
    };

    for (const auto& [source, found] : cases)
        EXPECT_EQ (findPreviewFile (source, starts) != juce::File(), found) << source;
}

TEST_F (PreviewLookupTest, DecodesOnlyImagesWithinTheCaps)
{
    writePng (previews.getChildFile ("small.png"), 300, 80);
    EXPECT_EQ (loadPreviewImage (previews.getChildFile ("small.png")).getWidth(), 300);

    // A long thin image is refused on its width alone, however few pixels it has.
    writePng (previews.getChildFile ("huge.png"), 5000, 4);
    EXPECT_FALSE (loadPreviewImage (previews.getChildFile ("huge.png")).isValid());

    writePng (previews.getChildFile ("square.png"), 2100, 2100); // each side fine, too many pixels
    EXPECT_FALSE (loadPreviewImage (previews.getChildFile ("square.png")).isValid());

    const auto text = previews.getChildFile ("notes.png");
    ASSERT_TRUE (text.replaceWithText ("not an image at all"));
    EXPECT_FALSE (loadPreviewImage (text).isValid());

    // One byte over maxPreviewFileBytes is enough to refuse the file, whatever it holds.
    const auto big = previews.getChildFile ("big.png");
    {
        juce::FileOutputStream stream (big);
        juce::MemoryBlock zeros ((size_t) maxPreviewFileBytes + 1, true);
        stream.write (zeros.getData(), zeros.getSize());
    }
    EXPECT_FALSE (loadPreviewImage (big).isValid());

    EXPECT_FALSE (loadPreviewImage (previews.getChildFile ("absent.png")).isValid());

    // A named pipe under a preview's name would keep the browser waiting for a writer.
    const testsupport::NamedPipe pipe (previews.getChildFile ("pipe.png"));
    ASSERT_TRUE (pipe.exists());
    EXPECT_TRUE (pipe.readsWithoutWaiting ([&pipe]
                                           { EXPECT_FALSE (loadPreviewImage (pipe.file).isValid()); }));
}

TEST (ImageHeaderSize, ReadsPngGifAndJpegHeaders)
{
    // GIF stores width and height as little-endian 16-bit values after the six signature bytes:
    // 0x2c, 0x01 gives 300 and 0x10, 0x00 gives 16.
    const juce::uint8 gif[] = { 'G', 'I', 'F', '8', '9', 'a', 0x2c, 0x01, 0x10, 0x00 };
    EXPECT_EQ (imageSizeFromHeader (gif, sizeof (gif)), juce::Point<int> (300, 16));

    // The JPEG and PNG are encoded in memory from the same 123 by 45 image, so only the header
    // parsing is under test.
    juce::Image image (juce::Image::RGB, 123, 45, true);
    juce::MemoryOutputStream jpeg;
    ASSERT_TRUE (juce::JPEGImageFormat().writeImageToStream (image, jpeg));
    EXPECT_EQ (imageSizeFromHeader (jpeg.getData(), jpeg.getDataSize()), juce::Point<int> (123, 45));

    juce::MemoryOutputStream png;
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, png));
    EXPECT_EQ (imageSizeFromHeader (png.getData(), png.getDataSize()), juce::Point<int> (123, 45));

    // These bytes match no image signature, so no size comes back.
    const char text[] = "hello";
    EXPECT_FALSE (imageSizeFromHeader (text, sizeof (text)).has_value());
}

} // namespace
