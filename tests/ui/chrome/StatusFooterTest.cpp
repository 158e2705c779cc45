/*
 * Drives the status footer with scripted mouse sequences over its four macro cells and checks that
 * each reported drag gesture is balanced: one Begin, then exactly one End. The End comes whether
 * the drag finishes by release, a second press, hiding, destruction or endMacroDrag. The same
 * sequences then go through MacroStandIn, which turns the reports into host gestures on processor
 * parameters, so the host's begin and end counts can be checked per parameter. The remaining tests
 * pin the chip and cell layout, the CPU, sample-rate and voice text, the no-audio readout and the
 * three toggle chips.
 */
#include "ChromeTestSupport.h"

#include "processor/KestrixAudioProcessor.h"
#include "ui/chrome/StatusFooter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <tuple>
#include <vector>

using kestrix::ui::widgets::MacroGesture;
using kestrix::ui::widgets::StatusFooter;

namespace
{
using Report = std::tuple<int, float, MacroGesture>;

// One step of a mouse sequence on the footer.
struct Step
{
    // What a step does to the footer. hide and destroy end a drag from outside the mouse handlers,
    // and endCall ends it through endMacroDrag.
    enum Kind
    {
        down,
        drag,
        up,
        hide,
        destroy,
        endCall
    } kind;
    // Horizontal position of a mouse event; unused by hide, destroy and endCall, and releases
    // leave it at 0 because position does not matter there.
    int x = 0;
};

struct Sequence
{
    const char* label;
    std::vector<Step> steps;
    // The reports expected for the sequence, in order.
    std::vector<Report> reports;
};

// Cell i spans x = 324 + 52 i .. + 44 at y 6; y 28 is the middle row.
const std::vector<Sequence> sequences {
    { "press, drag past the edge, release",
      { { Step::down, 335 }, { Step::drag, 900 }, { Step::up } },
      { { 0, 0.25f, MacroGesture::Begin }, { 0, 1.0f, MacroGesture::Drag }, { 0, 1.0f, MacroGesture::End } } },
    { "drag left of the cell clamps to 0",
      { { Step::down, 450 }, { Step::drag, 10 }, { Step::up } },
      { { 2, 22.0f / 44.0f, MacroGesture::Begin }, { 2, 0.0f, MacroGesture::Drag }, { 2, 0.0f, MacroGesture::End } } },
    { "press between cells", { { Step::down, 370 }, { Step::drag, 400 }, { Step::up } }, {} },
    { "release alone", { { Step::up } }, {} },
    { "second press mid-drag",
      { { Step::down, 335 }, { Step::drag, 346 }, { Step::down, 387 }, { Step::up } },
      { { 0, 0.25f, MacroGesture::Begin }, { 0, 0.5f, MacroGesture::Drag }, { 0, 0.5f, MacroGesture::End }, { 1, 0.25f, MacroGesture::Begin }, { 1, 0.25f, MacroGesture::End } } },
    { "second press between cells mid-drag",
      { { Step::down, 491 }, { Step::down, 370 }, { Step::up } },
      { { 3, 0.25f, MacroGesture::Begin }, { 3, 0.25f, MacroGesture::End } } },
    { "hidden mid-drag",
      { { Step::down, 335 }, { Step::drag, 357 }, { Step::hide }, { Step::drag, 900 }, { Step::up } },
      { { 0, 0.25f, MacroGesture::Begin }, { 0, 0.75f, MacroGesture::Drag }, { 0, 0.75f, MacroGesture::End } } },
    { "destroyed mid-drag",
      { { Step::down, 335 }, { Step::drag, 346 }, { Step::destroy } },
      { { 0, 0.25f, MacroGesture::Begin }, { 0, 0.5f, MacroGesture::Drag }, { 0, 0.5f, MacroGesture::End } } },
    { "ended by the public call, then released",
      { { Step::down, 335 }, { Step::endCall }, { Step::endCall }, { Step::up } },
      { { 0, 0.25f, MacroGesture::Begin }, { 0, 0.25f, MacroGesture::End } } },
};

// Plays a sequence on a fresh footer and sends each report to the handler.
void play (const Sequence& sequence, std::function<void (int, float, MacroGesture)> handler)
{
    // Each sequence gets a fresh footer at 1284 x 56, visible, so no drag state carries over
    // between sequences.
    auto footer = std::make_unique<StatusFooter>();
    footer->setBounds (0, 0, 1284, 56);
    footer->setVisible (true);
    footer->onMacroGesture = std::move (handler);

    for (const auto& step : sequence.steps)
    {
        const auto event = [&]
        { return chrometest::mouseEvent (*footer, { step.x, 28 }); };
        switch (step.kind)
        {
            case Step::down: footer->mouseDown (event()); break;
            case Step::drag: footer->mouseDrag (event()); break;
            case Step::up: footer->mouseUp (event()); break;
            case Step::hide: footer->setVisible (false); break;
            case Step::endCall: footer->endMacroDrag(); break;
            // After the reset the footer is gone, so the loop stops. Any End must already have
            // come from the destructor.
            case Step::destroy: footer.reset(); return;
        }
    }
}

// What the editor does with the footer's reports: each macro drives two parameters, with a
// gesture from Begin to End.
struct MacroStandIn
{
    explicit MacroStandIn (KestrixAudioProcessor& p)
        : processor (p)
    {
    }

