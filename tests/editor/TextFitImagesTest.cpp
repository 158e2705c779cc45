// Pictures of the places where texts used to be cut, at the smallest and largest scale steps,
// for a person to look at (build/test-images/text-fit/), each checked for the texts it must show.

#include "EditorTestSupport.h"

#include "support/ComponentSearch.h"
#include "support/PaintedInk.h"

#include "editor/cards/OscCard.h"
#include "editor/cards/VoiceFilterPanel.h"
#include "widgets/BypassablePanel.h"

#include <cmath>

using editortest::EditorFixture;
using kestrix::ui::Editor;
using View = Editor::View;

namespace
{

// Called for each picture. createDirectory's result is not checked here; savePicture's openedOk
// check reports a folder that could not be made.
juce::File imageFolder()
{
    auto folder = juce::File (KESTRIX_TEST_IMAGES_DIR).getChildFile ("text-fit");
    folder.createDirectory();
    return folder;
}

using testsupport::findFirst;

// Converts a plain value into the 0..1 range the host call expects. ASSERT_NE in a void helper
// only returns from the helper, so the calling test goes on.
void setParameter (KestrixAudioProcessor& processor, const juce::String& id, float plainValue)
{
    auto* parameter = processor.parameters.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

// Fixture that saves PNG pictures named by scale and measures text contrast inside them.
class TextFitImages : public EditorFixture
{
protected:
    // Paints the editor and saves the part that a component covers.
    juce::Image savePicture (juce::Component& component, const juce::String& name)
    {
        const auto area = editor->getLocalArea (&component, component.getLocalBounds());
        EXPECT_FALSE (area.isEmpty()) << name;
        const auto image = editor->createComponentSnapshot (area, true, 1.0f);
        // The name carries the scale as a percentage. At 0.75 the strip saves as
        // preset-strip-long-dirty-name-75.png; at 1.5 it saves as ...-150.png.
        const auto file = imageFolder().getChildFile (name + "-" + juce::String (juce::roundToInt (editor->getDisplayScale() * 100.0f)) + ".png");
        file.deleteFile();
        juce::FileOutputStream stream (file);
        EXPECT_TRUE (stream.openedOk()) << file.getFullPathName();
        EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
        return image;
    }

    // A box of a part of the pictured component, in the picture's pixels.
    juce::Rectangle<int> inPicture (juce::Component& pictured, juce::Component& part, juce::Rectangle<int> box) const
    {
        // Both areas are in editor coordinates, and subtracting the pictured component's top-left
        // moves the box into the picture. For example, a part at (130, 40) in a component pictured
        // from (100, 30) lands at (30, 10).
        return editor->getLocalArea (&part, box) - editor->getLocalArea (&pictured, pictured.getLocalBounds()).getPosition();
    }

    // Where a title's own text is drawn: from its left edge, as wide as the text, over its ground;
    // the status text at its right lies outside.
    static juce::Rectangle<int> titleGlyphs (const dovrel::widgets::SectionTitle& title)
    {
        // The width is the role font's width of the role text, rounded up and capped at the
        // title's width, so the box never reaches past the title.
        const auto role = title.getTitleRole();
        const auto width = dovrel::widgets::roleFont (role).getStringWidthFloat (dovrel::widgets::roleText (role, title.getTitle()));
        return title.getLocalBounds().withWidth (juce::jmin (title.getWidth(), (int) std::ceil (width)));
    }

    // The strongest ink of a box against the colour at its top-left corner.
    static float inkContrast (const juce::Image& image, juce::Rectangle<int> box)
    {
        // The top-left pixel stands for the ground, so each box must start on background, not on a
        // glyph.
        return paintedink::inkContrast (image, box, image.getPixelAt (box.getX(), box.getY()));
    }
};

} // namespace

TEST_F (TextFitImages, PaintsThePlacesThatHoldLongTextsAtTheSmallestAndLargestScale)
{
    auto& opened = openEditor();
    // A long name marked dirty forces the strip to shorten the name and show the mark beside the
    // counter.
    processor.setPresetName ("Midnight Reese Cathedral Extended Version 2");
    processor.presetDirty = true;
    // LFO 1 into oscillator 1's level at +100 %.
    setParameter (processor, "mod2Source", 5.0f);
    setParameter (processor, "mod2Dest", 8.0f);
    setParameter (processor, "mod2Amount", 1.0f);
    // Lets queued parameter changes reach the editor before the badge and preset display are
    // refreshed by hand below.
    editortest::runMessageLoop (5);

    auto* oscCard = findFirst<kestrix::ui::widgets::OscCard> (opened);
    auto* filterPanel = findFirst<kestrix::ui::widgets::VoiceFilterPanel> (opened);
    ASSERT_NE (oscCard, nullptr);
    ASSERT_NE (filterPanel, nullptr);
    oscCard->refreshModulationBadge();
    opened.refreshPresetDisplay();
    // Called directly so timer-driven updates happen now rather than after a wait.
    opened.timerCallback();
    ASSERT_TRUE (oscCard->getBadge().isVisible());

    // The smallest and largest scale steps. Each pass sets the scale and returns to the canvas
    // before taking pictures.
    for (const auto scale : { 0.75f, 1.5f })
    {
        opened.setDisplayScale (scale);
        opened.showView (View::Canvas);
        SCOPED_TRACE (scale);
        auto& strip = opened.getHeader().getPresetNavStrip();
        const auto stripImage = savePicture (strip, "preset-strip-long-dirty-name");
        const auto boxes = strip.getTextBoxes();
        EXPECT_TRUE (boxes.nameShortened);
        // The name must be shortened, and the shortened name, dirty mark and counter must each
        // reach 3:1 contrast against the strip's ground.
        for (const auto& box : { boxes.name, boxes.mark, boxes.counter })
            EXPECT_GE (inkContrast (stripImage, inPicture (strip, strip, box)), 3.0f) << "the shortened name, the dirty mark and the counter all read";

        const auto cardImage = savePicture (*oscCard, "osc-card-badge-plus-100");
        auto& badge = oscCard->getBadge();
        EXPECT_TRUE (oscCard->getLocalBounds().contains (badge.getBounds())) << "the badge sits whole on its card";
        EXPECT_GE (inkContrast (cardImage, inPicture (*oscCard, badge, badge.getLocalBounds())), 3.0f) << "the badge's amount reads";

        auto& response = filterPanel->getResponseStrip();
        const auto responseImage = savePicture (response, "filter-response-cutoff-20k");
        // A 15 × 15 box centred on the cutoff handle, which the messages expect at 20 kHz.
        const auto handle = juce::Rectangle<int> (15, 15).withCentre (response.cutoffHandlePosition().roundToInt());
        EXPECT_GE (inkContrast (responseImage, inPicture (response, response, handle)), 3.0f) << "the cutoff handle shows at 20 kHz";

        opened.showView (View::Fx);
        auto& fx = opened.getFxSlideOut();
        const auto fxImage = savePicture (fx, "fx-slide-out");
        EXPECT_GE (inkContrast (fxImage, inPicture (fx, fx.getTitleLabel(), fx.getTitleLabel().getLocalBounds())), 3.0f) << "the title reads";
        // Each fx card must be a BypassablePanel so its title can be measured. Only the glyph box
        // is checked, which leaves the status text out.
        const std::array<juce::Component*, 6> cards { &fx.getMultibandDriveCard(), &fx.getModFxCard(), &fx.getPostEqCard(),
                                                      &fx.getDelayCard(), &fx.getReverbCard(), &fx.getBitCrushCard() };
        for (auto* card : cards)
        {
            auto* panel = dynamic_cast<dovrel::widgets::BypassablePanel*> (card);
            ASSERT_NE (panel, nullptr);
            auto& title = panel->getTitle();
            EXPECT_GE (inkContrast (fxImage, inPicture (fx, title, titleGlyphs (title))), 3.0f) << title.getTitle() << ": the card's title reads";
        }

        opened.showView (View::Play);
        auto& keyboard = opened.getPlayOverlay().getKeyboard();
        // The keyboard is pictured in two built-in themes.
        for (const auto* theme : { "dark", "ambrelEraDay" })
        {
            opened.chooseBuiltInTheme (theme);
            // One octave label is checked per 12 notes from the lowest key, with a threshold of 2
            // rather than 3.
            const auto keyboardImage = savePicture (keyboard, juce::String ("keyboard-") + theme);
            // Their contrast is measured at twice the size, where the strokes cover whole pixels.
            for (auto note = keyboard.getLowestNote(); note < keyboard.getLowestNote() + keyboard.getKeyCount(); note += 12)
                EXPECT_GE (inkContrast (keyboardImage, inPicture (keyboard, keyboard, paintedink::octaveLabelBand (keyboard, note))), 2.0f) << theme << ": the octave label of note " << note << " shows";
        }
        // Restores dark so the next scale starts from it.
        opened.chooseBuiltInTheme ("dark");
    }
}
