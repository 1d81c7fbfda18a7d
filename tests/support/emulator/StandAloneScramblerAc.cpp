/*
 * Answers reads of one table in numbered pieces and rebuilds the table from written ones. The
 * responder and the optional callback share one heap state, so the callback gives what later
 * writes have left, even after the factory has returned. Written pieces gather in a second buffer,
 * and reads keep returning the old table until the last piece arrives.
 */
#include "support/emulator/StandAloneScramblerAc.h"

#include <algorithm>
#include <memory>

namespace vek::test {

namespace {

constexpr std::size_t kStandAloneAcPiece = 1000;

struct StandAloneAcKeep {
    Bytes table;
    Bytes upload;
};

}  // namespace

Bytes StandAloneScramblerAcTable()
{
    Bytes t{1, 3, 'A', 'C', '1', 2, 0x11, 0x22, 2, 3, 'A', 'C', '2', 1, 0x33, 0x00};
    t.resize(kStandAloneAcPiece, 0xFF);
    return t;
}

UnitResponder StandAloneScramblerAcResponder(Bytes table, std::function<Bytes()>* kept)
{
    auto keep = std::make_shared<StandAloneAcKeep>();
    keep->table = std::move(table);
    if (kept)
        *kept = [keep] { return keep->table; };
    // Runs under the unit's lock.
    return [keep](const Bytes& r) -> std::optional<std::vector<FakeDevice::Reply>> {
        if (r == Bytes{0x47, 0x40, 0x05}) {
            if (keep->table.empty())
                return std::vector<FakeDevice::Reply>{{Bytes{0x47, 0x40, 0x05, 0, 0, 0}, {}, {}}};
            // Rounds up: 1000 bytes make one datagram, 1001 make two, the second with a single
            // byte.
            const std::size_t count = (keep->table.size() + kStandAloneAcPiece - 1) / kStandAloneAcPiece;
            std::vector<FakeDevice::Reply> run;
            for (std::size_t k = 0; k < count; ++k) {
                Bytes d{0x47, 0x40, 0x05, 0, static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(count)};
                const std::size_t from = k * kStandAloneAcPiece;
                const std::size_t to = std::min(keep->table.size(), from + kStandAloneAcPiece);
                d.insert(d.end(), keep->table.begin() + static_cast<std::ptrdiff_t>(from),
                         keep->table.begin() + static_cast<std::ptrdiff_t>(to));
                run.push_back({std::move(d), {}, {}});
            }
            return run;
        }
        // A written piece must be exactly 1006 bytes; a shorter one falls through to nullopt, so
        // the writer pads its last piece.
        if (r.size() == 6 + kStandAloneAcPiece && r[0] == 0x47 && r[1] == 0x40 && r[2] == 0x06) {
            // Piece 0 drops whatever an unfinished upload left behind.
            if (r[4] == 0)
                keep->upload.clear();
            keep->upload.insert(keep->upload.end(), r.begin() + 6, r.end());
            // Pieces count from 0, so of three the last is 2. They are joined as they arrive and
            // must therefore come in order.
            if (r[4] + 1 == r[5])
                keep->table = keep->upload;
            return std::vector<FakeDevice::Reply>{};  // the unit does not answer
        }
        return std::nullopt;
    };
}

}  // namespace vek::test
