/*
 * Tests that walking a component tree with applyThemeToTree recolours labels, text editors and
 * section frames from the active built-in theme. Each test selects a theme with applyBuiltInTheme,
 * asserting that the name is known, and some also call syncLibraryTheme before the walk. The test
 * then reads the result back through findColour or the frame's fill. A label is coloured by the
 * token stored in its properties under tokenKeys::label, or, if it has none, by whether its text
 * counts as capitals. A text editor takes one token per colour slot. setTokenProperty is covered
 * as the step that records a colour as a token, so that a later theme switch can follow it.
 */
#include "ThemeTestSupport.h"

#include "ui/theme/BuiltInThemes.h"
#include "ui/theme/Palette.h"
#include "ui/theme/ThemeWalk.h"
#include "widgets/SectionFrame.h"

using namespace kestrix::ui::theme;
using themetest::hex;
using themetest::opaque;

namespace
{

// A small editor content: a section frame holding labels and a text editor, one label nested
// one level deeper in a plain component.
struct ThemedTree
{
    // Every child goes into frame except nested, which sits inside holder, so the walk has to
    // recurse through a component with no theme role of its own. tokenised and unknownToken use
    // the same text as name, so any difference in their results comes from the token alone.
    // unknownToken is given an explicit colour first so that the test can see an unknown token
    // leave it untouched.
    ThemedTree()
    {
        root.addAndMakeVisible (frame);
        frame.addAndMakeVisible (caption);
        frame.addAndMakeVisible (name);
        frame.addAndMakeVisible (blank);
        frame.addAndMakeVisible (tokenised);
        frame.addAndMakeVisible (unknownToken);
        frame.addAndMakeVisible (holder);
        holder.addAndMakeVisible (nested);
        frame.addAndMakeVisible (editor);
        frame.addAndMakeVisible (plainEditor);

        // The caption has spaces and a digit around its capitals and is still expected to get the
        // capitals colour; blank is never given text at all.
        caption.setText ("  FILTER 2 ", juce::dontSendNotification);
        name.setText ("Cutoff", juce::dontSendNotification);
        nested.setText ("Resonance", juce::dontSendNotification);
        tokenised.setText ("Cutoff", juce::dontSendNotification);
        tokenised.getProperties().set (tokenKeys::label, "accent.primary");
        unknownToken.setText ("Cutoff", juce::dontSendNotification);
        unknownToken.getProperties().set (tokenKeys::label, "accent.nothing");
        unknownToken.setColour (juce::Label::textColourId, opaque (0x123456));

        // Only editor carries token properties; plainEditor has a direct background colour and no
        // tokens, so it shows that the walk leaves an untokened editor alone.
        editor.getProperties().set (tokenKeys::editorBackground, "bg.panel");
        editor.getProperties().set (tokenKeys::editorOutline, "border.hair");
        editor.getProperties().set (tokenKeys::editorFocus, "border.focus");
        editor.getProperties().set (tokenKeys::editorText, "text.primary");
        plainEditor.setColour (juce::TextEditor::backgroundColourId, opaque (0x010101));
    }

    // Members are destroyed in reverse order of declaration, so each child goes before the parent
    // it was added to.
    juce::Component root;
    dovrel::widgets::SectionFrame frame;
    juce::Label caption, name, blank, tokenised, unknownToken, nested;
    juce::Component holder;
    juce::TextEditor editor, plainEditor;
};

using ThemeWalk = themetest::PaletteTest;

} // namespace

// The same tree is walked twice, first under one theme and then under "dark", to show that labels
// follow a theme change rather than keeping the colours of the first walk.
TEST_F (ThemeWalk, RecoloursLabelsByTokenOrByCapitals)
{
    ThemedTree tree;
    ASSERT_TRUE (applyBuiltInTheme ("ambrelEraDay"));
    syncLibraryTheme();
    applyThemeToTree (tree.root);

    const std::pair<juce::Label*, juce::uint32> expected[] = {
        { &tree.caption, 0xff4d442a },      // all capitals: text.secondary
        { &tree.blank, 0xff4d442a },        // empty text counts as capitals
        { &tree.name, 0xff7d6f4f },         // text.tertiary
        { &tree.nested, 0xff7d6f4f },       // reached through a plain component
        { &tree.tokenised, 0xffa65a00 },    // its token, accent.primary
        { &tree.unknownToken, 0xff123456 }, // an unknown token keeps the colour it had
    };
    for (const auto& [label, argb] : expected)
        EXPECT_EQ (hex (label->findColour (juce::Label::textColourId)), hex (juce::Colour (argb)))
            << label->getText();

    // On the second walk caption must match the dark Palette::textSecondary and tokenised its
    // token's dark colour, so neither the colour set by the first walk nor the stored token may
    // pin a label to the old theme.
    ASSERT_TRUE (applyBuiltInTheme ("dark"));
    applyThemeToTree (tree.root);
    EXPECT_EQ (tree.caption.findColour (juce::Label::textColourId), Palette::textSecondary);
    EXPECT_EQ (tree.tokenised.findColour (juce::Label::textColourId), opaque (0xc8f500));
}

