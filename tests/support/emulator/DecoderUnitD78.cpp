#include "support/emulator/DecoderUnitD78.h"

#include "core/ByteCursor.h"
#include "core/IsdbNitBlock.h"
#include "core/ProgramListCodecs.h"

#include <cstring>
#include <string>

#include <algorithm>
#include <array>
#include <memory>

namespace vek::test::DecoderUnits {

Bytes D78ParamBlock()
{
    ByteBuilder b;
    for (int octet : {192, 168, 1, 20})  // input address, network order
        b.u8(static_cast<std::uint8_t>(octet));
    for (int octet : {239, 1, 2, 4})  // output address
        b.u8(static_cast<std::uint8_t>(octet));
    b.u16le(1234);      // input port
    b.u16le(5000);      // output port
    b.u16le(3);         // program count
    b.u16le(2);         // decoded program
    b.u32le(12500);     // downlink MHz
    b.u32le(11300);     // LNB
    b.u32le(27500);     // DVB-S symbol rate
    b.u32le(474000);    // DVB-C kHz
    b.u8(2);            // 64 QAM
    b.u8(0x17);         // ES mode left channel; card B "Init ...", card A "Init Ok"
    b.u8(0x44);         // TV standard PALBDGHI, resolution 576I
    b.u8(1);            // IP output on
    b.u32le(6875);      // DVB-C symbol rate
    b.u32le(586000);    // DVB-T kHz
    b.u8(1);            // vertical
    b.u8(0);            // 22 kHz off
    b.u8(2);            // 8M
    b.u8(1);            // 8K
    b.u8(1);            // DVB-C tuner
    b.u8(2);            // Tuner(ASI)
    b.u8(97);           // HD
    b.u8(7);            // reset counter
    b.u8(3);            // search counter
    b.u8(1);            // subtitles
    b.u8(20);           // volume
    b.u8(0x21);         // two tracks, the second chosen
    for (int i = 0; i < 32; ++i)  // program 1 card A, 3 card B
        b.u8(i == 0 ? 0x48 : 0x00);
    for (int v : {0x11, 0x22, 0x33, 0x44})  // the unit's own
        b.u8(static_cast<std::uint8_t>(v));
    b.u8(80);           // signal strength
    b.u8(90);           // signal quality
    b.u8(0x55);
    b.u8(0x66);
    return b.take();
}

Bytes D78IsdbOutBlock()
{
    // Partial reception, 1/8, mode 3, 6M; layer A 2/3 QPSK 1 segment, B 3/4
    // 64QAM 12, C unused; RS on; interleave codes 2, 2, 0; the unit's own 3 bytes.
    return {1, 2, 3, 0, 1, 1, 1, 2, 3, 12, 0, 0, 0, 1, 2, 2, 0, 0xDE, 0xAD, 0xBE};
}

Bytes D78TableLayers() { return {0, 1, 255, 2, 0, 0, 0, 0, 0, 0, 0, 0}; }
Bytes D78DescrambleSwitches() { return {0, 1, 0, 0}; }
Bytes D78TableIntervals() { return {5, 10, 10, 50, 50, 0, 0, 0}; }
Bytes D78Identifiers() { return {0x34, 0x12, 0xCD, 0xAB, 0, 0, 0, 0, 0, 0, 0, 0}; }
Bytes D78BissBlock()
{
    return {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7,
            0, 2, 2, 0, 0};
}

Bytes D78OutputSettings()
{
    ByteBuilder b;
    b.u32le(38500);
    b.u32le(0);
    for (int octet : {10, 1, 2, 3})
        b.u8(static_cast<std::uint8_t>(octet));
    return b.take();
}

Bytes D78ProgramEntry(const std::string& name)
{
    ByteBuilder b;
    b.u16le(0x0101);
    b.fixedText(name, 36);
    return b.take();
}

std::vector<FakeDevice::Reply> D78ListFragments(std::uint8_t cmd, const std::vector<Bytes>& entries)
{
    Bytes data;
    for (const Bytes& e : entries)
        data.insert(data.end(), e.begin(), e.end());
    const std::size_t chunk = 1000;
    const std::size_t count = std::max<std::size_t>(1, (data.size() + chunk - 1) / chunk);
    std::vector<FakeDevice::Reply> replies;
    for (std::size_t i = 0; i < count; ++i) {
        Bytes fragment{0x47, 0x78, cmd, 0x01, static_cast<std::uint8_t>(i + 1), static_cast<std::uint8_t>(count)};
        const std::size_t from = i * chunk;
        const std::size_t to = std::min(data.size(), from + chunk);
        fragment.insert(fragment.end(), data.begin() + static_cast<std::ptrdiff_t>(from),
                        data.begin() + static_cast<std::ptrdiff_t>(to));
        replies.push_back({std::move(fragment), {}, {}});
    }
    return replies;
}

Bytes D78InfoReply(const std::vector<std::string>& tracks, const std::string& cardA, const std::string& cardB)
{
    ByteBuilder b;
    b.u8(0x47);
    b.u8(0x78);
    b.u8(0x47);
    b.u8(static_cast<std::uint8_t>(tracks.size()));
    for (const std::string& name : tracks)
        b.fixedText(name, 32);
    b.u8(0);
    b.fixedText(cardA, 32);
    b.fixedText(cardB, 32);
    b.fill(0, 1025 - 65);
    return b.take();
}

namespace {

using Replies = std::optional<std::vector<FakeDevice::Reply>>;

Replies D78One(Bytes bytes) { return std::vector<FakeDevice::Reply>{{std::move(bytes), {}, {}}}; }

// "News", a blank name, "Sports HD", then "Program 4" ... up to count.
std::vector<Bytes> D78Programs(std::size_t count)
{
    std::vector<Bytes> programs{D78ProgramEntry("News"), D78ProgramEntry(""), D78ProgramEntry("Sports HD")};
    while (programs.size() < count)
        programs.push_back(D78ProgramEntry("Program " + std::to_string(programs.size() + 1)));
    return programs;
}

// Program Select: which programs the unit multiplexes, changed one by one.
UnitResponder D78Selection(std::size_t programs)
{
    auto flags = std::make_shared<std::vector<std::uint8_t>>(std::vector<std::uint8_t>{1, 0, 1});
    flags->resize(std::max<std::size_t>(programs, 3), 0);
    return [flags](const Bytes& request) -> Replies {
        if (request == Bytes{0x47, 0x78, 0x37})
            return D78ListFragments(0x37, D78Programs(flags->size()));
        if (request == Bytes{0x47, 0x78, 0x27, 0x01}) {
            Bytes reply{0x47, 0x78, 0x27, 0x01, static_cast<std::uint8_t>(flags->size())};
            reply.insert(reply.end(), flags->begin(), flags->end());
            return D78One(reply);
        }
        if (request.size() == 6 && (request[2] == 0x25 || request[2] == 0x26) && request[0] == 0x47 &&
            request[1] == 0x78) {
            const std::size_t k = request[4];
            if (k >= 1 && k <= flags->size())
                (*flags)[k - 1] = request[2] == 0x25 ? 1 : 0;
            return D78One(Bytes(request.begin(), request.begin() + 4));
        }
        return std::nullopt;
    };
}

// A search steps through its states to 3 and finds the three programs; a
// new search (a parameter block written) starts again.
UnitResponder D78Search()
{
    auto polls = std::make_shared<int>(0);
    return [polls](const Bytes& request) -> Replies {
        if (request.size() > 3 && request[0] == 0x47 && request[1] == 0x78 && request[2] == 0x12) {
            *polls = 0;
            return std::nullopt;
        }
        if (request != Bytes{0x47, 0x78, 0x17})
            return std::nullopt;
        const auto state = static_cast<std::uint8_t>(std::min(++*polls, 3));
        Bytes reply{0x47, 0x78, 0x17, state, 0, 75, 95, 3};
        reply.resize(3 + 15, 0);
        return D78One(reply);
    };
}

UnitResponder D78Lists(std::size_t programs)
{
    return [programs](const Bytes& request) -> Replies {
        if (request == Bytes{0x47, 0x78, 0x13})
            return D78ListFragments(0x13, D78Programs(programs));
        if (request == Bytes{0x47, 0x78, 0x47})
            return D78One(D78InfoReply({"English", "Deutsch"}, "Conax", "Irdeto"));
        if (request == Bytes{0x47, 0x78, 0x21, 0x01})
            return D78One(request);
        return std::nullopt;
    };
}

// The PID pass list of input 1: {output, old PID, new PID}, PIDs big-endian.
UnitResponder D78PidPass()
{
    auto list = std::make_shared<Bytes>(D78PidPassList());
    return [list](const Bytes& request) -> Replies {
        if (request == Bytes{0x47, 0x78, 0x4B, 0x01}) {
            Bytes reply = request;
            reply.insert(reply.end(), list->begin(), list->end());
            return D78One(reply);
        }
        if (request.size() >= 5 && request[0] == 0x47 && request[1] == 0x78 && request[2] == 0x4A && request[3] == 0x01 &&
            request.size() == 5 + 5 * std::size_t{request[4]}) {
            list->assign(request.begin() + 4, request.end());
            return D78One(Bytes(request.begin(), request.begin() + 5));
        }
        return std::nullopt;
    };
}

// The ISDB PID pass table, one 8-byte item per index: a read past the end
// gives the 8-byte header alone; the opening write (index 0xFFFFFFFF) empties it.
UnitResponder D78IsdbPidPass()
{
    auto items = std::make_shared<std::vector<Bytes>>(D78IsdbPidPassItems());
    return [items](const Bytes& request) -> Replies {
        if (request.size() < 8 || request[0] != 0x47 || request[1] != 0x78 || request[2] != 0x58)
            return std::nullopt;
        const std::uint32_t index = std::uint32_t(request[4]) | std::uint32_t(request[5]) << 8 |
                                    std::uint32_t(request[6]) << 16 | std::uint32_t(request[7]) << 24;
        Bytes reply(request.begin(), request.begin() + 8);
        if (request[3] == 0x00) {
            if (index < items->size())
                reply.insert(reply.end(), (*items)[index].begin(), (*items)[index].end());
            return D78One(reply);
        }
        if (index == 0xFFFFFFFFu && request.size() == 8)
            items->clear();
        else if (request.size() == 16 && index == items->size())
            items->emplace_back(request.begin() + 8, request.end());
        else
            return std::nullopt;
        return D78One(reply);
    };
}

// The ISDB NIT block in 200-byte pieces: a read gives what the block holds
// from the offset on (past its end the header alone); a write fills it.
UnitResponder D78IsdbNit()
{
    auto block = std::make_shared<Bytes>(D78NitBlock());
    return [block](const Bytes& r) -> Replies {
        if (r.size() < 12 || r[0] != 0x47 || r[1] != 0x78 || (r[2] != 0x5A && r[2] != 0x5B) || r[3] != 0)
            return std::nullopt;
        const auto le32 = [&r](std::size_t at) {
            return std::size_t(r[at]) | std::size_t(r[at + 1]) << 8 | std::size_t(r[at + 2]) << 16 |
                   std::size_t(r[at + 3]) << 24;
        };
        const std::size_t offset = le32(4);
        const std::size_t length = le32(8);
        Bytes reply(r.begin(), r.begin() + 12);
        if (r[2] == 0x5A) {
            for (std::size_t k = offset; k < offset + length && k < block->size(); ++k)
                reply.push_back((*block)[k]);
            return D78One(reply);
        }
        if (r.size() != 12 + length || offset + length > block->size())
            return std::nullopt;
        std::copy(r.begin() + 12, r.end(), block->begin() + std::ptrdiff_t(offset));
        return D78One(reply);
    };
}

// The programs of the ISDB output's input: each in no layer (0) or in layer
// 1..3. Input lists mark a placed program by its scrambled byte, and the
// output's layer lists hold the placed ones, marked the same way. A removal
// names the program by its input position.
struct D78IsdbProgram {
    std::string name;
    std::uint16_t number;
    std::uint8_t layer;
};

Bytes D78IsdbList(Bytes head, const std::vector<const D78IsdbProgram*>& programs)
{
    head.push_back(static_cast<std::uint8_t>(programs.size()));
    for (const D78IsdbProgram* p : programs) {
        ProgramRecord r{};
        std::strncpy(r.name, p->name.c_str(), kMaxNameChars);
        r.programNumber = p->number;
        r.pmtPid = static_cast<std::uint16_t>(0x100 + p->number);
        r.pcrPid = static_cast<std::uint16_t>(0x200 + p->number);
        r.streamCount = 1;
        r.streamTypes[0] = 0x1B;
        r.streamPids[0] = static_cast<std::uint16_t>(0x300 + p->number);
        r.scrambled = p->layer != 0 ? 1 : 0;
        std::array<std::uint8_t, ProgramTlv::kMaxSize> tlv{};
        const int n = PackProgramTlvCa2(r, tlv);
        head.insert(head.end(), tlv.begin(), tlv.begin() + std::max(n, 0));
    }
    head.insert(head.end(), {ProgramTlv::kCaList, 0x00});
    return head;
}

UnitResponder D78IsdbMul()
{
    auto programs = std::make_shared<std::vector<D78IsdbProgram>>(
        std::vector<D78IsdbProgram>{{"NEWS", 1, 1}, {"MOVIE", 2, 0}, {"SPORT", 3, 2}});
    return [programs](const Bytes& r) -> Replies {
        if (r.size() < 4 || r[0] != 0x47 || r[1] != 0x78)
            return std::nullopt;
        const auto echo = [&r] { return D78One(Bytes(r.begin(), r.begin() + 4)); };
        switch (r[2]) {
        case 0x52: {  // 52 in: the input's whole list, 8-byte head, count in byte 7
            if (r.size() != 4 || r[3] != 1)
                return std::nullopt;
            std::vector<const D78IsdbProgram*> all;
            for (const D78IsdbProgram& p : *programs)
                all.push_back(&p);
            return D78One(D78IsdbList({0x47, 0x78, 0x52, 0x01, 0, 0, 0}, all));
        }
        case 0x51: {  // 51 01 layer: the list from byte 5, count in byte 8
            if (r.size() != 5 || r[3] != 1 || r[4] < 1 || r[4] > 3)
                return std::nullopt;
            std::vector<const D78IsdbProgram*> placed;
            for (const D78IsdbProgram& p : *programs)
                if (p.layer == r[4])
                    placed.push_back(&p);
            return D78One(D78IsdbList({0x47, 0x78, 0x51, 0x01, r[4], 0, 0, 0}, placed));
        }
        case 0x4E:  // 4E in: parse the input
            return r.size() == 4 ? D78One({0x47, 0x78, 0x4E, r[3], 0x00}) : std::nullopt;
        case 0x4F:  // 4F in position 01 layer
            if (r.size() != 7 || r[4] < 1 || std::size_t{r[4]} > programs->size() || r[6] < 1 || r[6] > 3)
                return std::nullopt;
            (*programs)[r[4] - 1].layer = r[6];
            return echo();
        case 0x57:  // 57 in position output
            if (r.size() != 6 || r[4] < 1 || std::size_t{r[4]} > programs->size())
                return std::nullopt;
            (*programs)[r[4] - 1].layer = 0;
            return echo();
        case 0x50:  // a program's new identity: taken, not kept
            return r.size() > 10 ? echo() : std::nullopt;
        default:
            return std::nullopt;
        }
    };
}

}  // namespace

Bytes D78NitBlock()
{
    IsdbNitBlock block;
    block.enabled = true;
    block.version = 2;
    block.networkId = 0x1234;
    block.networkName = "ISDB";
    IsdbNitTsEntry ts;
    ts.transportStreamId = 0xABCD;
    ts.originalNetworkId = 0x1234;
    std::strncpy(ts.tsName, "HD", sizeof ts.tsName);
    ts.keyId = 1;
    ts.transmissionTypeInfo = 15;
    ts.xyCount = 2;
    ts.xy[0] = 3;
    ts.xy[1] = static_cast<std::int16_t>(40000);
    block.entries = {ts};
    return *EncodeIsdbNitBlock(block);
}

std::vector<Bytes> D78IsdbPidPassItems()
{
    return {{0, 0, 0, 0, 0x00, 0x01, 0x00, 0x01}, {1, 1, 1, 0, 0x00, 0x02, 0x10, 0x02}};
}

Bytes D78PidPassList() { return {3, 1, 0x01, 0x00, 0x01, 0x00, 3, 0x02, 0x00, 0x02, 0x10, 4, 0x03, 0x00, 0x03, 0x00}; }

UnitProfile D78(std::size_t programs)
{
    UnitProfile p = HeadEndUnit::Newer(0x78);
    p.responders.push_back(D78Lists(programs));
    p.responders.push_back(D78Selection(programs));
    p.responders.push_back(D78Search());
    p.responders.push_back(D78PidPass());
    p.responders.push_back(D78IsdbPidPass());
    p.responders.push_back(D78IsdbNit());
    p.responders.push_back(D78IsdbMul());
    p.blocks.push_back({{0x47, 0x78, 0x11}, {0x47, 0x78, 0x12}, D78ParamBlock()});
    p.blocks.push_back({{0x47, 0x78, 0x4C}, {0x47, 0x78, 0x4D}, D78IsdbOutBlock()});
    p.blocks.push_back({{0x47, 0x78, 0x1A}, {0x47, 0x78, 0x1B}, D78OutputSettings()});
    p.blocks.push_back({{0x47, 0x78, 0x53, 0x01}, {0x47, 0x78, 0x54, 0x01}, D78TableLayers()});
    p.blocks.push_back({{0x47, 0x78, 0x90}, {0x47, 0x78, 0x91}, D78DescrambleSwitches()});
    p.blocks.push_back({{0x47, 0x78, 0x55, 0x01}, {0x47, 0x78, 0x56, 0x01}, D78TableIntervals()});
    p.blocks.push_back({{0x47, 0x78, 0x5C}, {0x47, 0x78, 0x5D}, D78Identifiers()});
    p.blocks.push_back({{0x47, 0x78, 0x48}, {0x47, 0x78, 0x49}, D78BissBlock()});
    return p;
}

}  // namespace vek::test::DecoderUnits
