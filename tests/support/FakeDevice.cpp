/*
 * Runs a scripted UDP endpoint: one background thread takes datagrams from a socket, chooses a
 * responder from a rule list, records the request and sends the replies. Test threads add rules
 * and read the record while that thread runs, so the rules, the record and the delayed replies sit
 * behind one mutex. Replies without delay leave straight after the request is recorded, and
 * delayed ones wait in a queue that the loop looks through on each turn. Two markers, one for a
 * datagram being taken and a count of answers in progress, let a caller wait until the endpoint is
 * idle.
 */
#include "support/FakeDevice.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace vek::test {

bool StartsWith(const Bytes& data, const Bytes& prefix)
{
    // The size test comes first because std::equal reads prefix.size() bytes of data. An empty
    // prefix matches any data.
    return data.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), data.begin());
}

namespace {

sockaddr_in Address(const std::string& ip, std::uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, ip.c_str(), &a.sin_addr);
    return a;
}

// A page on a silent unit sends hundreds of requests without waiting; on a
// loaded machine the device thread may fall behind, and loopback drops what
// does not fit. Asks for room enough for any burst a test makes, and for the
// count of what is dropped all the same.
void MakeRoomForBursts(int fd)
{
    constexpr int kRoom = 16 * 1024 * 1024;
    // The FORCE option may exceed the system's limit but needs a privilege, so an ordinary process
    // falls back to the plain one.
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &kRoom, sizeof kRoom) != 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &kRoom, sizeof kRoom);  // capped by the system
    // Makes the kernel attach its drop count to received datagrams as a control message, which
    // run() reads.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_RXQ_OVFL, &on, sizeof on);
}

}  // namespace

// The thread starts last because run() uses the socket from its first step. A constructor that
// throws gets no destructor call, so a failed bind closes the descriptor here.
FakeDevice::FakeDevice(std::string ip, std::uint16_t port) : ip_(std::move(ip))
{
    fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd_ < 0)
        throw std::runtime_error("FakeDevice: socket failed");
    sockaddr_in a = Address(ip_, port);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd_);
        throw std::runtime_error("FakeDevice: bind to " + ip_ + ":" + std::to_string(port) + " failed");
    }
    MakeRoomForBursts(fd_);
    // With port 0 the system picks the port at bind, so the real number has to be read back from
    // the socket.
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { run(); });
}

FakeDevice::~FakeDevice()
{
    // The loop sees the flag after its current turn, with at most 20 ms of that spent in poll.
    // Joining before the close keeps the thread from using a descriptor that is gone.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    ::close(fd_);
}

void FakeDevice::onPrefix(Bytes prefix, Responder responder, int times)
{
    std::lock_guard lock(mutex_);
    // Rules are appended and answer() searches from the back, which is what makes the latest one
    // win.
    rules_.push_back(Rule{std::move(prefix), false, std::move(responder), times});
}

void FakeDevice::onAny(Responder responder, int times)
{
    std::lock_guard lock(mutex_);
    rules_.push_back(Rule{{}, true, std::move(responder), times});
}

void FakeDevice::replyTo(Bytes prefix, Bytes reply, int times)
{
    onPrefix(std::move(prefix), Fixed(std::move(reply)), times);
}

void FakeDevice::silentTo(Bytes prefix, int times) { onPrefix(std::move(prefix), Silent(), times); }

void FakeDevice::clearRules()
{
    std::lock_guard lock(mutex_);
    rules_.clear();
}

FakeDevice::Responder FakeDevice::Fixed(Bytes reply, std::chrono::milliseconds delay)
{
    // The lambda holds its own copies, so one responder can serve any number of requests.
    return [reply, delay](const Bytes&) { return std::vector<Reply>{{reply, delay, {}}}; };
}

FakeDevice::Responder FakeDevice::Echo(Bytes payload, std::chrono::milliseconds delay)
{
    return [payload, delay](const Bytes& req) {
        Bytes out = req;
        out.insert(out.end(), payload.begin(), payload.end());
        return std::vector<Reply>{{out, delay, {}}};
    };
}

FakeDevice::Responder FakeDevice::EchoHead(std::size_t n, Bytes payload)
{
    return [n, payload](const Bytes& req) {
        // The smaller of the two lengths keeps the slice inside the request: with n = 4, a 2-byte
        // request is echoed whole.
        Bytes out(req.begin(), req.begin() + static_cast<long>(std::min(n, req.size())));
        out.insert(out.end(), payload.begin(), payload.end());
        return std::vector<Reply>{{out, {}, {}}};
    };
}

