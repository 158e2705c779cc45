#pragma once

#include "editor/matrix/ModulationOperations.h"
#include "processor/KestrixAudioProcessor.h"
#include "support/MouseEvents.h"
#include "widgets/Knob.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

// Helpers for the matrix wiring tests: slot layouts written straight into a real processor's
// tree, a recorder of every host write and gesture, hand-made mouse events, menu models read as
// rows, and paints saved as PNG images.
namespace matrixtest
{

struct Slot
{
    int source = 0;
    int destination = 0;
    float amount = 0.0f;
};

// Writes a parameter without a gesture; for setting up a patch before anything records.
inline void setPlain (KestrixAudioProcessor& processor, const juce::String& id, float valueInUnits)
{
    auto* parameter = processor.parameters.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (valueInUnits));
}

// Sets all eight slots; slots not given are emptied (source off, destination off, amount 0).
inline void setSlots (KestrixAudioProcessor& processor, const std::vector<Slot>& slots)
{
    using namespace kestrix::ui::matrix;
    for (int n = 1; n <= numMatrixSlots; ++n)
    {
        const auto slot = n <= (int) slots.size() ? slots[(size_t) (n - 1)] : Slot {};
        setPlain (processor, slotSourceId (n), (float) slot.source);
        setPlain (processor, slotDestinationId (n), (float) slot.destination);
        setPlain (processor, slotAmountId (n), slot.amount);
    }
}

inline Slot readSlot (KestrixAudioProcessor& processor, int n)
{
    using namespace kestrix::ui::matrix;
    return { choiceIndex (processor.parameters, slotSourceId (n)), choiceIndex (processor.parameters, slotDestinationId (n)),
             amountValue (modulationAmountParameter (processor, n)) };
}

inline std::string describeSlot (const Slot& slot)
{
    return std::to_string (slot.source) + ">" + std::to_string (slot.destination) + " " + juce::String (slot.amount, 2).toStdString();
}

// The eight slots as "source>destination amount" texts.
inline std::vector<std::string> describeSlots (KestrixAudioProcessor& processor)
{
    std::vector<std::string> texts;
    for (int n = 1; n <= kestrix::ui::matrix::numMatrixSlots; ++n)
        texts.push_back (describeSlot (readSlot (processor, n)));
    return texts;
}

// Records what a host sees of every parameter of a processor, in order: "<id> begin",
// "<id> end" and "<id> = <value>" (choices by index, other values in their own units with
// two decimals).
class HostRecorder : private juce::AudioProcessorParameter::Listener
{
public:
    explicit HostRecorder (KestrixAudioProcessor& p)
        : processor (p)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~HostRecorder() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    // Whether every parameter's gestures alternate begin, end, ... and none is left open.
    [[nodiscard]] bool gesturesBalanced() const
    {
        std::map<std::string, int> open;
        for (const auto& event : events)
        {
            const auto space = event.find (' ');
            const auto id = event.substr (0, space);
            const auto what = event.substr (space + 1);
            if (what == "begin" && open[id]++ != 0)
                return false;
            if (what == "end" && --open[id] != 0)
                return false;
        }
        for (const auto& [id, count] : open)
            if (count != 0)
                return false;
        return true;
    }

    // Whether every write happened inside an open gesture of its own parameter.
    [[nodiscard]] bool everyWriteInAGesture() const
    {
        std::map<std::string, int> open;
        for (const auto& event : events)
        {
            const auto space = event.find (' ');
            const auto id = event.substr (0, space);
            const auto what = event.substr (space + 1);
            if (what == "begin")
                ++open[id];
            else if (what == "end")
                --open[id];
            else if (open[id] <= 0)
                return false;
        }
        return true;
    }

    // The writes alone ("<id> = <value>"), without the gestures.
    [[nodiscard]] std::vector<std::string> writes() const
    {
        std::vector<std::string> result;
        for (const auto& event : events)
            if (event.find (" = ") != std::string::npos)
                result.push_back (event);
        return result;
    }

    std::vector<std::string> events;

private:
    void parameterValueChanged (int index, float normalised) override
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]);
        if (parameter == nullptr)
            return;

        juce::String value;
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
            value = juce::String (juce::roundToInt (normalised * (float) (choice->choices.size() - 1)));
        else
            value = juce::String (parameter->convertFrom0to1 (normalised), 2);

        events.push_back ((parameter->getParameterID() + " = " + value).toStdString());
    }

    void parameterGestureChanged (int index, bool starting) override
    {
        if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]))
            events.push_back ((parameter->getParameterID() + (starting ? " begin" : " end")).toStdString());
    }

    KestrixAudioProcessor& processor;
};

using testsupport::leftButton;
using testsupport::mouseAt;

inline void runMessageLoop (int milliseconds = 50)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// One row of a menu model: "header: <text>", "separator", "<id> <text>" or "<text> >" for a
// submenu (whose rows follow, indented by two blanks).
inline std::vector<std::string> menuRows (const juce::PopupMenu& menu, const std::string& indent = {})
{
    std::vector<std::string> rows;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSectionHeader)
            rows.push_back (indent + "header: " + item.text.toStdString());
        else if (item.isSeparator)
            rows.push_back (indent + "separator");
        else if (item.subMenu != nullptr)
        {
            rows.push_back (indent + item.text.toStdString() + " >");
            for (const auto& row : menuRows (*item.subMenu, indent + "  "))
                rows.push_back (row);
        }
        else
            rows.push_back (indent + std::to_string (item.itemID) + " " + item.text.toStdString());
    }
    return rows;
}

// Knob geometry at the standard size: the dial centre and a point on the modulation ring.
const juce::Point<float> dialCentre { 48.0f, 24.0f };
const juce::Point<float> onRing { 48.0f, 1.0f };

// A knob bound to its parameter, as a panel makes it before wiring.
inline std::unique_ptr<dovrel::widgets::Knob> makeKnob (KestrixAudioProcessor& processor, const juce::String& parameterId)
{
    auto knob = std::make_unique<dovrel::widgets::Knob> (1, false, false);
    knob->attachToParameter (processor.parameters, parameterId);
    return knob;
}

// A ring drag in its three steps: press on the ring, move to a height, release there.
inline void pressOnRing (dovrel::widgets::Knob& knob)
{
    knob.mouseDown (mouseAt (knob, onRing));
}

inline void dragRingTo (dovrel::widgets::Knob& knob, float y)
{
    knob.mouseDrag (mouseAt (knob, { onRing.x, y }));
}

inline void releaseRing (dovrel::widgets::Knob& knob, float y)
{
    knob.mouseUp (mouseAt (knob, { onRing.x, y }, juce::ModifierKeys()));
}

// Writes the image as <name>.png into the test images folder, laid over the ground colour.
inline void saveImage (const juce::Image& image, const juce::String& name, juce::Colour background)
{
    const auto folder = juce::File (KESTRIX_TEST_IMAGES_DIR);
    ASSERT_TRUE (folder.createDirectory().wasOk());

    juce::Image backed (juce::Image::ARGB, image.getWidth(), image.getHeight(), true);
    {
        juce::Graphics g (backed);
        g.fillAll (background);
        g.drawImageAt (image, 0, 0);
    }

    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream stream (file);
    ASSERT_TRUE (stream.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (backed, stream));
}

} // namespace matrixtest
