/*
 * Implements the rotary knob as a slider whose mouse handling splits each press between the
 * slider's own drag, the modulation-ring drag, the context menu and Alt-click reset;
 * sliderOwnsPress keeps later drag and up events away from the slider when it never saw the press.
 * Flags track the open slider and ring gestures, and one GestureCutOff watcher lives while either
 * is open, so a hidden or removed knob still ends them. A 30 Hz timer runs only while MIDI learn
 * is armed or a flash shows, driving the pulse and the flash expiry. Painting takes every size
 * from dialGeometry, scaled from the size's metrics.
 */
#include "widgets/Knob.h"

#include "widgets/Hooks.h"
#include "widgets/ModulationSource.h"
#include "widgets/TextRoles.h"
#include "widgets/ValueRules.h"

#include <cmath>

namespace dovrel::widgets
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
constexpr float kStartAngle = 1.25f * pi; // 7:30, clockwise from 12 o'clock
constexpr float kEndAngle = 2.75f * pi;   // 4:30
constexpr float kTopAngle = 2.0f * pi;    // 12 o'clock, where bipolar arcs start
// A sweep of 1.5 pi radians puts the top angle exactly halfway: proportion 0.5 maps to 1.25 pi +
// 0.75 pi = 2 pi.
constexpr float kSweep = kEndAngle - kStartAngle;

// At 30 ticks a second, with the phase advancing 1/30 per tick, the MIDI-learn pulse completes one
// cycle per second.
constexpr int kTimerHz = 30;
constexpr juce::uint32 kFlashMilliseconds = 1000;
constexpr float kRingGrabDistance = 5.0f;
// Ring drag steps per vertical pixel: crossing the whole -1 to 1 amount span takes 200 px normally
// and 800 px with Shift.
constexpr float kRingStepPerPixel = 0.01f;
constexpr float kFineRingStepPerPixel = 0.0025f;
// Shift narrows the snap-to-zero window to a fifth, so the default half width of 0.5 becomes 0.1.
constexpr double kShiftSnapDivisor = 5.0;
constexpr int kTextRowHeight = 22;
constexpr float kDotDiameter = 4.0f;
constexpr float kPointerRadiusOfArcDiameter = 0.31f;

juce::Rectangle<float> circle (juce::Point<float> centre, float diameter)
{
    // A square of the given diameter centred on the point, used for ellipse fills and strokes.
    return juce::Rectangle<float> (diameter, diameter).withCentre (centre);
}

void strokeArc (juce::Graphics& g, juce::Point<float> centre, float radius, float fromAngle, float toAngle,
                float thickness)
{
    juce::Path arc;
    // Butt caps make the stroke stop at the two angles instead of running past them.
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, fromAngle, toAngle, true);
    g.strokePath (arc, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

// A point at this angle (clockwise from 12 o'clock) and distance from the centre.
juce::Point<float> pointAt (juce::Point<float> centre, float radius, float angle)
{
    // Shifts to the convention of cos and sin, which count from 3 o'clock; with y growing
    // downward, angle 0 gives (cx, cy - r), straight up.
    const auto fromThreeOClock = angle - 0.5f * pi;
    return { centre.x + radius * std::cos (fromThreeOClock), centre.y + radius * std::sin (fromThreeOClock) };
}
} // namespace

Knob::Knob (int knobSize, bool isBipolar, bool isModulated)
    : size (knobSize)
    , bipolar (isBipolar)
    , modulated (isModulated)
    , valueFormatter (twoDecimalText)
{
    // Vertical and horizontal drags both turn the dial; there is no slider text box because paint
    // draws the caption and value itself.
    setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setRotaryParameters (kStartAngle, kEndAngle, true);
    // The range an unbound knob keeps.
    setRange (0.0, 1.0);
    keepAbsoluteDrag();
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);

    // The component starts at its size's full metrics; dialGeometry scales the dial down if a
    // layout makes it smaller.
    const auto metrics = knobMetrics (size);
    setSize (metrics.width, metrics.height);
}

// A knob that goes mid-drag (its editor closing) ends the host's gesture while its attachment and
// hooks still exist.
Knob::~Knob()
{
    endPressAsItStands();
}

void Knob::attachToParameter (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId)
{
    // The old binding goes first, so an unknown id leaves the knob with no binding rather than the
    // previous one.
    attachment.reset();

    // An unknown id leaves the knob unbound rather than dereferencing a missing parameter.
    if (state.getParameter (parameterId) != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameterId, *this);
}

