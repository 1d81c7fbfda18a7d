/*
 * Turns a kind and a seed into a repeatable unit state. For three kinds, a function draws the
 * state once, keeps it in shared memory, and puts a responder that serves and changes it at the
 * head of the emulated unit's list, with held entries reading the same memory. Kinds 8 and 0x91
 * instead pass drawn records to the function that builds the unit. The summary draws again from
 * the same seed rather than being told the result, so both paths must make the same draws in the
 * same order; an added draw shifts the ones after it.
 */
#include "support/emulator/StateDraws.h"

#include "support/emulator/DecoderUnitD78.h"
#include "support/emulator/EmulatedAcRecords.h"
#include "support/emulator/EveryUnit.h"
#include "support/emulator/IpqamUnits.h"
#include "support/emulator/ScramblerUnits.h"
#include "support/emulator/StandAloneScramblerUnit.h"

#include <algorithm>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>

namespace vek::test {

namespace {

using Replies = std::optional<std::vector<FakeDevice::Reply>>;

Replies One(Bytes bytes) { return std::vector<FakeDevice::Reply>{{std::move(bytes), {}, {}}}; }

// The generator of one kind's state: the same seed draws another state for
// another kind.
class Draw {
public:
    // The large multiplier moves neighbouring seeds far apart, and the unsigned product simply
    // wraps. Seed 1 with kind 0x88 starts from 2654435761 + 136.
    Draw(int kind, std::uint32_t seed) : rng_(seed * 2654435761u + static_cast<std::uint32_t>(kind)) {}

    // Both ends are included and low must not exceed high. How the distribution maps raw numbers
    // is left to the standard library, so a seed is repeatable with one library but may draw
    // another state with a different one.
    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
    bool OneIn(int n) { return Between(1, n) == 1; }
    std::uint8_t Byte() { return static_cast<std::uint8_t>(Between(0, 0xFF)); }

    // A count: mostly about what a unit holds, at times at the protocol's
    // limit or anywhere up to it.
    int Count(int usual, int limit)
    {
        // One draw in eight gives the limit itself, one anything from 0 to the limit, and six stay
        // within usual, capped at the limit.
        switch (Between(0, 7)) {
        case 0: return limit;
        case 1: return Between(0, limit);
        default: return std::min(limit, Between(0, usual));
        }
    }

    // A flag or choice: mostly one a control offers, at times any byte.
    std::uint8_t Flag()
    {
        static constexpr std::uint8_t kOdd[] = {2, 0xFF, 0x10, 0x80};
        // One draw in six takes a listed odd value, one any byte, and the other four give 0 or 1.
        switch (Between(0, 5)) {
        case 0: return kOdd[Between(0, 3)];
        case 1: return Byte();
        default: return static_cast<std::uint8_t>(Between(0, 1));
        }
    }

    // A label of length bytes: plain text, Latin-1 accents (not UTF-8), a
    // double-byte code page, or any bytes.
    Bytes Label(std::size_t length)
    {
        Bytes label;
        // The style is drawn once, so a label does not mix styles. An empty label still uses up
        // this draw.
        const int style = Between(0, 3);
        while (label.size() < length) {
            switch (style) {
            case 0: label.push_back(static_cast<std::uint8_t>(Between(0x20, 0x7E))); break;
            case 1: label.push_back(OneIn(3) ? static_cast<std::uint8_t>(Between(0xC0, 0xFF))
                                             : static_cast<std::uint8_t>(Between(0x41, 0x7A)));
                break;
            case 2:
                label.push_back(static_cast<std::uint8_t>(Between(0xB0, 0xF7)));
                // An odd length ends on a lead byte without its partner: length 3 gives lead,
                // trail, lead. The label thus keeps its exact length.
                if (label.size() < length)
                    label.push_back(static_cast<std::uint8_t>(Between(0xA1, 0xFE)));
                break;
            default: label.push_back(Byte()); break;
            }
        }
        return label;
    }

