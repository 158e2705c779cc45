/*
 * Tests ChoiceDropdown, a component that wraps a ComboBox and is either bound to a choice
 * parameter or filled by hand, and HeaderChoice, its compact bound form. A local look and feel
 * places the combo's label and sets its font differently for compact and field boxes.
 * preferredWidthFor builds a one-item dropdown under that look and feel, so the width tests check
 * that getPreferredWidth measures with whatever font and insets it applies. Further tests cover
 * binding, how the combo is set up, the compact flag written under two property keys, and
 * painting.
 */
#include "WidgetTestSupport.h"

#include "widgets/ChoiceDropdown.h"

using dovrel::widgets::ChoiceDropdown;
using dovrel::widgets::HeaderChoice;

namespace
{
// Places and sizes drop-down text as the editor's look and feel does, each kind of box in a font
// of its own that the widget library knows nothing about.
class TextPlacingLookAndFeel : public juce::LookAndFeel_V4
{
public:
    // The two fonts differ in size, style and kerning, so a width measured in any other font would
    // not match the expected rows.
    static juce::Font compactFont() { return juce::Font (12.0f, juce::Font::bold).withExtraKerningFactor (0.12f); }
    static juce::Font fieldFont() { return juce::Font (15.0f, juce::Font::italic); }

    // Compact is read from the combo's own properties. A compact label starts at x 4 and is 14 px
    // narrower, leaving 10 on the right; a field label starts at 8 and is 30 px narrower, leaving
    // 22. Both lose 1 px at top and bottom.
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override
    {
        const auto compact = static_cast<bool> (box.getProperties()[ChoiceDropdown::compactPropertyKey]);
        label.setBounds (compact ? 4 : 8, 1, box.getWidth() - (compact ? 14 : 30), box.getHeight() - 2);
        label.setFont (compact ? compactFont() : fieldFont());
    }
};

// Rounds up so that a fractional text width is never truncated into a width that is too small.
int textWidth (const juce::Font& font, const juce::String& text)
{
    return (int) std::ceil (font.getStringWidthFloat (text));
}

// An unbound drop-down whose one item is wide enough that the measurement decides the width.
int preferredWidthFor (const juce::String& item, bool compact)
{
    // The look and feel is detached before returning, so the dropdown is not left referring to it.
    TextPlacingLookAndFeel lookAndFeel;
    ChoiceDropdown dropdown ("Mode");
    dropdown.setLookAndFeel (&lookAndFeel);
    dropdown.addItem (item, 1);
    dropdown.setCompact (compact);
    const auto width = dropdown.getPreferredWidth();
    dropdown.setLookAndFeel (nullptr);
    return width;
}
} // namespace

// The power parameter's two choices appear in capitals with id = index + 1, and its current index
// 1 selects id 2. Selecting id 1 with a synchronous notification writes index 0 as a single
// begin/set/end host gesture.
TEST (ChoiceDropdown, BoundListShowsTheChoicesInCapitalsAndFollowsTheParameter)
{
    widgettest::ParameterHost host;
    ChoiceDropdown dropdown (host.state, "power", "Power");
    auto& combo = dropdown.getComboBox();

    ASSERT_EQ (combo.getNumItems(), 2);
    EXPECT_EQ (combo.getItemText (0), "OFF");
    EXPECT_EQ (combo.getItemId (0), 1);
    EXPECT_EQ (combo.getItemText (1), "ON");
    EXPECT_EQ (combo.getItemId (1), 2);
    EXPECT_EQ (dropdown.getSelectedId(), 2) << "the parameter's current index is 1";
    EXPECT_EQ (combo.getParentComponent(), &dropdown);
    EXPECT_TRUE (combo.isVisible());

    widgettest::HostRecorder recorder (host.parameter ("power"));
    dropdown.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (host.choice ("power").getIndex(), 0);
    EXPECT_EQ (recorder.events, (std::vector<std::string>{ "begin", "set 0.0000", "end" }));
}

