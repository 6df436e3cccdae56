#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace molvex {

// The service manager's notification protocol (systemd's Type=notify): a service tells it when it
// is ready, what it is doing, and that a long start or stop goes on. Without NOTIFY_SOCKET in the
// environment, as in the foreground, every message is dropped.
class TServiceNotify {
public:
    // Whether the process runs under a manager that listens.
    static bool Listening();
    // One message of newline-separated "NAME=value" assignments; false when it was not delivered.
    static bool Send(const std::string& state);
    // "STATUS=" with the text on one line.
    static std::string Status(const std::string& text);
};

// While it lives, tells the service manager every second that the start or stop under way goes on,
// as a Windows service re-reports its pending status: the manager's start and stop timeouts would
// otherwise end a start that waits (WAIT) or loads large databases, or a stop that waits for a save.
class TStatusTimer {
public:
    static constexpr std::chrono::milliseconds kInterval{1000};
    // Each report grants this much more time; well above the interval, so a busy machine that
    // sends the next one late does not run out.
    static constexpr std::chrono::microseconds kExtension{10'000'000};

    // Sends the first report at once; nothing at all when no manager listens.
    TStatusTimer();
    ~TStatusTimer();
    TStatusTimer(const TStatusTimer&) = delete;
    TStatusTimer& operator=(const TStatusTimer&) = delete;

private:
    std::mutex FMutex;
    std::condition_variable FWake;
    bool FDone = false;
    std::thread FThread;
};

}  // namespace molvex
