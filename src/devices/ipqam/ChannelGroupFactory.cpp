/*
 * Builds a QamChannelGroup for whichever member is passed; the new page belongs to parent.
 */
#include "devices/ipqam/CardPagePlugs.h"
#include "devices/ipqam/IpqamMembers.h"
#include "devices/ipqam/QamChannelGroup.h"

namespace vek {

ChannelGroupPlug* CreateChannelGroup(const IpqamMember& member, QWidget* parent)
{
    return new QamChannelGroup(member, parent);
}

}  // namespace vek
