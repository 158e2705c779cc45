/*
 * Tests the oscillator card and its parts against layout figures and the engine. The card checks
 * cover its children's places, the modulation badge's placement, label and choice of route, radio
 * group ids, value texts, and wave cells with their gestures across threads. Wave icons and DCW
 * curves are checked against pdWaveform and PdOscillator, alongside the visualiser's depth drag
 * and trees missing a parameter. setChoice and route write choice indices and modulation slots
 * through the parameter tree, and each badge test calls refreshModulationBadge after changing
 * routes before reading the badge.
 */
#include "CardTestSupport.h"

#include "dsp/PdOscillator.h"
#include "dsp/PdWaveform.h"
#include "editor/cards/OscCard.h"
#include "ui/primitives/Typography.h"

#include <cmath>

using namespace cardtest;
using kestrix::ui::widgets::DcwVisualiser;
using kestrix::ui::widgets::OscCard;

namespace
{
void setChoice (juce::AudioProcessorValueTreeState& tree, const juce::String& id, int index)
{
    // ASSERT_NE in a void helper ends only this helper on failure; the calling test carries on.
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter (id));
    ASSERT_NE (choice, nullptr) << id;
    // The index goes through convertTo0to1 so the parameter lands on that choice entry.
    choice->setValueNotifyingHost (choice->convertTo0to1 ((float) index));
}

void route (juce::AudioProcessorValueTreeState& tree, int slot, int source, int destination, float amount)
{
    // Slot n's parameters are "modnSource", "modnDest" and "modnAmount". Source and destination
    // are choice indices, and the amount is a plain value.
    const auto n = juce::String (slot);
    setChoice (tree, "mod" + n + "Source", source);
    setChoice (tree, "mod" + n + "Dest", destination);
    setValue (tree, "mod" + n + "Amount", amount);
}

// Direct children that are shown must not overlap.
void expectNoOverlaps (juce::Component& parent)
{
    // Each pair of direct children is checked once, and hidden children are left out.
    for (int i = 0; i < parent.getNumChildComponents(); ++i)
        for (int j = i + 1; j < parent.getNumChildComponents(); ++j)
        {
            auto* a = parent.getChildComponent (i);
            auto* b = parent.getChildComponent (j);
            if (a->isVisible() && b->isVisible())
                EXPECT_FALSE (a->getBounds().intersects (b->getBounds()))
                    << parent.getName() << ": " << a->getBounds().toString() << " and " << b->getBounds().toString();
        }
}

std::vector<juce::Point<float>> pathPoints (const juce::Path& path)
{
    std::vector<juce::Point<float>> points;
    juce::Path::Iterator it (path);
    // Each path element's first point (x1, y1) is kept, one point per element.
    while (it.next())
        points.push_back ({ it.x1, it.y1 });
    return points;
}

class OscCardTest : public CardFixture
{
};
} // namespace

TEST_F (OscCardTest, ChildrenSitAtTheirPlacesWithoutOverlaps)
{
    OscCard card (processor, 1);
    card.setBounds (0, 0, 420, 312);
    // Without a modulation badge the title spans 164 px.
    EXPECT_EQ (card.getTitle().getBounds(), juce::Rectangle<int> (20, 8, 164, 22));
    EXPECT_EQ (card.getVisualiser().getBounds(), juce::Rectangle<int> (16, 62, 172, 126));
    EXPECT_EQ (card.getDcwEnvelope().getBounds(), juce::Rectangle<int> (232, 38, 172, 160));
    EXPECT_EQ (card.getKnobRow().getBounds(), juce::Rectangle<int> (196, 200, 140, 96));
    EXPECT_EQ (card.getSemiChip().getBounds(), juce::Rectangle<int> (344, 200, 60, 44));
    EXPECT_EQ (card.getFineChip().getBounds(), juce::Rectangle<int> (344, 252, 60, 44));
    // The three knobs keep their full size.
    EXPECT_EQ (card.getLevelKnob().getWidth(), 44);
    EXPECT_EQ (card.getLevelKnob().getHeight(), 96);
    const int xs[] { 16, 52, 88, 124, 160 };
    // Wave cells sit in two rows of five, 36 px apart from x 16, with the first row at y 232 and
    // the second at y 264, each 28 x 24.
    for (int i = 0; i < OscCard::numWaves; ++i)
        EXPECT_EQ (card.getWaveCell (i).getBounds(), juce::Rectangle<int> (xs[i % 5], i < 5 ? 232 : 264, 28, 24)) << i;
    EXPECT_EQ (card.getDcwEnvelope().getGraphRow().getHeight(), 56);
    EXPECT_EQ (card.getDcwEnvelope().getKnobRow().getHeight(), 96);
    expectNoOverlaps (card);

    // Slot 2 routes source 5 to destination 8 at 0.35, which makes the card show a badge; the
    // title then shrinks from 164 to 82 px.
    route (tree, 2, 5, 8, 0.35f);
    card.refreshModulationBadge();
    EXPECT_EQ (card.getTitle().getBounds(), juce::Rectangle<int> (20, 8, 82, 22));
    // The badge keeps its place and grows to the right as far as its label needs.
    const auto badge = card.getBadge().getBounds();
    // withWidth(74) pins the position and height while the width may be whatever the label needs.
    EXPECT_EQ (badge.withWidth (74), juce::Rectangle<int> (110, 12, 74, 22));
    EXPECT_GE (badge.getWidth(), card.getBadge().getWidthForLabel());
    expectNoOverlaps (card);
}

