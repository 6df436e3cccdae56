#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "api/process/ServerProcess.h"

namespace molvex::test {

// A connection of the test's own, from a loopback address of its choice, for what a client library
// would hide: how fast it reads, and when the server closes. A stalled one does not read: its
// receive buffer is small, and its segments are those of a real network rather than loopback's
// 64 kB, on which the server's send buffer would grow to take a whole answer.
class TRawClient {
public:
    explicit TRawClient(uint16_t port, const char* source = "127.0.0.1", bool stalled = false)
        : FFd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        if (stalled) {
            const int receiveBuffer = 4096;
            const int segment = 1460;
            ::setsockopt(FFd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer));
            ::setsockopt(FFd, IPPROTO_TCP, TCP_MAXSEG, &segment, sizeof(segment));
        }
        sockaddr_in own{};
        own.sin_family = AF_INET;
        ::inet_pton(AF_INET, source, &own.sin_addr);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(FFd, reinterpret_cast<sockaddr*>(&own), sizeof(own)) != 0 ||
            ::connect(FFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
            ::close(FFd);
            FFd = -1;
        }
    }
    ~TRawClient() {
        if (FFd >= 0) ::close(FFd);
    }
    TRawClient(const TRawClient&) = delete;
    TRawClient& operator=(const TRawClient&) = delete;

    bool Connected() const { return FFd >= 0; }

    bool Send(std::string_view bytes) {
        while (FFd >= 0 && !bytes.empty()) {
            const ssize_t sent = ::send(FFd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent <= 0) return false;
            bytes.remove_prefix(static_cast<size_t>(sent));
        }
        return FFd >= 0;
    }

    // Whether the server sent something or closed within the wait.
    bool Readable(std::chrono::milliseconds wait) {
        pollfd target{FFd, POLLIN, 0};
        return ::poll(&target, 1, static_cast<int>(wait.count())) > 0;
    }

    // Whether the server closed the connection within the wait, with nothing to read.
    bool Closed(std::chrono::milliseconds wait) {
        if (!Readable(wait)) return false;
        char byte;
        return ::recv(FFd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0;
    }

    // The first line the server sent, read without taking the rest.
    std::string StatusLine() {
        char head[64];
        const ssize_t got = ::recv(FFd, head, sizeof(head), MSG_PEEK);
        const std::string text(head, got > 0 ? static_cast<size_t>(got) : 0);
        return text.substr(0, text.find("\r\n"));
    }

    // Everything the server sends until it closes; bounded by the fixture's waits.
    std::string ReadToEnd() {
        std::string answer;
        char buffer[65536];
        while (Readable(kWaitStep * kWaitSteps)) {
            const ssize_t got = ::recv(FFd, buffer, sizeof(buffer), 0);
            if (got <= 0) break;
            answer.append(buffer, static_cast<size_t>(got));
        }
        return answer;
    }

private:
    int FFd;
};

}  // namespace molvex::test
