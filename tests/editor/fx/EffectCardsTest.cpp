/*
 * Tests the effect cards that fxtest::allCards builds, and the valuetext formatters their knobs
 * use. Each named entry makes a card from the processor. The card's description lists its enable
 * id, drop-down fields and knobs, each with a parameter id, value text and modulation destination,
 * and the tests compare that description, the built widgets and the knob registry against fixed
 * tables. Further tests switch the enable parameter by a click, from another thread, or before
 * construction, and check that the card dims to 0.4 alpha and shows BYPASSED. The rest check pixel
 * layout at several sizes, that drop-down texts fit their fields, and that tiny sizes give no
 * negative bounds, and save images of each card.
 */
#include "FxTestSupport.h"

#include "editor/fx/EffectValueTexts.h"
#include "editor/matrix/KnobRegistry.h"
#include "widgets/KnobMetrics.h"

#include <thread>

using namespace kestrix::ui::widgets;
namespace valuetext = kestrix::ui::widgets::valuetext;

namespace
{
// How many of the knob's menu items choose a modulation source.
int sourceItemCount (const juce::PopupMenu& menu)
{
    // Walks the menu and its submenus (the true argument) and counts items whose id is at or above
    // Knob::firstSourceItem.
    auto count = 0;
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().itemID >= dovrel::widgets::Knob::firstSourceItem)
            ++count;
    return count;
}

bool acceptsSourceDrop (dovrel::widgets::Knob& knob)
{
    // Offers a drag whose description is the var "lfo1", with no source component and a zero
    // position, and reports whether the knob would accept it.
    return knob.isInterestedInDragSource ({ juce::var ("lfo1"), nullptr, {} });
}

std::vector<std::string> boundsOf (EffectCard& card)
{
    // Lists field bounds first and knob bounds after, each as a label followed by x, y, width and
    // height, which is the form the layout table below compares against.
    std::vector<std::string> rects;
    for (int i = 0; i < card.getNumFields(); ++i)
        rects.push_back ("field " + fxtest::text (card.getField (i).getBounds()));
    for (int i = 0; i < card.getNumKnobs(); ++i)
        rects.push_back (card.getKnob (i).getCaption().toStdString() + " " + fxtest::text (card.getKnob (i).getBounds()));
    return rects;
}
} // namespace

TEST (EffectValueTextTest, FormattersReadAsTheCardsShowThem)
{
    // Each row names the case, the formatter as a plain function pointer, the input and the exact
    // text expected.
    struct Row
    {
        const char* what;
        juce::String (*format) (double);
        double value;
        const char* expected;
    };
    // Delay switches to seconds at 100 ms, and hertz to kilohertz at 1000 Hz, judged on the
    // unrounded value: 99.6 stays in milliseconds and reads 100 ms, and 999.6 reads 1000 Hz.
    // Decibels get no plus sign, and -0.04 shows no minus. Percent takes a fraction and rounds
    // half away from zero, so 0.125 gives 13, and a tiny negative reads 0 %.
    const Row rows[] {
        { "delay just below the switch to seconds", valuetext::delayTime, 99.0, "99 ms" },
        { "delay rounding up below the switch", valuetext::delayTime, 99.6, "100 ms" },
        { "delay at the switch", valuetext::delayTime, 100.0, "0.10 s" },
        { "delay", valuetext::delayTime, 250.0, "0.25 s" },
        { "delay at most", valuetext::delayTime, 1500.0, "1.50 s" },
        { "delay at least", valuetext::delayTime, 1.0, "1 ms" },
        { "rate below a kilohertz", valuetext::hertzOrKilohertz, 999.0, "999 Hz" },
        { "rate rounding up below a kilohertz", valuetext::hertzOrKilohertz, 999.6, "1000 Hz" },
        { "rate at a kilohertz", valuetext::hertzOrKilohertz, 1000.0, "1.0 kHz" },
        { "tone", valuetext::hertzOrKilohertz, 6000.0, "6.0 kHz" },
        { "crush rate", valuetext::hertzOrKilohertz, 44100.0, "44.1 kHz" },
        { "negative decibels", valuetext::decibels, -12.0, "-12.0 dB" },
        { "positive decibels have no plus sign", valuetext::decibels, 12.0, "12.0 dB" },
        { "decibels with a decimal", valuetext::decibels, -3.5, "-3.5 dB" },
        { "decibels that round to zero show no minus", valuetext::decibels, -0.04, "0.0 dB" },
        { "percent", valuetext::percent, 0.42, "42 %" },
        { "percent rounds half away from zero", valuetext::percent, 0.125, "13 %" },
        { "percent of nothing", valuetext::percent, 0.0, "0 %" },
        { "percent of a tiny negative", valuetext::percent, -0.004, "0 %" },
        { "bits", valuetext::bits, 12.0, "12.0 b" },
        { "mod rate", valuetext::hundredthsOfHertz, 0.6, "0.60 Hz" },
        { "crossover", valuetext::wholeHertz, 2200.0, "2200 Hz" },
        { "pre-delay", valuetext::wholeMilliseconds, 10.0, "10 ms" },
    };
    for (const auto& row : rows)
        EXPECT_EQ (row.format (row.value), row.expected) << row.what;
}

