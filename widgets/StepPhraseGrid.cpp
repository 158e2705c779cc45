/*
 * Edits a short single-voice phrase on a grid with one column per step and one row per pitch, with
 * the highest note in the top row. Each step holds a note (-1 for a rest), a velocity, a tie flag
 * and an accent flag. Every edit goes through setStep, which clamps the values, repaints and
 * reports the change through onStepChanged. The cell geometry is not stored. computeLayout derives
 * it again from the current bounds for every mouse event and every paint, so the hit-testing and
 * the drawing always agree. Mouse presses and drags go through editAt, which either changes a
 * placed note's velocity by vertical travel or rewrites the step under the pointer according to
 * the modifier keys and the edit mode.
 */
#include "widgets/StepPhraseGrid.h"

#include "widgets/TextRoles.h"

#include <cmath>

namespace dovrel::widgets
{
namespace
{
// Twelve set bits, one per pitch class, so a mask equal to this means every note is in the scale.
constexpr int kAllPitchClasses = 4095;
constexpr float kRulerHeight = 20.0f;
constexpr float kNamesColumnMaxWidth = 56.0f;
constexpr float kNamesColumnShare = 0.18f;
constexpr int kVelocityDragThreshold = 3; // px of vertical travel before a drag changes velocity
constexpr float kMinVelocity = 0.05f;
constexpr float kCornerRadius = 2.0f;

int pitchClass (int note) noexcept
{
    // The extra + 12 keeps negative input in range. For example, -1 gives 11 rather than -1.
    return ((note % 12) + 12) % 12;
}

bool isBlackPitchClass (int pc) noexcept
{
    return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
}

juce::String noteName (int note)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    return names[pitchClass (note)];
}

juce::String octaveText (int note)
{
    // MIDI octave numbering puts note 60 in octave 4, so it gives "4", and note 0 gives "-1".
    return juce::String (note / 12 - 1);
}

// Corner brackets: two 1 px arms of the given length at each corner of the area.
void drawCornerBrackets (juce::Graphics& g, juce::Rectangle<float> area, float arm)
{
    const auto left = area.getX();
    const auto top = area.getY();
    const auto right = area.getRight();
    const auto bottom = area.getBottom();

    g.fillRect (juce::Rectangle<float> (left, top, arm, 1.0f));
    g.fillRect (juce::Rectangle<float> (left, top, 1.0f, arm));
    g.fillRect (juce::Rectangle<float> (right - arm, top, arm, 1.0f));
    g.fillRect (juce::Rectangle<float> (right - 1.0f, top, 1.0f, arm));
    g.fillRect (juce::Rectangle<float> (left, bottom - 1.0f, arm, 1.0f));
    g.fillRect (juce::Rectangle<float> (left, bottom - arm, 1.0f, arm));
    g.fillRect (juce::Rectangle<float> (right - arm, bottom - 1.0f, arm, 1.0f));
    g.fillRect (juce::Rectangle<float> (right - 1.0f, bottom - arm, 1.0f, arm));
}
} // namespace

StepPhraseGrid::StepPhraseGrid()
{
    setSize (824, 412);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (true);
    setTitle ("Step phrase grid");
    setHelpText ("Edit a short monophonic audition phrase. Drag up on a placed note to raise its velocity.");
}

//==============================================================================
void StepPhraseGrid::clear()
{
    // Every step becomes a default Step and the playhead is hidden. onStepChanged is not called.
    steps.fill (Step {});
    playheadStep = -1;
    repaint();
}

StepPhraseGrid::Step StepPhraseGrid::getStep (int index) const
{
    // An index outside the current step count gives a default Step rather than reading the array.
    if (index < 0 || index >= stepCount)
        return {};

    return steps[(size_t) index];
}

void StepPhraseGrid::setStep (int index, Step step)
{
    // Out-of-range indices and a NaN or infinite velocity are ignored outright, with no change and
    // no callback.
    if (index < 0 || index >= stepCount || !std::isfinite (step.velocity))
        return;

    // Any negative note becomes the rest value -1. Other notes are clamped into the visible rows:
    // with base 48 and 24 rows, note 80 is stored as 71.
    step.note = step.note < 0 ? -1 : juce::jlimit (base, base + rowCount - 1, step.note);
    // Velocity is kept between 0.05 and 1, so a placed note can never become silent through
    // velocity alone.
    step.velocity = juce::jlimit (kMinVelocity, 1.0f, step.velocity);
    steps[(size_t) index] = step;
    repaint();

    // The callback fires on every accepted call, even one that leaves the step unchanged.
    if (onStepChanged)
        onStepChanged (index, step);
}

