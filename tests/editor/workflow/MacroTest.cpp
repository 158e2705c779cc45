/*
 * Drives the editor's four macros through applyMacro and the footer. It checks which two
 * parameters each macro moves, how far, and which begin, value and end calls the host sees. A
 * HostRecorder attached to the processor logs each call as text such as "subLevel begin" or
 * "subLevel = -90.00". Each test then compares either the exact sequence or counts of substrings.
 * Editor state carries over between the cases within a test, so a case that left a drag open would
 * change the next one.
 */
#include "WorkflowTestSupport.h"

#include <cmath>
#include <limits>

using namespace workflowtest;

namespace
{
using Calls = std::vector<std::string>;
// Passed as the macro value to show that a NaN Begin, Drag or End never sets a parameter.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
} // namespace

TEST_F (WorkflowFixture, MacrosSetTheirTwoParameters)
{
    // One macro position and the plain values its two parameters must then reach. Each pair is
    // linear in v. For example, macro 3 moves noiseLevel from -90 at 0 to -48 at 1, so 0.5 gives
    // -90 + 0.5 × 42 = -69.
    struct Case
    {
        int macro;
        float v;
        const char* first;
        float firstValue;
        const char* second;
        float secondValue;
    };
    const std::vector<Case> cases {
        { 0, 0.0f, "drive", 0.0f, "feedbackAmount", 0.0f },
        { 0, 0.5f, "drive", 10.0f, "feedbackAmount", 0.14f },
        { 0, 1.0f, "drive", 20.0f, "feedbackAmount", 0.28f },
        { 1, 0.0f, "lfo1Depth", 0.0f, "reeseSpread", 0.0f },
        { 1, 0.5f, "lfo1Depth", 0.5f, "reeseSpread", 0.4f },
        { 1, 1.0f, "lfo1Depth", 1.0f, "reeseSpread", 0.8f },
        { 2, 0.0f, "subLevel", -90.0f, "monoLowFreq", 80.0f },
        { 2, 0.5f, "subLevel", -45.0f, "monoLowFreq", 140.0f },
        { 2, 1.0f, "subLevel", 0.0f, "monoLowFreq", 200.0f },
        { 3, 0.0f, "noiseLevel", -90.0f, "phaseStereo", 0.0f },
        { 3, 0.5f, "noiseLevel", -69.0f, "phaseStereo", 0.5f },
        { 3, 1.0f, "noiseLevel", -48.0f, "phaseStereo", 1.0f },
        { 2, 1.5f, "subLevel", 0.0f, "monoLowFreq", 200.0f }, // clamped to 1
    };

    for (const auto& c : cases)
    {
        // A Begin and End at the same value is a complete click, so each case leaves no drag open
        // for the next.
        editor->applyMacro (c.macro, c.v, MacroGesture::Begin);
        editor->applyMacro (c.macro, c.v, MacroGesture::End);
        // The tolerance is a thousandth of the parameter's full span. This holds wide ranges, such
        // as a frequency, and narrow ones, such as an amount, to the same relative accuracy.
        const auto tolerance = 1.0e-3f * std::abs (parameter (c.first).getNormalisableRange().getRange().getLength());
        EXPECT_NEAR (value (c.first), c.firstValue, tolerance) << c.macro << " " << c.v;
        EXPECT_NEAR (value (c.second), c.secondValue, 1.0e-3f * parameter (c.second).getNormalisableRange().getRange().getLength()) << c.macro << " " << c.v;
    }
}

TEST_F (WorkflowFixture, AMacroDragIsOneHostGesturePerParameter)
{
    HostRecorder recorder (processor);
    editor->applyMacro (2, 0.0f, MacroGesture::Begin);
    editor->applyMacro (2, 0.5f, MacroGesture::Drag);
    editor->applyMacro (2, 1.0f, MacroGesture::End);

    // Begin opens a gesture and sets the value for each parameter in turn, and Drag only sets
    // values. End sets each parameter's final value and closes its gesture before moving on to the
    // next parameter.
    EXPECT_EQ (recorder.calls, (Calls { "subLevel begin", "subLevel = -90.00", "monoLowFreq begin", "monoLowFreq = 80.00",
                                        "subLevel = -45.00", "monoLowFreq = 140.00",
                                        "subLevel = 0.00", "subLevel end", "monoLowFreq = 200.00", "monoLowFreq end" }));
}

