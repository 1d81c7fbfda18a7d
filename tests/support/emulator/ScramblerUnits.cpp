/*
 * Emulates a scrambler that keeps its settings, program list, AC table, protocol versions and ECM
 * ID tables in one shared ScramblerState. ScramblerUnit installs a responder that passes requests
 * to AnswerScrambler, which picks the branch by command byte and exact length and works under the
 * state's mutex. Large data travels in numbered pieces of up to 1000 bytes, and a settings write
 * takes effect only once its four pieces are joined. The entry and list builders produce the
 * 46-byte program records that ScramblerListReply splits into datagrams.
 */
#include "support/emulator/ScramblerUnits.h"
#include "support/emulator/EmulatedAcRecords.h"
#include "support/emulator/EmulatedBytes.h"

#include <algorithm>
#include <string>

namespace vek::test {

namespace {

constexpr std::uint8_t kScramblerType = 0x70;
// Payload bytes per datagram without the six header bytes. An AC upload piece must have exactly
// this size.
constexpr std::size_t kScramblerChunk = 1000;

// Fills one 792-byte record; channel counts from 1, so channel 2 starts at offset 792. The block
// must already have its full size, because bytes are written in place.
void PutChannel(Bytes& block, int channel, std::array<std::uint8_t, 4> ip, std::uint32_t cas, int ecmgPort,
                int ecmChannel, int emmPid, int emmgPort, bool udp, bool enabled)
{
    const std::size_t at = ScramblerState::kRecordSize * static_cast<std::size_t>(channel - 1);
    std::copy(ip.begin(), ip.end(), block.begin() + static_cast<std::ptrdiff_t>(at));
    PutLe(block, at + 4, cas, 4);
    PutLe(block, at + 8, static_cast<std::uint32_t>(ecmgPort), 2);
    PutLe(block, at + 10, static_cast<std::uint32_t>(ecmChannel), 2);
    PutLe(block, at + 12, static_cast<std::uint32_t>(emmPid), 2);
    PutLe(block, at + 14, static_cast<std::uint32_t>(emmgPort), 2);
    block[at + 16] = 0x5A;  // the unit's spare bytes, to be sent back as they came
    block[at + 20] = udp ? 1 : 0;
    block[at + 21] = enabled ? 1 : 0;
    // Two tables of 256 entries: two-byte values from offset 22 and single bytes from 534, ending
    // at 790 inside the record. The values repeat every 16 entries; for channel 1, entry 17 holds
    // 0x211.
    for (std::size_t p = 0; p < 256; ++p) {
        PutLe(block, at + 22 + 2 * p, static_cast<std::uint32_t>(0x200 + 0x10 * channel + p % 16), 2);
        block[at + 534 + p] = 0xFF;
    }
}

std::vector<FakeDevice::Reply> ScramblerOne(Bytes bytes) { return {{std::move(bytes), {}, {}}}; }

// An empty vector means the request was handled without a reply, while nullopt means this
// responder does not recognise it.
std::optional<std::vector<FakeDevice::Reply>> AnswerScrambler(ScramblerState& s, const Bytes& request)
{
    if (request.size() < 3 || request[0] != 0x47 || request[1] != kScramblerType)
        return std::nullopt;
    // A test may hold the same state, so code that reads or changes its fields while the unit is
    // running must take this mutex too.
    const std::lock_guard lock(s.mutex);
    const std::uint8_t cmd = request[2];
    if (cmd == 0x03 && request.size() == 3) {
        std::vector<FakeDevice::Reply> fragments;
        // Rounds up: 3432 bytes give four fragments, the last with 432 bytes. Fragment numbers in
        // the reply start at 1.
        const std::size_t count = (s.block.size() + kScramblerChunk - 1) / kScramblerChunk;
        for (std::size_t i = 0; i < count; ++i) {
            Bytes d{0x47, kScramblerType, 0x03, 0x01, static_cast<std::uint8_t>(i + 1),
                    static_cast<std::uint8_t>(count)};
            const std::size_t from = i * kScramblerChunk;
            const std::size_t to = std::min(s.block.size(), from + kScramblerChunk);
            d.insert(d.end(), s.block.begin() + static_cast<std::ptrdiff_t>(from),
                     s.block.begin() + static_cast<std::ptrdiff_t>(to));
            fragments.push_back({std::move(d), {}, {}});
        }
        return fragments;
    }
    if (cmd == 0x04 && request.size() > 6 && request[3] == 0x01 && request[5] == 4 && request[4] >= 1 &&
        request[4] <= 4) {
        // Fragments are stored by number, so they may come in any order, and a repeated one
        // replaces its earlier copy.
        s.pending[request[4] - 1u].assign(request.begin() + 6, request.end());
        Bytes whole;
        for (const Bytes& part : s.pending)
            whole.insert(whole.end(), part.begin(), part.end());
        // The length check above keeps stored fragments non-empty, so an empty slot means one is
        // still due. A complete set of the wrong total size leaves the block as it was, and
        // pending is cleared either way so the next write starts afresh.
        if (std::all_of(s.pending.begin(), s.pending.end(), [](const Bytes& p) { return !p.empty(); })) {
            if (whole.size() == ScramblerState::kBlockSize)
                s.block = whole;
            s.pending = {};
        }
        return std::vector<FakeDevice::Reply>{};
    }
    if ((cmd == 0x01 || cmd == 0x02) && request.size() == 3)
        return ScramblerListReply(cmd, s.programList);
    if (cmd == 0x05 && request.size() == 3) {
        if (s.acBuffer.empty())
            return ScramblerOne({0x47, kScramblerType, 0x05, 0, 0, 0});
        std::vector<FakeDevice::Reply> replies;
        const std::vector<Bytes> pieces = AcPiecesOnWholeRecords(s.acBuffer, kScramblerChunk);
        // Piece numbers start at 0 here, unlike the fragments of the settings block.
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            Bytes d{0x47, kScramblerType, 0x05, 0, static_cast<std::uint8_t>(k),
                    static_cast<std::uint8_t>(pieces.size())};
            d.insert(d.end(), pieces[k].begin(), pieces[k].end());
            replies.push_back({std::move(d), {}, {}});
        }
        return replies;
    }
    if (cmd == 0x06 && request.size() == 6 + kScramblerChunk) {
        // Piece 0 starts a new upload. Later pieces are appended in order of arrival, and the
        // table seen by downloads changes only with the last number, such as 1 of 2.
        if (request[4] == 0)
            s.acUpload.clear();
        s.acUpload.insert(s.acUpload.end(), request.begin() + 6, request.end());
        if (request[4] + 1 == request[5])
            s.acBuffer = s.acUpload;
        return std::vector<FakeDevice::Reply>{};
    }
    // The packet count goes high byte first, unlike the little-endian fields of the block: 0x2000
    // is sent as 20 00.
    if (cmd == 0x07 && request.size() == 3)
        return ScramblerOne({0x47, kScramblerType, 0x07, static_cast<std::uint8_t>(s.statusPackets >> 8),
                             static_cast<std::uint8_t>(s.statusPackets & 0xFF), s.statusFlags});
    if (cmd == 0x0B && request.size() == 4 && request[3] == 0x00) {
        Bytes reply(request.begin(), request.end());
        reply.insert(reply.end(), s.versions.begin(), s.versions.end());
        return ScramblerOne(std::move(reply));
    }
    // The exact length of eight leaves four bytes after the header, just filling the versions
    // array.
    if (cmd == 0x0B && request.size() == 8 && request[3] == 0x01) {
        std::copy(request.begin() + 4, request.end(), s.versions.begin());
        return ScramblerOne(Bytes(request.begin(), request.begin() + 4));
    }
    // Byte 4 picks one of four tables. A read has five bytes and a write 517; other lengths fall
    // through to nullopt.
    if (cmd == 0x0C && request.size() >= 5 && request[4] < 4) {
        Bytes& table = s.ecmIdTables[request[4]];
        if (request[3] == 0x00 && request.size() == 5) {
            Bytes reply(request.begin(), request.end());
            reply.insert(reply.end(), table.begin(), table.end());
            return ScramblerOne(std::move(reply));
        }
        if (request[3] == 0x01 && request.size() == 5 + 512) {
            table.assign(request.begin() + 5, request.end());
            return ScramblerOne(Bytes(request.begin(), request.begin() + 5));
        }
    }
    return std::nullopt;
}

}  // namespace

