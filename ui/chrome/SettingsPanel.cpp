/*
 * Builds the settings panel: a title row with a close button, then Display, Appearance and Presets
 * sections and an About row. The constructor creates every control and wires it to a function
 * member; clicks report outward and decide nothing. setScale, setTooltipsEnabled and
 * setCurrentTheme update controls without sending notifications. resized stacks the rows top to
 * bottom from a shrinking rectangle and records a divider y for each section, and paint draws
 * those dividers. Dropped files are accepted when any is a .json, and the first such path is
 * reported.
 */
#include "ui/chrome/SettingsPanel.h"

#include "ui/primitives/CanonicalButtons.h"
#include "ui/primitives/Surfaces.h"
#include "ui/primitives/Typography.h"
#include "ui/theme/BuiltInThemes.h"
#include "ui/theme/Palette.h"
#include "ui/theme/ThemeWalk.h"
#include "widgets/ValueRules.h"

namespace kestrix::ui::widgets
{
namespace
{
using namespace primitives::canonical;
using theme::Palette;

// Each content height is the room its layOut function fills. Display needs 22 + 44 + 8 + 22 + 44 =
// 140 within 148, Appearance needs 22 + 44 + 8 + 44 = 118, and Presets needs 22 + 44 = 66.
constexpr int margin = 16;
constexpr int rowHeight = 22;
constexpr int controlHeight = 44;
constexpr int sectionGap = 16;
constexpr int headerGap = 8;
constexpr int tabGap = 4;
constexpr int displayContentHeight = 148;
constexpr int appearanceContentHeight = 118;
constexpr int presetsContentHeight = 66;
// Two different radio group ids, so the scale tabs and the tooltip tabs never switch each other
// off.
constexpr int scaleRadioGroup = 7331;
constexpr int tooltipRadioGroup = 7332;
constexpr int labelRole = 4;

// The build passes the project's version; the fallback keeps a build without it working.
juce::String programVersion()
{
    return KESTRIX_VERSION_STRING;
}

void applySolidCommandStyle (juce::TextButton& button)
{
    // The surface variant property marks this button for the shared command-button surface. The
    // same fill and text colours are used for the off and on states, so toggling never changes how
    // it looks.
    button.getProperties().set (surfaceVariantProperty, "commandButton");
    button.setColour (juce::TextButton::buttonColourId, Palette::controlFill);
    button.setColour (juce::TextButton::buttonOnColourId, Palette::controlFill);
    button.setColour (juce::TextButton::textColourOffId, Palette::controlText);
    button.setColour (juce::TextButton::textColourOnId, Palette::controlText);
    button.setColour (juce::ComboBox::outlineColourId, Palette::controlBorder);
}

// The title is also used as the tooltip. Making the button focusable lets keyboard users reach it,
// and the pointing-hand cursor marks it as clickable.
void setUpCommandButton (juce::TextButton& button, const juce::String& text, const juce::String& title)
{
    button.setButtonText (text);
    button.setTitle (title);
    button.setTooltip (title);
    button.setWantsKeyboardFocus (true);
    button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

juce::String scaleTabText (float scale)
{
    // Rounding makes 1.25 read "125%" and 0.75 read "75%", with no float noise such as 124.99.
    return juce::String (juce::roundToInt (scale * 100.0f)) + "%";
}
} // namespace

//==============================================================================
SettingsPanel::CloseButton::CloseButton()
    : juce::TextButton (juce::String::fromUTF8 ("\xe2\x9c\x95"))
{
}

void SettingsPanel::CloseButton::paintButton (juce::Graphics& g, bool isOver, bool isDown)
{
    // The look and feel draws the background, but the button text is never painted; only the cross
    // below is drawn.
    getLookAndFeel().drawButtonBackground (g, *this, findColour (buttonColourId), isOver, isDown);

    // Grey when disabled, bright when hovered or toggled, and otherwise the secondary text colour.
    const auto colour = !isEnabled() ? Palette::textDisabled
                                     : ((isOver || getToggleState()) ? Palette::textPrimary : Palette::textSecondary);
    // Two 1.5 px diagonals across a 10 by 10 square centred in the button.
    const auto cross = juce::Rectangle<float> (10.0f, 10.0f).withCentre (getLocalBounds().toFloat().getCentre());
    g.setColour (colour);
    g.drawLine ({ cross.getTopLeft(), cross.getBottomRight() }, 1.5f);
    g.drawLine ({ cross.getBottomLeft(), cross.getTopRight() }, 1.5f);
}

//==============================================================================
void SettingsPanel::ThemeList::paint (juce::Graphics& g)
{
    // The combo box shows its text through child labels, so their text colour is reset to
    // controlText on every paint, before the base class draws.
    for (auto* child : getChildren())
        if (auto* itemLabel = dynamic_cast<juce::Label*> (child))
            itemLabel->setColour (juce::Label::textColourId, Palette::controlText);

    juce::ComboBox::paint (g);
}

//==============================================================================
SettingsPanel::SettingsPanel()
{
    titleHeader.setTitle ("SETTINGS");
    // The header is decoration only and stays out of the keyboard focus order.
    titleHeader.setWantsKeyboardFocus (false);
    addAndMakeVisible (titleHeader);
    setUpLabel (subtitleLabel, "Editor preferences and local files.", Palette::textTertiary);

    applyCommandButtonStyle (closeButton, Palette::textSecondary, Palette::textPrimary);
    // Passes the button's own text back in, so only the title, tooltip, focus and cursor change.
    setUpCommandButton (closeButton, closeButton.getButtonText(), "Close settings");
    closeButton.setHelpText ("Close the settings panel.");
    closeButton.onClick = [this]
    { if (onClose) onClose(); };
    addAndMakeVisible (closeButton);

    for (auto [header, title] : { std::pair { &displayHeader, "DISPLAY" }, { &appearanceHeader, "APPEARANCE" }, { &presetsHeader, "PRESETS" }, { &aboutHeader, "ABOUT" } })
    {
        header->setTitle (title);
        header->setWantsKeyboardFocus (false);
    }

    addAndMakeVisible (displayHeader);
    setUpLabel (scaleLabel, "Scale", Palette::textSecondary);
    setUpLabel (tooltipsLabel, "Tooltips", Palette::textSecondary);

    // One tab is built per entry of scaleSteps, each labelled with its percentage and sharing one
    // radio group.
    for (size_t index = 0; index < scaleTabs.size(); ++index)
    {
        const auto scale = scaleSteps[index];
        auto& tab = scaleTabs[index];
        tab = std::make_unique<dovrel::widgets::Tab> (scaleTabText (scale));
        // Clicking does not toggle the tab. A click only reports onScaleChosen, and which tab is
        // lit comes from setScale.
        tab->setClickingTogglesState (false);
        tab->setRadioGroupId (scaleRadioGroup);
        tab->setTitle (scaleTabText (scale) + " editor scale");
        tab->setTooltip (scaleTabText (scale) + " editor scale");
        // The scale is captured by value, so each tab reports its own step.
        tab->onClick = [this, scale]
        { if (onScaleChosen) onScaleChosen (scale); };
        addAndMakeVisible (*tab);
    }

    tooltipsOnTab.setRadioGroupId (tooltipRadioGroup);
    tooltipsOffTab.setRadioGroupId (tooltipRadioGroup);
    tooltipsOnTab.setTitle ("Show tooltips");
    tooltipsOffTab.setTitle ("Hide tooltips");
    // Switching one tab on switches its radio partner off with a click message of its own;
    // only the tab that ends up on reports.
    tooltipsOnTab.onClick = [this]
    { reportTooltips (tooltipsOnTab, true); };
    tooltipsOffTab.onClick = [this]
    { reportTooltips (tooltipsOffTab, false); };
    addAndMakeVisible (tooltipsOnTab);
    addAndMakeVisible (tooltipsOffTab);

    addAndMakeVisible (appearanceHeader);
    setUpLabel (themeLabel, "Theme", Palette::textSecondary);

    themeList.setTitle ("Theme");
    themeList.setTextWhenNothingSelected ("Theme");
    themeList.setTooltip ("Editor colour theme");
    // Ids start at 1 because a ComboBox uses 0 for no selection. Item n therefore holds built-in
    // theme n − 1.
    int itemId = 1;
    for (const auto& builtIn : theme::builtInThemes())
        themeList.addItem (builtIn.displayName, itemId++);
    themeList.onChange = [this]
    {
        // An id of 0 gives −1 and fails the range check, so clearing the selection or showing
        // "Custom" reports nothing.
        const auto index = themeList.getSelectedId() - 1;
        if (juce::isPositiveAndBelow (index, theme::numBuiltInThemes) && onThemeChosen)
            onThemeChosen (theme::builtInThemes()[(size_t) index].id);
    };
    addAndMakeVisible (themeList);

    setUpCommandButton (importButton, "Import theme", "Import JSON theme");
    applySolidCommandStyle (importButton);
    importButton.onClick = [this]
    { if (onImportTheme) onImportTheme(); };
    addAndMakeVisible (importButton);

    setUpCommandButton (folderButton, "Folder", "Reveal themes folder");
    applyCommandButtonStyle (folderButton, Palette::textSecondary, Palette::textPrimary);
    folderButton.onClick = [this]
    { if (onRevealThemes) onRevealThemes(); };
    addAndMakeVisible (folderButton);

    addAndMakeVisible (presetsHeader);
    setUpLabel (userPresetsLabel, "User presets", Palette::textSecondary);
    setUpCommandButton (revealButton, "Reveal user preset folder", "Reveal user preset folder");
    revealButton.setHelpText ("Open the folder used for user presets.");
    applySolidCommandStyle (revealButton);
    revealButton.onClick = [this]
    { if (onRevealUserPresets) onRevealUserPresets(); };
    addAndMakeVisible (revealButton);

    addAndMakeVisible (aboutHeader);
    setUpLabel (versionLabel, versionText(), Palette::textTertiary);
    setUpLabel (frameworkLabel, frameworkText(), Palette::textTertiary);

    // Marked opaque because paint covers every pixel itself.
    setOpaque (true);
    setSize (defaultWidth, defaultHeight);
}

SettingsPanel::~SettingsPanel() = default;

void SettingsPanel::setUpLabel (juce::Label& label, const juce::String& text, juce::Colour colour)
{
    // Sets the theme token property alongside the plain label colour, so both colouring routes
    // start from the same value.
    theme::setTokenProperty (label, theme::tokenKeys::label, colour);
    label.setText (text, juce::dontSendNotification);
    label.setFont (fontForRole (labelRole));
    label.setColour (juce::Label::textColourId, colour);
    label.setJustificationType (juce::Justification::topLeft);
    // An empty border places the text flush with the section headers above.
    label.setBorderSize ({}); // flush with the section headers above
    // Labels take no clicks, so presses on them reach the panel underneath.
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);
}

void SettingsPanel::reportTooltips (const dovrel::widgets::Tab& tab, bool enabled)
{
    // Only the tab that is on reports, which stops the radio partner's switch-off click from
    // sending the opposite value.
    if (tab.getToggleState() && onTooltipsChanged)
        onTooltipsChanged (enabled);
}

juce::String SettingsPanel::versionText()
{
    return "Kestrix " + programVersion();
}

juce::String SettingsPanel::frameworkText()
{
    return juce::SystemStats::getJUCEVersion();
}

//==============================================================================
void SettingsPanel::setScale (float scale)
{
    // A tab is lit only when the scale roughly equals its step. A scale between steps lights none.
    // No notification is sent, so onScaleChosen does not fire.
    for (size_t index = 0; index < scaleTabs.size(); ++index)
        scaleTabs[index]->setToggleState (dovrel::widgets::approximatelyEqual (scale, scaleSteps[index]), juce::dontSendNotification);
}

void SettingsPanel::setTooltipsEnabled (bool enabled)
{
    tooltipsOnTab.setToggleState (enabled, juce::dontSendNotification);
    tooltipsOffTab.setToggleState (!enabled, juce::dontSendNotification);
}

void SettingsPanel::setCurrentTheme (const juce::String& themeId)
{
    // The legacy untitled id is treated as the built-in "velvetReactor" theme.
    const auto key = themeId == theme::legacyUntitledThemeId ? juce::String ("velvetReactor") : themeId;

    // A selectedId of 0 clears the list when no built-in id matches.
    int selectedId = 0;
    for (int index = 0; index < theme::numBuiltInThemes; ++index)
        if (key == theme::builtInThemes()[(size_t) index].id)
            selectedId = index + 1;

    themeList.setSelectedId (selectedId, juce::dontSendNotification);
    // The custom theme has no item, so the list shows "Custom" as text with nothing selected.
    if (themeId == theme::customThemeId)
        themeList.setText ("Custom", juce::dontSendNotification);
}

juce::String SettingsPanel::firstThemeFile (const juce::StringArray& files)
{
    // Returns the first path with a .json extension, or an empty string when there is none.
    for (const auto& path : files)
        if (juce::File::createFileWithoutCheckingPath (path).hasFileExtension (".json"))
            return path;
    return {};
}

bool SettingsPanel::isInterestedInFileDrag (const juce::StringArray& files)
{
    // A drag is accepted only if at least one dragged file is a .json.
    return firstThemeFile (files).isNotEmpty();
}

void SettingsPanel::filesDropped (const juce::StringArray& files, int, int)
{
    // The drop position is ignored; only the first .json path is reported, and any others are
    // dropped.
    const auto path = firstThemeFile (files);
    if (path.isNotEmpty() && onThemeFileDropped)
        onThemeFileDropped (juce::File::createFileWithoutCheckingPath (path));
}

//==============================================================================
juce::Array<juce::Component*> SettingsPanel::getLabels()
{
    return { &subtitleLabel, &scaleLabel, &tooltipsLabel, &themeLabel, &userPresetsLabel, &versionLabel, &frameworkLabel };
}

juce::Array<dovrel::widgets::SectionHeader*> SettingsPanel::getSectionHeaders()
{
    return { &displayHeader, &appearanceHeader, &presetsHeader, &aboutHeader };
}

juce::Array<int> SettingsPanel::getDividers() const
{
    // Copies only the entries recorded since the last resized.
    juce::Array<int> result;
    for (int index = 0; index < dividerCount; ++index)
        result.add (dividers[(size_t) index]);
    return result;
}

void SettingsPanel::addDivider (int y)
{
    // Positions past maximumDividers are not recorded; resized adds four, one per section plus the
    // About row.
    if (dividerCount < maximumDividers)
        dividers[(size_t) dividerCount++] = y;
}

namespace
{
// Takes rows off the top of what remains, never more than remains.
juce::Rectangle<int> takeRow (juce::Rectangle<int>& remaining, int height)
{
    return remaining.removeFromTop (juce::jmin (remaining.getHeight(), height));
}

juce::Rectangle<int> within (juce::Rectangle<int> area, int x, int y, int width, int height)
{
    // Places an offset box inside area, clamped to its edges. With a 100 px tall area, y = 140
    // puts the top at the bottom edge with height 0.
    const auto top = juce::jmin (area.getBottom(), area.getY() + y);
    const auto left = juce::jmin (area.getRight(), area.getX() + x);
    return { left, top, juce::jlimit (0, area.getRight() - left, width), juce::jlimit (0, area.getBottom() - top, height) };
}
} // namespace

void SettingsPanel::layOutSection (juce::Rectangle<int>& remaining, dovrel::widgets::SectionHeader& header, int contentHeight, int sectionIndex)
{
    // The divider is drawn 8 px above the header's top, inside the previous section's trailing
    // gap.
    addDivider (remaining.getY() - 8);
    header.setBounds (takeRow (remaining, rowHeight));
    takeRow (remaining, headerGap);
    const auto content = takeRow (remaining, contentHeight);

    // The index picks the content layout; any other index places only the header and keeps the
    // space.
    switch (sectionIndex)
    {
        case 0: layOutDisplay (content); break;
        case 1: layOutAppearance (content); break;
        case 2: layOutPresets (content); break;
        default: break;
    }

    takeRow (remaining, sectionGap);
}

void SettingsPanel::layOutDisplay (juce::Rectangle<int> area)
{
    const auto cw = area.getWidth();
    scaleLabel.setBounds (within (area, 0, 0, cw, rowHeight));

    // Splits the width into four tabs with three gaps. At cw 290, tabWidth = (290 − 12) / 4 = 69,
    // and the last tab gets 290 − 219 = 71, which absorbs the remainder.
    const auto tabWidth = (cw - 3 * tabGap) / 4;
    for (int index = 0; index < 4; ++index)
    {
        const auto x = index * (tabWidth + tabGap);
        const auto width = index == 3 ? cw - x : tabWidth;
        scaleTabs[(size_t) index]->setBounds (within (area, x, rowHeight, width, controlHeight));
    }

    // The tooltip row starts at 22 + 44 + 8 = 74 px inside the section, below the scale tabs.
    const auto tooltipsY = rowHeight + controlHeight + headerGap;
    tooltipsLabel.setBounds (within (area, 0, tooltipsY, cw, rowHeight));
    // The On tab takes half of what remains after the gap, and the Off tab takes the rest.
    const auto onWidth = juce::jmin (cw, (cw - tabGap) / 2);
    tooltipsOnTab.setBounds (within (area, 0, tooltipsY + rowHeight, onWidth, controlHeight));
    tooltipsOffTab.setBounds (within (area, onWidth + tabGap, tooltipsY + rowHeight, cw - onWidth - tabGap, controlHeight));
}

void SettingsPanel::layOutAppearance (juce::Rectangle<int> area)
{
    const auto cw = area.getWidth();
    themeLabel.setBounds (within (area, 0, 0, cw, rowHeight));
    themeList.setBounds (within (area, 0, rowHeight, cw, controlHeight));

    const auto buttonsY = rowHeight + controlHeight + headerGap;
    // Import gets about two thirds of the row. At cw 288, importWidth = (576 − 8) / 3 = 189 and
    // Folder gets 288 − 189 − 4 = 95.
    const auto importWidth = juce::jmin (cw, (2 * cw - 8) / 3);
    importButton.setBounds (within (area, 0, buttonsY, importWidth, controlHeight));
    folderButton.setBounds (within (area, importWidth + tabGap, buttonsY, cw - importWidth - tabGap, controlHeight));
}

void SettingsPanel::layOutPresets (juce::Rectangle<int> area)
{
    const auto cw = area.getWidth();
    userPresetsLabel.setBounds (within (area, 0, 0, cw, rowHeight));
    revealButton.setBounds (within (area, 0, rowHeight, cw, controlHeight));
}

void SettingsPanel::resized()
{
    // Content width is the panel width minus a 16 px margin on each side, and is never negative.
    const auto w = juce::jmax (0, getWidth() - 2 * margin);
    auto remaining = juce::Rectangle<int> (margin, margin, w, juce::jmax (0, getHeight() - 2 * margin));
    // Dividers are recomputed on every layout, so repeated resizes never pile up stale lines.
    dividerCount = 0;

    const auto closeSize = juce::jmin (w, controlHeight);
    // A square close button sits in the top-right corner of the content, over the title row.
    closeButton.setBounds (margin + w - closeSize, margin, closeSize, juce::jmin (remaining.getHeight(), controlHeight));

    // The title header stops short of the close button's column, so the two never overlap.
    titleHeader.setBounds (takeRow (remaining, controlHeight).withWidth (juce::jmax (0, w - controlHeight)));
    subtitleLabel.setBounds (takeRow (remaining, rowHeight));
    takeRow (remaining, sectionGap);

    layOutSection (remaining, displayHeader, displayContentHeight, 0);
    layOutSection (remaining, appearanceHeader, appearanceContentHeight, 1);
    layOutSection (remaining, presetsHeader, presetsContentHeight, 2);

    // The About section is laid out here directly: divider, header, gap and one row for two
    // labels.
    addDivider (remaining.getY() - 8);
    aboutHeader.setBounds (takeRow (remaining, rowHeight));
    takeRow (remaining, headerGap);
    const auto row = takeRow (remaining, rowHeight);
    // The version label takes half the row less the gap. At w 288 it is 140 px, and the framework
    // label starts 8 px later at x + 148.
    const auto versionWidth = juce::jmin (w, (w - 8) / 2);
    versionLabel.setBounds (row.withWidth (juce::jmax (0, versionWidth)));
    const auto frameworkX = row.getX() + versionWidth + juce::jmin (w - versionWidth, 8);
    frameworkLabel.setBounds (row.withLeft (juce::jmin (row.getRight(), frameworkX)));
}

void SettingsPanel::paint (juce::Graphics& g)
{
    // Opaque, so nothing behind is painted first: black under a theme's translucent ground and
    // panel colours keeps stale pixels from showing through, and the ground colour fills the
    // corners that the rounded panel surface leaves.
    g.fillAll (juce::Colours::black);
    g.fillAll (Palette::bgGround);
    drawSurface (g, getLocalBounds().toFloat(), SurfaceType::Panel, SurfaceState::Normal);

    // A 2 px accent strip runs along the left edge and a 1 px hairline along the right edge.
    g.setColour (Palette::accentModRing);
    g.fillRect (0, 0, 2, getHeight());
    g.setColour (Palette::borderHair);
    g.fillRect (getWidth() - 1, 0, 1, getHeight());

    // Each recorded divider is a 1 px hairline at 55% alpha, inset by the margin on both sides.
    g.setColour (Palette::borderHair.withAlpha (0.55f));
    for (int index = 0; index < dividerCount; ++index)
        g.fillRect (margin, dividers[(size_t) index], juce::jmax (0, getWidth() - 2 * margin), 1);
}

} // namespace kestrix::ui::widgets
