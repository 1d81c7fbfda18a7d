/*
 * Registers the IPQAM device types, each from its member row, so a RegisterD function supplies
 * nothing but the type code.
 */
#include "devices/ipqam/IpqamRegistrations.h"

#include "devices/ipqam/IpqamFrame.h"
#include "devices/ipqam/IpqamMembers.h"
#include "frames/TDevInfos.h"

namespace vek {
namespace {

void Register(int typeCode)
{
    // A code with no row throws here, before anything is registered.
    const IpqamMember& member = IpqamMemberOf(typeCode);
    RegisterDeviceType(member.typeCode, QString::fromUtf8(member.displayText),
                       [typeCode](QWidget* owner) { return CreateIpqamFrame(typeCode, owner); }, member.deferred);
}

}  // namespace

void RegisterD86() { Register(0x86); }
void RegisterD90() { Register(0x90); }
void RegisterD91() { Register(0x91); }
void RegisterD4A() { Register(0x4A); }
void RegisterD4C() { Register(0x4C); }
void RegisterD4D() { Register(0x4D); }
void RegisterD4F() { Register(0x4F); }

}  // namespace vek
