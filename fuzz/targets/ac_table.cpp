// The AC table as a unit sends it: datagrams joined into an encoding (the
// IPQAM units' 8-byte pieces and the stand-alone scrambler's 6-byte ones),
// the encoding read into rows by either end rule. Rules: a complete
// download never passes its capacity and holds each piece's data once, a
// piece that came twice included; decoded rows encode again into the bytes
// they came from, a stand-alone read counted whole stops at the end mark, and
// an IPQAM read is whole exactly when only zeros follow its records.
#include "FuzzSupport.h"
#include "core/AcTable.h"

#include <algorithm>
#include <map>
#include <vector>

using namespace vek;

namespace {

void CheckRowsEncodeBack(ReplyBytes encoding, AcListEnd end)
{
    const auto read = ReadAcTable(encoding, end);
    if (!read)
        return;
    const AcTableEncoding again = EncodeAcTable(read->rows);
    FUZZ_CHECK(again.Ok() || again.bytes.empty());
    if (again.Ok() && !read->rows.empty()) {
        FUZZ_CHECK(again.bytes.size() <= encoding.size());
        FUZZ_CHECK(std::equal(again.bytes.begin(), again.bytes.end(), encoding.begin()));
        // A stand-alone read counted whole leaves only the end mark behind its records.
        const std::size_t at = again.bytes.size();
        if (end == AcListEnd::NumberSequence && read->whole)
            FUZZ_CHECK(at == encoding.size() || encoding[at] == 0);
        // An IPQAM read counted whole leaves only zero fill behind its records.
        if (end == AcListEnd::ZeroNumber)
            FUZZ_CHECK(read->whole == std::all_of(encoding.begin() + static_cast<std::ptrdiff_t>(at), encoding.end(),
                                                  [](std::uint8_t b) { return b == 0; }));
    }
}

}  // namespace

VEK_FUZZ_TARGET(data, size)
{
    fuzz::FuzzInput in(data, size);
    AcDownloadJoin join;
    AcDownloadJoin standalone(kAcStandalonePieces);
    std::map<int, std::size_t> pieceBytes;  // data bytes of each piece taken, by its number
    const int datagrams = in.u8() % 12;
    for (int i = 0; i < datagrams; ++i) {
        if (in.u8() == 0xFF) {  // the wait for this one ran out
            join.Missed();
            standalone.Missed();
            continue;
        }
        const auto datagram = in.take(in.u16() % 1100);
        const bool open = !join.Complete();
        if (join.Offer(datagram) != AcDownloadJoin::Step::Failed && open && datagram.size() > kAcPieceHeader)
            pieceBytes.emplace(datagram[6], datagram.size() - kAcPieceHeader);
        standalone.Offer(datagram);
    }
    if (join.Complete()) {
        FUZZ_CHECK(join.Joined().size() <= kAcDownloadLimit);
        // Each piece's data once, whatever came twice.
        std::size_t total = 0;
        for (const auto& [number, bytes] : pieceBytes)
            total += bytes;
        FUZZ_CHECK(join.Joined().size() == total);
    }
    if (standalone.Complete())
        FUZZ_CHECK(standalone.Joined().size() <= kAcStandalonePieces.capacity);

    const auto encoding = in.rest();
    CheckRowsEncodeBack(encoding, AcListEnd::ZeroNumber);
    CheckRowsEncodeBack(encoding, AcListEnd::NumberSequence);
    return 0;
}
