/*
 * Tests the FX slide-out panel: its child order and captions, the close button's text, help
 * strings and callbacks, its two-row layout at the editor's size, its sizes when very small, how
 * it takes clicks and focus, and how it paints. The standalone fixture builds the panel directly
 * from the fixture's processor. The in-editor test opens a full editor, switches to the FX view,
 * and checks the panel's bounds and Tab order there.
 */
#include "FxTestSupport.h"

#include "editor/EditorTestSupport.h"
#include "editor/fx/FxSlideOut.h"
#include "ui/primitives/Typography.h"

using namespace kestrix::ui::widgets;

namespace
{
class FxSlideOutTest : public fxtest::FxFixture
{
protected:
    // Base-class members are initialised before this member, so the processor already exists when
    // the panel takes it at construction.
    FxSlideOut slideOut { processor };
};

// Returns child bounds as text in child order. The layout test matches them against the title, the
// captions, the close button and then the cards.
std::vector<std::string> childBounds (FxSlideOut& slideOut)
{
    std::vector<std::string> rects;
    for (auto* child : slideOut.getChildren())
        rects.push_back (fxtest::text (child->getBounds()));
    return rects;
}
} // namespace

TEST_F (FxSlideOutTest, HoldsItsCaptionsCloseButtonAndTheSixCardsInOrder)
{
    std::vector<juce::Component*> expected { &slideOut.getTitleLabel(), &slideOut.getVoiceCaption(), &slideOut.getMasterCaption(),
                                             &slideOut.getCloseButton() };
    for (auto* card : slideOut.getCards())
        expected.push_back (card);
    // ASSERT rather than EXPECT, because the loop below indexes getChildComponent by the expected
    // list and needs the two counts to agree.
    ASSERT_EQ (slideOut.getChildren().size(), (int) expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (slideOut.getChildComponent ((int) i), expected[i]) << i;
        EXPECT_TRUE (expected[i]->isVisible()) << i;
    }

    const std::pair<juce::Label*, const char*> captions[] {
        { &slideOut.getTitleLabel(), "FX" }, { &slideOut.getVoiceCaption(), "VOICE" }, { &slideOut.getMasterCaption(), "MASTER" }
    };
    for (const auto& [label, text] : captions)
    {
        EXPECT_EQ (label->getText(), text);
        EXPECT_EQ (label->findColour (juce::Label::textColourId), kestrix::ui::theme::Palette::textSecondary);
        EXPECT_EQ (label->getProperties()["kestrix.theme.label"].toString(), "text.secondary");
        EXPECT_EQ (label->getJustificationType(), juce::Justification::centredLeft);
    }

    auto& close = slideOut.getCloseButton();
    EXPECT_EQ (close.getButtonText(), juce::String::fromUTF8 ("\xe2\x9c\x95"));
    EXPECT_EQ (close.getTitle(), "Close FX panel");
    EXPECT_EQ (close.getTooltip(), "Close FX panel");
    EXPECT_EQ (close.getHelpText(), "Close the FX panel.");
    EXPECT_TRUE (close.getWantsKeyboardFocus());

    EXPECT_EQ (slideOut.getCards()[0]->getTitle().getTitle(), "MULTIBAND DRIVE");
    EXPECT_EQ (slideOut.getCards()[5]->getTitle().getTitle(), "BIT CRUSH");
}

TEST_F (FxSlideOutTest, LaysOutTheTwoRowsAtTheEditorsBounds)
{
    // Worked layout: 16-pixel margins leave 1252 width. The title takes 1208, so the 44-wide close
    // button starts at 1224 and ends at 1268. Three 412-wide cards with 8-pixel gaps fill the 1252
    // (x at 16, 436 and 856). Vertically, VOICE sits at 68 (16+44+8) and the top cards at 98
    // (68+22+8), ending at 346. MASTER is at 362, and the lower cards start at 392 and end at 610,
    // 16 above the 626 bottom.
    slideOut.setBounds (24, 114, 1284, 626);
    EXPECT_EQ (childBounds (slideOut), (std::vector<std::string> {
                                           "16 16 1208 44",  // title
                                           "16 68 1252 22",  // VOICE
                                           "16 362 1252 22", // MASTER
                                           "1224 16 44 44",  // close
                                           "16 98 412 248", "436 98 412 248", "856 98 412 248",
                                           "16 392 412 218", "436 392 412 218", "856 392 412 218" }));
}

TEST_F (FxSlideOutTest, TinySizesGiveNoChildANegativeSize)
{
    // The sizes sit around the 16-pixel margins, their 32-pixel sum and the 44-pixel close size,
    // where a layout subtraction could go below zero.
    for (const auto width : { 0, 1, 8, 16, 17, 24, 31, 32, 33, 40, 44, 48, 60, 77, 100 })
        for (const auto height : { 0, 1, 16, 31, 32, 33, 60, 61, 80, 90, 100, 360, 400 })
        {
            SCOPED_TRACE (std::to_string (width) + " x " + std::to_string (height));
            slideOut.setSize (width, height);
            // setSize calls resized only when the size changes, so this explicit call lays out
            // even a pair equal to the current size.
            slideOut.resized(); // also at the size it was born with
            EXPECT_TRUE (fxtest::negativeSizes (slideOut).empty());
        }

    // At 20 by 20 the two 16-pixel margins already exceed the space, so every child must collapse
    // to zero width or height.
    slideOut.setSize (20, 20);
    for (auto* child : slideOut.getChildren())
        EXPECT_TRUE (child->getWidth() == 0 || child->getHeight() == 0) << fxtest::text (child->getBounds());
}

