/*
 * Lays out a card's title row and dims the card's registered controls while it is bypassed.
 * resized puts an optional header component at the row's right and gives the title the rest.
 * setActive updates the title's status text and sets every surviving registered component to full
 * or 0.4 opacity.
 */
#include "widgets/BypassablePanel.h"

namespace dovrel::widgets
{
namespace
{
constexpr float kBypassedOpacity = 0.4f;
constexpr int kTitleRowTop = 8;
constexpr int kTitleRowInset = 20;
constexpr int kTitleRowHeight = 22;
constexpr int kHeaderDrop = 4;
constexpr int kHeaderGap = 4;
constexpr int kReserveWithoutHeader = 48;
} // namespace

BypassablePanel::BypassablePanel (const juce::String& titleText)
    : title (titleText)
{
    addAndMakeVisible (title);
}

BypassablePanel::~BypassablePanel() = default;

void BypassablePanel::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // Each size is capped by the panel's height and floored at 0, so a panel shorter than the row
    // gets empty bounds rather than negative ones.
    const auto rowTop = juce::jmin (h, kTitleRowTop);
    const auto rowWidth = juce::jmax (w - 2 * kTitleRowInset, 0);
    const auto rowHeight = juce::jmax (juce::jmin (h - rowTop, kTitleRowHeight), 0);

    // Without a header, the title leaves 48 px free at its right. For example, a width of 300
    // gives a 260 px row and a 212 px title.
    auto titleWidth = rowWidth - juce::jmin (rowWidth, kReserveWithoutHeader);

    if (headerComponent != nullptr)
    {
        // The header is right-aligned and dropped 4 px. With the default 36 px width on a 260 px
        // row, the title gets 260 - 36 - 4 = 220 px.
        const auto width = juce::jmin (rowWidth, headerWidth);
        headerComponent->setBounds (kTitleRowInset + rowWidth - width, rowTop + kHeaderDrop, width, rowHeight);

        const auto rest = rowWidth - width;
        titleWidth = rest - juce::jmin (rest, kHeaderGap);
    }

    title.setBounds (kTitleRowInset, rowTop, titleWidth, rowHeight);
}

void BypassablePanel::setHeaderComponent (juce::Component* component, int width)
{
    headerComponent = component;
    headerWidth = juce::jmax (1, width);
    resized();
}

int BypassablePanel::getHeaderReserve() const noexcept
{
    // This returns the same space that resized leaves free right of the title.
    return headerComponent != nullptr ? headerWidth + kHeaderGap : kReserveWithoutHeader;
}

float BypassablePanel::currentOpacity() const noexcept
{
    return active ? 1.0f : kBypassedOpacity;
}

void BypassablePanel::addBypassable (juce::Component& component)
{
    // SafePointer turns into null when the component is deleted, and setActive skips such entries.
    bypassables.emplace_back (&component);
    // The opacity applies at once, so a component added while bypassed starts dimmed.
    component.setAlpha (currentOpacity());
}

void BypassablePanel::setActive (bool shouldBeActive)
{
    if (shouldBeActive == active)
        return;

    active = shouldBeActive;
    title.setStatusText (active ? juce::String() : juce::String ("BYPASSED"));

    for (auto& component : bypassables)
        if (component != nullptr)
            component->setAlpha (currentOpacity());

    repaint();
}

} // namespace dovrel::widgets