TEST_F (WorkflowFixture, MacroGesturesStayBalanced)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<float, MacroGesture>> steps;
        int begins;
        int ends;
        float finalDrive;
    };
    // In the first case the second Begin only moves the values of the open drag. Drive ends at 20
    // × 0.3 = 6, with one begin and one end for each of the two parameters. An End or Drag with no
    // drag open still sets the value but sends no begin or end.
    const std::vector<Case> cases {
        { "double Begin joins the open drag", { { 0.1f, MacroGesture::Begin }, { 0.2f, MacroGesture::Begin }, { 0.3f, MacroGesture::End } }, 2, 2, 6.0f },
        { "lone End sets without a gesture", { { 0.4f, MacroGesture::End } }, 0, 0, 8.0f },
        { "Drag without Begin sets without a gesture", { { 0.25f, MacroGesture::Drag } }, 0, 0, 5.0f },
        { "second End ends nothing", { { 0.1f, MacroGesture::Begin }, { 0.5f, MacroGesture::End }, { 0.6f, MacroGesture::End } }, 2, 2, 12.0f },
    };

    for (const auto& c : cases)
    {
        // A fresh recorder per case counts only that case's calls, while the editor and any open
        // drag carry over. The first case's End closes its drag, so the later cases start with
        // none.
        HostRecorder recorder (processor);
        for (const auto& [v, gesture] : c.steps)
            editor->applyMacro (0, v, gesture);

        EXPECT_EQ (recorder.count (" begin"), c.begins) << c.name;
        EXPECT_EQ (recorder.count (" end"), c.ends) << c.name;
        EXPECT_NEAR (value ("drive"), c.finalDrive, 1.0e-3f) << c.name;
    }
}

TEST_F (WorkflowFixture, DeletingTheEditorMidDragEndsTheGestures)
{
    HostRecorder recorder (processor);
    editor->applyMacro (1, 0.5f, MacroGesture::Begin);
    editor->applyMacro (1, 0.7f, MacroGesture::Drag);
    // Destroying the editor with the drag still open must send the end owed to each of the two
    // macro-1 parameters.
    editor.reset();

    EXPECT_EQ (recorder.count (" begin"), 2);
    EXPECT_EQ (recorder.count ("lfo1Depth end"), 1);
    EXPECT_EQ (recorder.count ("reeseSpread end"), 1);
}

TEST_F (WorkflowFixture, AMacroIgnoresValuesThatAreNoNumber)
{
    setPlain ("drive", 3.0f);
    HostRecorder recorder (processor);
    // With no drag open, a NaN Begin opens nothing. The following infinite Drag and NaN End are
    // ignored too, so drive keeps the 3 set above.
    editor->applyMacro (0, notANumber, MacroGesture::Begin);
    editor->applyMacro (0, notANumber, MacroGesture::Drag);
    editor->applyMacro (0, std::numeric_limits<float>::infinity(), MacroGesture::Drag);
    editor->applyMacro (0, notANumber, MacroGesture::End);
    EXPECT_TRUE (recorder.calls.empty());
    EXPECT_NEAR (value ("drive"), 3.0f, 1.0e-4f);

    // An End that is no number still closes an open drag, without a value.
    editor->applyMacro (0, 0.5f, MacroGesture::Begin);
    editor->applyMacro (0, notANumber, MacroGesture::End);
    EXPECT_EQ (recorder.count (" begin"), 2);
    EXPECT_EQ (recorder.count (" end"), 2);
    EXPECT_NEAR (value ("drive"), 10.0f, 1.0e-3f);

    // Macro indices outside 0..3 are ignored, so the begin count stays at the two from the drag
    // above.
    editor->applyMacro (-1, 0.5f, MacroGesture::Begin);
    editor->applyMacro (4, 0.5f, MacroGesture::Begin);
    EXPECT_EQ (recorder.count (" begin"), 2);
}

TEST_F (WorkflowFixture, TheFootersMacroCellsDriveTheMacros)
{
    HostRecorder recorder (processor);
    auto& footer = editor->getFooter();
    // This callback is the path the footer's macro cells use; if it were unset, the cells would
    // move nothing.
    ASSERT_TRUE (footer.onMacroGesture != nullptr);
    footer.onMacroGesture (3, 1.0f, MacroGesture::Begin);
    footer.onMacroGesture (3, 1.0f, MacroGesture::End);
    EXPECT_NEAR (value ("noiseLevel"), -48.0f, 0.05f);
    EXPECT_EQ (recorder.count (" begin"), 2);
    EXPECT_EQ (recorder.count (" end"), 2);
}
