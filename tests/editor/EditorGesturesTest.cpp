/*
 * For each control in a table, opens an editor, presses and drags the control with synthesised
 * mouse events, then either destroys the editor or hides the control's parent. A listener on the
 * processor then checks that every gesture that began has ended. GestureRecorder logs begin and
 * end lines by parameter id, and openGestures nets them per id. Each ControlRow function finds its
 * control and press point in a freshly opened editor. The recorder is created after the editor
 * opens, so it logs only the gestures of the drag.
 */
#include "EditorTestSupport.h"

#include "editor/cards/AdsrRow.h"
#include "editor/cards/DcwVisualiser.h"
#include "editor/cards/DriveThumbnail.h"
#include "editor/cards/FilterResponseStrip.h"
#include "editor/cards/LfoPreviewStrip.h"
#include "editor/cards/VoiceFilterPanel.h"
#include "ui/chrome/StatusFooter.h"
#include "support/ComponentSearch.h"
#include "support/MouseEvents.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

// Every control of the editor that opens a host gesture on a press ends it when the editor closes
// in the middle of the drag, or when what holds it is hidden: the host sees begin, then end, on
// the same parameter, and the rest of the press changes nothing.
namespace
{
using kestrix::ui::Editor;

using testsupport::findFirst;

// What a host sees of the processor's gestures, by parameter id, in order.
class GestureRecorder : public juce::AudioProcessorListener
{
public:
    // Registers with the processor here and unregisters in the destructor, so it must not outlive
    // the processor; the tests keep it local to each loop pass.
    explicit GestureRecorder (juce::AudioProcessor& processorToWatch)
        : processor (processorToWatch)
    {
        processor.addListener (this);
    }

    ~GestureRecorder() override { processor.removeListener (this); }

    // Value and processor changes are not logged; only gesture boundaries matter here.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        // Each entry is "begin " or "end " followed by the parameter id, which openGestures splits
        // at the first space.
        events.push_back ("begin " + idOf (index));
    }

    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        events.push_back ("end " + idOf (index));
    }

    // The parameters whose gestures began and have not ended.
    [[nodiscard]] std::vector<std::string> openGestures() const
    {
        // A per-id counter: begin adds 1, end subtracts 1. For example, "begin p" then "end p"
        // nets 0 and is dropped, while a lone "begin p" reports as "p (1)". The map's ordering
        // keeps the result stable for comparison.
        std::map<std::string, int> open;
        for (const auto& event : events)
        {
            const auto space = event.find (' ');
            open[event.substr (space + 1)] += event.compare (0, space, "begin") == 0 ? 1 : -1;
        }

        std::vector<std::string> stillOpen;
        for (const auto& [id, depth] : open)
            if (depth != 0)
                stillOpen.push_back (id + " (" + std::to_string (depth) + ")");
        return stillOpen;
    }

    // Public so that tests can check the first and last entries and compare whole sequences.
    std::vector<std::string> events;

private:
    std::string idOf (int index) const
    {
        // Uses the parameter ID when the parameter at that index is a ranged parameter, and
        // otherwise its index as text.
        const auto* parameter = dynamic_cast<const juce::RangedAudioParameter*> (processor.getParameters()[index]);
        return parameter != nullptr ? parameter->getParameterID().toStdString() : std::to_string (index);
    }

    juce::AudioProcessor& processor;
};

// A control found in an open editor and where a drag on it starts, in its own coordinates.
struct PressTarget
{
    // Null when the control is not found; the tests assert on that before using it.
    juce::Component* control = nullptr;
    juce::Point<float> press;
};

struct ControlRow
{
    const char* name;
    std::function<PressTarget (Editor&)> find;
};

template <typename Card>
PressTarget centreOf (Editor& editor)
{
    // Takes the first component of that type in the editor and presses at the centre of its local
    // bounds. If there is none, it gives a null control with a zero press point.
    auto* card = findFirst<Card> (editor);
    return { card, card != nullptr ? card->getLocalBounds().getCentre().toFloat() : juce::Point<float>() };
}

