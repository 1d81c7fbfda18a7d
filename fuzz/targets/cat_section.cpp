// CAT sections. Rules: a refused section leaves the model as it was; a
// section read writes again with a CRC that checks and its descriptor loop
// byte for byte, reads back as the same model, and is refused by the writer
// only when longer than a section may be; untouched it goes back as it came,
// changed at the next version.
#include "FuzzSupport.h"
#include "core/Crc32Mpeg2.h"
#include "core/PsiSections.h"

#include <cstring>
#include <vector>

using namespace vek;

namespace {

bool SameSection(const TCA_section& a, const TCA_section& b)
{
    if (a.tableId != b.tableId || a.sectionSyntaxIndicator != b.sectionSyntaxIndicator ||
        a.sectionLength != b.sectionLength || a.versionNumber != b.versionNumber ||
        a.currentNextIndicator != b.currentNextIndicator || a.sectionNumber != b.sectionNumber ||
        a.lastSectionNumber != b.lastSectionNumber || a.descriptors.size() != b.descriptors.size())
        return false;
    for (std::size_t i = 0; i < a.descriptors.size(); ++i) {
        const CaDescriptor& x = a.descriptors[i];
        const CaDescriptor& y = b.descriptors[i];
        if (x.tag != y.tag || x.bodyOnly != y.bodyOnly || x.pidReserved != y.pidReserved ||
            x.caSystemId != y.caSystemId || x.caPid != y.caPid ||
            x.privateLength != y.privateLength || std::memcmp(x.privateData, y.privateData, x.privateLength) != 0)
            return false;
    }
    return true;
}

}  // namespace

VEK_FUZZ_TARGET(data, size)
{
    TCA_section section;
    section.tableId = 0x7E;
    section.sectionLength = 0xBEE;
    section.descriptors.resize(2);
    const TCA_section before = section;
    if (!ParseCatSection(section, {data, size})) {
        FUZZ_CHECK(SameSection(section, before));
        return 0;
    }
    for (const CaDescriptor& d : section.descriptors)
        FUZZ_CHECK(d.privateLength <= kMaxCaPrivateData && d.caPid <= 0x1FFF);

    std::vector<std::uint8_t> out(kSectionHeadSize + kMaxSectionLength);
    const int written = BuildCatSection(section, out);
    if (written < 0) {
        FUZZ_CHECK(section.sectionLength > kMaxSectionLength);
        return 0;
    }
    FUZZ_CHECK(static_cast<std::size_t>(written) == kSectionHeadSize + section.sectionLength);
    out.resize(static_cast<std::size_t>(written));
    FUZZ_CHECK(Crc32Mpeg2(out) == 0);
    const std::size_t loopEnd = out.size() - 4;
    FUZZ_CHECK(std::memcmp(out.data() + 8, data + 8, loopEnd - 8) == 0);
    TCA_section back;
    FUZZ_CHECK(ParseCatSection(back, out));
    FUZZ_CHECK(SameSection(back, section));

    // Untouched, the section goes back exactly as it came; changed, at the
    // next version with a CRC that checks.
    const std::vector<std::uint8_t> untouched = CatSectionToSend(section);
    FUZZ_CHECK(untouched.size() == out.size() && std::memcmp(untouched.data(), data, untouched.size()) == 0);
    section.currentNextIndicator ^= 1;
    const std::vector<std::uint8_t> changed = CatSectionToSend(section);
    FUZZ_CHECK(changed.size() == out.size() && Crc32Mpeg2(changed) == 0);
    FUZZ_CHECK(((changed[5] >> 1) & 0x1F) == (section.versionNumber + 1) % 32);
    return 0;
}
