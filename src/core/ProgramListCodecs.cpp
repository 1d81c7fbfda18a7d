#include "core/ProgramListCodecs.h"

#include "core/NameText.h"

#include <algorithm>
#include <cstring>

namespace vek {

namespace {

// The n bytes of a listed name, zeros inside it kept (a table selector or a
// two-byte character holds them), into a zero-padded field; a longer name
// keeps what the field holds.
void TakeName(ByteReader& r, char* field, std::size_t fieldSize, std::size_t n)
{
    const std::span<const std::uint8_t> bytes = r.view(n);
    std::memset(field, 0, fieldSize);
    std::memcpy(field, bytes.data(), std::min(bytes.size(), fieldSize - 1));
}

// The bytes a name fills of its zero-padded field.
std::size_t NameLength(const char* field, std::size_t fieldSize)
{
    return DvbNameExtent(std::span(reinterpret_cast<const std::uint8_t*>(field), fieldSize));
}

// Which scrambled programs carry an A3 element, and what becomes of it.
enum class EcmRule {
    EveryScrambled,   // read and stored for every scrambled program
    Channel1Skipped,  // only channel 1 sends them; stepped over
    Channel1Stored,   // only channel 1 sends them; stored
};

enum class ClearRule {
    TableAndCa,     // the whole table and the CA list
    Nothing,        // the older lists fill the table in place
    RecordsOnly,    // every record the list fills starts empty; the CA list stays
};

// The firmware forms of a TLV program list differ only in these points.
struct ListForm {
    std::size_t headerSize;
    std::size_t countAt;
    bool channelFromHeader;  // header byte 3; else the caller's channel
    ClearRule clear;
    bool emptySlots;         // an A0 length of 0 marks an empty slot
    EcmRule ecm;
    bool service;            // A5 follows every program
    bool storeCaList;        // else the CA list is stepped over
};

constexpr ListForm kNewerForm{8, 7, true, ClearRule::TableAndCa, true, EcmRule::EveryScrambled, true, true};
constexpr ListForm kFormC{8, 7, true, ClearRule::TableAndCa, true, EcmRule::EveryScrambled, false, true};
constexpr ListForm kForm9{9, 8, true, ClearRule::TableAndCa, true, EcmRule::EveryScrambled, true, true};
constexpr ListForm kForm4{4, 3, false, ClearRule::TableAndCa, true, EcmRule::EveryScrambled, true, true};
constexpr ListForm kFormA{8, 7, true, ClearRule::Nothing, false, EcmRule::Channel1Skipped, false, false};
constexpr ListForm kFormB{8, 7, true, ClearRule::RecordsOnly, false, EcmRule::Channel1Stored, false, true};

class ListReader {
public:
    explicit ListReader(ByteReader& r) : r_(r) {}

    bool clamped() const { return clamped_; }
    void noteClamped() { clamped_ = true; }

    // Reads one program; false when the reply ended inside it. Returns
    // through ecmSeen whether the program carried ECM PIDs.
    bool program(const ListForm& form, ProgramRecord& rec, bool& ecmSeen)
    {
        r_.u8();  // A0 tag
        const std::uint16_t length = r_.u16be();
        if (!r_.ok())
            return false;
        if (form.emptySlots && length == 0)
            return true;
        rec.listedBeyond = 0;  // the older lists fill a record in place
        rec.outputSelection = r_.u8();
        rec.scrambled = r_.u8();  // kept as listed: it goes back byte for byte
        rec.pmtPid = r_.u16be();
        rec.programNumber = r_.u16be();
        rec.pcrPid = r_.u16be();
        streams(rec);
        name(rec);
        if (rec.scrambled && CarriesEcm(form.ecm, rec.channel)) {
            // The encoders leave A3 out of a scrambled program without ECM
            // PIDs, so another tag here means there is none; a reply that
            // ends here is cut inside the program.
            if (!r_.has(1) || nextTag() == ProgramTlv::kEcmPids)
                ecmPids(rec, form.ecm != EcmRule::Channel1Skipped);
            ecmSeen = true;
        }
        if (form.service)
            service(rec);
        return r_.ok();
    }

    // The A4 element behind the programs; into ca unless it is nullptr.
    bool caList(CaSystemList* ca)
    {
        ByteReader e(element());
        if (!r_.ok())
            return false;
        if (ca) {
            // A length byte cannot announce more than 63 entries.
            ca->count = static_cast<std::uint8_t>(std::min(e.size() / 4, kMaxCaEntries));
            for (std::size_t i = 0; i < ca->count; ++i) {
                ca->caSystemId[i] = e.u16be();
                ca->caPid[i] = e.u16be();
            }
        }
        return true;
    }

private:
    static bool CarriesEcm(EcmRule rule, std::uint32_t channel)
    {
        return rule == EcmRule::EveryScrambled || channel == 1;
    }

