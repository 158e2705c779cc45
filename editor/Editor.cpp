/*
 * Hosts the plugin's whole interface on a fixed logical canvas and scales all of it with one
 * transform on a content child. The window size is snapped to the display scale steps three ways:
 * by a constrainer while dragging, by resized, and by a correction posted asynchronously. Views
 * are switched by visibility and by where the focus goes. Scale, tooltips and theme are read from
 * the shared settings store and written back when they change. A 20 Hz timer polls the processor
 * for level, CPU, dirty state and restored presets, and refreshes the header and footer from them.
 */
#include "editor/Editor.h"

#include "editor/workflow/UndoableCommand.h"

#include "editor/views/GroundFill.h"
#include "ui/settings/SettingsStore.h"
#include "ui/theme/BuiltInThemes.h"
#include "ui/theme/Palette.h"
#include "ui/theme/ThemeJson.h"
#include "ui/theme/ThemeWalk.h"

#include <cfloat>
#include <cmath>

namespace kestrix::ui
{
namespace
{
namespace store = kestrix::ui::settings;

constexpr int timerHz = 20;
// Milliseconds the mouse must rest before a tooltip appears; passed to each TooltipWindow that
// setShowTooltips creates.
constexpr int tooltipDelayMs = 500;
constexpr int noticeTicks = 4 * timerHz; // a notice stays four seconds

// Where each child lies on the logical canvas.
namespace layout
{
// Rectangles in logical pixels, which the content transform scales. The header spans y 24 to 96,
// the canvas 104 to 740 and the footer 748 to 804. The notice strip (712 to 740) lies over the
// bottom of the canvas, and the browse view starts at y 0, so it covers the header.
const juce::Rectangle<int> header { 24, 24, 1284, 72 };
const juce::Rectangle<int> footer { 24, 748, 1284, 56 };
const juce::Rectangle<int> canvas { 24, 104, 1284, 636 };
const juce::Rectangle<int> browseView { 24, 0, 1284, 828 };
const juce::Rectangle<int> settingsPanel { 888, 104, 420, 636 };
const juce::Rectangle<int> matrixSlideOut { 24, 280, 1284, 460 };
const juce::Rectangle<int> playOverlay { 24, 104, 1284, 636 };
const juce::Rectangle<int> fxSlideOut { 24, 114, 1284, 626 };
const juce::Rectangle<int> notice { 24, 712, 1284, 28 };
} // namespace layout

// The canvas grid as the debug overlay draws it, in logical pixels.
namespace debugGridLayout
{
// Fits the canvas exactly: the last column starts at 11 × 108 = 1188 and ends at 1188 + 96 = 1284,
// the canvas width. The last row ends at 5 × 108 + 96 = 636, the canvas height. Each cell holds 2
// × 2 sub-cells at step 52, and 52 + 44 = 96, the cell size.
constexpr int columns = 12;
constexpr int rows = 6;
constexpr int cellStep = 108;
constexpr int cellSize = 96;
constexpr int subCellStep = 52;
constexpr int subCellSize = 44;
constexpr int numberHeight = 22;
constexpr float numberFontHeight = 10.0f;
} // namespace debugGridLayout

namespace keys
{
// Keys in the shared settings store, read in readSettings and applyThemeFromSettings and written
// back when the user changes a value.
constexpr const char* displayScale = "displayScale";
constexpr const char* showTooltips = "showTooltips";
constexpr const char* themeName = "themeName";
constexpr const char* themeJson = "themeJson";
} // namespace keys

constexpr const char* debugGridVariable = "KESTRIX_DEBUG_GRID";
// A preset source that starts with this prefix names a factory preset, and the text after the
// prefix is the XML file name that selectPresetByXmlName matches.
constexpr const char* factorySourcePrefix = "factory:";

juce::Point<int> scaledSize (float scale)
{
    // Each axis is rounded separately, so a scale of 1.5 gives the logical width and height times
    // 1.5, each rounded to the nearest pixel.
    return { juce::roundToInt (static_cast<float> (Editor::logicalWidth) * scale),
             juce::roundToInt (static_cast<float> (Editor::logicalHeight) * scale) };
}

bool isKey (const juce::KeyPress& key, juce::juce_wchar character)
{
    // Matches on either the key code or the typed character, because a platform may report a
    // shifted key such as '+' through only one of the two.
    return key.getKeyCode() == static_cast<int> (character) || key.getTextCharacter() == character;
}
} // namespace

//==============================================================================
bool readEnvironmentFlag (const char* name)
{
    // An unset variable reads as empty and so as false. The value is trimmed and compared without
    // case, so " TRUE " counts as set and "2" does not.
    const auto value = juce::SystemStats::getEnvironmentVariable (name, {}).trim();

    for (auto* accepted : { "1", "true", "yes", "on" })
        if (value.equalsIgnoreCase (accepted))
            return true;

    return false;
}

float snapScale (float scale)
{
    // NaN or infinity falls back to 1.0 rather than taking part in the distance comparison.
    if (!std::isfinite (scale))
        return 1.0f;

    auto nearest = displayScaleSteps.front();

    // Takes the step nearest by absolute distance. The comparison is strict, so on a tie the
    // earlier step wins, and a scale beyond either end snaps to that end step. displayScaleSteps
    // must not be empty, because front() is read first.
    for (auto step : displayScaleSteps)
        if (std::abs (scale - step) < std::abs (scale - nearest))
            nearest = step;

    return nearest;
}

float snapScaleForSize (int width, int height)
{
    const auto widthRatio = static_cast<float> (width) / static_cast<float> (Editor::logicalWidth);
    const auto heightRatio = static_cast<float> (height) / static_cast<float> (Editor::logicalHeight);
    // Averages the two ratios, so a window that is slightly off the fixed aspect still maps to a
    // single scale.
    return snapScale ((widthRatio + heightRatio) * 0.5f);
}

bool scalesEqual (float a, float b)
{
    const auto difference = std::abs (a - b);
    // The absolute FLT_MIN test handles values near zero; otherwise the check is relative to the
    // larger magnitude. Scales that differ only by float round-off are equal, so they cause no
    // save or resize.
    return difference <= FLT_MIN || difference <= FLT_EPSILON * juce::jmax (std::abs (a), std::abs (b));
}

float displayScaleFromStoredText (const juce::String& text)
{
    // Text that does not parse reads as 0 and, like zero, negative or non-finite values, gives
    // 1.0. So "abc" or "-2" stored under displayScale opens at scale 1.0.
    const auto value = text.trim().getDoubleValue();

    if (!std::isfinite (value) || value <= 0.0)
        return 1.0f;

    return snapScale (static_cast<float> (value));
}

juce::String formatGlideTime (double seconds)
{
    // Written as a negated test so that NaN also lands here. Anything under 1 ms shows "0 ms".
    if (!(seconds >= 0.001))
        return "0 ms";

    // 0.25 s shows "250 ms". Just under a second, 0.9996 rounds to "1000 ms" rather than switching
    // to seconds. From 1 s upward one decimal is kept, so 2.5 shows "2.5 s".
    if (seconds < 1.0)
        return juce::String (std::lround (seconds * 1000.0)) + " ms";

    return juce::String (seconds, 1) + " s";
}

//==============================================================================
void Editor::SnapScaleConstrainer::checkBounds (juce::Rectangle<int>& bounds,
                                                const juce::Rectangle<int>& previousBounds,
                                                const juce::Rectangle<int>& limits,
                                                bool isStretchingTop,
                                                bool isStretchingLeft,
                                                bool isStretchingBottom,
                                                bool isStretchingRight)
{
    // The base class applies the size limits and the fixed aspect first; the result is then moved
    // onto the nearest step size.
    juce::ComponentBoundsConstrainer::checkBounds (bounds, previousBounds, limits, isStretchingTop, isStretchingLeft, isStretchingBottom, isStretchingRight);

    const auto size = scaledSize (snapScaleForSize (bounds.getWidth(), bounds.getHeight()));
    bounds.setSize (size.x, size.y);

    // setSize keeps the top-left corner, so when only the left or top edge is dragged, the box is
    // re-anchored to keep the opposite edge where it was.
    if (isStretchingLeft && !isStretchingRight)
        bounds.setX (previousBounds.getRight() - bounds.getWidth());

    if (isStretchingTop && !isStretchingBottom)
        bounds.setY (previousBounds.getBottom() - bounds.getHeight());
}

//==============================================================================
Editor::Editor (KestrixAudioProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit)
    , processor (processorToEdit)
    , header (processorToEdit)
    , footer (processorToEdit.parameters)
    , matrixSlideOut (processorToEdit)
    , playOverlay (processorToEdit)
    , fxSlideOut (processorToEdit)
{
    setLookAndFeel (&lookAndFeel);
    setOpaque (true);
    // Shortcuts work as soon as the window is active: the editor is where focus lands.
    setWantsKeyboardFocus (true);

    // The content keeps its logical size; only its transform changes with the scale, so every
    // child is laid out in logical pixels.
    content.setBounds (0, 0, logicalWidth, logicalHeight);
    addAndMakeVisible (content);
    content.addAndMakeVisible (header);
    content.addAndMakeVisible (footer);

    addViews();
    // Settings are read before the theme and tooltips are applied, because both use the stored
    // theme name, tooltip choice and store pointer.
    readSettings();
    applyThemeFromSettings();
    setShowTooltips (showTooltips);
    debugGrid = readEnvironmentFlag (debugGridVariable);
    setUpConstrainer();

    const auto size = scaledSize (displayScale);
    setSize (size.x, size.y);
    layOutContent();

    connectChromeCallbacks();
    installMatrixHooks();

    const auto source = processor.getPresetSource();
    // Selecting a factory preset by its file name sets presetIndex, so the header's previous and
    // next arrows step from the loaded preset.
    if (source.startsWith (factorySourcePrefix))
        selectPresetByXmlName (source.substring (juce::String (factorySourcePrefix).length()));

    // Both A/B snapshots start from the current parameter state.
    snapshotA = workflow::copyParameterState (processor);
    snapshotB = snapshotA.createCopy();

    // Seeded from the processor so that the first timer tick does not take the present dirty flag
    // or restore count for a change.
    lastDirty = processor.presetDirty.load();
    seenRestoreCount = processor.getRestoreCount();
    refreshPresetDisplay();
    updateAudioReadout();

    settingsPanel.setTooltipsEnabled (showTooltips);
    settingsPanel.setCurrentTheme (themeName);

    applyViewVisibility (View::Canvas);
    currentView = static_cast<int> (View::Canvas);
    settingsPanel.setBounds (layout::settingsPanel);
    repaint();

    theme::addThemeChangeListener (*this);
    startTimerHz (timerHz);
}

Editor::~Editor()
{
    // Removed first, so that no theme announcement from another editor reaches this one while it
    // is being torn down.
    theme::removeThemeChangeListener (*this);
    // A macro drag still open ends while its handler can run.
    footer.endMacroDrag();
    // A menu shown on one of the editor's components would outlive it until the next input.
    juce::PopupMenu::dismissAllActiveMenus();
    // Cleared while the look-and-feel member still exists, since components must not be left
    // pointing at a LookAndFeel that is destroyed.
    setLookAndFeel (nullptr);
    clearMatrixHooks();
}

void Editor::addViews()
{
    canvasView = std::make_unique<views::SingleCanvasView> (processor);
    browseView = std::make_unique<views::BrowseView> (processor, catalogue);

    content.addAndMakeVisible (*canvasView);
    // Every view but the canvas is added hidden; applyViewVisibility decides which one shows.
    content.addChildComponent (*browseView);
    content.addChildComponent (matrixSlideOut);
    content.addChildComponent (playOverlay);
    content.addChildComponent (fxSlideOut);
    content.addChildComponent (settingsPanel);

    // The notice lies over the canvas, so it lets clicks pass through to the controls beneath it.
    noticeLabel.setInterceptsMouseClicks (false, false);
    noticeLabel.setJustificationType (juce::Justification::centred);
    content.addChildComponent (noticeLabel);

    connectPanelCallbacks();
}

void Editor::connectPanelCallbacks()
{
    const auto showCanvas = [this]
    { showView (View::Canvas); };
    matrixSlideOut.onClose = showCanvas;
    playOverlay.onClose = showCanvas;
    fxSlideOut.onClose = showCanvas;
    settingsPanel.onClose = showCanvas;
    browseView->onClose = showCanvas;

    // setDisplayScale snaps the chosen value, so the panel is given back the scale actually used.
    settingsPanel.onScaleChosen = [this] (float scale)
    {
        setDisplayScale (scale);
        settingsPanel.setScale (displayScale);
    };
    settingsPanel.onTooltipsChanged = [this] (bool shouldShow)
    { setShowTooltips (shouldShow); };
    settingsPanel.onRevealUserPresets = [this]
    { revealUserPresetFolder(); };
    settingsPanel.onThemeChosen = [this] (const juce::String& themeId)
    { chooseBuiltInTheme (themeId); };
    settingsPanel.onImportTheme = [this]
    { chooseThemeJson(); };
    settingsPanel.onRevealThemes = [this]
    { revealThemesFolder(); };
    settingsPanel.onThemeFileDropped = [this] (const juce::File& file)
    { applyThemeFile (file); };
}

void Editor::connectChromeCallbacks()
{
    header.onBrowse = [this]
    { showView (View::Browse); };
    header.onWorkflow = [this]
    { showWorkflowMenu(); };
    header.onSettings = [this]
    { showView (View::Settings); };
    header.onPrevious = [this]
    { loadFactoryPreset (presetIndex - 1); };
    header.onNext = [this]
    { loadFactoryPreset (presetIndex + 1); };

    auto& strip = header.getPresetNavStrip();
    strip.onRevealFolder = [this]
    { revealUserPresetFolder(); };
    // Refreshing here also records the new name as shown. The next tick's takeOverRestoredPreset
    // then does not treat the rename as a restored state and clear the auditioned preset.
    strip.onRename = [this] (const juce::String& name)
    {
        processor.setPresetName (name);
        refreshPresetDisplay();
    };
    strip.onSave = [this]
    { saveCurrentPreset (false); };
    strip.onSaveAs = [this]
    { saveCurrentPreset (true); };
    strip.onLoadFromFile = [this]
    { loadPresetFromFile(); };

    browseView->onPresetLoaded = [this] (const juce::String& presetId)
    { onFactoryPresetLoaded (presetId); };
    browseView->onPresetAuditioned = [this] (const juce::String& presetId)
    { onPresetAuditioned (presetId); };

    footer.onMatrixToggle = [this]
    { toggleView (View::Matrix); };
    footer.onPlayToggle = [this]
    { toggleView (View::Play); };
    footer.onFxToggle = [this]
    { toggleView (View::Fx); };
    footer.onMacroGesture = [this] (int index, float value, widgets::StatusFooter::MacroGesture gesture)
    { applyMacro (index, value, gesture); };
}

void Editor::readSettings()
{
    // Stays null until here; saveDisplayScale and setShowTooltips write to the store only once it
    // is set. Defaults: scale "1.0", tooltips on, dark theme.
    settings = &store::sharedStore();
    displayScale = displayScaleFromStoredText (settings->getValue (keys::displayScale, "1.0"));
    showTooltips = settings->getBoolValue (keys::showTooltips, true);
    themeName = settings->getValue (keys::themeName, theme::darkThemeId);
}

void Editor::setUpConstrainer()
{
    // Takes the first step as the smallest and the last as the largest, so the limits are right
    // only while the steps are listed in ascending order.
    const auto smallest = scaledSize (displayScaleSteps.front());
    const auto largest = scaledSize (displayScaleSteps.back());
    constrainer.setSizeLimits (smallest.x, smallest.y, largest.x, largest.y);
    constrainer.setFixedAspectRatio (static_cast<double> (logicalWidth) / static_cast<double> (logicalHeight));
    setConstrainer (&constrainer);
    setResizable (true, true);
}

Editor::FocusFollower::FocusFollower (Editor& editorToFocus)
    : editor (editorToFocus)
{
    // Registered for as long as the follower exists and removed in its destructor.
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

Editor::FocusFollower::~FocusFollower()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void Editor::FocusFollower::globalFocusChanged (juce::Component* focusedComponent)
{
    // While a question is open it keeps the focus: the editor's window may still be handed it by
    // a late activation from before the question opened.
    if (juce::Component::getCurrentlyModalComponent() != nullptr)
        return;

    // When focus lands on a component that contains the editor, such as the host's window, it is
    // passed down to the editor so the shortcuts respond without a click.
    if (focusedComponent != nullptr && focusedComponent->isParentOf (&editor) && editor.isShowing())
        editor.grabKeyboardFocus();
}

//==============================================================================
void Editor::paint (juce::Graphics& g)
{
    views::fillWithGround (g);
}

void Editor::paintOverChildren (juce::Graphics& g)
{
    // Drawn over the children, so the grid shows on top of every view.
    drawDebugGrid (g);
}

void Editor::drawDebugGrid (juce::Graphics& g)
{
    if (!debugGrid)
        return;

    using namespace debugGridLayout;
    // Saves the graphics state so the transform does not leak past this method. Drawing then uses
    // the same logical coordinates as the content.
    const juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (juce::AffineTransform::scale (displayScale));

    const auto colours = theme::debugGridColours();
    const auto cyan = colours[0];
    const auto pink = colours[1];
    const auto yellow = colours[2];
    const auto numberColour = colours[3];

    g.setColour (yellow.withAlpha (0.12f));
    g.fillRect (layout::canvas);

    g.setFont (juce::Font (numberFontHeight));

    for (int row = 0; row < rows; ++row)
    {
        for (int column = 0; column < columns; ++column)
        {
            // For column 3, row 1: x = 24 + 3 × 108 = 348 and y = 104 + 108 = 212.
            const auto x = layout::canvas.getX() + cellStep * column;
            const auto y = layout::canvas.getY() + cellStep * row;

            g.setColour (pink.withAlpha (0.36f));
            for (int i = 0; i < 2; ++i)
                for (int j = 0; j < 2; ++j)
                    g.drawRect (x + subCellStep * i, y + subCellStep * j, subCellSize, subCellSize, 1);

            g.setColour (cyan.withAlpha (0.54f));
            g.drawRect (x, y, cellSize, cellSize, 2);

            // Only the top row is numbered, 1 to 12, in a 22-pixel band at the top of each cell.
            if (row == 0)
            {
                g.setColour (numberColour.withAlpha (0.72f));
                g.drawText (juce::String (column + 1), x, y, cellSize, numberHeight, juce::Justification::centred);
            }
        }
    }

    g.setColour (cyan.withAlpha (0.70f));
    g.drawRect (layout::canvas, 2);
}

//==============================================================================
void Editor::resized()
{
    // A host may pass through an empty size while it sets up or tears down its window: it says
    // nothing about the scale the user wants.
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    // The scale is saved and passed to the panel only when it moved to another step, not on every
    // resize.
    const auto scale = snapScaleForSize (getWidth(), getHeight());

    if (!scalesEqual (scale, displayScale))
    {
        displayScale = scale;
        saveDisplayScale();
        settingsPanel.setScale (displayScale);
    }

    // A size already on a step clears the record of a size that could not be corrected. Any other
    // size asks for a correction.
    if (isSizeOnStep())
        uncorrectableSize = { -1, -1 };
    else
        postSizeCorrection();

    layOutContent();
}

bool Editor::isSizeOnStep() const
{
    return juce::Point<int> (getWidth(), getHeight()) == scaledSize (displayScale);
}

void Editor::postSizeCorrection()
{
    // Skipped while a correction is queued or when the host already refused this exact size, so a
    // host that keeps its own size cannot cause an endless loop of corrections.
    if (sizeCorrectionPending || juce::Point<int> (getWidth(), getHeight()) == uncorrectableSize)
        return;

    sizeCorrectionPending = true;
    // The SafePointer makes the queued call do nothing if the editor has been deleted before it
    // runs.
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<Editor> (this)]
                                     {
                                         if (safeThis != nullptr)
                                             safeThis->correctSize(); });
}

