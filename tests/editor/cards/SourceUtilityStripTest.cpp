/*
 * Exercises SourceUtilityStrip against the processor and parameter tree that CardFixture supplies.
 * It checks the pixel layout of the sub and noise columns, how the sub wave drop-down maps onto
 * the subMode and subWave choices, the noise routing endpoint control, dimming at the bottom of
 * each level, and the text formatters. Parameters are changed with setValue, sometimes from a
 * second thread, and runMessageLoop then lets the strip's message-thread updates land before
 * anything is checked. HostActivity is created after setup, so it counts only the writes and
 * gesture begins and ends made by the action under test.
 */
#include "CardTestSupport.h"

#include "editor/cards/FloatEndpointSegmentedControl.h"
#include "editor/cards/SourceUtilityStrip.h"

#include <thread>

using namespace cardtest;
using kestrix::ui::widgets::FloatEndpointSegmentedControl;
using kestrix::ui::widgets::SourceUtilityStrip;

namespace
{
// Reads a choice parameter's index. The id must name an AudioParameterChoice, because the result
// of the cast is used without a check.
int choiceIndex (juce::AudioProcessorValueTreeState& tree, const char* id)
{
    return dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter (id))->getIndex();
}

class SourceUtilityStripTest : public CardFixture
{
protected:
    // Selects by item id with a synchronous notification, so any parameter writes the selection
    // causes are done before this returns and HostActivity can count them at once.
    void choose (SourceUtilityStrip& strip, int itemId)
    {
        strip.getSubWaveChoice().getComboBox().setSelectedId (itemId, juce::sendNotificationSync);
    }
};
} // namespace

TEST_F (SourceUtilityStripTest, LayoutOfBothHalves)
{
    SourceUtilityStrip strip (processor);
    // 204 px splits into two 96 px columns with a 12 px gap (96 + 12 + 96). Each field is inset 8
    // px, so it is 80 px wide, and fields start at y 38 and step 60 px, a 52 px field plus an 8 px
    // gap.
    strip.setBounds (0, 0, 204, 312);
    EXPECT_EQ (strip.getSubFrame().getBounds(), juce::Rectangle<int> (0, 0, 96, 312));
    EXPECT_EQ (strip.getNoiseFrame().getBounds(), juce::Rectangle<int> (108, 0, 96, 312));
    EXPECT_EQ (strip.getSubWaveField().getBounds(), juce::Rectangle<int> (8, 38, 80, 52));
    EXPECT_EQ (strip.getSubRoutingField()->getBounds(), juce::Rectangle<int> (8, 98, 80, 52));
    EXPECT_EQ (strip.getSubLevelField().getBounds(), juce::Rectangle<int> (8, 158, 80, 52));
    EXPECT_EQ (strip.getSubDirtField().getBounds(), juce::Rectangle<int> (8, 218, 80, 52));
    EXPECT_EQ (strip.getNoiseColourField()->getBounds(), juce::Rectangle<int> (116, 38, 80, 52));
    EXPECT_EQ (strip.getNoiseRoutingField()->getBounds(), juce::Rectangle<int> (116, 98, 80, 52));
    EXPECT_EQ (strip.getNoiseLevelField().getBounds(), juce::Rectangle<int> (116, 158, 80, 52));
}

TEST_F (SourceUtilityStripTest, MissingFieldTakesNoRoom)
{
    juce::Component wave, level, dirt;
    // The null entry is skipped and leaves no gap: level takes the 98 slot, where as the third
    // entry it would otherwise sit at 158.
    SourceUtilityStrip::layOutColumn (8, 38, { &wave, nullptr, &level, &dirt });
    EXPECT_EQ (wave.getBounds(), juce::Rectangle<int> (8, 38, 80, 52));
    EXPECT_EQ (level.getBounds(), juce::Rectangle<int> (8, 98, 80, 52));
    EXPECT_EQ (dirt.getBounds(), juce::Rectangle<int> (8, 158, 80, 52));

    // Five fields do not fit in 274 px: the last gets what is left.
    juce::Component extra[5];
    // From y 0 the fields land at 0, 60, 120, 180 and 240. Only 34 px remain below 240, so the
    // fifth is cut from 52 to 34.
    SourceUtilityStrip::layOutColumn (0, 0, { &extra[0], &extra[1], &extra[2], &extra[3], &extra[4] });
    EXPECT_EQ (extra[4].getBounds(), juce::Rectangle<int> (0, 240, 80, 34));
}

