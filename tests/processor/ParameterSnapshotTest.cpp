#include "processor/ParameterSnapshot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>
#include <vector>

namespace
{
using kestrix::ParameterSnapshot;

// Raw values as a parameter tree holds them, and the audio thread's copy bound to them.
struct Values
{
    explicit Values (int count)
        : raw ((size_t) count)
    {
        std::vector<std::atomic<float>*> pointers;
        for (int i = 0; i < count; ++i)
        {
            ids.add ("p" + juce::String (i));
            pointers.push_back (&raw[(size_t) i]);
        }
        snapshot.bind (pointers, ids);
    }

    // As the parameter tree moves a value: the raw value, then its listeners.
    void set (size_t index, float value)
    {
        raw[index].store (value);
        snapshot.parameterChanged (ids[(int) index], value);
    }

    void setAll (float value)
    {
        for (size_t i = 0; i < raw.size(); ++i)
            set (i, value);
    }

    std::vector<std::atomic<float>> raw;
    juce::StringArray ids;
    ParameterSnapshot snapshot;
};

TEST (ParameterSnapshot, TakesOrdinaryChangesButALoadOnlyWhenItHasFinished)
{
    Values values (4);
    // The engine binds these addresses once and reads every later copy through them.
    const std::atomic<float>* const bound[] { values.snapshot.find ("p0"), values.snapshot.find ("p1"),
                                              values.snapshot.find ("p2"), values.snapshot.find ("p3") };
    EXPECT_EQ (values.snapshot.find ("nothing"), nullptr);

    values.raw[1].store (0.5f);
    EXPECT_TRUE (values.snapshot.takeChanges());
    EXPECT_EQ (values.snapshot.valueAt (1), 0.0f) << "nothing is copied before a listener heard of a change";
    values.set (1, 0.5f);
    EXPECT_TRUE (values.snapshot.takeChanges());
    EXPECT_EQ (values.snapshot.find ("p1")->load(), 0.5f) << "a knob's move is taken at the next block";

    values.snapshot.beginLoad();
    values.setAll (0.25f);
    EXPECT_FALSE (values.snapshot.takeChanges());
    EXPECT_FALSE (values.snapshot.takeLoaded()) << "nothing is taken while the load runs";
    EXPECT_EQ (values.snapshot.valueAt (1), 0.5f);
    values.snapshot.endLoad();

    EXPECT_FALSE (values.snapshot.takeChanges()) << "a finished load is not an ordinary change";
    EXPECT_EQ (values.snapshot.valueAt (0), 0.0f);
    EXPECT_TRUE (values.snapshot.takeLoaded());
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ (values.snapshot.valueAt (i), 0.25f);
    EXPECT_TRUE (values.snapshot.takeChanges()) << "once taken, ordinary changes flow again";

    values.set (2, 0.125f);
    EXPECT_TRUE (values.snapshot.takeChanges());
    values.snapshot.write (3, 0.75f);
    const float expected[] { 0.25f, 0.25f, 0.125f, 0.75f };
    for (size_t i = 0; i < 4; ++i)
    {
        ASSERT_NE (bound[i], nullptr);
        EXPECT_EQ (bound[i]->load(), expected[i]) << "p" << i << " read through the address bound at the start";
    }
}

TEST (ParameterSnapshot, AScopedLoadEndsHoweverTheInstallationEnds)
{
    Values values (2);
    try
    {
        const ParameterSnapshot::ScopedLoad load (values.snapshot);
        values.setAll (1.0f);
        EXPECT_FALSE (values.snapshot.takeLoaded());
        throw std::runtime_error ("the installation failed half way");
    }
    catch (const std::runtime_error&)
    {
    }
    EXPECT_TRUE (values.snapshot.takeLoaded()) << "a load left running would hold the old values for good";
    EXPECT_EQ (values.snapshot.valueAt (1), 1.0f);
}

TEST (ParameterSnapshot, TwoOverlappingLoadsAreTakenOnlyWhenBothHaveFinished)
{
    Values values (2);
    values.snapshot.beginLoad();
    values.snapshot.beginLoad();
    values.setAll (1.0f);
    values.snapshot.endLoad();
    EXPECT_FALSE (values.snapshot.takeLoaded());
    values.snapshot.endLoad();
    EXPECT_TRUE (values.snapshot.takeLoaded());
    EXPECT_EQ (values.snapshot.valueAt (1), 1.0f);
}

// A loading thread installs sets in which every value is the set's number, one value at a time,
// one set after another with mostly a varying few hundred nanoseconds between them: the reading
// thread often finds no load running, starts its copy, and sees the next load begin before the
// copy ends. Every copy it keeps must hold one whole set, never going back to an older one.
TEST (ParameterSnapshot, ACopyTakenBesideALoadingThreadHoldsOneWholeSet)
{
    Values values (157);
    std::atomic<bool> stop { false };
    std::atomic<float> latestTaken { 0.0f };
    int setsTaken = 0, mixedCopies = 0, backwards = 0;
    float lastSet = 0.0f;

    std::thread reader ([&]
                        {
                            while (! stop.load())
                            {
                                if (! values.snapshot.takeChanges() && ! values.snapshot.takeLoaded())
                                    continue;
                                const float set = values.snapshot.valueAt (0);
                                for (size_t i = 1; i < values.snapshot.size(); ++i)
                                    if (values.snapshot.valueAt (i) != set)
                                    {
                                        ++mixedCopies;
                                        break;
                                    }
                                backwards += set < lastSet ? 1 : 0;
                                setsTaken += set != lastSet ? 1 : 0;
                                lastSet = set;
                                latestTaken.store (set);
                            } });

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (1);
    for (int set = 1; std::chrono::steady_clock::now() < end; ++set)
    {
        {
            const ParameterSnapshot::ScopedLoad load (values.snapshot);
            values.setAll ((float) set);
        }
        // Every eighth set waits until the reader has taken it, so that copies are taken on a
        // busy machine too; the others follow after a few hundred nanoseconds at most.
        const auto waitUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds (20);
        while (set % 8 == 0 && latestTaken.load() != (float) set && std::chrono::steady_clock::now() < waitUntil)
            std::this_thread::yield();
        for (volatile int spin = 0; spin < (set % 64) * 8; spin = spin + 1)
        {
        }
    }
    stop = true;
    reader.join();

    std::printf ("%d sets taken, %d copies mixed\n", setsTaken, mixedCopies);
    EXPECT_GT (setsTaken, 50) << "sets taken whole: a take that copies nothing does not count";
    EXPECT_EQ (mixedCopies, 0);
    EXPECT_EQ (backwards, 0);
}
} // namespace
