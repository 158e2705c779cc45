/*
 * Shared fixture for the play tests: a real processor, a play overlay at the editor's size, a
 * clock that only moves when a test advances it, and a log of every event the overlay sent that
 * was accepted. Events go to the processor's queue through passToQueue unless a test sets
 * `sender`. tick, advanceAndTick and renderBlock stand in for the timer and the audio thread, and
 * peakAfter renders several blocks and reports how loud the end still is.
 */
#pragma once

#include "editor/play/PlayOverlay.h"
#include "processor/KestrixAudioProcessor.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <string>
#include <vector>

// A play overlay over a real processor, with a simulated clock and every event it sends
// recorded (and, unless told otherwise, passed on to the processor's queue).
namespace playtest
{

using kestrix::UiEvent;
using kestrix::ui::widgets::PlayOverlay;

struct SentEvent
{
    // The fixture clock's time when the event was accepted.
    double timeMs = 0.0;
    UiEvent event;
};

// "on 60 0.61", "off 60", "bend 0.50", "mod 1.00", "press 0.00", "all off".
inline std::string describe (const UiEvent& event)
{
    // Two decimals; note-off and all-off texts leave the value out.
    const auto value = juce::String (event.value, 2).toStdString();
    switch (event.type)
    {
        case UiEvent::Type::NoteOn: return "on " + std::to_string (event.note) + " " + value;
        case UiEvent::Type::NoteOff: return "off " + std::to_string (event.note);
        case UiEvent::Type::PitchBend: return "bend " + value;
        case UiEvent::Type::ModWheel: return "mod " + value;
        case UiEvent::Type::Aftertouch: return "press " + value;
        case UiEvent::Type::AllNotesOff: return "all off";
    }
    // Reached only for a type value outside the listed cases.
    return "?";
}

// A host play head that reports a tempo, or none.
class FakePlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        // A bpm of zero or less leaves the tempo unset, so the host reports no tempo.
        if (bpm > 0.0)
            info.setBpm (bpm);
        return info;
    }

    double bpm = 0.0;
};

class PlayFixture : public ::testing::Test
{
public:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

    void SetUp() override
    {
        // Prepared anew on each SetUp. Tests that call SetUp again reuse the same processor, and
        // `sent` is not cleared.
        processor.prepareToPlay (sampleRate, blockSize);
        processor.setPlayHead (&playHead);
        overlay = std::make_unique<PlayOverlay> (processor);
        overlay->setBounds (0, 0, 1284, 636);
        overlay->setVisible (true);
        // Time moves only through advanceAndTick, so timing in tests is exact.
        overlay->setClock ([this]
                           { return nowMs; });
        overlay->setEventSender ([this] (const UiEvent& event)
                                 {
                                     // A test's own sender replaces the queue. Events that are
                                     // refused are not recorded but are reported to the overlay as
                                     // refused.
                                     const bool accepted = sender ? sender (event) : passToQueue (event);
                                     if (accepted)
                                         sent.push_back ({ nowMs, event });
                                     return accepted; });
    }

    void TearDown() override
    {
        // The overlay goes first, while the processor and play head it may still send to during
        // destruction are in place.
        overlay.reset();
        processor.setPlayHead (nullptr);
    }

    bool passToQueue (const UiEvent& event)
    {
        // Returns the queue's acceptance, false when it is full.
        switch (event.type)
        {
            case UiEvent::Type::NoteOn: return processor.queueNoteOn (event.note, event.value);
            case UiEvent::Type::NoteOff: return processor.queueNoteOff (event.note);
            case UiEvent::Type::PitchBend: return processor.queuePitchBend (event.value);
            case UiEvent::Type::ModWheel: return processor.queueModWheel (event.value);
            case UiEvent::Type::Aftertouch: return processor.queueAftertouch (event.value);
            case UiEvent::Type::AllNotesOff: return processor.queueAllNotesOff();
        }
        return false;
    }

    std::vector<std::string> sentTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& entry : sent)
            texts.push_back (describe (entry.event));
        return texts;
    }

    // Events sent from index `from` on, as texts.
    std::vector<std::string> sentTextsSince (size_t from) const
    {
        const auto all = sentTexts();
        // `from` is clamped, so an index past the end gives an empty list.
        return { all.begin() + (std::ptrdiff_t) std::min (from, all.size()), all.end() };
    }

    void clickTab (const juce::String& text)
    {
        auto* tab = overlay->findTab (text);
        ASSERT_NE (tab, nullptr) << text;
        // What a click does: toggling tabs flip and notify; the others only notify.
        if (tab->getClickingTogglesState())
            tab->setToggleState (!tab->getToggleState(), juce::sendNotification);
        else
            tab->onClick();
    }

    // Runs the overlay's timer by hand; the tests never start a real timer.
    void tick() { overlay->timerCallback(); }

    void advanceAndTick (double milliseconds)
    {
        nowMs += milliseconds;
        tick();
    }

    void setStep (int index, int note, bool tie = false, bool accent = false)
    {
        // Steps are written straight into the grid without going through a click.
        overlay->getGrid().setStep (index, { note, tie, accent, 0.3f });
    }

    void setParameter (const juce::String& id, float valueInUnits)
    {
        auto* parameter = processor.parameters.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        // Values are given in the parameter's own units and converted to its 0..1 range.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (valueInUnits));
    }

    // Runs one block (which also reads the host tempo) and returns its peak.
    float renderBlock()
    {
        // Stereo block of blockSize samples and an empty MIDI buffer; only channel 0's peak is
        // returned.
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        return buffer.getMagnitude (0, blockSize);
    }

    // The peak of the last 100 ms after rendering the given seconds.
    float peakAfter (double seconds)
    {
        // 3 s gives ceil(281.25) = 282 blocks. The tail is ceil(9.375) = 10 blocks, about 107 ms,
        // so only the last 10 blocks count toward the peak.
        const auto blocks = (int) std::ceil (seconds * sampleRate / blockSize);
        const auto tailBlocks = (int) std::ceil (0.1 * sampleRate / blockSize);
        float peak = 0.0f;
        for (int i = 0; i < blocks; ++i)
        {
            const auto blockPeak = renderBlock();
            if (i >= blocks - tailBlocks)
                peak = std::max (peak, blockPeak);
        }
        return peak;
    }

    // Declared before the overlay, so on destruction the overlay goes first and the processor
    // outlives it.
    KestrixAudioProcessor processor;
    FakePlayHead playHead;
    std::unique_ptr<PlayOverlay> overlay;
    // Starts above zero, so the first event is stamped at 1000 ms.
    double nowMs = 1000.0;
    std::vector<SentEvent> sent;
    std::function<bool (const UiEvent&)> sender;
};

} // namespace playtest
