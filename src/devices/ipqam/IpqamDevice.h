#pragma once
// The one way every page of an IPQAM unit reaches it: the frame's current
// address and port and its online test, asked at the moment of each request,
// and a cap on request timeouts that tests set to keep silent units short.
#include <string>

namespace vek {

class TfmDev;

class IpqamDevice {
public:
    explicit IpqamDevice(TfmDev& frame) : frame_(frame) {}

    std::string GetDeviceIp() const;
    int GetDevicePort() const;
    bool IsOnline() const;
    TfmDev& OwnerFrame() const { return frame_; }

    // The member's timeout, or the cap when one is set and shorter.
    int Timeout(int ms) const { return capMs_ > 0 && capMs_ < ms ? capMs_ : ms; }
    void SetTimeoutCap(int ms) { capMs_ = ms; }

private:
    TfmDev& frame_;
    int capMs_ = 0;
};

}  // namespace vek