void StepPhraseGrid::setEditMode (EditMode mode)
{
    // Values outside the enum's range and the current mode are both ignored.
    if (mode < placeNotes || mode > eraseSteps || mode == editMode)
        return;

    editMode = mode;
    setMouseCursor (mode == eraseSteps ? juce::MouseCursor::CrosshairCursor : juce::MouseCursor::PointingHandCursor);
    repaint();
}

void StepPhraseGrid::setNoteRange (int baseNote, int rows)
{
    base = juce::jlimit (0, 127, baseNote);
    // Rows never run past note 127. A base of 120 with 24 rows gets 8 rows. Notes already placed
    // are not changed.
    rowCount = rows <= 0 ? 1 : juce::jmin (rows, kMaxRows, 128 - base);
    repaint();
}

void StepPhraseGrid::setStepCount (int count)
{
    stepCount = juce::jlimit (1, kMaxSteps, count);
    // Steps beyond the new count stay in the array but are neither drawn nor hit. A playhead past
    // the end is hidden.
    if (playheadStep >= stepCount)
        playheadStep = -1;

    repaint();
}

void StepPhraseGrid::setStepsPerBeat (int stepsInBeat)
{
    stepsPerBeat = juce::jmax (1, stepsInBeat);
    repaint();
}

void StepPhraseGrid::setBeatsPerBar (int beats)
{
    beatsPerBar = juce::jmax (1, beats);
    repaint();
}

void StepPhraseGrid::setPlayheadStep (int index)
{
    // Negative indices hide the playhead. Indices that are too high stick to the last step.
    const auto limited = index < 0 ? -1 : juce::jmin (index, stepCount - 1);
    if (limited == playheadStep)
        return;

    playheadStep = limited;
    repaint();
}

void StepPhraseGrid::setScale (int root, int mask)
{
    // The root is reduced to a pitch class, and the mask to its low 12 bits.
    scaleRoot = pitchClass (root);
    scaleMask = mask & kAllPitchClasses;
    repaint();
}

void StepPhraseGrid::setShowRuler (bool shouldShow)
{
    if (shouldShow == showRuler)
        return;

    showRuler = shouldShow;
    repaint();
}

//==============================================================================
StepPhraseGrid::Layout StepPhraseGrid::computeLayout() const
{
    Layout layout;
    auto area = getLocalBounds().toFloat();

    // The ruler takes up to 20 px from the top, and less if the component is shorter than that.
    if (showRuler)
        layout.ruler = area.removeFromTop (juce::jmin (area.getHeight(), kRulerHeight));

    // The names column takes 18% of the width, capped at 56 px. At 824 by 412 with the ruler, this
    // leaves a 768 by 392 area.
    layout.names = area.removeFromLeft (juce::jmin (kNamesColumnShare * area.getWidth(), kNamesColumnMaxWidth,
                                                    area.getWidth()));

    // When no area is left, the layout returns without a cell size, and paint then skips every
    // layer that depends on it.
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
    {
        layout.grid = area;
        return layout;
    }

    // Square cells, as large as both directions allow, centred in what is left.
    layout.cellSize = juce::jmin (area.getHeight() / (float) rowCount, area.getWidth() / (float) stepCount);
    // With 24 rows and 16 steps in 768 by 392, the cell is min(16.33, 48) = 16.33 px, so the grid
    // is about 261 by 392, centred horizontally.
    layout.grid = juce::Rectangle<float> ((float) stepCount * layout.cellSize, (float) rowCount * layout.cellSize)
                      .withCentre (area.getCentre());
    // The names band and the ruler are trimmed to line up with the centred grid, so the labels sit
    // against their rows and columns.
    layout.names = layout.names.withY (layout.grid.getY()).withHeight (layout.grid.getHeight());
    layout.ruler = layout.ruler.withX (layout.grid.getX()).withWidth (layout.grid.getWidth());
    return layout;
}