void Editor::correctSize()
{
    // Still marked pending here, so that the resizes this causes post no second correction.
    setDisplayScale (displayScale);
    sizeCorrectionPending = false;

    // The host kept a size that is off the step, so that size is remembered and postSizeCorrection
    // will not retry it.
    if (!isSizeOnStep())
        uncorrectableSize = { getWidth(), getHeight() };
}

void Editor::layOutContent()
{
    content.setBounds (0, 0, logicalWidth, logicalHeight);
    content.setTransform (juce::AffineTransform::scale (displayScale));

    header.setBounds (layout::header);
    footer.setBounds (layout::footer);
    settingsPanel.setBounds (layout::settingsPanel);
    matrixSlideOut.setBounds (layout::matrixSlideOut);
    playOverlay.setBounds (layout::playOverlay);
    fxSlideOut.setBounds (layout::fxSlideOut);
    noticeLabel.setBounds (layout::notice);

    if (canvasView != nullptr)
        canvasView->setBounds (layout::canvas);

    if (browseView != nullptr)
        browseView->setBounds (layout::browseView);
}

void Editor::setDisplayScale (float scale)
{
    // Stores the snapped scale, so any input ends on one of the steps.
    displayScale = snapScale (scale);
    saveDisplayScale();

    const auto size = scaledSize (displayScale);
    setSize (size.x, size.y);

    // The transform is also set here, because setSize calls resized, and with it layOutContent,
    // only when the size actually changes.
    content.setBounds (0, 0, logicalWidth, logicalHeight);
    content.setTransform (juce::AffineTransform::scale (displayScale));
    settingsPanel.setScale (displayScale);
}

