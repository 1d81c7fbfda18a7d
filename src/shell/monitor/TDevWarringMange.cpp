/*
 * Keeps a list of distinct alarm codes for each IPv4 address. Registering and looking up both turn
 * the address text into the same numeric key, then search that address's list under the lock.
 */
#include "shell/monitor/TDevWarringMange.h"

#include <algorithm>

#include <arpa/inet.h>

namespace vek {

namespace {

std::uint32_t AddressOf(const std::string& ip) { return inet_addr(ip.c_str()); }

bool Holds(const std::vector<std::uint16_t>& codes, std::uint16_t code)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

}  // namespace

void TDevWarringMange::Register(const std::string& ip, std::uint16_t code)
{
    const Key key = AddressOf(ip);
    std::lock_guard lock(mutex_);
    // Points at the stored list, so the push_back below changes the registry itself and must
    // happen while the lock is held.
    std::vector<std::uint16_t>* codes = FindValue(key);
    if (!codes) {
        Add(key, {code});
        return;
    }
    if (!Holds(*codes, code))
        codes->push_back(code);
}

bool TDevWarringMange::IsRegistered(const std::string& ip, std::uint16_t code) const
{
    const Key key = AddressOf(ip);
    std::lock_guard lock(mutex_);
    const std::vector<std::uint16_t>* codes = FindValue(key);
    return codes && Holds(*codes, code);
}

void TDevWarringMange::ClearAlarmRegistry()
{
    std::lock_guard lock(mutex_);
    Clear();
}

int TDevWarringMange::AddressCount() const
{
    std::lock_guard lock(mutex_);
    return Count();
}

TDevWarringMange& GetDevWarringMange()
{
    // Built on the first call; C++ lets one thread build it while others arriving wait.
    static TDevWarringMange instance;
    return instance;
}

}  // namespace vek
