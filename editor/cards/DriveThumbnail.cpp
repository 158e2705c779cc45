/*
 * Draws what the drive stage outputs for held inputs from -1 to 1 in the current shape and amount,
 * and lets the user change the amount. Both parameters are looked up once and may be null: the
 * reads fall back to defaults, and without "drive" the mouse starts nothing. A separate listener
 * object turns every parameter change into an asynchronous repaint. A vertical drag writes the
 * normalised amount inside one host gesture that endDrag closes. A double-click opens a TextEditor
 * whose return key or loss of focus commits through parseDriveText and whose escape key discards
 * the entry.
 */
#include "editor/cards/DriveThumbnail.h"

#include "dsp/DriveShapes.h"
#include "dsp/DriveStage.h"
#include "ui/chrome/TextFieldShortcuts.h"
#include "ui/primitives/Surfaces.h"
#include "ui/primitives/Typography.h"
#include "ui/theme/Palette.h"
#include "ui/theme/ThemeWalk.h"

#include <algorithm>
#include <cmath>

namespace kestrix::ui::widgets
{
namespace
{
using kestrix::ui::theme::Palette;
namespace canonical = kestrix::ui::primitives::canonical;

// At or below this gain the curve is drawn unscaled; only a gain above it gets a frame scale.
constexpr float unityGainLimit = 1.000001f;
// Above this many dB the amount label turns the warning colour.
constexpr float warnAbove = 12.0f;
// A drag of this many pixels spans the whole normalised range.
constexpr float dragPixels = 200.0f;
constexpr int labelRole = 7;
constexpr int editorRole = 5;
} // namespace

DriveThumbnail::DriveThumbnail (juce::AudioProcessorValueTreeState& tree)
    : parameters (tree)
    , drive (tree.getParameter ("drive"))
    , mode (tree.getParameter ("driveMode"))
{
    // The listener holds only a SafePointer, so a callback that outlives the thumbnail finds it
    // null.
    listener = std::make_unique<ParamListener> (*this);
    parameters.addParameterListener ("drive", listener.get());
    parameters.addParameterListener ("driveMode", listener.get());
    setSize (160, 68);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
}

DriveThumbnail::~DriveThumbnail()
{
    // The listeners are removed before the listener object is freed, and an open drag is closed so
    // the host never keeps a gesture without its end.
    parameters.removeParameterListener ("drive", listener.get());
    parameters.removeParameterListener ("driveMode", listener.get());
    listener.reset();
    endDrag();
    valueEditor.reset();
}

void DriveThumbnail::ParamListener::parameterChanged (const juce::String&, float)
{
    // The callback can come off the message thread, so the repaint is posted there; if the
    // thumbnail is gone by then, the copied pointer is null and nothing happens.
    juce::MessageManager::callAsync ([thumbnail = owner]
                                     {
                                         if (thumbnail != nullptr)
                                             thumbnail->repaint(); });
}

float DriveThumbnail::driveDecibels() const
{
    // The real dB value from the normalised one, or 0 dB when the parameter is missing.
    return drive != nullptr ? drive->convertFrom0to1 (drive->getValue()) : 0.0f;
}

int DriveThumbnail::driveMode() const
{
    const auto value = mode != nullptr ? mode->convertFrom0to1 (mode->getValue()) : 0.0f;
    // Rounded to the nearest shape and kept in 0..2: a stored 1.6 gives 2, and a missing parameter
    // gives 0.
    return juce::jlimit (0, 2, (int) std::round (value));
}

namespace
{
using kestrix::dsp::driveOutputForHeldInput;
using kestrix::dsp::DriveStage;

// The soft curve tanh (g u) / g and the diode curve, which saturate far below 1 once driven, are
// drawn scaled so that their larger end fills the frame: the soft one at u = 1, the diode one at
// u = -1, where the weaker side of the pair reaches further. The fold curve fills it as it is.
float frameScale (int shapeMode, float gain)
{
    if (gain <= unityGainLimit)
        return 1.0f;
    switch (shapeMode)
    {
        // Example: gain 2 gives tanh (2) ≈ 0.964 and a scale of about 2.07, so the curve's end,
        // tanh (2) / 2 ≈ 0.482, is drawn at 1.
        case DriveStage::softMode: return gain / std::tanh (gain);
        // The reciprocal of the larger output magnitude at u = 1 and u = -1, so the larger end
        // lands on ±1 and the other stays inside.
        case DriveStage::diodeMode: return 1.0f / std::max (std::abs (driveOutputForHeldInput (shapeMode, gain, 1.0f)), std::abs (driveOutputForHeldInput (shapeMode, gain, -1.0f)));
        default: return 1.0f;
    }
}
} // namespace

float DriveThumbnail::curveValue (int shapeMode, float driveDb, float u)
{
    const auto gain = DriveStage::gainForDrive (driveDb);
    // The dB amount goes through the stage's own gain mapping, so the drawing uses the same gain
    // as the engine.
    return driveOutputForHeldInput (shapeMode, gain, u) * frameScale (shapeMode, gain);
}

std::vector<juce::Point<float>> DriveThumbnail::curvePoints() const
{
    const auto bounds = getLocalBounds().toFloat();
    // There is a 4 px inset on each side; a thumbnail of 8 px or less in either direction draws no
    // curve.
    const auto iw = juce::jmax (bounds.getWidth() - 8.0f, 0.0f);
    const auto ih = juce::jmax (bounds.getHeight() - 8.0f, 0.0f);
    if (iw <= 0.0f || ih <= 0.0f)
        return {};

    const auto left = bounds.getX() + 4.0f;
    const auto mid = bounds.getY() + 4.0f + ih * 0.5f;
    // A value of ±1 reaches 45% of the inner height from the centre line. At 160 x 68 the centre
    // line is at y = 34, and ±1 lands at y = 7 and y = 61.
    const auto amp = ih * 0.45f;
    const auto db = driveDecibels();
    const auto shapeMode = driveMode();

    std::vector<juce::Point<float>> points;
    points.reserve (numPoints);
    for (int i = 0; i < numPoints; ++i)
    {
        // Point i samples u evenly, from -1 at i = 0 to 1 at i = numPoints - 1; values outside
        // -1..1 are clamped to the frame.
        const auto u = (float) i / (float) (numPoints - 1) * 2.0f - 1.0f;
        const auto curve = curveValue (shapeMode, db, u);
        points.push_back ({ left + iw * (float) i / (float) (numPoints - 1), mid - amp * juce::jlimit (-1.0f, 1.0f, curve) });
    }
    return points;
}

void DriveThumbnail::paint (juce::Graphics& g)
{
    canonical::drawSurface (g, getLocalBounds().toFloat(), canonical::SurfaceType::Plot, canonical::SurfaceState::Normal);

    const auto points = curvePoints();
    if (points.empty())
        return;

    const auto bounds = getLocalBounds().toFloat();
    const auto iw = bounds.getWidth() - 8.0f, ih = bounds.getHeight() - 8.0f;
    const auto left = bounds.getX() + 4.0f, top = bounds.getY() + 4.0f, mid = top + ih * 0.5f;

    g.setColour (Palette::textTertiary.withAlpha (0.4f));
    g.fillRect (juce::Rectangle<float> (left, mid, iw, 0.5f));

    juce::Path path;
    path.startNewSubPath (points.front());
    for (size_t i = 1; i < points.size(); ++i)
        path.lineTo (points[i]);
    g.setColour (Palette::accentEmber);
    g.strokePath (path, juce::PathStrokeType (1.5f));

    const auto db = driveDecibels();
    // One decimal, upper-cased: 6 dB reads "6.0 DB".
    const auto text = (juce::String (db, 1) + " dB").toUpperCase();
    auto font = canonical::fontForRole (labelRole);
    font.setExtraKerningFactor (0.12f);
    // The pill is the text width plus 16 px, capped at 56% of the inner width, and is set 4 px in
    // from the inner top right.
    const auto pillWidth = juce::jmin (font.getStringWidthFloat (text) + 16.0f, iw * 0.56f);
    const juce::Rectangle<float> pill { left + iw - 4.0f - pillWidth, top + 4.0f, pillWidth, 24.0f };
    g.setColour (Palette::bgPanel.withAlpha (0.94f));
    g.fillRoundedRectangle (pill, 4.0f);
    g.setColour (Palette::borderHair);
    g.drawRoundedRectangle (pill, 4.0f, 1.0f);
    g.setFont (font);
    g.setColour (db > warnAbove ? Palette::semanticWarn : Palette::textPrimary);
    g.drawText (text, pill.toNearestInt(), juce::Justification::centred, true);
}

void DriveThumbnail::mouseDown (const juce::MouseEvent& event)
{
    // A second press during an open drag starts nothing, so each begun gesture gets exactly one
    // end.
    if (drive == nullptr || dragging)
        return;

    dragging = true;
    dragStartY = event.getPosition().y;
    dragStartValue = drive->getValue();
    drive->beginChangeGesture();
    cutOff = std::make_unique<dovrel::widgets::GestureCutOff> (*this, [this]
                                                               { endDrag(); });
}

void DriveThumbnail::mouseDrag (const juce::MouseEvent& event)
{
    if (!dragging)
        return;

    // The value is relative to the press and rises when dragged upward: from 0.5, 50 px up gives
    // 0.75, and 300 px up gives 2.0, clamped to 1.
    const auto value = dragStartValue + (double) (dragStartY - event.getPosition().y) / dragPixels;
    drive->setValueNotifyingHost ((float) juce::jlimit (0.0, 1.0, value));
}

void DriveThumbnail::mouseUp (const juce::MouseEvent&)
{
    endDrag();
}

// Ends an open drag where it stands: at the release, or when the thumbnail is hidden, leaves its
// window or goes.
void DriveThumbnail::endDrag()
{
    // The cut-off goes even when no drag is open. drive is never null while dragging is set,
    // because mouseDown checks it.
    cutOff.reset();
    if (!dragging)
        return;

    dragging = false;
    drive->endChangeGesture();
}

void DriveThumbnail::mouseDoubleClick (const juce::MouseEvent&)
{
    if (drive == nullptr)
        return;

    valueEditor = std::make_unique<juce::TextEditor>();
    auto& editor = *valueEditor;
    editor.addKeyListener (&kestrix::ui::widgets::TextFieldShortcuts::passedToParents());
    editor.setColour (juce::TextEditor::backgroundColourId, Palette::controlFill);
    editor.setColour (juce::TextEditor::textColourId, Palette::controlText);
    editor.setColour (juce::TextEditor::outlineColourId, Palette::controlBorderHover);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, Palette::borderFocus);
    editor.setColour (juce::TextEditor::highlightColourId, Palette::accentPrimary.withAlpha (0.3f));
    editor.setColour (juce::TextEditor::highlightedTextColourId, Palette::controlText);
    editor.setColour (juce::CaretComponent::caretColourId, Palette::borderFocus);
    kestrix::ui::theme::setTokenProperty (editor, "kestrix.theme.editor.bg", Palette::controlFill);
    kestrix::ui::theme::setTokenProperty (editor, "kestrix.theme.editor.outline", Palette::controlBorderHover);
    kestrix::ui::theme::setTokenProperty (editor, "kestrix.theme.editor.focus", Palette::borderFocus);
    kestrix::ui::theme::setTokenProperty (editor, "kestrix.theme.editor.text", Palette::controlText);
    editor.setFont (canonical::fontForRole (editorRole));
    editor.setBorder ({ 1, 4, 1, 4 });
    // The field opens on the current amount with one decimal, all selected, so typing replaces it.
    editor.setText (juce::String (driveDecibels(), 1), false);
    editor.selectAll();
    editor.setBounds (4, 6, juce::jmax (getWidth() - 8, 0), juce::jmax (getHeight() - 12, 0));