TEST (EffectValueTextTest, EveryKnobReadsRightAtBothEndsOfItsRange)
{
    KestrixAudioProcessor processor;
    // Expected texts at the plain start and end of each knob's range, keyed by parameter id.
    const std::map<std::string, std::pair<std::string, std::string>> ends {
        { "crushBits", { "4.0 b", "16.0 b" } },
        { "crushRateHz", { "100 Hz", "96.0 kHz" } },
        { "crushJitter", { "0 %", "100 %" } },
        { "crushMix", { "0 %", "100 %" } },
        { "delayTimeMs", { "1 ms", "1.50 s" } },
        { "delayFeedback", { "0 %", "95 %" } },
        { "delayTone", { "200 Hz", "20.0 kHz" } },
        { "delayMix", { "0 %", "100 %" } },
        { "modFxRate", { "0.05 Hz", "8.00 Hz" } },
        { "modFxDepth", { "0 %", "100 %" } },
        { "modFxFeedback", { "0 %", "95 %" } },
        { "modFxMix", { "0 %", "100 %" } },
        { "mbdLowAmount", { "0.0 dB", "24.0 dB" } },
        { "mbdMidAmount", { "0.0 dB", "24.0 dB" } },
        { "mbdHighAmount", { "0.0 dB", "24.0 dB" } },
        { "mbdLowCross", { "60 Hz", "600 Hz" } },
        { "mbdHighCross", { "800 Hz", "8000 Hz" } },
        { "mbdMix", { "0 %", "100 %" } },
        { "postEqTilt", { "-12.0 dB", "12.0 dB" } },
        { "postEqNotchHz", { "80 Hz", "8000 Hz" } },
        { "postEqNotchDepth", { "0 %", "100 %" } },
        { "reverbPredelayMs", { "0 ms", "200 ms" } },
        { "reverbBandwidth", { "0 %", "100 %" } },
        { "reverbDecay", { "0 %", "95 %" } },
        { "reverbDamping", { "0 %", "100 %" } },
        { "reverbMix", { "0 %", "100 %" } },
    };

    auto checked = 0;
    for (const auto& named : fxtest::allCards())
        for (const auto& knob : named.make (processor)->getCardDescription().knobs)
        {
            SCOPED_TRACE (knob.parameterId);
            auto* parameter = processor.parameters.getParameter (knob.parameterId);
            ASSERT_NE (parameter, nullptr);
            const auto& range = parameter->getNormalisableRange();
            // Every knob needs an entry here. The count check below also fails if some entry is
            // never reached, so, given that no knob appears twice, the map and the cards must list
            // the same knobs.
            const auto expected = ends.find (knob.parameterId);
            ASSERT_NE (expected, ends.end());
            // range.start and range.end are plain values, and valueText takes them as they are.
            EXPECT_EQ (knob.valueText (range.start).toStdString(), expected->second.first);
            EXPECT_EQ (knob.valueText (range.end).toStdString(), expected->second.second);
            ++checked;
        }
    EXPECT_EQ (checked, (int) ends.size());
}

class EffectCardTest : public fxtest::FxFixture
{
};