int StepPhraseGrid::stepAt (const Layout& layout, float x) const
{
    const auto& grid = layout.grid;
    // Points left of the grid, on or past its right edge, or any point when the grid is empty, hit
    // no step.
    if (grid.getWidth() <= 0.0f || x < grid.getX() || x >= grid.getRight())
        return -1;

    const auto step = (int) std::floor ((x - grid.getX()) / grid.getWidth() * (float) stepCount);
    // jmin guards against float rounding that could produce stepCount for x just inside the right
    // edge.
    return juce::jmin (step, stepCount - 1);
}

int StepPhraseGrid::rowAt (const Layout& layout, float y) const
{
    const auto& grid = layout.grid;
    if (grid.getHeight() <= 0.0f)
        return 0;

    const auto row = (y - grid.getY()) / grid.getHeight() * (float) rowCount;
    // Points above the grid map to row 0 and points below it to the last row, so this never
    // returns -1. A point halfway down a 24-row grid gives row 12.
    return juce::jlimit (0, rowCount - 1, (int) juce::jlimit (-1.0f, (float) rowCount, row));
}

int StepPhraseGrid::noteForRow (int row) const noexcept
{
    // Row 0 is the top and the highest note: with base 48 and 24 rows, row 0 is 71 and row 23 is
    // 48.
    return base + rowCount - 1 - row;
}

bool StepPhraseGrid::isOutOfScale (int note) const noexcept
{
    if (scaleMask == kAllPitchClasses)
        return false;

    // The note is measured from the root. With root 2, note 61 has pitch class 11 relative to the
    // root, so bit 11 of the mask decides.
    return ((scaleMask >> pitchClass (note - scaleRoot)) & 1) == 0;
}

//==============================================================================
void StepPhraseGrid::editAt (const juce::MouseEvent& event, bool isPress)
{
    // The layout is computed for this event, so edits follow the current size even before a
    // repaint.
    const auto layout = computeLayout();
    const auto index = stepAt (layout, event.position.x);
    if (index < 0)
        return;

    const auto pointer = event.getPosition();
    if (isPress)
    {
        // Clearing lastEditedStep on a press makes every press edit, even one on the step the last
        // drag ended on.
        lastEditedStep = -1;
        // A velocity drag is armed on a press only if the step already holds a note. A rest has no
        // velocity to drag.
        velocityDragStep = steps[(size_t) index].note >= 0 ? index : -1;
        dragStartVelocity = steps[(size_t) index].velocity;
        dragStartPoint = pointer;
    }
    else if (index == velocityDragStep && changeVelocityByDrag (index, pointer, layout.cellSize))
    {
        // Once the vertical travel passes the threshold, the drag only sets velocity and stops
        // rewriting the step.
        return;
    }

    // A drag paints each step it crosses once.
    if (index == lastEditedStep)
        return;

    // Only the last edited step is remembered, so dragging away and back onto a step edits it
    // again.
    lastEditedStep = index;
    setStep (index, editedStep (event, layout, index));
}

bool StepPhraseGrid::changeVelocityByDrag (int index, juce::Point<int> pointer, float cellSize)
{
    // Screen y grows downwards, so rise is positive when the pointer moves up.
    const auto rise = dragStartPoint.y - pointer.y;
    // Travel of up to 3 px either way is ignored, so a small wobble during a click does not change
    // the velocity.
    if (std::abs (rise) <= kVelocityDragThreshold)
        return false;

    // Four cells of travel (at least 20 px) span the whole velocity range.
    auto step = steps[(size_t) index];
    // With 16.33 px cells, the full range spans 65.3 px. Starting at 0.5, a 26 px rise gives 0.5 +
    // 0.398 = 0.898. Moving down lowers the velocity towards 0.05.
    step.velocity = juce::jlimit (kMinVelocity, 1.0f,
                                  dragStartVelocity + (float) rise / juce::jmax (4.0f * cellSize, 20.0f));
    setStep (index, step);
    return true;
}

