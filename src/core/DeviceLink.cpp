/*
 * Runs single UDP exchanges with a unit: a request goes out, one datagram is awaited, and the
 * bytes behind the echoed request become values. The request helpers differ mainly in buffer size,
 * timeout and what they accept as an answer. They go through Transact, directly or by way of
 * TransactJoined, and leave the reply to a decoder, to EchoMatches or to their caller. Transact
 * makes a CUdpSocket per call, so the state held here between calls is just the two atomic
 * pointers for wait hook and send gate. On a socket the order is Open, Send, SetTimeout if 500 ms
 * does not suit, then Recv.
 */
#include "core/DeviceLink.h"

#include "core/ByteCursor.h"
#include "core/Selection.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace vek {

namespace {

using Clock = std::chrono::steady_clock;

// Fixed buffer sizes of the helpers.
constexpr int kCmdBuffer = 32768;
constexpr int kDataBuffer = 131072;
constexpr int kValueBuffer = 2048;
constexpr int kDwordBuffer = 104;
// Recv refuses a datagram longer than its buffer, so SendWithEcho takes a reply at most 10 bytes
// longer than what it sent.
constexpr int kEchoSlack = 10;
constexpr int kQuerySlack = 1000;
constexpr int kEchoTimeoutMs = 3000;

// Port 0 is refused here although CUdpSocket::Open accepts it.
bool ValidPort(int port) { return port >= 1 && port <= 65535; }

// One transaction: open, send, set the timeout, receive once, close.
int Transact(const std::string& ip, int port, const u8* req, int len, u8* reply, int size, int timeoutMs)
{
    // A request pointer is needed even for len 0; reply may be null only when size is 0.
    if (len < 0 || size < 0 || !req || (size > 0 && !reply))
        return -1;
    CUdpSocket sock;
    if (!sock.Open(ip, port))
        return -1;
    if (sock.Send(req, len) < 0)
        return -1;
    // Without this the 500 ms set by Open would apply. The value is clamped, so 0 asks for 60000
    // ms, not for an immediate return.
    sock.SetTimeout(timeoutMs);
    const int n = sock.Recv(reply, size);
    sock.Close();
    return n;
}

// Sends header + data from a buffer of the given size and receives in place.
int TransactJoined(const std::string& ip, int port, const u8* header, int headerLen, const u8* data,
                   int dataLen, u8* buf, int size, int timeoutMs)
{
    // The joined request may fill the buffer exactly; one byte more and the copies below would run
    // past its end.
    if (headerLen < 0 || dataLen < 0 || headerLen + dataLen > size)
        return -1;
    if (headerLen)
        std::memcpy(buf, header, static_cast<std::size_t>(headerLen));
    if (dataLen)
        std::memcpy(buf + headerLen, data, static_cast<std::size_t>(dataLen));
    // One buffer serves both directions, as the request has left before Recv writes. After a
    // failure it still holds the request or a dropped datagram, so callers must go by the returned
    // length, not by the contents.
    return Transact(ip, port, buf, headerLen + dataLen, buf, size, timeoutMs);
}

// Copies n bytes from reply offset pos to out, only as far as the reply
// reached; the rest of out is zero.
void CopyCarried(const u8* reply, int replyLen, int pos, u8* out, int n)
{
    if (n <= 0)
        return;
    // Clearing first covers the failed exchange too, where replyLen is -1. With replyLen 6, pos 3
    // and n 8, three bytes are copied and five stay zero.
    std::memset(out, 0, static_cast<std::size_t>(n));
    if (replyLen <= pos)
        return;
    const int carried = std::min(n, replyLen - pos);
    std::memcpy(out, reply + pos, static_cast<std::size_t>(carried));
}

// Returns the whole reply length, echo included, or -1. The echo is not compared, and on failure
// the n bytes of out are zero.
int CmdGet(const std::string& ip, int port, const u8* req, int len, u8* out, int n)
{
    std::vector<u8> buf(kCmdBuffer, 0);
    std::memcpy(buf.data(), req, static_cast<std::size_t>(len));
    const int r = Transact(ip, port, buf.data(), len, buf.data(), kCmdBuffer, kOpenTimeoutMs);
    CopyCarried(buf.data(), r, len, out, n);
    return r;
}

}  // namespace

namespace {

// Atomic because requests on several threads load them. Each user copies the pointer to a local
// first, so the null test and the call see the same value.
std::atomic<ReplyWaitHook> replyWaitHook{nullptr};
std::atomic<SendGate> sendGate{nullptr};

}  // namespace

