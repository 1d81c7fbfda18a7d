/*
 * Keeps the list of units that are online, shared between threads under one mutex. Add and Remove
 * match the exact address, port and type and report whether the list changed, so a caller can act
 * on the transition alone. The IsOnline forms match more loosely on the port.
 */
#include "frames/TDevMange.h"

#include <algorithm>

#include <arpa/inet.h>

namespace vek {

namespace {

// inet_addr returns INADDR_NONE for text it cannot parse.
std::uint32_t AddressOf(const std::string& ip) { return inet_addr(ip.c_str()); }

}  // namespace

// The caller must hold mutex_. It is not recursive, so Add and Remove call this and not IndexOf,
// which locks.
int TDevMange::IndexOfLocked(std::uint32_t address, int port, int devType) const
{
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        if (e.address == address && e.port == port && e.devType == devType)
            return static_cast<int>(i);
    }
    return -1;
}

int TDevMange::IndexOf(std::uint32_t address, int port, int devType) const
{
    std::lock_guard lock(mutex_);
    return IndexOfLocked(address, port, devType);
}

bool TDevMange::IsOnline(const std::string& ip, int port, int devType) const
{
    const std::uint32_t address = AddressOf(ip);
    std::lock_guard lock(mutex_);
    // The wildcard works one way: an entry stored with kAnyPort answers for port 5000, but asking
    // for kAnyPort does not find an entry stored with 5000.
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return e.address == address && e.devType == devType && (e.port == port || e.port == kAnyPort);
    });
}

bool TDevMange::IsOnline(const std::string& ip, int devType) const
{
    const std::uint32_t address = AddressOf(ip);
    std::lock_guard lock(mutex_);
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.address == address && e.devType == devType; });
}

bool TDevMange::Add(const std::string& ip, int port, int devType)
{
    const std::uint32_t address = AddressOf(ip);
    std::lock_guard lock(mutex_);
    // Search and insertion share one lock, so two threads adding the same unit cannot both get
    // true.
    if (IndexOfLocked(address, port, devType) >= 0)
        return false;
    entries_.push_back({address, port, devType});
    return true;
}

bool TDevMange::Remove(const std::string& ip, int port, int devType)
{
    const std::uint32_t address = AddressOf(ip);
    std::lock_guard lock(mutex_);
    const int index = IndexOfLocked(address, port, devType);
    if (index < 0)
        return false;
    entries_.erase(entries_.begin() + index);
    return true;
}

int TDevMange::Count() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(entries_.size());
}

TDevMange& GetDevMange()
{
    static TDevMange instance;
    return instance;
}

}  // namespace vek