Knob::DialGeometry Knob::dialGeometry() const noexcept
{
    const auto metrics = knobMetrics (size);
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // The dial box shrinks to the component's smaller side but never grows: a standard knob (box
    // 48) made 40 px wide gets side 40 and scale 40/48, turning its 40 px arc into about 33 px.
    const auto side = juce::jmin (w, h, (float) metrics.dialBox);
    const auto scale = side / (float) metrics.dialBox;

    // The centre lies halfway across and halfway down the dial box, so the dial hugs the top of
    // the component.
    return { side, { w / 2.0f, side / 2.0f }, metrics.arcDiameter * scale, metrics.bodyDiameter * scale, metrics.ringDiameter * scale };
}

bool Knob::isOnRing (juce::Point<float> position) const noexcept
{
    const auto dial = dialGeometry();
    // The distance is compared with the ring's radius on both sides: with a 46 px ring, points 18
    // to 28 px from the centre count.
    return std::abs (position.getDistanceFrom (dial.centre) - dial.ringDiameter / 2.0f) <= kRingGrabDistance;
}

bool Knob::canDragRing() const noexcept
{
    // The begin and end hooks are optional because they go through callIfSet; reading and writing
    // the amount are required.
    return modulated && getModulationAmount != nullptr && setModulationAmount != nullptr;
}

// The framework lets Ctrl, Alt or Cmd switch a slider into velocity-sensitive dragging; the knob
// always turns with the absolute drag (250 px for the full range).
void Knob::keepAbsoluteDrag()
{
    setVelocityBasedMode (false);
    setVelocityModeParameters (1.0, 1, 0.0, false);
}

void Knob::mouseDown (const juce::MouseEvent& event)
{
    // Cleared first so that a press taken by the menu, the reset or the ring keeps its later drags
    // and mouse-up away from the slider.
    sliderOwnsPress = false;

    // Order decides overlapping cases: a popup-menu click wins over Alt, and an Alt-click reset
    // wins over grabbing the ring.
    if (event.mods.isPopupMenu())
        showContextMenu();
    else if (event.mods.isAltDown())
        resetToDefault();
    else if (canDragRing() && isOnRing (event.position))
        startRingDrag (event);
    else
        forwardPressToSlider (event);
}

void Knob::startRingDrag (const juce::MouseEvent& event)
{
    // The starting amount is clamped so a hook returning a value outside -1 to 1 does not offset
    // the whole drag.
    ringStartAmount = clampToRange (getModulationAmount(), -1.0f, 1.0f);
    ringStartY = event.y;
    ringDragging = true;
    callIfSet (beginAmountGesture);
    // The ring gesture is already open by the time the watcher can fire and end it.
    watchForCutOff();
    repaint();
}

// One watcher for the press, whichever of its gestures (the ring's, the dial's, or a reset's
// inside it) opened first.
void Knob::watchForCutOff()
{
    if (cutOff == nullptr)
        cutOff = std::make_unique<GestureCutOff> (*this, [this]
                                                  { endPressAsItStands(); });
}

void Knob::stopWatchingWhenIdle()
{
    // The watcher is kept until both the ring and the slider gestures are closed.
    if (!ringDragging && !sliderGestureOpen)
        cutOff.reset();
}

// Ends an open drag of the dial or of the ring where it stands; the rest of that press, if any
// still arrives, does nothing.
void Knob::endPressAsItStands()
{
    // Dropped first; this can run from inside the watcher's own end callback, which is allowed to
    // drop it.
    cutOff.reset();

    // Each flag is cleared before its end call, so the press's later mouse-up finds neither flag
    // set and returns at once.
    if (ringDragging)
    {
        ringDragging = false;
        callIfSet (endAmountGesture);
        repaint();
    }

    if (sliderGestureOpen)
    {
        sliderOwnsPress = false;
        endSliderDrag (*this);
    }
}

void Knob::forwardPressToSlider (const juce::MouseEvent& event)
{
    // Shift is recorded for snapValue, which the slider calls mid-drag without an event to read it
    // from.
    shiftHeld = event.mods.isShiftDown();
    sliderOwnsPress = true;
    // Reapplied on every forwarded press and drag, so modifiers held on that event cannot switch
    // the mode.
    keepAbsoluteDrag();
    juce::Slider::mouseDown (event);
}

