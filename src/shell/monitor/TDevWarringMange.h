#pragma once
// The alarm registry: which alarm codes of which device address have been
// reported already, so the monitor reports each code once until the operator
// asks for every alarm again ("Refresh Report"). The key is the IPv4 address
// alone: two units of different types behind one address share their codes.
//
// The monitor thread registers; the UI thread clears. Every operation takes
// the one lock.
#include "core/SmallContainers.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace vek {

class TDevWarringMange : private TMapLongToPtr<std::vector<std::uint16_t>> {
public:
    // Adds the code to the address's list (created on its first code); a
    // code already in the list is not added twice.
    void Register(const std::string& ip, std::uint16_t code);
    bool IsRegistered(const std::string& ip, std::uint16_t code) const;
    // Forgets every address and code.
    void ClearAlarmRegistry();
    int AddressCount() const;

private:
    mutable std::mutex mutex_;
};

// The process-wide instance.
TDevWarringMange& GetDevWarringMange();

}  // namespace vek
