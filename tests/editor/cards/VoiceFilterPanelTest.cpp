/*
 * Checks VoiceFilterPanel and its FilterResponseStrip. The tests cover whether the drawn response
 * matches what the DSP filter models pass, the panel layout in both model kinds, the knob text
 * formatters, drags on the cutoff handle and envelope points, where frequency labels fall, and
 * whether an empty plot or a tree without some parameters can be used without grabbing anything.
 * measuredFor prepares one real model at engineRate, and measuredDecibels feeds it a sine and
 * reads the output level by correlation. voiceFilterMagnitude, which the strip's responseDecibels
 * follows, must agree with that measurement within 1 dB. Strip and panel tests use the CardFixture
 * tree and HostActivity.
 */
#include "CardTestSupport.h"

#include "dsp/VoiceFilterModels.h"
#include "dsp/VoiceFilterResponse.h"
#include "editor/cards/VoiceFilterPanel.h"
#include "support/TextRecorder.h"

#include <cmath>

using namespace cardtest;
using kestrix::ui::widgets::FilterResponseStrip;
using kestrix::ui::widgets::VoiceFilterPanel;

namespace
{
// Matches the rate the strip reports before the processor is prepared, as
// StripDrawsAtTheEngineRate checks, so the models are measured at the rate the default curve is
// drawn at.
constexpr double engineRate = 88200.0;

// The level, in dB, at which a prepared model passes a small sine once it has settled.
template <typename Model>
float measuredDecibels (Model& model, float frequency)
{
    constexpr float amplitude = 1.0e-4f;
    const auto samplesPerCycle = engineRate / frequency;
    // Settles for at least 44100 samples, half a second at 88200 Hz, or for 40 cycles if that is
    // longer. At 30 Hz a cycle is 2940 samples, so 117600 samples settle.
    const auto settle = (int) std::max (44100.0, 40.0 * samplesPerCycle);
    // The window is a whole number of cycles, at least 4 and enough to cover 8820 samples. At 1000
    // Hz a cycle is 88.2 samples, which gives 100 cycles and an 8820-sample window.
    const auto cycles = std::max (4, (int) std::ceil (8820.0 / samplesPerCycle));
    // A cycle need not be a whole number of samples long, so the window length is rounded to the
    // nearest sample.
    const auto window = (int) std::lround (cycles * samplesPerCycle);

    double sine = 0.0, cosine = 0.0;
    for (int n = 0; n < settle + window; ++n)
    {
        // 6.283185307179586 is 2π, so the phase advances frequency / engineRate cycles per sample.
        const auto phase = 6.283185307179586 * frequency * n / engineRate;
        const auto y = model.process (amplitude * (float) std::sin (phase));
        // Only samples after the settle time are correlated, which leaves start-up transients out.
        if (n >= settle)
        {
            sine += y * std::sin (phase);
            cosine += y * std::cos (phase);
        }
    }
    // For an output of A·sin(phase + φ), the sine sum tends to A·cos φ·window/2 and the cosine sum
    // to A·sin φ·window/2. Twice their combined length over window therefore recovers A whatever
    // the phase shift, and the dB figure is A over the input amplitude.
    const auto measured = 2.0 * std::sqrt (sine * sine + cosine * cosine) / window;
    return (float) (20.0 * std::log10 (measured / amplitude));
}

float measuredFor (int model, float cutoff, float resonance, float mix, float notch, float frequency)
{
    using namespace kestrix::dsp;
    // Models 0, 1 and 2 pick the ladder, diode and state models. Any other value falls to the
    // phase model, the only one given mix and notch.
    switch (model)
    {
        case 0:
        {
            LadderModel m;
            m.prepare (engineRate);
            m.setCutoff (cutoff);
            m.setResonance (resonance);
            return measuredDecibels (m, frequency);
        }
        case 1:
        {
            DiodeModel m;
            m.prepare (engineRate);
            m.setCutoff (cutoff);
            m.setResonance (resonance);
            return measuredDecibels (m, frequency);
        }
        case 2:
        {
            StateModel m;
            m.prepare (engineRate);
            m.setCutoff (cutoff);
            m.setResonance (resonance);
            return measuredDecibels (m, frequency);
        }
        default:
        {
            PhaseModel m;
            m.prepare (engineRate);
            m.setCutoff (cutoff);
            m.setResonance (resonance);
            m.setMix (mix);
            m.setNotch (notch);
            return measuredDecibels (m, frequency);
        }
    }
}

class VoiceFilterPanelTest : public CardFixture
{
};
} // namespace

