/*
 * Builds the profiles of two emulated units whose responders keep their state in a shared object,
 * so a value written by one request is returned by later reads. The 0x49 unit handles its commands
 * in one switch. The 0x72 unit puts its service address and output flags in the profile's blocks,
 * and its responder handles the rates and the twelve output records.
 */
#include "support/emulator/IpGatewayTxUnits.h"

#include "core/ByteCursor.h"

#include <algorithm>
#include <array>
#include <memory>

namespace vek::test {

namespace {

std::vector<FakeDevice::Reply> GwTxOne(Bytes bytes) { return {{std::move(bytes), {}, {}}}; }

struct TsOverIpState {
    Bytes block = TsOverIpBlock();
    std::uint8_t encrypt = 1;
    std::string password = "secret";
};

struct IpGatewayTxState {
    std::array<Bytes, 12> outputs;
};

}  // namespace

Bytes TsOverIpBlock()
{
    ByteBuilder b;
    // The address goes high byte first but the port low byte first, so the 8-byte block starts EF
    // 01 01 31 D2 04.
    b.u32be(0xEF010131);  // 239.1.1.49
    b.u16le(1234);
    b.u8(3);  // IP2ASI + ASI2IP
    b.u8(2);  // UDP
    return b.take();
}

UnitProfile TsOverIpUnit()
{
    UnitProfile p = HeadEndUnit::Newer(0x49);
    p.kind = 14;
    p.identityStatusWord = 0x49;
    auto state = std::make_shared<TsOverIpState>();
    p.responders.push_back([state](const Bytes& r) -> std::optional<std::vector<FakeDevice::Reply>> {
        if (r.size() < 3 || r[0] != 0x47 || r[1] != 0x49)
            return std::nullopt;
        switch (r[2]) {
        case 0x03: {
            if (r.size() != 3)
                return std::nullopt;
            Bytes out(r);
            out.insert(out.end(), state->block.begin(), state->block.end());
            return GwTxOne(out);
        }
        case 0x04:  // kept, never answered
            // A block of another length is dropped, so the stored one keeps its size. Either way
            // the result is an empty reply list, which differs from the nullopt given for an
            // unmatched request.
            if (r.size() == 3 + state->block.size())
                state->block.assign(r.begin() + 3, r.end());
            return std::vector<FakeDevice::Reply>{};
        case 0x05: {
            ByteBuilder b;
            b.bytes(r.data(), 3);
            b.u32be(38000);
            b.u32be(999);
            return GwTxOne(b.take());
        }
        case 0x13: return GwTxOne({0x47, 0x49, 0x13, state->encrypt});
        case 0x14:
            // A request of another length changes nothing but still gets the 3-byte head.
            if (r.size() == 4)
                state->encrypt = r[3];
            return GwTxOne(Bytes(r.begin(), r.begin() + 3));
        case 0x15: {
            Bytes out{0x47, 0x49, 0x15};
            out.insert(out.end(), state->password.begin(), state->password.end());
            // The text is sent with a closing zero and no padding.
            out.push_back(0);
            return GwTxOne(out);
        }
        case 0x16:
            // Three head bytes and a 255-byte field. The text ends at the first zero, or at the
            // end of the field if there is none.
            if (r.size() == 258)
                state->password.assign(r.begin() + 3, std::find(r.begin() + 3, r.end(), std::uint8_t{0}));
            return GwTxOne(Bytes(r.begin(), r.begin() + 3));
        default: return std::nullopt;
        }
    });
    return p;
}

Bytes IpGatewayTxOutput(int n)
{
    ByteBuilder b;
    // Low byte first, unlike the 0x49 unit's address: output 1 is 01 00 02 EF, then port 5001 as
    // 89 13.
    b.u32le(0xEF020000u | static_cast<std::uint32_t>(n));  // 239.2.0.n
    b.u16le(static_cast<std::uint16_t>(5000 + n));
    return b.take();
}

UnitProfile IpGatewayTxUnit()
{
    UnitProfile p = HeadEndUnit::Newer(0x72);
    ByteBuilder service;
    service.u32le(0xC0A80148);  // 192.168.1.72
    service.u32le(0xFFFFFF00);  // 255.255.255.0
    p.blocks.push_back({{0x47, 0x72, 0x0A}, {0x47, 0x72, 0x0B}, service.take()});
    p.blocks.push_back({{0x47, 0x72, 0x0C}, {0x47, 0x72, 0x0D}, {1, 1, 1, 1, 2, 0, 0, 0, 0, 0, 0, 0}});
    auto state = std::make_shared<IpGatewayTxState>();
    for (int n = 1; n <= 12; ++n)
        state->outputs[static_cast<std::size_t>(n - 1)] = IpGatewayTxOutput(n);
    p.responders.push_back([state](const Bytes& r) -> std::optional<std::vector<FakeDevice::Reply>> {
        if (r.size() < 3 || r[0] != 0x47 || r[1] != 0x72)
            return std::nullopt;
        if (r[2] == 0x10) {
            ByteBuilder b;
            b.bytes(r.data(), 3);
            for (std::uint32_t n = 1; n <= 12; ++n)
                b.u32le(n * 1000);
            // The sum of the twelve rates above: 1000 * (1 + ... + 12).
            b.u32le(78000);
            return GwTxOne(b.take());
        }
        // Outputs: 6 bytes read, 6 + 2 spare written.
        if ((r[2] != 0x01 && r[2] != 0x02) || r.size() < 4 || r[3] < 1 || r[3] > 12)
            return std::nullopt;
        // Byte 3 is known to be 1 to 12 here, so the index is in range. The reference lets the
        // write below change the stored record.
        Bytes& output = state->outputs[static_cast<std::size_t>(r[3] - 1)];
        Bytes head(r.begin(), r.begin() + 4);
        if (r[2] == 0x01 && r.size() == 4) {
            head.insert(head.end(), output.begin(), output.end());
            return GwTxOne(head);
        }
        if (r[2] == 0x02 && r.size() == 12) {
            // Keeps bytes 4 to 9 and drops the two spare ones, so a later read still returns 4 + 6
            // bytes.
            output.assign(r.begin() + 4, r.begin() + 10);
            return GwTxOne(head);
        }
        return std::nullopt;
    });
    return p;
}

}  // namespace vek::test
