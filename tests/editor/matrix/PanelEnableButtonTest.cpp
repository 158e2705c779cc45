/*
 * Tests a toggle chip bound to a boolean parameter in the processor's tree. Each test builds chips
 * through makeChip, which appends every onEnabledChanged report to the shared reports vector. The
 * test then drives a chip by keys, clicks, host writes from another thread or a learned MIDI
 * controller. It pumps the message loop before checking the toggle state, the reports and the
 * begin/set/end events a HostRecorder captured. Parameter writes reach the chip only through that
 * loop, and an id without a boolean parameter leaves a plain toggle that writes nothing.
 */
#include "MatrixTestSupport.h"

#include "editor/cards/PanelEnableButton.h"

#include <thread>

using kestrix::ui::widgets::PanelEnableButton;

namespace
{
class PanelEnableButtonTest : public ::testing::Test
{
protected:
    // All chips built here share one reports vector, so a test that makes several chips sees their
    // reports together, in order of arrival.
    std::unique_ptr<PanelEnableButton> makeChip (const juce::String& id)
    {
        auto chip = std::make_unique<PanelEnableButton> (processor.parameters, id, "Bit crush enable", "Enable bit crusher.");
        chip->onEnabledChanged = [this] (bool on)
        { reports.push_back (on); };
        return chip;
    }

    // The thread is joined before returning, so the parameter write has finished while anything it
    // posted to the message thread is still queued.
    void setFromAnotherThread (const char* id, float value)
    {
        std::thread automation ([this, id, value]
                                { processor.parameters.getParameter (id)->setValueNotifyingHost (value); });
        automation.join();
    }

    KestrixAudioProcessor processor;
    std::vector<bool> reports;
};

} // namespace

TEST_F (PanelEnableButtonTest, StartsFromTheParameterAndDescribesItself)
{
    matrixtest::setPlain (processor, "crushEnable", 1.0f);
    auto on = makeChip ("crushEnable");
    matrixtest::setPlain (processor, "delayEnable", 0.0f);
    auto off = makeChip ("delayEnable");
    // Runs queued work, so the empty-reports check also covers anything that construction posted.
    matrixtest::runMessageLoop();

    EXPECT_TRUE (on->getToggleState());
    EXPECT_FALSE (off->getToggleState());
    EXPECT_TRUE (reports.empty()) << "construction reports nothing";
    EXPECT_EQ (on->getTitle(), "Bit crush enable");
    EXPECT_EQ (on->getDescription(), "Enable bit crusher.");
    EXPECT_EQ (on->getTooltip(), "");
    EXPECT_EQ (on->getWidth(), 36);
    EXPECT_EQ (on->getHeight(), 22);
    EXPECT_TRUE (on->getWantsKeyboardFocus());
}

TEST_F (PanelEnableButtonTest, EachWayOfSwitchingIsOneGestureAndReportsBack)
{
    struct Row
    {
        const char* name;
        std::function<void (PanelEnableButton&)> action;
    };
    // Every row starts from a chip that is on. Each row must yield exactly one begin, set-to-0,
    // end gesture and a single false report.
    const Row rows[] = {
        { "Return", [] (auto& chip)
          { EXPECT_TRUE (chip.keyPressed (juce::KeyPress (juce::KeyPress::returnKey))); } },
        { "Space", [] (auto& chip)
          { EXPECT_TRUE (chip.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey))); } },
        { "a click, as the framework delivers it (also the accessibility press)", [] (auto& chip)
          { chip.triggerClick(); } },
        { "the accessibility toggle", [] (auto& chip)
          { chip.setToggleState (!chip.getToggleState(), juce::sendNotification); } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        matrixtest::setPlain (processor, "crushEnable", 1.0f);
        auto chip = makeChip ("crushEnable");
        // The previous row's chip reported into the same vector, so it is emptied before this row
        // acts.
        reports.clear();
        // Made after setPlain and makeChip so the recorder sees only the events caused by the
        // row's action.
        matrixtest::HostRecorder recorder (processor);

        row.action (*chip);
        matrixtest::runMessageLoop();

        EXPECT_EQ (recorder.events, (std::vector<std::string> { "crushEnable begin", "crushEnable = 0.00", "crushEnable end" }));
        EXPECT_FALSE (chip->getToggleState());
        EXPECT_EQ (reports, std::vector<bool> { false });
        EXPECT_TRUE (chip->isToggleable()) << "so accessibility reports it as checkable, on or off";
    }
}