Bytes ScramblerEntry(std::uint16_t number, std::uint16_t pmtPid, std::uint16_t pcrPid,
                     std::vector<std::uint8_t> types, std::vector<std::uint16_t> pids, const std::string& name)
{
    // Types occupy offsets 6 to 13, PIDs 14 to 29 and the name 30 to 45. Entries beyond eight are
    // dropped, and the name is cut at 15 characters so that a zero byte always follows it.
    Bytes e(46, 0);
    PutLe(e, 0, number, 2);
    PutLe(e, 2, pmtPid, 2);
    PutLe(e, 4, pcrPid, 2);
    for (std::size_t k = 0; k < types.size() && k < 8; ++k)
        e[6 + k] = types[k];
    for (std::size_t k = 0; k < pids.size() && k < 8; ++k)
        PutLe(e, 14 + 2 * k, pids[k], 2);
    std::copy_n(name.begin(), std::min<std::size_t>(name.size(), 15), e.begin() + 30);
    return e;
}

Bytes ScramblerListOf(Bytes list, std::size_t count)
{
    // Numbering continues from the entries already present, by position: a list of three gets
    // "Program 4" with PMT PID 0x204 next. A list that already holds count entries comes back
    // unchanged.
    for (std::size_t n = list.size() / 46 + 1; n <= count; ++n) {
        const auto pmt = static_cast<std::uint16_t>(0x200 + n);
        const Bytes e = ScramblerEntry(static_cast<std::uint16_t>(n), pmt, static_cast<std::uint16_t>(pmt + 1), {0x02},
                                       {static_cast<std::uint16_t>(pmt + 1)}, "Program " + std::to_string(n));
        list.insert(list.end(), e.begin(), e.end());
    }
    return list;
}

