#include "app/ServiceNotify.h"

#include <systemd/sd-daemon.h>

#include <cstdlib>

namespace molvex {

bool TServiceNotify::Listening() {
    const char* socket = std::getenv("NOTIFY_SOCKET");
    return socket != nullptr && *socket != 0;
}

bool TServiceNotify::Send(const std::string& state) {
    if (!Listening()) return false;
    // The environment stays as it is: the process starts no children that should talk to the
    // manager, and a later message needs the socket's name again.
    return sd_notify(0, state.c_str()) > 0;
}

std::string TServiceNotify::Status(const std::string& text) {
    std::string line = text;
    // A line break would end the assignment and start another.
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    return "STATUS=" + line;
}

TStatusTimer::TStatusTimer() {
    if (!TServiceNotify::Listening()) return;
    const std::string report = "EXTEND_TIMEOUT_USEC=" + std::to_string(kExtension.count());
    TServiceNotify::Send(report);
    FThread = std::thread([this, report] {
        std::unique_lock<std::mutex> lock(FMutex);
        while (!FWake.wait_for(lock, kInterval, [this] { return FDone; })) TServiceNotify::Send(report);
    });
}

TStatusTimer::~TStatusTimer() {
    {
        const std::lock_guard<std::mutex> lock(FMutex);
        FDone = true;
    }
    FWake.notify_all();
    if (FThread.joinable()) FThread.join();
}

}  // namespace molvex