TEST_F (OscCardTest, BadgeShowsEveryLabelWholeAtFullAmountsWithoutReachingTheDcwColumn)
{
    OscCard card (processor, 1);
    card.setBounds (0, 0, 420, 312);
    auto& badge = card.getBadge();
    const auto* sources = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter ("mod2Source"));
    ASSERT_NE (sources, nullptr);

    const auto labelFont = kestrix::ui::primitives::canonical::fontForRole (8);
    // Index 0 is left out: the later tests clear a route with source 0, and the badge then hides.
    for (int source = 1; source < sources->choices.size(); ++source)
        for (const auto amount : { -1.0f, 1.0f })
        {
            route (tree, 2, source, 8, amount);
            card.refreshModulationBadge();
            const auto label = badge.getLabel();
            SCOPED_TRACE (label.toStdString());
            ASSERT_TRUE (badge.isVisible());
            // At ±1 the amount must read 100 in full, not rounded or cut.
            EXPECT_TRUE (label.endsWith ("100")) << "the amount is shown whole";

            // The text room: the badge less its 8 px edges and the 18 px dot column.
            const auto room = (float) badge.getWidth() - 8.0f - 18.0f - 8.0f;
            EXPECT_LE (labelFont.getStringWidthFloat (label.toUpperCase()), room);
            // With the DCW column at x 232 in this layout, the badge must end at x 228 or earlier.
            EXPECT_LE (badge.getRight(), card.getDcwEnvelope().getX() - 4);
            EXPECT_FALSE (badge.getBounds().intersects (card.getTitle().getBounds()));
        }
}

TEST_F (OscCardTest, RadioGroupsComeFromOneCounter)
{
    OscCard first (processor, 1);
    OscCard second (processor, 2);
    // Each new card takes the next id from one shared counter, so two cards never share a radio
    // group, and ids start above 4000.
    EXPECT_EQ (second.getRadioGroupId(), first.getRadioGroupId() + 1);
    EXPECT_GT (first.getRadioGroupId(), 4000);
}

TEST_F (OscCardTest, KnobAndChipTexts)
{
    struct Case
    {
        std::function<juce::String (double)> format;
        double value;
        juce::String text;
    };
    // minus holds the sign the level and fine formats use. Semitones use a plain hyphen, as "-12
    // st" shows.
    const auto minus = juce::String::fromUTF8 ("\xe2\x88\x92");
    // Level shows one decimal above -10 dB and whole numbers from -10 down, and the -90 dB case
    // shows a symbol in place of digits. Semitones round to whole numbers (0.2 gives "0 st") and
    // carry a plus when positive.
    const Case cases[] { { OscCard::formatPercent, 0.35, "35%" },
                         { OscCard::formatLevel, -6.0, minus + "6.0 dB" },
                         { OscCard::formatLevel, 0.0, "0.0 dB" },
                         { OscCard::formatLevel, -10.0, minus + "10 dB" },
                         { OscCard::formatLevel, -60.0, minus + "60 dB" },
                         { OscCard::formatLevel, -90.0, minus + juce::String::fromUTF8 ("\xe2\x88\x9e") + " dB" },
                         { OscCard::formatSemitones, 7.0, "+7 st" },
                         { OscCard::formatSemitones, -12.0, "-12 st" },
                         { OscCard::formatSemitones, 0.2, "0 st" },
                         { OscCard::formatFine, -3.0, minus + "3.0 c" },
                         { OscCard::formatFine, 0.0, "0.0 c" } };
    for (const auto& c : cases)
        EXPECT_EQ (c.format (c.value), c.text) << c.value;

    OscCard card (processor, 2);
    // The tooltip names the card's own oscillator number, 2 here.
    EXPECT_EQ (card.getSemiChip().getTooltip(), "OSC 2 coarse pitch in semitones.");
    EXPECT_EQ (card.getLevelKnob().getCaption(), "LEVEL");
}

