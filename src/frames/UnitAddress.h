#pragma once
// Where a binding sends its requests: the address and port of one unit. A
// frame is one (TfmDev); a page or dialog without a frame gives a
// FixedUnitAddress or its own.
//
//   FixedUnitAddress unit{"192.168.1.20", 5000};
//   BlockBinding block(unit, {...});
//
// What shows values read from the unit registers with Views(); the owner
// blanks them all when the address or port changes.
#include "frames/UnitViews.h"

#include <string>
#include <utility>

namespace vek {

class UnitAddress {
public:
    virtual const std::string& GetIp() const = 0;
    virtual int GetPort() const = 0;

    // Bindings register through a const reference: the registry is no part
    // of the address.
    UnitViews& Views() const { return views_; }

protected:
    UnitAddress() = default;
    UnitAddress(const UnitAddress&) = delete;
    UnitAddress& operator=(const UnitAddress&) = delete;
    ~UnitAddress() = default;

private:
    mutable UnitViews views_;
};

// An address given once and changed only by its owner.
class FixedUnitAddress final : public UnitAddress {
public:
    FixedUnitAddress() = default;
    FixedUnitAddress(std::string ip, int port) : ip_(std::move(ip)), port_(port) {}

    const std::string& GetIp() const override { return ip_; }
    int GetPort() const override { return port_; }
    // Another unit blanks what the last one showed.
    void Set(std::string ip, int port)
    {
        if (ip_ == ip && port_ == port)
            return;
        ip_ = std::move(ip);
        port_ = port;
        Views().Blank();
    }

private:
    std::string ip_;
    int port_ = 0;
};

}  // namespace vek
