#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// A named pipe (FIFO) where a reader expects a file: opening it for reading waits until a writer
// comes, so a reader that opens it hangs. readsWithoutWaiting runs the reader on the calling
// thread (the message thread, for an editor) while a watchdog waits for it; should the reader
// still wait after a bound far beyond any honest read, the watchdog lets it go by opening the
// pipe's other end, so that a hanging reader fails the test instead of stopping the run.
namespace testsupport
{

class NamedPipe
{
public:
    explicit NamedPipe (const juce::File& path)
        : file (path)
    {
        path.getParentDirectory().createDirectory();
        created = ::mkfifo (path.getFullPathName().toRawUTF8(), 0600) == 0;
    }

    ~NamedPipe() { file.deleteFile(); }

    [[nodiscard]] bool exists() const { return created; }

    // True when `read` returned within the bound without anyone opening the pipe's other end.
    [[nodiscard]] bool readsWithoutWaiting (const std::function<void()>& read) const
    {
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
        std::atomic<bool> released { false };

        std::thread watchdog ([&]
                              {
            std::unique_lock<std::mutex> lock (mutex);
            if (finished.wait_for (lock, std::chrono::seconds (10), [&] { return done; }))
                return;

            released = true;
            while (! done)
            {
                lock.unlock();
                if (const auto writer = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK); writer >= 0)
                    ::close (writer);
                lock.lock();
                finished.wait_for (lock, std::chrono::milliseconds (50), [&] { return done; });
            } });

        read();
        {
            const std::lock_guard<std::mutex> lock (mutex);
            done = true;
        }
        finished.notify_all();
        watchdog.join();
        return !released;
    }

    const juce::File file;

private:
    bool created = false;
};

} // namespace testsupport
