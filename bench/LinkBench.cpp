// One request/reply exchange over loopback: the link's UdpRequest beside the
// same exchange written with bare socket calls, to show what the link costs.
#include "core/DeviceLink.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

namespace {

// A UDP server on a thread of its own that sends each non-empty datagram back to where it came
// from.
class LoopbackEcho {
public:
    LoopbackEcho()
    {
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        // The port stays zero, so bind picks a free one and getsockname then reads it back into
        // the same address.
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] {
            unsigned char buf[2048];
            while (!stop_) {
                pollfd p{fd_, POLLIN, 0};
                // Waiting at most 20 ms at a time lets the loop notice stop_ even when nothing
                // arrives.
                if (::poll(&p, 1, 20) <= 0)
                    continue;
                sockaddr_in from{};
                socklen_t fl = sizeof from;
                ssize_t n = ::recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &fl);
                if (n > 0)
                    ::sendto(fd_, buf, static_cast<size_t>(n), 0, reinterpret_cast<sockaddr*>(&from), fl);
            }
        });
    }
    ~LoopbackEcho()
    {
        // The thread is joined before the descriptor is closed, so it never polls a closed one.
        // The join may wait out one poll.
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

LoopbackEcho& Echo()
{
    // Made on the first call and shared by both benchmarks, so they talk to the same server; it is
    // destroyed at program exit.
    static LoopbackEcho echo;
    return echo;
}

void BM_UdpRequest(benchmark::State& state)
{
    const int port = Echo().port();
    for (auto _ : state) {
        vek::u8 buf[64] = {0x47, 0x4A, 0x10, 0x01};
        benchmark::DoNotOptimize(vek::UdpRequest("127.0.0.1", port, buf, sizeof buf, 4, 1000));
    }
}
BENCHMARK(BM_UdpRequest);

void BM_BareSocketExchange(benchmark::State& state)
{
    const int port = Echo().port();
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = inet_addr("127.0.0.1");
    for (auto _ : state) {
        // The reply is received into the buffer the request was sent from, so the request is laid
        // out afresh each round.
        unsigned char buf[64] = {0x47, 0x4A, 0x10, 0x01};
        // Opening, setting the timeout, sending, receiving and closing are all timed: five system
        // calls a round.
        int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        // With a receive timeout of one second, a lost datagram ends the round instead of blocking
        // it for good.
        timeval tv{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        ::sendto(fd, buf, 4, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        benchmark::DoNotOptimize(::recvfrom(fd, buf, sizeof buf, 0, nullptr, nullptr));
        ::close(fd);
    }
}
BENCHMARK(BM_BareSocketExchange);

}  // namespace