void Knob::mouseDrag (const juce::MouseEvent& event)
{
    if (ringDragging)
    {
        const auto step = event.mods.isShiftDown() ? kFineRingStepPerPixel : kRingStepPerPixel;
        // Dragging up raises the amount, measured from the press rather than accumulated: 50 px up
        // adds 0.5, or 0.125 with Shift, then the result is clamped to -1 to 1.
        const auto amount = clampToRange (ringStartAmount + (float) (ringStartY - event.y) * step, -1.0f, 1.0f);
        callIfSet (setModulationAmount, amount);
        repaint();
        return;
    }

    // A drag whose press the slider never saw (menu, reset) must not reach it.
    if (!sliderOwnsPress)
        return;

    shiftHeld = event.mods.isShiftDown();
    keepAbsoluteDrag();
    juce::Slider::mouseDrag (event);
}

void Knob::mouseUp (const juce::MouseEvent& event)
{
    if (ringDragging)
    {
        ringDragging = false;
        // The flag is cleared before the idle check so the watcher goes unless a slider gesture is
        // still open.
        stopWatchingWhenIdle();
        callIfSet (endAmountGesture);
        repaint();
        return;
    }

    if (!sliderOwnsPress)
        return;

    sliderOwnsPress = false;
    juce::Slider::mouseUp (event);
}

void Knob::mouseDoubleClick (const juce::MouseEvent&)
{
    resetToDefault();
}

void Knob::resetToDefault()
{
    setValueAsGesture (getDoubleClickReturnValue());
}

// A value the user sets outside a drag (reset, paste) reaches the host as one gesture of its
// own; inside an open drag (a double click falls within its second press) it joins that
// gesture, so gestures never nest.
void Knob::setValueAsGesture (double newValue)
{
    if (sliderGestureOpen)
    {
        // Inside an open drag the value joins the current gesture with no new begin or end.
        setValue (newValue, juce::sendNotificationSync);
        return;
    }

    // The scoped notification opens a slider drag around the set, so startedDragging and
    // stoppedDragging run, the attachment brackets the change as one gesture, and a watcher lives
    // just for that span.
    const juce::Slider::ScopedDragNotification gesture (*this);
    setValue (newValue, juce::sendNotificationSync);
}

void Knob::startedDragging()
{
    sliderGestureOpen = true;
    watchForCutOff();
}

void Knob::stoppedDragging()
{
    sliderGestureOpen = false;
    stopWatchingWhenIdle();
}

double Knob::snapValue (double attemptedValue, DragMode dragMode)
{
    // Snapping applies only during a drag, only when enabled and only when the range spans zero,
    // so values set in code are never snapped.
    if (dragMode == notDragging || !snapToZero || !(getMinimum() < 0.0 && getMaximum() > 0.0))
        return attemptedValue;

    // With the default 0.5 half width, a dragged value of 0.3 becomes 0, while with Shift held it
    // stays 0.3 because the window is then 0.1.
    const auto window = shiftHeld ? snapHalfWidth / kShiftSnapDivisor : snapHalfWidth;
    return std::abs (attemptedValue) <= window ? 0.0 : attemptedValue;
}

void Knob::setCaption (const juce::String& newCaption)
{
    if (newCaption == caption)
        return;

    caption = newCaption;
    // The caption also becomes the component's accessibility title.
    setTitle (caption);
    repaint();
}

void Knob::setShowValue (bool shouldShowValue)
{
    if (shouldShowValue == showValue)
        return;

    showValue = shouldShowValue;
    repaint();
}

void Knob::setModulated (bool shouldBeModulated)
{
    if (shouldBeModulated == modulated)
        return;

    modulated = shouldBeModulated;
    repaint();
}

void Knob::setValueFormatter (std::function<juce::String (double)> formatter)
{
    valueFormatter = formatter != nullptr ? std::move (formatter) : twoDecimalText;
    repaint();
}

void Knob::setSnapToZero (bool enabled, double halfWidth)
{
    snapToZero = enabled;
    // Zero or negative widths become 0, which snaps only an exact zero.
    snapHalfWidth = halfWidth > 0.0 ? halfWidth : 0.0;
}

void Knob::setModulationPosition (double position)
{
    // Positions are clamped to 0 to 1, and repeated equal positions cost no repaint.
    const auto clamped = clampToRange (position, 0.0, 1.0);
    if (approximatelyEqual (clamped, modulationPosition))
        return;

    modulationPosition = clamped;
    repaint();
}

void Knob::setAcceptsModulationDrops (bool shouldAccept)
{
    acceptsDrops = shouldAccept;
    // Turning drops off also clears any hover, so the halo does not stay lit without a drag exit.
    if (!acceptsDrops)
        dragHover = false;
    repaint();
}

