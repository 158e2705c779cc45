#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace kestrix
{

// One entry of the stack of held notes.
struct HeldNote
{
    int32_t note = 0;
    float velocity = 0.0f;
};

// What the one voice must do after a key went down or up.
struct VoiceCommand
{
    enum class Kind { None, NoteOn, ReleaseAll };

    Kind kind = Kind::None;
    int note = -1;
    float velocity = 0.0f;
    bool legato = false;

    bool operator== (const VoiceCommand& other) const noexcept
    {
        return kind == other.kind && note == other.note && velocity == other.velocity && legato == other.legato;
    }
};

// The notes held down, oldest first, that make the synthesizer monophonic with last-note
// priority: releasing the newest note falls back to the newest one still held.
class HeldNoteStack
{
public:
    static constexpr int capacity = 128;

    VoiceCommand press (int note, float velocity, bool legatoSwitch) noexcept
    {
        if (note < 0 || note > 127)
            return {};

        const int heldBefore = count;
        remove (note);
        if (count >= capacity)
            return {};

        notes[(size_t) count++] = { note, velocity };
        current = note;
        return { VoiceCommand::Kind::NoteOn, note, velocity, legatoSwitch && heldBefore > 0 };
    }

    // soundingNote is the note the voice plays now; falling back to it needs no new note-on.
    VoiceCommand release (int note, int soundingNote) noexcept
    {
        if (note < 0 || note > 127)
            return {};

        remove (note);
        if (count == 0)
        {
            current = -1;
            return { VoiceCommand::Kind::ReleaseAll };
        }

        const auto& top = notes[(size_t) count - 1];
        current = top.note;
        if (top.note == soundingNote)
            return {};
        return { VoiceCommand::Kind::NoteOn, top.note, top.velocity, true };
    }

    void clear() noexcept
    {
        count = 0;
        current = -1;
    }

    [[nodiscard]] int size() const noexcept { return count; }
    [[nodiscard]] int currentNote() const noexcept { return current; }
    // The note pressed last of those still held; only while size() > 0.
    [[nodiscard]] HeldNote newest() const noexcept { return notes[(size_t) std::max (0, count - 1)]; }

private:
    void remove (int note) noexcept
    {
        const auto begin = notes.begin();
        const auto end = std::remove_if (begin, begin + count, [note] (const HeldNote& held) { return held.note == note; });
        count = (int) (end - begin);
    }

    std::array<HeldNote, capacity> notes {};
    int count = 0;
    int current = -1;
};

} // namespace kestrix
