/*
 * Checks that each workflow command is one undo step on the processor's undo manager, alongside
 * knob turns made through a real slider attachment. It also checks that recalling a snapshot
 * clears the history. Undo and Redo are run through the workflow menu as a user would, and plain
 * values are read back after each step.
 */
#include "WorkflowTestSupport.h"

#include "editor/workflow/UndoableCommand.h"

using namespace workflowtest;

namespace
{
// A knob as the framework attaches it: each value change is one gesture that starts a new
// undo transaction.
struct AttachedKnob
{
    // The attachment ties the slider to the parameter. The slider is declared first, so it exists
    // before the attachment refers to it and is destroyed after the attachment.
    AttachedKnob (KestrixAudioProcessor& processor, const juce::String& id)
        : attachment (processor.parameters, id, slider)
    {
    }

    // Synchronous notification makes the attachment set the parameter before turnTo returns.
    void turnTo (double value) { slider.setValue (value, juce::sendNotificationSync); }

    juce::Slider slider;
    juce::AudioProcessorValueTreeState::SliderAttachment attachment;
};
} // namespace

TEST_F (WorkflowFixture, EachCommandIsOneUndoStep)
{
    AttachedKnob knob (processor, "drive");
    const auto start = value ("drive");
    const auto startMix = value ("driveMix");
    // The history is cleared after attaching the knob, so it holds only the steps below.
    processor.undoManager.clearUndoHistory();

    knob.turnTo (6.0);
    seams().nextRandomSeed = 5u;
    editor->randomiseGroup ("drive");
    const auto randomDrive = value ("drive");
    const auto randomMix = value ("driveMix");
    // The randomised drive must differ from the knob's 6; otherwise undoing the randomise could
    // not be told apart from doing nothing.
    ASSERT_NE (randomDrive, 6.0f);

    struct Step
    {
        const char* item;
        float drive;
        float mix;
    };
    const std::vector<Step> steps {
        { "Undo", 6.0f, startMix },  // the randomise, as one step
        { "Undo", start, startMix }, // the knob drag
        { "Redo", 6.0f, startMix },
        { "Redo", randomDrive, randomMix },
    };
    for (const auto& step : steps)
    {
        runMenuItem (step.item);
        EXPECT_NEAR (value ("drive"), step.drive, 1.0e-4f) << step.item;
        EXPECT_NEAR (value ("driveMix"), step.mix, 1.0e-4f) << step.item;
    }
}

TEST_F (WorkflowFixture, AMacroDragIsUndoneInOneStep)
{
    AttachedKnob knob (processor, "drive");
    processor.undoManager.clearUndoHistory();
    knob.turnTo (3.0);

    editor->applyMacro (0, 0.2f, MacroGesture::Begin);
    // Values are flushed between moves as the framework's timer would flush them, yet the whole
    // drag must still undo as one step.
    for (float v : { 0.4f, 0.6f, 0.8f })
    {
        editor->applyMacro (0, v, MacroGesture::Drag);
        kestrix::ui::workflow::pushPendingValues (processor); // the framework's timer between moves
    }
    editor->applyMacro (0, 1.0f, MacroGesture::End);
    EXPECT_NEAR (value ("drive"), 20.0f, 1.0e-3f);

    runMenuItem ("Undo");
    EXPECT_NEAR (value ("drive"), 3.0f, 1.0e-3f);
    // The same undo step also returns the macro's second parameter, feedbackAmount, to 0.
    EXPECT_NEAR (value ("feedbackAmount"), 0.0f, 1.0e-4f);

    // A knob turned right after the macro is a step of its own.
    runMenuItem ("Redo");
    knob.turnTo (9.0);
    runMenuItem ("Undo");
    EXPECT_NEAR (value ("drive"), 20.0f, 1.0e-3f);
}

TEST_F (WorkflowFixture, MorphIsOneUndoStepAndRecallClearsTheHistory)
{
    setPlain ("drive", 1.0f);
    editor->captureSnapshot (Editor::Snapshot::A);
    setPlain ("drive", 9.0f);
    editor->captureSnapshot (Editor::Snapshot::B);
    processor.undoManager.clearUndoHistory();

    AttachedKnob knob (processor, "drive");
    knob.turnTo (4.0);
    // The morph is one step on top of the knob's step, so one Undo returns drive to the knob's 4.
    editor->morphSnapshots (0.5f);
    EXPECT_NEAR (value ("drive"), 5.0f, 1.0e-3f);
    runMenuItem ("Undo");
    EXPECT_NEAR (value ("drive"), 4.0f, 1.0e-3f);

    editor->recallSnapshot (Editor::Snapshot::A);
    EXPECT_NEAR (value ("drive"), 1.0f, 1.0e-3f);
    // Recall clears the history, so Undo is offered disabled, which the leading minus shows.
    EXPECT_FALSE (processor.undoManager.canUndo());
    EXPECT_EQ (menuRows (openMenu())[0], "-Undo");

    // The snapshot stays as it was and can be recalled again.
    setPlain ("drive", 7.0f);
    editor->recallSnapshot (Editor::Snapshot::A);
    EXPECT_NEAR (value ("drive"), 1.0f, 1.0e-3f);
}

TEST_F (WorkflowFixture, ASnapshotHoldsWhatALearnedControllerSet)
{
    // With learning armed for drive, the controller message in this block is learned and applied:
    // value 127 takes drive to the end of its range inside processBlock.
    processor.beginMidiLearn ("drive");
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, 127), 0);
    juce::AudioBuffer<float> buffer (2, 512);
    processor.processBlock (buffer, midi);
    const auto learned = value ("drive");
    ASSERT_NEAR (learned, parameter ("drive").getNormalisableRange().end, 1.0e-3f);

    // The snapshot must capture the value the controller set during audio processing.
    editor->captureSnapshot (Editor::Snapshot::A);
    setPlain ("drive", 0.0f);
    editor->recallSnapshot (Editor::Snapshot::A);
    EXPECT_NEAR (value ("drive"), learned, 1.0e-3f);
}

TEST_F (WorkflowFixture, RecallRightAfterOpeningRestoresThatState)
{
    const auto opened = value ("filterCutoff");
    setPlain ("filterCutoff", 300.0f);
    // Snapshot A was never captured here, yet recall returns the value from when the editor opened
    // and leaves nothing to undo.
    editor->recallSnapshot (Editor::Snapshot::A);
    EXPECT_NEAR (value ("filterCutoff"), opened, 0.5f);
    EXPECT_FALSE (processor.undoManager.canUndo());
}
