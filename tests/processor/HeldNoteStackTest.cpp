/*
 * Runs HeldNoteStack through table-driven key sequences and checks the VoiceCommand that each
 * press or release returns. Alongside the stack it tracks the note the voice sounds, so that each
 * release call is told which note is playing. A second test fills the stack with all 128 notes,
 * then checks that clear empties it and that the stack then acts as if no key were held.
 */
#include "processor/HeldNoteStack.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using kestrix::HeldNoteStack;
using kestrix::VoiceCommand;
using Kind = VoiceCommand::Kind;

// One key event and the voice command it must produce. The voice is assumed to sound whatever
// the last note-on named, as the engine does.
struct Step
{
    // True calls press with note, velocity and the sequence's legato switch; false calls release,
    // which ignores velocity.
    bool down;
    int note;
    float velocity;
    VoiceCommand expected;
};

struct Sequence
{
    const char* name;
    // Passed as the legato argument to every press in the sequence. Releases never take it, which
    // is why falling back to a held note expects legato even with the switch off.
    bool legatoSwitch;
    std::vector<Step> steps;
};

VoiceCommand on (int note, float velocity, bool legato) { return { Kind::NoteOn, note, velocity, legato }; }
VoiceCommand releaseAll() { return { Kind::ReleaseAll }; }
// A value-initialised command. Rows expect it when the key event must leave the voice untouched.
VoiceCommand nothing() { return {}; }

TEST (HeldNoteStack, SequencesGiveTheExpectedVoiceCommands)
{
    const std::vector<Sequence> sequences {
        { "single note", false, { { true, 60, 0.8f, on (60, 0.8f, false) }, { false, 60, 0, releaseAll() } } },
        { "overlap retriggers with legato off", false,
          { { true, 60, 0.5f, on (60, 0.5f, false) }, { true, 64, 0.9f, on (64, 0.9f, false) } } },
        { "overlap glides with legato on", true,
          { { true, 60, 0.5f, on (60, 0.5f, false) }, { true, 64, 0.9f, on (64, 0.9f, true) } } },
        { "release newest returns to held note with its velocity, legato even when off", false,
          { { true, 60, 0.3f, on (60, 0.3f, false) }, { true, 64, 0.9f, on (64, 0.9f, false) },
            { false, 64, 0, on (60, 0.3f, true) }, { false, 60, 0, releaseAll() } } },
        { "release of an older note while the newest sounds sends nothing", false,
          { { true, 60, 0.3f, on (60, 0.3f, false) }, { true, 64, 0.9f, on (64, 0.9f, false) },
            { false, 60, 0, nothing() }, { false, 64, 0, releaseAll() } } },
        { "same note twice moves it to the top and counts as legato", true,
          { { true, 60, 0.3f, on (60, 0.3f, false) }, { true, 60, 0.7f, on (60, 0.7f, true) }, { false, 60, 0, releaseAll() } } },
        { "three notes fall back in order", false,
          { { true, 60, 0.1f, on (60, 0.1f, false) }, { true, 62, 0.2f, on (62, 0.2f, false) }, { true, 64, 0.3f, on (64, 0.3f, false) },
            { false, 64, 0, on (62, 0.2f, true) }, { false, 62, 0, on (60, 0.1f, true) }, { false, 60, 0, releaseAll() } } },
        { "notes outside 0..127 are ignored", false,
          { { true, 128, 1.0f, nothing() }, { true, -1, 1.0f, nothing() }, { false, 200, 0, nothing() } } },
        { "release of a note never pressed with nothing held releases the voice", false,
          { { false, 40, 0, releaseAll() } } },
    };

    for (const auto& sequence : sequences)
    {
        // A fresh stack and a silent voice for each sequence, so held notes from one row cannot
        // change the next row's results.
        HeldNoteStack stack;
        // -1 stands for silence. Release compares the released key with this: in the older-note
        // row, releasing 60 while 64 sounds returns nothing.
        int sounding = -1;
        for (size_t i = 0; i < sequence.steps.size(); ++i)
        {
            const auto& step = sequence.steps[i];
            const auto command = step.down ? stack.press (step.note, step.velocity, sequence.legatoSwitch)
                                           : stack.release (step.note, sounding);
            EXPECT_EQ (command, step.expected) << sequence.name << ", step " << i;
            // Mirrors the engine: a NoteOn retunes the voice, ReleaseAll silences it, and any
            // other command leaves the sounding note as it was.
            if (command.kind == Kind::NoteOn)
                sounding = command.note;
            else if (command.kind == Kind::ReleaseAll)
                sounding = -1;
        }
    }
}

TEST (HeldNoteStack, HoldsEveryNoteAtOnceAndClearEmptiesIt)
{
    HeldNoteStack stack;
    for (int note = 0; note < 128; ++note)
        stack.press (note, 1.0f, false);
    EXPECT_EQ (stack.size(), 128);
    // The newest press is on top: after ascending presses 0..127 that is 127.
    EXPECT_EQ (stack.currentNote(), 127);

    stack.clear();
    EXPECT_EQ (stack.size(), 0);
    EXPECT_EQ (stack.currentNote(), -1);
    // With nothing held and nothing sounding, a release still returns ReleaseAll, as in the
    // table's last row.
    EXPECT_EQ (stack.release (60, -1).kind, Kind::ReleaseAll);
}
} // namespace
