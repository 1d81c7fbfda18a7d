/*
 * Picks the remux page widget for a member: the first-generation factory is asked first, and only
 * when it returns null does the type code choose a page, with an empty page for any other code.
 */
#include "devices/ipqam/CardPagePlugs.h"
#include "devices/ipqam/EmptyCardPlugs.h"
#include "devices/ipqam/FirstGenerationRemuxPage.h"
#include "devices/ipqam/IpqamMembers.h"
#include "devices/ipqam/IpqamRemuxPage.h"
#include "devices/ipqam/TfmD4FMul.h"

namespace vek {

RemuxPagePlug* CreateRemuxPage(const IpqamMember& member, QWidget* parent)
{
    if (RemuxPagePlug* page = CreateFirstGenerationRemuxPage(member, parent))
        return page;
    switch (member.typeCode) {
    case 0x91: return new TfmD91Mul(parent);
    case 0x4A: return new TfmD4AMul(parent);
    case 0x4D: return new TfmD4DMul(parent);
    case 0x4F: return new TfmD4FMul(parent);
    default: return new EmptyRemuxPage(parent);
    }
}

}  // namespace vek