const ControlRow controls[] {
    { "cutoff knob", [] (Editor& editor)
      {
          auto* panel = findFirst<kestrix::ui::widgets::VoiceFilterPanel> (editor);
          auto& knob = panel->getCutoffKnob();
          // Presses on the dial's own centre rather than the centre of the knob's bounds.
          return PressTarget { &knob, knob.dialGeometry().centre };
      } },
    { "header octave chip", [] (Editor& editor)
      {
          auto& chip = editor.getHeader().getOctaveChip();
          return PressTarget { &chip, chip.getLocalBounds().getCentre().toFloat() };
      } },
    { "drive thumbnail", centreOf<kestrix::ui::widgets::DriveThumbnail> },
    { "DCW display", centreOf<kestrix::ui::widgets::DcwVisualiser> },
    { "LFO preview", centreOf<kestrix::ui::widgets::LfoPreviewStrip> },
    { "filter response cutoff handle", [] (Editor& editor)
      {
          auto* strip = findFirst<kestrix::ui::widgets::FilterResponseStrip> (editor);
          return PressTarget { strip, strip != nullptr ? strip->cutoffHandlePosition() : juce::Point<float>() };
      } },
    { "footer macro", [] (Editor& editor)
      {
          auto& footer = editor.getFooter();
          // The press lands in the centre of macro cell 1, computed for the footer's current
          // height.
          const auto cell = kestrix::ui::widgets::StatusFooter::macroCellBounds (1, footer.getHeight());
          return PressTarget { &footer, cell.getCentre().toFloat() };
      } },
    { "envelope attack handle", [] (Editor& editor)
      {
          auto* row = findFirst<kestrix::ui::widgets::AdsrRow> (editor);
          // Presses on the second of the row's envelope points.
          return PressTarget { row, row != nullptr ? row->envelopePoints()[1] : juce::Point<float>() };
      } },
};

class EditorGesturesTest : public editortest::EditorFixture
{
};

TEST_F (EditorGesturesTest, TheEditorClosingMidDragEndsTheGestureItBegan)
{
    for (const auto& row : controls)
    {
        SCOPED_TRACE (row.name);
        auto& opened = openEditor();
        const auto target = row.find (opened);
        ASSERT_NE (target.control, nullptr);

        GestureRecorder host (processor);
        auto& control = *target.control;
        // Presses, then drags 6 px right and 30 px up, which must open at least one gesture.
        control.mouseDown (testsupport::mouseAt (control, target.press));
        control.mouseDrag (testsupport::mouseAt (control, target.press.translated (6.0f, -30.0f)));
        ASSERT_FALSE (host.events.empty());
        // The first thing the host sees must be a begin.
        ASSERT_EQ (host.events.front().rfind ("begin ", 0), 0u);
        ASSERT_FALSE (host.openGestures().empty()) << "the drag is still open";

        // Destroys the editor while the drag is still open; the recorder lives on and keeps
        // listening to the processor.
        editor.reset();

        // On failure the whole event list is printed.
        EXPECT_EQ (host.openGestures(), std::vector<std::string>()) << ::testing::PrintToString (host.events);
        EXPECT_EQ (host.events.back().rfind ("end ", 0), 0u);
    }
}

TEST_F (EditorGesturesTest, HidingWhatHoldsTheControlMidDragEndsTheGestureAndTheRestOfThePressDoesNothing)
{
    for (const auto& row : controls)
    {
        SCOPED_TRACE (row.name);
        auto& opened = openEditor();
        const auto target = row.find (opened);
        ASSERT_NE (target.control, nullptr);
        // The parent of the control is what gets hidden.
        auto* holder = target.control->getParentComponent();
        ASSERT_NE (holder, nullptr);

        GestureRecorder host (processor);
        auto& control = *target.control;
        control.mouseDown (testsupport::mouseAt (control, target.press));
        control.mouseDrag (testsupport::mouseAt (control, target.press.translated (6.0f, -30.0f)));
        ASSERT_FALSE (host.openGestures().empty()) << "the drag is open";

        // Hiding the parent must end the gesture at once, before any further mouse event.
        holder->setVisible (false);
        EXPECT_EQ (host.openGestures(), std::vector<std::string>()) << ::testing::PrintToString (host.events);

        // Snapshots the events and every parameter value, so that the rest of the press can be
        // shown to change neither.
        const auto eventsAtTheCut = host.events;
        std::vector<float> valuesAtTheCut;
        for (auto* parameter : processor.getParameters())
            valuesAtTheCut.push_back (parameter->getValue());

        control.mouseDrag (testsupport::mouseAt (control, target.press.translated (-40.0f, 60.0f)));
        // The release carries no modifier keys.
        control.mouseUp (testsupport::mouseAt (control, target.press.translated (-40.0f, 60.0f), juce::ModifierKeys()));
        EXPECT_EQ (host.events, eventsAtTheCut);
        for (int index = 0; index < (int) valuesAtTheCut.size(); ++index)
            EXPECT_EQ (processor.getParameters()[index]->getValue(), valuesAtTheCut[(size_t) index]) << index;

        // Destroys this editor before the next row opens a new one.
        editor.reset();
    }
}

} // namespace
