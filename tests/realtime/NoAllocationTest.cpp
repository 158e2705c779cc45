/*
 * Counts heap allocations made while a thread is flagged as the audio thread. It does this by
 * replacing the C allocation entry points with wrappers that bump an atomic counter and then
 * forward to glibc's internal __libc_* functions. The fixture turns many features on, then
 * prepares the processor. Each test drives it through processBlocks, which raises the thread-local
 * flag only around each processBlock call, so building buffers, MIDI, preset XML or setting
 * parameters is never counted. Tests zero the counter after any warm-up blocks and expect it to
 * stay at zero.
 */
#include "processor/KestrixAudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <utility>
#include <vector>

// Proves that block processing never allocates. This program takes over the C allocator (and with
// it operator new, std::malloc and the framework's heap blocks): every allocation made on a thread
// while that thread is marked as the audio thread is counted.
//
// AddressSanitizer brings an allocator of its own: its operator new never reaches malloc, and
// whatever it hands out must go back to it. In such a build nothing is replaced and the tests skip.

#if defined(__SANITIZE_ADDRESS__)
constexpr bool countsAllocations = false;
#else
constexpr bool countsAllocations = true;
#endif

namespace
{
// thread_local, so allocations by other threads during a block are not counted; only calls made by
// the marked thread are.
thread_local bool onAudioThread = false;
// Atomic because the wrappers run on every thread. Nothing resets it automatically: each test
// zeroes it before it starts measuring.
std::atomic<int> audioThreadAllocations{ 0 };

void noteAllocation() noexcept
{
    if (onAudioThread)
        audioThreadAllocations.fetch_add (1, std::memory_order_relaxed);
}
} // namespace