    // The tag at the cursor, without moving it.
    std::uint8_t nextTag() const
    {
        ByteReader peek = r_;
        return peek.u8();
    }

    // Tag, one length byte and the element's bytes.
    std::span<const std::uint8_t> element()
    {
        r_.u8();
        const std::uint8_t length = r_.u8();
        return r_.view(length);
    }

    void streams(ProgramRecord& rec)
    {
        ByteReader e(element());
        const std::size_t announced = e.size() / 3;
        rec.streamCount = static_cast<std::uint8_t>(std::min(announced, kMaxStreams));
        if (announced > kMaxStreams)
            beyond(rec, kStreamsBeyondRecord);
        for (std::size_t i = 0; i < rec.streamCount; ++i) {
            rec.streamTypes[i] = e.u8();
            rec.streamPids[i] = e.u16be();
        }
    }

    void name(ProgramRecord& rec)
    {
        r_.u8();
        const std::uint8_t length = r_.u8();
        TakeName(r_, rec.name, sizeof rec.name, length);
        if (length > kMaxNameChars)
            beyond(rec, kNameBeyondRecord);
    }

    void ecmPids(ProgramRecord& rec, bool store)
    {
        ByteReader e(element());
        if (!store)
            return;
        // Appended to what the record holds, up to its capacity.
        for (std::size_t i = 0; i < e.size() / 2; ++i) {
            const std::uint16_t pid = e.u16be();
            if (rec.ecmPidCount < kMaxEcmPids)
                rec.ecmPids[rec.ecmPidCount++] = pid;
            else
                beyond(rec, kEcmPidsBeyondRecord);
        }
    }

    void service(ProgramRecord& rec)
    {
        r_.u8();  // A5 tag
        r_.u8();  // its length, which the provider length repeats
        rec.serviceType = r_.u8();
        const std::uint8_t providerLength = r_.u8();
        TakeName(r_, rec.serviceProvider, kMaxProviderChars + 1, providerLength);
    }

    // The record cannot hold all the unit listed: the list is Clamped and
    // the record is marked so that no edit sends it back cut.
    void beyond(ProgramRecord& rec, ListedBeyond what)
    {
        rec.listedBeyond |= what;
        clamped_ = true;
    }

