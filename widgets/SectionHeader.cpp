/*
 * Draws a heading row with a title on the left and an optional caption-sized action or status text
 * on the right, and makes that text act like a button while onAction is set. paint works out the
 * action's area on each pass and stores it in actionArea. The mouse handlers then hit-test against
 * that stored area, so hover and clicks follow the last painted layout. Hover state and keyboard
 * focus only affect how the action chip is drawn. A click or a plain Return or Space key calls
 * onAction.
 */
#include "widgets/SectionHeader.h"

#include <cmath>

namespace dovrel::widgets
{
namespace
{
constexpr int kHeadingRowHeight = 44;
constexpr int kTitleGap = 4;
constexpr int kChipInset = 4;
constexpr float kChipRadius = 2.0f;

// The key matches only with no modifier held, so Shift+Return or Cmd+Space go unclaimed and can
// reach the parent.
bool isPlainKey (const juce::KeyPress& key, int keyCode)
{
    return key.getKeyCode() == keyCode && !key.getModifiers().isAnyModifierKeyDown();
}
} // namespace

SectionHeader::SectionHeader()
{
    setSize (420, kHeadingRowHeight);
    // Focus lets Return and Space trigger the action. The focus ring is painted on the action
    // chip.
    setWantsKeyboardFocus (true);
}

SectionHeader::~SectionHeader() = default;

void SectionHeader::setTitle (const juce::String& newTitle)
{
    title = newTitle;
    repaint();
}

void SectionHeader::setActionText (const juce::String& newActionText)
{
    actionText = newActionText;
    repaint();
}

void SectionHeader::setTitleRole (int role)
{
    if (role == titleTextRole)
        return;

    titleTextRole = role;
    repaint();
}

void SectionHeader::paint (juce::Graphics& g)
{
    const auto& theme = Theme::current();
    // The row is capped at the 44 px heading height, so any extra height below it stays empty.
    const auto row = getLocalBounds().withHeight (juce::jmin (getHeight(), kHeadingRowHeight));
    auto titleArea = row;

    if (actionText.isEmpty())
    {
        actionArea = {};
    }
    else
    {
        // The width is measured on roleText, so it reflects any change that role makes to the
        // text, such as case.
        const auto textWidth = (int) std::ceil (roleFont (captionRole).getStringWidthFloat (roleText (captionRole, actionText)));
        // The action takes its text width plus 4 px, but never more than half the row. In a 420 px
        // row, a 60 px text gives 64 px at x 356 to 420, and the title gets 356 minus the 4 px
        // gap, which is 352 px.
        const auto actionWidth = juce::jmin (textWidth + 4, row.getWidth() / 2, row.getWidth());
        actionArea = row.withLeft (row.getRight() - actionWidth);

        const auto rest = row.getWidth() - actionWidth;
        titleArea = row.withWidth (rest - juce::jmin (rest, kTitleGap));

        // The chip behind the action appears only when the action is clickable and either the
        // mouse is over it or the header has focus.
        if (onAction != nullptr && (actionHovered || hasKeyboardFocus (false)))
            paintActionChip (g, theme);

        // Without onAction, the text is drawn muted so that it reads as a status rather than a
        // control.
        const auto actionColour = theme.colour (onAction != nullptr ? ColourToken::textPrimary : ColourToken::textMuted);
        drawRoleText (g, captionRole, actionText, actionArea, actionColour, juce::Justification::centredRight);
    }

    // Only the title role is drawn in the primary colour. Every other role, including the default
    // heading role, is drawn muted.
    const auto titleColour = theme.colour (titleTextRole == titleRole ? ColourToken::textPrimary : ColourToken::textMuted);
    drawRoleText (g, titleTextRole, title, titleArea, titleColour, juce::Justification::centredLeft);
}

void SectionHeader::paintActionChip (juce::Graphics& g, const Theme& theme) const
{
    // The chip spans the action area less 4 px at the top and bottom, and its height is held at
    // zero or more for very short rows.
    const auto chip = juce::Rectangle<float> ((float) actionArea.getX(), (float) (actionArea.getY() + kChipInset),
                                              (float) actionArea.getWidth(),
                                              (float) juce::jmax (actionArea.getHeight() - 2 * kChipInset, 0));
    g.setColour (theme.colour (actionHovered ? ColourToken::accentSelection : ColourToken::surfaceOverlay));
    g.fillRoundedRectangle (chip, kChipRadius);

    const auto focused = hasKeyboardFocus (false);
    // The outline is inset half a pixel so that a 1 px stroke lands on whole pixels.
    const auto outline = juce::Rectangle<float> (chip.getX() + 0.5f, chip.getY() + 0.5f,
                                                 juce::jmax (chip.getWidth() - 1.0f, 0.0f),
                                                 juce::jmax (chip.getHeight() - 1.0f, 0.0f));
    g.setColour (theme.colour (focused ? ColourToken::borderFocus : ColourToken::borderSubtle));
    g.drawRoundedRectangle (outline, kChipRadius, focused ? 2.0f : 1.0f);
}

void SectionHeader::mouseMove (const juce::MouseEvent& event)
{
    // Moving off the action, or having no action at all, drops the hover.
    if (onAction == nullptr || !actionArea.contains (event.getPosition()))
    {
        clearHover();
        return;
    }

    if (!actionHovered)
    {
        actionHovered = true;
        repaint();
    }
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void SectionHeader::mouseExit (const juce::MouseEvent&)
{
    clearHover();
}

void SectionHeader::clearHover()
{
    if (actionHovered)
    {
        actionHovered = false;
        repaint();
    }
    setMouseCursor (juce::MouseCursor::NormalCursor);
    // Leaving the action also clears any tooltip set on the header.
    setTooltip ({});
}

void SectionHeader::mouseDown (const juce::MouseEvent& event)
{
    // Clicks outside the stored action area, or with no action set, do nothing.
    if (onAction != nullptr && actionArea.contains (event.getPosition()))
        onAction();
}

bool SectionHeader::keyPressed (const juce::KeyPress& key)
{
    if (onAction == nullptr)
        return false;

    // Only an unmodified Return or Space is claimed. Returning false lets every other key pass on.
    if (!isPlainKey (key, juce::KeyPress::returnKey) && !isPlainKey (key, juce::KeyPress::spaceKey))
        return false;

    onAction();
    return true;
}

void SectionHeader::focusGained (FocusChangeType)
{
    repaint();
}

void SectionHeader::focusLost (FocusChangeType)
{
    repaint();
}

SectionTitle::SectionTitle (const juce::String& titleText)
{
    setTitleRole (titleRole);
    setTitle (titleText);
    // With mouse clicks off for the component and its children, none of the inherited mouse
    // handlers run, so the status text can never be clicked.
    setInterceptsMouseClicks (false, false);
    // Text that does nothing: the keyboard passes it by.
    setWantsKeyboardFocus (false);
}

SectionTitle::~SectionTitle() = default;

void SectionTitle::setStatusText (const juce::String& status)
{
    // The status is the inherited action text. Without onAction it is drawn muted and does
    // nothing.
    setActionText (status);
}

} // namespace dovrel::widgets
