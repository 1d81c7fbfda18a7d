#pragma once
// A silent unit on loopback without sitting through its waits.
#include "core/DeviceLink.h"
#include "platform/ReplyWait.h"

#include <string>
#include <utility>

namespace vek::test {

// While one lives, every wait for the silent unit's reply ends at once.
class SilentUnitWaits {
public:
    explicit SilentUnitWaits(std::string ip)
    {
        SilentIp() = std::move(ip);
        SetReplyWaitHook(&Wait);
    }
    ~SilentUnitWaits() { InstallReplyWait(); }
    SilentUnitWaits(const SilentUnitWaits&) = delete;
    SilentUnitWaits& operator=(const SilentUnitWaits&) = delete;

private:
    static std::string& SilentIp()
    {
        static std::string ip;
        return ip;
    }
    static int Wait(const ReplyWait& wait)
    {
        return wait.ip == SilentIp() ? 0 : PollReadable(wait.handle, wait.timeoutMs);
    }
};

}  // namespace vek::test