TEST_F (FxSlideOutTest, TheCloseButtonCallsOnCloseFromAClickOrTheKeyboardAndNothingWithoutIt)
{
    auto& close = slideOut.getCloseButton();
    // With no onClose set, a click, Enter and Space must still be accepted without any call. The
    // message loop is pumped so anything they posted is handled before the handler is installed.
    close.triggerClick();
    EXPECT_TRUE (close.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (close.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    matrixtest::runMessageLoop();

    auto calls = 0;
    slideOut.onClose = [&calls]
    { ++calls; };
    close.triggerClick();
    matrixtest::runMessageLoop();
    // Each count is read after pumping messages, so a click delivered asynchronously is counted
    // too.
    EXPECT_EQ (calls, 1);
    close.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    matrixtest::runMessageLoop();
    EXPECT_EQ (calls, 2);
    close.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey));
    matrixtest::runMessageLoop();
    EXPECT_EQ (calls, 3);
    // Other keys are not consumed, so they are left for the parent to handle.
    EXPECT_FALSE (close.keyPressed (juce::KeyPress ('x')));
}

TEST_F (FxSlideOutTest, TakesTheClicksOverItsAreaAndKeepsTabInside)
{
    EXPECT_TRUE (slideOut.isKeyboardFocusContainer());
    bool self = false, children = false;
    // Both flags must be true: the panel takes clicks on its own empty area and still lets its
    // children receive theirs.
    slideOut.getInterceptsMouseClicks (self, children);
    EXPECT_TRUE (self) << "a click on an empty part must not reach the canvas beneath";
    EXPECT_TRUE (children);
}

class FxSlideOutInEditorTest : public editortest::EditorFixture
{
};

TEST_F (FxSlideOutInEditorTest, TabWalksTheSlideOutsOwnControlsKnobsIncluded)
{
    auto& opened = openEditor();
    opened.showView (kestrix::ui::Editor::View::Fx);
    auto& fx = opened.getFxSlideOut();
    ASSERT_TRUE (fx.isVisible());
    // This is the same rectangle the standalone layout test uses, so those expected child bounds
    // hold inside the editor too.
    EXPECT_EQ (fx.getBounds(), juce::Rectangle<int> (24, 114, 1284, 626));

    auto traverser = fx.getCloseButton().createKeyboardFocusTraverser();
    const auto order = traverser->getAllComponents (&fx);

    auto knobs = 0, chips = 0, lists = 0;
    for (auto* component : order)
    {
        EXPECT_TRUE (fx.isParentOf (component)) << "Tab reaches something outside the panel";
        knobs += dynamic_cast<dovrel::widgets::Knob*> (component) != nullptr;
        chips += dynamic_cast<PanelEnableButton*> (component) != nullptr;
        lists += dynamic_cast<juce::ComboBox*> (component) != nullptr;
    }
    // These counts cover all six cards together: 26 knobs, six enable chips and six lists, all
    // reached by Tab.
    EXPECT_EQ (knobs, 26);
    EXPECT_EQ (chips, 6);
    EXPECT_EQ (lists, 6);
    EXPECT_NE (std::find (order.begin(), order.end(), &fx.getCloseButton()), order.end());

    // The panel gives its focus to its first control, and Tab from the last goes back to the first
    // of the panel, never to the canvas.
    EXPECT_EQ (traverser->getDefaultComponent (&fx), order.front());
    // There is no next component after the last one, and every next component found along the
    // order stays inside the panel.
    EXPECT_EQ (traverser->getNextComponent (order.back()), nullptr);
    for (auto* component : order)
        if (auto* next = traverser->getNextComponent (component))
            EXPECT_TRUE (fx.isParentOf (next));
}

TEST_F (FxSlideOutTest, TheCloseButtonShowsACrossWhetherOrNotItsFontHasTheGlyph)
{
    // The role-3 font is the reference. It has 'A', and the test expects it to lack the code point
    // checked next, so painting is exercised where the glyph may be missing.
    const auto font = kestrix::ui::primitives::canonical::fontForRole (3);
    EXPECT_TRUE (CrossButton::fontHasGlyph (font, 'A'));
    EXPECT_FALSE (CrossButton::fontHasGlyph (font, (juce::juce_wchar) 0xf8ff7));

    auto& close = slideOut.getCloseButton();
    close.setSize (44, 44);
    juce::Image image (juce::Image::ARGB, 44, 44, true);
    {
        juce::Graphics g (image);
        close.paintEntireComponent (g, false);
    }

    // The two strokes cross in the middle: pixels there differ from the button's own corner.
    const auto plain = image.getPixelAt (3, 3);
    auto marked = 0;
    for (int y = 16; y < 28; ++y)
        for (int x = 16; x < 28; ++x)
            marked += image.getPixelAt (x, y) != plain;
    EXPECT_GT (marked, 10);
}