TEST_F (VoiceFilterPanelTest, DrawnResponseIsWhatThePreparedModelsPass)
{
    struct Case
    {
        int model;
        float cutoff, resonance, mix, notch;
    };
    // Each model gets three cutoff and resonance pairs; mix and notch matter only to model 3.
    const Case cases[] { { 0, 1000.0f, 0.0f, 0, 0 }, { 0, 300.0f, 0.6f, 0, 0 }, { 0, 5000.0f, 0.9f, 0, 0 }, { 1, 1000.0f, 0.0f, 0, 0 }, { 1, 2000.0f, 0.7f, 0, 0 }, { 1, 150.0f, 0.4f, 0, 0 }, { 2, 1000.0f, 0.0f, 0, 0 }, { 2, 800.0f, 0.8f, 0, 0 }, { 2, 6000.0f, 1.0f, 0, 0 }, { 3, 1000.0f, 0.0f, 1, 1 }, { 3, 2000.0f, 0.6f, 0.7f, 1 }, { 3, 500.0f, 0.3f, 0, 1 } };
    for (const auto& c : cases)
        for (const auto ratio : { 0.1f, 0.5f, 1.0f, 1.5f, 4.0f })
        {
            // Test frequencies are the cutoff times each ratio, clamped to 30–16000 Hz. For
            // example, 6000 × 4 becomes 16000 and 150 × 0.1 becomes 30.
            const auto frequency = juce::jlimit (30.0f, 16000.0f, c.cutoff * ratio);
            kestrix::dsp::VoiceFilterResponseSettings settings;
            settings.model = c.model;
            settings.cutoffHz = c.cutoff;
            settings.resonance = c.resonance;
            settings.phaseMix = c.mix;
            settings.phaseNotch = c.notch;
            const auto drawn = 20.0f * std::log10 (kestrix::dsp::voiceFilterMagnitude (settings, engineRate, frequency));
            const auto played = measuredFor (c.model, c.cutoff, c.resonance, c.mix, c.notch, frequency);
            EXPECT_NEAR (drawn, played, 1.0f) << "model " << c.model << " cutoff " << c.cutoff << " reso " << c.resonance
                                              << " at " << frequency << " Hz";
        }
}

TEST_F (VoiceFilterPanelTest, LadderWithoutResonanceIsTwelveDecibelsDownAtTheCutoffAndPhaseAtNoMixIsFlat)
{
    // With only the cutoff set, the default settings must read -12 dB at 1000 Hz within 0.1 dB.
    // With model 3 and phaseMix left at its default, the magnitude must stay 1 at every tested
    // frequency despite resonance 0.8.
    kestrix::dsp::VoiceFilterResponseSettings ladder;
    ladder.cutoffHz = 1000.0f;
    EXPECT_NEAR (20.0f * std::log10 (kestrix::dsp::voiceFilterMagnitude (ladder, engineRate, 1000.0f)), -12.0f, 0.1f);

    kestrix::dsp::VoiceFilterResponseSettings phase;
    phase.model = 3;
    phase.resonance = 0.8f;
    for (const auto f : { 100.0f, 500.0f, 1000.0f, 2000.0f })
        EXPECT_NEAR (kestrix::dsp::voiceFilterMagnitude (phase, engineRate, f), 1.0f, 1.0e-5f);
}