TEST_F (SourceUtilityStripTest, SubWaveItemsWriteTheModeAndWave)
{
    SourceUtilityStrip strip (processor);
    // Each case holds the starting mode and wave, the drop-down item id chosen, how many writes
    // each parameter should get, and the indices both hold afterwards. In mode 1 the cases put
    // wave w at item w + 2: wave 5 is item 7 and wave 9 is item 11.
    struct Case
    {
        int startMode, startWave, item;
        int writesMode, writesWave;
        int endMode, endWave;
    };
    const Case cases[] { { 1, 3, 1, 1, 0, 0, 3 },    // SINE from pd writes only the mode
                         { 0, 0, 7, 1, 1, 1, 5 },    // RSAW from sine: mode then wave
                         { 1, 2, 4, 0, 0, 1, 2 },    // the item already selected writes nothing
                         { 1, 0, 11, 0, 1, 1, 9 } }; // RPLS chooses wave 9
    for (const auto& c : cases)
    {
        setValue (tree, "subMode", (float) c.startMode);
        setValue (tree, "subWave", (float) c.startWave);
        // Brings the drop-down in line with the starting values before HostActivity exists, so the
        // setup writes are not counted.
        strip.syncWaveSelector();
        HostActivity activity (processor);
        choose (strip, c.item);
        EXPECT_EQ (activity.writes ("subMode"), c.writesMode) << c.item;
        EXPECT_EQ (activity.writes ("subWave"), c.writesWave) << c.item;
        // Each write to subMode must come inside its own gesture, so begins equal writes;
        // gesturesBalanced then checks that every begin has its end.
        EXPECT_EQ (activity.begins ("subMode"), c.writesMode) << c.item;
        EXPECT_TRUE (activity.gesturesBalanced());
        EXPECT_EQ (choiceIndex (tree, "subMode"), c.endMode) << c.item;
        EXPECT_EQ (choiceIndex (tree, "subWave"), c.endWave) << c.item;
        // The drop-down keeps the chosen item even in the case that writes nothing.
        EXPECT_EQ (strip.getSubWaveChoice().getSelectedId(), c.item) << c.item;
    }
}

TEST_F (SourceUtilityStripTest, WaveNineInPdModeShowsItsItem)
{
    SourceUtilityStrip strip (processor);
    // A change made off the message thread must still reach the selector once the loop runs; wave
    // 9 in mode 1 must show item 11.
    std::thread ([this]
                 {
        setValue (tree, "subMode", 1.0f);
        setValue (tree, "subWave", 9.0f); })
        .join();
    runMessageLoop();
    EXPECT_EQ (strip.getSubWaveChoice().getSelectedId(), 11);
    EXPECT_EQ (strip.getSubWaveChoice().getComboBox().getText(), "RPLS");
}

TEST_F (SourceUtilityStripTest, NoiseRouteShowsItsEndAndWritesExactEnds)
{
    SourceUtilityStrip strip (processor);
    auto* control = strip.getNoiseRoutingControl();
    ASSERT_NE (control, nullptr);

    // 0.49 shows endpoint 0 and 0.5 shows endpoint 1, so the shown end switches at 0.5. The last
    // pair goes back to 0 to check that the switch works in both directions.
    for (const auto [value, shown] : { std::pair { 0.49f, 0 }, std::pair { 0.5f, 1 }, std::pair { 0.0f, 0 } })
    {
        setValue (tree, "noiseRouting", value);
        runMessageLoop();
        EXPECT_EQ (control->getShownEndpoint(), shown) << value;
        EXPECT_EQ (control->getCell (shown).getToggleState(), true) << value;
    }

    for (const auto [segment, written] : { std::pair { 1, 1.0f }, std::pair { 0, 0.0f } })
    {
        // Starting from 0.3, between the ends, a click on a cell must write that cell's exact end,
        // 1.0 or 0.0. The write must come in a single begin and end on noiseRouting, with no
        // gesture on any other parameter.
        setValue (tree, "noiseRouting", 0.3f);
        HostActivity activity (processor);
        control->getCell (segment).triggerClick();
        runMessageLoop();
        EXPECT_FLOAT_EQ (valueOf (tree, "noiseRouting"), written);
        EXPECT_EQ (activity.begins ("noiseRouting"), 1);
        EXPECT_EQ (activity.ends ("noiseRouting"), 1);
        EXPECT_EQ (activity.totalBegins(), 1);
    }
}