std::vector<FakeDevice::Reply> ScramblerListReply(std::uint8_t cmd, const Bytes& list, std::uint8_t family)
{
    // An empty list still produces one datagram, with a count byte of 0 and no data.
    const std::size_t count = std::max<std::size_t>(1, (list.size() + kScramblerChunk - 1) / kScramblerChunk);
    std::vector<FakeDevice::Reply> out;
    for (std::size_t i = 0; i < count; ++i) {
        Bytes d{0x47, family, cmd, 0x00, static_cast<std::uint8_t>(i + 1),
                static_cast<std::uint8_t>(list.empty() ? 0 : count)};
        // The split ignores entry boundaries: 22 entries make 1012 bytes, so the last one runs 12
        // bytes into the second datagram. A reader has to join the data before cutting it into
        // entries.
        const std::size_t from = std::min(list.size(), i * kScramblerChunk);
        const std::size_t to = std::min(list.size(), from + kScramblerChunk);
        d.insert(d.end(), list.begin() + static_cast<std::ptrdiff_t>(from),
                 list.begin() + static_cast<std::ptrdiff_t>(to));
        out.push_back({std::move(d), {}, {}});
    }
    return out;
}

std::shared_ptr<ScramblerState> ScramblerState::Plausible()
{
    auto state = std::make_shared<ScramblerState>();
    ScramblerState& s = *state;
    PutChannel(s.block, 1, {192, 168, 1, 10}, 0x4A020000, 5000, 1, 0x100, 6000, false, true);
    PutChannel(s.block, 2, {192, 168, 1, 11}, 0x4A020000, 5001, 2, 0x101, 6001, true, false);
    PutChannel(s.block, 3, {0, 0, 0, 0}, 0, 0, 0, 0, 0, false, false);
    PutChannel(s.block, 4, {0, 0, 0, 0}, 0, 0, 0, 0, 0, false, false);
    // The four channel records end at 4 * 792 = 3168, so this is the first byte after them. The
    // two values below fill the last eight bytes of the block.
    s.block[3168] = 0x05;
    PutLe(s.block, 3424, 38500, 4);
    PutLe(s.block, 3428, 10, 4);
    s.versions = {2, 3, 2, 2};
    for (std::size_t c = 0; c < 4; ++c)
        for (std::size_t p = 0; p < 256; ++p)
            PutLe(s.ecmIdTables[c], 2 * p, static_cast<std::uint32_t>(0x100 * c + p), 2);
    // The second name has exactly 15 characters, the longest that fits. The third entry's stream
    // PID has bits set above the 13 bits of a PID; its low 13 bits are 0x121.
    for (const Bytes& e : {ScramblerEntry(1, 0x100, 0x101, {0x02, 0x04, 0x04}, {0x101, 0x102, 0x103}, "CCTV-1"),
                           ScramblerEntry(2, 0x110, 0x111, {0x1B, 0x0F}, {0x111, 0x112}, "Fifteen chars.."),
                           ScramblerEntry(3, 0x120, 0x121, {0x02}, {0xE121}, "Radio")})
        s.programList.insert(s.programList.end(), e.begin(), e.end());
    s.statusPackets = 0x2000;
    s.acBuffer = {0x00, 0x02, 'A', 'B', 0x02, 0x11, 0x22, 0x00};
    // Padded with 0xFF to the size of one upload piece, the form an uploaded table has.
    s.acBuffer.resize(kScramblerChunk, 0xFF);
    return state;
}

UnitProfile ScramblerUnit(std::shared_ptr<ScramblerState> state)
{
    if (!state)
        state = ScramblerState::Plausible();
    UnitProfile p = HeadEndUnit::Newer(kScramblerType);
    p.responders.push_back([state](const Bytes& request) { return AnswerScrambler(*state, request); });
    return p;
}

}  // namespace vek::test
