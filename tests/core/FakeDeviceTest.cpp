// The scripted responder itself: the later device tests rely on these rules.
#include "support/FakeDevice.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace vek::test;
using namespace std::chrono_literals;

namespace {

// A bare client socket, so these tests do not depend on the link under test.
struct Client {
    // The socket is not bound. The system gives it a port at the first send, and replies come back
    // to that port, so a test must send before it can receive.
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    ~Client() { ::close(fd); }
    void send(const FakeDevice& dev, const Bytes& data)
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(dev.port());
        inet_pton(AF_INET, dev.ip().c_str(), &to.sin_addr);
        ::sendto(fd, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    // Gives the datagram and its sender's address, or nothing when none came within the given
    // milliseconds.
    std::optional<std::pair<Bytes, std::string>> recv(int ms = 1000)
    {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0)
            return std::nullopt;
        // Larger than any UDP datagram over IPv4, so a reply is not cut.
        Bytes buf(65536);
        sockaddr_in from{};
        socklen_t len = sizeof from;
        ssize_t n = ::recvfrom(fd, buf.data(), buf.size(), 0, reinterpret_cast<sockaddr*>(&from), &len);
        // A failed receive returns -1, which would become a huge size if cast directly; it is
        // turned into an empty reply instead.
        buf.resize(static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
        return std::make_pair(buf, std::string(text));
    }
};

}  // namespace

TEST(FakeDevice, LatestMatchingRuleWinsAndCountsDown)
{
    FakeDevice dev;
    dev.replyTo(B({0x47}), B({1}));
    // Both rules match 47 0F. The later one is asked first, and its count of 1 lets the older rule
    // answer the second request.
    dev.replyTo(B({0x47, 0x0F}), B({2}), 1);
    Client c;
    c.send(dev, B({0x47, 0x0F}));
    EXPECT_EQ(c.recv()->first, B({2}));
    c.send(dev, B({0x47, 0x0F}));  // the one-shot rule is used up
    EXPECT_EQ(c.recv()->first, B({1}));
    c.send(dev, B({0x48}));         // no rule: no answer
    // Silence can be shown only by waiting, so the wait is kept short.
    EXPECT_FALSE(c.recv(100));
    // A request that gets no answer is recorded all the same.
    ASSERT_EQ(dev.receivedCount(), 3u);
    EXPECT_EQ(dev.received()[2].bytes, B({0x48}));
}

TEST(FakeDevice, EchoDelayAndSequence)
{
    FakeDevice dev;
    // One request brings both replies, the second after its 50 ms delay.
    dev.onAny(FakeDevice::Sequence({{B({1}), 0ms, {}}, {B({2}), 50ms, {}}}));
    Client c;
    auto start = std::chrono::steady_clock::now();
    c.send(dev, B({9}));
    EXPECT_EQ(c.recv()->first, B({1}));
    EXPECT_EQ(c.recv()->first, B({2}));
    // The bound is 5 ms below the delay to leave room for timer differences.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 45ms);

    // This later rule outranks the sequence above. Its reply is the request's bytes followed by 7
    // and 8.
    dev.onAny(FakeDevice::Echo(B({7, 8})));
    c.send(dev, B({0x47, 0x01}));
    EXPECT_EQ(c.recv()->first, B({0x47, 0x01, 7, 8}));
}

TEST(FakeDevice, ReplyFromAnotherLoopbackAddress)
{
    FakeDevice dev;
    dev.onAny(FakeDevice::FromOther("127.0.0.2", B({5})));
    Client c;
    c.send(dev, B({0x47}));
    auto reply = c.recv();
    ASSERT_TRUE(reply);
    // The client's socket is not connected, so the system also hands it datagrams from an address
    // it did not send to.
    EXPECT_EQ(reply->second, "127.0.0.2");
}
