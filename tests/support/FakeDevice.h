#pragma once
// A scripted unit of equipment on the loopback network: a UDP responder bound
// to a 127.x.y.z address and an ephemeral port, answering on its own thread.
//
//   FakeDevice dev;                                   // 127.0.0.1, any port
//   dev.onPrefix({0x47, 0x0F}, FakeDevice::Echo({0x4A, 0x00}));
//   ... UdpRequest(dev.ip(), dev.port(), ...) ...
//   EXPECT_EQ(dev.received().size(), 1u);
//
// The latest matching rule wins, so a test can override an earlier answer.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vek::test {

using Bytes = std::vector<std::uint8_t>;

// Whether a request begins with these bytes.
bool StartsWith(const Bytes& data, const Bytes& prefix);

class FakeDevice {
public:
    struct Reply {
        Bytes bytes;
        std::chrono::milliseconds delay{0};
        // Another loopback address to send this reply from; empty: the device's own.
        std::string fromIp{};
        // Sent from another port of that address instead of the device's own.
        bool fromOtherPort = false;
    };
    using Responder = std::function<std::vector<Reply>(const Bytes& request)>;

    struct Received {
        Bytes bytes;
        std::chrono::steady_clock::time_point at;
        std::string fromIp;
        std::uint16_t fromPort = 0;
    };

    // port 0: a free port chosen by the system.
    explicit FakeDevice(std::string ip = "127.0.0.1", std::uint16_t port = 0);
    ~FakeDevice();
    FakeDevice(const FakeDevice&) = delete;
    FakeDevice& operator=(const FakeDevice&) = delete;

    const std::string& ip() const { return ip_; }
    std::uint16_t port() const { return port_; }

    // Rules. `times` < 0: the rule serves any number of requests.
    void onPrefix(Bytes prefix, Responder responder, int times = -1);
    void onAny(Responder responder, int times = -1);
    void replyTo(Bytes prefix, Bytes reply, int times = -1);
    void silentTo(Bytes prefix, int times = -1);
    void clearRules();

    // Responders for the common shapes of a reply.
    static Responder Fixed(Bytes reply, std::chrono::milliseconds delay = {});
    static Responder Echo(Bytes payload = {}, std::chrono::milliseconds delay = {});
    // Echo of the first n request bytes, then the payload.
    static Responder EchoHead(std::size_t n, Bytes payload = {});
    static Responder Sequence(std::vector<Reply> replies);
    static Responder Silent();
    static Responder FromOther(std::string otherIp, Bytes reply);
    // The reply comes from the device's address but another port.
    static Responder FromOtherPort(Bytes reply);

    std::vector<Received> received() const;
    std::size_t receivedCount() const;
    // Waits until at least n datagrams arrived, at most `timeout`.
    bool waitForRequests(std::size_t n, std::chrono::milliseconds timeout) const;
    // The same for datagrams beginning with prefix: a request to a silent
    // unit may still be on its way when the sender has given up waiting.
    bool waitForRequestsWith(const Bytes& prefix, std::size_t n, std::chrono::milliseconds timeout) const;
    void clearReceived();
    // Sends bytes now, from the device's address and port, to a sender it
    // received from: an answer that comes after its asker stopped waiting.
    void sendTo(const Received& asker, Bytes bytes);
    // Waits until every datagram sent to the device so far has been taken and
    // recorded (none left in its socket, none being answered: the answers due
    // at once are sent), at most `timeout`. False when some were still
    // waiting when time ran out.
    bool waitUntilTaken(std::chrono::milliseconds timeout) const;
    // Datagrams the socket dropped for want of room since the device opened:
    // a test that compares everything sent needs none.
    std::uint32_t droppedCount() const { return dropped_.load(); }

private:
    struct Rule {
        Bytes prefix;
        bool any = false;
        Responder responder;
        int remaining = -1;
    };
    struct Pending {
        std::chrono::steady_clock::time_point due;
        Bytes bytes;
        std::string fromIp;
        std::string toIp;
        std::uint16_t toPort;
        bool fromOtherPort = false;
    };

    void run();
    void sendDue(std::chrono::steady_clock::time_point now, int& waitMs);
    void sendNow(const Pending& p);
    std::vector<Reply> answer(const Bytes& request);

    std::string ip_;
    std::uint16_t port_ = 0;
    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<std::uint32_t> dropped_{0};
    mutable std::mutex mutex_;
    mutable std::condition_variable receivedCv_;
    std::vector<Rule> rules_;
    std::vector<Received> received_;
    std::vector<Pending> pending_;  // under mutex_
    bool taking_ = false;  // a datagram is out of the socket but not yet recorded
    int answering_ = 0;    // replies being made or sent; under mutex_
    std::thread thread_;
};

// Builds a byte vector from a list of integers: B({0x47, 0x0F}).
inline Bytes B(std::initializer_list<int> values)
{
    Bytes out;
    for (int v : values)
        out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

}  // namespace vek::test
