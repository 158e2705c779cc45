/*
 * Paints matrix widgets into labelled sheets saved as PNG images, and checks some dot colours and
 * ring positions along the way. The widgets are source chips, panel enable buttons and knobs at
 * several live modulation positions. Sheet lays rows out top to bottom, each with a caption on the
 * left and the component scaled by a zoom. dotCentreColour paints one chip alone to sample its
 * dot. The theme test switches the global palette with applyBuiltInTheme, and DarkThemeAfterwards
 * puts the dark theme back when the test ends.
 */
#include "MatrixTestSupport.h"

#include "editor/cards/PanelEnableButton.h"
#include "editor/matrix/KnobRegistry.h"
#include "editor/matrix/KnobWiring.h"
#include "editor/matrix/SourceChip.h"
#include "ui/theme/BuiltInThemes.h"
#include "ui/theme/Palette.h"

using kestrix::ui::theme::Palette;
using kestrix::ui::widgets::PanelEnableButton;
using kestrix::ui::widgets::SourceChip;

namespace
{
constexpr int kCaptionWidth = 110;
constexpr int kGap = 8;

// Paints components one under the other, each with its name on the left, into one sheet.
class Sheet
{
public:
    // Size example: Sheet (44, 156, 10, 2.0f) is 110 + 312 + 16 = 438 wide and 10 × (88 + 8) + 8 =
    // 968 high.
    Sheet (int rowHeight, int cellWidth, int rows, float scale = 1.0f)
        : height (rowHeight)
        , zoom (scale)
        , image (juce::Image::ARGB, kCaptionWidth + (int) ((float) cellWidth * scale) + 2 * kGap,
                 rows * ((int) ((float) rowHeight * scale) + kGap) + kGap, true)
    {
        juce::Graphics g (image);
        g.fillAll (Palette::bgSurface);
    }

    void add (const juce::String& name, juce::Component& component)
    {
        juce::Graphics g (image);
        // Each row takes the scaled row height plus a gap, so with height 44 and zoom 2, row n
        // starts at y = 8 + n × 96.
        const auto top = kGap + row * ((int) ((float) height * zoom) + kGap);
        g.setColour (Palette::textSecondary);
        g.setFont (12.0f);
        g.drawText (name, kGap, top, kCaptionWidth - kGap, (int) ((float) height * zoom), juce::Justification::centredLeft);

        // Saving and restoring the state keeps this row's origin and scale from carrying over into
        // the next row's caption.
        g.saveState();
        g.setOrigin (kCaptionWidth, top);
        g.addTransform (juce::AffineTransform::scale (zoom));
        // Passing false keeps the component's own alpha level when it paints.
        component.paintEntireComponent (g, false);
        g.restoreState();
        ++row;
    }

    void save (const juce::String& name) { matrixtest::saveImage (image, name, Palette::bgGround); }

    juce::Image image;

private:
    int height;
    float zoom;
    int row = 0;
};

// Paints the chip alone and returns the colour at the centre of its dot.
juce::Colour dotCentreColour (SourceChip& chip)
{
    juce::Image image (juce::Image::ARGB, chip.getWidth(), chip.getHeight(), true);
    {
        // The Graphics lives in its own block so it is destroyed, and the drawing finished, before
        // the pixel is read.
        juce::Graphics g (image);
        chip.paintEntireComponent (g, false);
    }
    // The sample point is fixed at x = 13 and half the chip's height. The check relies on the
    // chip's dot being drawn there.
    return image.getPixelAt (8 + 5, chip.getHeight() / 2);
}

struct DarkThemeAfterwards
{
    // The destructor runs even when an ASSERT ends the test early, so later tests again start with
    // the dark theme.
    ~DarkThemeAfterwards() { kestrix::ui::theme::applyBuiltInTheme ("dark"); }
};

// A chip that stands in for the hovered or pressed state without a real mouse.
void hover (SourceChip& chip)
{
    chip.mouseEnter (matrixtest::mouseAt (chip, {}));
}
void press (SourceChip& chip)
{
    // Entering first gives the chip hover and then press, the order a real mouse would produce.
    hover (chip);
    chip.mouseDown (matrixtest::mouseAt (chip, { 20.0f, 20.0f }));
}
} // namespace

TEST (MatrixPaint, SourceChipInEachState)
{
    struct Row
    {
        const char* name;
        const char* id;
        const char* label;
        // Each row's prepare puts a freshly built chip into its state just before it is painted.
        std::function<void (SourceChip&)> prepare;
    };
    const Row rows[] = {
        { "normal", "lfo1", "LFO 1", [] (auto&) {} },
        { "dimmed (off)", "off", "OFF", [] (auto& c)
          { c.setDimmed (true); } },
        { "hovered", "lfo1", "LFO 1", [] (auto& c)
          { hover (c); } },
        { "pressed", "lfo1", "LFO 1", [] (auto& c)
          { press (c); } },
        { "disabled", "lfo1", "LFO 1", [] (auto& c)
          { c.setEnabled (false); } },
        { "not draggable", "dcw2Env", "DCW 2", [] (auto& c)
          { c.setDraggable (false); } },
        { "row chip velocity", "velocity", "VEL", [] (auto& c)
          { c.setDraggable (false); } },
        { "unknown id", "somethingElse", "???", [] (auto&) {} },
        { "long label", "smoothRandom", "Smooth random source", [] (auto&) {} },
        { "narrow (60 px)", "modwheel", "MWHL", [] (auto& c)
          { c.setSize (60, 44); } },
    };

    Sheet sheet (44, 156, (int) std::size (rows), 2.0f);
    for (const auto& row : rows)
    {
        SourceChip chip (row.id, row.label);
        row.prepare (chip);
        // The chip is a loop local, so it is painted into the sheet at once and only its image
        // outlives the iteration.
        sheet.add (row.name, chip);
    }

    // Keyboard focus needs a window under a window manager; the focused surface itself is the
    // control surface's own, painted in its tests.
    sheet.save ("source_chip_states");

    SourceChip unknown ("somethingElse", "???");
    // An id the chip does not know should fall back to the primary accent colour for its dot.
    EXPECT_EQ (dotCentreColour (unknown), Palette::accentPrimary);
}

