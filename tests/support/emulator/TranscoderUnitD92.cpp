#include "support/emulator/TranscoderUnitD92.h"

#include "core/ByteCursor.h"

#include <algorithm>
#include <memory>

namespace vek::test::TranscoderUnits {

Bytes D92ParamBlock()
{
    ByteBuilder b;
    for (int octet : {192, 168, 1, 10})  // input address, network order
        b.u8(static_cast<std::uint8_t>(octet));
    for (int octet : {239, 1, 2, 3})  // output address
        b.u8(static_cast<std::uint8_t>(octet));
    b.u16le(1234);      // input port
    b.u16le(5000);      // output port
    b.u16le(12);        // programs found
    b.u16le(3);         // selected program
    b.u32le(12500);     // downlink MHz
    b.u32le(11300);     // LNB
    b.u32le(27500);     // DVB-S symbol rate
    b.u32le(474000);    // DVB-C kHz
    b.u8(2);            // 64 QAM
    b.u8(0x5A);         // the unit's own
    b.u8(4);            // 576I
    b.u8(1);            // IP output on
    b.u32le(6875);      // DVB-C symbol rate
    b.u32le(586000);    // DVB-T kHz
    b.u8(1);            // horizontal
    b.u8(0);            // 22 kHz off
    b.u8(2);            // 8M
    b.u8(1);            // 8K
    b.u8(0);            // DVB-S/S2 tuner
    b.u8(2);            // Tuner(ASI)
    b.u8(97);           // HD
    b.u8(7);            // reset counter
    b.u8(3);            // search counter
    b.u8(0);            // no subtitles
    b.u8(20);           // volume
    b.u8(5);            // audio track
    for (int i = 0; i < 32; ++i)  // cards: program 1 card A, 2 card B
        b.u8(i == 0 ? 0x60 : 0x00);
    for (int v : {0x11, 0x22, 0x33, 0x44})  // the unit's own
        b.u8(static_cast<std::uint8_t>(v));
    b.u8(80);           // signal strength
    b.u8(100);          // signal quality: locked
    b.u8(0x55);
    b.u8(0x66);
    return b.take();
}

Bytes D92StreamBlock()
{
    ByteBuilder b;
    b.u32le(8000);      // video kbit/s
    for (int pid : {0x100, 0x101, 0x102, 0x101, 0x1, 0x2A})  // PMT, video, audio, PCR, network, TS
        b.u16le(static_cast<std::uint16_t>(pid));
    b.u16le(301);       // program number
    b.u8(1);            // VBR
    b.u8(2);            // 128 Kbps
    b.u8(0);            // 48 KHz
    b.u8(0x77);         // the unit's own
    b.fixedText("Provider", 20);
    b.u8(0x42);         // the unit's own
    b.fixedText("Transcoded One", 20);
    return b.take();
}

Bytes D92ProgramEntry(const std::string& name, bool scrambled)
{
    ByteBuilder b;
    b.u16le(0);
    b.fixedText(name, 32);
    b.u8(scrambled ? 1 : 0);
    b.fill(0, 3);
    return b.take();
}

std::vector<FakeDevice::Reply> D92ListFragments(const std::vector<Bytes>& entries, std::uint8_t type)
{
    Bytes data;
    for (const Bytes& e : entries)
        data.insert(data.end(), e.begin(), e.end());
    const std::size_t chunk = 1000;
    const std::size_t count = std::max<std::size_t>(1, (data.size() + chunk - 1) / chunk);
    std::vector<FakeDevice::Reply> replies;
    for (std::size_t i = 0; i < count; ++i) {
        Bytes fragment{0x47, type, 0x13, 0x01, static_cast<std::uint8_t>(i + 1), static_cast<std::uint8_t>(count)};
        const std::size_t from = i * chunk;
        const std::size_t to = std::min(data.size(), from + chunk);
        fragment.insert(fragment.end(), data.begin() + static_cast<std::ptrdiff_t>(from),
                        data.begin() + static_cast<std::ptrdiff_t>(to));
        replies.push_back({std::move(fragment), {}, {}});
    }
    return replies;
}

namespace {

// The list of the input: three programs, the second without a name.
UnitResponder D92ProgramList()
{
    return [](const Bytes& request) -> std::optional<std::vector<FakeDevice::Reply>> {
        if (request != Bytes{0x47, 0x92, 0x13})
            return std::nullopt;
        return D92ListFragments(
            {D92ProgramEntry("News", false), D92ProgramEntry("", true), D92ProgramEntry("Sports HD", true)});
    };
}

// A search steps through its states, then reports 12 programs found.
UnitResponder D92SearchStatus()
{
    auto polls = std::make_shared<int>(0);
    return [=](const Bytes& request) -> std::optional<std::vector<FakeDevice::Reply>> {
        if (request != Bytes{0x47, 0x92, 0x17})
            return std::nullopt;
        const std::uint8_t state = static_cast<std::uint8_t>(std::min(++*polls, 3));
        Bytes reply{0x47, 0x92, 0x17, state, 0, 75, 100, 12};
        reply.resize(3 + 15, 0);
        return std::vector<FakeDevice::Reply>{{reply, {}, {}}};
    };
}

}  // namespace

UnitProfile D92()
{
    UnitProfile p = HeadEndUnit::Newer(0x92);
    p.responders.push_back(D92ProgramList());
    p.responders.push_back(D92SearchStatus());
    p.blocks.push_back({{0x47, 0x92, 0x11}, {0x47, 0x92, 0x12}, D92ParamBlock()});
    p.blocks.push_back({{0x47, 0x92, 0x18}, {0x47, 0x92, 0x19}, D92StreamBlock()});
    return p;
}

}  // namespace vek::test::TranscoderUnits
