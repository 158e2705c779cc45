/*
 * Shared helpers for the card tests: a fixture with a real processor and the program's look and
 * feel, message-loop pumping, synthetic mouse presses and drags, a listener that counts what the
 * host hears, value setters in real units, PNG snapshots, and a host whose tree lacks one chosen
 * parameter. Tests set values through setValue, drive widgets with pressAndDrag, pump the loop so
 * posted updates land, and then read the HostActivity counts.
 */
#pragma once

#include "processor/KestrixAudioProcessor.h"
#include "support/MouseEvents.h"
#include "support/ParameterHostProcessor.h"
#include "ui/LookAndFeel.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace cardtest
{

// Runs the message loop so that posted calls arrive.
inline void runMessageLoop (int milliseconds = 40)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Runs the message loop until a condition holds, for updates that arrive on a timer: a loaded
// machine may delay them past any fixed wait. False when it still fails after the timeout.
template <typename Condition>
bool runMessageLoopUntil (Condition condition, int timeoutMs = 5000)
{
    // The deadline is fixed once, so the total wait is bounded by the timeout plus one 10 ms
    // slice.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    // The condition is checked before any pumping, so one that already holds returns true at once.
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }
    return true;
}

inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position, int clicks = 1)
{
    // Always the left button; clicks sets the click count, for double-click cases.
    return testsupport::mouseAt (component, position, testsupport::leftButton(), clicks);
}

// A press at one point, drags through the others and a release at the last.
inline void pressAndDrag (juce::Component& component, juce::Point<float> from, std::initializer_list<juce::Point<float>> to)
{
    // Calls the component's handlers directly instead of going through the desktop, so no window
    // or real mouse is needed.
    component.mouseDown (mouseAt (component, from));
    // With an empty list the release happens at the press point.
    auto last = from;
    for (const auto& point : to)
    {
        component.mouseDrag (mouseAt (component, point));
        last = point;
    }
    component.mouseUp (mouseAt (component, last));
}

// Counts, per parameter id, the values the host hears and the gestures it sees begin and end.
class HostActivity : private juce::AudioProcessorListener
{
public:
    // Registers at once, so everything after construction is counted. The watched processor must
    // outlive this object, because the destructor unregisters from it.
    explicit HostActivity (juce::AudioProcessor& processorToWatch)
        : processor (processorToWatch)
    {
        processor.addListener (this);
    }
    ~HostActivity() override { processor.removeListener (this); }

    [[nodiscard]] int writes (const juce::String& id) const { return count (writeCounts, id); }
    [[nodiscard]] int begins (const juce::String& id) const { return count (beginCounts, id); }
    [[nodiscard]] int ends (const juce::String& id) const { return count (endCounts, id); }
    [[nodiscard]] int totalWrites() const { return total (writeCounts); }
    [[nodiscard]] int totalBegins() const { return total (beginCounts); }
    [[nodiscard]] int totalEnds() const { return total (endCounts); }
    // Compares the per-id maps, so matching totals spread over different ids still count as
    // unbalanced.
    [[nodiscard]] bool gesturesBalanced() const { return beginCounts == endCounts; }

    // Resets all three counts, for checks that must ignore earlier traffic.
    void clear()
    {
        writeCounts.clear();
        beginCounts.clear();
        endCounts.clear();
    }

private:
    // Maps a parameter index to its id. A parameter without an id is counted under an empty id.
    juce::String idOf (int index) const
    {
        if (auto* parameter = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index]))
            return parameter->paramID;
        return {};
    }
    static int count (const std::map<juce::String, int>& counts, const juce::String& id)
    {
        const auto found = counts.find (id);
        return found != counts.end() ? found->second : 0;
    }
    static int total (const std::map<juce::String, int>& counts)
    {
        auto sum = 0;
        for (const auto& entry : counts)
            sum += entry.second;
        return sum;
    }

    // Counts every value change the host is told about, gesture or not.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { ++writeCounts[idOf (index)]; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    // Gesture begins and ends are counted separately, so balance is checked per id.
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { ++beginCounts[idOf (index)]; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ++endCounts[idOf (index)]; }

    juce::AudioProcessor& processor;
    std::map<juce::String, int> writeCounts, beginCounts, endCounts;
};

// Sets a parameter to a value in its own range, as the host would (no gesture).
inline void setValue (juce::AudioProcessorValueTreeState& tree, const juce::String& id, float value)
{
    // The ASSERT on a missing id ends only this helper; the calling test carries on after
    // recording the failure.
    auto* parameter = tree.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    // Converts from the parameter's own units to the normalised value the host uses, so callers
    // pass, for example, cents or decibels directly.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

inline float valueOf (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    auto* parameter = tree.getParameter (id);
    // A missing parameter reads as 0, without failing the test.
    return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : 0.0f;
}

inline void saveImage (juce::Component& component, const juce::String& name)
{
    // At least 1 x 1, so a zero-size component still gives a writable image.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff101114));
        component.paintEntireComponent (g, false);
    }
    // Images go into a cards folder under a directory fixed at build time.
    const auto folder = juce::File (KESTRIX_TEST_IMAGES_DIR).getChildFile ("cards");
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    // The old file is removed first, because a FileOutputStream on an existing file writes after
    // its current content.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    ASSERT_TRUE (stream.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
}

// A real processor with the program's look and feel installed while the test runs.
class CardFixture : public ::testing::Test
{
protected:
    // Each test installs the program's look and feel before anything paints, and removes it
    // afterwards.
    void SetUp() override { juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel); }
    void TearDown() override { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    // Declared before the processor, so it outlives the processor and anything the processor
    // creates.
    kestrix::ui::LookAndFeel lookAndFeel;
    KestrixAudioProcessor processor;
    // Bound to the processor's tree; valid because the processor is constructed before this
    // member.
    juce::AudioProcessorValueTreeState& tree = processor.parameters;
};

// The same parameters as the processor's, without the one id: what a card meets when a
// parameter it expects is missing.
class TreeWithout
{
public:
    // The parameter list is taken from a newly built processor, so default values are used, not
    // those of the fixture's processor.
    explicit TreeWithout (const juce::String& missingId)
        : host (layoutWithout (missingId))
    {
    }

    // The tree is owned by the host, so it lives exactly as long as this object.
    juce::AudioProcessorValueTreeState& tree() { return host.state; }

    testsupport::ParameterHostProcessor host;

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout layoutWithout (const juce::String& missingId)
    {
        KestrixAudioProcessor reference;
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        for (auto* parameter : reference.getParameters())
        {
            // Parameters that are not ranged are skipped, along with the missing id.
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            if (ranged == nullptr || ranged->paramID == missingId)
                continue;
            // Every copied parameter gets version hint 1, whatever the processor uses.
            const juce::ParameterID id { ranged->paramID, 1 };
            // Choices keep their entries and current index, and toggles keep their state. Any
            // other ranged parameter, integer ones included, becomes a float with the same range
            // and default.
            if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (ranged))
                layout.add (std::make_unique<juce::AudioParameterChoice> (id, choice->name, choice->choices, choice->getIndex()));
            else if (auto* toggle = dynamic_cast<juce::AudioParameterBool*> (ranged))
                layout.add (std::make_unique<juce::AudioParameterBool> (id, toggle->name, toggle->get()));
            else
                layout.add (std::make_unique<juce::AudioParameterFloat> (id, ranged->name, ranged->getNormalisableRange(),
                                                                         ranged->convertFrom0to1 (ranged->getDefaultValue())));
        }
        return layout;
    }
};

} // namespace cardtest
