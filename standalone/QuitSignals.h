#pragma once

#include <functional>

namespace kestrix::standalone
{

// SIGTERM and SIGHUP (a plain kill, a logout, a service manager stopping the program) ask the
// program to quit the way closing its window does, instead of ending it with nothing saved.
// The handler only writes a byte into a pipe, the one thing a signal handler may safely do; the
// message loop watches the pipe's other end and calls onQuitRequested on the message thread.
// The handler stays installed for the rest of the process, so that a second signal while the
// session is being saved cannot end the program half way.
class QuitSignals
{
public:
    explicit QuitSignals (std::function<void()> onQuitRequested);
    ~QuitSignals();

    QuitSignals (const QuitSignals&) = delete;
    QuitSignals& operator= (const QuitSignals&) = delete;

private:
    void takeSignals();

    std::function<void()> onQuit;
    int readEnd = -1;
};

} // namespace kestrix::standalone
