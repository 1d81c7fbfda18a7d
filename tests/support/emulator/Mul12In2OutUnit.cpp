/*
 * Emulates a multiplexer that tests can read and change over its wire protocol. A profile's
 * responder hands requests to Mul12State::Answer, which picks the handler by command byte and
 * length and keeps items, routes, PID lists and edited programs for later requests. The free
 * functions give the starting values, and the state is filled from them when the unit is built.
 * Program lists are put together on demand from the program records and the current route table,
 * so a route write shows in the next list.
 */
#include "support/emulator/Mul12In2OutUnit.h"

#include "core/ProgramListCodecs.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace vek::test {

namespace {

constexpr std::uint8_t kMul12DefaultType = 0x60;

Bytes Mul12U32(std::uint32_t v) { return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)}; }

Bytes Mul12Text(const char* text)
{
    Bytes out(16, 0);
    for (std::size_t i = 0; text[i] && i < 15; ++i)
        out[i] = std::uint8_t(text[i]);
    return out;
}

std::vector<FakeDevice::Reply> Mul12One(Bytes bytes) { return {{std::move(bytes), {}, {}}}; }

constexpr std::size_t kMul12ListChunk = 1000;
constexpr std::size_t kMul12RouteRow = 128;
// 12 rows of 128 make 1536 bytes, which travel as a datagram of 1000 table bytes and one of 536.
constexpr std::size_t kMul12RouteBytes = 12 * kMul12RouteRow;
constexpr std::size_t kMul12RouteFirst = 1000;

}  // namespace

// Needs a request of at least 4 bytes, because its first four open each datagram. The list is
// packed whole before it is split, so a program's description may run across two datagrams.
std::vector<FakeDevice::Reply> Mul12In2OutListReply(const Bytes& request, const std::vector<ProgramRecord>& programs)
{
    Bytes data;
    for (const ProgramRecord& p : programs) {
        std::array<std::uint8_t, ProgramTlv::kMaxSize> tlv{};
        const int n = PackProgramTlvCa2(p, tlv);
        data.insert(data.end(), tlv.begin(), tlv.begin() + std::max(n, 0));
    }
    Bytes head = {request[0], request[1], request[2], request[3], 0, 0, 0, std::uint8_t(programs.size())};
    if (data.size() <= kMul12ListChunk) {
        head.insert(head.end(), data.begin(), data.end());
        return Mul12One(head);
    }
    // Rounds up: 2500 list bytes give 3 datagrams, the last with 500.
    const std::size_t count = (data.size() + kMul12ListChunk - 1) / kMul12ListChunk;
    head[6] = 1;
    std::vector<FakeDevice::Reply> out;
    for (std::size_t k = 0; k < count; ++k) {
        Bytes datagram = head;
        datagram.insert(datagram.end(), {0x01, std::uint8_t(k + 1), std::uint8_t(count)});
        const std::size_t from = k * kMul12ListChunk;
        const std::size_t to = std::min(data.size(), from + kMul12ListChunk);
        datagram.insert(datagram.end(), data.begin() + long(from), data.begin() + long(to));
        out.push_back({std::move(datagram), {}, {}});
    }
    return out;
}

namespace {

// What the emulated unit keeps between requests.
struct Mul12State {
    std::uint8_t unitType = kMul12DefaultType;
    int pidPassInputs = 8;
    std::map<std::uint16_t, Bytes> items;
    std::uint8_t pidMapping = 1;
    // Per input 1..pidPassInputs: 5-byte items {output, old PID, new PID}, PIDs big-endian.
    std::array<Bytes, 13> pidPass;
    Bytes routes = Mul12In2OutRouteTable();
    // Per input 1..12 (index 0 unused): the programs as multiplexed, edits included.
    std::array<std::vector<ProgramRecord>, 13> multiplexed;
    // The first datagram of a route table write, until its second comes.
    Bytes routeWriteFirst;

    // The route always comes from the current table, for the original and the edited list alike.
    // Program 0 of input 12 is at 11 x 128 + 0 = 1408. The input must be 1..12, which Answer
    // checks first.
    std::vector<ProgramRecord> Listed(int input, bool edited) const
    {
        std::vector<ProgramRecord> out;
        for (int i = 0; i < Mul12In2OutProgramCount(input); ++i) {
            ProgramRecord p = edited ? multiplexed[std::size_t(input)][std::size_t(i)] : Mul12In2OutProgram(input, i);
            p.outputSelection = routes[std::size_t(input - 1) * kMul12RouteRow + std::size_t(i)];
            out.push_back(p);
        }
        return out;
    }

    std::vector<FakeDevice::Reply> RouteTableReply() const
    {
        // Both datagrams carry the same head, with the length of the whole table (1536, sent as 06
        // 00, high byte first) and not their own share.
        const Bytes head = {0x47, unitType, 0x04, 0x00, 0x00, 0x00, 0x00, std::uint8_t(kMul12RouteBytes >> 8),
                            std::uint8_t(kMul12RouteBytes)};
        Bytes first = head;
        first.insert(first.end(), routes.begin(), routes.begin() + long(kMul12RouteFirst));
        Bytes second = head;
        second.insert(second.end(), routes.begin() + long(kMul12RouteFirst), routes.end());
        return {{std::move(first), {}, {}}, {std::move(second), {}, {}}};
    }