void Editor::saveDisplayScale()
{
    if (settings != nullptr)
        store::writeValue (keys::displayScale, static_cast<double> (displayScale));
}

void Editor::stepDisplayScale (int direction)
{
    // Finds the current step with scalesEqual. At either end the shortcut is still consumed but
    // the scale stays where it is.
    for (size_t i = 0; i < displayScaleSteps.size(); ++i)
    {
        if (!scalesEqual (displayScale, displayScaleSteps[i]))
            continue;

        const auto next = static_cast<int> (i) + direction;

        if (next >= 0 && next < static_cast<int> (displayScaleSteps.size()))
            setDisplayScale (displayScaleSteps[static_cast<size_t> (next)]);

        return;
    }
}

//==============================================================================
bool Editor::keyPressed (const juce::KeyPress& key)
{
    // Escape closes whichever view is open. On the canvas it falls through, and without Ctrl it is
    // then left unhandled.
    if (key == juce::KeyPress::escapeKey && getCurrentView() != View::Canvas)
    {
        showView (View::Canvas);
        return true;
    }

    // Space plays and stops the phrase from wherever the focus is while the PLAY view is open;
    // a control that takes Space itself has had it first.
    if (getCurrentView() == View::Play && key == juce::KeyPress::spaceKey)
        return playOverlay.keyPressed (key);

    const auto modifiers = key.getModifiers();

    // Every remaining shortcut needs Ctrl held.
    if (!modifiers.isCtrlDown())
        return false;

    const auto code = key.getKeyCode();

    // '=' and '_' are the unshifted keys that carry '+' and '-', so zooming works with or without
    // Shift.
    if (isKey (key, '+') || isKey (key, '=') || code == juce::KeyPress::numberPadAdd)
    {
        stepDisplayScale (1);
        return true;
    }

    if (isKey (key, '-') || isKey (key, '_') || code == juce::KeyPress::numberPadSubtract)
    {
        stepDisplayScale (-1);
        return true;
    }

    if (isKey (key, '0') || code == juce::KeyPress::numberPad0)
    {
        // Ctrl+0 returns to scale 1.0.
        setDisplayScale (1.0f);
        return true;
    }

    // Both letter cases are accepted, because with Shift held the typed character may arrive in
    // upper case.
    if (modifiers.isShiftDown() && (isKey (key, 'G') || isKey (key, 'g')))
    {
        debugGrid = !debugGrid;
        repaint();
        return true;
    }

    return false;
}

