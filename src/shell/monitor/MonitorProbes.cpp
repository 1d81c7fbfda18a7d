#include "shell/monitor/MonitorProbes.h"

#include "core/DeviceIdentity.h"
#include "shell/tree/DeviceProbe.h"
#include "shell/monitor/PingLauncher.h"

#include <algorithm>

namespace vek {

namespace {

constexpr int kProbeReplySize = 512;
constexpr int kRequestBufferSize = 1024;
constexpr u8 kE1AdapterProbe[] = {0x47, 0x50, 0x04};

}  // namespace

int NetworkMonitorProbes::RefineKind(const std::string& ip, int port, int kind)
{
    return ProbeDevType(ip, port, kind, timeouts_.typeProbeMs);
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
    if (n <= 0 && retry && waitBeforeRetry && waitBeforeRetry()) {
        if (sock.Send(request.data(), len) >= 0)
            n = sock.Recv(reply.data(), kProbeReplySize);
    }
    sock.Close();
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
    u8 reply[kRequestBufferSize];
    const int n = UdpRequestBuf(ip, port, kE1AdapterProbe, sizeof kE1AdapterProbe, reply,
                                kRequestBufferSize, timeouts_.e1AdapterMs);
    return n >= 4 && EchoMatches(reply, n, kE1AdapterProbe, sizeof kE1AdapterProbe);
}

int NetworkMonitorProbes::StatusBits(const std::string& ip, int port)
{
    return GetDeviceStatusBits(ip, port);
}

bool NetworkMonitorProbes::QueryAlarms(const std::string& ip, int port, AlarmReply& out)
{
    return QueryAlarmCodes(ip, port, out, timeouts_.alarmMs);
}

void NetworkMonitorProbes::StartPing(const std::string& ip) { vek::StartPing(ip); }

}  // namespace vek
