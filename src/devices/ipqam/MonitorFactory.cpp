#include "devices/ipqam/CardPagePlugs.h"
#include "devices/ipqam/EmptyCardPlugs.h"
#include "devices/ipqam/IpqamMembers.h"

namespace vek {

MonitorPlug* CreateMonitor(const IpqamMember& member, QWidget* parent)
{
    (void)member;
    return new EmptyMonitor(parent);
}

}  // namespace vek
