#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace kestrix
{

// One gesture from the editor's play overlay, applied by the audio thread like its MIDI twin.
struct UiEvent
{
    enum class Type : uint8_t
    {
        NoteOn = 0,
        NoteOff = 1,
        PitchBend = 2,
        ModWheel = 3,
        Aftertouch = 4,
        AllNotesOff = 5
    };

    Type type = Type::AllNotesOff;
    int32_t note = 0;
    float value = 0.0f;
};

// Lock-free single-producer (message thread) single-consumer (audio thread) ring of 256 slots.
// One slot stays free to tell full from empty, so it holds at most 255 events; a push onto a
// full queue is dropped rather than blocking the editor.
class UiEventQueue
{
public:
    static constexpr uint64_t capacity = 256;
    static constexpr uint64_t mask = capacity - 1;

    bool push (const UiEvent& event) noexcept
    {
        const auto write = writeIndex.load (std::memory_order_relaxed);
        const auto next = (write + 1) & mask;
        if (next == readIndex.load (std::memory_order_acquire))
            return false;

        slots[(std::size_t) write] = event;
        writeIndex.store (next, std::memory_order_release);
        return true;
    }

    // Asks the next drain to end everything once it has applied the events pushed before this
    // call. Takes no slot, so it works on a full queue.
    void requestEnd() noexcept { endRequested.store (true); }

    // Applies every event pushed before the call, in push order; later pushes wait for the next drain.
    template <typename Apply>
    void drain (Apply&& apply) noexcept
    {
        const auto end = writeIndex.load (std::memory_order_acquire);
        auto read = readIndex.load (std::memory_order_relaxed);
        while (read != end)
        {
            apply (slots[(std::size_t) read]);
            read = (read + 1) & mask;
            readIndex.store (read, std::memory_order_release);
        }
    }

    // The same, then end () when an end was requested. The request is taken before the events:
    // an event pushed before the request is then among them, and so comes before the end instead
    // of being left for the next drain, after it.
    template <typename Apply, typename End>
    void drain (Apply&& apply, End&& end) noexcept
    {
        const bool ending = endRequested.exchange (false);
        drain (apply);
        if (ending)
            end();
    }

private:
    std::array<UiEvent, capacity> slots {};
    std::atomic<uint64_t> writeIndex { 0 };
    std::atomic<uint64_t> readIndex { 0 };
    std::atomic<bool> endRequested { false };
};

} // namespace kestrix
