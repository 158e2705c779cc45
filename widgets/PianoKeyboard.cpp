/*
 * Draws a piano over a settable note range and turns mouse presses and drags into onNoteOn and
 * onNoteOff calls for one held note at a time. Per-note state sits in three arrays indexed by
 * note: pressed, marked (an inset ring) and glow, which a new press sets to 1 and a 30 Hz timer
 * lowers until every level is 0. Geometry comes from whiteIndex: white keys fill equal columns and
 * black keys are centred on column edges, for both painting and hit testing. A scale root and
 * pitch-class mask dim notes outside the scale.
 */
#include "widgets/PianoKeyboard.h"

#include "widgets/TextRoles.h"

#include <cmath>

namespace dovrel::widgets
{
namespace
{
// All twelve pitch-class bits set; a mask equal to this dims nothing.
constexpr int kAllPitchClasses = 4095;
constexpr float kBlackKeyWidthRatio = 0.58f;
constexpr float kBlackKeyHeightRatio = 0.62f;
constexpr float kGlowDropPerTick = 0.12f;
constexpr int kGlowTimerHz = 30;
constexpr float kCornerRadius = 2.0f;

int pitchClass (int note) noexcept
{
    // The double modulo keeps negative input in 0 to 11: -1 % 12 is -1, plus 12 gives 11.
    // isOutOfScale relies on it, since note - scaleRoot can be negative.
    return ((note % 12) + 12) % 12;
}

// Octave labels must read at 3 : 1 against their key, as large text does by WCAG 2.
constexpr float kLabelContrast = 3.0f;

float relativeLuminance (juce::Colour colour) noexcept
{
    // Relative luminance as WCAG defines it: each sRGB channel is linearised, then weighted for
    // red, green and blue.
    const auto linear = [] (float channel)
    { return channel <= 0.03928f ? channel / 12.92f : std::pow ((channel + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * linear (colour.getFloatRed()) + 0.7152f * linear (colour.getFloatGreen()) + 0.0722f * linear (colour.getFloatBlue());
}

// The colour itself when it reads on the background, otherwise the smallest mix of it towards
// black or white that does: the label keeps the theme's hue as far as it can.
juce::Colour readableOn (juce::Colour colour, juce::Colour background)
{
    // Mixes are tried in steps of 0.05, black before white at each step, so the first that passes
    // is the smallest change; if none passes, the pure black or white with the higher ratio is
    // used.
    for (float amount = 0.0f; amount <= 1.0f; amount += 0.05f)
        for (const auto target : { juce::Colours::black, juce::Colours::white })
        {
            const auto candidate = colour.interpolatedWith (target, amount);
            if (contrastRatio (candidate, background) >= kLabelContrast)
                return candidate;
        }
    return contrastRatio (juce::Colours::black, background) > contrastRatio (juce::Colours::white, background)
               ? juce::Colours::black
               : juce::Colours::white;
}

// The inset ring that shows a marked key.
juce::Rectangle<float> markedOutline (juce::Rectangle<float> key)
{
    return { key.getX() + 1.5f, key.getY() + 1.5f,
             juce::jmax (key.getWidth() - 3.0f, 0.0f), juce::jmax (key.getHeight() - 3.0f, 0.0f) };
}
} // namespace

float contrastRatio (juce::Colour a, juce::Colour b) noexcept
{
    const auto la = relativeLuminance (a), lb = relativeLuminance (b);
    // Lighter over darker, so argument order does not matter: white on black gives 1.05 / 0.05 =
    // 21, equal colours give 1.
    return (juce::jmax (la, lb) + 0.05f) / (juce::jmin (la, lb) + 0.05f);
}

PianoKeyboard::PianoKeyboard()
{
    setSize (616, 96);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTitle ("Piano keyboard");
    setHelpText ("Play audition notes.");
}

PianoKeyboard::~PianoKeyboard()
{
    stopTimer();
}

//==============================================================================
void PianoKeyboard::setKeyRange (int lowestNote, int keyCount)
{
    // lowest is clamped to a valid note; count is at least 1 and cut so the range never passes the
    // last valid note.
    lowest = juce::jlimit (0, kNumNotes - 1, lowestNote);
    count = keyCount <= 0 ? 1 : juce::jmin (keyCount, kNumNotes - lowest);

    // A held note outside the new range is cleared without an onNoteOff call.
    if (heldNote >= 0 && (heldNote < lowest || heldNote >= lowest + count))
        heldNote = -1;

    repaint();
}

void PianoKeyboard::setScale (int root, int mask)
{
    scaleRoot = pitchClass (root);
    // Bit i of the mask puts the note i semitones above the root in the scale; bits above the
    // twelfth are dropped.
    scaleMask = mask & kAllPitchClasses;
    repaint();
}

void PianoKeyboard::setNoteDown (int note, bool down)
{
    // Unchanged states return early, so a repeated note-on does not relight the glow; these calls
    // never fire onNoteOn or onNoteOff.
    if (!isValidNote (note) || pressed[(size_t) note] == down)
        return;

    pressed[(size_t) note] = down;
    if (down)
        lightGlow (note);

    repaint();
}

void PianoKeyboard::setNoteMarked (int note, bool shouldBeMarked)
{
    if (!isValidNote (note) || marked[(size_t) note] == shouldBeMarked)
        return;

    marked[(size_t) note] = shouldBeMarked;
    repaint();
}

bool PianoKeyboard::isNoteDown (int note) const noexcept
{
    return isValidNote (note) && pressed[(size_t) note];
}

bool PianoKeyboard::isNoteMarked (int note) const noexcept
{
    return isValidNote (note) && marked[(size_t) note];
}

void PianoKeyboard::allNotesOff()
{
    // Clears all three arrays and the held note without any callbacks, and stops the timer since
    // no glow is left.
    pressed.fill (false);
    marked.fill (false);
    glow.fill (0.0f);
    heldNote = -1;
    stopTimer();
    repaint();
}

//==============================================================================
bool PianoKeyboard::isBlackKey (int note) noexcept
{
    switch (pitchClass (note))
    {
        case 1:
        case 3:
        case 6:
        case 8:
        case 10: return true;
        default: return false;
    }
}

bool PianoKeyboard::isValidNote (int note) noexcept
{
    return note >= 0 && note < kNumNotes;
}

int PianoKeyboard::whiteKeyCount() const noexcept
{
    // White keys in the whole range, at least 1 so whiteKeyWidth never divides by zero when the
    // range is a single black key.
    return juce::jmax (1, whiteIndex (lowest + count));
}

int PianoKeyboard::whiteIndex (int note) const noexcept
{
    auto whites = 0;
    // Counted from lowest on every call, so the cost of paint and noteAt grows with the square of
    // the key count.
    for (auto n = lowest; n < note; ++n)
        if (!isBlackKey (n))
            ++whites;
    return whites;
}

float PianoKeyboard::whiteKeyWidth() const noexcept
{
    return (float) getWidth() / (float) whiteKeyCount();
}

bool PianoKeyboard::isOutOfScale (int note) const noexcept
{
    if (scaleMask == kAllPitchClasses)
        return false;

    // Example: root 2 and note 4 give interval 2; the note is dimmed when bit 2 of the mask is
    // clear.
    return ((scaleMask >> pitchClass (note - scaleRoot)) & 1) == 0;
}

int PianoKeyboard::noteAt (float x, float y) const
{
    const auto k = whiteKeyWidth();
    const auto height = (float) getHeight();
    const auto end = lowest + count;

    // Black keys are tested first because they lie over the upper 62% of the white keys.
    if (y >= 0.0f && y < kBlackKeyHeightRatio * height)
    {
        for (auto note = lowest; note < end; ++note)
        {
            if (!isBlackKey (note))
                continue;

            // A black key is centred on the left edge of the white key after it, whose index
            // whiteIndex gives; with 28 px white keys and whiteIndex 1 it spans x 19.88 to 36.12.
            const auto left = (float) whiteIndex (note) * k - 0.5f * kBlackKeyWidthRatio * k;
            if (x >= left && x < left + kBlackKeyWidthRatio * k)
                return note;
        }
    }

    if (y >= 0.0f && y < height)
    {
        for (auto note = lowest; note < end; ++note)
        {
            if (isBlackKey (note))
                continue;

            const auto left = (float) whiteIndex (note) * k;
            if (x >= left && x < left + k)
                return note;
        }
    }

    // -1 means no key: outside the control or past the last white key.
    return -1;
}

float PianoKeyboard::velocityForY (float y) const
{
    const auto height = getHeight();
    if (height <= 1)
        return 0.8f;

    // The top row gives 1.0 and the bottom row 0.2; for 96 px, y 47.5 gives 0.6. Below the control
    // the clamp stops at 0.12.
    return juce::jlimit (0.12f, 1.0f, (1.0f - y / (float) (height - 1)) * 0.8f + 0.2f);
}

//==============================================================================
void PianoKeyboard::lightGlow (int note)
{
    glow[(size_t) note] = 1.0f;
    if (!isTimerRunning())
        startTimerHz (kGlowTimerHz);
}

void PianoKeyboard::pressNote (int note, float velocity)
{
    if (note < 0)
        return;

    heldNote = note;
    // onNoteOn below fires even when the note was already down through setNoteDown; only a real
    // change relights the glow.
    if (isValidNote (note) && !pressed[(size_t) note])
    {
        pressed[(size_t) note] = true;
        lightGlow (note);
        repaint();
    }

    if (onNoteOn)
        onNoteOn (note, velocity);
}

void PianoKeyboard::releaseNote (int note)
{
    if (note < 0)
        return;

    // onNoteOff fires whether or not the key was shown as pressed.
    if (heldNote == note)
        heldNote = -1;

    if (isValidNote (note) && pressed[(size_t) note])
    {
        pressed[(size_t) note] = false;
        repaint();
    }

    if (onNoteOff)
        onNoteOff (note);
}

void PianoKeyboard::mouseDown (const juce::MouseEvent& event)
{
    if (isShowing())
        grabKeyboardFocus();
    pressNote (noteAt (event.position.x, event.position.y), velocityForY (event.position.y));
}

void PianoKeyboard::mouseDrag (const juce::MouseEvent& event)
{
    const auto note = noteAt (event.position.x, event.position.y);
    // Staying on one key, or off the keys, sends nothing.
    if (note == heldNote)
        return;

    // Legato: the old key stops before the new one starts.
    releaseNote (heldNote);
    pressNote (note, velocityForY (event.position.y));
}

void PianoKeyboard::mouseUp (const juce::MouseEvent&)
{
    releaseNote (heldNote);
}

void PianoKeyboard::mouseMove (const juce::MouseEvent& event)
{
    const auto note = noteAt (event.position.x, event.position.y);
    if (note == hoverNote)
        return;

    hoverNote = note;
    repaint();
}

void PianoKeyboard::mouseExit (const juce::MouseEvent& event)
{
    // Leaving with no button down releases the held note; during a drag, mouseDrag keeps handling
    // the pointer.
    if (!event.mods.isAnyMouseButtonDown())
        releaseNote (heldNote);

    if (hoverNote < 0)
        return;

    hoverNote = -1;
    repaint();
}

void PianoKeyboard::resized()
{
    // All key geometry is derived from the width at paint time, so a resize needs only a repaint.
    repaint();
}

void PianoKeyboard::timerCallback()
{
    auto anyGlowLeft = false;
    for (auto& level : glow)
    {
        if (level <= 0.0f)
            continue;

        // Each lit level drops by 0.12 and stops at 0; the timer keeps running while any level is
        // still above 0.
        level = juce::jmax (0.0f, level - kGlowDropPerTick);
        anyGlowLeft = anyGlowLeft || level > 0.0f;
    }

    // The repaint also runs on the last tick, so the final fade step is drawn before the timer
    // stops.
    repaint();

    if (!anyGlowLeft)
        stopTimer();
}

//==============================================================================
juce::Colour PianoKeyboard::keyFill (const Theme& theme, int note, juce::Colour base, float brighten) const
{
    if (pressed[(size_t) note])
        return theme.colour (ColourToken::accentPrimary);

    return note == hoverNote ? base.brighter (brighten) : base;
}

void PianoKeyboard::paint (juce::Graphics& g)
{
    const auto& theme = Theme::current();
    g.fillAll (theme.colour (ColourToken::surfacePanel));

    const auto end = lowest + count;
    for (auto note = lowest; note < end; ++note)
        if (!isBlackKey (note))
            paintWhiteKey (g, theme, note);

    for (auto note = lowest; note < end; ++note)
        if (isBlackKey (note))
            paintBlackKey (g, theme, note);

    if (hasKeyboardFocus (false))
    {
        g.setColour (theme.colour (ColourToken::borderFocus));
        g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (1.0f), 2.0f, 2.0f);
    }
}

void PianoKeyboard::focusGained (FocusChangeType)
{
    repaint();
}

void PianoKeyboard::focusLost (FocusChangeType)
{
    repaint();
}

juce::Colour PianoKeyboard::whiteKeyColour (const Theme& theme, int note) const
{
    const auto white = theme.colour (ColourToken::textPrimary)
                           .withAlpha (0.92f)
                           .overlaidWith (theme.colour (ColourToken::surfaceRaised).withAlpha (0.06f));
    // Out-of-scale white keys drop to 0.28 alpha, letting the panel show through.
    return keyFill (theme, note, isOutOfScale (note) ? white.withAlpha (0.28f) : white, 0.06f);
}

juce::Colour PianoKeyboard::getWhiteKeyFill (int note) const
{
    const auto& theme = Theme::current();
    // Stacking black, the panel and the key colour gives the opaque colour actually seen, which
    // the contrast check needs.
    const auto panel = juce::Colours::black.overlaidWith (theme.colour (ColourToken::surfacePanel));
    return panel.overlaidWith (whiteKeyColour (theme, note));
}

juce::Colour PianoKeyboard::getOctaveLabelColour (int note) const
{
    const auto& theme = Theme::current();
    if (pressed[(size_t) note])
        return readableOn (theme.colour (ColourToken::accentPrimaryText), getWhiteKeyFill (note));

    const auto label = readableOn (theme.colour (ColourToken::accentPrimary), getWhiteKeyFill (note));
    // The halved alpha on out-of-scale keys is applied after the contrast search.
    return label.withAlpha (isOutOfScale (note) ? 0.5f : 1.0f);
}

void PianoKeyboard::paintWhiteKey (juce::Graphics& g, const Theme& theme, int note) const
{
    const auto k = whiteKeyWidth();
    const auto key = juce::Rectangle<float> ((float) whiteIndex (note) * k + 1.0f, 1.0f, juce::jmax (k - 2.0f, 0.0f),
                                             juce::jmax ((float) getHeight() - 2.0f, 0.0f));
    const auto isPressed = pressed[(size_t) note];

    g.setColour (whiteKeyColour (theme, note));
    g.fillRoundedRectangle (key, kCornerRadius);
    if (glow[(size_t) note] > 0.0f && !isPressed)
    {
        g.setColour (theme.colour (ColourToken::accentPrimary).withAlpha (glow[(size_t) note] * 0.55f));
        g.fillRoundedRectangle (key, kCornerRadius);
    }

    g.setColour (theme.colour (ColourToken::surfaceBase).withAlpha (isPressed ? 0.12f : 0.22f));
    // A shade up to 4 px tall along the key's bottom edge.
    g.fillRect (key.withTop (key.getBottom() - juce::jmin (4.0f, key.getHeight())));

    if (marked[(size_t) note] && !isPressed)
    {
        g.setColour (theme.colour (ColourToken::accentPrimary).withAlpha (0.9f));
        g.drawRoundedRectangle (markedOutline (key), kCornerRadius, 2.5f);
    }

    g.setColour (theme.colour (ColourToken::borderSubtle).withAlpha (0.4f));
    g.drawRoundedRectangle (key, kCornerRadius, 1.0f);

    if (pitchClass (note) == 0)
        paintOctaveLabel (g, note, key);
}

void PianoKeyboard::paintOctaveLabel (juce::Graphics& g, int note, juce::Rectangle<float> key) const
{
    // Label height is 32% of the key, at least 20 px but never more than the key; a 94 px key gets
    // 30 px.
    const auto labelHeight = juce::jmin ((float) juce::jmax (20, (int) (key.getHeight() * 0.32f)), key.getHeight());
    const auto area = key.withTop (key.getBottom() - labelHeight).reduced (0.0f, 2.0f);
    // Note 60 reads C4 and note 0 reads C-1.
    drawRoleText (g, valueRole, "C" + juce::String (note / 12 - 1), area.toNearestInt(), getOctaveLabelColour (note),
                  juce::Justification::centred);
}

void PianoKeyboard::paintBlackKey (juce::Graphics& g, const Theme& theme, int note) const
{
    const auto k = whiteKeyWidth();
    const auto key = juce::Rectangle<float> ((float) whiteIndex (note) * k - 0.5f * kBlackKeyWidthRatio * k + 1.0f, 1.0f,
                                             juce::jmax (kBlackKeyWidthRatio * k - 2.0f, 0.0f),
                                             juce::jmax (kBlackKeyHeightRatio * (float) getHeight() - 2.0f, 0.0f));
    const auto isPressed = pressed[(size_t) note];

    const auto black = theme.colour (ColourToken::surfaceBase).darker (0.6f);
    g.setColour (keyFill (theme, note, isOutOfScale (note) ? black.withAlpha (0.55f) : black, 0.18f));
    g.fillRoundedRectangle (key, kCornerRadius);

    if (glow[(size_t) note] > 0.0f && !isPressed)
    {
        g.setColour (theme.colour (ColourToken::accentPrimary).withAlpha (glow[(size_t) note] * 0.6f));
        g.fillRoundedRectangle (key, kCornerRadius);
    }

    g.setColour (isPressed ? theme.colour (ColourToken::accentPrimaryText).withAlpha (0.25f)
                           : juce::Colours::white.withAlpha ((juce::uint8) 18));
    g.fillRect (key.withHeight (2.0f));

    if (marked[(size_t) note] && !isPressed)
    {
        g.setColour (theme.colour (ColourToken::accentPrimary));
        g.drawRoundedRectangle (markedOutline (key), kCornerRadius, 2.5f);
    }

    g.setColour (isPressed ? theme.colour (ColourToken::accentPrimaryText)
                           : theme.colour (ColourToken::borderSubtle).withAlpha (0.6f));
    g.drawRoundedRectangle (key, kCornerRadius, 1.0f);
}

} // namespace dovrel::widgets