    // An index into a list of size entries: mostly in it, at times past it.
    std::uint8_t Index(int size)
    {
        if (OneIn(4))
            return Byte();
        // Even this branch can miss the list: for 4 entries it gives 0 to 6, where 4, 5 and 6 are
        // past the end.
        return static_cast<std::uint8_t>(Between(0, size + 2));
    }

private:
    std::mt19937 rng_;
};

UnitProfile EmulatedUnit(int kind)
{
    for (UnitProfile& p : EveryEmulatedUnit(0))
        if (p.kind == kind)
            return std::move(p);
    // A kind that no emulated unit has is an error in the caller, so it throws instead of giving
    // an empty profile.
    throw std::logic_error("no emulated unit of kind " + std::to_string(kind));
}

// Puts the responder before those the unit already has, giving it the first say on its commands;
// it passes on the rest by returning nullopt.
void Front(UnitProfile& p, UnitResponder responder)
{
    p.responders.insert(p.responders.begin(), std::move(responder));
}

Bytes Joined(const std::vector<Bytes>& parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// 4-in-1 QAM modulator: each input's program names (47 88 18 n) and the
// programs it holds back (47 88 16, written whole by 47 88 17).
struct D88Drawn {
    std::vector<std::vector<Bytes>> names;  // per input
    Bytes unselected;                       // {input, count, indices...} x 4
};

D88Drawn DrawD88(Draw& d)
{
    D88Drawn s;
    s.names.resize(4);
    for (int input = 0; input < 4; ++input) {
        const int programs = d.Count(4, 255);
        // At most 15 bytes, since the 16-byte record of the reply spends its first byte on the
        // length.
        for (int i = 0; i < programs; ++i)
            s.names[std::size_t(input)].push_back(d.Label(std::size_t(d.Between(0, 15))));
        // In one case of three the count is drawn apart from the programs and can exceed them;
        // otherwise it is at most 3 and no more than there are. The indices are drawn one by one,
        // so repeats can occur.
        const int held = d.OneIn(3) ? d.Count(programs + 2, 255) : d.Between(0, std::min(programs, 3));
        // Inputs count from 0 in this list, while the request for names counts them from 1.
        s.unselected.push_back(static_cast<std::uint8_t>(input));
        s.unselected.push_back(static_cast<std::uint8_t>(held));
        for (int i = 0; i < held; ++i)
            s.unselected.push_back(d.Index(programs));
    }
    return s;
}

void DrawnD88(UnitProfile& p, Draw& d)
{
    auto s = std::make_shared<D88Drawn>(DrawD88(d));
    Front(p, [s](const Bytes& r) -> Replies {
        if (r.size() < 3 || r[0] != 0x47 || r[1] != 0x88)
            return std::nullopt;
        if (r[2] == 0x16 && r.size() == 3) {
            Bytes reply{0x47, 0x88, 0x16};
            reply.insert(reply.end(), s->unselected.begin(), s->unselected.end());
            return One(reply);
        }
        // Whatever follows the command is kept without parsing, so the next read returns it byte
        // for byte; a bare command empties the list.
        if (r[2] == 0x17) {
            s->unselected.assign(r.begin() + 3, r.end());
            return One({0x47, 0x88, 0x17});
        }
        if (r[2] == 0x18 && r.size() == 4 && r[3] >= 1 && r[3] <= 4) {
            const std::vector<Bytes>& names = s->names[r[3] - 1u];
            Bytes reply(r);
            reply.push_back(static_cast<std::uint8_t>(names.size()));
            for (const Bytes& name : names) {
                // Fixed 16-byte records: length, name, zero fill. "News" becomes 04 4E 65 77 73
                // and eleven zeros.
                Bytes record(16, 0);
                record[0] = static_cast<std::uint8_t>(name.size());
                std::copy(name.begin(), name.end(), record.begin() + 1);
                reply.insert(reply.end(), record.begin(), record.end());
            }
            return One(reply);
        }
        return std::nullopt;
    });
    p.held.emplace_back("programs held back (47 88 16)", [s] { return s->unselected; });
}

// HD decoder: Program Select's list (47 78 37) and its select flags
// (47 78 27 01), one changed by 47 78 25 (select) or 26 (unselect).
struct D78Drawn {
    std::vector<Bytes> entries;
    Bytes flags;
};

void DrawnD78(UnitProfile& p, Draw& d)
{
    auto s = std::make_shared<D78Drawn>();
    const int programs = d.Count(6, 255);
    for (int i = 0; i < programs; ++i) {
        const Bytes name = d.Label(std::size_t(d.Between(0, 35)));
        s->entries.push_back(DecoderUnits::D78ProgramEntry(std::string(name.begin(), name.end())));
    }
    // One time in four the flag count is drawn apart from the program count, so the two replies
    // can disagree in length either way.
    const int flags = d.OneIn(4) ? d.Count(programs + 2, 255) : programs;
    for (int i = 0; i < flags; ++i)
        s->flags.push_back(d.Flag());
    Front(p, [s](const Bytes& r) -> Replies {
        if (r == Bytes{0x47, 0x78, 0x37})
            return DecoderUnits::D78ListFragments(0x37, s->entries);
        if (r == Bytes{0x47, 0x78, 0x27, 0x01}) {
            Bytes reply{0x47, 0x78, 0x27, 0x01, static_cast<std::uint8_t>(s->flags.size())};
            reply.insert(reply.end(), s->flags.begin(), s->flags.end());
            return One(reply);
        }
        if (r.size() == 6 && r[0] == 0x47 && r[1] == 0x78 && (r[2] == 0x25 || r[2] == 0x26)) {
            // Positions count from 1. Position 0 or one past the flags changes nothing, yet the
            // command is still echoed.
            const std::size_t k = r[4];
            if (k >= 1 && k <= s->flags.size())
                s->flags[k - 1] = r[2] == 0x25 ? 1 : 0;
            return One(Bytes(r.begin(), r.begin() + 4));
        }
        return std::nullopt;
    });
    p.held.emplace_back("program select flags (47 78 27 01)", [s] { return s->flags; });
    // No request handled here changes the entries, so these bytes stay as drawn.
    p.held.emplace_back("program select list (47 78 37)", [s] { return Joined(s->entries); });
}

// ISDB-T remultiplexer: the PID pass table, item i read by 47 89 0A 00 i,
// written by 47 89 0A 01 i in order after a clear (index FFFFFFFF).
void DrawnD89(UnitProfile& p, Draw& d)
{
    // Half the draws pick a count from this list, which sits around the point where one index byte
    // runs out: with 257 items the last index is 256, sent as 00 01 00 00.
    static constexpr int kCounts[] = {0, 1, 5, 255, 256, 257, 300};
    const int count = d.OneIn(2) ? kCounts[d.Between(0, 6)] : d.Between(0, 300);
    auto items = std::make_shared<std::vector<Bytes>>();
    for (int i = 0; i < count; ++i) {
        // The first three bytes mostly stay in a small range and are any byte one time in four. A
        // braced list is evaluated left to right, which keeps the draws in a fixed order; function
        // arguments would not promise that. With the four bytes added below, an item is 8 bytes.
        Bytes item{static_cast<std::uint8_t>(d.OneIn(4) ? d.Byte() : d.Between(0, 11)),
                   static_cast<std::uint8_t>(d.OneIn(4) ? d.Byte() : d.Between(0, 2)),
                   static_cast<std::uint8_t>(d.OneIn(4) ? d.Byte() : d.Between(0, 1)),
                   0};  // not the list's: the unit keeps it 0
        for (int k = 0; k < 4; ++k)
            item.push_back(d.Byte());
        items->push_back(std::move(item));
    }
    const auto index = [](const Bytes& r) {
        // Low byte first: 2C 01 00 00 is item 300.
        return std::uint32_t(r[4]) | std::uint32_t(r[5]) << 8 | std::uint32_t(r[6]) << 16 | std::uint32_t(r[7]) << 24;
    };
    Front(p, [items, index](const Bytes& r) -> Replies {
        if (r.size() < 8 || r[0] != 0x47 || r[1] != 0x89 || r[2] != 0x0A)
            return std::nullopt;
        const std::uint32_t i = index(r);
        if (r[3] == 0x00 && r.size() == 8) {
            Bytes reply(r);
            // A read past the end gets its own 8 bytes back with no item behind them.
            if (i < items->size())
                reply.insert(reply.end(), (*items)[i].begin(), (*items)[i].end());
            return One(reply);
        }
        if (r[3] != 0x01)
            return std::nullopt;
        // The clear is told from a write by its length as well as its index: 8 bytes, where a
        // write has 16.
        if (r.size() == 8 && i == 0xFFFFFFFFu) {
            items->clear();
            return One(r);
        }
        // An index inside the table replaces that item and one equal to its size appends. A higher
        // index is refused, so the table has no holes.
        if (r.size() == 16 && i <= items->size()) {
            if (i == items->size())
                items->emplace_back();
            (*items)[i].assign(r.begin() + 8, r.end());
            return One(Bytes(r.begin(), r.begin() + 8));
        }
        return std::nullopt;
    });
    p.held.emplace_back("PID pass table (47 89 0A)", [items] { return Joined(*items); });
}

}  // namespace

Bytes DrawnAcRecords(std::uint32_t seed, std::size_t count)
{
    // A fixed kind is used here, so the content of the records follows from the seed alone; the
    // unit's kind affects just how many are asked for.
    Draw d(0xAC, seed);
    Bytes records;
    int number = d.OneIn(4) ? d.Between(1, 250) : 1;
    // Numbers must fit one byte, so fewer than count records may come out: starting at 250 there
    // is room for six at most.
    for (std::size_t n = 0; n < count && number <= 0xFF; ++n) {
        records.push_back(static_cast<std::uint8_t>(number));
        const Bytes label = d.Label(std::size_t(d.Between(1, 20)));
        records.push_back(static_cast<std::uint8_t>(label.size()));
        records.insert(records.end(), label.begin(), label.end());
        const int data = d.Between(0, 16);
        records.push_back(static_cast<std::uint8_t>(data));
        for (int i = 0; i < data; ++i)
            records.push_back(d.Byte());
        // Numbers rise strictly, so none repeats; one step in four leaves a gap of one to three.
        number += d.OneIn(4) ? d.Between(2, 4) : 1;
    }
    return records;
}

std::vector<int> KindsWithStateDrawer() { return {8, 0x78, 0x88, 0x89, 0x91}; }

bool HasStateDrawer(int kind)
{
    const std::vector<int> kinds = KindsWithStateDrawer();
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

namespace {

std::size_t AcRecordCount(int kind, std::uint32_t seed)
{
    // A generator of its own lets the unit and the summary reach the same count separately,
    // whatever else either has drawn.
    Draw d(kind, seed);
    return std::size_t(d.Count(6, 90));
}

}  // namespace

UnitProfile DrawnUnitState(int kind, std::uint32_t seed)
{
    Draw d(kind, seed);
    switch (kind) {
    case 8:
        // This case and the next leave d unused: their draws come from generators made inside the
        // called functions.
        return StandAloneScramblerUnit(false, ScramblerListOf(StandAloneScramblerProgramList(), 25),
                                       PaddedAcBuffer(DrawnAcRecords(seed, AcRecordCount(kind, seed))));
    case 0x91:
        return IpqamUnit(0x91, DrawnAcRecords(seed, AcRecordCount(kind, seed)));
    default: break;
    }
    // A kind without a drawer comes back from here unchanged, whatever the seed.
    UnitProfile p = EmulatedUnit(kind);
    if (kind == 0x88)
        DrawnD88(p, d);
    else if (kind == 0x78)
        DrawnD78(p, d);
    else if (kind == 0x89)
        DrawnD89(p, d);
    return p;
}

std::string DrawnStateSummary(int kind, std::uint32_t seed)
{
    std::ostringstream out;
    out << std::hex << std::uppercase;
    if (!HasStateDrawer(kind))
        return "the emulated unit as it is";
    if (kind == 8 || kind == 0x91) {
        const Bytes records = DrawnAcRecords(seed, AcRecordCount(kind, seed));
        out << "AC records numbered";
        // Walks the records by their own lengths; at least three bytes must remain for another one
        // to be read.
        for (std::size_t at = 0; at + 2 < records.size();) {
            out << ' ' << int(records[at]);
            const std::size_t label = records[at + 1];
            // Three fixed bytes (number and two lengths) plus label and data. For 01 02 41 42 01
            // 7F the label is 2 and the data 1, so the step is 6.
            at += 3 + label + records[at + 2 + label];
        }
        return out.str();
    }
    UnitProfile p = DrawnUnitState(kind, seed);
    // The profile is freshly drawn and has served no request, so the held bytes are still the
    // drawn ones. Entries the emulated unit brought along are listed too.
    for (auto& [name, held] : p.held) {
        const Bytes bytes = held();
        out << name << ": " << std::dec << bytes.size() << " bytes" << std::hex;
        // The first 24 bytes are shown in hex; the full size before them is decimal.
        for (std::size_t i = 0; i < bytes.size() && i < 24; ++i)
            out << ' ' << int(bytes[i]);
        out << (bytes.size() > 24 ? " ...; " : "; ");
    }
    return out.str();
}

}  // namespace vek::test
