#pragma once

#include "widgets/Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace dovrel::widgets
{

// The WCAG 2 contrast ratio of two opaque colours, 1 to 21.
[[nodiscard]] float contrastRatio (juce::Colour a, juce::Colour b) noexcept;

// An on-screen keyboard for auditioning. The mouse plays one key at a time (dragging plays
// legato, note-off before note-on) with a velocity from how far down the key was hit; the owner
// can show keys as pressed or outlined and dim the keys outside a scale. A pressed key lights a
// glow that a 30 Hz timer fades over nine ticks; the timer stops once every glow is out.
class PianoKeyboard : public juce::Component, public juce::Timer
{
public:
    PianoKeyboard();
    ~PianoKeyboard() override;

    std::function<void (int note, float velocity)> onNoteOn;
    std::function<void (int note)> onNoteOff;

    // The lowest note is clamped to 0..127 and the count to the notes left above it (at least 1).
    void setKeyRange (int lowestNote, int keyCount);
    [[nodiscard]] int getLowestNote() const noexcept { return lowest; }
    [[nodiscard]] int getKeyCount() const noexcept { return count; }

    // Bit p of the mask marks the pitch class p semitones above the root as in the scale.
    void setScale (int root, int mask);
    [[nodiscard]] int getScaleRoot() const noexcept { return scaleRoot; }
    [[nodiscard]] int getScaleMask() const noexcept { return scaleMask; }

    // Shows keys pressed or outlined for notes played elsewhere; calls no hook.
    void setNoteDown (int note, bool down);
    void setNoteMarked (int note, bool marked);
    [[nodiscard]] bool isNoteDown (int note) const noexcept;
    [[nodiscard]] bool isNoteMarked (int note) const noexcept;

    // Clears every pressed and marked key and glow and forgets the mouse's note; calls no hook.
    void allNotesOff();

    // The key held by the mouse, -1 for none.
    [[nodiscard]] int getHeldNote() const noexcept { return heldNote; }

    // The key under a point, black keys first; -1 off the keys.
    [[nodiscard]] int noteAt (float x, float y) const;

    // 0.2 at the bottom row to 1 at the top: the further down a key is hit, the louder.
    [[nodiscard]] float velocityForY (float y) const;

    // A white key's fill as it shows over the keyboard's panel, and the colour of its octave label:
    // the theme's accent, moved towards black or white as far as it takes to read at 3 : 1 on
    // the key (half opaque on a key out of the scale).
    [[nodiscard]] juce::Colour getWhiteKeyFill (int note) const;
    [[nodiscard]] juce::Colour getOctaveLabelColour (int note) const;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    // The focus ring is drawn by paint.
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;

    // One fade step of every glow; public so that the fade can be stepped without waiting.
    void timerCallback() override;

private:
    static constexpr int kNumNotes = 128;

    [[nodiscard]] static bool isBlackKey (int note) noexcept;
    [[nodiscard]] static bool isValidNote (int note) noexcept;
    [[nodiscard]] int whiteKeyCount() const noexcept;
    [[nodiscard]] int whiteIndex (int note) const noexcept;
    [[nodiscard]] float whiteKeyWidth() const noexcept;
    [[nodiscard]] bool isOutOfScale (int note) const noexcept;

    void pressNote (int note, float velocity);
    void releaseNote (int note);
    void lightGlow (int note);

    void paintWhiteKey (juce::Graphics& g, const Theme& theme, int note) const;
    void paintBlackKey (juce::Graphics& g, const Theme& theme, int note) const;
    void paintOctaveLabel (juce::Graphics& g, int note, juce::Rectangle<float> key) const;
    [[nodiscard]] juce::Colour whiteKeyColour (const Theme& theme, int note) const;
    [[nodiscard]] juce::Colour keyFill (const Theme& theme, int note, juce::Colour base, float brighten) const;

    int lowest = 36;
    int count = 24;
    int heldNote = -1;
    int hoverNote = -1;
    int scaleRoot = 0;
    int scaleMask = 4095;
    std::array<bool, kNumNotes> pressed {};
    std::array<bool, kNumNotes> marked {};
    std::array<float, kNumNotes> glow {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PianoKeyboard)
};

} // namespace dovrel::widgets
