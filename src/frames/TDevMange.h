#pragma once
// The online registry: the units that the monitor thread currently sees
// answering, keyed by (IPv4 address, UDP port, device type code): two units
// of one type behind one address (a rack behind one NAT) are two entries.
// The monitor thread writes it; the frames' poll timers read it on the UI
// thread, so every operation takes the one lock.
//
// The forms without a port name a unit known by its address alone, which
// stands for every port of that address; IsOnline without a port asks
// whether any unit of the type at the address answers.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace vek {

class TDevMange {
public:
    static constexpr int kAnyPort = -1;

    // Index of the first entry with the address, port and type, or -1.
    // `address` is the inet_addr value of the IP text (network byte order).
    int IndexOf(std::uint32_t address, int port, int devType) const;
    int IndexOf(std::uint32_t address, int devType) const { return IndexOf(address, kAnyPort, devType); }
    // The unit at ip and port (or one known by its address alone) answers.
    bool IsOnline(const std::string& ip, int port, int devType) const;
    // Any unit of the type at ip answers.
    bool IsOnline(const std::string& ip, int devType) const;
    // False when the unit is present already; true means "just came online".
    bool Add(const std::string& ip, int port, int devType);
    bool Add(const std::string& ip, int devType) { return Add(ip, kAnyPort, devType); }
    // False when the unit is absent; true means "just went offline".
    bool Remove(const std::string& ip, int port, int devType);
    bool Remove(const std::string& ip, int devType) { return Remove(ip, kAnyPort, devType); }
    int Count() const;

private:
    struct Entry {
        std::uint32_t address;
        int port;
        int devType;
    };
    int IndexOfLocked(std::uint32_t address, int port, int devType) const;

    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

// The process-wide instance.
TDevMange& GetDevMange();

}  // namespace vek