TEST_F (EffectCardTest, CardsHoldTheirTitleChipFieldsAndKnobs)
{
    // destinations holds each knob's modulation destination, 0 for a knob that is not wired;
    // captions pair with parameter ids in the form caption: id.
    struct Expected
    {
        const char* title;
        const char* enableId;
        const char* enableTitle;
        const char* enableDescription;
        std::vector<std::string> fields; // "caption: parameter id"
        std::vector<std::string> knobs;  // "caption: parameter id"
        std::vector<int> destinations;   // per knob, 0 when not wired
    };
    const std::map<std::string, Expected> table {
        { "MultibandDriveCard",
          { "MULTIBAND DRIVE", "mbdEnable", "Multiband drive enable", "Enable multiband drive.", { "MODE: mbdLowMode", "MODE: mbdMidMode", "MODE: mbdHighMode" }, { "LOW: mbdLowAmount", "MID: mbdMidAmount", "HIGH: mbdHighAmount", "X-LOW: mbdLowCross", "X-HI: mbdHighCross", "MIX: mbdMix" }, { 29, 30, 31, 0, 0, 0 } } },
        { "ModFxCard",
          { "MOD FX", "modFxEnable", "Mod FX enable", "Enable mod FX.", { "MODE: modFxMode" }, { "RATE: modFxRate", "DEPTH: modFxDepth", "FDBK: modFxFeedback", "MIX: modFxMix" }, { 32, 33, 0, 0 } } },
        { "PostEqCard",
          { "POST EQ", "postEqEnable", "Post EQ enable", "Enable post EQ.", {}, { "TILT: postEqTilt", "NOTCH: postEqNotchHz", "DEPTH: postEqNotchDepth" }, { 0, 34, 0 } } },
        { "DelayCard",
          { "DELAY", "delayEnable", "Delay enable", "Enable master delay.", { "MODE: delayPingPong" }, { "TIME: delayTimeMs", "FDBK: delayFeedback", "TONE: delayTone", "MIX: delayMix" }, { 0, 0, 0, 0 } } },
        { "ReverbCard",
          { "REVERB", "reverbEnable", "Reverb enable", "Enable plate reverb.", {}, { "PRE: reverbPredelayMs", "BW: reverbBandwidth", "DECAY: reverbDecay", "DAMP: reverbDamping", "MIX: reverbMix" }, { 0, 0, 0, 0, 0 } } },
        { "BitCrushCard",
          { "BIT CRUSH", "crushEnable", "Bit crush enable", "Enable bit crusher.", { "DITHER: crushDither" }, { "BITS: crushBits", "RATE: crushRateHz", "JITT: crushJitter", "MIX: crushMix" }, { 0, 0, 0, 0 } } },
    };

    for (const auto& named : fxtest::allCards())
    {
        SCOPED_TRACE (named.name);
        // at throws for a card with no row, so every card from allCards must appear in the table.
        const auto& expected = table.at (named.name);
        auto card = named.make (processor);
        const auto& description = card->getCardDescription();

        EXPECT_EQ (card->getTitle().getTitle(), expected.title);
        EXPECT_EQ (card->getEnableButton().getParameter(), tree.getParameter (expected.enableId));
        EXPECT_EQ (card->getEnableButton().getTitle(), expected.enableTitle);
        EXPECT_EQ (card->getEnableButton().getDescription(), expected.enableDescription);
        EXPECT_EQ (card->getEnableButton().getParentComponent(), card.get());

        std::vector<std::string> fields;
        for (int i = 0; i < card->getNumFields(); ++i)
        {
            fields.push_back (std::string (description.fields[(size_t) i].caption) + ": " + description.fields[(size_t) i].parameterId);
            // Each field's control must be the card's own drop-down at the same index, and both
            // must be compact.
            EXPECT_EQ (card->getField (i).getControl(), &card->getDropdown (i));
            EXPECT_TRUE (card->getField (i).isCompact());
            EXPECT_TRUE (card->getDropdown (i).isCompact());
            auto* choice = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter (description.fields[(size_t) i].parameterId));
            ASSERT_NE (choice, nullptr);
            EXPECT_EQ (card->getDropdown (i).getComboBox().getNumItems(), choice->choices.size());
            // Combo ids start at 1, so a drop-down bound to its parameter selects the choice index
            // plus 1.
            EXPECT_EQ (card->getDropdown (i).getSelectedId(), choice->getIndex() + 1) << "bound to its parameter";
        }
        EXPECT_EQ (fields, expected.fields);

        std::vector<std::string> knobs;
        for (int i = 0; i < card->getNumKnobs(); ++i)
        {
            auto& knob = card->getKnob (i);
            const auto& entry = description.knobs[(size_t) i];
            SCOPED_TRACE (entry.parameterId);
            knobs.push_back (knob.getCaption().toStdString() + ": " + entry.parameterId);

            auto* parameter = tree.getParameter (entry.parameterId);
            EXPECT_EQ (knob.getKnobSize(), dovrel::widgets::compactKnob);
            // No bounds are set on the card here, so a knob may still be 0 wide; once laid out it
            // is 44.
            EXPECT_EQ (knob.getWidth() == 0 || knob.getWidth() == 44, true);
            // Only postEqTilt is bipolar.
            EXPECT_EQ (knob.isBipolar(), juce::String (entry.parameterId) == "postEqTilt");
            EXPECT_FALSE (knob.isModulated());
            EXPECT_TRUE (knob.getTooltip().isEmpty());
            // The knob shows its parameter's plain value, converted from the normalised value,
            // within 1e-4.
            EXPECT_NEAR (knob.getValue(), parameter->convertFrom0to1 (parameter->getValue()), 1.0e-4) << "attached";
            EXPECT_EQ (knob.getValueText(), entry.valueText (knob.getValue()));

            // A wired knob offers 7 source items in its context menu, accepts a dropped source,
            // and appears once in the knob registry with its destination and this processor. An
            // unwired knob does none of these.
            const auto wired = expected.destinations[(size_t) i] > 0;
            EXPECT_EQ (entry.destination, expected.destinations[(size_t) i]);
            EXPECT_EQ (sourceItemCount (knob.buildContextMenu()), wired ? 7 : 0);
            EXPECT_EQ (acceptsSourceDrop (knob), wired);

            auto registered = 0;
            for (const auto& registryEntry : kestrix::ui::matrix::knobRegistry())
                if (registryEntry.knob == &knob)
                {
                    ++registered;
                    EXPECT_EQ (registryEntry.destination, entry.destination);
                    EXPECT_EQ (registryEntry.processor, &processor);
                }
            EXPECT_EQ (registered, wired ? 1 : 0);
        }
        EXPECT_EQ (knobs, expected.knobs);
    }
}