// The title and tooltip are the display name, and the help text is "Choose " followed by the
// lower-cased name and a full stop. The message loop runs after the wheel event so that any
// deferred change would land before the selection is checked.
TEST (ChoiceDropdown, ComboBoxIsConfiguredFromTheDisplayName)
{
    ChoiceDropdown dropdown ("Filter Model");
    auto& combo = dropdown.getComboBox();
    EXPECT_TRUE (combo.getWantsKeyboardFocus());
    EXPECT_EQ (combo.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    EXPECT_EQ (combo.getTitle(), "Filter Model");
    EXPECT_EQ (combo.getTooltip(), "Filter Model");
    EXPECT_EQ (combo.getHelpText(), "Choose filter model.");
    EXPECT_EQ (combo.getJustificationType(), juce::Justification (juce::Justification::centredLeft));

    // The wheel does not step through the items.
    dropdown.addItem ("ONE", 1);
    dropdown.addItem ("TWO", 2);
    dropdown.setSelectedId (1, juce::dontSendNotification);
    juce::MouseWheelDetails wheel{ 0.0f, -1.0f, false, false, false };
    combo.mouseWheelMove (widgettest::mouseAt (combo, { 5.0f, 5.0f }, juce::ModifierKeys()), wheel);
    widgettest::runMessageLoop (20);
    EXPECT_EQ (dropdown.getSelectedId(), 1);
}

// An unknown parameter id gives an empty, unbound list and no error.
TEST (ChoiceDropdown, UnknownParameterIdLeavesTheListUnboundAndEmpty)
{
    widgettest::ParameterHost host;
    ChoiceDropdown dropdown (host.state, "missing", "Missing");
    EXPECT_EQ (dropdown.getComboBox().getNumItems(), 0);
}

// setCompact writes the same flag under both keys on the combo's properties and clears both when
// turned off.
TEST (ChoiceDropdown, CompactWritesBothPropertyKeys)
{
    ChoiceDropdown dropdown ("Mode");
    const auto& properties = dropdown.getComboBox().getProperties();
    EXPECT_FALSE (dropdown.isCompact());

    dropdown.setCompact (true);
    EXPECT_TRUE ((bool) properties["dovrel.compactChoice"]);
    EXPECT_TRUE ((bool) properties["kestrix.compactChoice"]);

    dropdown.setCompact (false);
    EXPECT_FALSE ((bool) properties["dovrel.compactChoice"]);
    EXPECT_FALSE ((bool) properties["kestrix.compactChoice"]);
}

// The floor is 56 px for compact boxes and 88 px for field boxes, so an empty or single-letter
// item lands on the floor. Above it the width is the text width plus 24 (compact) or 40 (field).
TEST (ChoiceDropdown, PreferredWidthHasAFloorAndOtherwiseFollowsTheWidestItem)
{
    const juce::String wide ("SUPERSAW DETUNED WIDE");
    struct Row
    {
        juce::String item;
        bool compact;
        int expected;
    };
    const Row rows[] = {
        { "", true, 56 },
        { "", false, 88 },
        { "A", true, 56 },
        { "A", false, 88 },
        // The look and feel's label insets (4 and 10, 8 and 22) and the label's own 5 px borders.
        { wide, true, 24 + textWidth (TextPlacingLookAndFeel::compactFont(), wide) },
        { wide, false, 40 + textWidth (TextPlacingLookAndFeel::fieldFont(), wide) },
    };

    for (const auto& row : rows)
        EXPECT_EQ (preferredWidthFor (row.item, row.compact), row.expected) << row.item << (row.compact ? " compact" : "");

    EXPECT_GT (textWidth (TextPlacingLookAndFeel::compactFont(), wide), 56) << "the wide item must beat the floor";
}

// An item of lower-case letters would measure differently in capitals, so matching its width as
// stored shows that nothing changes its case before measuring. The loop then sizes each kind of
// dropdown to its preferred width. It checks that the label's text area, meaning its bounds minus
// the look and feel's border, holds the item whole.
TEST (ChoiceDropdown, PreferredWidthMeasuresItemsAsStoredInTheFontTheyAreDrawnIn)
{
    const juce::String item ("mmmmmmmmmmmmmmmmmmmm");
    EXPECT_EQ (preferredWidthFor (item, true), 24 + textWidth (TextPlacingLookAndFeel::compactFont(), item));

    // At its preferred width the drop-down's label shows the widest item whole in its own font.
    for (const auto compact : { true, false })
    {
        TextPlacingLookAndFeel lookAndFeel;
        ChoiceDropdown dropdown ("Mode");
        dropdown.setLookAndFeel (&lookAndFeel);
        dropdown.addItem ("FOLLOW", 1);
        dropdown.addItem (item, 2);
        dropdown.setCompact (compact);
        dropdown.setSize (dropdown.getPreferredWidth(), 44);

        // The label is taken as the combo's first child; the cast yields null if that child is not
        // a Label, and the assert stops the test there.
        auto* label = dynamic_cast<juce::Label*> (dropdown.getComboBox().getChildComponent (0));
        ASSERT_NE (label, nullptr);
        const auto textArea = lookAndFeel.getLabelBorderSize (*label).subtractedFrom (label->getLocalBounds());
        EXPECT_LE (label->getFont().getStringWidthFloat (item), (float) textArea.getWidth()) << (compact ? "compact" : "field");
        dropdown.setLookAndFeel (nullptr);
    }
}

// HeaderChoice turns compact on by itself; the curve parameter has three choices with index 0
// current, hence id 1.
TEST (HeaderChoice, IsACompactBoundDropdown)
{
    widgettest::ParameterHost host;
    HeaderChoice choice (host.state, "curve", "Curve");
    EXPECT_TRUE (choice.isCompact());
    EXPECT_TRUE ((bool) choice.getComboBox().getProperties()["kestrix.compactChoice"]);
    EXPECT_EQ (choice.getComboBox().getNumItems(), 3);
    EXPECT_EQ (choice.getSelectedId(), 1);
}

// The combo is sized to fill the whole dropdown.
TEST (ChoiceDropdown, ComboBoxFillsTheComponentAndPaints)
{
    widgettest::ParameterHost host;
    ChoiceDropdown dropdown (host.state, "curve", "Curve");
    dropdown.setSize (120, 32);
    EXPECT_EQ (dropdown.getComboBox().getBounds(), juce::Rectangle<int> (0, 0, 120, 32));
    widgettest::paintAndSave (dropdown, "choice_dropdown");

    HeaderChoice compact (host.state, "curve", "Curve");
    compact.setSize (80, 24);
    widgettest::paintAndSave (compact, "choice_dropdown_compact");
}