//==============================================================================
void Editor::showView (View view)
{
    // Visibility is set before the open view is raised. The settings panel is handed the current
    // scale, tooltip choice and theme each time it opens.
    applyViewVisibility (view);

    switch (view)
    {
        case View::Settings:
            settingsPanel.toFront (false);
            settingsPanel.setScale (displayScale);
            settingsPanel.setTooltipsEnabled (showTooltips);
            settingsPanel.setCurrentTheme (themeName);
            break;
        case View::Matrix:
            matrixSlideOut.toFront (false);
            break;
        case View::Play:
            playOverlay.toFront (false);
            break;
        case View::Fx:
            fxSlideOut.toFront (false);
            break;
        case View::Canvas:
        case View::Browse:
            break;
    }

    // Set first: where Tab may go follows the view that is open.
    currentView = static_cast<int> (view);

    // Focus comes back to the editor on the canvas, so the shortcuts work again without a click.
    // A component that is not on screen (an editor no window holds yet) takes no focus.
    if (auto* focusTarget = viewFocusTarget (view); focusTarget->isShowing())
        focusTarget->grabKeyboardFocus();

    settingsPanel.setBounds (layout::settingsPanel);
    // Raised last, so a notice stays above whichever view was just brought to the front.
    noticeLabel.toFront (false);
    repaint();
}