TEST_F (VoiceFilterPanelTest, StripDrawsAtTheEngineRate)
{
    // Before preparing, the strip reports 88200. After prepareToPlay at 48000 Hz it reports 96000,
    // twice the host rate, so the rate is read from the processor when asked rather than fixed at
    // construction.
    FilterResponseStrip strip (tree, &processor);
    EXPECT_DOUBLE_EQ (strip.engineRate(), 88200.0);
    processor.setRateAndBufferSizeDetails (48000.0, 256);
    processor.prepareToPlay (48000.0, 256);
    EXPECT_DOUBLE_EQ (strip.engineRate(), 96000.0);

    setValue (tree, "filterCutoff", 2000.0f);
    setValue (tree, "filterModel", 1.0f);
    setValue (tree, "filterReso", 0.5f);
    kestrix::dsp::VoiceFilterResponseSettings settings;
    settings.model = 1;
    settings.cutoffHz = 2000.0f;
    settings.resonance = 0.5f;
    // No message loop runs between the setValue calls and this read. responseDecibels must
    // therefore see the new cutoff, model and resonance at once, and use the prepared 96000 Hz
    // rate.
    EXPECT_NEAR (strip.responseDecibels (3000.0f),
                 20.0f * std::log10 (kestrix::dsp::voiceFilterMagnitude (settings, 96000.0, 3000.0f)), 1.0e-3f);
    processor.releaseResources();
}

TEST_F (VoiceFilterPanelTest, LayoutInBothModelKinds)
{
    VoiceFilterPanel panel (tree, processor);
    panel.setBounds (0, 0, 528, 312);
    // The envelope editor ends at 512, 16 px from the 528 px right edge. The enable button ends at
    // 508, and the model choice must sit between the title and the button.
    EXPECT_EQ (panel.getResponseStrip().getBounds(), juce::Rectangle<int> (16, 62, 172, 126));
    EXPECT_EQ (panel.getEnvelopeEditor().getBounds(), juce::Rectangle<int> (232, 62, 280, 234));
    // Knobs step 48 px (44 wide plus 4). With two knobs the row runs from 56 to 148, and with four
    // it runs from 8 to 196; both centre on x 102, the middle of the response strip (16 + 172 /
    // 2).
    EXPECT_EQ (panel.getCutoffKnob().getBounds(), juce::Rectangle<int> (56, 216, 44, 96));
    EXPECT_EQ (panel.getResoKnob().getBounds(), juce::Rectangle<int> (104, 216, 44, 96));
    EXPECT_FALSE (panel.getPhaseKnob().isVisible());
    // The env knob is a child of the envelope editor, not part of the panel's knob row.
    EXPECT_EQ (panel.getEnvKnob().getParentComponent(), &panel.getEnvelopeEditor());
    EXPECT_EQ (panel.getEnableButton().getBounds().getRight(), 508);
    EXPECT_LE (panel.getModelChoice().getRight(), panel.getEnableButton().getX());
    EXPECT_LE (panel.getTitle().getRight(), panel.getModelChoice().getX());

    setValue (tree, "filterModel", 3.0f);
    // A model change reaches the layout through the message loop, so the test waits for the phase
    // controls instead of checking at once.
    EXPECT_TRUE (runMessageLoopUntil ([&]
                                      { return panel.arePhaseControlsShown(); }));
    EXPECT_EQ (panel.getCutoffKnob().getX(), 8);
    EXPECT_EQ (panel.getNotchKnob().getBounds(), juce::Rectangle<int> (152, 216, 44, 96));

    // Every knob stays left of the envelope editor; no two shown children overlap.
    for (int i = 0; i < panel.getNumChildComponents(); ++i)
        for (int j = i + 1; j < panel.getNumChildComponents(); ++j)
        {
            auto* a = panel.getChildComponent (i);
            auto* b = panel.getChildComponent (j);
            // Hidden children may overlap; only pairs where both children are visible are checked.
            if (a->isVisible() && b->isVisible())
                EXPECT_FALSE (a->getBounds().intersects (b->getBounds())) << a->getBounds().toString() << " " << b->getBounds().toString();
        }

    setValue (tree, "filterModel", 2.0f);
    EXPECT_TRUE (runMessageLoopUntil ([&]
                                      { return !panel.getPhaseKnob().isVisible(); }));
    // Back in a non-phase model, the knobs return to the two-knob row starting at 56.
    EXPECT_EQ (panel.getCutoffKnob().getX(), 56);
}

