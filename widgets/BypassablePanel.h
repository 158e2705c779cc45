#pragma once

#include "widgets/SectionFrame.h"
#include "widgets/SectionHeader.h"

#include <vector>

namespace dovrel::widgets
{

// A card with a title row whose registered controls dim while its effect or stage is bypassed.
class BypassablePanel : public SectionFrame
{
public:
    explicit BypassablePanel (const juce::String& titleText);
    ~BypassablePanel() override;

    void resized() override;

    [[nodiscard]] SectionTitle& getTitle() noexcept { return title; }

    // Places a component (for example the enable button) at the right of the title row. The
    // caller adds it as a child of this panel; the panel neither owns nor adds it.
    void setHeaderComponent (juce::Component* component, int width);

    // The width the title row keeps free at its right, for cards that lay out their own row.
    [[nodiscard]] int getHeaderReserve() const noexcept;

    // The component's opacity follows the active state from now on; it is not owned.
    void addBypassable (juce::Component& component);

    void setActive (bool shouldBeActive);
    [[nodiscard]] bool isActive() const noexcept { return active; }

private:
    [[nodiscard]] float currentOpacity() const noexcept;

    SectionTitle title;
    std::vector<juce::Component::SafePointer<juce::Component>> bypassables;
    bool active = true;
    juce::Component* headerComponent = nullptr;
    int headerWidth = 36;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BypassablePanel)
};

} // namespace dovrel::widgets