TEST_F (EffectCardTest, TheChipSwitchesTheEffectInOneGestureAndDimsTheCard)
{
    // setPlain turns the delay on before the card exists, so the card starts active.
    matrixtest::setPlain (processor, "delayEnable", 1.0f);
    DelayCard card (tree, processor);
    card.setBounds (0, 0, 412, 218);
    matrixtest::runMessageLoop();
    ASSERT_TRUE (card.isActive());

    // HostRecorder logs begin, value and end events. The click must produce exactly one begin, a
    // write of 0.00 and one end, and the title must then read BYPASSED.
    matrixtest::HostRecorder recorder (processor);
    card.getEnableButton().triggerClick();
    matrixtest::runMessageLoop();

    EXPECT_EQ (recorder.events, (std::vector<std::string> { "delayEnable begin", "delayEnable = 0.00", "delayEnable end" }));
    EXPECT_FALSE (card.isActive());
    EXPECT_EQ (card.getTitle().getActionText(), "BYPASSED");
}

TEST_F (EffectCardTest, AnEffectSwitchedByAutomationDimsAndRestoresTheCardWithoutAClick)
{
    for (const auto& named : fxtest::allCards())
    {
        SCOPED_TRACE (named.name);
        auto card = named.make (processor);
        const auto enableId = juce::String (card->getCardDescription().enableId);
        // Each card is turned on first, then switched off and on again from another thread, and
        // runMessageLoop delivers each change to the card.
        matrixtest::setPlain (processor, enableId, 1.0f);
        matrixtest::runMessageLoop();
        ASSERT_TRUE (card->isActive());

        for (const auto on : { false, true })
        {
            std::thread automation ([this, &enableId, on]
                                    { tree.getParameter (enableId)->setValueNotifyingHost (on ? 1.0f : 0.0f); });
            automation.join();
            matrixtest::runMessageLoop();

            // Off dims every field and knob to 0.4, while the enable chip stays at 1.
            const auto alpha = on ? 1.0f : 0.4f;
            EXPECT_EQ (card->isActive(), on);
            EXPECT_EQ (card->getTitle().getActionText(), on ? "" : "BYPASSED");
            for (int i = 0; i < card->getNumFields(); ++i)
                EXPECT_FLOAT_EQ (card->getField (i).getAlpha(), alpha);
            for (int i = 0; i < card->getNumKnobs(); ++i)
                EXPECT_FLOAT_EQ (card->getKnob (i).getAlpha(), alpha);
            EXPECT_FLOAT_EQ (card->getEnableButton().getAlpha(), 1.0f) << "the chip itself never dims";
        }
    }
}

