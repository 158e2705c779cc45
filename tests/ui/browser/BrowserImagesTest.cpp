/*
 * Paints the preset browser and its detail panel in a series of states and saves each picture
 * through saveImage under its own name; apart from two checks on the preview image, it compares no
 * pixels. Before any view is built, the fixture writes one preview PNG into cwd/presets/previews
 * under `scratch`, so the manifest's glacier.png entry finds a real picture while nowhere.png
 * finds none. States are set by writing to the list's members directly and then asking Impl to
 * refresh the detail, with the mouse used only where hovering is part of the picture.
 */
#include "BrowserTestSupport.h"

namespace
{
using browsertest::mouseAt;
using browsertest::paintToImage;
using browsertest::saveImage;
using kestrix::ui::views::BrowseView;

// Five entries, one for each detail state: a flagship with a long description, one whose file is
// not in the program, three signature pairs, six pairs with a preview that exists, and a preview
// that does not.
const char* const pictureCategories =
    "<category id=\"show\" name=\"BASS \xc2\xb7 SHOWCASE\">"
    "<preset xml=\"reese_classic.xml\" displayName=\"reese classic\" flagship=\"true\">"
    "<description>The drum and bass reese: two saws beating slowly, dark and wide at the top, mono below \xc2\xb7 reese beat 0.9 Hz and half spread on a ladder with a slow LFO, sub after the filter</description></preset>"
    "<preset xml=\"not_shipped.xml\" displayName=\"lost patch\"><description>An entry whose file is not in the program</description></preset>"
    "<preset xml=\"init_sub.xml\" displayName=\"three pairs\"><description>A deep sine sub</description>"
    "<signature><pair label=\"Osc\" value=\"sine\"/><pair label=\"Filter\" value=\"ladder 260 Hz\"/><pair label=\"Drive\" value=\"soft\"/></signature></preset>"
    "<preset xml=\"dub_glacier.xml\" displayName=\"six pairs\"><description>Deep, clean dub sub with a cold edge and a dark echo</description>"
    "<signature><pair label=\"Osc\" value=\"sine\"/><pair label=\"Filter\" value=\"ladder\"/><pair label=\"Drive\" value=\"diode\"/>"
    "<pair label=\"Mod\" value=\"lfo 1 to cutoff\"/><pair label=\"Fx\" value=\"ping-pong delay\"/><pair label=\"Range\" value=\"C0 to C2\"/></signature>"
    "<preview src=\"glacier.png\"/></preset>"
    "<preset xml=\"init_clean.xml\" displayName=\"missing preview\"><description>A plain sine</description><preview src=\"nowhere.png\"/></preset>"
    "</category>";

class BrowserImagesTest : public browsertest::IsolatedStoreTest
{
protected:
    BrowserImagesTest()
    {
        const auto previews = scratch.get().getChildFile ("cwd/presets/previews");
        previews.createDirectory();
        writePreview (previews.getChildFile ("glacier.png"));
    }

    static void writePreview (const juce::File& file)
    {
        juce::Image image (juce::Image::ARGB, 600, 160, true);
        juce::Graphics g (image);
        juce::Path wave;
        for (int x = 0; x < 600; ++x)
        {
            // A sine damped by exp(-x / 400), centred on y = 80 of the 160 px image: it swings 60
            // px at x = 0, and the swing shrinks to 60 * e^-1.5, about 13 px, at x = 600.
            const auto y = 80.0f - 60.0f * std::sin ((float) x * 0.05f) * std::exp (-(float) x / 400.0f);
            if (x == 0)
                wave.startNewSubPath (0.0f, y);
            else
                wave.lineTo ((float) x, y);
        }
        g.setColour (juce::Colour (0xff7fd4ff));
        g.strokePath (wave, juce::PathStrokeType (3.0f));
        // The stream flushes and closes the file when it goes out of scope at the end of this
        // helper, before any view reads it.
        juce::FileOutputStream stream (file);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
    }

    std::unique_ptr<BrowseView> makeView (const kestrix::presets::Catalogue& catalogue)
    {
        auto view = std::make_unique<BrowseView> (processor, catalogue);
        view->setSize (1284, 828);
        return view;
    }

    // Sets selectedRow directly and calls updateDetail, so the detail changes without a mouse
    // event; a name that is not in the rows fails the test.
    void showEntry (BrowseView& view, const juce::String& name)
    {
        auto& list = view.getImpl().getList();
        for (size_t i = 0; i < list.rows.size(); ++i)
            if (list.rows[i]->displayName == name)
            {
                list.selectedRow = (int) i;
                view.getImpl().updateDetail();
                return;
            }
        FAIL() << "no row " << name;
    }

    void saveDetail (BrowseView& view, const juce::String& name)
    {
        saveImage (paintToImage (view.getImpl().getDetail()), "browser_detail_" + name);
    }

    KestrixAudioProcessor processor;
};

TEST_F (BrowserImagesTest, FactoryBrowserOpensOnAll)
{
    // Built without manifest text, unlike the catalogue in the other test.
    const kestrix::presets::Catalogue catalogue;
    auto view = makeView (catalogue);
    saveImage (paintToImage (*view), "browser_factory_all");

    auto& list = view->getImpl().getList();
    list.scrollOffset = 140; // a row cut by the search bar and one by the bottom margin
    // The audition mark on row 3, the hover over row 2's audition point and the set star are all
    // forced at once, so that a single picture shows them together.
    list.auditionRow = 3;
    list.mouseMove (mouseAt (list, { 500, list.rowTop (2) + 40 }));
    view->getImpl().getDetail().getStar().setToggleState (true, juce::dontSendNotification);
    saveImage (paintToImage (*view), "browser_factory_scrolled_audition_hover");

    browsertest::typeSearch (list, "no such preset");
    saveImage (paintToImage (*view), "browser_factory_empty_search");
}

TEST_F (BrowserImagesTest, DetailPanelInEachState)
{
    const auto catalogue = browsertest::catalogueFromText (browsertest::manifestOf (juce::String::fromUTF8 (pictureCategories)));
    auto view = makeView (catalogue);
    auto& impl = view->getImpl();

    showEntry (*view, "reese classic");
    saveDetail (*view, "flagship");

    showEntry (*view, "lost patch");
    saveDetail (*view, "unavailable");

    // The load of "lost patch" fails and leaves its notice in the detail, which both the detail
    // picture and the whole-view picture then show.
    impl.loadAndClose (impl.getList().selectedRow);
    saveDetail (*view, "notice");
    saveImage (paintToImage (*view), "browser_failed_load_notice");

    showEntry (*view, "three pairs");
    saveDetail (*view, "three_pairs");

    showEntry (*view, "six pairs");
    // The preview must have been read from the file the fixture wrote, or the picture would show
    // no preview.
    ASSERT_TRUE (impl.getDetail().getPreview().isValid());
    saveDetail (*view, "six_pairs_preview");

    showEntry (*view, "missing preview");
    EXPECT_FALSE (impl.getDetail().getPreview().isValid());
    saveDetail (*view, "no_preview");

    // A search with no match leaves nothing selected, which is the state of the last picture.
    browsertest::typeSearch (impl.getList(), "zzz");
    saveDetail (*view, "no_selection");
}

} // namespace
