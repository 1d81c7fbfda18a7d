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

// The probe's socket stays open between its asks.
class NetworkFirstGenerationProbe : public FirstGenerationProbe {
public:
    NetworkFirstGenerationProbe(const std::string& ip, int port, std::vector<u8> request, int timeoutMs)
        : request_(std::move(request))
    {
        open_ = !request_.empty() && socket_.Open(ip, port);
        if (open_)
            socket_.SetTimeout(timeoutMs);
    }

    std::vector<u8> Ask() override
    {
        const int len = static_cast<int>(request_.size());
        if (!open_ || socket_.Send(request_.data(), len) < 0)
            return {};
        std::vector<u8> reply(kProbeReplySize);
        const int n = socket_.Recv(reply.data(), kProbeReplySize);
        reply.resize(static_cast<std::size_t>(std::max(n, 0)));
        return reply;
    }

private:
    std::vector<u8> request_;
    CUdpSocket socket_;
    bool open_ = false;
};

}  // namespace

int NetworkMonitorProbes::RefineKind(const std::string& ip, int port, int kind)
{
    return ProbeDevType(ip, port, kind, timeouts_.typeProbeMs);
}

std::unique_ptr<FirstGenerationProbe> NetworkMonitorProbes::OpenFirstGenerationProbe(
    const std::string& ip, int port, const std::vector<u8>& request)
{
    return std::make_unique<NetworkFirstGenerationProbe>(ip, port, request, timeouts_.firstGenerationMs);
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
