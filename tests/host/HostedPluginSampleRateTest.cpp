#include "host/PluginHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// A host that prepares the plug-in at a rate that is no rate to play at (not a number, infinite,
// zero, negative, or far beyond any audio interface). Each case runs in a child process of its own
// under a memory limit, as a host would meet it: a crash, a hang or memory that runs away fails
// the case without taking the test program with it.
namespace
{
using kestrix::test::HostedPlugin;

// What a case may take beyond what the child holds when it starts.
constexpr juce::int64 memoryAllowanceBytes = 1024LL * 1024 * 1024;

enum class Sound
{
    silent, // nothing at all: the rate is refused
    sounds, // the note is heard
    finite  // whatever the rate allows, as long as it is finite
};

// How a child ends: 0 when everything held, else the first thing that did not.
enum ChildOutcome
{
    held = 0,
    noInstance = 10,
    notFiniteAtTheRate,
    notSilentAtTheRate,
    silentAtTheRate,
    silentOnceAPlayableRateCame
};

// A field of /proc/<process>/status in bytes ("VmRSS", "VmHWM", "VmSize"); 0 when unknown.
juce::int64 statusBytes (pid_t process, const juce::String& field)
{
    const auto status = juce::File ("/proc/" + juce::String (process) + "/status").loadFileAsString();
    for (const auto& line : juce::StringArray::fromLines (status))
        if (line.startsWith (field + ":"))
            return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue() * 1024;
    return 0;
}

// The loudest sample of a note held over a few blocks; NaN when any sample is not finite.
float peakOfANote (HostedPlugin& plugin)
{
    float peak = 0.0f;
    for (int block = 0; block < 8; ++block)
    {
        juce::MidiBuffer midi;
        if (block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 110), 0);
        const auto buffer = plugin.render (512, midi);
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const auto sample = buffer.getSample (channel, i);
                if (!std::isfinite (sample))
                    return std::numeric_limits<float>::quiet_NaN();
                peak = std::max (peak, std::abs (sample));
            }
    }
    return peak;
}

ChildOutcome playAtRateThenAtAPlayableOne (double rate, Sound expected)
{
    HostedPlugin plugin;
    if (plugin.instance == nullptr)
        return noInstance;

    plugin.instance->prepareToPlay (rate, 512);
    const auto peak = peakOfANote (plugin);
    if (!std::isfinite (peak))
        return notFiniteAtTheRate;
    if (expected == Sound::silent && peak != 0.0f)
        return notSilentAtTheRate;
    if (expected == Sound::sounds && peak == 0.0f)
        return silentAtTheRate;

    plugin.instance->releaseResources();
    plugin.instance->prepareToPlay (48000.0, 512);
    const auto after = peakOfANote (plugin);
    return std::isfinite (after) && after > 0.0f ? held : silentOnceAPlayableRateCame;
}

struct ChildRun
{
    juce::String ending; // "exit N", "signal N", "killed: memory", "killed: time"
    int exitCode = -1;   // the child's exit code when it exited
    juce::int64 peakGrowthBytes = 0;
};

// Runs the case in a child: its address space is capped (where the sanitizers' shadow memory does
// not forbid it) and its resident memory watched, and it is killed once it takes more than the
// allowance or a generous time.
ChildRun runInChild (double rate, Sound expected)
{
    const auto startResident = statusBytes (getpid(), "VmRSS");
    const auto startSize = statusBytes (getpid(), "VmSize");

    const auto child = fork();
    if (child == 0)
    {
#if !defined(__SANITIZE_ADDRESS__)
        const rlimit cap { (rlim_t) (startSize + memoryAllowanceBytes), (rlim_t) (startSize + memoryAllowanceBytes) };
        setrlimit (RLIMIT_AS, &cap);
#endif
        _exit (playAtRateThenAtAPlayableOne (rate, expected));
    }

    ChildRun run;
    juce::int64 peakResident = startResident;
    for (int tick = 0; tick < 120 * 50; ++tick)
    {
        int status = 0;
        if (waitpid (child, &status, WNOHANG) == child)
        {
            run.ending = WIFEXITED (status) ? "exit " + juce::String (WEXITSTATUS (status)) : "signal " + juce::String (WTERMSIG (status));
            run.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
            run.peakGrowthBytes = peakResident - startResident;
            return run;
        }

        peakResident = std::max ({ peakResident, statusBytes (child, "VmRSS"), statusBytes (child, "VmHWM") });
        if (peakResident - startResident > memoryAllowanceBytes)
        {
            run.ending = "killed: memory";
            break;
        }
        usleep (20000);
    }

    if (run.ending.isEmpty())
        run.ending = "killed: time";
    kill (child, SIGKILL);
    waitpid (child, nullptr, 0);
    run.peakGrowthBytes = peakResident - startResident;
    return run;
}

TEST (HostedPluginSampleRate, RatesThatAreNoRateGiveSilenceWithinTheMemoryLimitAndAPlayableRateBringsTheSoundBack)
{
    struct Case
    {
        const char* name;
        double rate;
        Sound expected;
    };
    const Case cases[] {
        { "not a number", std::numeric_limits<double>::quiet_NaN(), Sound::silent },
        { "infinite", std::numeric_limits<double>::infinity(), Sound::silent },
        { "minus infinite", -std::numeric_limits<double>::infinity(), Sound::silent },
        { "zero", 0.0, Sound::silent },
        { "negative", -48000.0, Sound::silent },
        { "ten megahertz", 1.0e7, Sound::silent },
        { "one hertz", 1.0, Sound::finite },
        { "two megahertz, over the highest rate played", 2.0e6, Sound::silent },
        { "1.536 MHz, the highest rate played", 1.536e6, Sound::sounds },
        { "768 kHz", 768000.0, Sound::sounds },
        { "48 kHz", 48000.0, Sound::sounds },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto run = runInChild (c.rate, c.expected);
        std::cout << "[ rate ] " << c.name << ": " << run.ending << ", peak resident growth "
                  << juce::String ((double) run.peakGrowthBytes / (1024.0 * 1024.0), 1) << " MB" << std::endl;
        EXPECT_EQ (run.exitCode, (int) held) << run.ending;
    }
}

} // namespace