void Knob::setModulationSources (const juce::StringArray& names, std::function<void (int)> onAssign)
{
    sourceNames = names;
    onAssignSource = std::move (onAssign);
}

void Knob::setOnSourceDropped (std::function<bool (int)> hook)
{
    onSourceDropped = std::move (hook);
}

void Knob::setOnMidiLearn (std::function<void()> hook)
{
    onMidiLearn = std::move (hook);
}

void Knob::setOnRevealInMatrix (std::function<void()> hook)
{
    onRevealInMatrix = std::move (hook);
}

void Knob::setExtraMenuItems (std::function<void (juce::PopupMenu&)> hook)
{
    extraMenuItems = std::move (hook);
}

void Knob::setModulationMenuHooks (std::function<juce::String()> describe, std::function<void()> remove)
{
    describeModulation = std::move (describe);
    onRemoveModulation = std::move (remove);
}

void Knob::setModulationAmountHooks (std::function<float()> get, std::function<void()> begin,
                                     std::function<void (float)> set, std::function<void()> end)
{
    getModulationAmount = std::move (get);
    beginAmountGesture = std::move (begin);
    setModulationAmount = std::move (set);
    endAmountGesture = std::move (end);
}

void Knob::setMidiLearnArmed (bool shouldBeArmed)
{
    if (shouldBeArmed == midiLearnArmed)
        return;

    midiLearnArmed = shouldBeArmed;

    if (midiLearnArmed)
    {
        startTimerHz (kTimerHz);
    }
    else if (!flashing)
    {
        stopTimer();
        pulsePhase = 0.0f;
    }

    repaint();
}

void Knob::flash()
{
    flashing = true;
    // The flash ends one second after the latest call, so calling again while flashing extends it.
    flashEnd = juce::Time::getMillisecondCounter() + kFlashMilliseconds;
    startTimerHz (kTimerHz);
    repaint();
}

bool Knob::flashHasExpired() const noexcept
{
    // Signed difference, so the comparison survives the counter wrapping after 49 days.
    return static_cast<juce::int32> (juce::Time::getMillisecondCounter() - flashEnd) >= 0;
}

void Knob::timerCallback()
{
    // The phase wraps back into 0 to 1 for the sine in paintArcs.
    pulsePhase += 1.0f / (float) kTimerHz;
    if (pulsePhase > 1.0f)
        pulsePhase -= 1.0f;

    if (flashing && flashHasExpired())
        flashing = false;

    stopTimerWhenIdle();
    repaint();
}

// Checked on every tick, not only when the flash expires here: a paint may already have
// cleared the flash, and the timer must still stop.
void Knob::stopTimerWhenIdle()
{
    if (!flashing && !midiLearnArmed)
        stopTimer();
}

juce::PopupMenu Knob::buildContextMenu() const
{
    juce::PopupMenu menu;
    const auto description = describeModulation != nullptr ? describeModulation() : juce::String();

    if (!sourceNames.isEmpty() && onAssignSource != nullptr)
    {
        juce::PopupMenu sources;
        // Source item ids run from 101 upward in list order; handleMenuResult turns them back into
        // source numbers.
        for (int i = 0; i < sourceNames.size(); ++i)
            sources.addItem (firstSourceItem + i, sourceNames[i], true, false);

        // With a description the menu opens with it as a header, the source submenu and an
        // optional remove item; without one, only the submenu appears.
        if (description.isNotEmpty())
        {
            menu.addSectionHeader (description);
            menu.addSubMenu ("Modulate from", sources);
            if (onRemoveModulation != nullptr)
                menu.addItem (removeModulationItem, "Remove modulation");
            menu.addSeparator();
        }
        else
        {
            menu.addSubMenu ("Modulate from", sources);
        }
    }

    if (onMidiLearn != nullptr)
        menu.addItem (midiLearnItem, midiLearnArmed ? "Cancel MIDI learn" : "MIDI learn");

    // Reset, copy and paste are present whatever hooks are installed.
    menu.addItem (resetItem, "Reset to default");
    menu.addItem (copyItem, "Copy value");
    menu.addItem (pasteItem, "Paste value");

    if (onRevealInMatrix != nullptr)
    {
        menu.addSeparator();
        menu.addItem (revealItem, "Reveal in matrix");
    }

    if (extraMenuItems != nullptr)
    {
        menu.addSeparator();
        // Owner items whose ids match the knob's own are handled by handleMenuResult as the knob's
        // items.
        extraMenuItems (menu);
    }

    return menu;
}