TEST_F (VoiceFilterPanelTest, KnobTexts)
{
    // Below 1000 Hz the cutoff reads in whole hertz; from 1000 Hz up it reads kilohertz with one
    // decimal, so 20000 reads 20.0 kHz. Env amount shows a plus sign only when positive and 0 has
    // no sign. Percent takes a fraction, and 0.355 rounds up to 36 %.
    EXPECT_EQ (VoiceFilterPanel::formatCutoff (440.0), "440 Hz");
    EXPECT_EQ (VoiceFilterPanel::formatCutoff (1500.0), "1.5 kHz");
    EXPECT_EQ (VoiceFilterPanel::formatCutoff (20000.0), "20.0 kHz");
    EXPECT_EQ (VoiceFilterPanel::formatEnvAmount (24.0), "+24.0 st");
    EXPECT_EQ (VoiceFilterPanel::formatEnvAmount (-12.0), "-12.0 st");
    EXPECT_EQ (VoiceFilterPanel::formatEnvAmount (0.0), "0.0 st");
    EXPECT_EQ (VoiceFilterPanel::formatPercent (0.355), "36 %");
}

TEST_F (VoiceFilterPanelTest, HandleAndEnvelopeDrags)
{
    FilterResponseStrip strip (tree, &processor);
    strip.setBounds (0, 0, 300, 140);
    // rebuildIfChanged brings the plot and points up to date before any geometry is read.
    strip.rebuildIfChanged();
    const auto plot = strip.getPlotArea().toFloat();
    HostActivity activity (processor);

    const auto handle = strip.cutoffHandlePosition();
    // A press 8 px right of the handle still grabs it. Dragging 50 px left of and 40 px above the
    // plot pins the cutoff at 20 and the resonance at its normalised top of 1, each inside one
    // gesture.
    pressAndDrag (strip, handle.translated (8.0f, 0.0f), { { plot.getX() - 50.0f, plot.getY() - 40.0f } });
    EXPECT_NEAR (valueOf (tree, "filterCutoff"), 20.0f, 0.01f);
    EXPECT_FLOAT_EQ (tree.getParameter ("filterReso")->getValue(), 1.0f);
    EXPECT_EQ (activity.begins ("filterCutoff"), 1);
    EXPECT_EQ (activity.begins ("filterReso"), 1);
    EXPECT_TRUE (activity.gesturesBalanced());

    // Release point up by 100 px: half the range more.
    activity.clear();
    setValue (tree, "filterRelease", 0.5f);
    // setValue first and then a direct normalised write leave filterRelease at 0.2, which is where
    // the drag starts.
    tree.getParameter ("filterRelease")->setValueNotifyingHost (0.2f);
    const auto release = strip.envelopePoints()[3];
    // envelopePoints()[3] is the point dragged here. Moving it 100 px up adds 0.5, ending at 0.7,
    // in a gesture on filterRelease alone.
    pressAndDrag (strip, release, { release.translated (0.0f, -100.0f) });
    EXPECT_NEAR (tree.getParameter ("filterRelease")->getValue(), 0.7f, 1.0e-4f);
    EXPECT_EQ (activity.begins ("filterRelease"), 1);
    EXPECT_EQ (activity.totalBegins(), 1);

    // A press just past 8 px of the handle grabs no handle while the overlay is off.
    strip.setShowEnvelope (false);
    activity.clear();
    const auto moved = strip.cutoffHandlePosition();
    // 8.01 px from the handle is outside its reach, and with the overlay hidden an envelope point
    // is not grabbed either, so neither drag writes or begins anything.
    pressAndDrag (strip, moved.translated (8.01f, 0.0f), { moved.translated (40.0f, 0.0f) });
    pressAndDrag (strip, strip.envelopePoints()[1], { { 10.0f, 10.0f } });
    EXPECT_EQ (activity.totalWrites(), 0);
    EXPECT_EQ (activity.totalBegins(), 0);
}