    // An index outside 0 .. 3 is ignored, and an id the processor lacks is skipped. Begin opens
    // the host gesture before the value is set and End closes it after, so a Begin-then-End pair
    // still brackets one value change per parameter.
    void apply (int index, float value, MacroGesture gesture)
    {
        static const char* const targets[4][2] { { "drive", "feedbackAmount" }, { "lfo1Depth", "reeseSpread" }, { "subLevel", "monoLowFreq" }, { "noiseLevel", "phaseStereo" } };
        if (!juce::isPositiveAndBelow (index, 4))
            return;

        for (const auto* id : targets[index])
        {
            auto* parameter = processor.parameters.getParameter (id);
            if (parameter == nullptr)
                continue;
            if (gesture == MacroGesture::Begin)
                parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, value));
            if (gesture == MacroGesture::End)
                parameter->endChangeGesture();
        }
    }

    KestrixAudioProcessor& processor;
};
} // namespace

TEST (StatusFooterMacros, MouseSequencesGiveBalancedReports)
{
    for (const auto& sequence : sequences)
    {
        SCOPED_TRACE (sequence.label);
        std::vector<Report> reports;
        play (sequence, [&reports] (int index, float value, MacroGesture gesture)
              { reports.emplace_back (index, value, gesture); });

        // Checks the count first, so indexing the expected reports below stays in range.
        ASSERT_EQ (reports.size(), sequence.reports.size());
        for (size_t i = 0; i < reports.size(); ++i)
        {
            EXPECT_EQ (std::get<0> (reports[i]), std::get<0> (sequence.reports[i])) << i;
            EXPECT_NEAR (std::get<1> (reports[i]), std::get<1> (sequence.reports[i]), 1.0e-6f) << i;
            EXPECT_EQ (std::get<2> (reports[i]), std::get<2> (sequence.reports[i])) << i;
        }
    }
}

TEST (StatusFooterMacros, SequencesThroughTheMacroHandlerBalanceHostGestures)
{
    KestrixAudioProcessor processor;
    MacroStandIn standIn (processor);

    for (const auto& sequence : sequences)
    {
        SCOPED_TRACE (sequence.label);
        // A new counter per sequence, so each sequence's totals start from zero.
        chrometest::GestureCounter counter (processor);
        play (sequence, [&standIn] (int index, float value, MacroGesture gesture)
              { standIn.apply (index, value, gesture); });

        int begins = 0;
        for (const auto& report : sequence.reports)
            begins += std::get<2> (report) == MacroGesture::Begin ? 1 : 0;

        EXPECT_EQ (counter.totalBegins(), counter.totalEnds());
        // Each Begin report opens a host gesture on two parameters, so the host sees twice as many
        // begins as there are Begin reports.
        EXPECT_EQ (counter.totalBegins(), 2 * begins);
        for (const auto* id : { "drive", "feedbackAmount", "lfo1Depth", "reeseSpread", "subLevel", "monoLowFreq", "noiseLevel", "phaseStereo" })
            EXPECT_EQ (counter.beginsOf (id), counter.endsOf (id)) << id;
    }
}