TEST_F (SourceUtilityStripTest, DisplayChoiceWithoutProcessorIsWrittenWithoutGestures)
{
    // The display choice belongs to no processor: a gesture on it would assert in a debug build.
    juce::AudioParameterFloat routing (juce::ParameterID { "routing", 1 }, "routing", 0.0f, 1.0f, 0.0f);
    // The control is built on a bare parameter and refreshed by hand, since no processor or
    // message loop drives it here; 1.0 shows end 1 and 0.2 shows end 0. The height of 44 comes
    // from the control itself, because the test never sets its bounds.
    FloatEndpointSegmentedControl control (routing, { "PRE", "POST" }, "a", "b");
    routing.setValueNotifyingHost (1.0f);
    control.refresh();
    EXPECT_EQ (control.getShownEndpoint(), 1);
    routing.setValueNotifyingHost (0.2f);
    control.refresh();
    EXPECT_EQ (control.getShownEndpoint(), 0);
    EXPECT_EQ (control.getHeight(), 44);
}

TEST_F (SourceUtilityStripTest, HalvesFadeAtTheBottomOfTheirLevel)
{
    // Both levels start above their bottoms, so the strip is built undimmed.
    setValue (tree, "subLevel", -12.0f);
    setValue (tree, "noiseLevel", -30.0f);
    SourceUtilityStrip strip (processor);
    struct Case
    {
        const char* id;
        float value;
        bool subDimmed, noiseDimmed;
    };
    // Cases run in order and keep earlier values. The second case lifts sub back to -119.9, so the
    // third sees sub undimmed while noise hits its bottom of -90; the sub half dims only at -120.
    const Case cases[] { { "subLevel", -120.0f, true, false },
                         { "subLevel", -119.9f, false, false },
                         { "noiseLevel", -90.0f, false, true },
                         { "noiseLevel", -30.0f, false, false } };
    for (const auto& c : cases)
    {
        // The thread is joined before the loop runs, so the write is complete when the strip's
        // update is processed.
        std::thread ([&]
                     { setValue (tree, c.id, c.value); })
            .join();
        runMessageLoop();
        EXPECT_EQ (strip.isSubDimmed(), c.subDimmed) << c.id << c.value;
        EXPECT_EQ (strip.isNoiseDimmed(), c.noiseDimmed) << c.id << c.value;
        // Alpha is kept in 8 bits.
        EXPECT_NEAR (strip.getSubLevelField().getAlpha(), c.subDimmed ? 0.42f : 1.0f, 0.005f);
        // The sub half is checked through its level field and the noise half through its whole
        // frame, each at 0.42 when dimmed.
        EXPECT_NEAR (strip.getNoiseFrame().getAlpha(), c.noiseDimmed ? 0.42f : 1.0f, 0.005f);
    }
}

TEST_F (SourceUtilityStripTest, KnobTexts)
{
    const auto minusInfinity = juce::String::fromUTF8 ("\xe2\x88\x92\xe2\x88\x9e dB");
    // The bottom of each range, -120 for sub and -90 for noise, gives the same special text.
    // Values above the bottom show one decimal after the same leading UTF-8 bytes.
    EXPECT_EQ (SourceUtilityStrip::formatSubLevel (-120.0), minusInfinity);
    EXPECT_EQ (SourceUtilityStrip::formatSubLevel (-12.0), juce::String::fromUTF8 ("\xe2\x88\x92") + "12.0 dB");
    EXPECT_EQ (SourceUtilityStrip::formatNoiseLevel (-90.0), minusInfinity);
    EXPECT_EQ (SourceUtilityStrip::formatNoiseLevel (-89.0), juce::String::fromUTF8 ("\xe2\x88\x92") + "89.0 dB");
    // formatPercent takes a fraction, so 1.0 reads 100 %.
    EXPECT_EQ (SourceUtilityStrip::formatPercent (1.0), "100 %");
}

TEST_F (SourceUtilityStripTest, Pictures)
{
    // Renders the strip in its default state, then again with sub at its bottom, noise routed to
    // end 1 and the sub selector on item 11. Nothing is asserted; only images are saved.
    SourceUtilityStrip strip (processor);
    strip.setBounds (0, 0, 204, 312);
    runMessageLoop (60);
    saveImage (strip, "source_utility_strip");
    setValue (tree, "subLevel", -120.0f);
    setValue (tree, "noiseLevel", -12.0f);
    setValue (tree, "noiseRouting", 1.0f);
    setValue (tree, "subMode", 1.0f);
    setValue (tree, "subWave", 9.0f);
    runMessageLoop (60);
    saveImage (strip, "source_utility_strip_sub_dimmed");
}