TEST_F (OscCardTest, BadgeShowsTheStrongestRoute)
{
    OscCard card (processor, 1);
    card.setBounds (0, 0, 420, 312);
    EXPECT_FALSE (card.getBadge().isVisible());

    struct Case
    {
        int levelSource;
        float levelAmount;
        int dcwSource;
        float dcwAmount;
        const char* id;
        const char* label;
    };
    // Sources: 1 velocity, 5 lfo 1, 8 filter env, 9 amp env, 10 note random, 12 beat phase.
    const Case cases[] { { 5, 0.35f, 0, 0.0f, "lfo1", "LFO1+35" },
                         { 1, -0.2f, 0, 0.0f, "velocity", "VEL-20" },
                         { 8, -0.004f, 0, 0.0f, "lfo1", "FENV+0" },
                         { 9, 0.5f, 1, 0.5f, "lfo1", "AENV+50" },
                         { 1, 0.2f, 10, -0.6f, "lfo1", "NRND-60" },
                         { 0, 0.0f, 12, 0.1f, "lfo1", "BEAT+10" },
                         { 0, 0.0f, 6, 1.0f, "dcw1Env", "DCW1+100" } };
    for (const auto& c : cases)
    {
        // A source of 0 also gets destination 0, which leaves that slot unused.
        route (tree, 2, c.levelSource, c.levelSource > 0 ? 8 : 0, c.levelAmount);
        route (tree, 3, c.dcwSource, c.dcwSource > 0 ? 4 : 0, c.dcwAmount);
        card.refreshModulationBadge();
        EXPECT_TRUE (card.getBadge().isVisible()) << c.label;
        EXPECT_EQ (card.getBadge().getSourceId(), c.id) << c.label;
        EXPECT_EQ (card.getBadge().getLabel(), c.label);
    }

    // Clearing both slots hides the badge and gives the title back its 164 px.
    route (tree, 2, 0, 0, 0.0f);
    route (tree, 3, 0, 0, 0.0f);
    card.refreshModulationBadge();
    EXPECT_FALSE (card.getBadge().isVisible());
    EXPECT_EQ (card.getTitle().getWidth(), 164);
}

TEST_F (OscCardTest, WaveCellsWriteOnlyANewWaveInOneGesture)
{
    OscCard card (processor, 1);
    HostActivity activity (processor);

    // Clicking cell 0, which holds the wave already selected, writes nothing and opens no gesture.
    card.getWaveCell (0).triggerClick();
    runMessageLoop();
    EXPECT_EQ (activity.totalWrites(), 0);
    EXPECT_EQ (activity.totalBegins(), 0);

    // Choosing a new wave is one write between one begin and one end, and the toggles follow it.
    card.getWaveCell (7).triggerClick();
    runMessageLoop();
    EXPECT_EQ (activity.writes ("osc1Wave"), 1);
    EXPECT_EQ (activity.begins ("osc1Wave"), 1);
    EXPECT_EQ (activity.ends ("osc1Wave"), 1);
    EXPECT_EQ (activity.totalWrites(), 1);
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter ("osc1Wave"))->getIndex(), 7);
    EXPECT_TRUE (card.getWaveCell (7).getToggleState());
    EXPECT_FALSE (card.getWaveCell (0).getToggleState());
}

TEST_F (OscCardTest, WaveChangesFromAnotherThreadArriveThroughTheMessageLoop)
{
    auto card = std::make_unique<OscCard> (processor, 2);
    // A write from another thread leaves cell 0 lit until the message loop delivers the change.
    std::thread ([this]
                 { setChoice (tree, "osc2Wave", 4); })
        .join();
    EXPECT_TRUE (card->getWaveCell (0).getToggleState());
    runMessageLoop();
    EXPECT_TRUE (card->getWaveCell (4).getToggleState());

    // A card gone before its posted call runs is not touched.
    std::thread ([this]
                 { setChoice (tree, "osc2Wave", 5); })
        .join();
    card.reset();
    runMessageLoop();
}

