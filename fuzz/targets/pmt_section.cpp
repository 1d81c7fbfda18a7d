// PMT sections. Rules: a refused section leaves the model as it was; a
// section read fills the descriptors exactly to program_info_length and keeps
// the stream loop within 1024 bytes; what the writer makes of the model reads
// back as the same model and writes again as the same bytes; untouched, the
// write sends the section exactly as it came.
#include "FuzzSupport.h"
#include "core/PsiSections.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

using namespace vek;

namespace {

bool SameModel(const CPmt& a, const CPmt& b)
{
    if (a.programNumber != b.programNumber || a.versionNumber != b.versionNumber ||
        a.currentNextIndicator != b.currentNextIndicator || a.pcrPid != b.pcrPid ||
        a.programInfoLength != b.programInfoLength || a.sectionLength != b.sectionLength ||
        a.esLoopLength != b.esLoopLength || a.descriptors.size() != b.descriptors.size())
        return false;
    for (std::size_t i = 0; i < a.descriptors.size(); ++i) {
        const TTSDescItem& x = *a.descriptors[i];
        const TTSDescItem& y = *b.descriptors[i];
        if (x.tag != y.tag || x.length != y.length || std::memcmp(x.data, y.data, x.length) != 0)
            return false;
    }
    return std::equal(a.esLoop.begin(), a.esLoop.begin() + a.esLoopLength, b.esLoop.begin());
}

// A model that no section of a fuzz input is likely to equal.
void FillSentinel(CPmt& pmt)
{
    pmt.tableId = 0x7E;
    pmt.programNumber = 0xBEEF;
    pmt.pcrPid = 0x1234;
    auto item = std::make_unique<TTSDescItem>();
    item->tag = 0x99;
    item->length = 1;
    item->data[0] = 0x42;
    pmt.descriptors.push_back(std::move(item));
    pmt.esLoopLength = 3;
    pmt.esLoop[0] = 0xAB;
}

}  // namespace

VEK_FUZZ_TARGET(data, size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    CPmt pmt;
    FillSentinel(pmt);
    CPmt sentinel;
    FillSentinel(sentinel);
    if (!ParsePmt(pmt, bytes)) {
        FUZZ_CHECK(SameModel(pmt, sentinel) && pmt.tableId == sentinel.tableId);
        return 0;
    }
    FUZZ_CHECK(pmt.esLoopLength <= kMaxEsLoop);
    std::size_t described = 0;
    for (const auto& item : pmt.descriptors)
        described += 2 + std::size_t{item->length};
    FUZZ_CHECK(described == pmt.programInfoLength);

    std::vector<std::uint8_t> section(kMaxSectionLength + kSectionHeadSize, 0);
    const int written = SerialisePmt(pmt, section);
    if (written < 0) {
        // Only a section longer than the writer's limit is refused.
        FUZZ_CHECK(pmt.sectionLength > kMaxSectionLength);
        return 0;
    }
    section.resize(static_cast<std::size_t>(written) + kCrcSize);  // the CRC is the sender's
    CPmt back;
    FUZZ_CHECK(ParsePmt(back, section));
    FUZZ_CHECK(SameModel(back, pmt));
    std::vector<std::uint8_t> again(section.size(), 0);
    FUZZ_CHECK(SerialisePmt(back, again) == written);
    FUZZ_CHECK(std::equal(again.begin(), again.begin() + written, section.begin()));

    // Untouched, the section goes back exactly as it came, CRC included.
    const std::vector<std::uint8_t> untouched = PmtSectionToSend(pmt);
    FUZZ_CHECK(untouched.size() == section.size() && std::equal(untouched.begin(), untouched.end(), data));
    return 0;
}
