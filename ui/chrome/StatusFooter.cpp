/*
 * Draws and drives the editor's bottom bar: three chips whose open state the footer keeps itself,
 * four macro cells, and three readout blocks. A press on a macro cell starts a drag. updateMacro
 * turns the pointer's x into values and reports them with Begin and Drag. endMacroDrag closes the
 * drag with one End, whether it comes from a release, a new press, hiding, leaving the window or
 * destruction. The MacroKeys children sit over the cells for keyboard focus only and route arrow
 * keys to stepMacro. Setters skip repeats and repaint only the block they change, and the chip
 * setters never call back, so the editor can push state without looping.
 */
#include "ui/chrome/StatusFooter.h"

#include "ui/primitives/Surfaces.h"
#include "ui/primitives/Typography.h"
#include "ui/theme/Palette.h"
#include "widgets/ValueRules.h"

#include <cmath>

namespace kestrix::ui::widgets
{
namespace
{
using namespace primitives::canonical;
using theme::Palette;

// Fixed layout for the default 1284 by 56 footer. The chips sit at x 0, 104 and 208, 96 wide with
// 8 between them. Macro cells start at 324 and step 52, so cells of 44 leave 8 between them and
// the last one ends at 524.
constexpr int chipWidth = 96;
constexpr int chipHeight = 44;
constexpr int firstMacroX = 324;
constexpr int macroPitch = 52;
constexpr float macroDiscDiameter = 40.0f;
constexpr float macroArcRadius = 20.0f;
// The arcs span 0.78 pi either side of twelve o'clock.
constexpr float macroArcStart = -0.78f * juce::MathConstants<float>::pi;
// A full value sweeps the whole span and ends at 0.78 pi on the right; a value of 0.5 ends at
// twelve o'clock (start plus 0.78 pi).
constexpr float macroArcSpan = 1.56f * juce::MathConstants<float>::pi;
constexpr float cpuWarnPercent = 70.0f;
// Role numbers given to drawRoleText and fontForRole, one for captions and one for values.
constexpr int captionRole = 7;
constexpr int valueRole = 2;

// An open arc of the macro ring's radius between two angles in radians, which juce::Path measures
// clockwise from twelve o'clock.
juce::Path arc (juce::Point<float> centre, float from, float to)
{
    juce::Path path;
    path.addCentredArc (centre.x, centre.y, macroArcRadius, macroArcRadius, 0.0f, from, to, true);
    return path;
}

// Between the load and the rate: " · ".
juce::String readoutSeparator()
{
    // Built from UTF-8 bytes so the non-ASCII middle character comes out the same whatever the
    // compiler's source encoding.
    return juce::String::fromUTF8 (" \xc2\xb7 ");
}

// The three readout blocks, each repainted alone when its value changes.
juce::Rectangle<int> voiceBlock (int height)
{
    // Each block starts 6 pixels right of a divider that paint draws at k * 108 - 6: 750 before
    // voice and 966 before audio. The status block ends at 1284, the default width.
    return { 756, 0, 204, height };
}

juce::Rectangle<int> audioBlock (int height)
{
    return { 972, 0, 204, height };
}

juce::Rectangle<int> statusBlock (int height)
{
    return { 1188, 0, 96, height };
}

// Draws a caption over a value inside the block, inset 6 at top and bottom. At height 56 the area
// is 44 tall: the caption takes its top 22 and the value the rest. A block under 12 tall collapses
// to zero height instead of going negative.
void paintBlock (juce::Graphics& g, juce::Rectangle<int> block, const juce::String& caption, const juce::String& value, juce::Colour valueColour, juce::Justification justification)
{
    auto area = juce::Rectangle<int> (block.getX(), block.getY() + 6, block.getWidth(), juce::jmax (0, block.getHeight() - 12));
    const auto captionArea = area.removeFromTop (juce::jmin (area.getHeight(), 22));
    drawRoleText (g, captionRole, caption, captionArea, Palette::textTertiary, justification);
    drawRoleText (g, valueRole, value, area, valueColour, justification);
}
} // namespace

StatusFooter::FooterButton::FooterButton (const juce::String& chipText)
    : LabeledChipButton (chipText, 7, variant::statusChip)
{
    // toggleChip flips the state itself, so the button's own click toggle stays off and a click
    // never changes the state twice.
    setClickingTogglesState (false);
    setTitle (chipText);
}

StatusFooter::MacroKeys::MacroKeys (StatusFooter& footerToStep, int macroIndex)
    : footer (footerToStep)
    , index (macroIndex)
{
    setWantsKeyboardFocus (true);
    // Clicks pass through to the footer so its mouseDown finds the cell and starts the drag; this
    // child only takes focus and keys.
    setInterceptsMouseClicks (false, false);
    setTitle (macroCaption (macroIndex));
}

bool StatusFooter::MacroKeys::keyPressed (const juce::KeyPress& key)
{
    // Up and right raise the value, down and left lower it. With any modifier held the key is
    // refused, so it can still reach shortcuts elsewhere.
    const auto code = key.getKeyCode();
    const auto up = code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey;
    const auto down = code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey;
    if (key.getModifiers().isAnyModifierKeyDown() || (!up && !down))
        return false;

    footer.stepMacro (index, up ? keyStep : -keyStep);
    return true;
}

void StatusFooter::MacroKeys::paint (juce::Graphics& g)
{
    // Only the focused cell draws a ring; the two focus handlers below repaint so the ring appears
    // and goes with focus.
    if (!hasKeyboardFocus (false))
        return;

    g.setColour (Palette::borderFocus);
    g.drawEllipse (getLocalBounds().toFloat().reduced (1.0f), 2.0f);
}

void StatusFooter::MacroKeys::focusGained (FocusChangeType)
{
    repaint();
}

void StatusFooter::MacroKeys::focusLost (FocusChangeType)
{
    repaint();
}

StatusFooter::StatusFooter()
{
    for (auto* chip : { &matrixButton, &playButton, &fxButton })
        addAndMakeVisible (chip);

    for (int index = 0; index < numMacros; ++index)
    {
        macroKeys[(size_t) index] = std::make_unique<MacroKeys> (*this, index);
        addAndMakeVisible (*macroKeys[(size_t) index]);
    }

    matrixButton.onClick = [this]
    { toggleChip (matrixOpen, matrixButton, onMatrixToggle); };
    playButton.onClick = [this]
    { toggleChip (playOpen, playButton, onPlayToggle); };
    fxButton.onClick = [this]
    { toggleChip (fxOpen, fxButton, onFxToggle); };

    // setSize comes last because it calls resized, which sets the bounds of every macroKeys entry
    // and needs them built.
    setSize (defaultWidth, defaultHeight);
}

StatusFooter::StatusFooter (juce::AudioProcessorValueTreeState&)
    : StatusFooter()
{
}

StatusFooter::~StatusFooter()
{
    // An open drag sends its End while the handler is still set, so the receiver is not left with
    // a gesture that never closes.
    endMacroDrag();
}

void StatusFooter::toggleChip (bool& flag, FooterButton& chip, const std::function<void()>& callback)
{
    // Flips the kept flag and mirrors it on the chip without a notification, so onClick does not
    // fire again, and only then tells the editor.
    flag = !flag;
    chip.setToggleState (flag, juce::dontSendNotification);
    repaint();
    if (callback)
        callback();
}

void StatusFooter::setMatrixOpen (bool isOpen)
{
    // State pushed from the editor: no callback runs, and a repeat of the current value changes
    // nothing.
    if (isOpen == matrixOpen)
        return;
    matrixOpen = isOpen;
    matrixButton.setToggleState (isOpen, juce::dontSendNotification);
    repaint();
}

void StatusFooter::setPlayOpen (bool isOpen)
{
    if (isOpen == playOpen)
        return;
    playOpen = isOpen;
    playButton.setToggleState (isOpen, juce::dontSendNotification);
    repaint();
}

void StatusFooter::setFxOpen (bool isOpen)
{
    if (isOpen == fxOpen)
        return;
    fxOpen = isOpen;
    fxButton.setToggleState (isOpen, juce::dontSendNotification);
    repaint();
}

void StatusFooter::setCpuPercent (float percent)
{
    // Non-finite values are dropped, and a value approximately equal to the stored one skips the
    // repaint; only the audio block is redrawn.
    if (!std::isfinite (percent) || dovrel::widgets::approximatelyEqual (percent, cpuPercent))
        return;
    cpuPercent = percent;
    repaint (audioBlock (getHeight()));
}

void StatusFooter::setSampleRate (double rate)
{
    if (!std::isfinite (rate) || dovrel::widgets::approximatelyEqual (rate, sampleRate))
        return;
    sampleRate = rate;
    repaint (audioBlock (getHeight()));
}

void StatusFooter::setAudioRunning (bool isRunning)
{
    if (isRunning == audioRunning)
        return;
    audioRunning = isRunning;
    repaint (audioBlock (getHeight()));
}

juce::String StatusFooter::getAudioText() const
{
    if (!audioRunning)
        return noAudioText;
    // The same pieces that paintAudioBlock joins, without the colours. For example, 72.5 and 44100
    // give "72.5% · 44.1 kHz".
    return cpuText (cpuPercent) + readoutSeparator() + sampleRateText (sampleRate);
}

void StatusFooter::setVoiceText (const juce::String& text)
{
    if (text == voiceText)
        return;
    voiceText = text;
    repaint (voiceBlock (getHeight()));
}

void StatusFooter::setDirty (bool isDirty)
{
    if (isDirty == dirty)
        return;
    dirty = isDirty;
    repaint (statusBlock (getHeight()));
}

float StatusFooter::getMacroValue (int index) const
{
    // An index outside 0 to 3 reads as 0 instead of touching the array.
    return juce::isPositiveAndBelow (index, numMacros) ? macroValues[(size_t) index] : 0.0f;
}

juce::Rectangle<int> StatusFooter::macroCellBounds (int index, int footerHeight)
{
    // Cells are centred vertically: at height 56, y is (56 - 44) / 2 = 6, and a footer shorter
    // than a cell pins them to the top. Index 2 starts at 324 + 104 = 428.
    return { firstMacroX + macroPitch * index, juce::jmax (0, (footerHeight - macroCellSize) / 2), macroCellSize, macroCellSize };
}

juce::String StatusFooter::cpuText (float percent)
{
    // One decimal, so 7.06 shows as "7.1%".
    return juce::String::formatted ("%.1f%%", (double) percent);
}

juce::String StatusFooter::sampleRateText (double rate)
{
    // Whole kilohertz drop the decimal: 48000 gives 48 kHz. 44100 gives 44.1, which is not whole,
    // so it keeps one decimal.
    const auto kilohertz = rate / 1000.0;
    if (dovrel::widgets::approximatelyEqual (kilohertz, (double) std::round (kilohertz)))
        return juce::String ((juce::int64) std::round (kilohertz)) + " kHz";
    return juce::String (kilohertz, 1) + " kHz";
}

juce::String StatusFooter::macroCaption (int index)
{
    static const char* const captions[] { "GRW", "MOT", "WT", "AIR" };
    // An index outside 0 to 3 gives an empty caption.
    return juce::isPositiveAndBelow (index, numMacros) ? captions[index] : "";
}

juce::Colour StatusFooter::macroColour (int index)
{
    // Index 3 and any other value fall through to the default colour.
    switch (index)
    {
        case 0: return Palette::accentEmber;
        case 1: return Palette::accentModRing;
        case 2: return Palette::accentPrimary;
        default: return Palette::accentLive;
    }
}

//==============================================================================
void StatusFooter::mouseDown (const juce::MouseEvent& event)
{
    // A press while a drag is still open (a release that never arrived) closes that one first.
    endMacroDrag();

    // Only a press inside one of the four cells starts a drag; a press anywhere else does nothing
    // here.
    for (int index = 0; index < numMacros; ++index)
    {
        if (macroCellBounds (index, getHeight()).contains (event.getPosition()))
        {
            activeMacro = index;
            // The cut-off closes the drag through endMacroDrag if the footer is hidden or leaves
            // its window before the release arrives. The first value is reported at once as Begin.
            macroDragCutOff = std::make_unique<dovrel::widgets::GestureCutOff> (*this, [this]
                                                                                { endMacroDrag(); });
            updateMacro (event.getPosition(), MacroGesture::Begin);
            return;
        }
    }
}

void StatusFooter::mouseDrag (const juce::MouseEvent& event)
{
    // Drags that follow a press outside the cells are ignored.
    if (activeMacro >= 0)
        updateMacro (event.getPosition(), MacroGesture::Drag);
}

void StatusFooter::mouseUp (const juce::MouseEvent&)
{
    endMacroDrag();
}

void StatusFooter::endMacroDrag()
{
    if (activeMacro < 0)
        return;

    // activeMacro is cleared and the cut-off dropped before the report, so a handler that ends the
    // drag again, or causes a hide, finds nothing open and no second End goes out. The whole
    // footer repaints because the active cell's disc is drawn more opaque.
    const auto index = activeMacro;
    activeMacro = -1;
    macroDragCutOff.reset();
    repaint();
    if (onMacroGesture)
        onMacroGesture (index, macroValues[(size_t) index], MacroGesture::End);
}

void StatusFooter::visibilityChanged()
{
    // Once the footer is hidden no release would reach it, so the drag ends here with End.
    if (!isVisible())
        endMacroDrag();
}

void StatusFooter::parentHierarchyChanged()
{
    // Leaving a showing window, or a parent being hidden, ends the drag in the same way.
    if (!isShowing())
        endMacroDrag();
}

void StatusFooter::updateMacro (juce::Point<int> position, MacroGesture gesture)
{
    const auto cell = macroCellBounds (activeMacro, getHeight());
    // Only x counts: the value is the distance from the cell's left edge over its 44-pixel width,
    // clamped to 0 to 1. On cell 0, x 346 gives 22 / 44 = 0.5, and the pointer may leave the cell
    // without losing the drag.
    const auto value = juce::jlimit (0.0f, 1.0f, (float) (position.x - cell.getX()) / (float) macroCellSize);
    macroValues[(size_t) activeMacro] = value;
    repaint (cell);
    if (onMacroGesture)
        onMacroGesture (activeMacro, value, gesture);
}

void StatusFooter::stepMacro (int index, float delta)
{
    // Keys are ignored while a mouse drag is open, so the two gestures never interleave.
    if (activeMacro >= 0)
        return;

    const auto value = juce::jlimit (0.0f, 1.0f, macroValues[(size_t) index] + delta);
    // At a limit the step clamps back to the same value and nothing is reported: at 1.0, another
    // up key stays at 1.0.
    if (dovrel::widgets::approximatelyEqual (value, macroValues[(size_t) index]))
        return;

    macroValues[(size_t) index] = value;
    repaint (macroCellBounds (index, getHeight()));

    // The handler is tested again before End because the Begin report may have replaced or cleared
    // it.
    if (onMacroGesture)
        onMacroGesture (index, value, MacroGesture::Begin);
    if (onMacroGesture)
        onMacroGesture (index, value, MacroGesture::End);
}

//==============================================================================
void StatusFooter::resized()
{
    // Chips are centred vertically; the macro key children get the same squares the mouse uses.
    const auto y = (getHeight() - chipHeight) / 2;
    matrixButton.setBounds (0, y, chipWidth, chipHeight);
    playButton.setBounds (104, y, chipWidth, chipHeight);
    fxButton.setBounds (208, y, chipWidth, chipHeight);

    for (int index = 0; index < numMacros; ++index)
        macroKeys[(size_t) index]->setBounds (macroCellBounds (index, getHeight()));
}

void StatusFooter::paint (juce::Graphics& g)
{
    g.setColour (Palette::borderHair);
    g.fillRect (0, 0, getWidth(), 1);
    // Dividers at 318, 750 and 966 fall between the chips and the macros, before the voice block
    // and before the audio block.
    for (const auto k : { 3, 7, 9 })
        g.fillRect (k * 108 - 6, 8, 1, juce::jmax (0, getHeight() - 16));

    for (int index = 0; index < numMacros; ++index)
        paintMacroCell (g, index);

    paintBlock (g, voiceBlock (getHeight()), "VOICE", voiceText, Palette::textSecondary, juce::Justification::centredLeft);
    paintAudioBlock (g);
    paintBlock (g, statusBlock (getHeight()), "STATUS", dirty ? "DIRTY" : "READY", dirty ? Palette::semanticWarn : Palette::textTertiary, juce::Justification::centredRight);
}

void StatusFooter::paintMacroCell (juce::Graphics& g, int index) const
{
    const auto cell = macroCellBounds (index, getHeight());
    const auto centre = cell.toFloat().getCentre();
    const auto active = index == activeMacro;
    const auto value = macroValues[(size_t) index];

    // The disc under the cell being dragged is drawn more opaque.
    g.setColour (Palette::bgSurface2.withAlpha (active ? 0.9f : 0.62f));
    g.fillEllipse (juce::Rectangle<float> (macroDiscDiameter, macroDiscDiameter).withCentre (centre));

    g.setColour (Palette::borderHair);
    // The track is drawn first, then the value arc over it from the same start; a value of 0 draws
    // no value arc.
    g.strokePath (arc (centre, macroArcStart, -macroArcStart), juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    if (value > 0.0f)
    {
        g.setColour (macroColour (index));
        g.strokePath (arc (centre, macroArcStart, macroArcStart + value * macroArcSpan), juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    g.setFont (fontForRole (captionRole));
    g.setColour (Palette::textSecondary);
    g.drawText (macroCaption (index).toUpperCase(), cell, juce::Justification::centred, false);
}

void StatusFooter::paintAudioBlock (juce::Graphics& g) const
{
    const auto block = audioBlock (getHeight());
    const auto x = block.getX();
    const auto width = block.getWidth();
    // The same split as paintBlock: the caption is at most 22 tall, and the value line gets what
    // is left after the 6-pixel insets.
    const auto captionHeight = juce::jmax (0, juce::jmin (getHeight() - 12, 22));
    drawRoleText (g, captionRole, "AUDIO", { x, 6, width, captionHeight }, Palette::textTertiary, juce::Justification::centredRight);

    const auto lineArea = juce::Rectangle<int> (x, 6 + captionHeight, width, juce::jmax (0, getHeight() - 12 - captionHeight));
    const auto font = fontForRole (valueRole);

    // One attributed line lets the load, separator and rate keep their own colours yet align right
    // as a unit; with no wrapping it stays on one line.
    juce::AttributedString line;
    line.setJustification (juce::Justification::centredRight);
    line.setWordWrap (juce::AttributedString::none);

    if (!audioRunning)
    {
        line.append (noAudioText, font, Palette::semanticWarn);
        line.draw (g, lineArea.toFloat());
        return;
    }

    // The load turns to the warning colour from 70 percent.
    line.append (cpuText (cpuPercent), font, isCpuWarning (cpuPercent) ? Palette::semanticWarn : Palette::textSecondary);
    line.append (readoutSeparator(), font, Palette::textTertiary);
    line.append (sampleRateText (sampleRate), font, Palette::textSecondary);
    line.draw (g, lineArea.toFloat());
}

} // namespace kestrix::ui::widgets
