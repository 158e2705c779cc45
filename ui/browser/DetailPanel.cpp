/*
 * Paints one catalogue entry as rows at fixed positions: heading and description, a chip row, a
 * tag row, the preview panel and the signature grid, above the LOAD button and the favourite star.
 * setEntry stores the entry and its category name, looks up and loads the preview image once and
 * clears any notice; paint only reads that state. Clicks on the two buttons are passed up through
 * onLoad and onToggleFavourite, and BrowseView::Impl decides what they do.
 */
#include "ui/browser/DetailPanel.h"

#include "ui/browser/BrowseViewImpl.h"
#include "ui/browser/PresetTags.h"
#include "ui/browser/PreviewLookup.h"
#include "ui/primitives/Surfaces.h"
#include "ui/primitives/Typography.h"
#include "ui/theme/Palette.h"

namespace kestrix::ui::views
{

using kestrix::ui::theme::Palette;
namespace canonical = kestrix::ui::primitives::canonical;

namespace
{
// Content spans x 24 to 396 (24 + 372), leaving a 24-pixel margin on each side of the 420-wide
// column.
constexpr int contentX = 24;
constexpr int contentWidth = 372;
constexpr int contentRight = contentX + contentWidth;
// The preview panel starts below the tag row (y 192 to 214) and holds its image; the signature
// follows it, and a six-pair signature ends above the LOAD button.
const juce::Rectangle<int> previewPanelArea (24, 222, 372, 96);
const juce::Rectangle<int> previewTitleArea (36, 228, 200, 22);
const juce::Rectangle<int> previewNoteArea (300, 228, 84, 22);
const juce::Rectangle<int> previewImageArea (36, 252, 348, 58);
// Example: six signature pairs need three rows of 44, at y 330, 374 and 418, ending at 462, ten
// pixels above the buttons at 472.
constexpr int signatureTop = 330;
constexpr int buttonsTop = 472;
const juce::Rectangle<int> noticeArea (24, 524, 372, 22);

void drawTagChip (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& tag)
{
    // FLAG tags get the accent fill, outline and text; every other tag gets the plain surface
    // look.
    const bool flag = tag == "FLAG";
    const auto bounds = area.toFloat();
    g.setColour (flag ? Palette::accentPrimary.withAlpha (0.18f) : Palette::bgSurface2);
    g.fillRoundedRectangle (bounds, 2.0f);
    g.setColour (flag ? Palette::accentPrimary : Palette::borderHair);
    g.drawRoundedRectangle (bounds.reduced (0.5f), 2.0f, 1.0f);
    canonical::drawRoleText (g, 6, tag.toUpperCase(), area, flag ? Palette::accentPrimary : Palette::textSecondary,
                             juce::Justification::centred);
}
} // namespace

DetailPanel::DetailPanel()
    : loadButton (std::make_unique<BrowserButton> (BrowserButton::primary, "LOAD"))
    , star (std::make_unique<BrowserButton> (BrowserButton::favouriteStar, "favourite"))
{
    loadButton->onClick = [this]
    {
        if (onLoad)
            onLoad();
    };
    star->onClick = [this]
    {
        if (onToggleFavourite)
            onToggleFavourite();
    };
    // A click loads the preset; the focus stays where it was, so that a later Return loads
    // nothing by surprise. Tab still reaches the button.
    loadButton->setMouseClickGrabsKeyboardFocus (false);
    addAndMakeVisible (*loadButton);
    addAndMakeVisible (*star);
}

DetailPanel::~DetailPanel() = default;

void DetailPanel::setEntry (const Entry* newEntry, const juce::String& newCategoryName)
{
    entry = newEntry;
    categoryName = newCategoryName;
    // Preview and notice are reset before the lookup, so a missing file or a null entry leaves no
    // image from the previous entry.
    preview = {};
    notice.clear();

    if (entry != nullptr)
        if (const auto file = BrowseView::Impl::findPreviewImage (entry->previewSrc); file != juce::File())
            preview = loadPreviewImage (file);

    repaint();
}

void DetailPanel::showNotice (const juce::String& text)
{
    notice = text;
    repaint();
}

void DetailPanel::resized()
{
    // LOAD spans x 24 to 344, and the 44-pixel square star spans 352 to 396, ending on
    // contentRight.
    loadButton->setBounds (24, buttonsTop, 320, 44);
    star->setBounds (352, buttonsTop, 44, 44);
}

void DetailPanel::paint (juce::Graphics& g)
{
    g.fillAll (Palette::bgGround);

    if (entry == nullptr)
    {
        canonical::drawRoleText (g, 6, "NO SELECTION", getLocalBounds(), Palette::textTertiary, juce::Justification::centred);
    }
    else
    {
        paintHeading (g);
        paintChipRow (g);
        paintTagRow (g);
        paintPreview (g);
        paintSignature (g);
    }

    // The notice is drawn in both states, in its own strip below the buttons.
    if (notice.isNotEmpty())
        canonical::drawRoleText (g, 4, notice, noticeArea, Palette::semanticWarn, juce::Justification::centredLeft);
}

void DetailPanel::paintHeading (juce::Graphics& g) const
{
    // Flagship entries get a prefix before the category name and use the accent colour.
    if (entry->flagship)
        canonical::drawRoleText (g, 6, juce::String::fromUTF8 ("FLAGSHIP \xc2\xb7 ") + categoryName, { 24, 24, 232, 22 },
                                 Palette::accentPrimary, juce::Justification::centredLeft);
    else
        canonical::drawRoleText (g, 6, categoryName, { 24, 24, 232, 22 }, Palette::textSecondary,
                                 juce::Justification::centredLeft);

    canonical::drawRoleText (g, 9, entry->displayName, { 24, 62, 232, 44 }, Palette::textPrimary,
                             juce::Justification::centredLeft);

    g.setColour (Palette::textSecondary);
    g.setFont (canonical::fontForRole (3));
    // The description is fitted into at most three lines of a 44-high box.
    g.drawFittedText (entry->description, { 24, 122, contentWidth, 44 }, juce::Justification::topLeft, 3);
}

void DetailPanel::paintChipRow (juce::Graphics& g) const
{
    juce::StringArray items { categoryName };
    for (const auto& [label, value] : entry->signature)
    {
        // The check runs before adding, so the row holds the category plus at most three non-empty
        // signature values; an empty value uses no slot.
        if (items.size() >= 4)
            break;
        if (value.isNotEmpty())
            items.add (value);
    }

    int x = contentX;
    for (const auto& item : items)
    {
        if (x >= contentRight)
            break;

        const auto text = item.toUpperCase();
        // The width is 7 pixels per character plus two, at least 42, cut to what is left of the
        // content width. Example: a four-letter value gives 7 * 6 = 42 and an eight-letter one 70;
        // an empty category still takes 42. Chips are 8 pixels apart.
        const int width = juce::jmin (juce::jmax (42, 7 * (text.length() + 2)), contentRight - x);
        if (width < 1)
            break;

        const juce::Rectangle<int> chip (x, 168, width, 18);
        g.setColour (Palette::bgSurface2);
        g.fillRoundedRectangle (chip.toFloat(), 2.0f);
        g.setColour (Palette::borderHair.withAlpha (0.55f));
        g.drawRoundedRectangle (chip.toFloat().reduced (0.5f), 2.0f, 1.0f);
        canonical::drawRoleText (g, 7, text, chip, Palette::textTertiary, juce::Justification::centred);
        x += width + 8;
    }
}

void DetailPanel::paintTagRow (juce::Graphics& g) const
{
    int x = contentX;
    int left = contentWidth;
    for (const auto& tag : presetTags (*entry))
    {
        // Chips shrink to the space left: six plain tags use 6 * 56 + 6 * 4 = 360 of the 372
        // pixels, so a seventh is drawn 12 wide and an eighth stops the loop at width 0.
        const int width = juce::jmin (left, tag == "FLAG" ? 44 : 56);
        if (width < 1)
            break;
        drawTagChip (g, { x, 192, width, 22 }, tag);
        left -= width;
        const int gap = juce::jmin (left, 4);
        left -= gap;
        x += width + gap;
    }
}

void DetailPanel::paintPreview (juce::Graphics& g) const
{
    canonical::drawSurface (g, previewPanelArea.toFloat(), canonical::SurfaceType::Plot, canonical::SurfaceState::Normal);
    canonical::drawRoleText (g, 6, "SIGNAL PREVIEW", previewTitleArea, Palette::textTertiary, juce::Justification::centredLeft);
    canonical::drawRoleText (g, 6, "C1 / 85 VEL", previewNoteArea, Palette::textTertiary, juce::Justification::centredRight);

    // Images are centred and only scaled down, never enlarged to fill the area.
    if (preview.isValid())
        g.drawImageWithin (preview, previewImageArea.getX(), previewImageArea.getY(), previewImageArea.getWidth(),
                           previewImageArea.getHeight(), juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
    else
        canonical::drawRoleText (g, 6, "NO PREVIEW", previewImageArea, Palette::textTertiary, juce::Justification::centred);
}

void DetailPanel::paintSignature (juce::Graphics& g) const
{
    const int pairs = (int) entry->signature.size();
    if (pairs == 0)
        return;

    // Pairs fill two columns 186 wide, and 96 pixels are shared among the rows, with at least 44
    // per row. Example: one or two pairs give one row of 96, three or four give two rows of 48,
    // and five or six give three rows of 44.
    const int rowsNeeded = (pairs + 1) / 2;
    const int rowHeight = juce::jmax (44, 96 / juce::jmax (1, rowsNeeded));
    for (int k = 0; k < pairs; ++k)
    {
        const auto& [label, value] = entry->signature[(size_t) k];
        const int x = 24 + 186 * (k % 2);
        const int y = signatureTop + rowHeight * (k / 2);
        canonical::drawRoleText (g, 6, label.toUpperCase(), { x, y, 186, 22 }, Palette::textTertiary, juce::Justification::topLeft);
        // The value fills the rest of its row below the 22-high label.
        canonical::drawRoleText (g, 5, value, { x, y + 22, 186, rowHeight - 22 }, Palette::textPrimary, juce::Justification::topLeft);
    }
}

} // namespace kestrix::ui::views
