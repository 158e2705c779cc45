// A small JACK client for the standalone program's end-to-end tests: it listens to one output
// port of another client, waits for a tenth of a second of silence and then for sound (so that
// the tail of an earlier note never starts a recording), records a stretch of it and says what
// it heard.
//
// Usage: kestrix_jack_capture SOURCE_PORT SECONDS [WAIT_SECONDS]
// Connects to the server that JACK_DEFAULT_SERVER names, never starting one. Prints "ready" once
// it has heard the silence (play the sound after that), then one line:
//   frames=N nonfinite=K peak=P rms=R frequency=F
// where frequency is the fundamental (Hz, 0 when none was found) of the recording after its
// first fifth (the attack). Exits 0 once recorded, 2 on bad arguments, 3 when the server or the
// port cannot be reached, 4 when no sound came within WAIT_SECONDS (default 30).

#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Anything above this (-80 dBFS) counts as sound; a non-finite sample counts too.
constexpr float soundThreshold = 1.0e-4f;

struct Recorder
{
    jack_port_t* input = nullptr;
    std::vector<float> samples;
    std::atomic<size_t> recorded { 0 };
    std::atomic<bool> triggered { false };
    std::atomic<bool> ready { false };
    size_t silenceNeeded = 0;
    size_t silentRun = 0;

    int process (jack_nframes_t frames)
    {
        const auto* in = static_cast<const float*> (jack_port_get_buffer (input, frames));
        auto position = recorded.load (std::memory_order_relaxed);

        for (jack_nframes_t i = 0; i < frames && position < samples.size(); ++i)
        {
            const float x = in[i];
            if (!triggered.load (std::memory_order_relaxed))
            {
                if (std::isfinite (x) && std::abs (x) < soundThreshold)
                {
                    if (++silentRun >= silenceNeeded)
                        ready.store (true, std::memory_order_relaxed);
                    continue;
                }
                if (silentRun < silenceNeeded)
                {
                    silentRun = 0;
                    continue;
                }
                triggered.store (true, std::memory_order_relaxed);
            }
            samples[position++] = x;
        }

        recorded.store (position, std::memory_order_release);
        return 0;
    }
};

int processCallback (jack_nframes_t frames, void* recorder)
{
    return static_cast<Recorder*> (recorder)->process (frames);
}

// The fundamental of a periodic stretch by the YIN method: the first lag whose cumulative mean
// normalised difference dips below 0.15, refined by a parabola through its neighbours. 0 when no
// lag in 40 Hz to 2 kHz qualifies.
double fundamental (const float* x, size_t length, double sampleRate)
{
    const auto minLag = static_cast<size_t> (sampleRate / 2000.0);
    const auto maxLag = static_cast<size_t> (sampleRate / 40.0);
    if (length < 2 * maxLag + 2)
        return 0.0;

    const auto window = length - maxLag - 1;
    std::vector<double> difference (maxLag + 2, 0.0);
    for (size_t lag = 1; lag <= maxLag + 1; ++lag)
    {
        double sum = 0.0;
        for (size_t i = 0; i < window; ++i)
        {
            const double d = (double) x[i] - (double) x[i + lag];
            sum += d * d;
        }
        difference[lag] = sum;
    }

    std::vector<double> normalised (maxLag + 2, 1.0);
    double running = 0.0;
    for (size_t lag = 1; lag <= maxLag + 1; ++lag)
    {
        running += difference[lag];
        normalised[lag] = running > 0.0 ? difference[lag] * (double) lag / running : 1.0;
    }

    for (size_t lag = std::max<size_t> (minLag, 2); lag <= maxLag; ++lag)
    {
        if (normalised[lag] >= 0.15)
            continue;
        while (lag + 1 <= maxLag && normalised[lag + 1] < normalised[lag])
            ++lag;

        const double a = normalised[lag - 1], b = normalised[lag], c = normalised[lag + 1];
        const double denominator = a - 2.0 * b + c;
        const double shift = denominator != 0.0 ? 0.5 * (a - c) / denominator : 0.0;
        return sampleRate / ((double) lag + std::clamp (shift, -1.0, 1.0));
    }
    return 0.0;
}

} // namespace

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf (stderr, "usage: %s SOURCE_PORT SECONDS [WAIT_SECONDS]\n", argv[0]);
        return 2;
    }

    const std::string source = argv[1];
    const double seconds = std::atof (argv[2]);
    const double waitSeconds = argc > 3 ? std::atof (argv[3]) : 30.0;
    if (!(seconds > 0.0) || !(waitSeconds > 0.0))
        return 2;

    jack_status_t status {};
    auto* client = jack_client_open ("kestrix_capture", JackNoStartServer, &status);
    if (client == nullptr)
    {
        std::fprintf (stderr, "no JACK server (status 0x%x)\n", (unsigned) status);
        return 3;
    }

    const double sampleRate = jack_get_sample_rate (client);
    Recorder recorder;
    recorder.samples.assign (static_cast<size_t> (seconds * sampleRate), 0.0f);
    recorder.silenceNeeded = static_cast<size_t> (0.1 * sampleRate);
    recorder.input = jack_port_register (client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback (client, processCallback, &recorder);

    if (recorder.input == nullptr || jack_activate (client) != 0 || jack_connect (client, source.c_str(), jack_port_name (recorder.input)) != 0)
    {
        std::fprintf (stderr, "cannot listen to %s\n", source.c_str());
        jack_client_close (client);
        return 3;
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double> (waitSeconds + seconds);
    bool saidReady = false;
    while (recorder.recorded.load (std::memory_order_acquire) < recorder.samples.size() && std::chrono::steady_clock::now() < deadline)
    {
        if (!saidReady && recorder.ready.load (std::memory_order_relaxed))
        {
            std::printf ("ready\n");
            std::fflush (stdout);
            saidReady = true;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    jack_deactivate (client);
    jack_client_close (client);

    const auto frames = recorder.recorded.load (std::memory_order_acquire);
    if (frames < recorder.samples.size())
    {
        std::fprintf (stderr, "no sound on %s within %.0f s (%zu frames)\n", source.c_str(), waitSeconds, frames);
        return 4;
    }

    size_t nonFinite = 0;
    double peak = 0.0, energy = 0.0;
    for (const auto x : recorder.samples)
    {
        if (!std::isfinite (x))
        {
            ++nonFinite;
            continue;
        }
        peak = std::max (peak, (double) std::abs (x));
        energy += (double) x * (double) x;
    }

    const auto settled = frames / 5;
    const auto frequency = nonFinite == 0 ? fundamental (recorder.samples.data() + settled, frames - settled, sampleRate) : 0.0;
    std::printf ("frames=%zu nonfinite=%zu peak=%.6f rms=%.6f frequency=%.3f\n",
                 frames, nonFinite, peak, std::sqrt (energy / (double) frames), frequency);
    return 0;
}