void Editor::applyViewVisibility (View view)
{
    if (canvasView != nullptr)
        canvasView->setVisible (view != View::Browse);

    if (browseView != nullptr)
        browseView->setVisible (view == View::Browse);

    settingsPanel.setVisible (view == View::Settings);
    matrixSlideOut.setVisible (view == View::Matrix);
    playOverlay.setVisible (view == View::Play);
    fxSlideOut.setVisible (view == View::Fx);

    footer.setVisible (view != View::Browse);
    footer.setMatrixOpen (view == View::Matrix);
    footer.setPlayOpen (view == View::Play);
    footer.setFxOpen (view == View::Fx);
}

juce::Component* Editor::viewFocusTarget (View view) noexcept
{
    switch (view)
    {
        case View::Browse: return browseView.get();
        case View::Settings: return &settingsPanel;
        case View::Matrix: return &matrixSlideOut;
        case View::Play: return &playOverlay;
        case View::Fx: return &fxSlideOut;
        case View::Canvas: break;
    }
    // The canvas has no panel of its own, so the editor takes the focus and the shortcuts work.
    return this;
}

void Editor::toggleView (View view)
{
    // Choosing the view that is already open returns to the canvas, so the footer's buttons open
    // and close their view.
    showView (getCurrentView() == view ? View::Canvas : view);
}

