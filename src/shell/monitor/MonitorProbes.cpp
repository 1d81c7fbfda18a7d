/*
 * Sends the monitor's requests to a unit and turns the replies into bytes or numbers.
 * NetworkMonitorProbes picks the timeout, then either calls a shared query function or returns a
 * probe object for the caller to ask. An identity probe holds a first-generation probe inside it,
 * so both kinds go through the same send and receive path. A socket that did not open is reported
 * only later, as an empty reply to each ask.
 */
#include "shell/monitor/MonitorProbes.h"

#include "core/DeviceIdentity.h"
#include "shell/tree/DeviceProbe.h"
#include "shell/monitor/PingLauncher.h"

#include <algorithm>

namespace vek {

namespace {

constexpr int kProbeReplySize = 512;
constexpr int kRequestBufferSize = 1024;
constexpr int kIdentityReplySize = 2048;
constexpr u8 kE1AdapterProbe[] = {0x47, 0x50, 0x04};

// The probe's socket stays open between its asks.
class NetworkFirstGenerationProbe : public FirstGenerationProbe {
public:
    NetworkFirstGenerationProbe(const std::string& ip, int port, std::vector<u8> request, int timeoutMs)
        : request_(std::move(request))
    {
        // An empty request leaves the socket unopened. open_ is set only here, so a probe that
        // failed to open answers each ask with an empty reply at once, without waiting for the
        // timeout.
        open_ = !request_.empty() && socket_.Open(ip, port);
        if (open_)
            socket_.SetTimeout(timeoutMs);
    }

    std::vector<u8> Ask() override { return AskReceiving(kProbeReplySize); }

    // Sends the request and receives at most size bytes; empty for no reply.
    std::vector<u8> AskReceiving(int size)
    {
        const int len = static_cast<int>(request_.size());
        if (!open_ || socket_.Send(request_.data(), len) < 0)
            return {};
        std::vector<u8> reply(static_cast<std::size_t>(size));
        const int n = socket_.Recv(reply.data(), size);
        // A negative count becomes 0, so a failed receive and a missing reply look alike to the
        // caller. With 7 bytes received, the 512-byte buffer is cut to 7.
        reply.resize(static_cast<std::size_t>(std::max(n, 0)));
        return reply;
    }

private:
    std::vector<u8> request_;
    CUdpSocket socket_;
    bool open_ = false;
};

class NetworkIdentityProbe : public IdentityProbe {
public:
    NetworkIdentityProbe(const std::string& ip, int port, IdentityQuery query, int timeoutMs)
        : query_(query), socket_(ip, port, RequestOf(query), timeoutMs)
    {
    }

    int Ask() override
    {
        const std::vector<u8> reply = socket_.AskReceiving(kIdentityReplySize);
        // The reply needs at least 4 bytes, one more than the 3-byte request, before its echo is
        // compared; the bool becomes 1 or 0.
        if (query_ == IdentityQuery::E1Adapter)
            return reply.size() >= 4 && EchoMatches(reply.data(), static_cast<int>(reply.size()), kE1AdapterProbe,
                                                    sizeof kE1AdapterProbe);
        const auto identity = DecodeIdentityReply(reply);
        if (!identity)
            return query_ == IdentityQuery::TypeWord ? -1 : 0;
        return identity->typeCode;
    }

private:
    // Runs while socket_ is being built, so it takes the query as an argument and reads no member.
    static std::vector<u8> RequestOf(IdentityQuery query)
    {
        if (query == IdentityQuery::E1Adapter)
            return {std::begin(kE1AdapterProbe), std::end(kE1AdapterProbe)};
        return {0x47, kCmdIdentity};
    }

    IdentityQuery query_;
    NetworkFirstGenerationProbe socket_;
};

}  // namespace

int NetworkMonitorProbes::RefineKind(const std::string& ip, int port, int kind)
{
    return ProbeDevType(ip, port, kind, timeouts_.typeProbeMs);
}

std::unique_ptr<FirstGenerationProbe> NetworkMonitorProbes::OpenFirstGenerationProbe(
    const std::string& ip, int port, const std::vector<u8>& request)
{
    // The probe keeps its own copy of the request, so the caller's vector may go before the first
    // ask.
    return std::make_unique<NetworkFirstGenerationProbe>(ip, port, request, timeouts_.firstGenerationMs);
}

std::unique_ptr<IdentityProbe> NetworkMonitorProbes::OpenIdentityProbe(const std::string& ip, int port,
                                                                       IdentityQuery query)
{
    // TypeWord keeps this value; the other two queries replace it below.
    int timeoutMs = kIdentityProbeTimeoutMs;
    if (query == IdentityQuery::DeviceInfo)
        timeoutMs = IdentityTimeoutMs();
    else if (query == IdentityQuery::E1Adapter)
        timeoutMs = timeouts_.e1AdapterMs;
    return std::make_unique<NetworkIdentityProbe>(ip, port, query, timeoutMs);
}

std::optional<int> NetworkMonitorProbes::StatusBits(const std::string& ip, int port)
{
    return GetDeviceStatusBits(ip, port);
}

bool NetworkMonitorProbes::QueryAlarms(const std::string& ip, int port, AlarmReply& out)
{
    return QueryAlarmCodes(ip, port, out, timeouts_.alarmMs);
}

// The qualified name reaches the free function; a plain StartPing(ip) would find this member and
// call itself without end.
void NetworkMonitorProbes::StartPing(const std::string& ip) { vek::StartPing(ip); }

}  // namespace vek
