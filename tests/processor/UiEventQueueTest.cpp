#include "processor/UiEventQueue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
using kestrix::UiEvent;
using kestrix::UiEventQueue;

std::vector<UiEvent> drainAll (UiEventQueue& queue)
{
    std::vector<UiEvent> events;
    queue.drain ([&] (const UiEvent& event) { events.push_back (event); });
    return events;
}

TEST (UiEventQueue, KeepsPushOrderAndHoldsAtMost255)
{
    UiEventQueue queue;
    for (int i = 0; i < 255; ++i)
        EXPECT_TRUE (queue.push ({ UiEvent::Type::NoteOn, i % 128, (float) i }));
    EXPECT_FALSE (queue.push ({ UiEvent::Type::NoteOff, 1, 0.0f })) << "the 256th push must be dropped";

    const auto events = drainAll (queue);
    ASSERT_EQ (events.size(), 255u);
    for (int i = 0; i < 255; ++i)
        EXPECT_EQ (events[(size_t) i].value, (float) i);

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

    int applied = 0;
    queue.drain ([&] (const UiEvent&) {
        ++applied;
        queue.push ({ UiEvent::Type::NoteOff, 60, 0.0f });
    });
    EXPECT_EQ (applied, 1);
    EXPECT_EQ (drainAll (queue).size(), 1u);
}

TEST (UiEventQueue, OneProducerAndOneConsumerLoseNothingWhileThereIsRoom)
{
    UiEventQueue queue;
    constexpr int total = 200000;
    std::vector<int> received;
    received.reserve (total);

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
