#include "devices/ipqam/CardPagePlugs.h"
#include "devices/ipqam/EmptyCardPlugs.h"
#include "devices/ipqam/IpqamMembers.h"

namespace vek {

ChannelGroupPlug* CreateChannelGroup(const IpqamMember& member, QWidget* parent)
{
    return new EmptyChannelGroup(member, parent);
}

}  // namespace vek