TEST (MatrixPaint, SourceChipDotFollowsTheThemeAtPaintTime)
{
    DarkThemeAfterwards restore;
    kestrix::ui::theme::applyBuiltInTheme ("dark");
    // Both chips are built once under the dark theme. Repainting them after each switch, against
    // Palette values read after the switch, shows the dot colour is taken at paint time.
    SourceChip lfo ("lfo1", "LFO 1");
    SourceChip dcw ("dcw2Env", "DCW 2");

    for (const auto* themeId : { "dark", "ambrelEraDay" })
    {
        SCOPED_TRACE (themeId);
        // applyBuiltInTheme returns whether the theme was applied, and the ASSERT stops the loop
        // if it was not.
        ASSERT_TRUE (kestrix::ui::theme::applyBuiltInTheme (themeId));
        EXPECT_EQ (dotCentreColour (lfo), Palette::sourceLfo1);
        EXPECT_EQ (dotCentreColour (dcw), Palette::sourceDcw2);

        Sheet sheet (44, 156, 2, 2.0f);
        sheet.add ("lfo1", lfo);
        sheet.add ("dcw2Env", dcw);
        sheet.save (juce::String ("source_chip_dot_") + themeId);
    }
}

TEST (MatrixPaint, PanelEnableButtonStates)
{
    KestrixAudioProcessor processor;
    // crushEnable at 1 and delayEnable at 0 give the on and off looks the rows name.
    matrixtest::setPlain (processor, "crushEnable", 1.0f);
    matrixtest::setPlain (processor, "delayEnable", 0.0f);

    struct Row
    {
        const char* name;
        const char* id;
        bool over;
        bool down;
        bool enabled;
    };
    const Row rows[] = {
        { "on", "crushEnable", false, false, true },
        { "off", "delayEnable", false, false, true },
        { "on, hovered", "crushEnable", true, false, true },
        { "off, hovered", "delayEnable", true, false, true },
        { "off, pressed", "delayEnable", true, true, true },
        { "on, disabled", "crushEnable", false, false, false },
        { "off, disabled", "delayEnable", false, false, false },
    };

    Sheet sheet (22, 36, (int) std::size (rows), 3.0f);
    for (const auto& row : rows)
    {
        PanelEnableButton chip (processor.parameters, row.id, "Enable", "Enable it.");
        chip.setEnabled (row.enabled);
        // Down takes priority over over, so "off, pressed", with both flags set, paints the
        // pressed state.
        chip.setState (row.down ? juce::Button::buttonDown : (row.over ? juce::Button::buttonOver : juce::Button::buttonNormal));
        sheet.add (row.name, chip);
    }
    sheet.save ("panel_enable_button_states");
}

TEST (MatrixPaint, KnobAtLiveModulationPositions)
{
    KestrixAudioProcessor processor;
    matrixtest::setSlots (processor, { { 5, 1, 0.35f } });
    matrixtest::setPlain (processor, "filterCutoff", 800.0f);
    matrixtest::setPlain (processor, "filterReso", 0.6f);

    const std::pair<const char*, float> rows[] = {
        { "live -1.2 (start)", -1.2f },
        { "live -0.5", -0.5f },
        { "live 0 (centre)", 0.0f },
        { "live +0.4", 0.4f },
        { "live +1 (end)", 1.0f },
    };

    // The two extra rows hold the unrouted resonance knob, once plain and once with MIDI learn
    // armed.
    Sheet sheet (100, 96, (int) std::size (rows) + 2, 2.0f);
    for (const auto& [name, live] : rows)
    {
        auto knob = matrixtest::makeKnob (processor, "filterCutoff");
        knob->setCaption ("CUTOFF");
        kestrix::ui::matrix::wireKnob (*knob, processor, "filterCutoff", 1);
        // The braces fill only slot 1's live amount. The position ignores the slot's 0.35 amount
        // and the 800 cutoff: -1.2 gives -0.1, clamped to 0, and +0.4 gives 0.7.
        kestrix::ui::matrix::refreshKnobModulation (processor, { live });
        EXPECT_NEAR (knob->getModulationPosition(), juce::jlimit (0.0, 1.0, live * 0.5 + 0.5), 1.0e-6);
        sheet.add (name, *knob);
    }

    auto unrouted = matrixtest::makeKnob (processor, "filterReso");
    unrouted->setCaption ("RESO");
    // No slot set above routes into destination 14, so this knob is painted as the not-routed
    // case.
    kestrix::ui::matrix::wireKnob (*unrouted, processor, "filterReso", 14);
    kestrix::ui::matrix::refreshKnobModulation (processor, {});
    sheet.add ("not routed", *unrouted);

    unrouted->handleMenuResult (dovrel::widgets::Knob::midiLearnItem);
    EXPECT_TRUE (unrouted->isMidiLearnArmed());
    sheet.add ("learn armed", *unrouted);
    // Disarms the learning started by the menu item, so nothing is left pending before the sheet
    // is saved.
    processor.cancelMidiLearn();
    sheet.save ("knob_live_modulation");
}