FakeDevice::Responder FakeDevice::Sequence(std::vector<Reply> replies)
{
    return [replies](const Bytes&) { return replies; };
}

FakeDevice::Responder FakeDevice::Silent()
{
    return [](const Bytes&) { return std::vector<Reply>{}; };
}

FakeDevice::Responder FakeDevice::FromOther(std::string otherIp, Bytes reply)
{
    return [otherIp, reply](const Bytes&) { return std::vector<Reply>{{reply, {}, otherIp}}; };
}

FakeDevice::Responder FakeDevice::FromOtherPort(Bytes reply)
{
    return [reply](const Bytes&) { return std::vector<Reply>{{reply, {}, {}, true}}; };
}

std::vector<FakeDevice::Received> FakeDevice::received() const
{
    std::lock_guard lock(mutex_);
    return received_;
}

std::size_t FakeDevice::receivedCount() const
{
    std::lock_guard lock(mutex_);
    return received_.size();
}

bool FakeDevice::waitForRequests(std::size_t n, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(mutex_);
    // The predicate is tested before the first sleep, so requests already recorded count at once.
    // The count starts again after clearReceived().
    return receivedCv_.wait_for(lock, timeout, [&] { return received_.size() >= n; });
}

bool FakeDevice::waitForRequestsWith(const Bytes& prefix, std::size_t n, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(mutex_);
    return receivedCv_.wait_for(lock, timeout, [&] {
        return static_cast<std::size_t>(std::count_if(received_.begin(), received_.end(), [&](const Received& r) {
                   return StartsWith(r.bytes, prefix);
               })) >= n;
    });
}

bool FakeDevice::waitUntilTaken(std::chrono::milliseconds timeout) const
{
    const auto until = std::chrono::steady_clock::now() + timeout;
    std::unique_lock lock(mutex_);
    for (;;) {
        int waiting = 0;
        // Holding the mutex keeps run() from taking a datagram between these tests. Replies still
        // queued for later do not hold up the wait; only those being made or sent do.
        if (!taking_ && answering_ == 0 && ::ioctl(fd_, FIONREAD, &waiting) == 0 && waiting == 0) {
            pollfd pfd{fd_, POLLIN, 0};
            if (::poll(&pfd, 1, 0) == 0)  // FIONREAD gives 0 for an empty datagram too
                return true;
        }
        if (std::chrono::steady_clock::now() >= until)
            return false;
        // A datagram reaching the socket signals nothing here, so the state is looked at again
        // every millisecond. The wait also releases the mutex, which run() needs to make progress.
        receivedCv_.wait_for(lock, std::chrono::milliseconds(1));
    }
}

void FakeDevice::clearReceived()
{
    std::lock_guard lock(mutex_);
    received_.clear();
}

std::vector<FakeDevice::Reply> FakeDevice::answer(const Bytes& request)
{
    // The responder is copied under the lock and called after its release, so it may itself call
    // methods of this device that lock.
    Responder responder;
    {
        std::lock_guard lock(mutex_);
        for (auto it = rules_.rbegin(); it != rules_.rend(); ++it) {
            // A used-up rule is passed over and an older one can match again: with times = 2 the
            // count goes 2, 1, 0 and the third request falls through. A negative count is left as
            // it is.
            if (it->remaining == 0 || !(it->any || StartsWith(request, it->prefix)))
                continue;
            if (it->remaining > 0)
                --it->remaining;
            responder = it->responder;
            break;
        }
    }
    return responder ? responder(request) : std::vector<Reply>{};
}