TEST (StatusFooterMacros, ReleaseWithoutHandlerOnlyMovesTheCell)
{
    StatusFooter footer;
    footer.setBounds (0, 0, 1284, 56);
    // x 346 is 22 px into cell 0, so the press marks cell 0 active with value 0.5.
    footer.mouseDown (chrometest::mouseEvent (footer, { 346, 28 }));
    EXPECT_EQ (footer.getActiveMacro(), 0);
    footer.mouseUp (chrometest::mouseEvent (footer, { 346, 28 }));
    // Release clears the active cell (-1) even without a handler, and the value set by the press
    // stays.
    EXPECT_EQ (footer.getActiveMacro(), -1);
    EXPECT_FLOAT_EQ (footer.getMacroValue (0), 0.5f);
    EXPECT_FLOAT_EQ (footer.getMacroValue (7), 0.0f);
}

TEST (StatusFooterLayout, ChipsAndCells)
{
    StatusFooter footer;
    footer.setBounds (0, 0, 1284, 56);
    // Chips are 96 wide with 8 px gaps; the first cell starts 20 px after the FX chip ends at 304.
    EXPECT_EQ (footer.getMatrixButton().getBounds(), juce::Rectangle<int> (0, 6, 96, 44));
    EXPECT_EQ (footer.getPlayButton().getBounds(), juce::Rectangle<int> (104, 6, 96, 44));
    EXPECT_EQ (footer.getFxButton().getBounds(), juce::Rectangle<int> (208, 6, 96, 44));

    const juce::Rectangle<int> cells[] { { 324, 6, 44, 44 }, { 376, 6, 44, 44 }, { 428, 6, 44, 44 }, { 480, 6, 44, 44 } };
    for (int index = 0; index < 4; ++index)
        EXPECT_EQ (StatusFooter::macroCellBounds (index, 56), cells[index]);
    // The cell is centred vertically, (56 - 44) / 2 = 6, but never above the top: a 30-high footer
    // gives y 0, not -7.
    EXPECT_EQ (StatusFooter::macroCellBounds (0, 30), juce::Rectangle<int> (324, 0, 44, 44));
}

TEST (StatusFooterText, CpuSampleRateAndVoice)
{
    // One decimal place. The warning comes from the raw value, not the text, so 69.96 reads
    // "70.0%" without a warning, while exactly 70 warns.
    const std::tuple<float, const char*, bool> cpu[] {
        { 0.0f, "0.0%", false },
        { 12.34f, "12.3%", false },
        { 69.95f, "69.9%", false },
        { 69.96f, "70.0%", false },
        { 70.0f, "70.0%", true },
        { 100.0f, "100.0%", true },
    };
    for (const auto& [percent, text, warn] : cpu)
    {
        EXPECT_EQ (StatusFooter::cpuText (percent), juce::String (text)) << percent;
        EXPECT_EQ (StatusFooter::isCpuWarning (percent), warn) << percent;
    }

    // Rates are shown in kHz with a decimal only when there is a fraction: 44100 gives "44.1",
    // 48000 gives "48".
    const std::pair<double, const char*> rates[] { { 44100.0, "44.1 kHz" }, { 48000.0, "48 kHz" }, { 88200.0, "88.2 kHz" }, { 96000.0, "96 kHz" }, { 192000.0, "192 kHz" } };
    for (const auto& [rate, text] : rates)
        EXPECT_EQ (StatusFooter::sampleRateText (rate), juce::String (text)) << rate;

    StatusFooter footer;
    EXPECT_EQ (footer.getVoiceText(), "MONO");
    EXPECT_FALSE (footer.isDirty());
    footer.setVoiceText ("LEG / GLIDE 250 ms");
    EXPECT_EQ (footer.getVoiceText(), "LEG / GLIDE 250 ms");
}

TEST (StatusFooterText, NonFiniteReadoutsAreIgnored)
{
    StatusFooter footer;
    footer.setCpuPercent (42.0f);
    footer.setSampleRate (44100.0);

    // NaN and either infinity are dropped, so the last finite readouts, 42 and 44100, stay.
    footer.setCpuPercent (std::numeric_limits<float>::quiet_NaN());
    footer.setCpuPercent (std::numeric_limits<float>::infinity());
    footer.setSampleRate (std::numeric_limits<double>::quiet_NaN());
    footer.setSampleRate (-std::numeric_limits<double>::infinity());

    EXPECT_EQ (footer.getCpuPercent(), 42.0f);
    EXPECT_EQ (footer.getSampleRate(), 44100.0);
}