    const juce::Component::SafePointer<DriveThumbnail> self (this);
    // Each callback holds a SafePointer, so one that fires after the thumbnail is gone does
    // nothing.
    editor.onReturnKey = [self]
    { if (self != nullptr) self->commitValueEdit(); };
    editor.onFocusLost = [self]
    { if (self != nullptr) self->commitValueEdit(); };
    editor.onEscapeKey = [self]
    { if (self != nullptr) self->cancelValueEdit(); };

    addAndMakeVisible (editor);
    if (editor.isShowing())
        editor.grabKeyboardFocus();
}

float DriveThumbnail::parseDriveText (const juce::String& text, float minimum, float maximum)
{
    // getDoubleValue reads a leading number, so " 7.5 dB" gives 7.5; the result is then clamped,
    // so "30" with a maximum of 24 gives 24.
    const auto value = text.trim().getDoubleValue();
    // "nan", "inf" and anything that is no number read as 0.
    return juce::jlimit (minimum, maximum, std::isfinite (value) ? (float) value : 0.0f);
}

void DriveThumbnail::commitValueEdit()
{
    // With no field open, or with no parameter, the method only closes the field.
    if (valueEditor == nullptr || drive == nullptr)
    {
        valueEditor.reset();
        return;
    }

    // Taken out first: a loss of focus while it is deleted must not commit twice.
    const auto editor = std::move (valueEditor);
    const auto& range = drive->getNormalisableRange();
    const auto value = parseDriveText (editor->getText(), range.start, range.end);
    drive->beginChangeGesture();
    // The typed dB value goes through the parameter's range to a normalised value, written in a
    // gesture of its own.
    drive->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, range.convertTo0to1 (value)));
    drive->endChangeGesture();
    repaint();
}

void DriveThumbnail::cancelValueEdit()
{
    valueEditor.reset();
    repaint();
}

} // namespace kestrix::ui::widgets