void FakeDevice::sendNow(const Pending& p)
{
    sockaddr_in to = Address(p.toIp, p.toPort);
    const bool ownAddress = p.fromIp.empty() || p.fromIp == ip_;
    if (ownAddress && !p.fromOtherPort) {
        ::sendto(fd_, p.bytes.data(), p.bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        return;
    }
    int other = ::socket(AF_INET, SOCK_DGRAM, 0);
    // Port 0 asks for a free port. The device's own is held by fd_, so the reply leaves from a
    // different one.
    sockaddr_in from = Address(ownAddress ? ip_ : p.fromIp, 0);
    if (other >= 0 && ::bind(other, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0)
        ::sendto(other, p.bytes.data(), p.bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    if (other >= 0)
        ::close(other);
}

void FakeDevice::sendTo(const Received& asker, Bytes bytes)
{
    sendNow(Pending{std::chrono::steady_clock::now(), std::move(bytes), {}, asker.fromIp, asker.fromPort});
}

// Sends what is due; waitMs becomes the time to the next due reply, if sooner.
void FakeDevice::sendDue(std::chrono::steady_clock::time_point now, int& waitMs)
{
    // Due replies are moved out under the lock and sent without it, so sending does not hold up
    // the test threads.
    std::vector<Pending> due;
    {
        std::lock_guard lock(mutex_);
        for (auto it = pending_.begin(); it != pending_.end();) {
            if (it->due <= now) {
                due.push_back(std::move(*it));
                it = pending_.erase(it);
            } else {
                // The cast drops fractions, so 0.4 ms left would give 0 and make poll return at
                // once; the floor of 1 prevents a busy loop. With 7.6 ms left, a wait of 20
                // becomes 7.
                auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(it->due - now).count();
                waitMs = std::min<int>(waitMs, static_cast<int>(std::max<long long>(ms, 1)));
                ++it;
            }
        }
        // Raised in the same locked section that empties the queue, so waitUntilTaken() sees these
        // replies as in progress until they are sent.
        if (!due.empty())
            ++answering_;
    }
    if (due.empty())
        return;
    for (const Pending& p : due)
        sendNow(p);
    std::lock_guard lock(mutex_);
    --answering_;
}

void FakeDevice::run()
{
    // Larger than the biggest UDP payload over IPv4, so no request is cut short.
    std::vector<std::uint8_t> buf(65536);
    while (!stop_) {
        // Send what is due, then sleep until the next due reply or 20 ms.
        int waitMs = 20;
        sendDue(std::chrono::steady_clock::now(), waitMs);
        pollfd pfd{fd_, POLLIN, 0};
        if (::poll(&pfd, 1, waitMs) <= 0)
            continue;
        sockaddr_in from{};
        iovec data{buf.data(), buf.size()};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(std::uint32_t))] = {};
        msghdr message{};
        message.msg_name = &from;
        message.msg_namelen = sizeof from;
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        ssize_t n = -1;
        {
            // Taken and marked at once: waitUntilTaken never sees a datagram in neither place.
            std::lock_guard lock(mutex_);
            // Must not block, since the mutex is held: poll can report a datagram that is then not
            // there to read.
            n = ::recvmsg(fd_, &message, MSG_DONTWAIT);
            taking_ = n >= 0;
            if (taking_)
                ++answering_;
        }
        if (n < 0)
            continue;
        for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c))
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SO_RXQ_OVFL) {
                std::uint32_t dropped = 0;
                // Copied bytewise because the control data need not be aligned for a 32-bit read.
                std::memcpy(&dropped, CMSG_DATA(c), sizeof dropped);
                dropped_ = dropped;  // the socket's running count
            }
        Bytes request(buf.begin(), buf.begin() + n);
        char fromText[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &from.sin_addr, fromText, sizeof fromText);
        const auto arrived = std::chrono::steady_clock::now();
        // The responder runs first: a test that waits for a request then sees
        // what an emulated unit made of it.
        std::vector<Reply> replies = answer(request);
        {
            std::lock_guard lock(mutex_);
            received_.push_back({request, arrived, fromText, ntohs(from.sin_port)});
            taking_ = false;
        }
        receivedCv_.notify_all();
        // Delays count from here, after the responder has returned, so the time it took is not
        // part of them.
        auto at = std::chrono::steady_clock::now();
        for (auto& reply : replies) {
            Pending p{at + reply.delay, std::move(reply.bytes), reply.fromIp, fromText, ntohs(from.sin_port),
                      reply.fromOtherPort};
            if (reply.delay.count() == 0)
                sendNow(p);
            else {
                std::lock_guard lock(mutex_);
                pending_.push_back(std::move(p));
            }
        }
        {
            // Taken once its immediate answers are out: a sender that waited
            // for that finds them in its socket.
            std::lock_guard lock(mutex_);
            // Pairs with the increment made when the datagram was taken; every path after that
            // increment has to reach this line, or waitUntilTaken() would run into its timeout.
            --answering_;
        }
        receivedCv_.notify_all();
    }
}

}  // namespace vek::test
