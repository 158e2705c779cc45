/*
 * Drives MIDI learn through a wired cutoff knob and a wired resonance knob as scripted steps.
 * After each step it checks which knobs show learning armed, which parameter the processor waits
 * on, and whether knob A's menu offers cancel. The fixture wires both knobs in SetUp. play runs
 * one Step, and state packs everything into one string, so each row reads as a sequence of
 * expected states. Every row starts from cancelled learning followed by a refresh.
 */
#include "MatrixTestSupport.h"

#include "editor/matrix/KnobRegistry.h"
#include "editor/matrix/KnobWiring.h"

using namespace kestrix::ui::matrix;

namespace
{
enum class Step
{
    menuA,       // "MIDI learn" or "Cancel MIDI learn" on knob A (cutoff)
    menuB,       // the same on knob B (resonance)
    controller,  // a block with a controller arrives and is learned
    tick,        // the editor's timer refreshes the knobs
    reopenA,     // knob A's editor closes and a new one wires a new knob A
    armElsewhere // learning is armed for a parameter with no knob
};

class MidiLearnWiringTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The block size of 64 matches the buffer playController renders.
        processor.prepareToPlay (48000.0, 64);
        wireKnob (*knobA, processor, "filterCutoff", 1);
        wireKnob (*knobB, processor, "filterReso", 14);
    }

    void play (Step step)
    {
        switch (step)
        {
            case Step::menuA: knobA->handleMenuResult (dovrel::widgets::Knob::midiLearnItem); break;
            case Step::menuB: knobB->handleMenuResult (dovrel::widgets::Knob::midiLearnItem); break;
            case Step::controller: playController(); break;
            case Step::tick: refreshKnobModulation (processor, {}); break;
            case Step::reopenA:
                // The old knob is destroyed before its replacement is made and wired, as when one
                // editor closes before the next opens.
                knobA.reset();
                knobA = matrixtest::makeKnob (processor, "filterCutoff");
                wireKnob (*knobA, processor, "filterCutoff", 1);
                break;
            // No knob is wired to drive, so only the processor holds this learning.
            case Step::armElsewhere: processor.beginMidiLearn ("drive"); break;
        }
    }

    void playController()
    {
        juce::MidiBuffer midi;
        // Controller 21 on channel 1 at value 100. The second test expects controller 21 to end up
        // bound to the learned parameter.
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 21, 100), 0);
        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        processor.processBlock (buffer, midi);
    }

    // "A+ B- filterCutoff": which knob pulses, what the processor waits for, and what A's menu
    // offers.
    std::string state()
    {
        juce::String waiting = "none";
        // If more than one id were pending, the last one in this order would be kept. The rows
        // only ever expect one.
        for (const auto* id : { "filterCutoff", "filterReso", "drive" })
            if (processor.isMidiLearnPending (id))
                waiting = id;

        const auto menu = matrixtest::menuRows (knobA->buildContextMenu());
        // Only the exact cancel item with id 2 is searched for; any other menu counts as offering
        // learn.
        const auto offersCancel = std::find (menu.begin(), menu.end(), "2 Cancel MIDI learn") != menu.end();

        return std::string ("A") + (knobA->isMidiLearnArmed() ? "+" : "-") + " B" + (knobB->isMidiLearnArmed() ? "+" : "-") + " " + waiting.toStdString() + (offersCancel ? " cancel" : " learn");
    }

    // processor is declared before the knobs, so it is built before makeKnob uses it and destroyed
    // after the knobs.
    KestrixAudioProcessor processor;
    std::unique_ptr<dovrel::widgets::Knob> knobA = matrixtest::makeKnob (processor, "filterCutoff");
    std::unique_ptr<dovrel::widgets::Knob> knobB = matrixtest::makeKnob (processor, "filterReso");
};
} // namespace

TEST_F (MidiLearnWiringTest, ArmingAndCancellingAsSteps)
{
    struct Row
    {
        const char* name;
        std::vector<std::pair<Step, std::string>> steps; // a step and the state after it
    };
    // In the third row, the learned controller ends the processor's wait, yet knob A stays armed
    // and keeps offering cancel. That lasts until its menu cancels it or the next tick clears it.
    const Row rows[] = {
        { "arm and cancel",
          { { Step::menuA, "A+ B- filterCutoff cancel" },
            { Step::menuA, "A- B- none learn" } } },
        { "arm A, then B, then A's menu arms A again",
          { { Step::menuA, "A+ B- filterCutoff cancel" },
            { Step::menuB, "A- B+ filterReso learn" },
            { Step::menuA, "A+ B- filterCutoff cancel" },
            { Step::menuA, "A- B- none learn" } } },
        { "a learned controller: the menu cancels without re-arming, the tick stops the pulse",
          { { Step::menuA, "A+ B- filterCutoff cancel" },
            { Step::controller, "A+ B- none cancel" },
            { Step::menuA, "A- B- none learn" },
            { Step::menuA, "A+ B- filterCutoff cancel" },
            { Step::controller, "A+ B- none cancel" },
            { Step::tick, "A- B- none learn" } } },
        { "learning armed elsewhere: cancel leaves the other learning alone",
          { { Step::menuA, "A+ B- filterCutoff cancel" },
            { Step::armElsewhere, "A+ B- drive cancel" },
            { Step::menuA, "A- B- drive learn" },
            { Step::tick, "A- B- drive learn" } } },
        { "an editor reopened while armed shows learning armed",
          { { Step::menuA, "A+ B- filterCutoff cancel" },
            { Step::reopenA, "A+ B- filterCutoff cancel" },
            { Step::tick, "A+ B- filterCutoff cancel" },
            { Step::menuA, "A- B- none learn" } } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // Each row starts from no learning and a refreshed pair of knobs, checked by the ASSERT
        // before any step runs.
        processor.cancelMidiLearn();
        refreshKnobModulation (processor, {});
        ASSERT_EQ (state(), "A- B- none learn");

        int index = 0;
        for (const auto& [step, expected] : row.steps)
        {
            play (step);
            EXPECT_EQ (state(), expected) << "after step " << index;
            ++index;
        }
    }
}

TEST_F (MidiLearnWiringTest, TheLearnedControllerIsBoundToTheKnobsParameter)
{
    play (Step::menuA);
    play (Step::controller);
    // The binding for controller 21 must be the processor's index of filterCutoff, the parameter
    // knob A was armed for.
    EXPECT_EQ (processor.getMidiLearnBinding (21), processor.findParameterIndex ("filterCutoff"));
}