// Alt erases, then Shift ties (a tie needs a note), then the right button accents; otherwise
// the edit mode decides in the same order, and a click that none of them claims places a note.
StepPhraseGrid::Step StepPhraseGrid::editedStep (const juce::MouseEvent& event, const Layout& layout, int index)
{
    // The step is edited as a copy. Only setStep, called from editAt, writes it back.
    auto step = steps[(size_t) index];

    if (event.mods.isAltDown() || editMode == eraseSteps)
    {
        // Erasing disarms the velocity drag, so a drag that follows cannot change the velocity of
        // the cleared step.
        velocityDragStep = -1;
        return {};
    }

    // On a rest, Shift or tie mode does not claim the click, which then falls through to the
    // accent check and then to placing a note.
    if ((event.mods.isShiftDown() || editMode == toggleTies) && step.note >= 0)
    {
        step.tie = !step.tie;
        return step;
    }

    if (event.mods.isRightButtonDown() || editMode == toggleAccents)
    {
        step.accent = !step.accent;
        return step;
    }

    // The pitch comes from the row under the pointer. Since rowAt never returns -1, a press above
    // or below the grid uses the edge row.
    step.note = juce::jlimit (0, 127, noteForRow (rowAt (layout, event.position.y)));
    // A velocity under 0.1 is replaced with the default. A note that already has a velocity keeps
    // it when it is moved to another row.
    if (step.velocity < 0.1f)
        step.velocity = kDefaultVelocity;

    // Placing a note arms a velocity drag from this point, so dragging up straight after placing
    // sets the new note's velocity.
    velocityDragStep = index;
    dragStartPoint = event.getPosition();
    dragStartVelocity = step.velocity;
    return step;
}

void StepPhraseGrid::mouseDown (const juce::MouseEvent& event)
{
    editAt (event, true);
}

void StepPhraseGrid::mouseDrag (const juce::MouseEvent& event)
{
    // The edit comes first, then the hover, so the brackets follow the pointer during a drag.
    editAt (event, false);
    updateHover (event.position);
}

void StepPhraseGrid::mouseMove (const juce::MouseEvent& event)
{
    updateHover (event.position);
}

void StepPhraseGrid::mouseExit (const juce::MouseEvent&)
{
    setHover (-1, -1);
}

void StepPhraseGrid::updateHover (juce::Point<float> pointer)
{
    const auto layout = computeLayout();
    setHover (stepAt (layout, pointer.x), rowAt (layout, pointer.y));
}

void StepPhraseGrid::setHover (int step, int row)
{
    // The repaint happens only when the hovered cell changes, not on every pixel of movement.
    if (step == hoverStep && row == hoverRow)
        return;

    hoverStep = step;
    hoverRow = row;
    repaint();
}

//==============================================================================
void StepPhraseGrid::paint (juce::Graphics& g)
{
    const auto& theme = Theme::current();
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (theme.colour (ColourToken::surfacePanel));
    g.fillRoundedRectangle (bounds, kCornerRadius);

    const auto layout = computeLayout();
    // The layers are painted in order: row shading, note names, ruler, grid lines, playhead, hover
    // brackets, and the notes on top.
    if (layout.cellSize > 0.0f)
    {
        paintRows (g, theme, layout);
        paintNoteNames (g, theme, layout);
        paintRuler (g, theme, layout);
        paintLines (g, theme, layout);
        paintPlayhead (g, theme, layout);
        paintHover (g, theme, layout);
        paintNotes (g, theme, layout);
    }

    // The border is drawn last, over every layer. When focused it is 2 px wide and inset 1 px so
    // that it stays inside the bounds.
    const auto focused = hasKeyboardFocus (false);
    g.setColour (theme.colour (focused ? ColourToken::borderFocus : ColourToken::borderSubtle));
    g.drawRoundedRectangle (bounds.reduced (focused ? 1.0f : 0.5f), kCornerRadius, focused ? 2.0f : 1.0f);
}

void StepPhraseGrid::focusGained (FocusChangeType)
{
    repaint();
}

void StepPhraseGrid::focusLost (FocusChangeType)
{
    repaint();
}

