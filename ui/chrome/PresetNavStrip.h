#pragma once

#include "ui/primitives/CanonicalButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace kestrix::ui::widgets
{

// The preset display of the header: previous arrow, the preset's name and its position in the
// catalogue, next arrow and BROWSE. A click on the name renames the preset inline; a right-click
// opens a menu to save, save as, load from a file or reveal the user preset folder. The strip
// decides nothing itself: every action goes out through a function member.
class PresetNavStrip : public juce::Component, public juce::SettableTooltipClient
{
public:
    // Menu item ids.
    enum MenuItem : int
    {
        saveItem = 1,
        saveAsItem = 2,
        loadFromFileItem = 3,
        revealFolderItem = 4
    };

    class ArrowButton : public primitives::canonical::IconButton
    {
    public:
        explicit ArrowButton (bool pointsToNext);

        const bool next;
    };

    class BrowseButton : public primitives::canonical::LabeledChipButton
    {
    public:
        BrowseButton();
    };

    PresetNavStrip();
    ~PresetNavStrip() override;

    std::function<void()> onPrevious;
    std::function<void()> onNext;
    std::function<void()> onBrowse;
    std::function<void (const juce::String&)> onRename; // a committed, non-empty, changed name
    std::function<void()> onSave;
    std::function<void()> onSaveAs;
    std::function<void()> onLoadFromFile;
    std::function<void()> onRevealFolder;

    // The preset's name without any marker; the unsaved-changes marker is set apart.
    void setPresetName (const juce::String& newName);
    // While dirty the name is followed by " *".
    void setDirty (bool shouldShowDirty);
    // The previous arrow is disabled at the first position, the next arrow at the last.
    void setPresetPosition (int newPosition, int newCount);

    [[nodiscard]] const juce::String& getPresetName() const noexcept { return name; }
    [[nodiscard]] bool isDirty() const noexcept { return dirty; }
    [[nodiscard]] int getPosition() const noexcept { return position; }
    [[nodiscard]] int getCount() const noexcept { return count; }

    // The name as shown (with the marker while dirty) and the counter text ("07 / 68").
    [[nodiscard]] juce::String getShownName() const;
    [[nodiscard]] juce::String getCounterText() const;

    // The band that holds the name and the counter, and the rename editor while it exists.
    [[nodiscard]] juce::Rectangle<int> getNameArea() const;

    // Where the name, the unsaved-changes mark and the counter are drawn in the name area: the
    // mark follows the name and the counter follows 8 px later; a name too long for what the
    // two leave is shortened with an ellipsis.
    struct TextBoxes
    {
        juce::Rectangle<int> name, mark, counter;
        bool nameShortened = false;
    };
    [[nodiscard]] TextBoxes getTextBoxes() const;

    // The usage hint, after the whole name while the name is shown shortened.
    juce::String getTooltip() override;

    // Renaming: begin opens the inline editor on the name; commit takes the trimmed text (blank
    // or unchanged text reports nothing); cancel keeps the old name. Commit and cancel hide the
    // editor at once and delete it by a posted call, so that they may run from its callbacks.
    void beginRename();
    void commitRename();
    void cancelRename();
    [[nodiscard]] bool isRenaming() const noexcept { return renameEditor != nullptr; }
    [[nodiscard]] juce::TextEditor* getRenameEditor() const noexcept { return renameEditor.get(); }

    // The context menu and what a result of it does (0 or an unknown id: nothing).
    [[nodiscard]] juce::PopupMenu createContextMenu() const;
    void handleMenuResult (int itemId);
    // Runs a menu result for a strip that may already be gone.
    static void handleMenuResultFor (juce::Component::SafePointer<PresetNavStrip> strip, int itemId);
    void showContextMenu();

    [[nodiscard]] ArrowButton& getPreviousButton() noexcept { return previousButton; }
    [[nodiscard]] ArrowButton& getNextButton() noexcept { return nextButton; }
    [[nodiscard]] BrowseButton& getBrowseButton() noexcept { return browseButton; }

    // What a mouse press on the strip itself does: only presses in the name area's band count.
    enum class PressAction
    {
        none,
        rename,
        menu
    };
    [[nodiscard]] PressAction pressActionAt (juce::Point<int> point, bool rightButton) const;

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void applyRenameEditorColours();
    void dismissRenameEditor();

    int position = 1;
    int count = 1;
    juce::String name;
    bool dirty = false;

    ArrowButton previousButton { false };
    ArrowButton nextButton { true };
    BrowseButton browseButton;
    std::unique_ptr<juce::TextEditor> renameEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetNavStrip)
};

} // namespace kestrix::ui::widgets
