/*
 * Passes address, port and online questions on to the frame at each call, so no copy can go stale.
 * A CardContext without a device answers as an offline unit with an empty address and port 0.
 */
#include "devices/ipqam/IpqamDevice.h"

#include "devices/ipqam/CardPagePlugs.h"
#include "devices/ipqam/IpqamMembers.h"
#include "frames/TfmDev.h"

namespace vek {

std::string IpqamDevice::GetDeviceIp() const { return frame_.GetIp(); }
int IpqamDevice::GetDevicePort() const { return frame_.GetPort(); }
bool IpqamDevice::IsOnline() const { return frame_.IsDeviceOnline(); }

int CardContext::TypeCode() const { return member ? member->typeCode : 0; }
std::string CardContext::GetDeviceIp() const { return device ? device->GetDeviceIp() : std::string(); }
int CardContext::GetDevicePort() const { return device ? device->GetDevicePort() : 0; }
bool CardContext::IsOnline() const { return device && device->IsOnline(); }
// Without a device no cap applies and ms comes back unchanged.
int CardContext::Timeout(int ms) const { return device ? device->Timeout(ms) : ms; }
TfmDev* CardContext::OwnerFrame() const { return device ? &device->OwnerFrame() : nullptr; }

}  // namespace vek
