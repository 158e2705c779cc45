/*
 * Draws the middle column: a search box and sort button above a scrolling list of preset rows,
 * each with a number, name, description, up to two tag chips and an audition chip. The list owns
 * no catalogue data; setRows hands it entry pointers, and BrowseView::Impl also writes its public
 * selectedRow, auditionRow and scrollOffset. Mouse handling maps points to rows with rowAt and
 * reports selection, double-click activation and audition clicks through callbacks; the search box
 * reports each edit and forwards navigation keys.
 */
#include "ui/browser/PresetList.h"

#include "ui/browser/PresetTags.h"
#include "ui/chrome/TextFieldShortcuts.h"
#include "ui/primitives/Typography.h"
#include "ui/theme/Palette.h"
#include "ui/theme/ThemeWalk.h"

namespace kestrix::ui::views
{

using kestrix::ui::theme::Palette;
namespace canonical = kestrix::ui::primitives::canonical;
namespace tokenKeys = kestrix::ui::theme::tokenKeys;

namespace
{

// These are the keys that BrowseView::keyPressed acts on.
bool isNavigationKey (const juce::KeyPress& key)
{
    return key.isKeyCode (juce::KeyPress::upKey) || key.isKeyCode (juce::KeyPress::downKey) || key.isKeyCode (juce::KeyPress::returnKey) || key.isKeyCode (juce::KeyPress::escapeKey);
}

// Name and description end before the first tag chip (x 378) instead of running under it.
constexpr int textX = 92;
constexpr int tagsX = 378;
// This gives 378 - 8 - 92 = 278 pixels, leaving 8 before the first tag chip.
constexpr int textWidth = tagsX - 8 - textX;

void drawChip (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text, juce::Colour fill,
               juce::Colour outline, juce::Colour label)
{
    const auto bounds = area.toFloat();
    g.setColour (fill);
    g.fillRoundedRectangle (bounds, 2.0f);
    g.setColour (outline);
    g.drawRoundedRectangle (bounds.reduced (0.5f), 2.0f, 1.0f);
    canonical::drawRoleText (g, 6, text, area, label, juce::Justification::centred);
}
} // namespace

PresetSearchBox::PresetSearchBox()
    : juce::TextEditor (juce::String(), 0)
{
    addKeyListener (&widgets::TextFieldShortcuts::passedToParents());
}

bool PresetSearchBox::keyPressed (const juce::KeyPress& key)
{
    // A navigation key goes to the view first and is consumed only when the handler returns true;
    // for example, Escape with no close handler still reaches the text editor.
    if (isNavigationKey (key) && onNavigationKey && onNavigationKey (key))
        return true;
    return juce::TextEditor::keyPressed (key);
}

PresetList::PresetList()
    : searchBox (std::make_unique<PresetSearchBox>())
    , sortButton (std::make_unique<BrowserButton> (BrowserButton::command, sortButtonText (true)))
{
    auto& box = *searchBox;
    box.setMultiLine (false);
    box.setFont (canonical::fontForRole (3));
    box.setTextToShowWhenEmpty (juce::String::fromUTF8 ("search presets\xe2\x80\xa6"), Palette::textTertiary);
    // Each colour is set twice, as a theme token property here and as the TextEditor's own colour
    // id below.
    kestrix::ui::theme::setTokenProperty (box, tokenKeys::editorBackground, Palette::bgSurface);
    kestrix::ui::theme::setTokenProperty (box, tokenKeys::editorOutline, Palette::borderHair);
    kestrix::ui::theme::setTokenProperty (box, tokenKeys::editorFocus, Palette::accentPrimary);
    kestrix::ui::theme::setTokenProperty (box, tokenKeys::editorText, Palette::textPrimary);
    box.setColour (juce::TextEditor::backgroundColourId, Palette::bgSurface);
    box.setColour (juce::TextEditor::textColourId, Palette::textPrimary);
    box.setColour (juce::TextEditor::outlineColourId, Palette::borderHair);
    box.setColour (juce::TextEditor::focusedOutlineColourId, Palette::accentPrimary);
    box.setColour (juce::TextEditor::highlightColourId, Palette::accentPrimary.withAlpha (0.3f));
    box.setColour (juce::TextEditor::highlightedTextColourId, Palette::textPrimary);
    box.setColour (juce::CaretComponent::caretColourId, Palette::accentPrimary);
    box.setIndents (12, 8);
    // This fires on every edit, so the list is filtered again on each keystroke.
    box.onTextChange = [this]
    {
        if (onSearchChanged)
            onSearchChanged (searchBox->getText());
    };
    addAndMakeVisible (box);

    sortButton->onClick = [this]
    {
        if (onSortToggled)
            onSortToggled();
    };
    addAndMakeVisible (*sortButton);
}

PresetList::~PresetList() = default;

juce::String PresetList::sortButtonText (bool alphabetical)
{
    // There are two labels, one for the alphabetical order and one for the recent order; the
    // caller picks one from its sort flag.
    return juce::String::fromUTF8 (alphabetical ? "SORT \xc2\xb7 A\xe2\x86\x92Z" : "SORT \xc2\xb7 RECENT");
}

void PresetList::setRows (std::vector<const Entry*> newRows)
{
    rows = std::move (newRows);
    // A shorter list could leave the old offset past the end, so the offset is pulled back into
    // range.
    clampScrollOffset();
}

juce::Rectangle<int> PresetList::listArea() const
{
    return { rowX, listTop, rowWidth, juce::jmax (0, visibleHeight()) };
}

int PresetList::maxScrollOffset() const
{
    // This is zero whenever all rows fit in the visible height; otherwise it is the total row
    // height minus the part that is visible.
    return juce::jmax (0, rowHeight * (int) rows.size() - visibleHeight());
}

void PresetList::clampScrollOffset()
{
    scrollOffset = juce::jlimit (0, maxScrollOffset(), scrollOffset);
}

int PresetList::rowAt (juce::Point<int> point, bool* onButton) const
{
    // The flag is cleared first, so callers see false on every miss.
    if (onButton != nullptr)
        *onButton = false;

    // Points outside the list area, such as the search bar, hit no row.
    if (!listArea().contains (point))
        return -1;

    // A linear scan compares the point with each row's current top.
    for (int i = 0; i < (int) rows.size(); ++i)
    {
        const int y = rowTop (i);
        if (point.y < y || point.y >= y + rowHeight)
            continue;

        if (onButton != nullptr)
            *onButton = point.x >= buttonX && point.x < buttonX + buttonWidth && point.y >= y + buttonTop && point.y < y + buttonTop + buttonHeight;
        return i;
    }
    return -1;
}

void PresetList::resized()
{
    // The search box spans x 24 to 532 and the sort button 540 to 636, both 44 high, ending at y
    // 68, where paint draws the divider.
    searchBox->setBounds (24, 24, 508, 44);
    sortButton->setBounds (540, 24, 96, 44);
    clampScrollOffset();
}

void PresetList::paint (juce::Graphics& g)
{
    g.fillAll (Palette::bgGround);
    g.setColour (Palette::borderHair);
    g.fillRect (0, 68, getWidth(), 1);

    if (rows.empty())
    {
        g.setColour (Palette::textTertiary);
        g.setFont (canonical::fontForRole (3));
        g.drawText ("No presets match the search.", juce::Rectangle<int> (0, 112, getWidth(), juce::jmax (0, getHeight() - 112)),
                    juce::Justification::centredTop, true);
        return;
    }

    // Rows never spill over the search bar or the margin below the list.
    juce::Graphics::ScopedSaveState clipped (g);
    g.reduceClipRegion (listArea());

    for (int i = 0; i < (int) rows.size(); ++i)
    {
        const int y = rowTop (i);
        // Rows lying wholly above listTop, or starting inside the bottom margin, are skipped; the
        // clip trims the rows that are only partly visible.
        if (y + rowHeight <= listTop || y >= getHeight() - listBottomMargin)
            continue;
        // A null pointer in rows leaves a blank slot.
        if (rows[(size_t) i] != nullptr)
            paintRow (g, i, *rows[(size_t) i]);
    }
}

void PresetList::paintRow (juce::Graphics& g, int row, const Entry& entry) const
{
    const int y = rowTop (row);
    const juce::Rectangle<int> bounds (rowX, y, rowWidth, rowHeight);

    // Selection wins over hover when both fall on the same row.
    if (row == selectedRow)
    {
        g.setColour (Palette::overlayToggled);
        g.fillRect (bounds);
        g.setColour (Palette::accentSelection);
        g.drawRect (bounds, 1);
    }
    else if (row == hoverRow)
    {
        g.setColour (Palette::overlayHover);
        g.fillRect (bounds);
    }

    // Numbers are one-based and at least two digits: row 0 shows 01 and row 99 shows 100.
    canonical::drawRoleText (g, 6, juce::String::formatted ("%02d", row + 1), { 40, y + 33, 44, 22 },
                             Palette::textTertiary, juce::Justification::centredLeft);
    // Unavailable entries still show their name, but in the secondary colour.
    canonical::drawRoleText (g, 3, entry.displayName, { textX, y + 18, textWidth, 22 },
                             entry.available ? Palette::textPrimary : Palette::textSecondary,
                             juce::Justification::centredLeft);
    canonical::drawRoleText (g, 4, entry.description, { textX, y + 40, textWidth, 22 }, Palette::textTertiary,
                             juce::Justification::centredLeft);

    paintTags (g, y, entry);
    paintAuditionButton (g, row, y);
}

void PresetList::paintTags (juce::Graphics& g, int y, const Entry& entry) const
{
    int x = tagsX;
    for (const auto& tag : presetTags (entry))
    {
        // A chip starts only while x is at most 474. Example: plain tags start at 378 and 432, and
        // a third would start at 486 and is dropped, so at most two chips show; with FLAG first,
        // the second starts at 426.
        if (x > 474)
            break;

        const bool flag = tag == "FLAG";
        const int width = flag ? 44 : 50;
        if (flag)
            drawChip (g, { x, y + 33, width, 22 }, tag, Palette::accentPrimary.withAlpha (0.18f),
                      Palette::accentPrimary, Palette::accentPrimary);
        else
            drawChip (g, { x, y + 33, width, 22 }, tag, Palette::bgSurface2, Palette::borderHair, Palette::textTertiary);
        x += width + 4;
    }
}

void PresetList::paintAuditionButton (juce::Graphics& g, int row, int y) const
{
    const juce::Rectangle<int> area (buttonX, y + buttonTop, buttonWidth, buttonHeight);
    // The audition row shows the held state, a hovered chip is brighter, and every other row shows
    // the plain chip.
    if (row == auditionRow)
        drawChip (g, area, "C1 HOLD", Palette::accentPrimary.withAlpha (0.18f), Palette::accentPrimary, Palette::accentPrimary);
    else if (row == hoverButtonRow)
        drawChip (g, area, "AUDITION", Palette::bgSurface2.brighter (0.1f), Palette::accentPrimary.withAlpha (0.4f), Palette::textPrimary);
    else
        drawChip (g, area, "AUDITION", Palette::bgSurface2, Palette::borderHair, Palette::textSecondary);
}

void PresetList::mouseDown (const juce::MouseEvent& event)
{
    bool onButton = false;
    const int row = rowAt (event.getPosition(), &onButton);
    if (row < 0)
        return;

    if (onButton)
    {
        // A click on the audition chip toggles the highlight for that row, but onAudition runs
        // either way and the selection does not move.
        auditionRow = auditionRow == row ? -1 : row;
        repaint();
        if (onAudition)
            onAudition (row);
        return;
    }

    // A click on the row that is already selected sends no onSelect.
    if (row == selectedRow)
        return;

    selectedRow = row;
    repaint();
    if (onSelect)
        onSelect (row);
}

void PresetList::mouseDoubleClick (const juce::MouseEvent& event)
{
    bool onButton = false;
    const int row = rowAt (event.getPosition(), &onButton);
    // The first click of the double-click has already selected the row; a double-click on the
    // audition chip activates nothing.
    if (row >= 0 && !onButton && onActivate)
        onActivate (row);
}

void PresetList::setHover (int row, int buttonRow)
{
    // The list repaints only when one of the two hover values changes, not on every mouse move.
    if (row == hoverRow && buttonRow == hoverButtonRow)
        return;
    hoverRow = row;
    hoverButtonRow = buttonRow;
    repaint();
}

void PresetList::mouseMove (const juce::MouseEvent& event)
{
    bool onButton = false;
    const int row = rowAt (event.getPosition(), &onButton);
    // hoverButtonRow is set only while the pointer is over that row's audition chip.
    setHover (row, onButton ? row : -1);
}

void PresetList::mouseExit (const juce::MouseEvent&)
{
    setHover (-1, -1);
}

juce::MouseCursor PresetList::getMouseCursor()
{
    // The hand cursor shows over any row, including its audition chip; elsewhere the cursor is the
    // normal one.
    return rowAt (getMouseXYRelative()) >= 0 ? juce::MouseCursor::PointingHandCursor
                                             : juce::MouseCursor::NormalCursor;
}

} // namespace kestrix::ui::views