//==============================================================================
void Editor::setShowTooltips (bool shouldShow)
{
    showTooltips = shouldShow;

    // Tooltips are on exactly while a TooltipWindow exists. Turning them on replaces any earlier
    // window; turning them off destroys it.
    if (showTooltips)
        tooltipWindow = std::make_unique<juce::TooltipWindow> (this, tooltipDelayMs);
    else
        tooltipWindow.reset();

    if (settings != nullptr)
        store::writeValue (keys::showTooltips, showTooltips);

    settingsPanel.setTooltipsEnabled (showTooltips);
}

void Editor::applyThemeFromSettings()
{
    // A built-in theme is applied first. Otherwise a stored custom theme is parsed from its JSON,
    // and anything else, including a failed parse, falls back to dark. The error text is filled
    // only when parsing a stored custom theme fails.
    const bool isStoredCustomTheme = themeName == theme::customThemeId && settings != nullptr;
    juce::String customThemeError;

    if (theme::applyBuiltInTheme (themeName))
    {
        // The legacy id is applied but then shown and announced under the name "velvetReactor".
        if (themeName == theme::legacyUntitledThemeId)
            themeName = "velvetReactor";
    }
    else if (!isStoredCustomTheme || !theme::parseThemeJsonText (settings->getValue (keys::themeJson), &customThemeError))
    {
        theme::applyBuiltInTheme (theme::darkThemeId);
        themeName = theme::darkThemeId;
    }

    reThemeContent();
    // Opening an editor applies the stored theme to the shared palette: the others follow.
    theme::announceThemeApplied (themeName, this);

    if (customThemeError.isNotEmpty())
    {
        // Stored, so that a custom theme that failed is never read again at the next start.
        store::writeValue (keys::themeName, themeName);
        showNotice ("Custom theme not applied: " + customThemeError);
    }
}

