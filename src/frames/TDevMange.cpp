#include "frames/TDevMange.h"

#include <arpa/inet.h>

namespace vek {

namespace {

std::uint32_t AddressOf(const std::string& ip) { return inet_addr(ip.c_str()); }

}  // namespace

int TDevMange::IndexOfLocked(std::uint32_t address, int devType) const
{
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].address == address && entries_[i].devType == devType)
            return static_cast<int>(i);
    }
    return -1;
}

int TDevMange::IndexOf(std::uint32_t address, int devType) const
{
    std::lock_guard lock(mutex_);
    return IndexOfLocked(address, devType);
}

bool TDevMange::IsOnline(const std::string& ip, int devType) const
{
    return IndexOf(AddressOf(ip), devType) >= 0;
}

bool TDevMange::Add(const std::string& ip, int devType)
{
    const std::uint32_t address = AddressOf(ip);
    std::lock_guard lock(mutex_);
    if (IndexOfLocked(address, devType) >= 0)
        return false;
    entries_.push_back({address, devType});
    return true;
}

bool TDevMange::Remove(const std::string& ip, int devType)
{
    const std::uint32_t address = AddressOf(ip);
    std::lock_guard lock(mutex_);
    const int index = IndexOfLocked(address, devType);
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
