#pragma once

#include "widgets/SectionHeader.h"
#include "widgets/Tab.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace kestrix::ui::widgets
{

// The editor's settings: display scale, tooltips, colour theme, the themes and user preset
// folders, and the program's version. It stores and applies nothing: every choice goes out
// through a callback and the editor pushes the current state back through the three setters.
// A ".json" file dropped on it is passed on as a theme file.
class SettingsPanel : public juce::Component, public juce::FileDragAndDropTarget
{
public:
    static constexpr int defaultWidth = 420;
    static constexpr int defaultHeight = 636;
    static constexpr int maximumDividers = 5;
    static constexpr std::array<float, 4> scaleSteps { 0.75f, 1.0f, 1.25f, 1.5f };

    // The close button paints a drawn cross: the embedded typefaces have no glyph for it.
    class CloseButton : public juce::TextButton
    {
    public:
        CloseButton();
        void paintButton (juce::Graphics& g, bool isOver, bool isDown) override;
    };

    // The theme drop-down. Its text label takes the palette's control text when it paints, so
    // the text follows a theme change like everything else the panel draws.
    class ThemeList : public juce::ComboBox
    {
    public:
        void paint (juce::Graphics& g) override;
    };

    SettingsPanel();
    ~SettingsPanel() override;

    std::function<void (float)> onScaleChosen;
    std::function<void (bool)> onTooltipsChanged;
    std::function<void()> onRevealUserPresets;
    std::function<void (const juce::String&)> onThemeChosen;
    std::function<void()> onImportTheme;
    std::function<void()> onRevealThemes;
    std::function<void (const juce::File&)> onThemeFileDropped;
    std::function<void()> onClose;

    // Only the tab whose scale equals the given one is on; none for another value.
    void setScale (float scale);
    void setTooltipsEnabled (bool enabled);
    // Selects the built-in theme ("untitled" selects "velvetReactor"); "custom" shows "Custom";
    // an unknown id selects nothing.
    void setCurrentTheme (const juce::String& themeId);

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    // The first ".json" file (any letter case) of the list, or an empty string.
    [[nodiscard]] static juce::String firstThemeFile (const juce::StringArray& files);

    // "Kestrix " and the program's version, and the framework's own version text.
    [[nodiscard]] static juce::String versionText();
    [[nodiscard]] static juce::String frameworkText();

    [[nodiscard]] dovrel::widgets::Tab& getScaleTab (int index) { return *scaleTabs.at ((size_t) index); }
    [[nodiscard]] dovrel::widgets::Tab& getTooltipsOnTab() noexcept { return tooltipsOnTab; }
    [[nodiscard]] dovrel::widgets::Tab& getTooltipsOffTab() noexcept { return tooltipsOffTab; }
    [[nodiscard]] juce::ComboBox& getThemeList() noexcept { return themeList; }
    [[nodiscard]] CloseButton& getCloseButton() noexcept { return closeButton; }
    [[nodiscard]] juce::TextButton& getImportButton() noexcept { return importButton; }
    [[nodiscard]] juce::TextButton& getFolderButton() noexcept { return folderButton; }
    [[nodiscard]] juce::TextButton& getRevealButton() noexcept { return revealButton; }
    [[nodiscard]] juce::Label& getVersionLabel() noexcept { return versionLabel; }
    [[nodiscard]] juce::Label& getFrameworkLabel() noexcept { return frameworkLabel; }
    [[nodiscard]] dovrel::widgets::SectionHeader& getTitleHeader() noexcept { return titleHeader; }

    // Every labelled child by its text, for layout checks: labels and section headers.
    [[nodiscard]] juce::Array<juce::Component*> getLabels();
    [[nodiscard]] juce::Array<dovrel::widgets::SectionHeader*> getSectionHeaders();
    [[nodiscard]] juce::Array<int> getDividers() const;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void setUpLabel (juce::Label& label, const juce::String& text, juce::Colour colour);
    void layOutSection (juce::Rectangle<int>& remaining, dovrel::widgets::SectionHeader& header, int contentHeight, int sectionIndex);
    void layOutDisplay (juce::Rectangle<int> area);
    void layOutAppearance (juce::Rectangle<int> area);
    void layOutPresets (juce::Rectangle<int> area);
    void addDivider (int y);
    void reportTooltips (const dovrel::widgets::Tab& tab, bool enabled);

    dovrel::widgets::SectionHeader titleHeader;
    juce::Label subtitleLabel;
    CloseButton closeButton;

    dovrel::widgets::SectionHeader displayHeader;
    juce::Label scaleLabel;
    juce::Label tooltipsLabel;
    std::array<std::unique_ptr<dovrel::widgets::Tab>, 4> scaleTabs;
    dovrel::widgets::Tab tooltipsOnTab { "On" };
    dovrel::widgets::Tab tooltipsOffTab { "Off" };

    dovrel::widgets::SectionHeader appearanceHeader;
    juce::Label themeLabel;
    ThemeList themeList;
    juce::TextButton importButton;
    juce::TextButton folderButton;

    dovrel::widgets::SectionHeader presetsHeader;
    juce::Label userPresetsLabel;
    juce::TextButton revealButton;

    dovrel::widgets::SectionHeader aboutHeader;
    juce::Label versionLabel;
    juce::Label frameworkLabel;

    std::array<int, maximumDividers> dividers {};
    int dividerCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsPanel)
};

} // namespace kestrix::ui::widgets