void Editor::reThemeContent()
{
    theme::syncLibraryTheme();
    // The library theme is synced before the palette is pushed down the component tree.
    theme::applyThemeToTree (content);
    repaint();
}

void Editor::themeApplied (const juce::String& themeId)
{
    // Called when an editor announces a theme; this editor adopts the id and re-themes itself
    // without announcing again.
    themeName = themeId;
    settingsPanel.setCurrentTheme (themeName);
    reThemeContent();
}

void Editor::showNotice (const juce::String& message)
{
    // The colours are set each time a notice is shown, so it follows the theme in use.
    noticeLabel.setColour (juce::Label::backgroundColourId, theme::Palette::bgSurface2);
    noticeLabel.setColour (juce::Label::textColourId, theme::Palette::semanticWarn);
    noticeLabel.setColour (juce::Label::outlineColourId, theme::Palette::borderHair);
    noticeLabel.setText (message, juce::dontSendNotification);
    noticeLabel.setVisible (true);
    noticeLabel.toFront (false);
    noticeTicksLeft = noticeTicks;
}

//==============================================================================
void Editor::refreshPresetDisplay()
{
    const auto entries = catalogue.allEntries();
    // The total is at least 1, so an empty catalogue still gives the header a valid position.
    header.setPresetPosition (presetIndex, juce::jmax (1, static_cast<int> (entries.size())));

    shownPresetName = processor.getPresetName();
    shownPresetSource = processor.getPresetSource();

    auto name = shownPresetName;

    // With no stored name, the catalogue entry at the 1-based presetIndex supplies one. The dirty
    // mark shows only when some name is shown.
    if (name.isEmpty() && presetIndex >= 1 && presetIndex <= static_cast<int> (entries.size()))
        name = entries[static_cast<size_t> (presetIndex - 1)]->displayName;

    header.setPresetName (name);
    header.setPresetDirty (processor.presetDirty.load() && name.isNotEmpty());
}

