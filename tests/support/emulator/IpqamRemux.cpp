/*
 * Answers the remux and scrambler commands of unit types 0x91, 0x4A, 0x4D and 0x4F from one shared
 * state. AddIpqamRemux fills in output 1 of three cards, adds the input list for 0x4F, then a
 * responder that tries AnswerScrambler first and Answer second. AC tables go out as several
 * replies and come in piece by piece, while the commands in Answer take one request and give at
 * most one reply. A second closure over the same state reports which scrambler blocks and AC
 * tables differ from their start.
 */
#include "support/emulator/IpqamRemux.h"
#include "support/emulator/IpqamInputList.h"

#include "core/ByteCursor.h"
#include "core/MuxProgramRecord.h"
#include "support/emulator/EmulatedAcRecords.h"
#include "support/emulator/EmulatedPrograms.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

namespace vek::test {
namespace {

using Key = std::pair<int, int>;  // card and channel, or card and output

struct RemuxState {
    int type = 0;
    MuxRecordLayout layout = MuxRecordLayout::A;
    // Set for 0x4F, whose input commands 15, 16 and 17 carry an output byte between card and
    // channel; Answer turns it into an offset of one.
    bool outputInInputCommands = false;
    std::map<Key, std::vector<MuxProgramRecord>> outputs;
    std::map<Key, std::array<std::uint8_t, 24>> params;
    std::map<Key, std::uint8_t> pidMapping;
    std::map<std::tuple<int, int, int>, std::vector<std::pair<int, int>>> transparent;
    std::map<Key, std::uint8_t> ipScrambler;
    // The Simulcrypt scrambler of each output: its block, its AC table and
    // the pieces of an upload under way.
    std::map<Key, Bytes> scramblerBlock;
    std::map<Key, Bytes> acTable;
    std::map<Key, Bytes> acUpload;
    Bytes firstAcTable;  // every output's table until an upload replaces it
};

// Four channel records of 284 bytes make 1136, then come 128 bytes of 32-bit program words and
// three more 32-bit values: 1136 + 128 + 12 = 1276.
constexpr std::size_t kEmulatedScramblerBlock = 1276;
constexpr std::size_t kEmulatedAcPiece = 1000;

// Channel 1 on to ECMG 10.1.2.3:2000 (protocol 3), EMMG by UDP on 3000,
// the reserved bytes marked so that a write shows whether they came back.
Bytes EmulatedScramblerBlock(int card, int out)
{
    Bytes b(kEmulatedScramblerBlock, 0);
    for (std::size_t c = 0; c < 4; ++c) {
        std::uint8_t* r = b.data() + 284 * c;
        r[0] = 10, r[1] = 1, r[2] = 2, r[3] = static_cast<std::uint8_t>(3 + c);
        StoreUInt(r + 4, 0x4AD10000u + static_cast<std::uint32_t>(c), 4, ByteOrder::BigEndian);
        StoreUInt(r + 8, 2000, 2, ByteOrder::BigEndian);
        StoreUInt(r + 10, static_cast<std::uint32_t>(c + 1), 2, ByteOrder::BigEndian);
        StoreUInt(r + 12, 0x100 + static_cast<std::uint32_t>(c), 2, ByteOrder::BigEndian);
        StoreUInt(r + 14, 3000, 2, ByteOrder::BigEndian);
        r[16] = 0xA5, r[19] = 0x5A;
        r[20] = 1;                                  // UDP
        r[21] = c == 0 ? 1 : 0;                     // only channel 1 active
        r[22] = 3;
        r[23] = 0xC3;
        // Fills bytes 152 to 183. It has to run before r[152] is set to 0 below, or that one
        // choice, AC entry 0, would be overwritten with 255.
        std::fill_n(r + 152, 32, std::uint8_t{255});  // no AC choice
        StoreUInt(r + 88, 0x200, 2, ByteOrder::BigEndian);
        StoreUInt(r + 24, 0x0001, 2, ByteOrder::BigEndian);
        r[152] = 0;
        r[283] = 0x77;
    }
    StoreUInt(b.data() + 1136, 0x1, 4, ByteOrder::BigEndian);  // program 0: first stream
    StoreUInt(b.data() + 1264, 10, 4, ByteOrder::BigEndian);
    StoreUInt(b.data() + 1268, 38500, 4, ByteOrder::BigEndian);
    StoreUInt(b.data() + 1272, 0xC0A80000u | static_cast<std::uint32_t>(card << 8 | out), 4, ByteOrder::BigEndian);
    return b;
}

}  // namespace

// "AB" with data 11 22 as entry 0.
Bytes EmulatedAcTable() { return {0x00, 0x02, 'A', 'B', 0x02, 0x11, 0x22}; }

Bytes EmulatedAcTableOfPieces() { return ManyAcRecords(1, 70); }

namespace {

// 47 T 1E card out 00 k P + piece k, each piece ending on a whole record.
std::vector<Bytes> AcTablePieces(const Bytes& q, const Bytes& table)
{
    std::vector<Bytes> pieces = AcPiecesOnWholeRecords(table, kEmulatedAcPiece);
    std::vector<Bytes> out;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        // Copies five request bytes, so the caller must have checked the length; AnswerScrambler
        // does so before its switch. Piece numbers run from 0, and each reply also carries the
        // number of pieces.
        Bytes d(q.begin(), q.begin() + 5);
        d.push_back(0);
        d.push_back(static_cast<std::uint8_t>(k));
        d.push_back(static_cast<std::uint8_t>(pieces.size()));
        d.insert(d.end(), pieces[k].begin(), pieces[k].end());
        out.push_back(std::move(d));
    }
    return out;
}

// 47 T 1F card out 00 k P + piece: the table is replaced once piece P-1 came.
void TakeAcPiece(RemuxState& s, const Key& key, const Bytes& q)
{
    if (q.size() < 8)
        return;
    Bytes& upload = s.acUpload[key];
    // Piece 0 starts afresh and drops what an unfinished upload left behind. Pieces are appended
    // as they arrive, without a look at their order, so they must be sent in sequence. With P = 3
    // the piece numbered 2 puts the collected bytes in place of the table; until then a download
    // still gives the old one.
    if (q[6] == 0)
        upload.clear();
    upload.insert(upload.end(), q.begin() + 8, q.end());
    if (q[6] + 1 == q[7])
        s.acTable[key] = upload;
}

std::optional<std::vector<FakeDevice::Reply>> AnswerScrambler(RemuxState& s, const Bytes& q)
{
    if (q.size() < 5 || q[0] != 0x47 || q[1] != s.type)
        return std::nullopt;
    const Key key{q[3], q[4]};
    auto one = [](Bytes b) { return std::vector<FakeDevice::Reply>{{std::move(b), {}, {}}}; };
    // Block and table are created before the switch, so the cases below find them filled, and even
    // a request that ends in nullopt creates them. That does not show in the held report, since a
    // fresh entry equals its starting value.
    if (!s.scramblerBlock.contains(key))
        s.scramblerBlock[key] = EmulatedScramblerBlock(q[3], q[4]);
    if (!s.acTable.contains(key))
        s.acTable[key] = s.firstAcTable;
    switch (q[2]) {
    case 0x1C:
        return one(Echo(q, 5, s.scramblerBlock[key]));
    case 0x1D:
        // A write shorter than 1281 bytes leaves the block unchanged and gets the same echo.
        if (q.size() >= 5 + kEmulatedScramblerBlock)
            s.scramblerBlock[key] = Bytes(q.begin() + 5, q.begin() + 5 + kEmulatedScramblerBlock);
        return one(Echo(q, 5));
    case 0x1E: {
        std::vector<FakeDevice::Reply> replies;
        for (Bytes& piece : AcTablePieces(q, s.acTable[key]))
            replies.push_back({std::move(piece), {}, {}});
        return replies;
    }
    case 0x1F:
        TakeAcPiece(s, key, q);
        // An empty list means the piece was taken and has no reply, the last piece included.
        // Returning nullopt would instead pass the request on to Answer.
        return std::vector<FakeDevice::Reply>{};
    case 0x22: {
        ByteBuilder b;
        const Bytes& block = s.scramblerBlock[key];
        for (std::size_t c = 0; c < 4; ++c)
            b.u8(block[284 * c + 21]);  // an active channel's ECMG is up
        // The second four flags need byte 20 of the channel to be set as well as byte 21. The
        // starting block thus gives 1 0 0 0 and 1 0 0 0; since the stored block is read, a write
        // by 1D shows in the next status.
        for (std::size_t c = 0; c < 4; ++c)
            b.u8(block[284 * c + 21] && block[284 * c + 20] ? 1 : 0);
        b.u32be(38500);
        for (int i = 0; i < 20; ++i)
            b.u8(0);
        return one(Echo(q, 5, b.take()));
    }
    default:
        return std::nullopt;
    }
}


std::optional<Bytes> Answer(RemuxState& s, const Bytes& q)
{
    if (q.size() < 3 || q[0] != 0x47)
        return std::nullopt;
    auto at = [&q](std::size_t i) { return i < q.size() ? static_cast<int>(q[i]) : 0; };
    if (q[1] == 0x04 && q.size() >= 4)  // NIT upload
        return Bytes{0x47, 0x04, q[2], q[3]};
    if (q[1] != s.type)
        return std::nullopt;
    const int card = at(3);
    const int out = at(4);
    // Moves both the fields read and the length echoed: the count request is 47 4F 16 card out ch
    // on 0x4F and 47 t 16 card ch on the others.
    const std::size_t inShift = s.outputInInputCommands ? 1 : 0;
    switch (q[2]) {
    case 0x16:  // input program count
        return Echo(q, 5 + inShift, {static_cast<std::uint8_t>(kEmulatedProgramsPerChannel)});
    case 0x17: {  // input program
        const int ch = at(4 + inShift);
        const int idx = at(5 + inShift) - 1;
        // The wire counts programs from 1. A number missing from the request reads as 0, becomes
        // -1 and is turned away here.
        if (idx < 0 || idx >= kEmulatedProgramsPerChannel)
            return std::nullopt;
        return Echo(q, 6 + inShift, RecordBytes(EmulatedInputProgram(card, ch, idx, "CH"), s.layout));
    }
    case 0x99: {  // the program's PIDs
        const MuxProgramRecord r = EmulatedInputProgram(card, at(4), at(5) - 1, "CH");
        ByteBuilder b;
        b.u32be(4);
        for (std::uint32_t pid : {r.pmtPid, r.pcrPid, r.streams[0].pid, r.streams[1].pid})
            b.u32be(pid);
        return Echo(q, 6, b.take());
    }
    case 0x13:
        return Echo(q, 5, {static_cast<std::uint8_t>(s.outputs[{card, out}].size())});
    case 0x14: {
        const auto& list = s.outputs[{card, out}];
        const int idx = at(5) - 1;
        if (idx < 0 || idx >= static_cast<int>(list.size()))
            return std::nullopt;
        return Echo(q, 6, RecordBytes(list[static_cast<std::size_t>(idx)], s.layout));
    }
    case 0x0C: {  // select: ch at 5, idx+1 at 6
        const int ch = at(5);
        MuxProgramRecord r = EmulatedInputProgram(card, ch, at(6) - 1, "CH");
        // Stored as the channel counted from 0, so channel 1 gives 0. The record is appended
        // without a check for duplicates, so a program selected twice is listed twice.
        r.source = static_cast<std::uint32_t>(ch - 1);
        s.outputs[{card, out}].push_back(r);
        return Echo(q, 7, {0});
    }
    case 0x0D:
        return RemoveOutputProgram(s.outputs[{card, out}], q);
    case 0x0E:
        return ReplaceOutputProgram(s.outputs[{card, out}], q, s.layout);
    case 0x15:
        // Parsing is just acknowledged, since command 16 reports the same count whether or not a
        // channel was parsed.
        return Echo(q, 5 + inShift, {0});
    case 0x0B: {
        const auto& block = s.params[{card, out}];
        return Echo(q, 5, Bytes(block.begin(), block.end()));
    }
    case 0x0F:
        // The block is taken whole or not at all: under 29 bytes nothing is copied, though the
        // echo is the same.
        if (q.size() >= 5 + 24)
            std::copy_n(q.begin() + 5, 24, s.params[{card, out}].begin());
        return Echo(q, 5);
    case 0x23:
        return Echo(q, 5, {s.pidMapping[{card, out}]});
    case 0x24:
        s.pidMapping[{card, out}] = static_cast<std::uint8_t>(at(5));
        return Echo(q, 6, {0});
    case 0x10: {
        const auto& entries = s.transparent[{card, out, at(5)}];
        ByteBuilder b;
        b.u8(static_cast<std::uint8_t>(entries.size()));
        for (const auto& [oldPid, newPid] : entries) {
            b.u16be(static_cast<std::uint16_t>(oldPid));
            b.u16be(static_cast<std::uint16_t>(newPid));
        }
        return Echo(q, 6, b.take());
    }
    case 0x11:
    case 0x12: {
        auto& entries = s.transparent[{card, out, at(5)}];
        const std::pair<int, int> e{at(6) << 8 | at(7), at(8) << 8 | at(9)};
        // Old and new PID must both match, so one old PID may have several entries with different
        // new PIDs.
        const auto it = std::find(entries.begin(), entries.end(), e);
        if (q[2] == 0x11 && it == entries.end())
            entries.push_back(e);
        if (q[2] == 0x12 && it != entries.end())
            entries.erase(it);
        return Echo(q, 10);
    }
    case 0x2F:
        if (s.type != 0x4F)
            return std::nullopt;
        return Echo(q, 5, {s.ipScrambler[{card, out}]});
    case 0x2E:
        if (s.type != 0x4F)
            return std::nullopt;
        s.ipScrambler[{card, out}] = static_cast<std::uint8_t>(at(5));
        return Echo(q, 6);
    default:
        return std::nullopt;
    }
}

}  // namespace