TEST_F (VoiceFilterPanelTest, FrequencyLabelsStayClearOfTheCutoffHandle)
{
    struct Case
    {
        float cutoffHz, resonance;
        const char* label;
    };
    // The handle at the plot's bottom corner (20 kHz without resonance, the defaults' corner),
    // a little above it, and on a middle label.
    const Case cases[] { { 20000.0f, 0.0f, "20K" }, { 20000.0f, 0.1f, "20K" }, { 1000.0f, 0.0f, "1K" }, { 1000.0f, 0.05f, "1K" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.label) + " at resonance " + juce::String (c.resonance));
        FilterResponseStrip strip (tree, &processor);
        strip.setBounds (0, 0, 300, 140);
        setValue (tree, "filterCutoff", c.cutoffHz);
        // Resonance is set as a normalised value directly on the parameter.
        tree.getParameter ("filterReso")->setValueNotifyingHost (c.resonance);
        strip.rebuildIfChanged();

        juce::Image image (juce::Image::ARGB, strip.getWidth(), strip.getHeight(), true);
        // TextRecordingContext records each drawn text with its ink bounds. The inner block ends
        // the Graphics before the recorded texts are read.
        testsupport::TextRecordingContext context (image);
        {
            juce::Graphics g (context);
            strip.paint (g);
        }

        // The handle's 12 px disc and its 2 px outline.
        const auto handle = juce::Rectangle<float> (14.0f, 14.0f).withCentre (strip.cutoffHandlePosition());
        int found = 0;
        // Each case's label must be drawn exactly once, clear of the handle's 14 px box and inside
        // the strip.
        for (const auto& text : context.getTexts())
            if (text.text == c.label)
            {
                ++found;
                EXPECT_FALSE (text.ink.intersects (handle)) << text.describe() << ", handle " << handle.toString();
                EXPECT_TRUE (strip.getLocalBounds().toFloat().contains (text.ink)) << text.describe();
            }
        EXPECT_EQ (found, 1);
    }
}

TEST_F (VoiceFilterPanelTest, EmptyPlotAndMissingParametersGrabNothing)
{
    HostActivity activity (processor);
    FilterResponseStrip empty (tree, &processor);
    // At 16 x 20 the plot has no room, so presses at the corner and near the centre must start no
    // gesture.
    empty.setBounds (0, 0, 16, 20);
    for (const auto point : { juce::Point<float> (0, 0), juce::Point<float> (8, 8) })
        pressAndDrag (empty, point, { { 4, -30 } });
    EXPECT_EQ (activity.totalBegins(), 0);

    for (const auto* missing : { "filterCutoff", "filterReso", "filterModel", "filterEnvAmount", "phaseMix", "filterAttack", "filterRelease" })
    {
        // TreeWithout gives a tree lacking one parameter, and the strip gets no processor. Every
        // drag and a full paint must simply run, because nothing is asserted in this loop.
        TreeWithout without (missing);
        FilterResponseStrip strip (without.tree());
        strip.setBounds (0, 0, 300, 140);
        strip.rebuildIfChanged();
        for (const auto& point : strip.envelopePoints())
            pressAndDrag (strip, point, { point.translated (10, -50) });
        pressAndDrag (strip, strip.cutoffHandlePosition(), { { 0, 0 } });
        pressAndDrag (strip, { 0, 0 }, { { 50, 50 } });
        juce::Image image (juce::Image::ARGB, 300, 140, true);
        juce::Graphics g (image);
        strip.paintEntireComponent (g, false);
    }
}

TEST_F (VoiceFilterPanelTest, PicturesOfEveryModel)
{
    // Saves one image per model with resonance, mix and notch raised, one with the filter
    // disabled, and one of a 580 px strip with the envelope amount at 24. Nothing is asserted.
    VoiceFilterPanel panel (tree, processor);
    panel.setBounds (0, 0, 528, 312);
    setValue (tree, "filterCutoff", 1200.0f);
    setValue (tree, "filterReso", 0.6f);
    setValue (tree, "phaseMix", 0.8f);
    setValue (tree, "phaseNotch", 1.0f);
    const char* names[] { "ladder", "diode", "state", "phase" };
    for (int model = 0; model < 4; ++model)
    {
        setValue (tree, "filterModel", (float) model);
        runMessageLoop (120);
        saveImage (panel, juce::String ("filter_panel_") + names[model]);
    }

    setValue (tree, "filterEnabled", 0.0f);
    runMessageLoop (120);
    saveImage (panel, "filter_panel_off");

    FilterResponseStrip strip (tree, &processor);
    strip.setBounds (0, 0, 580, 140);
    setValue (tree, "filterModel", 0.0f);
    setValue (tree, "filterEnvAmount", 24.0f);
    strip.rebuildIfChanged();
    saveImage (strip, "filter_strip_with_envelope");
}
