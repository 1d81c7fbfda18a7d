/*
 * Builds two emulated encoder units, types 0x66 and 0x87, out of shared parts. Their parameter
 * blocks join four channel records and a common tail, while small responders answer the other
 * commands: byte strings that can be read and replaced, a fixed output rate, and a multiplexer
 * with a switch table and program names. Each responder holds its state behind a shared pointer,
 * so a write is seen by later reads and each newly built profile starts afresh.
 */
#include "support/emulator/MuxEncoderUnits.h"

#include "core/ByteCursor.h"
#include "core/ProgramListCodecs.h"

#include <cstring>

#include <memory>
#include <string>

namespace vek::test::MuxEncoderUnits {

namespace {

std::vector<FakeDevice::Reply> OneReply(Bytes bytes) { return {{std::move(bytes), {}, {}}}; }

// Bytes the unit answers behind the echo of get and replaces with set.
UnitResponder KeptBytes(std::uint8_t type, std::uint8_t get, std::uint8_t set, Bytes initial)
{
    // The lambda captures the pointer by value, so copies of the responder still work on the same
    // bytes.
    auto value = std::make_shared<Bytes>(std::move(initial));
    return [=](const Bytes& request) -> std::optional<std::vector<FakeDevice::Reply>> {
        if (request == Bytes{0x47, type, get}) {
            Bytes out = request;
            out.insert(out.end(), value->begin(), value->end());
            return OneReply(out);
        }
        // Only a value of the current length is taken, so the initial bytes fix the size for good;
        // a one-byte value needs a request of exactly 4 bytes.
        if (StartsWith(request, {0x47, type, set}) && request.size() == 3 + value->size()) {
            value->assign(request.begin() + 3, request.end());
            return OneReply(Bytes(request.begin(), request.begin() + 3));
        }
        return std::nullopt;
    };
}

// Two programs out at 4700 packets per second (7068 kbit/s).
UnitResponder OutputRate(std::uint8_t type)
{
    return [=](const Bytes& request) -> std::optional<std::vector<FakeDevice::Reply>> {
        if (request != Bytes{0x47, type, 0x03})
            return std::nullopt;
        // The rate is sent high byte first: 0x125C is 4700 packets, and 4700 x 188 x 8 is 7068800
        // bit/s.
        return OneReply({0x47, type, 0x03, 2, 0x12, 0x5C});
    };
}

}  // namespace

// Answers the commands given in cmds for five channels of two programs each. The table has 32
// bytes per channel, of which the lists use the first two; a byte other than 0 selects the program
// for output.
UnitResponder Multiplexing(std::uint8_t type, MultiplexCommands cmds)
{
    constexpr int kMuxChannels = 5;
    constexpr int kPrograms = 2;
    constexpr std::size_t kStride = 32;
    struct State {
        Bytes table = Bytes(kMuxChannels * kStride, 0);
        std::vector<std::string> names;
    };
    auto state = std::make_shared<State>();
    // The names lie channel after channel, so "Enc3-2" is at (3 - 1) x 2 + 1 = 5.
    for (int ch = 1; ch <= kMuxChannels; ++ch)
        for (int i = 0; i < kPrograms; ++i)
            state->names.push_back("Enc" + std::to_string(ch) + "-" + std::to_string(i + 1));
    // Builds a list reply: four echoed bytes, zeros up to byte 6, the count in byte 7, then the
    // packed programs. The count is filled in last because selectedOnly may skip some.
    auto list = [state](const Bytes& request, int ch, bool selectedOnly) {
        Bytes out(request.begin(), request.begin() + 4);
        out.resize(8, 0);
        std::uint8_t count = 0;
        for (int i = 0; i < kPrograms; ++i) {
            const bool selected = state->table[static_cast<std::size_t>(ch - 1) * kStride + i] != 0;
            if (selectedOnly && !selected)
                continue;
            ProgramRecord r{};
            r.channel = static_cast<std::uint32_t>(ch);
            r.index = static_cast<std::uint32_t>(i);
            // Channel 2, program index 1 gets PMT PID 0x210, PCR and stream PID 0x211 and program
            // number 21, so no two programs share a value.
            r.pmtPid = static_cast<std::uint16_t>(0x100 * ch + 0x10 * i);
            r.pcrPid = static_cast<std::uint16_t>(r.pmtPid + 1);
            r.streamCount = 1;
            r.streamTypes[0] = 0x1B;
            r.streamPids[0] = r.pcrPid;
            r.programNumber = static_cast<std::uint32_t>(10 * ch + i);
            r.outputSelection = selected ? 1 : 0;
            std::strncpy(r.name, state->names[static_cast<std::size_t>((ch - 1) * kPrograms + i)].c_str(),
                         sizeof r.name - 1);
            Bytes tlv(1024, 0);
            const int n = PackProgramTlv(r, tlv);
            out.insert(out.end(), tlv.begin(), tlv.begin() + std::max(n, 0));
            ++count;
        }
        out[7] = count;
        return out;
    };
    return [=](const Bytes& request) -> std::optional<std::vector<FakeDevice::Reply>> {
        if (request.size() < 3 || request[0] != 0x47 || request[1] != type)
            return std::nullopt;
        const std::uint8_t cmd = request[2];
        const int ch = request.size() >= 4 ? request[3] : 0;
        if (cmd == cmds.readSwitch && request.size() == 5) {
            // 0xA0 equals the table's 160 bytes (5 x 32); it is written out here and has to follow
            // a change of kMuxChannels or kStride.
            Bytes out = {0x47, type, cmds.readSwitch, 0x02, 0x00, 0x01, 0x00, 0xA0, 0x00};
            out.insert(out.end(), state->table.begin(), state->table.end());
            return OneReply(out);
        }
        if (cmd == cmds.writeSwitch && request.size() == 9 + state->table.size()) {
            std::copy(request.begin() + 9, request.end(), state->table.begin());
            return OneReply(Bytes(request.begin(), request.begin() + 3));
        }
        // Comes after the two switch commands, which concern the whole table and would be refused
        // if their byte 3 were taken for a channel.
        if (ch < 1 || ch > kMuxChannels)
            return std::nullopt;
        if (cmd == cmds.readInput && request.size() == 4)
            return OneReply(list(request, ch, false));
        // A 0 in byte 4 asks for the list of selected programs; any other value is just
        // acknowledged with four bytes.
        if (cmd == cmds.output && request.size() == 5)
            return OneReply(request[4] == 0 ? list(request, ch, true) : Bytes(request.begin(), request.begin() + 4));
        if (cmd == cmds.sendProgram && request.size() > 8) {
            auto parsed = std::make_unique<ProgramTable>();
            Bytes asList(request.begin(), request.begin() + 8);
            // The parser takes byte 7 as the number of programs, whereas the request has a
            // position there, so the copy gets a 1.
            asList[7] = 1;
            asList.insert(asList.end(), request.begin() + 8, request.end());
            ParseProgramListA(asList, *parsed);
            // Byte 7 counts the programs of the channel's output list from 1.
            int position = request[7];
            // Counts down over the selected programs only: with just the second one selected,
            // position 1 renames that one. A position of 0 or past the last selected program
            // changes nothing, and neither does a description that fails to parse as one program,
            // yet the request is still acknowledged.
            for (int i = 0; i < kPrograms && parsed->programCount == 1; ++i)
                if (state->table[static_cast<std::size_t>(ch - 1) * kStride + i] != 0 && --position == 0)
                    state->names[static_cast<std::size_t>((ch - 1) * kPrograms + i)] = parsed->programs[0].name;
            return OneReply(Bytes(request.begin(), request.begin() + 3));
        }
        return std::nullopt;
    };
}

// Both variants give 104 bytes, since they differ only in the values of the first four words. Most
// fields depend on n, so that a mix-up of channels shows; channel 1, for instance, has a bit rate
// of 3500 and channel 4 one of 5000.
Bytes ChannelRecord(int n, bool hdmi)
{
    ByteBuilder b;
    if (hdmi) {
        b.u32le(4);              // HDMI
        b.u32le(0);              // RCA
        b.u32le(n % 2 == 0 ? 1 : 0);  // 720P on even channels, else 1080I
        b.u32le(1);              // 60Hz
    } else {
        b.u32le(n == 2 ? 3 : 0);  // CVBS, channel 2 SDI
        b.u32le(0);               // RCA
        b.u32le(static_cast<std::uint32_t>(n));  // resolution (1080I on channel 1)
        b.u32le(1);               // PAL
    }
    b.u8(static_cast<std::uint8_t>(4 + n));  // audio gain
    b.u8(0x5A);                  // the unit's own
    b.u16le(static_cast<std::uint16_t>(n));  // program number
    b.u32le(n == 3 ? 1 : 0);     // CBR, channel 3 VBR
    b.u32le(static_cast<std::uint32_t>(3000 + 500 * n));
    b.u32le(2);                  // 128 Kbps
    b.u32le(0);                  // 48 KHz
    b.u32le(1);                  // layer2
    b.u32le(0);                  // stereo
    // The -1 of channel 4 goes out as 0xFF, a signed byte.
    for (int v : {128, 120, 110, n == 4 ? -1 : 0})
        b.u8(static_cast<std::uint8_t>(v));
    b.fixedText("Provider", 21);
    b.fixedText("Channel " + std::to_string(n), 21);
    // The PCR PID repeats the video PID: channel 2 has 0x200, 0x201, 0x202 and 0x201.
    for (int pid : {0x100 * n, 0x100 * n + 1, 0x100 * n + 2, 0x100 * n + 1})  // PMT, video, audio, PCR
        b.u16le(static_cast<std::uint16_t>(pid));
    b.u8(0xC3);                  // the unit's own
    b.u8(0x3C);
    b.u32le(n == 4 ? 0 : 1);     // multiplexed
    return b.take();
}

namespace {

// Returns the builder and not its bytes, so that the callers can append their tail after the 4 x
// 104 = 416 bytes.
ByteBuilder Channels(bool hdmi)
{
    ByteBuilder b;
    for (int n = 1; n <= 4; ++n) {
        const Bytes record = ChannelRecord(n, hdmi);
        b.bytes(record.data(), record.size());
    }
    return b;
}

// Adds 19 bytes. The IP output and SDT flags are inverted: 0 means on.
void CommonFields(ByteBuilder& b)
{
    b.u32le(38000);              // output kbit/s
    b.u32le(0);                  // IP output on
    for (int octet : {239, 2, 3, 4})  // network order
        b.u8(static_cast<std::uint8_t>(octet));
    b.u16le(40000);              // port
    b.u16le(0x1F);               // original network
    b.u16le(0x2A);               // transport stream
    b.u8(0);                     // SDT inserted
}

}  // namespace

// 416 channel bytes, 19 common ones, one fixed byte and four words make 452.
Bytes D66Block()
{
    ByteBuilder b = Channels(false);
    CommonFields(b);
    b.u8(0x77);                  // the unit's own
    for (std::uint32_t res : {1u, 2u, 6u, 13u})
        b.u32le(res);
    return b.take();
}

UnitProfile D66()
{
    UnitProfile p = HeadEndUnit::Newer(0x66);
    p.identityVersion = 0x2001;
    p.blocks.push_back({{0x47, 0x66, 0x01}, {0x47, 0x66, 0x02}, D66Block()});
    ByteBuilder table;
    // Eight words give a value of 32 bytes, so a write with 0x61 must be 35 bytes long.
    for (std::uint32_t v : {1u, 8u, 2u, 9u, 0u, 5u, 1u, 10u})
        table.u32le(v);
    p.responders.push_back(KeptBytes(0x66, 0x60, 0x61, table.take()));
    p.responders.push_back(KeptBytes(0x66, 0x08, 0x09, {64}));
    p.responders.push_back(OutputRate(0x66));
    p.responders.push_back(Multiplexing(0x66));
    return p;
}

Bytes D87Block()
{
    ByteBuilder b = Channels(true);
    CommonFields(b);
    return b.take();
}

// Unlike D66, this unit has no value behind 0x60 and 0x61, and its block ends with the common
// fields, at 435 bytes.
UnitProfile D87()
{
    UnitProfile p = HeadEndUnit::Newer(0x87);
    p.blocks.push_back({{0x47, 0x87, 0x01}, {0x47, 0x87, 0x02}, D87Block()});
    p.responders.push_back(KeptBytes(0x87, 0x08, 0x09, {32}));
    p.responders.push_back(OutputRate(0x87));
    p.responders.push_back(Multiplexing(0x87));
    return p;
}

}  // namespace vek::test::MuxEncoderUnits
