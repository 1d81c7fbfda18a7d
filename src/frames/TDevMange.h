#pragma once
// The online registry: the devices that the monitor thread currently sees
// answering, keyed by (IPv4 address, device type code). The monitor thread
// writes it; the frames' poll timers read it on the UI thread, so every
// operation takes the one lock.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace vek {

class TDevMange {
public:
    // Index of the first entry with both values, or -1. `address` is the
    // inet_addr value of the IP text (network byte order).
    int IndexOf(std::uint32_t address, int devType) const;
    bool IsOnline(const std::string& ip, int devType) const;
    // False when the pair is present already; true means "just came online".
    bool Add(const std::string& ip, int devType);
    // False when the pair is absent; true means "just went offline".
    bool Remove(const std::string& ip, int devType);
    int Count() const;

private:
    struct Entry {
        std::uint32_t address;
        int devType;
    };
    int IndexOfLocked(std::uint32_t address, int devType) const;

    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

// The process-wide instance.
TDevMange& GetDevMange();

}  // namespace vek
