// The AC table as a unit sends it: datagrams joined into an encoding, the
// encoding read into rows. Rules: a complete download never passes 8005
// bytes; decoded rows encode again into the bytes they came from.
#include "FuzzSupport.h"
#include "core/AcTable.h"

#include <algorithm>
#include <vector>

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    fuzz::FuzzInput in(data, size);
    AcDownloadJoin join;
    const int datagrams = in.u8() % 12;
    for (int i = 0; i < datagrams && !join.Complete(); ++i) {
        if (in.u8() == 0xFF)  // the wait for this one ran out
            join.Missed();
        else
            join.Offer(in.take(in.u16() % 1100));
    }
    if (join.Complete())
        FUZZ_CHECK(join.Joined().size() <= kAcDownloadLimit);

    const auto encoding = in.rest();
    const auto rows = DecodeAcTable(encoding);
    if (rows) {
        const AcTableEncoding again = EncodeAcTable(*rows);
        FUZZ_CHECK(again.Ok() || again.bytes.empty());
        if (again.Ok()) {
            FUZZ_CHECK(again.bytes.size() <= encoding.size());
            FUZZ_CHECK(std::equal(again.bytes.begin(), again.bytes.end(), encoding.begin()));
        }
    }
    return 0;
}
