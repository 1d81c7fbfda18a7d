/*
 * Builds the card page's input table, an IpInputTable for whichever member is passed.
 */
#include "devices/ipqam/CardPagePlugs.h"
#include "devices/ipqam/IpInputTable.h"
#include "devices/ipqam/IpqamMembers.h"

namespace vek {

InputTablePlug* CreateInputTable(const IpqamMember& member, QWidget* parent)
{
    return new IpInputTable(member, parent);
}

}  // namespace vek
