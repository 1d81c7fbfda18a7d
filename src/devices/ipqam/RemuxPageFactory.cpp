#include "devices/ipqam/CardPagePlugs.h"
#include "devices/ipqam/EmptyCardPlugs.h"
#include "devices/ipqam/IpqamMembers.h"

namespace vek {

RemuxPagePlug* CreateRemuxPage(const IpqamMember& member, QWidget* parent)
{
    (void)member;
    return new EmptyRemuxPage(parent);
}

}  // namespace vek
