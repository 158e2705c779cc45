#pragma once

#include "editor/fx/FxSlideOut.h"
#include "editor/matrix/MatrixSlideOut.h"
#include "editor/play/PlayOverlay.h"
#include "editor/views/SingleCanvasView.h"
#include "editor/workflow/WorkflowSession.h"
#include "presets/Catalogue.h"
#include "processor/KestrixAudioProcessor.h"
#include "ui/LookAndFeel.h"
#include "ui/browser/BrowseView.h"
#include "ui/chrome/Header.h"
#include "ui/chrome/SettingsPanel.h"
#include "ui/chrome/AudioActivity.h"
#include "ui/chrome/StatusFooter.h"
#include "ui/chrome/TextFieldShortcuts.h"
#include "ui/theme/ThemeChanges.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <random>

namespace kestrix::ui
{

// True when the environment variable is set to "1", "true", "yes" or "on" (any case, blanks
// around it ignored).
[[nodiscard]] bool readEnvironmentFlag (const char* name);

// The scale steps of the editor window, smallest first.
inline constexpr std::array<float, 4> displayScaleSteps { 0.75f, 1.0f, 1.25f, 1.5f };

// The step nearest to scale; on a tie the smaller one. A scale that is not finite gives 1.0.
[[nodiscard]] float snapScale (float scale);

// The step nearest to the mean of width / 1332 and height / 828.
[[nodiscard]] float snapScaleForSize (int width, int height);

// Two scales are equal when they differ by at most the smallest normal float, or by at most
// the float epsilon times the larger of the two.
[[nodiscard]] bool scalesEqual (float a, float b);

// A stored "displayScale" as text: a number that is not finite or not above 0 (text that is no
// number reads as 0) gives 1.0; any other value is snapped to a step.
[[nodiscard]] float displayScaleFromStoredText (const juce::String& text);

// The glide time as the footer shows it: "0 ms", "250 ms", "1.5 s".
[[nodiscard]] juce::String formatGlideTime (double seconds);

// The file name stem for a preset name.
[[nodiscard]] juce::String sanitisePresetFileName (const juce::String& name);

// The plug-in's editor window: a fixed logical canvas of 1332 x 828 pixels, scaled as a whole to
// one of four steps, that holds the header, the footer, the canvas and the views laid over it.
// It keeps its settings in the process-wide settings store and pushes the processor's live
// values into the chrome from a 20 Hz timer. Message thread only.
class Editor : public juce::AudioProcessorEditor,
               public juce::DragAndDropContainer,
               private juce::Timer,
               private theme::ThemeChangeListener
{
public:
    enum class View
    {
        Canvas = 0,
        Browse = 1,
        Settings = 2,
        Matrix = 3,
        Play = 4,
        Fx = 5
    };

    enum class Snapshot
    {
        A,
        B
    };

    static constexpr int logicalWidth = 1332;
    static constexpr int logicalHeight = 828;

    // Keeps every proposed size on a scale step, with the edge opposite a dragged one in place.
    class SnapScaleConstrainer : public juce::ComponentBoundsConstrainer
    {
    public:
        void checkBounds (juce::Rectangle<int>& bounds,
                          const juce::Rectangle<int>& previousBounds,
                          const juce::Rectangle<int>& limits,
                          bool isStretchingTop,
                          bool isStretchingLeft,
                          bool isStretchingBottom,
                          bool isStretchingRight) override;
    };

    explicit Editor (KestrixAudioProcessor& processor);
    ~Editor() override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void timerCallback() override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    //==============================================================================
    // Window, views and settings.
    void showView (View view);
    void setDisplayScale (float scale);
    void saveDisplayScale();
    void setShowTooltips (bool shouldShow);
    void refreshPresetDisplay();
    void selectPresetByXmlName (const juce::String& xmlFileName);
    void drawDebugGrid (juce::Graphics& g);
    void applyThemeFromSettings();

    // Tells the user about a failed command without a dialog: a short line over the footer
    // that goes away after a few seconds.
    void showNotice (const juce::String& message);

    //==============================================================================
    // User preset files and factory preset navigation.
    [[nodiscard]] static juce::File userPresetFolder();
    bool writeUserPreset (const juce::File& presetFolder, const juce::String& name);
    void saveCurrentPreset (bool askForName);
    void loadPresetFromFile();
    bool loadUserPresetFile (const juce::File& chosenFile);
    void revealUserPresetFolder();
    void loadFactoryPreset (int index);
    void onFactoryPresetLoaded (const juce::String& presetId);

    //==============================================================================
    // Workflow menu, snapshots, randomiser, macros and theme commands.
    void showWorkflowMenu();
    void captureSnapshot (Snapshot which);
    void recallSnapshot (Snapshot which);
    void morphSnapshots (float fraction);
    void randomiseGroup (const juce::String& groupId);
    void randomiseChoice (const juce::String& parameterId);
    void applyMacro (int index, float value, widgets::StatusFooter::MacroGesture gesture);
    void chooseBuiltInTheme (const juce::String& themeId);
    void chooseThemeJson();
    void applyThemeFile (const juce::File& file);
    void revealThemesFolder();
    void setTheme (const juce::String& themeId, const juce::String& themeJson);

    //==============================================================================
    [[nodiscard]] View getCurrentView() const noexcept { return static_cast<View> (currentView); }
    [[nodiscard]] float getDisplayScale() const noexcept { return displayScale; }
    [[nodiscard]] bool isShowingTooltips() const noexcept { return showTooltips; }
    [[nodiscard]] juce::TooltipWindow* getTooltipWindow() const noexcept { return tooltipWindow.get(); }
    [[nodiscard]] bool isDebugGridShown() const noexcept { return debugGrid; }
    [[nodiscard]] const juce::String& getThemeName() const noexcept { return themeName; }
    [[nodiscard]] int getPresetIndex() const noexcept { return presetIndex; }
    [[nodiscard]] bool isSizeCorrectionPending() const noexcept { return sizeCorrectionPending; }
    [[nodiscard]] const juce::Label& getNoticeLabel() const noexcept { return noticeLabel; }

    [[nodiscard]] juce::Component& getContent() noexcept { return content; }
    [[nodiscard]] Header& getHeader() noexcept { return header; }
    [[nodiscard]] widgets::StatusFooter& getFooter() noexcept { return footer; }
    [[nodiscard]] widgets::SettingsPanel& getSettingsPanel() noexcept { return settingsPanel; }
    [[nodiscard]] widgets::MatrixSlideOut& getMatrixSlideOut() noexcept { return matrixSlideOut; }
    [[nodiscard]] widgets::PlayOverlay& getPlayOverlay() noexcept { return playOverlay; }
    [[nodiscard]] widgets::FxSlideOut& getFxSlideOut() noexcept { return fxSlideOut; }
    [[nodiscard]] views::SingleCanvasView* getCanvasView() noexcept { return canvasView.get(); }
    [[nodiscard]] views::BrowseView* getBrowseView() noexcept { return browseView.get(); }
    [[nodiscard]] const SnapScaleConstrainer& getScaleConstrainer() const noexcept { return constrainer; }

private:
    // The component that takes the keyboard focus when the view is shown.
    juce::Component* viewFocusTarget (View view) noexcept;
    // The view laid over the canvas that holds the keyboard, or nullptr on the canvas.
    juce::Component* openOverlay() noexcept;

    void addViews();
    void connectPanelCallbacks();
    void connectChromeCallbacks();
    void readSettings();
    void setUpConstrainer();
    void applyViewVisibility (View view);
    void layOutContent();
    void toggleView (View view);
    void stepDisplayScale (int direction);
    void postSizeCorrection();
    void correctSize();
    [[nodiscard]] bool isSizeOnStep() const;
    void updateVoiceText();
    void updateAudioReadout();
    void takeOverRestoredPreset();
    void reThemeContent();
    // Another editor applied a theme to the shared palette: this one follows it whole.
    void themeApplied (const juce::String& themeId) override;

    // The save flow's steps and questions (editor/EditorPresetFiles.cpp).
    bool writeUserPresetFile (const juce::File& file, const juce::String& name);
    void writeAfterAskingToReplace (const juce::File& file, const juce::String& name);
    void writeAfterAskingIfChanged (const juce::File& file, const juce::String& name);
    void askForPresetName (const juce::File& folder, const juce::String& suggestedName);
    void askToReplace (const juce::String& question, std::function<void (bool replace)> onAnswer);
    void showPresetDialog (std::unique_ptr<juce::AlertWindow> dialog, std::function<void (juce::AlertWindow& closed, int result)> onClosed);
    void onPresetAuditioned (const juce::String& presetId);

    // Where the keyboard focus goes back to once a dialog, chooser or inline editor closes
    // (editor/EditorFocus.cpp): the component inside the editor that holds it now, else the
    // editor itself.
    [[nodiscard]] juce::Component::SafePointer<juce::Component> focusToReturnTo();
    void returnFocusTo (juce::Component::SafePointer<juce::Component> target);

    // Live modulation and the process-wide matrix hooks (editor/EditorMatrixHooks.cpp).
    void installMatrixHooks();
    void clearMatrixHooks();
    void refreshLiveModulation();

    KestrixAudioProcessor& processor;
    LookAndFeel lookAndFeel;
    presets::Catalogue catalogue;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    juce::Component content;
    Header header;
    widgets::StatusFooter footer;
    widgets::SettingsPanel settingsPanel;
    widgets::MatrixSlideOut matrixSlideOut;
    widgets::PlayOverlay playOverlay;
    widgets::FxSlideOut fxSlideOut;
    std::unique_ptr<views::SingleCanvasView> canvasView;
    std::unique_ptr<views::BrowseView> browseView;
    int currentView = static_cast<int> (View::Canvas);
    int presetIndex = 1;
    bool lastDirty = false;
    widgets::AudioActivity audioActivity;
    float displayScale = 1.0f;
    bool showTooltips = true;
    bool debugGrid = false;
    juce::String themeName { "dark" };
    juce::ValueTree snapshotA, snapshotB;
    std::array<float, 4> macroValues {};
    std::mt19937 random { std::random_device {}() };
    workflow::WorkflowSession workflowSession;
    juce::PropertiesFile* settings = nullptr; // the process-wide store, not owned
    SnapScaleConstrainer constrainer;

    // The preset name and source the header shows, and the processor's restores seen, to notice
    // a state restored while open.
    juce::String shownPresetName, shownPresetSource;
    juce::uint32 seenRestoreCount = 0;

    // Size corrections posted by resized: at most one waits, and none is posted again for a
    // size that the last one could not change (a host that keeps its own size).
    bool sizeCorrectionPending = false;
    juce::Point<int> uncorrectableSize { -1, -1 };

    // Sends the shortcuts typed in the naming dialog's field to the editor; kept beyond the dialog.
    widgets::TextFieldShortcuts dialogShortcuts { [this] (const juce::KeyPress& key)
                                                  { return keyPressed (key); } };

    juce::Label noticeLabel;
    int noticeTicksLeft = 0;
    // The save's naming dialog or its question before replacing a file, owned while it is open.
    std::unique_ptr<juce::AlertWindow> presetDialog;
    // The chooser of "Load preset from file...", kept while it is open: it closes with the editor.
    std::unique_ptr<juce::FileChooser> presetChooser;

    // The display name of the factory preset last auditioned in the browser, until the next load
    // or save: the sound is then not the preset named in the header, and "Save preset" asks for
    // a name instead of writing it over that preset's file.
    std::optional<juce::String> auditionedPresetName;

    // A window that is activated gives the focus to itself (or to whatever its host chooses);
    // when it lands on one of the editor's ancestors, the editor takes it, so the shortcuts
    // work at once.
    class FocusFollower : public juce::FocusChangeListener
    {
    public:
        explicit FocusFollower (Editor& editorToFocus);
        ~FocusFollower() override;
        void globalFocusChanged (juce::Component* focusedComponent) override;

    private:
        Editor& editor;
    };

    FocusFollower focusFollower { *this };

    // When a part of the editor that takes no focus of its own is clicked or gives the focus up
    // (a blank part of the header, the strip's name, a closing inline editor), the framework
    // hands the focus to the first control in reading order: the strip's "<", where the next
    // Return would load a preset. This traverser hands it to the editor instead; Tab still walks
    // every control in the usual order, and the settings panel still starts on its first tab.
    //
    // While a view lies over the canvas (PLAY, settings, browser, a slide-out), Tab and Shift+Tab
    // walk only that view's controls, in a cycle: from the header, the footer or the editor they
    // step into it, and nothing it covers is ever reached.
    class FocusTraverser : public juce::KeyboardFocusTraverser
    {
    public:
        explicit FocusTraverser (Editor& editorToFocus);
        juce::Component* getDefaultComponent (juce::Component* parentComponent) override;
        juce::Component* getNextComponent (juce::Component* current) override;
        juce::Component* getPreviousComponent (juce::Component* current) override;
        std::vector<juce::Component*> getAllComponents (juce::Component* parentComponent) override;

    private:
        juce::Component* stepInsideOverlay (juce::Component& overlay, juce::Component* current, bool forwards);

        Editor& editor;
    };

    // A click in the editor that leaves the keyboard focus on a control elsewhere hands it to the
    // editor: the framework keeps the focus where it was when the click lands on a part that takes
    // none (the logo, a blank part of the header around a "<" reached by Tab) or on a control
    // that does not take it on a click (">"), and the next Return would press that control. A
    // click that moves the focus itself (onto a control, into a text field) is left alone.
    class ClickFocus : public juce::MouseListener,
                       public juce::FocusChangeListener
    {
    public:
        explicit ClickFocus (Editor& editorToFocus);
        ~ClickFocus() override;
        void mouseDown (const juce::MouseEvent& event) override;
        void globalFocusChanged (juce::Component* focusedComponent) override;

    private:
        Editor& editor;
        // Where the focus was before the click: focus changes are told asynchronously, so the
        // click's own change is not yet seen here when its mouse-down arrives.
        juce::Component::SafePointer<juce::Component> settledFocus;
    };

    ClickFocus clickFocus { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};

} // namespace kestrix::ui
