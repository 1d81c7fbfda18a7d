/*
 * Makes a CardBitrateMonitor for whichever member is given and returns it as a MonitorPlug.
 */
#include "devices/ipqam/CardBitrateMonitor.h"
#include "devices/ipqam/CardPagePlugs.h"
#include "devices/ipqam/IpqamMembers.h"

namespace vek {

MonitorPlug* CreateMonitor(const IpqamMember& member, QWidget* parent)
{
    return new CardBitrateMonitor(member, parent);
}

}  // namespace vek