TEST_F (EffectCardTest, ACardBuiltWhileItsEffectIsOffStartsDimmed)
{
    for (const auto& named : fxtest::allCards())
    {
        SCOPED_TRACE (named.name);
        // A throwaway card is made only to read the enable id. The card under test is built after
        // the effect is off, with no message loop run, so it must pick up the state while being
        // built.
        matrixtest::setPlain (processor, named.make (processor)->getCardDescription().enableId, 0.0f);
        auto card = named.make (processor);

        EXPECT_FALSE (card->isActive());
        EXPECT_FALSE (card->getEnableButton().getToggleState());
        EXPECT_EQ (card->getTitle().getActionText(), "BYPASSED");
        for (int i = 0; i < card->getNumKnobs(); ++i)
            EXPECT_FLOAT_EQ (card->getKnob (i).getAlpha(), 0.4f);
        for (int i = 0; i < card->getNumFields(); ++i)
            EXPECT_FLOAT_EQ (card->getField (i).getAlpha(), 0.4f);
    }
}

TEST_F (EffectCardTest, FieldsAndKnobsSitWhereTheSlideOutsRowsPutThem)
{
    struct Row
    {
        const char* card;
        int width, height;
        std::vector<std::string> bounds;
    };
    // At 412 wide the inner width is 380 (16 px each side), and knobs step 52 px (44 plus 8),
    // centred. Six knobs take 304, leaving 38 on each side, so the first sits at 54; four knobs
    // take 200 and start at 106. The multiband mode fields start at the knob row's left edge and
    // step 70.
    const Row rows[] {
        { "MultibandDriveCard", 412, 248, { "field 54 54 62 66", "field 124 54 62 66", "field 194 54 62 66", "LOW 54 136 44 96", "MID 106 136 44 96", "HIGH 158 136 44 96", "X-LOW 210 136 44 96", "X-HI 262 136 44 96", "MIX 314 136 44 96" } },
        { "ModFxCard", 412, 248, { "field 16 54 380 66", "RATE 106 136 44 96", "DEPTH 158 136 44 96", "FDBK 210 136 44 96", "MIX 262 136 44 96" } },
        { "PostEqCard", 412, 248, { "TILT 132 54 44 96", "NOTCH 184 54 44 96", "DEPTH 236 54 44 96" } },
        // The MASTER row is 30 px shorter: the knob row is centred on the 66 px left under the field.
        { "DelayCard", 412, 218, { "field 16 54 380 66", "TIME 106 121 44 96", "FDBK 158 121 44 96", "TONE 210 121 44 96", "MIX 262 121 44 96" } },
        { "ReverbCard", 412, 218, { "PRE 80 54 44 96", "BW 132 54 44 96", "DECAY 184 54 44 96", "DAMP 236 54 44 96", "MIX 288 54 44 96" } },
        { "BitCrushCard", 412, 218, { "field 16 54 380 66", "BITS 106 121 44 96", "RATE 158 121 44 96", "JITT 210 121 44 96", "MIX 262 121 44 96" } },
        // Too narrow for the row: the last knobs shrink first, down to nothing.
        { "ReverbCard", 200, 218, { "PRE 16 54 44 96", "BW 68 54 44 96", "DECAY 120 54 44 96", "DAMP 172 54 12 96", "MIX 184 54 0 96" } },
        { "MultibandDriveCard", 250, 248, { "field 16 54 62 66", "field 86 54 62 66", "field 156 54 62 66", "LOW 16 136 44 96", "MID 68 136 44 96", "HIGH 120 136 44 96", "X-LOW 172 136 44 96", "X-HI 224 136 10 96", "MIX 234 136 0 96" } },
        { "PostEqCard", 100, 248, { "TILT 16 54 44 96", "NOTCH 68 54 16 96", "DEPTH 84 54 0 96" } },
    };

    // When the row does not fit, knobs start at the 16 px inset and keep the 52 px step, each cut
    // to whatever is left before width − 16. At 200 wide, DAMP at 172 gets 12 px and MIX at 184
    // gets none.
    for (const auto& row : rows)
    {
        SCOPED_TRACE (std::string (row.card) + " " + std::to_string (row.width) + " x " + std::to_string (row.height));
        for (const auto& named : fxtest::allCards())
            if (std::string (named.name) == row.card)
            {
                auto card = named.make (processor);
                card->setBounds (0, 0, row.width, row.height);
                EXPECT_EQ (boundsOf (*card), row.bounds);
                // The enable chip is 36 x 22 at y 12, with its right edge 20 px in from the card's
                // right.
                EXPECT_EQ (card->getEnableButton().getBounds(), juce::Rectangle<int> (row.width - 20 - 36, 12, 36, 22));
            }
    }
}

