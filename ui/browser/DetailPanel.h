#pragma once

#include "presets/Catalogue.h"
#include "ui/browser/BrowserButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace kestrix::ui::views
{

// The right column of the browser: one entry's category, name, description, chips, tags,
// preview and signature, with the LOAD button and the favourite star.
class DetailPanel : public juce::Component
{
public:
    using Entry = kestrix::presets::Catalogue::Entry;

    DetailPanel();
    ~DetailPanel() override;

    std::function<void()> onLoad;
    std::function<void()> onToggleFavourite;

    // Shows the entry (or nothing) and loads its preview once; clears any notice.
    void setEntry (const Entry* entry, const juce::String& categoryName);

    // A one-line message in the warning colour, shown until the next setEntry.
    void showNotice (const juce::String& text);

    [[nodiscard]] const Entry* getEntry() const noexcept { return entry; }
    [[nodiscard]] const juce::String& getCategoryName() const noexcept { return categoryName; }
    [[nodiscard]] const juce::Image& getPreview() const noexcept { return preview; }
    [[nodiscard]] const juce::String& getNotice() const noexcept { return notice; }
    [[nodiscard]] BrowserButton& getLoadButton() noexcept { return *loadButton; }
    [[nodiscard]] BrowserButton& getStar() noexcept { return *star; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void paintHeading (juce::Graphics& g) const;
    void paintChipRow (juce::Graphics& g) const;
    void paintTagRow (juce::Graphics& g) const;
    void paintPreview (juce::Graphics& g) const;
    void paintSignature (juce::Graphics& g) const;

    const Entry* entry = nullptr;
    juce::String categoryName;
    juce::Image preview;
    std::unique_ptr<BrowserButton> loadButton;
    std::unique_ptr<BrowserButton> star;
    juce::String notice;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DetailPanel)
};

} // namespace kestrix::ui::views
