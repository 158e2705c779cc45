#pragma once

#include "widgets/TextRoles.h"

#include <functional>

namespace dovrel::widgets
{

// A heading row: a title on the left and, optionally, an action or status text on the right.
// While onAction is set the action text is clickable and Return or Space trigger it.
class SectionHeader : public juce::Component, public juce::SettableTooltipClient
{
public:
    SectionHeader();
    ~SectionHeader() override;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;

    void setTitle (const juce::String& newTitle);
    void setActionText (const juce::String& newActionText);
    void setTitleRole (int role);

    [[nodiscard]] const juce::String& getTitle() const noexcept { return title; }
    [[nodiscard]] const juce::String& getActionText() const noexcept { return actionText; }
    [[nodiscard]] int getTitleRole() const noexcept { return titleTextRole; }
    [[nodiscard]] bool isActionHovered() const noexcept { return actionHovered; }

    // Where the action text was last painted: empty before the first paint.
    [[nodiscard]] juce::Rectangle<int> getActionArea() const noexcept { return actionArea; }

    std::function<void()> onAction;

private:
    void paintActionChip (juce::Graphics& g, const Theme& theme) const;
    void clearHover();

    juce::String title;
    juce::String actionText;
    int titleTextRole = headingRole;
    bool actionHovered = false;
    juce::Rectangle<int> actionArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SectionHeader)
};

// The heading a card shows: a title in the title role, with an optional status text on the
// right (for example "BYPASSED"). It never takes the mouse.
class SectionTitle : public SectionHeader
{
public:
    explicit SectionTitle (const juce::String& titleText);
    ~SectionTitle() override;

    void setStatusText (const juce::String& status);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SectionTitle)
};

} // namespace dovrel::widgets