    // Takes the whole table once both datagrams are there; no reply.
    void WriteRoutes(const Bytes& r)
    {
        // The table length is in bytes 3 and 4 here, high byte first, while the reply to a read
        // has it in bytes 7 and 8.
        const std::size_t total = std::size_t(r[3] << 8 | r[4]);
        if (r.size() == 9 + kMul12RouteFirst && total > kMul12RouteFirst) {
            routeWriteFirst.assign(r.begin() + 9, r.end());
            return;
        }
        // The second part is accepted only if it completes the table exactly: 1000 kept bytes plus
        // a 545-byte datagram less its 9-byte head is 1536. Anything else leaves the routes alone
        // and drops the kept first part, so a write has to start over.
        if (!routeWriteFirst.empty() && routeWriteFirst.size() + r.size() - 9 == total && total == kMul12RouteBytes) {
            routes = routeWriteFirst;
            routes.insert(routes.end(), r.begin() + 9, r.end());
        }
        routeWriteFirst.clear();
    }

    // 47 60 07 ch L 00 index+1 TLV: the program's new description (without
    // the service block, which stays as it was).
    Bytes EditProgram(const Bytes& r)
    {
        const int input = r[3];
        // Byte 7 counts from 1; a 0 becomes -1 and is refused below.
        const int i = r[7] - 1;
        if (input < 1 || input > 12 || i < 0 || i >= Mul12In2OutProgramCount(input))
            return {};
        // The description is wrapped in the head of a one-program list so that the ordinary list
        // parser can read it.
        Bytes list = {0x47, unitType, 0x07, r[3], 0, 0, 0, 1};
        list.insert(list.end(), r.begin() + 8, r.end());
        auto table = std::make_unique<ProgramTable>();
        CaSystemList ca{};
        ParseProgramListC(list, *table, ca);
        if (table->programCount != 1)
            return {};
        ProgramRecord& kept = multiplexed[std::size_t(input)][std::size_t(i)];
        ProgramRecord edited = table->programs[0];
        // Channel and index say which slot this is, so they come from the kept record. The output
        // selection needs no such care, since Listed overwrites it from the routes.
        edited.channel = kept.channel;
        edited.index = kept.index;
        edited.serviceType = kept.serviceType;
        std::memcpy(edited.serviceProvider, kept.serviceProvider, sizeof edited.serviceProvider);
        kept = edited;
        return Bytes(r.begin(), r.begin() + 8);
    }

    // The order of the tests matters: the monitor request has 0x10 where the others have the unit
    // type, so it must come before the type check, and the item commands come last because they
    // read bytes 3 and 4 as an item number.
    std::optional<std::vector<FakeDevice::Reply>> Answer(const Bytes& r)
    {
        if (r.size() < 4 || r[0] != 0x47)
            return std::nullopt;
        if (r[1] == 0x10 && r[2] == 0 && r[3] == 0)
            return Mul12One(Mul12In2OutMonitorReply());
        if (r[1] != unitType)
            return std::nullopt;
        // 0x03 lists an input's programs as they started, 0x08 the multiplexed ones with their
        // edits.
        if ((r[2] == 0x03 && r.size() == 4) || (r[2] == 0x08 && r.size() == 5)) {
            if (r[3] < 1 || r[3] > 12)
                return std::nullopt;
            return Mul12In2OutListReply(r, Listed(r[3], r[2] == 0x08));
        }
        if (r[2] == 0x04 && r.size() == 5)
            return RouteTableReply();
        if (r[2] == 0x05 && r.size() > 9) {
            WriteRoutes(r);
            // An empty list, unlike nullopt, marks the request as handled although there is
            // nothing to send.
            return std::vector<FakeDevice::Reply>{};
        }
        if (r[2] == 0x07 && r.size() > 8) {
            Bytes echo = EditProgram(r);
            if (echo.empty())
                return std::nullopt;
            return Mul12One(echo);
        }
        if (r[2] == 0x0A && r[3] == 0x00 && r.size() == 4)
            return Mul12One({0x47, unitType, 0x0A, 0x00, pidMapping});
        if (r[2] == 0x0A && r[3] == 0x01 && r.size() == 5) {
            pidMapping = r[4];
            return Mul12One(Bytes(r.begin(), r.begin() + 4));
        }
        // The count is in items of 5 bytes. Input 2 starts with one, so its answer ends in 01 03
        // 01 00 02 00.
        if (r[2] == 0x13 && r.size() == 4 && r[3] >= 1 && r[3] <= pidPassInputs) {
            Bytes out(r);
            out.push_back(std::uint8_t(pidPass[r[3]].size() / 5));
            out.insert(out.end(), pidPass[r[3]].begin(), pidPass[r[3]].end());
            return Mul12One(out);
        }
        // The length must match the count in byte 4; a count of 0 empties the list.
        if (r[2] == 0x12 && r.size() >= 5 && r[3] >= 1 && r[3] <= pidPassInputs &&
            r.size() == 5 + 5 * std::size_t(r[4])) {
            pidPass[r[3]].assign(r.begin() + 5, r.end());
            return Mul12One(Bytes(r.begin(), r.begin() + 5));
        }
        if (r.size() < 5)
            return std::nullopt;
        // The item number has its low byte first, unlike the PIDs and the route table length. An
        // item that is not in the map gets no answer.
        const auto found = items.find(std::uint16_t(r[3] | r[4] << 8));
        if (found == items.end())
            return std::nullopt;
        Bytes& value = found->second;
        if (r[2] == 0x01 && r.size() == 5) {
            Bytes out(r.begin(), r.begin() + 5);
            out.insert(out.end(), {0x01, 0x00, std::uint8_t(value.size()), std::uint8_t(value.size() >> 8)});
            out.insert(out.end(), value.begin(), value.end());
            return Mul12One(out);
        }
        if (r[2] == 0x02 && r.size() >= 9) {
            // An item keeps its size for good: a value of another length is not stored, though the
            // head is echoed either way.
            const std::size_t length = std::size_t(r[7] | r[8] << 8);
            // A flag may come with one spare byte behind it.
            if (length == value.size() && r.size() >= 9 + length)
                value.assign(r.begin() + 9, r.begin() + 9 + long(length));
            return Mul12One(Bytes(r.begin(), r.begin() + 9));
        }
        return std::nullopt;
    }
};

}  // namespace