void Knob::showContextMenu()
{
    buildContextMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                                      [safeThis = juce::Component::SafePointer<Knob> (this)] (int result)
                                      {
                                          if (safeThis != nullptr)
                                              safeThis->handleMenuResult (result);
                                      });
}

void Knob::handleMenuResult (int result)
{
    // Sources are passed counting from 1: item 101 reaches onAssignSource as source 1.
    if (result >= firstSourceItem && result < firstSourceItem + sourceNames.size())
    {
        callIfSet (onAssignSource, result - firstSourceItem + 1);
        // The hook returns nothing, so the knob is marked modulated as soon as it is called.
        setModulated (true);
        return;
    }

    switch (result)
    {
        case midiLearnItem: callIfSet (onMidiLearn); break;
        case resetItem: resetToDefault(); break;
        case copyItem: juce::SystemClipboard::copyTextToClipboard (juce::String (getValue())); break;
        case pasteItem: pasteValueText (juce::SystemClipboard::getTextFromClipboard()); break;
        case revealItem: callIfSet (onRevealInMatrix); break;
        case removeModulationItem:
            callIfSet (onRemoveModulation);
            setModulated (false);
            break;
        // A dismissed menu returns 0 and lands here.
        default: break;
    }
}

void Knob::pasteValueText (const juce::String& text)
{
    // Clamping to this slider's own range keeps a value copied from another control within this
    // knob's limits.
    setValueAsGesture (clampToRange (numberFromText (text), getMinimum(), getMaximum()));
}

bool Knob::isInterestedInDragSource (const SourceDetails& details)
{
    return acceptsDrops && isDroppableSource (modulationSourceIndex (details.description));
}

void Knob::itemDragEnter (const SourceDetails&)
{
    dragHover = true;
    repaint();
}

void Knob::itemDragExit (const SourceDetails&)
{
    dragHover = false;
    repaint();
}

void Knob::itemDropped (const SourceDetails& details)
{
    dragHover = false;
    const auto source = modulationSourceIndex (details.description);

    // Unlike a menu assignment, a drop marks the knob modulated only when the hook accepts it.
    if (onSourceDropped != nullptr && isDroppableSource (source) && onSourceDropped (source))
        modulated = true;

    repaint();
}

void Knob::paint (juce::Graphics& g)
{
    // The flash is cleared here as well as in the timer, so a paint after expiry never shows a
    // stale halo.
    if (flashing && flashHasExpired())
        flashing = false;

    const auto dial = dialGeometry();
    // valueToProportionOfLength honours any skew of the range; proportion 0.5 maps to 1.25 pi +
    // 0.5 × 1.5 pi = 2 pi, straight up.
    const auto valueAngle = (float) valueToProportionOfLength (getValue()) * kSweep + kStartAngle;
    // Layers paint back to front, so the pointer dot lands on top of the arcs and the text last.
    paintHalo (g, dial);
    paintBody (g, dial);
    paintArcs (g, dial, valueAngle);
    paintModulation (g, dial);
    paintPointer (g, dial, valueAngle);
    paintTexts (g, dial);
}

void Knob::paintHalo (juce::Graphics& g, const DialGeometry& dial) const
{
    if (!(dragHover || modulated || flashing))
        return;

    // A hover or flash draws at full alpha, a plain modulated halo at 0.72.
    const auto strong = dragHover || flashing;
    g.setColour (Theme::current().colour (ColourToken::accentModRing).withMultipliedAlpha (strong ? 1.0f : 0.72f));
    g.drawEllipse (circle (dial.centre, dial.ringDiameter), dragHover ? 1.5f : 1.25f);
}

void Knob::paintBody (juce::Graphics& g, const DialGeometry& dial) const
{
    const auto& theme = Theme::current();
    const auto pressed = isMouseButtonDown();
    const auto body = theme.colour (ColourToken::surfaceOverlay).brighter (isMouseOver() || ringDragging ? 0.08f : 0.02f);
    const auto edge = body.darker (pressed ? 0.62f : 0.48f);
    const auto bodyCircle = circle (dial.centre, dial.bodyDiameter);

    // The shadow, one pixel lower and one pixel larger on each side, is left out while pressed so
    // the body looks pushed in.
    if (!pressed)
    {
        g.setColour (juce::Colours::black.withAlpha (0.24f));
        g.fillEllipse (bodyCircle.translated (0.0f, 1.0f).expanded (1.0f));
    }

    g.setColour (body);
    g.fillEllipse (bodyCircle);
    g.setColour (edge.withMultipliedAlpha (0.72f));
    g.drawEllipse (bodyCircle.reduced (0.5f), 1.0f);

    if (hasKeyboardFocus (false))
    {
        g.setColour (theme.colour (ColourToken::borderFocus));
        // The focus ring sits 2 px wider than the modulation ring so both stay visible.
        g.drawEllipse (circle (dial.centre, dial.ringDiameter + 2.0f), 2.0f);
    }
}

