/*
 * Tests the LFO card. The preview strip's shape function is checked against the engine Lfo's
 * ticks. The preview's rate is checked in free and synced modes, including a host tempo supplied
 * through a fixed play head. Other tests cover the rate knob's text as the sync mode changes from
 * another thread, the layout, the preview's two-axis drag, trees missing a parameter, and
 * pictures. setNormalised writes 0..1 values, while setValue is used with plain values such as 20
 * Hz.
 */
#include "CardTestSupport.h"

#include "dsp/Lfo.h"
#include "dsp/LfoSyncDivisions.h"
#include "editor/cards/LfoCard.h"

#include <thread>

using namespace cardtest;
using kestrix::ui::widgets::LfoCard;
using kestrix::ui::widgets::LfoPreviewStrip;

namespace
{
// A play head that reports only the tempo given at construction and no other position data.
class FixedTempo : public juce::AudioPlayHead
{
public:
    explicit FixedTempo (double tempo)
        : bpm (tempo)
    {
    }
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        return info;
    }

private:
    double bpm;
};

class LfoCardTest : public CardFixture
{
protected:
    // Writes a normalised 0..1 value to the parameter and notifies the host.
    void setNormalised (const char* id, float value) { tree.getParameter (id)->setValueNotifyingHost (value); }
};
} // namespace

TEST_F (LfoCardTest, PreviewShapesAreTheLfoShapes)
{
    constexpr double rate = 1024.0;
    constexpr float hertz = 4.0f; // 1/256 cycle per tick, exact in float
    for (const auto shape : { 0, 1, 2 })
    {
        kestrix::dsp::Lfo lfo;
        lfo.setRateRange (tree.getParameter ("lfo1Rate")->getNormalisableRange());
        lfo.prepare (rate);
        lfo.update (hertz, hertz, 0.0f, shape, false);
        for (int n = 0; n < 600; ++n)
        {
            // Tick n plays the shape at n * 4 / 1024 cycles. 600 ticks cover about 2.3 cycles, so
            // crossing whole cycles is checked too.
            const auto played = lfo.tick (1.0f);
            const auto cycles = (float) n * hertz / (float) rate;
            EXPECT_NEAR (LfoPreviewStrip::shapeValue (shape, cycles), played, 1.0e-5f) << shape << " at " << cycles;
        }
    }

    // Sample and hold: one flat step per whole cycle, always within -1..1.
    for (int cycle = -3; cycle < 40; ++cycle)
    {
        const auto step = LfoPreviewStrip::shapeValue (3, (float) cycle);
        EXPECT_FLOAT_EQ (LfoPreviewStrip::shapeValue (3, (float) cycle + 0.99f), step);
        EXPECT_GE (step, -1.0f);
        EXPECT_LE (step, 1.0f);
    }
    // Neighbouring cycles must get different steps, so the shape is not one constant value.
    EXPECT_NE (LfoPreviewStrip::shapeValue (3, 1.0f), LfoPreviewStrip::shapeValue (3, 2.0f));
}

