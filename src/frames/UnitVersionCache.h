#pragma once
// The version word a unit gives in its identity, kept between polls so that
// a frame rebuilds its variant's lists only when the version changes. No
// answer is no news: the cached version stays.
//
//   versions_.Forget();                                  // on activation
//   if (versions_.Refresh(GetIp(), GetPort())) AdaptTo(versions_.Version());
#include <string>

namespace vek {

class UnitVersionCache {
public:
    static constexpr int kUnknown = -1000;

    void Forget() { version_ = kUnknown; }
    // Asks the unit for its identity; true when it answered with a version
    // other than the cached one, which it now is.
    bool Refresh(const std::string& ip, int port);
    int Version() const { return version_; }

private:
    int version_ = kUnknown;
};

}  // namespace vek
