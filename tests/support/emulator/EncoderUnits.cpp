/*
 * Emulates two encoders, 0x71 and 0x73, as profiles put together from a parameter block and small
 * responders. Each responder recognises its own requests by their leading bytes and length, and
 * returns nullopt for the rest. Settings that can be written live behind a shared pointer inside
 * their responder, so a value set by one request is read back by the next, and every new profile
 * starts from the initial values.
 */
#include "support/emulator/EncoderUnits.h"

#include "core/ByteCursor.h"

#include <algorithm>
#include <array>
#include <memory>

namespace vek::test::EncoderUnits {

namespace {

std::vector<FakeDevice::Reply> One(Bytes bytes) { return {{std::move(bytes), {}, {}}}; }

// The request must hold at least n bytes, which the callers have checked.
Bytes Head(const Bytes& request, std::size_t n) { return Bytes(request.begin(), request.begin() + static_cast<std::ptrdiff_t>(n)); }

Bytes Block(bool d73)
{
    Bytes block;
    for (int n = 1; n <= 4; ++n) {
        const Bytes record = ChannelRecord(n, d73);
        block.insert(block.end(), record.begin(), record.end());
    }
    // The 0x71 unit has its output choice and null packet filter at the end of the block; the 0x73
    // unit answers them through requests of their own.
    if (!d73) {
        block.push_back(1);  // ASI output 1
        block.push_back(1);  // null packets filtered
    }
    return block;
}

// A table of 32-bit values that the unit answers behind the get request's
// echo and replaces whole with the set.
UnitResponder Table(std::uint8_t type, std::uint8_t get, std::uint8_t set, std::vector<std::int32_t> initial)
{
    // The lambda's captures are const, so the values sit behind a pointer to stay writable; copies
    // of the responder share them.
    auto values = std::make_shared<std::vector<std::int32_t>>(std::move(initial));
    return [=](const Bytes& request) -> std::optional<std::vector<FakeDevice::Reply>> {
        const Bytes getRequest{0x47, type, get};
        const Bytes setHeader{0x47, type, set};
        if (request == getRequest) {
            ByteBuilder b;
            b.bytes(getRequest.data(), getRequest.size());
            for (std::int32_t v : *values)
                b.u32le(static_cast<std::uint32_t>(v));
            return One(b.take());
        }
        // A set must bring exactly as many values as the table has: eight values need 3 + 32 = 35
        // bytes. Any other length changes nothing.
        if (StartsWith(request, setHeader) && request.size() == 3 + 4 * values->size()) {
            ByteReader r(request.data() + 3, request.size() - 3);
            for (std::int32_t& v : *values)
                v = static_cast<std::int32_t>(r.u32le());
            return One(setHeader);
        }
        return std::nullopt;
    };
}

// The 0x71 unit's gain of one channel: 47 71 08 n reads, 47 71 09 n g writes.
UnitResponder ChannelGains()
{
    auto gains = std::make_shared<std::array<std::int32_t, 4>>(std::array<std::int32_t, 4>{3, 8, 0, 16});
    return [=](const Bytes& request) -> std::optional<std::vector<FakeDevice::Reply>> {
        // The size is tested first, so that byte 3 exists. Channels 1 to 4 become indexes 0 to 3,
        // and anything else is refused before the array is touched.
        if (request.size() < 4 || !StartsWith(request, {0x47, 0x71}) || request[3] < 1 || request[3] > 4)
            return std::nullopt;
        std::int32_t& gain = (*gains)[request[3] - 1u];
        if (request[2] == 0x08 && request.size() == 4) {
            ByteBuilder b;
            b.bytes(request.data(), 4);
            // Reading channel 2 at the start answers 47 71 08 02 followed by 08 00 00 00.
            b.u32le(static_cast<std::uint32_t>(gain));
            return One(b.take());
        }
        if (request[2] == 0x09 && request.size() == 8) {
            gain = static_cast<std::int32_t>(ByteReader(request.data() + 4, 4).u32le());
            return One(Head(request, 4));
        }
        return std::nullopt;
    };
}

// A value of the 0x73 unit: get answers it behind the echo, set keeps it.
UnitResponder Value(std::uint8_t get, std::uint8_t set, Bytes initial)
{
    auto value = std::make_shared<Bytes>(std::move(initial));
    return [=](const Bytes& request) -> std::optional<std::vector<FakeDevice::Reply>> {
        if (request == Bytes{0x47, 0x73, get}) {
            Bytes out = request;
            out.insert(out.end(), value->begin(), value->end());
            return One(out);
        }
        // The initial value fixes the length for good: a one-byte value takes a 4-byte set, the
        // four-byte gain a 7-byte one.
        if (StartsWith(request, {0x47, 0x73, set}) && request.size() == 3 + value->size()) {
            value->assign(request.begin() + 3, request.end());
            return One(Head(request, 3));
        }
        return std::nullopt;
    };
}

// Bitrates in kbit/s: four channels and the total or ASI output.
UnitResponder Bitrates(std::uint8_t type)
{
    return [=](const Bytes& request) -> std::optional<std::vector<FakeDevice::Reply>> {
        if (request != Bytes{0x47, type, 0x03})
            return std::nullopt;
        ByteBuilder b;
        b.bytes(request.data(), 3);
        // The last figure is the sum of the four channels: 3500 + 4000 + 2500 + 6000 = 16000. The
        // figures are constant and do not follow the bitrates written to the block.
        for (std::uint32_t kbps : {3500u, 4000u, 2500u, 6000u, 16000u})
            b.u32le(kbps);
        return One(b.take());
    };
}

}  // namespace

// Makes one 112-byte channel record, with n from 1 to 4. Both units share the layout and differ
// only in two places of four bytes each, so the offsets of all other fields agree. Channel 2
// stands out with another video input and format, so that a mix-up of channels shows.
Bytes ChannelRecord(int n, bool d73)
{
    ByteBuilder b;
    b.u32le(n == 2 ? 2 : 0);     // CVBS, channel 2 YPbPr
    b.u32le(0);                  // RCA
    b.u32le(n == 2 ? 0 : 2);     // 576I (D1 on 0x73), 1080I with YPbPr
    b.u32le(1);                  // PAL
    if (d73) {
        // The program number and two zero bytes take the place of the other unit's 32-bit zero,
        // which keeps the fields behind them in position.
        b.u16le(static_cast<std::uint16_t>(n));  // program number
        b.u16le(0);
    } else {
        b.u32le(0);
    }
    b.u32le(0);                  // CBR
    b.u32le(static_cast<std::uint32_t>(3000 + 500 * n));  // video kbit/s
    b.u32le(2);                  // audio bitrate
    b.u32le(0);                  // 48 kHz
    b.u32le(1);                  // layer 2
    b.u32le(0);                  // stereo
    for (int v : {128, 128, 128, 0})  // brightness, contrast, saturation, hue
        b.u8(static_cast<std::uint8_t>(v));
    b.fixedText("Provider", 21);
    b.fixedText("Channel " + std::to_string(n), 21);
    for (int pid : {0x100 * n, 0x100 * n + 1, 0x100 * n + 2, 0x100 * n + 1})  // PMT, video, audio, PCR
        b.u16le(static_cast<std::uint16_t>(pid));
    b.u16le(1);                  // original network
    b.u16le(static_cast<std::uint16_t>(n));  // transport stream
    b.u16le(static_cast<std::uint16_t>(1234 + n));
    for (int octet : {239, 1, 1, n})  // network order
        b.u8(static_cast<std::uint8_t>(octet));
    // The two units code this switch the opposite way round: on is 0 for 0x73 and 1 for 0x71.
    b.u32le(d73 ? 0 : 1);        // IP output on
    return b.take();
}

UnitProfile D71()
{
    UnitProfile p = HeadEndUnit::Newer(0x71);
    p.blocks.push_back({{0x47, 0x71, 0x01}, {0x47, 0x71, 0x02}, Block(false)});
    // Eight values here and four in the next table; these counts also fix the length that each set
    // request must have.
    p.responders.push_back(Table(0x71, 0x60, 0x61, {1, 8, 2, 9, 0, 5, 1, 10}));
    p.responders.push_back(Table(0x71, 0x62, 0x63, {1, 2, 3, 4}));
    p.responders.push_back(ChannelGains());
    p.responders.push_back(Bitrates(0x71));
    return p;
}

UnitProfile D73()
{
    UnitProfile p = HeadEndUnit::Newer(0x73);
    p.blocks.push_back({{0x47, 0x73, 0x01}, {0x47, 0x73, 0x02}, Block(true)});
    p.responders.push_back(Value(0x04, 0x05, {2}));           // ASI output 2
    p.responders.push_back(Value(0x06, 0x07, {1}));           // null packets filtered
    // The gain is a 32-bit value, low byte first, and there is one for the whole unit, where 0x71
    // keeps one per channel.
    p.responders.push_back(Value(0x08, 0x09, {5, 0, 0, 0}));  // gain 5
    p.responders.push_back(Bitrates(0x73));
    return p;
}

}  // namespace vek::test::EncoderUnits