void StepPhraseGrid::paintRows (juce::Graphics& g, const Theme& theme, const Layout& layout) const
{
    const auto& grid = layout.grid;
    const auto rowHeight = layout.cellSize;
    const auto baseShade = theme.colour (ColourToken::surfaceBase);
    const auto accent = theme.colour (ColourToken::accentPrimary);

    for (auto row = 0; row < rowCount; ++row)
    {
        const auto note = noteForRow (row);
        const auto pc = pitchClass (note);
        const auto area = juce::Rectangle<float> (grid.getX(), grid.getY() + (float) row * rowHeight,
                                                  grid.getWidth(), rowHeight);

        // Out-of-scale shading takes precedence over black-key shading. White in-scale rows other
        // than C are left unshaded.
        if (isOutOfScale (note))
        {
            g.setColour (baseShade.withAlpha (0.55f));
            g.fillRect (area);
        }
        else if (isBlackPitchClass (pc))
        {
            g.setColour (baseShade.withAlpha (0.32f));
            g.fillRect (area);
        }
        else if (pc == 0)
        {
            // C rows get a light accent tint and a 1 px line at their top edge, which marks the
            // octave boundaries.
            g.setColour (accent.withAlpha (0.14f));
            g.fillRect (area);
            g.setColour (accent.withAlpha (0.55f));
            g.fillRect (area.withHeight (1.0f));
        }
    }
}

void StepPhraseGrid::paintNoteNames (juce::Graphics& g, const Theme& theme, const Layout& layout) const
{
    const auto rowHeight = layout.cellSize;
    for (auto row = 0; row < rowCount; ++row)
    {
        const auto note = noteForRow (row);
        // Only C rows are labelled, for example "C4" for note 60.
        if (pitchClass (note) != 0)
            continue;

        const auto area = layout.names.withY (layout.grid.getY() + (float) row * rowHeight).withHeight (rowHeight);
        drawRoleText (g, captionRole, "C" + octaveText (note), area.toNearestInt(),
                      theme.colour (ColourToken::textPrimary), juce::Justification::centred);
    }

    // A thin divider runs down the names column's right edge, over the grid's height only.
    g.setColour (theme.colour (ColourToken::borderSubtle).withAlpha (0.6f));
    g.fillRect (juce::Rectangle<float> (layout.names.getRight() - 1.0f, layout.grid.getY(), 1.0f,
                                        layout.grid.getHeight()));
}

void StepPhraseGrid::paintRuler (juce::Graphics& g, const Theme& theme, const Layout& layout) const
{
    if (!showRuler || layout.ruler.getHeight() <= 0.0f)
        return;

    const auto columnWidth = layout.cellSize;
    for (auto index = 0; index < stepCount; index += stepsPerBeat)
    {
        // One label per beat counts 1 to beatsPerBar. With 4 steps per beat and 4 beats per bar,
        // steps 0, 4, 8, 12 and 16 show 1, 2, 3, 4 and 1.
        const auto beatInBar = (index / stepsPerBeat) % beatsPerBar + 1;
        const auto area = layout.ruler.withX (layout.grid.getX() + (float) index * columnWidth)
                              .withWidth ((float) stepsPerBeat * columnWidth);
        drawRoleText (g, captionRole, juce::String (beatInBar), area.toNearestInt(),
                      theme.colour (ColourToken::textMuted), juce::Justification::centred);
    }
}

void StepPhraseGrid::paintLines (juce::Graphics& g, const Theme& theme, const Layout& layout) const
{
    const auto& grid = layout.grid;
    const auto cell = layout.cellSize;
    const auto border = theme.colour (ColourToken::borderSubtle);

    g.setColour (border.withAlpha (0.18f));
    // Row lines are drawn only between rows. The outer edges are left to the border.
    for (auto row = 1; row < rowCount; ++row)
        g.fillRect (juce::Rectangle<float> (grid.getX(), grid.getY() + (float) row * cell - 0.5f, grid.getWidth(), 1.0f));

    // The loop runs to stepCount inclusive, so both outer edges get a line.
    for (auto i = 0; i <= stepCount; ++i)
    {
        const auto onBeat = i % stepsPerBeat == 0;
        const auto onBar = onBeat && (i / stepsPerBeat) % beatsPerBar == 0;
        const auto width = onBar ? 2.5f : (onBeat ? 1.4f : 1.0f);
        const auto alpha = onBar ? 0.85f : (onBeat ? 0.55f : 0.18f);

        g.setColour (border.withAlpha (alpha));
        g.fillRect (juce::Rectangle<float> (grid.getX() + (float) i * cell - 0.5f * width, grid.getY(), width,
                                            grid.getHeight()));
    }
}

