#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace
{
using namespace kestrix::test;

// The last value the host was told of each parameter, as a host keeps it: a controller's move
// sets the parameter at once, the host hears of it only when the move is announced.
class HostView : private juce::AudioProcessorListener
{
public:
    explicit HostView (juce::AudioProcessor& processorToWatch)
        : processor (processorToWatch)
    {
        processor.addListener (this);
    }
    ~HostView() override { processor.removeListener (this); }

    [[nodiscard]] float lastTold (int parameterIndex) const
    {
        const auto found = told.find (parameterIndex);
        return found != told.end() ? found->second.load() : -1.0f;
    }

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { told[index].store (value); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    juce::AudioProcessor& processor;
    std::map<int, std::atomic<float>> told;
};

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
    const HostView host (processor);
    processor.beginMidiLearn ("filterCutoff");
    processor.parameters.getParameter ("filterCutoff")->setValueNotifyingHost (0.2f);
    EXPECT_TRUE (processor.isMidiLearnPending ("filterCutoff"));
    EXPECT_FALSE (processor.isMidiLearnPending ("legato"));

    renderBlock (processor, 64, controllerAt (74, 127));
    EXPECT_EQ (processor.getMidiLearnBinding (74), 51);
    EXPECT_FLOAT_EQ (rawValue (processor, "filterCutoff"), 20000.0f) << "the learning message moves it at once";
    EXPECT_FALSE (processor.isMidiLearnPending ("filterCutoff"));

    const int cutoffIndex = processor.findParameterIndex ("filterCutoff");
    EXPECT_TRUE (runTimerTicksUntil ([&host, cutoffIndex]
                                     { return host.lastTold (cutoffIndex) == 1.0f; }))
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

namespace
{
using namespace kestrix::test;

// Runs the message loop until a timer started now, four of the processor's 30 Hz periods long,
// has fired. One timer thread serves every timer in the order they fall due, so by then the
// processor's timer has ticked at least once since this call. False after five seconds.
bool runUntilTheProcessorsTimerHasTicked()
{
    struct OneShot : juce::Timer
    {
        void timerCallback() override
        {
            stopTimer();
            fired = true;
        }
        bool fired = false;
    } later;
    later.startTimer (4 * 34);

    const auto end = juce::Time::getMillisecondCounter() + 5000;
    while (!later.fired && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    return later.fired;
}

// What the host or the user does to the cutoff after controller 74 has moved it to 20 Hz and
// before the processor's timer has announced that move.
struct LaterChange
{
    const char* name;
    std::function<void (KestrixAudioProcessor&)> change;
    float cutoff;     // what the cutoff holds afterwards, in Hz
    bool presetDirty; // after the timer has ticked
};

juce::MemoryBlock cleanStateWithCutoff (float hz, bool withLearnMap)
{
    KestrixAudioProcessor source;
    if (withLearnMap)
    {
        source.prepareToPlay (48000.0, 64);
        source.beginMidiLearn ("filterCutoff");
        renderBlock (source, 64, controllerAt (74, 64));
    }
    setAsUser (source, "filterCutoff", hz);
    source.setPresetNameAndSource ("saved", "user:saved");
    return saveState (source);
}

juce::ValueTree parameterTreeWithCutoff (float hz)
{
    KestrixAudioProcessor source;
    setAsUser (source, "filterCutoff", hz);
    return source.parameters.copyState();
}

void automate (KestrixAudioProcessor& processor, float hz)
{
    // As a host's automation reaches a parameter: its value set, its listeners told.
    auto* cutoff = processor.parameters.getParameter ("filterCutoff");
    const float normalised = cutoff->convertTo0to1 (hz);
    cutoff->setValue (normalised);
    cutoff->sendValueChangedMessageToListeners (normalised);
}

const std::vector<LaterChange> laterChanges {
    { "nothing", [] (KestrixAudioProcessor&) {}, 20.0f, true },
    { "a state restore", [] (KestrixAudioProcessor& p)
      { restoreState (p, cleanStateWithCutoff (20000.0f, true)); },
      20000.0f, false },
    { "a state restore to the value the controller set", [] (KestrixAudioProcessor& p)
      { restoreState (p, cleanStateWithCutoff (20.0f, true)); },
      20.0f, false },
    { "a state restore without a learn map", [] (KestrixAudioProcessor& p)
      { restoreState (p, cleanStateWithCutoff (20000.0f, false)); },
      20000.0f, false },
    { "a preset load", [] (KestrixAudioProcessor& p)
      { p.applyPresetXml (*parameterTreeWithCutoff (5000.0f).createXml()); },
      5000.0f, false },
    { "a snapshot recall", [] (KestrixAudioProcessor& p)
      { p.replaceParameterState (parameterTreeWithCutoff (5000.0f)); },
      5000.0f, true },
    { "host automation", [] (KestrixAudioProcessor& p)
      { automate (p, 11783.0f); },
      11783.0f, true },
    { "a state restore, then host automation", [] (KestrixAudioProcessor& p)
      {
          restoreState (p, cleanStateWithCutoff (20000.0f, true));
          renderBlock (p, 64);
          automate (p, 11783.0f);
      },
      11783.0f, true },
    { "a state restore, then the controller again", [] (KestrixAudioProcessor& p)
      {
          restoreState (p, cleanStateWithCutoff (20000.0f, true));
          renderBlock (p, 64, controllerAt (74, 0));
      },
      20.0f, true },
};

void PrintTo (const LaterChange& row, std::ostream* stream)
{
    *stream << row.name;
}

class ControllerThenLaterChange : public ::testing::TestWithParam<LaterChange>
{
};

// Controller 74 is learned to the cutoff and its move to 20000 Hz announced; then it moves the
// cutoff to 20 Hz in a block of its own, and that move is not yet announced.
void moveTheCutoffUnannounced (KestrixAudioProcessor& processor, const HostView& host)
{
    const int cutoffIndex = processor.findParameterIndex ("filterCutoff");
    processor.beginMidiLearn ("filterCutoff");
    renderBlock (processor, 64, controllerAt (74, 127));
    ASSERT_TRUE (runUntilTheProcessorsTimerHasTicked());
    ASSERT_EQ (host.lastTold (cutoffIndex), 1.0f) << "the learning move reaches the host";
    processor.setPresetNameAndSource ("saved", "user:saved");

    renderBlock (processor, 64, controllerAt (74, 0));
    EXPECT_EQ (processor.getRenderedParameterValue (cutoffIndex), 20.0f) << "the controller sounds in its own block";
}

// Controller 74, learned to the cutoff, sets it to 20 Hz; the change of the row follows within
// the same timer period; then the timer runs. The newest value stays, for the sound and for the
// host, and only what the user did marks the preset changed.
TEST_P (ControllerThenLaterChange, TheNewestValueStaysOnceTheTimerHasRun)
{
    const auto& row = GetParam();
    KestrixAudioProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    auto* cutoff = processor.parameters.getParameter ("filterCutoff");
    const int cutoffIndex = processor.findParameterIndex ("filterCutoff");
    const HostView host (processor);
    ASSERT_NO_FATAL_FAILURE (moveTheCutoffUnannounced (processor, host));

    row.change (processor);
    ASSERT_TRUE (runUntilTheProcessorsTimerHasTicked());
    renderBlock (processor, 64);
    renderBlock (processor, 64);

    const float tolerance = 1.0e-4f * row.cutoff;
    EXPECT_NEAR (rawValue (processor, "filterCutoff"), row.cutoff, tolerance);
    EXPECT_NEAR (processor.getRenderedParameterValue (cutoffIndex), row.cutoff, tolerance) << "what the next notes sound with";
    EXPECT_NEAR (cutoff->getValue(), cutoff->convertTo0to1 (row.cutoff), 1.0e-5f) << "what the parameter holds";
    EXPECT_NEAR (host.lastTold (cutoffIndex), cutoff->convertTo0to1 (row.cutoff), 1.0e-5f) << "what the host was told last";
    EXPECT_EQ (processor.presetDirty.load(), row.presetDirty);
}

// The host's automation reaches the audio thread after the timer has found the move still in
// place and before the host is told of it: the parameter takes the host's value without telling
// the host, which sent it. The host hears that value last, and the parameter keeps it.
class HostValueDuringTheAnnouncement : private juce::AudioProcessorParameter::Listener
{
public:
    HostValueDuringTheAnnouncement (KestrixAudioProcessor& processorToChange, float hostHz)
        : processor (processorToChange)
        , cutoff (*processor.parameters.getParameter ("filterCutoff"))
        , hz (hostHz)
    {
        cutoff.addListener (this);
    }
    ~HostValueDuringTheAnnouncement() override { cutoff.removeListener (this); }

private:
    void parameterValueChanged (int, float) override
    {
        if (std::exchange (arrived, true))
            return;
        cutoff.setValue (cutoff.convertTo0to1 (hz));
        processor.parameters.getRawParameterValue ("filterCutoff")->store (hz);
    }
    void parameterGestureChanged (int, bool) override {}

    KestrixAudioProcessor& processor;
    juce::RangedAudioParameter& cutoff;
    float hz;
    bool arrived = false;
};

TEST (MidiLearn, AHostValueArrivingWhileTheMoveIsAnnouncedIsTheLastTheHostHears)
{
    KestrixAudioProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    const HostView host (processor);
    ASSERT_NO_FATAL_FAILURE (moveTheCutoffUnannounced (processor, host));
    auto* cutoff = processor.parameters.getParameter ("filterCutoff");

    const HostValueDuringTheAnnouncement hostValue (processor, 11783.0f);
    ASSERT_TRUE (runUntilTheProcessorsTimerHasTicked());
    renderBlock (processor, 64);

    EXPECT_NEAR (rawValue (processor, "filterCutoff"), 11783.0f, 1.0f);
    EXPECT_NEAR (cutoff->getValue(), cutoff->convertTo0to1 (11783.0f), 1.0e-5f) << "what the parameter holds";
    EXPECT_NEAR (host.lastTold (processor.findParameterIndex ("filterCutoff")), cutoff->convertTo0to1 (11783.0f), 1.0e-5f)
        << "what the host was told last";
}

INSTANTIATE_TEST_SUITE_P (MidiLearn, ControllerThenLaterChange, ::testing::ValuesIn (laterChanges),
                          [] (const auto& info)
                          {
                              juce::String name (info.param.name);
                              return name.retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ").toStdString();
                          });
} // namespace