void Editor::selectPresetByXmlName (const juce::String& xmlFileName)
{
    const auto entries = catalogue.allEntries();

    // Leaves presetIndex unchanged when no entry matches. A match is stored 1-based, so the first
    // entry is 1.
    for (size_t i = 0; i < entries.size(); ++i)
    {
        if (entries[i]->xml == xmlFileName)
        {
            presetIndex = static_cast<int> (i) + 1;
            return;
        }
    }
}

//==============================================================================
void Editor::timerCallback()
{
    header.refreshSyncDisplay();
    header.setOutputLevelDb (processor.outputLevelDb.load());
    refreshLiveModulation();

    updateAudioReadout();
    updateVoiceText();

    // A restored state first, before the refresh for its dirty mark would take its name and
    // source over unnoticed.
    takeOverRestoredPreset();

    const auto dirty = processor.presetDirty.load();
    footer.setDirty (dirty);

    if (dirty != lastDirty)
    {
        lastDirty = dirty;
        refreshPresetDisplay();
    }

    // The notice is counted down once per tick and hidden when the count reaches zero.
    if (noticeTicksLeft > 0 && --noticeTicksLeft == 0)
        noticeLabel.setVisible (false);

    // The settings store's word on a file it could not read or write, each once, when no other
    // notice is showing.
    if (noticeTicksLeft == 0)
        if (const auto notice = store::sharedStore().takeNotice(); notice.isNotEmpty())
            showNotice (notice);
}

void Editor::takeOverRestoredPreset()
{
    // A state restored while the editor is open changes the name or source without touching
    // the dirty flag, or brings back the ones shown; a factory source also moves the position
    // the arrows step from.
    const auto name = processor.getPresetName();
    const auto source = processor.getPresetSource();
    const auto restores = processor.getRestoreCount();

    // Nothing is done unless the restore count, the name or the source differs from what was last
    // seen or shown.
    if (restores == seenRestoreCount && name == shownPresetName && source == shownPresetSource)
        return;

    seenRestoreCount = restores;

    // The position moves only when the source changed and names a factory preset.
    if (source != shownPresetSource && source.startsWith (factorySourcePrefix))
        selectPresetByXmlName (source.substring (juce::String (factorySourcePrefix).length()));

    // A restored state is a load like any other: the sound is the preset it is named after.
    auditionedPresetName.reset();
    refreshPresetDisplay();
}

void Editor::updateAudioReadout()
{
    // Sample rate, CPU load and the running mark are refreshed every tick. The running mark comes
    // from the processed-block count and the current time.
    footer.setSampleRate (processor.getSampleRate());
    footer.setCpuPercent (processor.cpuLoad.load());
    footer.setAudioRunning (audioActivity.update (processor.processedBlocks.load (std::memory_order_relaxed),
                                                  juce::Time::getMillisecondCounterHiRes()));
}

void Editor::updateVoiceText()
{
    // Looked up by id on every tick. A missing glide reads 0 and a missing legato reads off, which
    // gives "RETRIG / GLIDE 0 ms".
    const auto* glide = processor.parameters.getRawParameterValue ("glideTime");
    const auto* legato = processor.parameters.getRawParameterValue ("legato");

    const auto glideSeconds = glide != nullptr ? static_cast<double> (glide->load()) : 0.0;
    const auto legatoOn = legato != nullptr && legato->load() > 0.5f;

    footer.setVoiceText (juce::String (legatoOn ? "LEG" : "RETRIG") + " / GLIDE " + formatGlideTime (glideSeconds));
}

} // namespace kestrix::ui