void SetReplyWaitHook(ReplyWaitHook hook) { replyWaitHook.store(hook); }

void SetSendGate(SendGate gate) { sendGate.store(gate); }

int PollReadable(int handle, int timeoutMs)
{
    pollfd p{handle, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs);
}

int WaitReplyReadable(const ReplyWait& wait)
{
    const ReplyWaitHook hook = replyWaitHook.load();
    return hook ? hook(wait) : PollReadable(wait.handle, wait.timeoutMs);
}

// Zero must not get through: Recv would find its deadline already passed, while SO_RCVTIMEO takes
// zero as no limit at all.
int ClampTimeout(int ms) { return (ms <= 0 || ms > kMaxTimeoutMs) ? kDefaultLongTimeoutMs : ms; }

// --- CUdpSocket ------------------------------------------------------------

CUdpSocket::~CUdpSocket() { Close(); }

bool CUdpSocket::Open(const std::string& ip, int port)
{
    // An object opened a second time would otherwise lose its old descriptor without closing it.
    Close();
    if (port < 0 || port > 65535)
        return false;
    addr_ = {};
    addr_.sin_family = AF_INET;
    addr_.sin_port = htons(static_cast<std::uint16_t>(port));
    // inet_addr already gives network byte order, the form in which Recv compares the sender's
    // address.
    addr_.sin_addr.s_addr = inet_addr(ip.c_str());
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return false;
    SetSocketTimeout(fd_, kOpenTimeoutMs);
    // Recv measures its wait by this member, not by the socket option, so the two are set
    // together.
    timeoutMs_ = kOpenTimeoutMs;
    const int pmtu = IP_PMTUDISC_DONT;  // let large datagrams fragment
    ::setsockopt(fd_, IPPROTO_IP, IP_MTU_DISCOVER, &pmtu, sizeof pmtu);
    return true;
}

// Works without a socket too, but the next Open puts the value back to 500 ms.
void CUdpSocket::SetTimeout(int ms)
{
    timeoutMs_ = ClampTimeout(ms);
    if (fd_ >= 0)
        SetSocketTimeout(fd_, timeoutMs_);
}

int CUdpSocket::Send(const void* data, int len)
{
    if (fd_ < 0 || len < 0)
        return -1;
    // A refusal looks like a failed send, so Transact returns -1 at once instead of waiting for a
    // reply to nothing.
    if (const SendGate gate = sendGate.load(); gate && !gate())
        return -1;
    const ssize_t n = ::sendto(fd_, data, static_cast<std::size_t>(len), 0,
                               reinterpret_cast<const sockaddr*>(&addr_), sizeof addr_);
    // Keeps at most the first 4 bytes for the wait hook. After a shorter request the rest of
    // sentHead_ is left over from before, so sentHeadLen_ tells how many count.
    sentHeadLen_ = std::min(len, static_cast<int>(sizeof sentHead_));
    if (sentHeadLen_ > 0)
        std::memcpy(sentHead_, data, static_cast<std::size_t>(sentHeadLen_));
    return n < 0 ? -1 : static_cast<int>(n);
}

int CUdpSocket::Recv(void* buf, int size)
{
    if (fd_ < 0 || size < 0)
        return -1;
    // The deadline spans the whole call, so stray datagrams and signals cannot stretch it: with
    // 200 ms allowed and a stranger's datagram after 150 ms, about 50 ms remain.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs_);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // The cast drops fractions, so less than a whole millisecond counts as time up.
        if (left.count() <= 0)
            return -1;
        const int ready = WaitReadable(static_cast<int>(left.count()));
        // A signal only restarts the wait with the time left. An installed hook must set errno as
        // poll does for this to work.
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return -1;
        sockaddr_in from{};
        socklen_t fromLen = sizeof from;
        // MSG_TRUNC reports the datagram's real length, so an overlong
        // reply is recognised instead of being taken cut.
        const ssize_t n = ::recvfrom(fd_, buf, static_cast<std::size_t>(size), MSG_TRUNC | MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr*>(&from), &fromLen);
        // With MSG_DONTWAIT, a datagram that vanished after the wait, say for a bad checksum,
        // gives an error here instead of blocking past the deadline.
        if (n < 0)
            return -1;
        // Only the device may answer, from the port the request went to;
        // anything else is dropped and we keep waiting.
        if (from.sin_addr.s_addr != addr_.sin_addr.s_addr || from.sin_port != addr_.sin_port)
            continue;
        // Tested after the sender, so an overlong datagram from a stranger is merely dropped,
        // while one from the device ends the request. A length equal to size is accepted.
        if (n > size)
            return -1;
        // An empty datagram from the device gives 0, distinct from -1 here, though Received makes
        // an empty view of both.
        return static_cast<int>(n);
    }
}