TEST_F (EffectCardTest, BandModeFieldsShowEveryChoiceWholeSideBySide)
{
    for (const auto width : { 412, 250 })
    {
        SCOPED_TRACE (width);
        kestrix::ui::widgets::MultibandDriveCard card (processor.parameters, processor);
        card.setBounds (0, 0, width, 248);
        ASSERT_EQ (card.getNumFields(), 3);

        for (int index = 0; index < card.getNumFields(); ++index)
        {
            const auto field = card.getField (index).getBounds();
            // Each field is at least 44 wide, stays inside the 16 px right inset, and sits 8 px
            // after the field before it.
            EXPECT_GE (field.getWidth(), 44);
            EXPECT_LE (field.getRight(), width - 16);
            if (index > 0)
                EXPECT_EQ (field.getX(), card.getField (index - 1).getRight() + 8);

            // The text box and font the look and feel gave the drop-down's label.
            auto& combo = card.getDropdown (index).getComboBox();
            auto* label = dynamic_cast<juce::Label*> (combo.getChildComponent (0));
            ASSERT_NE (label, nullptr);
            // The label's text area is its bounds less the border the look and feel gives it.
            // Every item's text must fit that width in the label's font.
            const auto textArea = lookAndFeel.getLabelBorderSize (*label).subtractedFrom (label->getLocalBounds());
            for (int item = 0; item < combo.getNumItems(); ++item)
            {
                const auto text = combo.getItemText (item);
                EXPECT_LE (label->getFont().getStringWidthFloat (text), (float) textArea.getWidth()) << text;
            }
        }
    }
}

TEST_F (EffectCardTest, TinyCardsGiveNoControlANegativeSize)
{
    for (const auto& named : fxtest::allCards())
        for (const auto size : { 0, 1, 15, 16, 31, 32, 33, 53, 54, 60, 90, 120 })
        {
            SCOPED_TRACE (std::string (named.name) + " " + std::to_string (size));
            auto card = named.make (processor);
            card->setBounds (0, 0, size, size);
            // negativeSizes must come back empty for every shape.
            EXPECT_TRUE (fxtest::negativeSizes (*card).empty());
            card->setBounds (0, 0, 412, size);
            EXPECT_TRUE (fxtest::negativeSizes (*card).empty());
            card->setBounds (0, 0, size, 248);
            EXPECT_TRUE (fxtest::negativeSizes (*card).empty());
        }
}

TEST_F (EffectCardTest, PaintsEachCardActiveAndBypassed)
{
    for (const auto& named : fxtest::allCards())
        for (const auto on : { true, false })
        {
            SCOPED_TRACE (named.name);
            auto card = named.make (processor);
            matrixtest::setPlain (processor, card->getCardDescription().enableId, on ? 1.0f : 0.0f);
            matrixtest::runMessageLoop();
            ASSERT_EQ (card->isActive(), on);

            // The three voice cards get 248 px and the rest get 218, the heights the layout table
            // uses.
            const auto voice = juce::String (named.name) == "MultibandDriveCard" || juce::String (named.name) == "ModFxCard" || juce::String (named.name) == "PostEqCard";
            card->setBounds (0, 0, 412, voice ? 248 : 218);
            // Only images are saved here; the assertion above makes sure each card reached the
            // wanted state before it was drawn.
            fxtest::saveComponentImage (*card, juce::String ("fx-card-") + named.name + (on ? "-active" : "-bypassed"));
        }
}