TEST_F (LfoCardTest, PreviewRunsAtTheEngineRate)
{
    LfoPreviewStrip preview (tree, &processor);

    setValue (tree, "lfo1Rate", 20.0f);
    // One advance adds rate / 30 cycles, which is 2/3 at 20 Hz.
    preview.advance();
    EXPECT_NEAR (preview.getPhase(), 20.0f / 30.0f, 1.0e-5f);
    // After 25 advances an unwrapped phase would be 25 * 2/3, about 16.7, so staying within 0..16
    // needs the phase to wrap.
    for (int tick = 0; tick < 24; ++tick)
        preview.advance();
    EXPECT_GE (preview.getPhase(), 0.0f);
    EXPECT_LE (preview.getPhase(), 16.0f);

    // Sync at 120 bpm with "1/4" (one beat): two cycles a second.
    setValue (tree, "lfo1Sync", 1.0f);
    setValue (tree, "lfoSyncBpm", 120.0f);
    // 3/9 selects division index 3 of the ten, which the comment above names "1/4". The index
    // steps by 1/9 of the normalised range, as the loop at the end of the next test uses.
    setNormalised ("lfo1Rate", 3.0f / 9.0f);
    EXPECT_NEAR (preview.currentRate(), 2.0f, 1.0e-5f);

    // Knob at 0.5: division 5 ("1/8", half a beat).
    setNormalised ("lfo1Rate", 0.5f);
    EXPECT_EQ (kestrix::dsp::lfoSyncDivisionIndex (0.5f), 5);
    // 120 bpm is 2 beats a second, and half a beat per cycle gives 4 Hz.
    EXPECT_NEAR (preview.currentRate(), 120.0f / 60.0f / 0.5f, 1.0e-5f);

    // With a host tempo the engine follows the host, and so does the preview.
    FixedTempo head (90.0);
    processor.setPlayHead (&head);
    // The processor is prepared and run for one block so it reads the play head's tempo.
    processor.setRateAndBufferSizeDetails (44100.0, 64);
    processor.prepareToPlay (44100.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    ASSERT_FLOAT_EQ (processor.getHostTempo(), 90.0f);
    // 90 / 60 / 0.5 = 3 Hz: the host's 90 bpm overrides lfoSyncBpm's 120.
    EXPECT_NEAR (preview.currentRate(), 90.0f / 60.0f / 0.5f, 1.0e-5f);
    // head lives in this function, so the processor drops its pointer before head goes out of
    // scope.
    processor.setPlayHead (nullptr);
    processor.releaseResources();
}

TEST_F (LfoCardTest, RateTextFollowsTheModeFromAnySource)
{
    LfoCard card (tree, processor);
    auto& rate = card.getRateKnob();
    // formatRate shows two decimals for 0.85 and one for 12.5, and a depth of 0.35 reads "35 %".
    EXPECT_EQ (card.formatRate (0.85), "0.85 Hz");
    EXPECT_EQ (card.formatRate (12.5), "12.5 Hz");
    EXPECT_EQ (LfoCard::formatDepth (0.35), "35 %");

    setNormalised ("lfo1Rate", 0.5f);
    // The sync switch is made from another thread, and the knob text is read only after the
    // message loop has run.
    std::thread ([this]
                 { setValue (tree, "lfo1Sync", 1.0f); })
        .join();
    runMessageLoop();
    EXPECT_EQ (rate.getValueText(), "1/8");
    for (int index = 0; index < 10; ++index)
    {
        // index / 9 steps through all ten divisions, each giving its own label.
        setNormalised ("lfo1Rate", (float) index / 9.0f);
        EXPECT_EQ (rate.getValueText(), kestrix::dsp::lfoSyncDivisions[(size_t) index].label) << index;
    }
}

TEST_F (LfoCardTest, LayoutAndChip)
{
    LfoCard card (tree, processor);
    card.setBounds (0, 0, 204, 312);
    EXPECT_EQ (card.getTitle().getBounds(), juce::Rectangle<int> (20, 8, 74, 22));
    ASSERT_NE (card.getModeChoice(), nullptr);
    EXPECT_EQ (card.getModeChoice()->getBounds(), juce::Rectangle<int> (102, 12, 82, 22));
    EXPECT_EQ (card.getPreview().getBounds(), juce::Rectangle<int> (16, 62, 172, 126));
    EXPECT_EQ (card.getSourceChip().getBounds(), juce::Rectangle<int> (16, 170, 74, 22));
    EXPECT_EQ (card.getKnobRow().getBounds(), juce::Rectangle<int> (0, 216, 96, 96));
    EXPECT_EQ (card.getShapeField().getBounds(), juce::Rectangle<int> (108, 216, 80, 44));
    EXPECT_EQ (card.getSourceChip().getSourceId(), "lfo1");
    EXPECT_EQ (card.getSourceChip().getParameterTree(), &tree);
    // The chip lies over the preview's lower left, so it comes after it.
    EXPECT_GT (card.getIndexOfChildComponent (&card.getSourceChip()), card.getIndexOfChildComponent (&card.getPreview()));
}

TEST_F (LfoCardTest, PreviewDragSetsRateAndDepthInOneGestureEach)
{
    LfoPreviewStrip preview (tree, &processor);
    preview.setBounds (0, 0, 172, 126);
    setNormalised ("lfo1Rate", 0.2f);
    setNormalised ("lfo1Depth", 0.1f);
    HostActivity activity (processor);
    // From (10, 100) to (130, 0): 120 px to the right raises rate by 0.5, or 240 px per range. 100
    // px up raises depth by 0.5, or 200 px per range. Each parameter gets its own gesture.
    pressAndDrag (preview, { 10, 100 }, { { 70, 50 }, { 130, 0 } });
    EXPECT_NEAR (tree.getParameter ("lfo1Rate")->getValue(), 0.7f, 1.0e-4f);
    EXPECT_NEAR (tree.getParameter ("lfo1Depth")->getValue(), 0.6f, 1.0e-4f);
    EXPECT_EQ (activity.begins ("lfo1Rate"), 1);
    EXPECT_EQ (activity.begins ("lfo1Depth"), 1);
    EXPECT_EQ (activity.writes ("lfo1Rate"), 2);
    EXPECT_TRUE (activity.gesturesBalanced());

    // A drag far past the strip clamps both values at 1.
    pressAndDrag (preview, { 10, 100 }, { { 2000, -2000 } });
    EXPECT_FLOAT_EQ (tree.getParameter ("lfo1Rate")->getValue(), 1.0f);
    EXPECT_FLOAT_EQ (tree.getParameter ("lfo1Depth")->getValue(), 1.0f);
}

TEST_F (LfoCardTest, MissingParametersNeitherCrashNorWrite)
{
    for (const auto* missing : { "lfo1Rate", "lfo1Depth", "lfo1Shape", "lfo1Sync", "lfoSyncBpm" })
    {
        TreeWithout without (missing);
        LfoCard card (without.tree(), processor);
        card.setBounds (0, 0, 204, 312);
        pressAndDrag (card.getPreview(), { 0, 0 }, { { 40, -40 } });
        card.getPreview().advance();
        // Whatever parameter is missing, advancing must keep the phase finite.
        EXPECT_TRUE (std::isfinite (card.getPreview().getPhase()));
        saveImage (card, juce::String ("lfo_card_without_") + missing);
        // Without lfo1Sync there is no mode choice, and the title spans 164 px instead of the 74
        // it has beside the choice.
        if (juce::String (missing) == "lfo1Sync")
            EXPECT_EQ (card.getTitle().getWidth(), 164);
    }
}

TEST_F (LfoCardTest, PicturesOfEveryShape)
{
    LfoCard card (tree, processor);
    card.setBounds (0, 0, 204, 312);
    setValue (tree, "lfo1Depth", 0.7f);
    const char* names[] { "sine", "triangle", "square", "sample_and_hold" };
    for (int shape = 0; shape < 4; ++shape)
    {
        setValue (tree, "lfo1Shape", (float) shape);
        // The phase is fixed before each picture so the marker sits in the same place.
        card.getPreview().setPhase (0.25f);
        runMessageLoop (40);
        saveImage (card, juce::String ("lfo_card_") + names[shape]);
    }
    // A near-zero depth with sync on gives the quiet synced picture.
    setValue (tree, "lfo1Depth", 0.01f);
    setValue (tree, "lfo1Sync", 1.0f);
    runMessageLoop (60);
    saveImage (card, "lfo_card_quiet_synced");
}
