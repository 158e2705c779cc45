#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace kestrix::test;

class MidiLearnTest : public ::testing::Test
{
protected:
    void SetUp() override { processor.prepareToPlay (48000.0, 512); }

    void runTimerTicks() { juce::MessageManager::getInstance()->runDispatchLoopUntil (100); }

    // Runs the processor's timer until a condition holds: a loaded machine may hold the timer
    // back past any fixed wait. False when it still fails after five seconds.
    template <typename Condition>
    bool runTimerTicksUntil (Condition condition)
    {
        const auto end = juce::Time::getMillisecondCounter() + 5000;
        while (!condition())
        {
            if (juce::Time::getMillisecondCounter() >= end)
                return false;
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        }
        return true;
    }

    KestrixAudioProcessor processor;
};

TEST_F (MidiLearnTest, TheNextControllerBindsMovesTheParameterAndDisarms)
{
    processor.beginMidiLearn ("filterCutoff");
    processor.parameters.getParameter ("filterCutoff")->setValueNotifyingHost (0.2f);
    EXPECT_TRUE (processor.isMidiLearnPending ("filterCutoff"));
    EXPECT_FALSE (processor.isMidiLearnPending ("legato"));

    renderBlock (processor, 64, controllerAt (74, 127));
    EXPECT_EQ (processor.getMidiLearnBinding (74), 51);
    EXPECT_FLOAT_EQ (rawValue (processor, "filterCutoff"), 20000.0f) << "the learning message moves it at once";
    EXPECT_FALSE (processor.isMidiLearnPending ("filterCutoff"));

    auto* cutoff = processor.parameters.getParameter ("filterCutoff");
    EXPECT_TRUE (runTimerTicksUntil ([cutoff]
                                     { return cutoff->getValue() == 1.0f; }))
        << "the host hears of it";

    renderBlock (processor, 64, controllerAt (74, 0));
    EXPECT_FLOAT_EQ (rawValue (processor, "filterCutoff"), 20.0f);
}

TEST_F (MidiLearnTest, ControllerValuesSnapToTheParametersSteps)
{
    struct Case { const char* id; int value; float expected; };
    const Case cases[] {
        { "octave", 64, 2.0f },
        { "octave", 127, 4.0f },
        { "legato", 63, 0.0f },
        { "legato", 64, 1.0f },
        { "osc1Semitone", 0, -12.0f },
        { "osc1Semitone", 70, 1.0f },
        { "filterReso", 127, 1.0f },
    };
    int controller = 30;
    for (const auto& c : cases)
    {
        processor.beginMidiLearn (c.id);
        renderBlock (processor, 16, controllerAt (controller, c.value));
        EXPECT_FLOAT_EQ (rawValue (processor, c.id), c.expected) << c.id << " <- " << c.value;
        ++controller;
    }
}

TEST_F (MidiLearnTest, AllNotesOffAndAllSoundOffNeverBindAndKeepLearningArmed)
{
    processor.beginMidiLearn ("drive");
    renderBlock (processor, 64, controllerAt (123, 0));
    renderBlock (processor, 64, controllerAt (120, 0));
    EXPECT_TRUE (processor.isMidiLearnPending ("drive"));
    EXPECT_EQ (processor.getMidiLearnBinding (123), -1);
    EXPECT_EQ (processor.getMidiLearnBinding (120), -1);
}

TEST_F (MidiLearnTest, TheModWheelCanBeLearnedAndStillDrivesTheWheel)
{
    processor.beginMidiLearn ("drive");
    renderBlock (processor, 64, controllerAt (1, 127));
    EXPECT_EQ (processor.getMidiLearnBinding (1), processor.findParameterIndex ("drive"));
    EXPECT_FLOAT_EQ (rawValue (processor, "drive"), 24.0f);
}

TEST_F (MidiLearnTest, ArmingAnUnknownIdDisarmsAndCancelDisarms)
{
    processor.beginMidiLearn ("drive");
    processor.beginMidiLearn ("noSuchParameter");
    EXPECT_FALSE (processor.isMidiLearnPending ("drive"));
    EXPECT_FALSE (processor.isMidiLearnPending ("noSuchParameter"));

    processor.beginMidiLearn ("drive");
    processor.cancelMidiLearn();
    renderBlock (processor, 64, controllerAt (9, 100));
    EXPECT_EQ (processor.getMidiLearnBinding (9), -1);
}

TEST_F (MidiLearnTest, SeveralMovesBetweenTicksReachTheHostOnceWithTheLatestValue)
{
    struct CountingListener : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float newValue) override { values.push_back (newValue); }
        void parameterGestureChanged (int, bool) override {}
        std::vector<float> values;
    } listener;

    auto* drive = processor.parameters.getParameter ("drive");
    processor.beginMidiLearn ("drive");
    juce::MidiBuffer moves;
    for (int i = 0; i < 5; ++i)
        moves.addEvent (juce::MidiMessage::controllerEvent (1, 12, 20 * i), i * 10);
    renderBlock (processor, 64, moves);

    drive->addListener (&listener);
    runTimerTicksUntil ([&listener]
                        { return !listener.values.empty(); });
    runTimerTicks(); // room for a second report, which must not come
    drive->removeListener (&listener);

    ASSERT_EQ (listener.values.size(), 1u);
    EXPECT_NEAR (listener.values.front(), 80.0f / 127.0f, 1e-5);
}
} // namespace
