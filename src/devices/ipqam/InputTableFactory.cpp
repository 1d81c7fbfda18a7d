#include "devices/ipqam/CardPagePlugs.h"
#include "devices/ipqam/EmptyCardPlugs.h"
#include "devices/ipqam/IpqamMembers.h"

namespace vek {

InputTablePlug* CreateInputTable(const IpqamMember& member, QWidget* parent)
{
    (void)member;
    return new EmptyInputTable(parent);
}

}  // namespace vek