Bytes Mul12In2OutItem(std::uint16_t item)
{
    switch (item) {
    case 1: return Mul12U32(38000);
    case 2: return Mul12U32(24500);
    case 3: return Mul12U32(1);
    case 4: return Mul12U32(2);
    case 9: return {1};
    case 10: return {0};
    case 11: return {1};
    case 12: return {0};
    case 13: return {1};
    case 14: return Mul12Text("239.001.001.001");
    case 15: return Mul12U32(1234);
    case 16: return {0};
    case 17: return Mul12Text("239.001.001.002");
    case 18: return Mul12U32(1235);
    default: return {};
    }
}

int Mul12In2OutProgramCount(int input)
{
    switch (input) {
    case 1: return 3;
    case 2: return 2;
    case 5: return 40;
    case 12: return 128;
    default: return 0;
    }
}

// With i up to 127 the PID ranges stay apart: PMT 0x100..0x17F, first stream 0x200..0x27F, second
// 0x300..0x37F. The PCR PID is that of the first stream.
ProgramRecord Mul12In2OutProgram(int input, int i)
{
    ProgramRecord p{};
    p.channel = std::uint32_t(input);
    p.index = std::uint32_t(i);
    p.pmtPid = std::uint16_t(0x100 + i);
    p.pcrPid = std::uint16_t(0x200 + i);
    p.streamCount = 2;
    p.streamTypes[0] = 0x02;
    p.streamPids[0] = std::uint16_t(0x200 + i);
    p.streamTypes[1] = 0x04;
    p.streamPids[1] = std::uint16_t(0x300 + i);
    std::snprintf(p.name, sizeof p.name, "Prg %d.%d ", input, i + 1);
    p.programNumber = std::uint32_t(i + 1);
    return p;
}

Bytes Mul12In2OutRouteTable()
{
    Bytes routes(kMul12RouteBytes, 0);
    routes[0] = 1;
    routes[1] = 2;
    // Input 12 has row 11, at offset 1408, so this route lies in the second datagram of the table.
    routes[11 * kMul12RouteRow] = 2;
    return routes;
}

Bytes Mul12In2OutMonitorReply() { return {0x47, 0x10, 0x03, 0x02, 0x10, 0x00, 0x08, 0x00}; }

UnitProfile Mul12In2OutUnit() { return Mul12In2OutUnit(kMul12DefaultType, 8); }

UnitProfile Mul12In2OutUnit(std::uint8_t type, int pidPassInputs)
{
    UnitProfile p = HeadEndUnit::Newer(type);
    auto state = std::make_shared<Mul12State>();
    state->unitType = type;
    state->pidPassInputs = pidPassInputs;
    // Items 5 to 8 have no value and are left out of the map, which makes the unit ignore requests
    // for them.
    for (std::uint16_t item = 1; item <= 18; ++item)
        if (Bytes value = Mul12In2OutItem(item); !value.empty())
            state->items[item] = value;
    state->pidPass[2] = {0x03, 0x01, 0x00, 0x02, 0x00};
    // Each input must get as many records as Mul12In2OutProgramCount gives, because Listed and
    // EditProgram index by that count without looking at the vector's size.
    for (int input = 1; input <= 12; ++input)
        for (int i = 0; i < Mul12In2OutProgramCount(input); ++i)
            state->multiplexed[std::size_t(input)].push_back(Mul12In2OutProgram(input, i));
    p.responders.push_back([state](const Bytes& request) { return state->Answer(request); });
    return p;
}

}  // namespace vek::test