TEST_F (PanelEnableButtonTest, AutomationFromAnotherThreadArrivesThroughTheMessageLoop)
{
    matrixtest::setPlain (processor, "reverbEnable", 0.0f);
    auto chip = makeChip ("reverbEnable");

    setFromAnotherThread ("reverbEnable", 1.0f);
    // The value was written but the chip has not been told yet, because its update waits in the
    // message queue.
    EXPECT_FALSE (chip->getToggleState()) << "nothing changes on the calling thread";
    EXPECT_TRUE (reports.empty());

    matrixtest::runMessageLoop();
    EXPECT_TRUE (chip->getToggleState());
    EXPECT_EQ (reports, std::vector<bool> { true }) << "one report, although two listeners heard it";
}

TEST_F (PanelEnableButtonTest, AnIdWithoutABooleanParameterOnlyToggles)
{
    // None of these ids gives the chip a parameter, so getParameter is null and the chip starts
    // switched on as a plain toggle.
    for (const auto* id : { "noSuchParameter", "filterCutoff", "delayPingPong" })
    {
        SCOPED_TRACE (id);
        auto chip = makeChip (id);
        EXPECT_EQ (chip->getParameter(), nullptr);
        EXPECT_TRUE (chip->getToggleState());

        matrixtest::HostRecorder recorder (processor);
        chip->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        matrixtest::runMessageLoop();
        EXPECT_FALSE (chip->getToggleState());
        EXPECT_TRUE (recorder.events.empty());

        // Writing the real parameters afterwards must still not reach the chip; there is nothing
        // to write for the missing id.
        if (juce::String (id) != "noSuchParameter")
            matrixtest::setPlain (processor, id, 1.0f);
        matrixtest::runMessageLoop();
        EXPECT_TRUE (reports.empty());
    }
}

TEST_F (PanelEnableButtonTest, AChipDeletedBeforeItsPostedCallIsNotTouched)
{
    bool reported = false;
    // Built directly rather than through makeChip so its callback sets a local flag instead of
    // using the fixture's reports.
    auto chip = std::make_unique<PanelEnableButton> (processor.parameters, "delayEnable", "Delay enable", "Enable delay.");
    chip->onEnabledChanged = [&reported] (bool)
    { reported = true; };

    setFromAnotherThread ("delayEnable", 1.0f);
    // The chip is destroyed while its update from the automation thread is still queued; the loop
    // below must skip it.
    chip.reset();
    matrixtest::runMessageLoop();
    EXPECT_FALSE (reported);
}

TEST_F (PanelEnableButtonTest, ALearnedControllerSwitchesTheChip)
{
    // Prepares the processor so processBlock below can run on 64-sample stereo buffers.
    processor.prepareToPlay (48000.0, 64);
    matrixtest::setPlain (processor, "modFxEnable", 1.0f);
    auto chip = makeChip ("modFxEnable");
    // With learn armed, the first controller message, CC 22 on channel 1, gets bound to
    // modFxEnable and also switches it.
    processor.beginMidiLearn ("modFxEnable");

    const auto sendController = [this] (int value)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 22, value), 0);
        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        processor.processBlock (buffer, midi);
    };

    sendController (0);
    matrixtest::runMessageLoop (150); // the processor's 30 Hz timer tells the host, then the chip
    EXPECT_FALSE (chip->getToggleState());
    EXPECT_EQ (reports, std::vector<bool> { false });

    // A controller value of 127 switches the chip back on and adds a second report.
    sendController (127);
    matrixtest::runMessageLoop (150);
    EXPECT_TRUE (chip->getToggleState());
    EXPECT_EQ (reports, (std::vector<bool> { false, true }));
}