void Knob::paintArcs (juce::Graphics& g, const DialGeometry& dial, float angle) const
{
    const auto& theme = Theme::current();
    const auto radius = dial.arcDiameter / 2.0f;

    g.setColour (theme.colour (ColourToken::borderSubtle));
    strokeArc (g, dial.centre, radius, kStartAngle, kEndAngle, 2.0f);

    auto valueColour = theme.colour (ColourToken::accentPrimary);
    if (midiLearnArmed)
    {
        // Maps the sine from -1..1 to 0..1 and then to 0.5..1, so the value arc pulses between
        // half and full alpha without vanishing.
        const auto pulse = (std::sin (2.0f * pi * pulsePhase) * 0.5f + 0.5f) * 0.5f + 0.5f;
        valueColour = valueColour.withMultipliedAlpha (pulse);
    }

    g.setColour (valueColour);
    if (bipolar)
        strokeArc (g, dial.centre, radius, juce::jmin (angle, kTopAngle), juce::jmax (angle, kTopAngle), 3.0f);
    else
        strokeArc (g, dial.centre, radius, kStartAngle, angle, 3.0f);
}

void Knob::paintModulation (juce::Graphics& g, const DialGeometry& dial) const
{
    if (!modulated)
        return;

    const auto ringColour = Theme::current().colour (ColourToken::accentModRing);
    const auto radius = dial.ringDiameter / 2.0f;

    if (getModulationAmount != nullptr)
    {
        const auto amount = clampToRange (getModulationAmount(), -1.0f, 1.0f);
        // Amount -1 maps to the start angle, 0 to the top and 1 to the end, so a zero amount
        // leaves an empty arc at the top.
        const auto amountAngle = (amount + 1.0f) * 0.5f * kSweep + kStartAngle;
        g.setColour (ringColour.withMultipliedAlpha (ringDragging ? 1.0f : 0.72f));
        strokeArc (g, dial.centre, radius, juce::jmin (amountAngle, kTopAngle), juce::jmax (amountAngle, kTopAngle),
                   ringDragging ? 2.25f : 1.75f);
    }

    // The dot rides on the ring at the modulated position, drawn even without an amount hook.
    const auto positionAngle = (float) modulationPosition * kSweep + kStartAngle;
    g.setColour (ringColour);
    g.fillEllipse (circle (pointAt (dial.centre, radius, positionAngle), kDotDiameter));
}

void Knob::paintPointer (juce::Graphics& g, const DialGeometry& dial, float valueAngle) const
{
    g.setColour (Theme::current().colour (ColourToken::textPrimary));
    // At 0.31 of the arc diameter, the dot on a standard 40 px arc sits 12.4 px from the centre,
    // inside the 30 px body.
    g.fillEllipse (circle (pointAt (dial.centre, kPointerRadiusOfArcDiameter * dial.arcDiameter, valueAngle), kDotDiameter));
}

void Knob::paintTexts (juce::Graphics& g, const DialGeometry& dial) const
{
    const auto& theme = Theme::current();
    const auto h = getHeight();
    // Text rows start below the dial, each at most 22 px and cut down to the height left: a
    // standard 96 by 100 knob puts its caption at 48 to 70 and its value at 70 to 92.
    const auto captionTop = juce::jmin ((int) dial.side, h);
    const auto captionRow = juce::Rectangle<int> (0, captionTop, getWidth(), juce::jmin (h - captionTop, kTextRowHeight));
    drawRoleText (g, captionRole, caption, captionRow, theme.colour (ColourToken::textMuted), juce::Justification::centred);

    if (!showValue)
        return;

    const auto valueTop = captionRow.getBottom();
    const auto valueRow = juce::Rectangle<int> (0, valueTop, getWidth(), juce::jmin (h - valueTop, kTextRowHeight));
    drawRoleText (g, valueRole, valueFormatter (getValue()), valueRow, theme.colour (ColourToken::textPrimary),
                  juce::Justification::centred);
}

} // namespace dovrel::widgets
