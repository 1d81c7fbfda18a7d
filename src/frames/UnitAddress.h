#pragma once
// Where a binding sends its requests: the address and port of one unit. A
// frame is one (TfmDev); a page or dialog without a frame gives a
// FixedUnitAddress or its own.
//
//   FixedUnitAddress unit{"192.168.1.20", 5000};
//   BlockBinding block(unit, {...});
#include <string>
#include <utility>

namespace vek {

class UnitAddress {
public:
    virtual const std::string& GetIp() const = 0;
    virtual int GetPort() const = 0;

protected:
    ~UnitAddress() = default;
};

// An address given once and changed only by its owner.
class FixedUnitAddress final : public UnitAddress {
public:
    FixedUnitAddress() = default;
    FixedUnitAddress(std::string ip, int port) : ip_(std::move(ip)), port_(port) {}

    const std::string& GetIp() const override { return ip_; }
    int GetPort() const override { return port_; }
    void Set(std::string ip, int port)
    {
        ip_ = std::move(ip);
        port_ = port;
    }

private:
    std::string ip_;
    int port_ = 0;
};

}  // namespace vek