    ByteReader& r_;
    bool clamped_ = false;
};

ParseResult Outcome(bool clamped) { return clamped ? ParseResult::Clamped : ParseResult::Complete; }

// Empties every record, those past the new count too: a stale ECM PID count
// would make the list of a program grow on each read, and the PIDs, names
// and numbers of an earlier, longer list would stay behind the new one (and
// go into a file or a route table as if the unit held them).
void ClearListedFields(ProgramTable& table)
{
    for (ProgramRecord& rec : table.programs)
        std::memset(&rec, 0, sizeof rec);
}

ParseResult ParseTlvList(ByteReader& r, const ListForm& form, std::uint32_t callerChannel,
                         ProgramTable& table, CaSystemList* ca)
{
    if (form.clear == ClearRule::TableAndCa) {
        std::memset(&table, 0, sizeof table);
        if (ca)
            std::memset(ca, 0, sizeof *ca);
    } else if (form.clear == ClearRule::RecordsOnly) {
        ClearListedFields(table);
    }

    ByteReader header(r.view(form.headerSize));
    if (!r.ok()) {
        if (form.clear != ClearRule::Nothing)
            table.programCount = 0;
        return ParseResult::Truncated;
    }
    header.seek(3);
    const std::uint32_t channel = form.channelFromHeader ? header.u8() : callerChannel;
    header.seek(form.countAt);
    const std::uint8_t count = header.u8();

    ListReader list(r);
    const std::uint32_t kept = std::min<std::uint32_t>(count, kMaxPrograms);
    if (count > kMaxPrograms)
        list.noteClamped();
    bool ecmSeen = false;
    ProgramRecord surplus{};  // programs beyond the table are read and dropped
    for (std::uint32_t i = 0; i < count; ++i) {
        ProgramRecord& rec = i < kMaxPrograms ? table.programs[i] : surplus;
        if (form.clear == ClearRule::RecordsOnly || &rec == &surplus)
            std::memset(&rec, 0, sizeof rec);
        rec.channel = channel;
        rec.index = i;
        if (!list.program(form, rec, ecmSeen)) {
            table.programCount = std::min<std::uint32_t>(i, kMaxPrograms);
            return ParseResult::Truncated;
        }
    }
    table.programCount = kept;

    if (ecmSeen && !list.caList(form.storeCaList ? ca : nullptr))
        return ParseResult::Truncated;
    return Outcome(list.clamped());
}

ParseResult ParseTlvList(std::span<const std::uint8_t> reply, const ListForm& form,
                         std::uint32_t callerChannel, ProgramTable& table, CaSystemList* ca)
{
    ByteReader r(reply);
    return ParseTlvList(r, form, callerChannel, table, ca);
}

int PackProgram(const ProgramRecord& rec, std::span<std::uint8_t> out, bool withEcm, bool withService)
{
    // A record that holds less than the unit listed would go back cut.
    if (rec.listedBeyond != 0)
        return -1;
    ByteWriter w(out);
    w.u8(ProgramTlv::kProgram);
    w.u16be(0);  // the A0 length, once the rest is written
    w.u8(rec.outputSelection);
    w.u8(rec.scrambled);
    w.u16be(rec.pmtPid);
    w.u16be(static_cast<std::uint16_t>(rec.programNumber));
    w.u16be(rec.pcrPid);

    const std::size_t streams = std::min<std::size_t>(rec.streamCount, kMaxStreams);
    w.u8(ProgramTlv::kStreams);
    w.u8(static_cast<std::uint8_t>(3 * streams));
    for (std::size_t i = 0; i < streams; ++i) {
        w.u8(rec.streamTypes[i]);
        w.u16be(rec.streamPids[i]);
    }

    const std::size_t nameLength = NameLength(rec.name, kMaxNameChars);
    w.u8(ProgramTlv::kName);
    w.u8(static_cast<std::uint8_t>(nameLength));
    w.bytes(rec.name, nameLength);

    const std::size_t ecm = std::min<std::size_t>(rec.ecmPidCount, kMaxEcmPids);
    if (withEcm && ecm != 0) {
        w.u8(ProgramTlv::kEcmPids);
        w.u8(static_cast<std::uint8_t>(2 * ecm));
        for (std::size_t i = 0; i < ecm; ++i)
            w.u16be(rec.ecmPids[i]);
    }

    if (withService) {
        // A provider the A5 length byte cannot count is refused, never cut.
        const std::size_t providerLength = NameLength(rec.serviceProvider, kMaxProviderChars);
        if (providerLength > kMaxSentProviderChars)
            return -1;
        w.u8(ProgramTlv::kService);
        w.u8(static_cast<std::uint8_t>(providerLength + 2));
        w.u8(rec.serviceType);
        w.u8(static_cast<std::uint8_t>(providerLength));
        w.bytes(rec.serviceProvider, providerLength);
    }

    if (!w.ok())
        return -1;
    const std::size_t total = w.pos();
    w.seek(1);
    w.u16be(static_cast<std::uint16_t>(total - 3));
    return static_cast<int>(total);
}

}  // namespace

ParseResult ParseProgramList(ReplyBytes reply, ProgramTable& table, CaSystemList& ca)
{
    return ParseTlvList(reply, kNewerForm, 0, table, &ca);
}

ParseResult ParseProgramListC(ReplyBytes reply, ProgramTable& table, CaSystemList& ca)
{
    return ParseTlvList(reply, kFormC, 0, table, &ca);
}

ParseResult ParseProgramList9(ReplyBytes reply, ProgramTable& table, CaSystemList& ca)
{
    return ParseTlvList(reply, kForm9, 0, table, &ca);
}

ParseResult ParseProgramList4(ReplyBytes reply, std::uint32_t channel, ProgramTable& table, CaSystemList& ca)
{
    return ParseTlvList(reply, kForm4, channel, table, &ca);
}

ParseResult ParseProgramListA(ReplyBytes reply, ProgramTable& table)
{
    return ParseTlvList(reply, kFormA, 0, table, nullptr);
}

ParseResult ParseProgramListB(ByteReader& reply, ProgramTable& table, CaSystemList& ca)
{
    return ParseTlvList(reply, kFormB, 0, table, &ca);
}

ParseResult ParseCompactProgramList(ReplyBytes reply, ProgramTable& table, std::uint32_t channel,
                                    CaSystemList& ca, CompactScrambledBytes* bySystem)
{
    constexpr std::size_t kEntrySize = 36;
    constexpr std::size_t kStreamWords = 8;
    constexpr std::size_t kNameBytes = 15;

    ClearListedFields(table);
    table.programCount = 0;
    if (bySystem)
        *bySystem = {};
    ByteReader r(reply);
    const std::uint8_t count = r.u8();
    if (!r.ok())
        return ParseResult::Truncated;

    for (std::uint32_t i = 0; i < count; ++i) {
        ByteReader e(r.view(kEntrySize));
        if (!r.ok())
            return ParseResult::Truncated;
        if (i >= kMaxPrograms)
            continue;
        ProgramRecord& rec = table.programs[i];
        std::memset(&rec, 0, sizeof rec);
        rec.channel = channel;
        rec.index = i;
        rec.pmtPid = e.u16le();
        rec.pcrPid = e.u16le();
        for (std::size_t k = 0; k < kStreamWords; ++k) {
            const std::uint16_t word = e.u16le();
            const std::uint16_t pid = word & 0x1FFF;
            if (pid == 0)
                break;
            rec.streamTypes[rec.streamCount] = static_cast<std::uint8_t>(word >> 13);
            rec.streamPids[rec.streamCount++] = pid;
        }
        e.seek(4 + 2 * kStreamWords);
        // All its bytes: a name in another DVB table holds a zero byte inside.
        TakeName(e, rec.name, sizeof rec.name, kNameBytes);
        rec.outputSelection = e.u8();
        table.programCount = i + 1;
    }
    bool clamped = count > kMaxPrograms;

    // Program numbers of the first n records; the length byte's top bit is not
    // part of the length, so n stays below 64.
    r.u8();
    ByteReader numbers(r.view(r.u8() & 0x7F));
    if (!r.ok())
        return ParseResult::Truncated;
    const std::size_t numbered = numbers.size() / 2;
    // Numbers, flags and ECM PIDs of programs past the list's count belong to no record.
    const auto listed = [&table](std::size_t k) { return k < table.programCount; };
    for (std::size_t k = 0; k < numbered; ++k) {
        const std::uint16_t number = numbers.u16be();
        if (listed(k))
            table.programs[k].programNumber = number;
    }

    if (channel != 1)
        return Outcome(clamped);

    // Channel 1: per CA system its (CA_system_ID, CA PID) and one
    // {scrambled, ECM PID} triple per numbered program.
    r.u8();
    ByteReader cas(r.view(r.u8()));
    if (!r.ok())
        return ParseResult::Truncated;
    const std::size_t entries = cas.size() / (3 * numbered + 4);
    ca = CaSystemList{};  // no system of an earlier, longer list stays behind
    ca.count = static_cast<std::uint8_t>(std::min(entries, kMaxCaEntries));
    for (std::size_t c = 0; c < entries; ++c) {
        const std::uint16_t systemId = cas.u16be();
        const std::uint16_t caPid = cas.u16be();
        if (c < kMaxCaEntries) {
            ca.caSystemId[c] = systemId;
            ca.caPid[c] = caPid;
        }
        for (std::size_t k = 0; k < numbered; ++k) {
            const std::uint8_t scrambled = cas.u8();
            const std::uint16_t ecmPid = cas.u16be();
            if (!listed(k))
                continue;
            ProgramRecord& rec = table.programs[k];
            // Any non-zero byte marks the program scrambled; the first one
            // listed is kept as it is.
            if (rec.scrambled == 0)
                rec.scrambled = scrambled;
            if (bySystem && c < kMaxEcmPids)
                (*bySystem)[k][c] = scrambled;
            if (ecmPid == 0)
                continue;
            // In its system's place: a zero before it keeps the place of a
            // system that lists none.
            if (c < kMaxEcmPids) {
                rec.ecmPids[c] = ecmPid;
                rec.ecmPidCount = static_cast<std::uint8_t>(c + 1);
            } else {
                clamped = true;
            }
        }
    }
    return Outcome(clamped);
}

int PackProgramTlv(const ProgramRecord& record, std::span<std::uint8_t> out)
{
    return PackProgram(record, out, false, false);
}

int PackProgramTlvCa(const ProgramRecord& record, std::span<std::uint8_t> out)
{
    return PackProgram(record, out, true, false);
}

int PackProgramTlvCa2(const ProgramRecord& record, std::span<std::uint8_t> out)
{
    return PackProgram(record, out, true, true);
}

}  // namespace vek
