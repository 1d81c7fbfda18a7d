// The fields of the emulated units that the edge profile's byte rule leaves
// small, each given its widest value: an ECM channel id of 1 becomes 12345,
// which a box of four characters cannot show whole, and an output bit rate of
// 38500 kbit/s becomes 100125, whose text with three decimals takes seven.
// Also what the byte rule would leave no valid value at all (a date, NIT
// packets closed by their CRC), programs listed beyond their records, flags
// no check box shows and programs held back beyond their lists.
#include "support/emulator/EveryUnit.h"
#include "support/emulator/FourOutMuxUnits.h"
#include "support/emulator/QamModulatorUnits.h"

namespace vek::test {

namespace {

constexpr std::uint16_t kWidestEcmChannel = 12345;
constexpr std::uint32_t kWidestBitrate = 100125;  // kbit/s
constexpr std::uint32_t kPlainBitrate = 38500;

Bytes Be(std::uint32_t value, std::size_t width)
{
    Bytes out(width);
    for (std::size_t i = 0; i < width; ++i)
        out[width - 1 - i] = static_cast<std::uint8_t>(value >> (8 * i));
    return out;
}

Bytes Le(std::uint32_t value, std::size_t width)
{
    Bytes out = Be(value, width);
    return Bytes(out.rbegin(), out.rend());
}

// The Simulcrypt scrambler of an IP QAM unit's output (47 T 1C card out):
// four channel records of 284 bytes behind the 5-byte echo, ECM channel id
// big-endian at 10; the output bit rate at 1268. The ECMG protocol version
// (3) at 22, a small choice the byte rule keeps, holds 9, which no list
// offers; the EMMG mode at 20 (UDP, 1) holds 2, which no item stands for,
// and channel 1's enable at 21 (on, 1) holds 2, which reads as on.
std::vector<EdgeField> SimulcryptFields(int type)
{
    const Bytes get{0x47, static_cast<std::uint8_t>(type), 0x1C};
    std::vector<EdgeField> fields;
    for (std::uint32_t c = 0; c < 4; ++c) {
        const std::size_t record = 5 + 284 * c;
        fields.push_back({get, 0, record + 10, Be(c + 1, 2), Be(kWidestEcmChannel - c, 2)});
        fields.push_back({get, 0, record + 20, {1}, {2}});
        fields.push_back({get, 0, record + 22, {3}, {9}});
    }
    fields.push_back({get, 0, 5 + 21, {1}, {2}});
    fields.push_back({get, 0, 5 + 1268, Be(kPlainBitrate, 4), Be(kWidestBitrate, 4)});
    return fields;
}

// The scrambler 0x70's block in datagrams of 1000 bytes behind a 6-byte head:
// channel records of 792 bytes, ECM channel id little-endian at 10; the
// output bit rate at 3424.
std::vector<EdgeField> ScramblerFields()
{
    const Bytes get{0x47, 0x70, 0x03};
    const auto at = [&get](std::size_t offset, Bytes plain, Bytes edge) {
        return EdgeField{get, offset / 1000, 6 + offset % 1000, std::move(plain), std::move(edge)};
    };
    return {at(10, Le(1, 2), Le(kWidestEcmChannel, 2)), at(792 + 10, Le(2, 2), Le(kWidestEcmChannel - 1, 2)),
            at(3424, Le(kPlainBitrate, 4), Le(kWidestBitrate, 4))};
}

// The stand-alone scrambler's block behind its 3-byte head: channel records
// at 0, 120, 280 and 400, ECM channel id little-endian at 10; the output bit
// rate at 272. Its ECMG and EMMG ports (at 8 and 14) go to the highest the
// unit takes, 64000, not to 65535: a page that refuses a port past it tells
// and writes nothing, and nothing else of the block would be judged.
std::vector<EdgeField> StandAloneScramblerFields()
{
    constexpr std::uint32_t kHighestPort = 64000;
    const Bytes get{0x47, 0x40, 0x03};
    std::vector<EdgeField> fields;
    const std::size_t records[] = {0, 120, 280, 400};
    for (std::uint32_t n = 1; n <= 4; ++n) {
        const std::size_t at = 3 + records[n - 1];
        fields.push_back({get, 0, at + 8, Le(8000 + n, 2), Le(kHighestPort - n, 2)});
        fields.push_back({get, 0, at + 10, Le(n, 2), Le(kWidestEcmChannel - n, 2)});
        fields.push_back({get, 0, at + 14, Le(n == 1 ? 7001 : 6000 + n, 2), Le(kHighestPort - 4 - n, 2)});
    }
    fields.push_back({get, 0, 3 + 272, Le(kPlainBitrate, 4), Le(kWidestBitrate, 4)});
    return fields;
}

// The ISDB-T remultiplexer's date and time behind the 3-byte echo (second,
// minute, hour, day, 0, month, year - 2000, 0), which the byte rule would
// make no date at all: the latest the unit can hold, 2255-12-31 23:59:59.
std::vector<EdgeField> IsdbDateTimeFields()
{
    return {{{0x47, 0x89, 0x26}, 0, 3, {27, 3, 14, 15, 0, 7, 9, 0}, {59, 59, 23, 31, 0, 12, 255, 0}}};
}

// The single-output multiplexer's channel 1 (47 03 01 and 47 08 01): two
// programs of 36 bytes behind the 4-byte head, their numbers, then per CA
// system its id and EMM PID and per program the scrambled byte and the ECM
// PID, from 84. Its first program lists no ECM PID for the first system and
// the widest for the second, its scrambled bytes 0x80 and 0xFF, which no
// flag gives.
std::vector<EdgeField> SingleOutputMuxFields()
{
    constexpr std::size_t kCa = 84;
    constexpr std::size_t kSystem = 4 + 2 * 3;
    std::vector<EdgeField> fields;
    for (const std::uint8_t command : {0x03, 0x08}) {
        const Bytes list{0x47, command, 0x01};
        fields.push_back({list, 0, kCa + 4, {0x01, 0x05, 0x01}, {0x80, 0x00, 0x00}});
        fields.push_back({list, 0, kCa + kSystem + 4, {0x01, 0x05, 0x02}, {0xFF, 0x1F, 0xFF}});
    }
    return fields;
}

// The HD decoder's Program Select flags (47 78 27 01: count, then a byte a
// program, from 5): program 1 at 2 and program 3 at FF, which no check box
// shows; program 2 stays off.
std::vector<EdgeField> D78SelectFlagFields()
{
    return {{{0x47, 0x78, 0x27, 0x01}, 0, 5, {1, 0, 1}, {2, 0, 0xFF}}};
}

std::vector<EdgeField> FieldsOf(int kind)
{
    switch (kind) {
    case 2: return SingleOutputMuxFields();
    case 0x78: return D78SelectFlagFields();
    case 0x89: return IsdbDateTimeFields();
    case 0x4A: case 0x4D: case 0x4F: case 0x91: return SimulcryptFields(kind);
    case 0x70: return ScramblerFields();
    case 8: return StandAloneScramblerFields();
    default: return {};
    }
}

// Replies whose bytes are coded records the byte rule would break: the
// first-generation QAM modulator's NIT comes as transport stream packets,
// each section closed by its CRC.
std::vector<Bytes> CodedRepliesOf(int kind)
{
    if (kind == 0x03)
        return {{0x47, 0x44, 0x07}, {0x47, 0x44, 0x09}};
    return {};
}

// The four-output multiplexer of kind 11 as every profile has it, but that
// the programs of its input 1 are listed beyond what a record holds: a
// program edit of one, untouched, must be refused. (Kind 15 keeps its
// programs whole, their names filling their fields.)
UnitProfile FourOutMuxListingBeyond()
{
    auto state = FourOutMuxState::Plausible();
    state->FillInput(1, 40);
    state->input1ListedBeyond = true;
    return FourOutMuxUnit(11, state);
}

// The 4-in-1 QAM modulator as every profile has it, but that its inputs hold
// back programs their lists do not show: input 1 (of three programs) holds
// back program 2 and program 7, input 4 lists three indices for its two
// programs.
UnitProfile QamModulatorHoldingBackBeyond()
{
    return QamModulatorUnits::D88(1, {0, 2, 2, 7, 1, 0, 2, 0, 3, 3, 0, 1, 1});
}

}  // namespace

std::vector<UnitProfile> EveryEmulatedUnitAtEdges()
{
    std::vector<UnitProfile> profiles = EveryEmulatedUnit();
    for (UnitProfile& p : profiles) {
        if (p.kind == 11)
            p = FourOutMuxListingBeyond();
        if (p.kind == 0x88)
            p = QamModulatorHoldingBackBeyond();
        p.edges = true;
        p.edgeFlags = true;
        p.edgeFields = FieldsOf(p.kind);
        const std::vector<Bytes> coded = CodedRepliesOf(p.kind);
        p.codedReplies.insert(p.codedReplies.end(), coded.begin(), coded.end());
    }
    return profiles;
}

}  // namespace vek::test