void AddIpqamRemux(UnitProfile& profile, Bytes acTable)
{
    const int type = profile.identityType;
    if (type != 0x91 && type != 0x4A && type != 0x4D && type != 0x4F)
        return;
    auto state = std::make_shared<RemuxState>();
    state->type = type;
    state->layout = type == 0x4D ? MuxRecordLayout::B : MuxRecordLayout::A;
    state->outputInInputCommands = type == 0x4F;
    state->firstAcTable = std::move(acTable);
    // Output 1 of every card starts with the first program of channel 1, on
    // 239.1.1.<card>:1234 with SDT sent.
    for (int card = 1; card <= 3; ++card) {
        MuxProgramRecord first = EmulatedInputProgram(card, 1, 0, "CH");
        state->outputs[{card, 1}].push_back(first);
        ByteBuilder b;
        // Five 32-bit values, one of 16 bits and two single bytes add up to the 24 bytes of the
        // params array; more would be copied past its end.
        b.u32be(static_cast<std::uint32_t>(card));  // TS id
        b.u32be(1);                                  // original network id
        b.u32be(1);                                  // SDT
        b.u32be(0);                                  // NIT insertion
        b.u32be(0xEF010100u | static_cast<std::uint32_t>(card));
        b.u16be(1234);
        b.u8(1);
        b.u8(0);
        const Bytes block = b.take();
        std::copy(block.begin(), block.end(), state->params[{card, 1}].begin());
    }
    // Does nothing unless the type is 0x4F. There the input list and AnswerScrambler both have a
    // case for command 22, so mind the order in which the two responders are added.
    AddIpqamInputList(profile);
    profile.responders.push_back([state](const Bytes& request) -> std::optional<std::vector<FakeDevice::Reply>> {
        // Tests whether there is an answer, not whether it holds replies, so the silent case 1F
        // ends here too.
        if (auto replies = AnswerScrambler(*state, request))
            return replies;
        if (std::optional<Bytes> reply = Answer(*state, request))
            return std::vector<FakeDevice::Reply>{{std::move(*reply), {}, {}}};
        return std::nullopt;
    });
    // What its outputs' scramblers hold other than as they started.
    profile.held.emplace_back("scramblers and AC tables (47 T 1C, 1E)", [state] {
        Bytes held;
        // A table that was merely read equals firstAcTable and is left out, as is one uploaded
        // back to the same bytes. Each one that differs is led by AC, card and output, so the
        // result is empty when nothing changed.
        for (const auto& [key, table] : state->acTable)
            if (table != state->firstAcTable) {
                held.insert(held.end(), {0xAC, std::uint8_t(key.first), std::uint8_t(key.second)});
                held.insert(held.end(), table.begin(), table.end());
            }
        for (const auto& [key, block] : state->scramblerBlock)
            if (block != EmulatedScramblerBlock(key.first, key.second)) {
                held.insert(held.end(), {0x5C, std::uint8_t(key.first), std::uint8_t(key.second)});
                held.insert(held.end(), block.begin(), block.end());
            }
        return held;
    });
}

}  // namespace vek::test
