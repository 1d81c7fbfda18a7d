/*
 * Asks units over the network for their type, status and alarms. The type and adapter probes send
 * three bytes and compare the start of the reply with them, while other queries pass through to
 * shared device functions. Refining a kind treats silence and a different answer as two cases: a
 * silent unit keeps the kind it had.
 */
#include "shell/MonitorProbes.h"

#include "core/DeviceIdentity.h"
#include "shell/PingLauncher.h"

#include <algorithm>
#include <array>

namespace vek {

namespace {

constexpr int kProbeReplySize = 512;
constexpr int kRequestBufferSize = 1024;
constexpr std::array<u8, 3> kMuxTypeProbe{0x47, 0x43, 0x01};
constexpr std::array<u8, 3> kDvbtTypeProbe{0x47, 0x53, 0x03};
constexpr std::array<u8, 3> kE1AdapterProbe{0x47, 0x50, 0x04};

// Sends the 3-byte request; the reply length (-1: none) and its bytes in buf.
int Ask(const std::string& ip, int port, const std::array<u8, 3>& req,
        std::array<u8, kRequestBufferSize>& buf, int timeoutMs)
{
    std::copy(req.begin(), req.end(), buf.begin());
    return UdpRequest(ip, port, buf.data(), kRequestBufferSize, static_cast<int>(req.size()),
                      timeoutMs);
}

bool BeginsWith(const std::array<u8, kRequestBufferSize>& buf, int len, const std::array<u8, 3>& head)
{
    // Request and reply share the buffer, so after a short reply the request's own bytes may still
    // stand there and match; the length check rules that out.
    return len >= static_cast<int>(head.size()) && std::equal(head.begin(), head.end(), buf.begin());
}

}  // namespace

int NetworkMonitorProbes::RefineKind(const std::string& ip, int port, int kind)
{
    std::array<u8, kRequestBufferSize> buf{};
    if (kind == 2 || kind == 12) {
        const int n = Ask(ip, port, kMuxTypeProbe, buf, timeouts_.typeProbeMs);
        if (n <= 0)
            return kind;
        // A reply settles the type: kind 12 answered with another head becomes 2, and kind 2
        // answered with this head becomes 12.
        return BeginsWith(buf, n, kMuxTypeProbe) ? 12 : 2;
    }
    if (kind == 18 || kind == 81 || kind == 83) {
        const int n = Ask(ip, port, kDvbtTypeProbe, buf, timeouts_.typeProbeMs);
        if (n <= 0)
            return kind;
        if (!BeginsWith(buf, n, kDvbtTypeProbe))
            return 81;
        // With a matching head 18 stays 18, while 81 becomes 83 and 83 stays.
        return kind == 18 ? 18 : 83;
    }
    return kind;
}

std::vector<u8> NetworkMonitorProbes::FirstGenerationProbe(
    const std::string& ip, int port, const std::vector<u8>& request, bool retry,
    const std::function<bool()>& waitBeforeRetry)
{
    CUdpSocket sock;
    if (request.empty() || !sock.Open(ip, port))
        return {};
    sock.SetTimeout(timeouts_.firstGenerationMs);
    std::vector<u8> reply(kProbeReplySize);
    const int len = static_cast<int>(request.size());
    int n = sock.Send(request.data(), len) < 0 ? -1 : sock.Recv(reply.data(), kProbeReplySize);
    // The second try needs the callback, which can also call it off by returning false.
    if (n <= 0 && retry && waitBeforeRetry && waitBeforeRetry()) {
        if (sock.Send(request.data(), len) >= 0)
            n = sock.Recv(reply.data(), kProbeReplySize);
    }
    sock.Close();
    // A failed exchange can leave n at -1, which would turn into a huge size; raised to 0 it gives
    // an empty reply.
    reply.resize(static_cast<std::size_t>(std::max(n, 0)));
    return reply;
}

int NetworkMonitorProbes::IdentityType(const std::string& ip, int port)
{
    int type = -1;
    return QueryDeviceTypeOfIp(ip, port, type) ? type : -1;
}

int NetworkMonitorProbes::DeviceInfoType(const std::string& ip, int port)
{
    return GetDeviceType(ip, port);
}

bool NetworkMonitorProbes::ProbeE1Adapter(const std::string& ip, int port)
{
    std::array<u8, kRequestBufferSize> buf{};
    const int n = Ask(ip, port, kE1AdapterProbe, buf, timeouts_.e1AdapterMs);
    // The three echoed bytes alone don't count; at least a fourth has to follow.
    return n >= 4 && BeginsWith(buf, n, kE1AdapterProbe);
}

int NetworkMonitorProbes::StatusBits(const std::string& ip, int port)
{
    return GetDeviceStatusBits(ip, port);
}

bool NetworkMonitorProbes::QueryAlarms(const std::string& ip, int port, AlarmReply& out)
{
    return QueryAlarmCodes(ip, port, out, timeouts_.alarmMs);
}

// Without the qualifier the name would find this method, which would then call itself without end.
void NetworkMonitorProbes::StartPing(const std::string& ip) { vek::StartPing(ip); }

}  // namespace vek