#if !defined(__SANITIZE_ADDRESS__)
extern "C"
{
    // Forwarding to glibc's internal functions, rather than to malloc, keeps the wrappers from
    // calling themselves.
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void __libc_free (void*);

    void* malloc (std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* pointer, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_realloc (pointer, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
    {
        noteAllocation();
        // aligned_alloc is served by memalign, so both count once per call.
        return __libc_memalign (alignment, size);
    }

    void* memalign (std::size_t alignment, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
    {
        noteAllocation();
        *result = __libc_memalign (alignment, size);
        // Reports success for a null result when size is zero, and ENOMEM otherwise.
        return *result != nullptr || size == 0 ? 0 : ENOMEM;
    }

    // Releases are not counted, only acquisitions; free forwards to the same internal allocator
    // that handed the memory out.
    void free (void* pointer) noexcept
    {
        __libc_free (pointer);
    }
}
#endif

namespace
{

// Marks the calling thread as the audio thread for its lifetime.
struct AudioThreadScope
{
    AudioThreadScope() noexcept { onAudioThread = true; }
    ~AudioThreadScope() { onAudioThread = false; }
};

// The plain value is converted to the parameter's 0..1 range and set the way host automation would
// set it. ASSERT_NE returns from this helper only, so a missing id fails the test but the caller
// goes on.
void setParameter (KestrixAudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

class NoAllocation : public ::testing::Test
{
protected:
    NoAllocation()
    {
        // Parameters are set before prepareToPlay, so preparation happens with modulation,
        // multiband, EQ, mod FX, delay, reverb and crush already switched on.
        for (const auto& [id, value] : std::vector<std::pair<const char*, float>>{
                 { "osc1DcwDepth", 0.7f }, { "pdMorphAmount", 0.3f }, { "syncOsc1", 1.0f }, { "osc2Level", -3.0f }, { "reeseSpread", 0.5f }, { "oscDrift", 0.4f }, { "subLevel", -6.0f }, { "noiseLevel", -24.0f }, { "noiseRouting", 0.5f }, { "drive", 12.0f }, { "feedbackAmount", 0.5f }, { "filterEnvAmount", 24.0f }, { "mbdEnable", 1.0f }, { "postEqEnable", 1.0f }, { "postEqTilt", 3.0f }, { "modFxEnable", 1.0f }, { "lfo1Depth", 0.5f }, { "glideTime", 0.05f }, { "mod2Source", 5.0f }, { "mod2Dest", 34.0f }, { "mod2Amount", 0.3f }, { "delayEnable", 1.0f }, { "reverbEnable", 1.0f }, { "crushEnable", 1.0f } })
            setParameter (processor, id, value);

        processor.prepareToPlay (48000.0, blockSize);
    }

    void SetUp() override
    {
        // The processor has already been built and prepared by now; without the counting wrappers
        // the counter would stay at zero and every test would pass without checking anything.
        if (!countsAllocations)
            GTEST_SKIP() << "AddressSanitizer's allocator takes the place of the counting one";
    }

    // One block as the host's audio thread would process it; the MIDI is built beforehand.
    void processBlocks (int count, juce::MidiBuffer midi = {}, int numChannels = 2, int numSamples = blockSize)
    {
        // One buffer is made outside the audio scope and passed to every block.
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        for (int i = 0; i < count; ++i)
        {
            AudioThreadScope audioThread;
            processor.processBlock (buffer, midi);
            // Only the first block gets the MIDI; clearing it leaves later blocks with none.
            midi.clear();
        }
    }

    static juce::MidiBuffer midiOf (std::initializer_list<juce::MidiMessage> messages)
    {
        juce::MidiBuffer midi;
        int position = 0;
        for (const auto& message : messages)
            midi.addEvent (message, position += 37);
        return midi;
    }

    static constexpr int blockSize = 256;
    KestrixAudioProcessor processor;
};

} // namespace

// Checks the hook itself: one malloc and one new each count once, and free and delete count
// nothing, so the total is 2. exchange(0) also leaves the counter at zero.
TEST_F (NoAllocation, TheHookSeesAllocations)
{
    {
        AudioThreadScope audioThread;
        // Through volatile pointers, so that the compiler cannot leave the pairs out.
        void* volatile block = std::malloc (16);
        std::free (block);
        int* volatile number = new int (1);
        delete number;
    }
    EXPECT_EQ (audioThreadAllocations.exchange (0), 2);
}

TEST_F (NoAllocation, NotesLegatoMovesAndReleases)
{
    // Counting starts before the very first block, so the first processing after prepareToPlay is
    // measured too.
    audioThreadAllocations = 0;
    processBlocks (4, midiOf ({ juce::MidiMessage::noteOn (1, 48, (juce::uint8) 100) }));
    // A pitch wheel value of 12000 lies above the centre of 8192; controller 1 and channel
    // pressure arrive together with the note change.
    processBlocks (4, midiOf ({ juce::MidiMessage::noteOn (1, 55, (juce::uint8) 90), juce::MidiMessage::noteOff (1, 48),
                                juce::MidiMessage::pitchWheel (1, 12000), juce::MidiMessage::controllerEvent (1, 1, 80),
                                juce::MidiMessage::channelPressureChange (1, 60) }));
    // Set between blocks and outside the audio scope, so parameter notification on this thread is
    // not counted.
    setParameter (processor, "legato", 1.0f);
    processBlocks (4, midiOf ({ juce::MidiMessage::noteOn (1, 60, (juce::uint8) 70) }));
    processBlocks (4, midiOf ({ juce::MidiMessage::allNotesOff (1) }));
    // 40 empty blocks are 10240 samples, about 0.21 s at 48 kHz, for released voices to run on.
    processBlocks (40);
    // One channel and 100 samples, unlike the prepared two-channel 256-sample shape.
    processBlocks (2, midiOf ({ juce::MidiMessage::noteOn (1, 36, (juce::uint8) 127) }), 1, 100);

    // Queued from the test thread outside the scope; only the blocks that follow are measured.
    processor.queueNoteOn (64, 0.8f);
    processor.queuePitchBend (-0.5f);
    processBlocks (4);
    processor.queueNoteOff (64);
    processBlocks (4);

    EXPECT_EQ (audioThreadAllocations.load(), 0);
}

TEST_F (NoAllocation, PresetChangesThatOnlyChangeValues)
{
    // The warm-up note starts before the counter is reset, so its start is not measured.
    processBlocks (2, midiOf ({ juce::MidiMessage::noteOn (1, 45, (juce::uint8) 100) }));

    juce::XmlElement preset ("PARAMS");
    for (const auto& [id, value] : std::vector<std::pair<const char*, float>>{
             { "filterCutoff", 800.0f }, { "filterReso", 0.6f }, { "drive", 6.0f }, { "osc1Level", -3.0f }, { "lfo1Rate", 4.0f }, { "outputGain", -9.0f }, { "mod2Amount", -0.4f } })
    {
        auto* parameter = preset.createNewChildElement ("PARAM");
        parameter->setAttribute ("id", id);
        parameter->setAttribute ("value", value);
    }

    audioThreadAllocations = 0;
    for (int round = 0; round < 3; ++round)
    {
        // Applying the preset happens outside the audio scope. Across the three rounds the cutoff
        // goes to 3000, 4000 and 5000, and reeseBeat goes to 0, 2 and 4.
        processor.applyPresetXml (preset);
        processBlocks (6);
        setParameter (processor, "filterCutoff", 3000.0f + 1000.0f * (float) round);
        setParameter (processor, "reeseBeat", 2.0f * (float) round);
        processBlocks (6);
    }

    EXPECT_EQ (audioThreadAllocations.load(), 0);
}

TEST_F (NoAllocation, TheHostsBypassAndItsReturn)
{
    processBlocks (2, midiOf ({ juce::MidiMessage::noteOn (1, 45, (juce::uint8) 100) }));

    audioThreadAllocations = 0;
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        auto midi = midiOf ({ juce::MidiMessage::noteOn (1, 52, (juce::uint8) 90), juce::MidiMessage::pitchWheel (1, 3000),
                              juce::MidiMessage::noteOff (1, 45) });
        // Unlike processBlocks, one scope spans all four bypassed blocks.
        AudioThreadScope audioThread;
        for (int i = 0; i < 4; ++i)
        {
            processor.processBlockBypassed (buffer, midi);
            midi.clear();
        }
    }
    // Normal processing after bypass is measured as well.
    processBlocks (6);

    EXPECT_EQ (audioThreadAllocations.load(), 0);
}

TEST_F (NoAllocation, ModeSwitchesMidNote)
{
    processBlocks (2, midiOf ({ juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100) }));

    const std::vector<std::pair<const char*, float>> switches{
        { "driveMode", 1.0f },
        { "driveMode", 2.0f },
        { "filterModel", 1.0f },
        { "filterModel", 3.0f },
        { "drivePosition", 1.0f },
        { "subRouting", 1.0f },
        { "drivePosition", 0.0f },
        { "subRouting", 0.0f },
        { "osc1Wave", 8.0f },
        { "osc2Wave", 9.0f },
        { "subMode", 1.0f },
        { "subWave", 5.0f },
        { "noiseColour", 2.0f },
        { "mode", 1.0f },
        { "detuneMode", 1.0f },
        { "reeseLock", 1.0f },
        { "lfo1Shape", 3.0f },
        { "lfo1Sync", 1.0f },
        { "modFxMode", 2.0f },
        { "mbdLowMode", 3.0f },
        { "feedbackPosition", 1.0f },
        { "phaseMode", 0.0f },
        { "octave", 3.0f },
        { "mod3Source", 12.0f },
        { "mod3Dest", 7.0f },
        { "mod3Amount", 0.1f },
    };

    audioThreadAllocations = 0;
    // Each switch is held for three blocks while note 40 sounds.
    for (const auto& [id, value] : switches)
    {
        setParameter (processor, id, value);
        processBlocks (3);
    }
    // A new note after all the switches, so it starts under every changed mode.
    processBlocks (2, midiOf ({ juce::MidiMessage::noteOn (1, 52, (juce::uint8) 100) }));

    EXPECT_EQ (audioThreadAllocations.load(), 0);
}
