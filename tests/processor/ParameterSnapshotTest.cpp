#include "processor/ParameterSnapshot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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
        juce::StringArray ids;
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
        snapshot.parameterChanged ("p" + juce::String ((int) index), value);
    }

    void setAll (float value)
    {
        for (size_t i = 0; i < raw.size(); ++i)
            set (i, value);
    }

    std::vector<std::atomic<float>> raw;
    ParameterSnapshot snapshot;
};

TEST (ParameterSnapshot, TakesOrdinaryChangesButALoadOnlyWhenItHasFinished)
{
    Values values (4);
    EXPECT_EQ (values.snapshot.find ("p2"), values.snapshot.find ("p2"));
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

    values.snapshot.write (3, 0.75f);
    EXPECT_EQ (values.snapshot.find ("p3")->load(), 0.75f);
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

// A loading thread installs sets in which every value is the set's number, one value at a time;
// the reading thread's copies must each hold one whole set, never going back to an older one.
TEST (ParameterSnapshot, ACopyTakenBesideALoadingThreadHoldsOneWholeSet)
{
    Values values (157);
    std::atomic<bool> stop { false };
    int takenCopies = 0, mixedCopies = 0, backwards = 0;
    float lastSet = 0.0f;

    std::thread reader ([&]
                        {
                            while (! stop.load())
                            {
                                if (! values.snapshot.takeChanges() && ! values.snapshot.takeLoaded())
                                    continue;
                                ++takenCopies;
                                const float set = values.snapshot.valueAt (0);
                                for (size_t i = 1; i < values.snapshot.size(); ++i)
                                    if (values.snapshot.valueAt (i) != set)
                                    {
                                        ++mixedCopies;
                                        break;
                                    }
                                backwards += set < lastSet ? 1 : 0;
                                lastSet = set;
                            } });

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (1);
    for (int set = 1; std::chrono::steady_clock::now() < end; ++set)
    {
        values.snapshot.beginLoad();
        values.setAll ((float) set);
        values.snapshot.endLoad();
        // A pause between loads, as between presets clicked one after another.
        std::this_thread::sleep_for (std::chrono::microseconds (100));
    }
    stop = true;
    reader.join();

    EXPECT_GT (takenCopies, 100);
    EXPECT_EQ (mixedCopies, 0);
    EXPECT_EQ (backwards, 0);
}
} // namespace
