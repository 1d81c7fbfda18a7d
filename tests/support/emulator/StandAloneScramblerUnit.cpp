/*
 * Builds a scrambler as a profile: a first-generation base, two responders and two entries that
 * report what the unit holds. The first responder and the first held entry share one state, so a
 * write accepted by the one shows in the bytes of the other. The access-criteria table lives
 * apart, in the state of the second responder, and is reached through a callback. The
 * configuration block is laid out once when the unit is built; after that it is read and replaced
 * as plain bytes without being parsed.
 */
#include "support/emulator/StandAloneScramblerUnit.h"

#include "core/PsiSections.h"
#include "support/emulator/ScramblerUnits.h"
#include "support/emulator/StandAloneScramblerAc.h"

#include <array>
#include <map>
#include <memory>

namespace vek::test {

namespace {

// Overwrites width bytes with the low bytes of v, least significant first; b must already reach at
// + width. 8001 (0x1F41) in two bytes becomes 41 1F.
void PutStandAloneLe(Bytes& b, std::size_t at, std::uint32_t v, std::size_t width)
{
    for (std::size_t i = 0; i < width; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

struct StandAloneScramblerState {
    Bytes block;
    // One byte per channel; a write replaces all four together.
    std::array<std::uint8_t, 4> versions{2, 3, 2, 3};
    Bytes programList;
    // The CAT (PID 1) and the PMTs by PID, as the unit keeps them.
    std::map<std::uint16_t, Bytes> sections;
};

Bytes StandAloneCatSection()
{
    TCA_section cat;
    cat.versionNumber = 3;
    cat.currentNextIndicator = 1;
    CaDescriptor d;
    d.caSystemId = 0x4A02;
    d.caPid = 0x1FF0;
    cat.descriptors.push_back(d);
    Bytes out(256, 0);
    // The 256 bytes are scratch room; the returned length cuts them down to the section.
    out.resize(static_cast<std::size_t>(BuildCatSection(cat, out)));
    return out;
}

Bytes StandAlonePmtSection(std::uint16_t program, std::uint16_t pcrPid, std::uint16_t videoPid)
{
    CPmt pmt;
    pmt.programNumber = program;
    pmt.pcrPid = pcrPid;
    pmt.currentNextIndicator = 1;
    // One stream entry: type, 13-bit PID under three set reserved bits, and a zero descriptor
    // length under four. Video PID 0x101 gives 02 E1 01 F0 00.
    const std::uint8_t loop[] = {0x02, static_cast<std::uint8_t>(0xE0 | videoPid >> 8),
                                 static_cast<std::uint8_t>(videoPid & 0xFF), 0xF0, 0x00};
    std::copy(std::begin(loop), std::end(loop), pmt.esLoop.begin());
    pmt.esLoopLength = sizeof loop;
    Bytes out(1200, 0);
    const int n = SerialisePmt(pmt, out);
    // The serialised length leaves out the CRC, so four bytes are added for it behind the first n.
    out.resize(static_cast<std::size_t>(n) + 4);
    AppendSectionCrc(out, static_cast<std::size_t>(n));
    return out;
}

}  // namespace

Bytes StandAloneScramblerBlock()
{
    Bytes b(520, 0);
    // Records are 120 bytes long but not evenly spaced: 240 to 279 hold the stream masks and the
    // unit-wide values, between channels 2 and 3. A block cut at 280 bytes thus still has two
    // whole channels and those settings.
    const std::size_t at[] = {0, 120, 280, 400};
    for (std::uint32_t n = 1; n <= 4; ++n) {
        const std::size_t c = at[n - 1];
        for (std::size_t i = 0; i < 4; ++i)
            b[c + i] = std::array<std::uint8_t, 4>{192, 168, 2, static_cast<std::uint8_t>(n)}[i];
        PutStandAloneLe(b, c + 4, 0x4A000000 + n, 4);
        PutStandAloneLe(b, c + 8, 8000 + n, 2);
        PutStandAloneLe(b, c + 10, n, 2);
        PutStandAloneLe(b, c + 12, 0x100 + n, 2);
        PutStandAloneLe(b, c + 14, n == 1 ? 7001 : 6000 + n, 2);
        PutStandAloneLe(b, c + 16, 0xC0DE0000 + n, 4);  // the unit's own
        b[c + 20] = n == 1 ? 1 : 0;
        b[c + 21] = n == 1 || n == 3 ? 1 : 0;
        // 32 two-byte values fill offsets 22 to 85 of the record and 32 single bytes fill 86 to
        // 117, which is why the next field starts at 118.
        for (std::size_t p = 0; p < 32; ++p) {
            PutStandAloneLe(b, c + 22 + 2 * p, 0x200 + static_cast<std::uint32_t>(p), 2);
            b[c + 86 + p] = 255;
        }
        b[c + 118] = 0xAB;  // the unit's own
        b[c + 119] = static_cast<std::uint8_t>(n);
    }
    // One mask byte per program from 240 on, a bit per stream; the third program's byte stays 0,
    // so Radio is left clear.
    b[240] = 0x07;  // program 1: three streams scrambled
    b[241] = 0x06;
    PutStandAloneLe(b, 272, 38500, 4);
    PutStandAloneLe(b, 276, 10, 4);
    return b;
}

Bytes StandAloneScramblerProgramList()
{
    Bytes list;
    for (const Bytes& e : {ScramblerEntry(1, 0x100, 0x101, {0x02, 0x04, 0x04}, {0x101, 0x102, 0x103}, "CCTV-1"),
                           ScramblerEntry(2, 0x110, 0x111, {0x1B, 0x0F, 0x0F}, {0x111, 0x112, 0x113}, "News"),
                           ScramblerEntry(3, 0x120, 0x121, {0x04}, {0x121}, "Radio")})
        list.insert(list.end(), e.begin(), e.end());
    return list;
}

UnitProfile StandAloneScramblerUnit(bool twoChannels, std::optional<Bytes> programList, std::optional<Bytes> acTable)
{
    UnitProfile p = HeadEndUnit::FirstGeneration(8);
    auto state = std::make_shared<StandAloneScramblerState>();
    state->block = StandAloneScramblerBlock();
    // This also sets the length a block write must have: 283 bytes with the command, against 523
    // for four channels.
    if (twoChannels)
        state->block.resize(280);
    state->programList = programList ? *programList : StandAloneScramblerProgramList();
    // Radio's PMT PID 0x120 gets no section, so reading it gives nullopt until one is written
    // there.
    state->sections[0x0001] = StandAloneCatSection();
    state->sections[0x0100] = StandAlonePmtSection(1, 0x101, 0x101);
    state->sections[0x0110] = StandAlonePmtSection(2, 0x111, 0x111);
    p.responders.push_back([state](const Bytes& r) -> std::optional<std::vector<FakeDevice::Reply>> {
        const auto one = [](Bytes bytes) { return std::vector<FakeDevice::Reply>{{std::move(bytes), {}, {}}}; };
        // The file save asks with the bare 3-byte command.
        if (r == Bytes{0x47, 0x40, 0x03, 0x00} || r == Bytes{0x47, 0x40, 0x03}) {
            Bytes out{0x47, 0x40, 0x03};
            out.insert(out.end(), state->block.begin(), state->block.end());
            return one(out);
        }
        // The length must match the block held now, so a write cannot change its size. The answer
        // is the bare command.
        if (r.size() == 3 + state->block.size() && r[0] == 0x47 && r[1] == 0x40 && r[2] == 0x04) {
            state->block.assign(r.begin() + 3, r.end());
            return one(Bytes(r.begin(), r.begin() + 3));
        }
        if (r == Bytes{0x47, 0x40, 0x02} || r == Bytes{0x47, 0x40, 0x01})
            return ScramblerListReply(r[2], state->programList, 0x40);
        // Sections: a 10-byte header (the request's 5 bytes, 5 of the unit's) and the section.
        if (r.size() == 5 && r[0] == 0x47 && r[1] == 0x40 && r[2] == 0x08) {
            // The PID comes high byte first: 01 10 looks up 0x0110.
            const auto it = state->sections.find(static_cast<std::uint16_t>(r[3] << 8 | r[4]));
            if (it == state->sections.end())
                return std::nullopt;
            Bytes out(r);
            out.insert(out.end(), {0x00, 0x00, 0x00, 0x00, 0x00});
            out.insert(out.end(), it->second.begin(), it->second.end());
            return one(out);
        }
        if (r.size() > 10 && r[0] == 0x47 && r[1] == 0x40 && r[2] == 0x09) {
            const std::uint16_t pid = static_cast<std::uint16_t>(r[3] << 8 | r[4]);
            // The section starts at byte 10, so its 12-bit length sits in bytes 11 and 12 and
            // counts what follows its first three bytes. B0 12 there means 18 + 3 = 21 bytes.
            const std::size_t length = 3 + ((r[11] & 0x0F) << 8 | r[12]);
            // A section cut short leaves the old one in place, bytes past its end are dropped, and
            // a new PID adds an entry.
            if (10 + length <= r.size())
                state->sections[pid] = Bytes(r.begin() + 10, r.begin() + 10 + static_cast<std::ptrdiff_t>(length));
            return std::vector<FakeDevice::Reply>{};
        }
        if (r == Bytes{0x47, 0x40, 0x07})
            return one({0x47, 0x40, 0x07, 0x03, 0xE8, 0x08});  // 1000 counts; channel 1's ECMG not connected
        if (r == Bytes{0x47, 0x40, 0x0B, 0x00}) {
            Bytes out(r);
            out.insert(out.end(), state->versions.begin(), state->versions.end());
            return one(out);
        }
        if (r.size() == 8 && r[0] == 0x47 && r[1] == 0x40 && r[2] == 0x0B && r[3] == 0x01) {
            std::copy(r.begin() + 4, r.end(), state->versions.begin());
            return one(Bytes(r.begin(), r.begin() + 4));
        }
        return std::nullopt;
    });
    p.held.emplace_back("block, program list, sections, versions", [state] {
        Bytes held = state->block;
        held.insert(held.end(), state->programList.begin(), state->programList.end());
        // The map runs in PID order, so equal states give equal bytes whatever the order of
        // writes. The PID in front makes a section stored under another PID show up as a
        // difference.
        for (const auto& [pid, section] : state->sections) {
            held.insert(held.end(), {std::uint8_t(pid >> 8), std::uint8_t(pid)});
            held.insert(held.end(), section.begin(), section.end());
        }
        held.insert(held.end(), state->versions.begin(), state->versions.end());
        return held;
    });
    std::function<Bytes()> keptAcTable;
    // This call fills keptAcTable, so it must come before the callback is moved into the held
    // list.
    p.responders.push_back(
        StandAloneScramblerAcResponder(acTable ? *acTable : StandAloneScramblerAcTable(), &keptAcTable));
    p.held.emplace_back("AC table (47 40 05)", std::move(keptAcTable));
    return p;
}

}  // namespace vek::test
