/*
 * Tests a single-producer, single-consumer queue of UI events that a drain callback empties. It
 * holds 255 events, so the 256th push is refused until a drain makes room, and a drain hands
 * events over in push order. An event pushed while a drain runs waits for the next drain. An end
 * request takes no slot, comes after every event pushed before it, and is applied once. One
 * producer thread and one consumer thread pass 200000 events through it without loss or
 * reordering.
 */
#include "processor/UiEventQueue.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
using kestrix::UiEvent;
using kestrix::UiEventQueue;

// Copies each event one drain passes to its callback, in the order given.
std::vector<UiEvent> drainAll (UiEventQueue& queue)
{
    std::vector<UiEvent> events;
    queue.drain ([&] (const UiEvent& event) { events.push_back (event); });
    return events;
}

TEST (UiEventQueue, KeepsPushOrderAndHoldsAtMost255)
{
    UiEventQueue queue;
    // Notes wrap through i % 128 to stay in MIDI range, so the value field, which holds i exactly,
    // carries the order check.
    for (int i = 0; i < 255; ++i)
        EXPECT_TRUE (queue.push ({ UiEvent::Type::NoteOn, i % 128, (float) i }));
    EXPECT_FALSE (queue.push ({ UiEvent::Type::NoteOff, 1, 0.0f })) << "the 256th push must be dropped";

    const auto events = drainAll (queue);
    ASSERT_EQ (events.size(), 255u);
    for (int i = 0; i < 255; ++i)
        EXPECT_EQ (events[(size_t) i].value, (float) i);

    // A second drain with nothing pushed applies nothing.
    EXPECT_TRUE (drainAll (queue).empty());
    EXPECT_TRUE (queue.push ({ UiEvent::Type::NoteOff, 5, 0.0f })) << "room again after a drain";
}

TEST (UiEventQueue, ADefaultEventIsAllNotesOff)
{
    const UiEvent event;
    EXPECT_EQ (event.type, UiEvent::Type::AllNotesOff);
    EXPECT_EQ (event.note, 0);
    EXPECT_EQ (event.value, 0.0f);
}

TEST (UiEventQueue, AnEventPushedDuringADrainWaitsForTheNextOne)
{
    UiEventQueue queue;
    queue.push ({ UiEvent::Type::NoteOn, 60, 1.0f });

    // The callback pushes while the drain runs, yet the count stays 1: the drain applies only the
    // event queued at its start, and the NoteOff is found by the next one.
    int applied = 0;
    queue.drain ([&] (const UiEvent&) {
        ++applied;
        queue.push ({ UiEvent::Type::NoteOff, 60, 0.0f });
    });
    EXPECT_EQ (applied, 1);
    EXPECT_EQ (drainAll (queue).size(), 1u);
}

// What a drain applied, as text: "on 60", "end".
std::vector<std::string> drainWithEnd (UiEventQueue& queue, const std::function<void (const UiEvent&)>& whileApplying = {})
{
    // The second callback runs when an end was requested, after that drain's events.
    std::vector<std::string> applied;
    queue.drain ([&] (const UiEvent& event)
                 {
                     applied.push_back ("on " + std::to_string (event.note));
                     if (whileApplying)
                         whileApplying (event); },
                 [&]
                 { applied.push_back ("end"); });
    return applied;
}

using Applied = std::vector<std::string>;

TEST (UiEventQueue, AnEndComesAfterTheEventsPushedBeforeItAndTakesNoSlot)
{
    UiEventQueue queue;
    // With every slot full, the end request has to reach the drain without a slot: 255 events plus
    // "end" make 256.
    for (int i = 0; i < 255; ++i)
        queue.push ({ UiEvent::Type::NoteOn, i % 128, 1.0f });
    queue.requestEnd();

    const auto applied = drainWithEnd (queue);
    ASSERT_EQ (applied.size(), 256u) << "the end still arrives with the queue full";
    EXPECT_EQ (applied.back(), "end");
    EXPECT_EQ (drainWithEnd (queue), Applied {}) << "an end is applied once";
}

// The editor closes while the audio thread drains: it queues a last note-on and asks for the end
// between the drain's start and its finish. Both wait for the next drain, the note first, so
// the note is ended rather than left sounding after the end.
TEST (UiEventQueue, ANoteQueuedJustBeforeTheEndIsEndedWhenBothArriveDuringADrain)
{
    UiEventQueue queue;
    queue.push ({ UiEvent::Type::NoteOn, 60, 1.0f });

    const auto first = drainWithEnd (queue, [&] (const UiEvent&)
                                     {
                                         queue.push ({ UiEvent::Type::NoteOn, 62, 1.0f });
                                         queue.requestEnd(); });
    EXPECT_EQ (first, (Applied { "on 60" }));
    EXPECT_EQ (drainWithEnd (queue), (Applied { "on 62", "end" }));
}

TEST (UiEventQueue, OneProducerAndOneConsumerLoseNothingWhileThereIsRoom)
{
    UiEventQueue queue;
    // Far more than 255, so the producer keeps meeting a full queue and has to retry.
    constexpr int total = 200000;
    std::vector<int> received;
    received.reserve (total);

    // Until join, only the consumer thread touches received, so it needs no lock.
    std::thread consumer ([&] {
        while ((int) received.size() < total)
            queue.drain ([&] (const UiEvent& event) { received.push_back (event.note); });
    });

    for (int i = 0; i < total; ++i)
        while (! queue.push ({ UiEvent::Type::NoteOn, i, 0.0f }))
            std::this_thread::yield();

    consumer.join();
    ASSERT_EQ ((int) received.size(), total);
    for (int i = 0; i < total; ++i)
        ASSERT_EQ (received[(size_t) i], i);
}
} // namespace