TEST (StatusFooterText, WithoutAudioRunningTheReadoutSaysSoAndComesBackWithTheFigures)
{
    StatusFooter footer;
    footer.setCpuPercent (12.3f);
    footer.setSampleRate (44100.0);
    EXPECT_TRUE (footer.isAudioRunning());
    EXPECT_EQ (footer.getAudioText(), juce::String::fromUTF8 ("12.3% \xc2\xb7 44.1 kHz"));

    // While audio is off the readout text is fixed, but incoming figures are still stored, and
    // they show as soon as audio is running again.
    footer.setAudioRunning (false);
    EXPECT_EQ (footer.getAudioText(), "NO AUDIO");
    // Figures that still come in while nothing runs change nothing that shows.
    footer.setCpuPercent (3.0f);
    footer.setSampleRate (48000.0);
    EXPECT_EQ (footer.getAudioText(), "NO AUDIO");

    footer.setAudioRunning (true);
    EXPECT_EQ (footer.getAudioText(), juce::String::fromUTF8 ("3.0% \xc2\xb7 48 kHz"));
}

TEST (StatusFooterChips, EachChipTogglesItsFlagAndCallsItsHookOnce)
{
    StatusFooter footer;
    juce::StringArray calls;
    footer.onMatrixToggle = [&]
    { calls.add ("matrix"); };
    footer.onPlayToggle = [&]
    { calls.add ("play"); };
    footer.onFxToggle = [&]
    { calls.add ("fx"); };

    struct Case
    {
        StatusFooter::FooterButton& chip;
        const char* call;
        std::function<bool()> flag;
    };
    const Case cases[] {
        { footer.getMatrixButton(), "matrix", [&]
          { return footer.isMatrixOpen(); } },
        { footer.getPlayButton(), "play", [&]
          { return footer.isPlayOpen(); } },
        { footer.getFxButton(), "fx", [&]
          { return footer.isFxOpen(); } },
    };
    for (const auto& c : cases)
    {
        // Two clicks per chip, so each flag goes open and then closed again, with one hook call
        // per click.
        for (const auto expectedOpen : { true, false })
        {
            calls.clear();
            c.chip.triggerClick();
            chrometest::runMessageLoop();
            EXPECT_EQ (calls, juce::StringArray (c.call));
            EXPECT_EQ (c.flag(), expectedOpen);
            EXPECT_EQ (c.chip.getToggleState(), expectedOpen);
        }
    }

    // A chip with no hook still toggles its own flag and state.
    StatusFooter unassigned;
    unassigned.getMatrixButton().triggerClick();
    chrometest::runMessageLoop();
    EXPECT_TRUE (unassigned.isMatrixOpen());
    EXPECT_TRUE (unassigned.getMatrixButton().getToggleState());
}

TEST (StatusFooterChips, SettersMirrorTheViewWithoutCallingBack)
{
    StatusFooter footer;
    int calls = 0;
    footer.onMatrixToggle = footer.onPlayToggle = footer.onFxToggle = [&calls]
    { ++calls; };

    footer.setMatrixOpen (true);
    footer.setPlayOpen (true);
    footer.setFxOpen (false);
    // The loop runs before counting, so even a posted callback would have been seen.
    chrometest::runMessageLoop();

    EXPECT_EQ (calls, 0);
    EXPECT_TRUE (footer.getMatrixButton().getToggleState());
    EXPECT_TRUE (footer.getPlayButton().getToggleState());
    EXPECT_FALSE (footer.getFxButton().getToggleState());
}

TEST (StatusFooterChips, AccessibleTitles)
{
    StatusFooter footer;
    EXPECT_EQ (footer.getMatrixButton().getTitle(), "MATRIX");
    EXPECT_EQ (footer.getPlayButton().getTitle(), "PLAY");
    EXPECT_EQ (footer.getFxButton().getTitle(), "FX");
    EXPECT_EQ (footer.getMatrixButton().getButtonText(), "MATRIX");
}