// Tells the hook which unit is awaited and how the request began. Without a hook none of this is
// gathered.
int CUdpSocket::WaitReadable(int timeoutMs) const
{
    const ReplyWaitHook hook = replyWaitHook.load();
    if (!hook)
        return PollReadable(fd_, timeoutMs);
    ReplyWait wait;
    wait.handle = fd_;
    wait.timeoutMs = timeoutMs;
    char text[INET_ADDRSTRLEN] = {};
    if (::inet_ntop(AF_INET, &addr_.sin_addr, text, sizeof text))
        wait.ip = text;
    std::memcpy(wait.request, sentHead_, sizeof sentHead_);
    wait.requestLen = sentHeadLen_;
    return hook(wait);
}

int CUdpSocket::Close()
{
    // A repeated Close does nothing but return -1; the destructor relies on this after Transact
    // has closed the socket.
    if (fd_ < 0)
        return -1;
    ::close(fd_);
    // The system may give the same number to another thread's descriptor at once, so a stale value
    // must not be closed again.
    fd_ = -1;
    return 0;
}

void SetSocketTimeout(int handle, int ms)
{
    // 1500 ms becomes 1 s and 500000 us; the microsecond part has to stay below one million.
    timeval tv{};
    tv.tv_sec = ms / 1000;
    tv.tv_usec = (ms % 1000) * 1000;
    ::setsockopt(handle, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

// --- request helpers -------------------------------------------------------

int UdpRequest(const std::string& ip, int port, u8* buf, int size, int len, int timeoutMs)
{
    // buf holds the request and then the reply, so size must cover the longer of the two.
    if (len > size)
        return -1;
    return Transact(ip, port, buf, len, buf, size, timeoutMs);
}

int UdpRequestBuf(const std::string& ip, int port, const u8* req, int len, u8* reply, int size,
                  int timeoutMs)
{
    return Transact(ip, port, req, len, reply, size, timeoutMs);
}

// A failed exchange needs no test of its own: n is then -1, shorter than any request, and
// EchoMatches says false.
bool UdpRequestEcho(const std::string& ip, int port, const u8* req, int len, u8* reply, int size,
                    int timeoutMs)
{
    const int n = Transact(ip, port, req, len, reply, size, timeoutMs);
    return EchoMatches(reply, n, req, len);
}

bool QueryDevice(const std::string& ip, int port, const u8* header, int headerLen, u8* out,
                 int outLen, int timeoutMs)
{
    if (headerLen < 0 || outLen < 0)
        return false;
    // A 3-byte header with 28 bytes wanted gives room for 1031; a longer reply is refused by Recv
    // and counts as none.
    const int size = headerLen + outLen + kQuerySlack;
    std::vector<u8> reply(static_cast<std::size_t>(size), 0);
    const int n = Transact(ip, port, header, headerLen, reply.data(), size, timeoutMs);
    return DecodeQueryReply(Received(reply.data(), n), Received(header, headerLen), out, outLen);
}

bool SendWithEchoReply(const std::string& ip, int port, const u8* header, int headerLen,
                       const u8* data, int dataLen, u8* reply, int replySize, int timeoutMs)
{
    if (headerLen < 0 || dataLen < 0)
        return false;
    // The request has a buffer of its own because the reply goes straight to the caller's, where
    // anything longer than replySize fails.
    std::vector<u8> req(static_cast<std::size_t>(headerLen + dataLen + kEchoSlack), 0);
    JoinBytes(req.data(), header, headerLen, data, dataLen);
    const int n = Transact(ip, port, req.data(), headerLen + dataLen, reply, replySize, timeoutMs);
    return EchoMatches(reply, n, header, headerLen);
}

bool SendWithEcho(const std::string& ip, int port, const u8* header, int headerLen, const u8* data,
                  int dataLen)
{
    if (headerLen < 0 || dataLen < 0)
        return false;
    const int size = headerLen + dataLen + kEchoSlack;
    std::vector<u8> buf(static_cast<std::size_t>(size), 0);
    const int n = TransactJoined(ip, port, header, headerLen, data, dataLen, buf.data(), size, kEchoTimeoutMs);
    // Only the header has to come back; whether the unit repeats the data is not looked at.
    return EchoMatches(buf.data(), n, header, headerLen);
}

bool SendWithEchoDefPort(const std::string& ip, const u8* header, int headerLen, const u8* data,
                         int dataLen)
{
    // Read on each call, so the port follows the unit on screen while the address stays the
    // caller's choice.
    const int port = SelectedDevicePort();
    if (port < 0)
        return false;
    return SendWithEcho(ip, port, header, headerLen, data, dataLen);
}

// All or nothing: a reply without the echo or with fewer than outLen data bytes gives 0 and leaves
// out alone. With outLen 0 the result is 0 either way.
int UdpRequestData(const std::string& ip, int port, const u8* req, int len, u8* out, int outLen,
                   int timeoutMs)
{
    if (len < 0 || outLen < 0)
        return 0;
    std::vector<u8> reply(kDataBuffer, 0);
    const int n = Transact(ip, port, req, len, reply.data(), kDataBuffer, timeoutMs);
    const auto data = DecodeDataReply(Received(reply.data(), n), Received(req, len), outLen);
    if (!data)
        return 0;
    if (outLen)
        std::memcpy(out, data->data(), data->size());
    return outLen;
}

// Header and data together must fit 2048 bytes, else -1 and nothing is sent. The caller gets only
// the reply's length; its bytes are discarded.
int UdpRequestJoin(const std::string& ip, int port, const u8* header, int headerLen, const u8* data,
                   int dataLen, int timeoutMs)
{
    u8 buf[kValueBuffer] = {};
    return TransactJoined(ip, port, header, headerLen, data, dataLen, buf, kValueBuffer, timeoutMs);
}

int CmdGet3(const std::string& ip, int port, u8 b0, u8 b1, u8 b2, u8* out, int n)
{
    const u8 req[3] = {b0, b1, b2};
    return CmdGet(ip, port, req, 3, out, n);
}

int CmdGet4(const std::string& ip, int port, u8 b0, u8 b1, u8 b2, u8 b3, u8* out, int n)
{
    const u8 req[4] = {b0, b1, b2, b3};
    return CmdGet(ip, port, req, 4, out, n);
}

// At most 32765 data bytes fit behind the three command bytes. A positive result means that
// something came back, not that it echoed the command.
int CmdSet3(const std::string& ip, int port, u8 b0, u8 b1, u8 b2, const u8* data, int len)
{
    const u8 head[3] = {b0, b1, b2};
    std::vector<u8> buf(kCmdBuffer, 0);
    return TransactJoined(ip, port, head, 3, data, len, buf.data(), kCmdBuffer, kOpenTimeoutMs);
}

int CmdSet4(const std::string& ip, int port, u8 b0, u8 b1, u8 b2, u8 b3, const u8* data, int len)
{
    const u8 head[4] = {b0, b1, b2, b3};
    std::vector<u8> buf(kCmdBuffer, 0);
    return TransactJoined(ip, port, head, 4, data, len, buf.data(), kCmdBuffer, kOpenTimeoutMs);
}

// out reads 0 both for a value of 0 and for a missing reply; a caller that must tell them apart
// needs the result of CmdGet3.
void CmdGetByte3(const std::string& ip, int port, u8 b0, u8 b1, u8 b2, u8* out)
{
    CmdGet3(ip, port, b0, b1, b2, out, 1);
}

int CmdSetByte3(const std::string& ip, int /*port*/, u8 b0, u8 b1, u8 b2, u8 value)
{
    const int port = SelectedDevicePort();
    // Without a usable selected port nothing is sent.
    if (port < 0)
        return -1;
    return CmdSet3(ip, port, b0, b1, b2, &value, 1);
}

int UdpRequestCopyAt(const std::string& ip, int port, const u8* req, int len, int pos, int n, u8* out)
{
    u8 reply[kValueBuffer] = {};
    const int r = Transact(ip, port, req, len, reply, kValueBuffer, 100);
    return DecodeCopyAtReply(Received(reply, r), len, pos, n, out);
}

// 0 can mean the value 0, no reply within 100 ms, or a reply without payload.
int UdpGetWord(const std::string& ip, int port, const u8* req, int len)
{
    u8 reply[kValueBuffer] = {};
    const int r = Transact(ip, port, req, len, reply, kValueBuffer, 100);
    return DecodeWordReply(Received(reply, r), len);
}

int UdpSetWord(const std::string& ip, int port, const u8* header, int len, int value)
{
    // High byte first, as DecodeWordReply reads it: 0x1234 goes out as 12 34. Bits above the low
    // 16 are lost, so 70000 is sent as 4464.
    const u8 word[2] = {static_cast<u8>(value >> 8), static_cast<u8>(value)};
    u8 buf[kValueBuffer] = {};
    return TransactJoined(ip, port, header, len, word, 2, buf, kValueBuffer, 200);
}

bool UdpGetDword(const std::string& ip, int port, const u8* req, int len, u8* out4)
{
    std::memset(out4, 0, 4);
    u8 reply[kDwordBuffer] = {};
    const int r = Transact(ip, port, req, len, reply, kDwordBuffer, kEchoTimeoutMs);
    return DecodeDwordReply(Received(reply, r), len, out4);
}

bool UdpSetDwordCheck(const std::string& ip, int port, const u8* header, int len, const u8* value4)
{
    u8 buf[kDwordBuffer] = {};
    // The four bytes travel in the caller's order, without a swap. They leave 100 bytes of the
    // buffer for the header.
    const int n = TransactJoined(ip, port, header, len, value4, 4, buf, kDwordBuffer, 200);
    return EchoMatches(buf, n, header, len);
}

int UdpGetFlag(const std::string& ip, int port, const u8* req, int len)
{
    u8 reply[kValueBuffer] = {};
    const int r = Transact(ip, port, req, len, reply, kValueBuffer, 200);
    // A missing reply gives 0, the same as a flag that is off.
    return DecodeFlagReply(Received(reply, r), len);
}

int UdpSetFlag(const std::string& ip, int port, const u8* header, int len, int flag)
{
    // Inverted to match DecodeFlagReply: 1 travels as 0, and every other value, 2 included, as 1.
    const u8 wire = flag == 1 ? 0 : 1;
    u8 buf[kValueBuffer] = {};
    return TransactJoined(ip, port, header, len, &wire, 1, buf, kValueBuffer, 200);
}

int UdpGetInt(const std::string& ip, int port, const u8* req, int len)
{
    u8 reply[kValueBuffer] = {};
    const int r = Transact(ip, port, req, len, reply, kValueBuffer, 200);
    return DecodeIntReply(Received(reply, r), len);
}

int UdpSetInt(const std::string& ip, int port, const u8* header, int len, int value)
{
    // Unsigned, so that the shifts of a negative value are plain bit moves. 0x01020304 goes out as
    // 04 03 02 01.
    const auto v = static_cast<std::uint32_t>(value);
    const u8 bytes[4] = {static_cast<u8>(v), static_cast<u8>(v >> 8), static_cast<u8>(v >> 16),
                         static_cast<u8>(v >> 24)};
    u8 buf[kValueBuffer] = {};
    return TransactJoined(ip, port, header, len, bytes, 4, buf, kValueBuffer, 200);
}

// --- reply decoders ---------------------------------------------------------

ReplyBytes Received(const u8* reply, int n)
{
    // A failure code of -1 must not reach the cast, which would turn it into an enormous length.
    return n > 0 ? ReplyBytes(reply, static_cast<std::size_t>(n)) : ReplyBytes();
}

bool DecodeQueryReply(ReplyBytes reply, ReplyBytes header, u8* out, int outLen)
{
    const int n = static_cast<int>(reply.size());
    if (outLen < 0 || !EchoMatches(reply.data(), n, header.data(), static_cast<int>(header.size())))
        return false;
    CopyCarried(reply.data(), n, static_cast<int>(header.size()), out, outLen);
    return true;
}

std::optional<ReplyBytes> DecodeDataReply(ReplyBytes reply, ReplyBytes request, int outLen)
{
    // A 3-byte request with outLen 8 needs a reply of at least 11 bytes; surplus bytes are
    // ignored.
    if (outLen < 0 || reply.size() < request.size() + static_cast<std::size_t>(outLen) ||
        !EchoMatches(reply.data(), static_cast<int>(reply.size()), request.data(), static_cast<int>(request.size())))
        return std::nullopt;
    // This is a view into the reply, not a copy, so it is good only while the caller's buffer
    // lives.
    return reply.subspan(request.size(), static_cast<std::size_t>(outLen));
}

int DecodeCopyAtReply(ReplyBytes reply, int len, int pos, int n, u8* out)
{
    const int r = static_cast<int>(reply.size());
    if (len < 0 || r <= len)
        return 0;
    // A negative pos copies nothing, yet the payload length is still returned.
    if (pos >= 0)
        CopyCarried(reply.data(), r, pos, out, n);
    // Independent of pos and n: a 10-byte reply to a 3-byte request gives 7 even if only 2 bytes
    // were copied.
    return r - len;
}

int DecodeWordReply(ReplyBytes reply, int len)
{
    // Starts at zero for a reply that carries one byte: a lone 0x12 gives 0x1200, that is 4608.
    u8 word[2] = {};
    if (DecodeCopyAtReply(reply, len, len, 2, word) == 0)
        return 0;
    return static_cast<int>(LoadUInt(word, 2, ByteOrder::BigEndian));
}

bool DecodeDwordReply(ReplyBytes reply, int len, u8* out4)
{
    std::memset(out4, 0, 4);
    ByteReader r(reply);
    // A negative len has to be ruled out before the cast makes it a huge skip.
    return len >= 0 && r.skip(static_cast<std::size_t>(len)) && r.bytes(out4, 4);
}

int DecodeFlagReply(ReplyBytes reply, int len)
{
    // The length test comes first, so the byte is read only if the reply reaches it.
    return (len >= 0 && reply.size() > static_cast<std::size_t>(len) && reply[static_cast<std::size_t>(len)] == 0) ? 1 : 0;
}

int DecodeIntReply(ReplyBytes reply, int len)
{
    // The value stands 4 bytes behind the echoed request, least significant byte first.
    ByteReader r(reply);
    // For a 3-byte request the value lies at offsets 7 to 10, so the reply needs at least 11
    // bytes.
    if (len < 0 || !r.skip(static_cast<std::size_t>(len) + 4))
        return 0;
    const std::uint32_t v = r.u32le();
    return r.ok() ? static_cast<int>(v) : 0;
}

// --- reply evaluation and builders ----------------------------------------

bool EchoMatches(const u8* reply, int replyLen, const u8* req, int len)
{
    // This also rejects a failed exchange, whose length is -1, before reply is read.
    if (len < 0 || replyLen < len)
        return false;
    // An empty request matches any reply; testing len first keeps memcmp away from the null
    // pointer of an empty view.
    return len == 0 || std::memcmp(reply, req, static_cast<std::size_t>(len)) == 0;
}

// dst must have room for both parts. A part of length 0 may come with a null pointer, as it is not
// touched.
int JoinBytes(u8* dst, const u8* a, int aLen, const u8* b, int bLen)
{
    if (aLen > 0)
        std::memcpy(dst, a, static_cast<std::size_t>(aLen));
    if (bLen > 0)
        std::memcpy(dst + aLen, b, static_cast<std::size_t>(bLen));
    return aLen + bLen;
}

const u8* PayloadAfter(const u8* reply, int replyLen, int len)
{
    // A bare echo, where both lengths are equal, has no payload and gives nullptr.
    return replyLen > len ? reply + len : nullptr;
}

// The result is the command's length, ready to be passed on as len; buf needs 5 bytes.
int BuildCmd5(u8* buf, u8 b0, u8 b1, u8 b2, u8 b3, u8 b4)
{
    const u8 cmd[5] = {b0, b1, b2, b3, b4};
    std::memcpy(buf, cmd, 5);
    return 5;
}

int BuildCmd6(u8* buf, u8 b0, u8 b1, u8 b2, u8 b3, u8 b4, u8 b5)
{
    const u8 cmd[6] = {b0, b1, b2, b3, b4, b5};
    std::memcpy(buf, cmd, 6);
    return 6;
}

// --- byte order and numbers -----------------------------------------------

std::uint32_t SwapDwordU(std::uint32_t v)
{
    // Each byte moves to its mirrored place: 0x11223344 becomes 0x44332211.
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

std::int32_t SwapDword(std::int32_t v)
{
    // Goes through the unsigned form because a right shift of a negative value would drag the sign
    // bit along.
    return static_cast<std::int32_t>(SwapDwordU(static_cast<std::uint32_t>(v)));
}

// The shifts work on int, so the cast is what drops the bits above 16: 0x1234 gives 0x3412.
std::uint16_t SwapWord(std::uint16_t v) { return static_cast<std::uint16_t>(v >> 8 | v << 8); }

// The cast cuts the fraction off, so adding 0.5 first rounds values from 0 upward: 2.4 gives 2,
// 2.5 gives 3.
int RoundToInt(double x) { return static_cast<int>(x + 0.5); }

int SelectedDevicePort()
{
    // Read once, so the port that was tested is the one returned.
    const int port = GetCurDevPort();
    return ValidPort(port) ? port : -1;
}

}  // namespace vek
