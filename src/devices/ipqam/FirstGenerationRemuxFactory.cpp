/*
 * Picks the remux page class by the member's type code, and gives null for a code other than 0x90,
 * 0x4C or 0x86.
 */
#include "devices/ipqam/FirstGenerationRemuxPage.h"
#include "devices/ipqam/TfmD86Mul.h"

namespace vek {

RemuxPagePlug* CreateFirstGenerationRemuxPage(const IpqamMember& member, QWidget* parent)
{
    switch (member.typeCode) {
    case 0x90: return new TfmD90Mul(parent);
    case 0x4C: return new TfmD4CMul(parent);
    case 0x86: return new TfmD86Mul(parent);
    default: return nullptr;
    }
}

}  // namespace vek
