// Assembly of a fragmented reply from its datagrams. Rules: the reply is
// complete only when every index 1..count arrived; the assembled reply is the
// first fragment's header and each index's first data in index order, within
// header + count * chunk bytes; a refusal is final.
#include "FuzzSupport.h"
#include "core/Transfers.h"

#include <algorithm>
#include <map>
#include <vector>

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    fuzz::FuzzInput in(data, size);
    const int headerLen = in.u8() % 9;
    // Small chunks let short inputs reach a complete reply.
    const int chunk = 1 + in.u8() % 16;
    const auto expected = in.take(in.u8() % static_cast<unsigned>(headerLen + 1));
    FragmentAssembler assembler(expected, headerLen, chunk);

    std::map<int, std::vector<u8>> firstData;
    std::vector<u8> header;
    int count = 0;
    using Step = FragmentAssembler::Step;
    Step step = Step::NeedMore;
    // An exhausted input offers empty datagrams, which are refused.
    while (step == Step::NeedMore) {
        const auto datagram = in.take(in.u8());
        step = assembler.Offer(datagram);
        if (step == Step::Refused)
            break;
        const std::size_t h = static_cast<std::size_t>(headerLen);
        FUZZ_CHECK(datagram.size() >= h + 3);
        FUZZ_CHECK(std::equal(expected.begin(), expected.end(), datagram.begin()));
        const int index = datagram[h + 1];
        if (count == 0) {
            count = datagram[h + 2];
            header.assign(datagram.begin(), datagram.begin() + headerLen);
        }
        FUZZ_CHECK(datagram[h + 2] == count);
        FUZZ_CHECK(index >= 1 && index <= count);
        const auto fragment = datagram.subspan(h + 3);
        FUZZ_CHECK(index == count ? fragment.size() <= static_cast<std::size_t>(chunk)
                                  : fragment.size() == static_cast<std::size_t>(chunk));
        firstData.try_emplace(index, fragment.begin(), fragment.end());
    }
    if (step == Step::Refused) {
        // A one-fragment reply a fresh assembler would complete.
        std::vector<u8> whole(expected.begin(), expected.end());
        whole.resize(static_cast<std::size_t>(headerLen));
        whole.insert(whole.end(), {0x01, 1, 1});
        FUZZ_CHECK(assembler.Offer(whole) == Step::Refused);
        return 0;
    }
    FUZZ_CHECK(step == Step::Complete);
    FUZZ_CHECK(count > 0 && firstData.size() == static_cast<std::size_t>(count));

    std::vector<u8> want = header;
    for (int i = 1; i <= count; ++i) {
        const auto& piece = firstData.at(i);
        want.insert(want.end(), piece.begin(), piece.end());
    }
    const auto& assembled = assembler.Assembled();
    FUZZ_CHECK(assembled.size() <= static_cast<std::size_t>(headerLen + count * chunk));
    FUZZ_CHECK(assembled == want);
    return 0;
}