TEST_F (OscCardTest, IconsAreSampledFromTheEngineWaveFunction)
{
    for (const auto wave : { 5, 6, 7, 9 })
    {
        // Each of these icons has 40 points, with point i at t = i/39 across the 28 px width. y =
        // 4.5 - 4 * s, with the wave value s clamped to ±1, so the icon spans y 0.5 to 8.5.
        const auto points = pathPoints (kestrix::ui::widgets::waveIconPath (wave));
        ASSERT_EQ (points.size(), 40u) << wave;
        for (size_t i = 0; i < points.size(); ++i)
        {
            const auto t = (float) i / 39.0f;
            const auto s = juce::jlimit (-1.0f, 1.0f, kestrix::dsp::pdWaveform (wave, t, 0.38f, 4.0f));
            EXPECT_NEAR (points[i].x, t * 28.0f, 1.0e-4f);
            EXPECT_NEAR (points[i].y, 4.5f - s * 4.0f, 1.0e-4f) << wave << " " << i;
        }
    }
    EXPECT_EQ (kestrix::ui::widgets::waveTooltip (0), juce::String::fromUTF8 ("Sawtooth \xe2\x80\x94 bright, classic"));
    // Index 10 has no tooltip, and -1 draws an icon with as many points as wave 0.
    EXPECT_TRUE (kestrix::ui::widgets::waveTooltip (10).isEmpty());
    EXPECT_EQ (pathPoints (kestrix::ui::widgets::waveIconPath (-1)).size(), pathPoints (kestrix::ui::widgets::waveIconPath (0)).size());
}

TEST_F (OscCardTest, DcwCurvesAreTheEngineWaves)
{
    DcwVisualiser visualiser (tree, 1);
    for (const auto wave : { 0, 3, 5, 9 })
    {
        setChoice (tree, "osc1Wave", wave);
        setValue (tree, "osc1DcwDepth", 0.6f);
        visualiser.rebuildCurves();
        for (int i = 0; i < DcwVisualiser::numPoints; ++i)
        {
            // Point i sits at phase i/128. The reference curve is the wave at depth 0, and the
            // current curve is the wave at the depth parameter, 0.6 here.
            const auto phase = (float) i / 128.0f;
            EXPECT_FLOAT_EQ (visualiser.getReferenceCurve()[(size_t) i], kestrix::dsp::pdWaveform (wave, phase, 0.0f, 16.0f));
            EXPECT_FLOAT_EQ (visualiser.getCurrentCurve()[(size_t) i], kestrix::dsp::pdWaveform (wave, phase, 0.6f, 16.0f));
        }
    }

    // Below 0.005 from the last stored depth the curves stay; reaching it rebuilds them.
    const auto before = visualiser.getCurrentCurve();
    // 0.604 is 0.004 from the stored 0.6, so the curve stays. 0.606 is 0.006 away, so it rebuilds.
    setValue (tree, "osc1DcwDepth", 0.604f);
    visualiser.rebuildCurves();
    EXPECT_EQ (visualiser.getCurrentCurve(), before);
    setValue (tree, "osc1DcwDepth", 0.606f);
    visualiser.rebuildCurves();
    EXPECT_NE (visualiser.getCurrentCurve(), before);
}

TEST_F (OscCardTest, PwmCurveIsThePulseTheOscillatorPlays)
{
    DcwVisualiser visualiser (tree, 2);
    setChoice (tree, "osc2Wave", kestrix::dsp::pwmWave);

    for (const auto width : { 0.05f, 0.25f, 0.5f, 0.8f })
    {
        setValue (tree, "osc2PulseWidth", width);
        visualiser.rebuildCurves();

        constexpr double rate = 88200.0;
        constexpr int samplesPerPoint = 10;
        kestrix::dsp::PdOscillator oscillator;
        oscillator.prepare (rate);
        oscillator.setWave (kestrix::dsp::pwmWave);
        oscillator.setPulseWidth (width);
        // This frequency makes one cycle last numPoints * 10 samples, so taking every tenth sample
        // gives one sample per curve point.
        oscillator.setFrequency ((float) (rate / (DcwVisualiser::numPoints * samplesPerPoint)));
        // Dividing by waveGain removes this wave's output gain so the samples match the curve's
        // scale.
        const auto gain = kestrix::dsp::waveGain (kestrix::dsp::pwmWave);

        for (int i = 0; i < DcwVisualiser::numPoints; ++i)
        {
            const auto played = oscillator.tick() / gain;
            for (int skip = 1; skip < samplesPerPoint; ++skip)
                static_cast<void> (oscillator.tick());
            const auto phase = (float) i / 128.0f;
            // The band-limiting only touches the samples right at the two edges.
            if (phase < 2.0f / 128.0f || std::abs (phase - width) < 2.0f / 128.0f)
                continue;
            EXPECT_NEAR (visualiser.getCurrentCurve()[(size_t) i], played, 1.0e-3f) << width << " at " << phase;
            EXPECT_NEAR (visualiser.getReferenceCurve()[(size_t) i], played, 1.0e-3f);
        }
    }
}