// No token key is set for the highlighted text or the caret, yet they are expected to take
// text.primary and border.focus, the colours of the editor's text and focus tokens.
TEST_F (ThemeWalk, RecoloursTextEditorsThroughTheirTokenProperties)
{
    ThemedTree tree;
    ASSERT_TRUE (applyBuiltInTheme ("saveIconSticker"));
    applyThemeToTree (tree.root);

    const std::pair<int, juce::Colour> expected[] = {
        { juce::TextEditor::backgroundColourId, Palette::bgPanel },
        { juce::TextEditor::outlineColourId, Palette::borderHair },
        { juce::TextEditor::focusedOutlineColourId, Palette::borderFocus },
        { juce::TextEditor::textColourId, Palette::textPrimary },
        { juce::TextEditor::highlightedTextColourId, Palette::textPrimary },
        { juce::CaretComponent::caretColourId, Palette::borderFocus },
    };
    for (const auto& [id, colour] : expected)
        EXPECT_EQ (hex (tree.editor.findColour (id)), hex (colour)) << id;

    // plainEditor keeps its own background and gains no text colour, so an editor without tokens
    // is neither recoloured nor given defaults.
    EXPECT_EQ (tree.plainEditor.findColour (juce::TextEditor::backgroundColourId), opaque (0x010101));
    EXPECT_FALSE (tree.plainEditor.isColourSpecified (juce::TextEditor::textColourId));
}

// Calls applyEditorTokenColour on a single slot: an unknown token name keeps the outline colour
// already set, while "transparent" is accepted and sets transparentBlack.
TEST_F (ThemeWalk, EditorTokenWithoutAMatchKeepsTheCurrentColour)
{
    juce::TextEditor editor;
    editor.setColour (juce::TextEditor::outlineColourId, opaque (0x445566));
    editor.getProperties().set (tokenKeys::editorOutline, "no.such.token");
    applyEditorTokenColour (editor, tokenKeys::editorOutline, juce::TextEditor::outlineColourId);
    EXPECT_EQ (editor.findColour (juce::TextEditor::outlineColourId), opaque (0x445566));

    editor.getProperties().set (tokenKeys::editorOutline, "transparent");
    applyEditorTokenColour (editor, tokenKeys::editorOutline, juce::TextEditor::outlineColourId);
    EXPECT_EQ (editor.findColour (juce::TextEditor::outlineColourId), juce::Colours::transparentBlack);
}

// Two themes are applied in turn, each followed by syncLibraryTheme, and the fill must change each
// time, so a later walk overwrites what an earlier one set.
TEST_F (ThemeWalk, SectionFramesTakeTheNewRaisedSurface)
{
    ThemedTree tree;
    ASSERT_TRUE (applyBuiltInTheme ("oxbloodTape"));
    syncLibraryTheme();
    applyThemeToTree (tree.root);
    EXPECT_EQ (hex (tree.frame.getFillColour()), hex (opaque (0x26060c)));

    ASSERT_TRUE (applyBuiltInTheme ("vaporDaydream"));
    syncLibraryTheme();
    applyThemeToTree (tree.root);
    EXPECT_EQ (hex (tree.frame.getFillColour()), hex (opaque (0xfef1ed)));
}

// setTokenProperty looks the colour up among the current theme's tokens. A match records that
// token's name, and a colour with no match leaves any earlier token in place. transparentBlack
// records "transparent", and a label whose colour never matched gets no property at all.
TEST_F (ThemeWalk, TokenPropertyRecordsTheFirstTokenAndKeepsAnEarlierOne)
{
    ASSERT_TRUE (applyBuiltInTheme ("dark"));
    juce::Label label;

    setTokenProperty (label, tokenKeys::label, opaque (0x1c2122));
    EXPECT_EQ (label.getProperties()[tokenKeys::label].toString(), "bg.surface2");

    setTokenProperty (label, tokenKeys::label, opaque (0xb98cff)); // a source colour: no token
    EXPECT_EQ (label.getProperties()[tokenKeys::label].toString(), "bg.surface2");

    setTokenProperty (label, tokenKeys::label, juce::Colours::transparentBlack);
    EXPECT_EQ (label.getProperties()[tokenKeys::label].toString(), "transparent");

    juce::Label untouched;
    setTokenProperty (untouched, tokenKeys::label, opaque (0x010203));
    EXPECT_FALSE (untouched.getProperties().contains (tokenKeys::label));
}

// "Hint" is not in capitals, so the expected colour can only come from the token recorded under
// "dark" being resolved again under the next theme.
TEST_F (ThemeWalk, ALabelRecordedUnderOneThemeFollowsTheNext)
{
    ASSERT_TRUE (applyBuiltInTheme ("dark"));
    juce::Component root;
    juce::Label label;
    root.addAndMakeVisible (label);
    label.setText ("Hint", juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, Palette::accentEmber);
    setTokenProperty (label, tokenKeys::label, Palette::accentEmber);

    ASSERT_TRUE (applyBuiltInTheme ("saveIconSticker"));
    applyThemeToTree (root);
    EXPECT_EQ (hex (label.findColour (juce::Label::textColourId)), hex (opaque (0xb85100)));
}