void StepPhraseGrid::paintPlayhead (juce::Graphics& g, const Theme& theme, const Layout& layout) const
{
    if (playheadStep < 0)
        return;

    // The playhead column gets a faint tint with a solid 2 px stripe at its left edge.
    const auto column = layout.grid.withX (layout.grid.getX() + (float) playheadStep * layout.cellSize)
                            .withWidth (layout.cellSize);
    const auto live = theme.colour (ColourToken::accentLive);
    g.setColour (live.withAlpha (0.16f));
    g.fillRect (column);
    g.setColour (live);
    g.fillRect (column.withWidth (2.0f));
}

void StepPhraseGrid::paintHover (juce::Graphics& g, const Theme& theme, const Layout& layout) const
{
    // The hover values are checked against the current counts, because they may come from a layout
    // taken before the step count or note range shrank.
    if (hoverStep < 0 || hoverRow < 0 || hoverStep >= stepCount || hoverRow >= rowCount)
        return;

    const auto cell = layout.cellSize;
    const auto area = juce::Rectangle<float> (layout.grid.getX() + (float) hoverStep * cell + 2.0f,
                                              layout.grid.getY() + (float) hoverRow * cell + 1.5f,
                                              juce::jmax (cell - 4.0f, 0.0f), juce::jmax (cell - 3.0f, 0.0f));
    // The brackets turn to the error colour in erase mode, to warn that a click will clear the
    // step.
    const auto token = editMode == eraseSteps ? ColourToken::semanticError : ColourToken::borderFocus;
    g.setColour (theme.colour (token).withAlpha (0.7f));
    // Each bracket arm is 35% of the shorter side of the inset cell.
    drawCornerBrackets (g, area, 0.35f * juce::jmin (area.getWidth(), area.getHeight()));
}

void StepPhraseGrid::paintNotes (juce::Graphics& g, const Theme& theme, const Layout& layout) const
{
    const auto cell = layout.cellSize;

    // Each step draws its own run, so a tied step's bar lies over the run of the step before.
    for (auto index = 0; index < stepCount; ++index)
    {
        const auto& step = steps[(size_t) index];
        if (step.note < 0)
            continue;

        // A run extends over the following steps that are tied and hold the same note. If step 3
        // holds note 60 and steps 4 and 5 are tied 60s, the bar from step 3 is three cells long.
        auto runLength = 1;
        while (index + runLength < stepCount && steps[(size_t) (index + runLength)].tie && steps[(size_t) (index + runLength)].note == step.note)
            ++runLength;

        // The row is clamped, so a note outside the current range is drawn in the top or bottom
        // row.
        const auto row = juce::jlimit (0, rowCount - 1, base + rowCount - 1 - step.note);
        // Accented notes are drawn at full height. Other notes scale with a velocity floored at
        // 0.2: velocity 0.5 gives a bar 0.725 of the cell high.
        const auto factor = step.accent ? 1.0f : juce::jlimit (0.2f, 1.0f, step.velocity);
        const auto barHeight = juce::jlimit (0.45f, 1.0f, 0.45f + 0.55f * factor) * cell;
        const auto rowTop = layout.grid.getY() + (float) row * cell;
        const auto bar = juce::Rectangle<float> (layout.grid.getX() + (float) index * cell + 2.0f,
                                                 rowTop + 0.5f * (cell - barHeight) + 1.5f,
                                                 juce::jmax ((float) runLength * cell - 4.0f, 0.0f),
                                                 juce::jmax (barHeight - 3.0f, 0.0f));

        g.setColour (theme.colour (ColourToken::accentPrimary));
        g.fillRoundedRectangle (bar, kCornerRadius);

        if (step.accent)
        {
            g.setColour (theme.colour (ColourToken::accentLive));
            g.fillRect (bar.withWidth (3.0f));
        }

        // A label is drawn only on a bar at least 14 by 24 px. The octave number is added once the
        // bar is 36 px wide.
        if (bar.getHeight() >= 14.0f && bar.getWidth() >= 24.0f)
        {
            const auto label = noteName (step.note) + (bar.getWidth() >= 36.0f ? octaveText (step.note) : juce::String());
            drawRoleText (g, captionRole, label, bar.reduced (4.0f, 0.0f).toNearestInt(),
                          theme.colour (ColourToken::surfaceBase), juce::Justification::centred);
        }
    }
}

} // namespace dovrel::widgets