TEST_F (OscCardTest, VisualiserDragMovesTheDepthInOneGesture)
{
    DcwVisualiser visualiser (tree, 1);
    visualiser.setBounds (0, 0, 172, 126);
    setValue (tree, "osc1DcwDepth", 0.2f);
    HostActivity activity (processor);

    // 75 px up in two moves lifts the depth from 0.2 to 0.7, so the full range takes 150 px, with
    // one gesture and two writes.
    pressAndDrag (visualiser, { 50, 100 }, { { 50, 60 }, { 50, 25 } });
    EXPECT_NEAR (tree.getParameter ("osc1DcwDepth")->getValue(), 0.7f, 1.0e-4f);
    EXPECT_EQ (activity.begins ("osc1DcwDepth"), 1);
    EXPECT_EQ (activity.ends ("osc1DcwDepth"), 1);
    EXPECT_EQ (activity.writes ("osc1DcwDepth"), 2);

    // Drags far past either edge clamp the depth at 1 and at 0.
    pressAndDrag (visualiser, { 50, 100 }, { { 50, -900 } });
    EXPECT_FLOAT_EQ (tree.getParameter ("osc1DcwDepth")->getValue(), 1.0f);
    pressAndDrag (visualiser, { 50, 0 }, { { 50, 900 } });
    EXPECT_FLOAT_EQ (tree.getParameter ("osc1DcwDepth")->getValue(), 0.0f);
    EXPECT_TRUE (activity.gesturesBalanced());
}

TEST_F (OscCardTest, VisualiserWithoutItsParametersDrawsAndWritesNothing)
{
    for (const auto* missing : { "osc1DcwDepth", "osc1Wave", "osc1PulseWidth" })
    {
        TreeWithout without (missing);
        DcwVisualiser visualiser (without.tree(), 1);
        visualiser.setBounds (0, 0, 172, 126);
        // Rebuilding, dragging and painting must all go through without the parameter, and no drag
        // may be left running.
        visualiser.rebuildCurves();
        pressAndDrag (visualiser, { 0, 0 }, { { 10, -100 } });
        juce::Image image (juce::Image::ARGB, 172, 126, true);
        juce::Graphics g (image);
        visualiser.paintEntireComponent (g, false);
        EXPECT_FALSE (visualiser.isDragging()) << missing;
    }
}

TEST_F (OscCardTest, PicturesOfEveryWave)
{
    OscCard card (processor, 1);
    card.setBounds (0, 0, 420, 312);
    setValue (tree, "osc1DcwDepth", 0.7f);
    // One picture per wave at depth 0.7, then one with a badge.
    for (int wave = 0; wave < OscCard::numWaves; ++wave)
    {
        setChoice (tree, "osc1Wave", wave);
        runMessageLoop (60);
        saveImage (card, "osc_card_wave_" + juce::String (wave));
    }

    route (tree, 2, 5, 8, 0.35f);
    card.refreshModulationBadge();
    runMessageLoop (60);
    saveImage (card, "osc_card_badge");

    juce::Image image (juce::Image::ARGB, 44, 44, true);
    for (int wave = 0; wave < OscCard::numWaves; ++wave)
    {
        // Each cell is drawn alone at 28 x 24, with only cell 5 toggled on.
        kestrix::ui::widgets::WaveCell cell (wave);
        cell.setBounds (0, 0, 28, 24);
        cell.setToggleState (wave == 5, juce::dontSendNotification);
        saveImage (cell, "wave_cell_" + juce::String (wave));
    }
}
