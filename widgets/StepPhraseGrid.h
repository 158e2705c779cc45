#pragma once

#include "widgets/Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace dovrel::widgets
{

// The editor of a short monophonic phrase: up to 32 steps over a window of up to 36 note rows.
// Each step holds at most one note and may be tied to the step before and accented; a vertical
// drag on a placed note changes its velocity. The grid only edits and shows the phrase; its
// owner reads the steps and moves the playhead.
class StepPhraseGrid : public juce::Component
{
public:
    static constexpr int kMaxSteps = 32;
    static constexpr int kMaxRows = 36;
    static constexpr float kDefaultVelocity = 0.72f;

    struct Step
    {
        int note = -1; // MIDI note, -1 for an empty step
        bool tie = false;
        bool accent = false;
        float velocity = kDefaultVelocity;
    };

    enum EditMode : int
    {
        placeNotes = 0,
        toggleTies = 1,
        toggleAccents = 2,
        eraseSteps = 3
    };

    // Where the ruler band, the note-name column and the cells lie in local coordinates.
    struct Layout
    {
        juce::Rectangle<float> ruler;
        juce::Rectangle<float> names;
        juce::Rectangle<float> grid;
        float cellSize = 0.0f;
    };

    StepPhraseGrid();
    ~StepPhraseGrid() override = default;

    // Called with the step's index and stored contents after every write.
    std::function<void (int index, Step step)> onStepChanged;

    // Empties every step and removes the playhead, without calling the hook.
    void clear();

    // The step, or an empty step for an index outside the step count.
    [[nodiscard]] Step getStep (int index) const;

    // Stores a step within the step count (note clamped to the visible rows, velocity to
    // 0.05..1) and calls the hook; any other index, or a velocity that is not finite, is ignored.
    void setStep (int index, Step step);

    // Modes outside 0..3 are ignored.
    void setEditMode (EditMode mode);
    [[nodiscard]] EditMode getEditMode() const noexcept { return editMode; }

    // The base note is clamped to 0..127; rows to 1..36 and to the notes left above the base.
    void setNoteRange (int baseNote, int rows);
    [[nodiscard]] int getBaseNote() const noexcept { return base; }
    [[nodiscard]] int getRowCount() const noexcept { return rowCount; }

    // 1..32; steps beyond the count are kept, only hidden.
    void setStepCount (int count);
    [[nodiscard]] int getStepCount() const noexcept { return stepCount; }

    void setStepsPerBeat (int stepsInBeat);
    void setBeatsPerBar (int beats);
    [[nodiscard]] int getStepsPerBeat() const noexcept { return stepsPerBeat; }
    [[nodiscard]] int getBeatsPerBar() const noexcept { return beatsPerBar; }

    // Negative removes the playhead; others are limited to the last step.
    void setPlayheadStep (int index);
    [[nodiscard]] int getPlayheadStep() const noexcept { return playheadStep; }

    // Bit p of the mask marks the pitch class p semitones above the root as in the scale.
    void setScale (int root, int mask);
    [[nodiscard]] int getScaleRoot() const noexcept { return scaleRoot; }
    [[nodiscard]] int getScaleMask() const noexcept { return scaleMask; }

    void setShowRuler (bool shouldShow);

    [[nodiscard]] Layout computeLayout() const;

    // The step under x, -1 beside the grid; the row under y, limited to the rows.
    [[nodiscard]] int stepAt (const Layout& layout, float x) const;
    [[nodiscard]] int rowAt (const Layout& layout, float y) const;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    // The focus ring is drawn by paint.
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;

private:
    [[nodiscard]] int noteForRow (int row) const noexcept;
    [[nodiscard]] bool isOutOfScale (int note) const noexcept;

    void editAt (const juce::MouseEvent& event, bool isPress);
    [[nodiscard]] bool changeVelocityByDrag (int index, juce::Point<int> pointer, float cellSize);
    [[nodiscard]] Step editedStep (const juce::MouseEvent& event, const Layout& layout, int index);
    void updateHover (juce::Point<float> pointer);
    void setHover (int step, int row);

    void paintRows (juce::Graphics& g, const Theme& theme, const Layout& layout) const;
    void paintNoteNames (juce::Graphics& g, const Theme& theme, const Layout& layout) const;
    void paintRuler (juce::Graphics& g, const Theme& theme, const Layout& layout) const;
    void paintLines (juce::Graphics& g, const Theme& theme, const Layout& layout) const;
    void paintPlayhead (juce::Graphics& g, const Theme& theme, const Layout& layout) const;
    void paintHover (juce::Graphics& g, const Theme& theme, const Layout& layout) const;
    void paintNotes (juce::Graphics& g, const Theme& theme, const Layout& layout) const;

    int base = 36;
    int rowCount = 13;
    int stepCount = 16;
    int stepsPerBeat = 4;
    int beatsPerBar = 4;
    int playheadStep = -1;
    EditMode editMode = placeNotes;
    int scaleRoot = 0;
    int scaleMask = 4095;
    bool showRuler = true;
    std::array<Step, kMaxSteps> steps {};

    int lastEditedStep = -1;
    int velocityDragStep = -1;
    juce::Point<int> dragStartPoint;
    float dragStartVelocity = kDefaultVelocity;
    int hoverStep = -1;
    int hoverRow = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepPhraseGrid)
};

} // namespace dovrel::widgets
