/*
 * Turns SIGTERM and SIGHUP into a call on the message thread: the handler writes one byte into a
 * non-blocking pipe, and a file-descriptor callback on the message loop drains it and calls
 * onQuit. The pipe is made once per process and shared by every QuitSignals object.
 */
#include "QuitSignals.h"

#include <juce_events/juce_events.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace kestrix::standalone
{
namespace
{

// The pipe's write end, for the handler; made once and kept for the process's life.
volatile std::sig_atomic_t signalWriteEnd = -1;
// Stays −1 until the pipe opens; openSignalPipe treats any other value as already opened.
int signalReadEnd = -1;

extern "C" void writeQuitByte (int)
{
    // The handler may interrupt code that is about to read errno, and write can change it, so the
    // old value is put back.
    const auto savedErrno = errno;
    const char byte = 1;
    // Non-blocking: with the pipe full, a quit is already waiting to be read.
    [[maybe_unused]] const auto written = ::write (signalWriteEnd, &byte, 1);
    errno = savedErrno;
}

bool openSignalPipe()
{
    if (signalReadEnd >= 0)
        return true;

    std::array<int, 2> ends {};
    // With O_NONBLOCK, the handler's write never blocks and the drain loop in takeSignals ends
    // once the pipe is empty. O_CLOEXEC keeps the ends out of programs started later.
    if (::pipe2 (ends.data(), O_NONBLOCK | O_CLOEXEC) != 0)
        return false;

    signalReadEnd = ends[0];
    signalWriteEnd = ends[1];
    return true;
}

void installHandler (int signalNumber)
{
    struct sigaction action = {};
    action.sa_handler = writeQuitByte;
    sigemptyset (&action.sa_mask);
    // Calls that the signal interrupts restart instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction (signalNumber, &action, nullptr);
}

} // namespace

QuitSignals::QuitSignals (std::function<void()> onQuitRequested)
    : onQuit (std::move (onQuitRequested))
{
    // Without a pipe no handler is installed, and both signals keep their default action of ending
    // the process.
    if (!openSignalPipe())
        return;

    readEnd = signalReadEnd;
    juce::LinuxEventLoop::registerFdCallback (readEnd, [this] (int)
                                              { takeSignals(); });

    // The handlers go in only after the read end is watched, so any byte they write is seen.
    for (const auto signalNumber : { SIGTERM, SIGHUP })
        installHandler (signalNumber);
}

QuitSignals::~QuitSignals()
{
    if (readEnd >= 0)
        juce::LinuxEventLoop::unregisterFdCallback (readEnd);
}

void QuitSignals::takeSignals()
{
    std::array<char, 64> bytes {};
    // Reads until the pipe is empty, so several signals that arrive before the loop wakes give one
    // onQuit call: two SIGTERMs leave two bytes, and both are read in one pass.
    while (::read (readEnd, bytes.data(), bytes.size()) > 0)
    {
    }

    if (onQuit)
        onQuit();
}

} // namespace kestrix::standalone
