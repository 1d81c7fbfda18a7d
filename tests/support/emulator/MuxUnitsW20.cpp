/*
 * Emulates a unit of type 0x60 by matching the bytes of each request and building the reply from a
 * small state. The profile builder fills that state with the starting items and one PID list, and
 * its responder shares it, so a value written by one request comes back in a later read. Writes
 * are echoed in part as their acknowledgement. A request that fits no pattern yields nullopt.
 */
#include "support/emulator/MuxUnitsW20.h"

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace vek::test {

namespace {

constexpr std::uint8_t kMul12UnitType = 0x60;

Bytes Mul12U32(std::uint32_t v) { return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)}; }

Bytes Mul12Text(const char* text)
{
    Bytes out(16, 0);
    for (std::size_t i = 0; text[i] && i < 15; ++i)
        out[i] = std::uint8_t(text[i]);
    return out;
}

std::vector<FakeDevice::Reply> Mul12One(Bytes bytes) { return {{std::move(bytes), {}, {}}}; }

// What the emulated unit keeps between requests.
struct Mul12State {
    std::map<std::uint16_t, Bytes> items;
    std::uint8_t pidMapping = 1;
    // Per input 1..8: 5-byte items {output, old PID, new PID}, PIDs big-endian.
    std::array<Bytes, 9> pidPass;

    std::optional<std::vector<FakeDevice::Reply>> Answer(const Bytes& r)
    {
        if (r.size() < 4 || r[0] != 0x47)
            return std::nullopt;
        // The monitor request carries 0x10 where the others carry the unit type, so it has to be
        // matched before the type check turns it away.
        if (r[1] == 0x10 && r[2] == 0 && r[3] == 0)
            return Mul12One(Mul12In2OutMonitorReply());
        if (r[1] != kMul12UnitType)
            return std::nullopt;
        if (r[2] == 0x0A && r[3] == 0x00 && r.size() == 4)
            return Mul12One({0x47, kMul12UnitType, 0x0A, 0x00, pidMapping});
        if (r[2] == 0x0A && r[3] == 0x01 && r.size() == 5) {
            pidMapping = r[4];
            return Mul12One(Bytes(r.begin(), r.begin() + 4));
        }
        // The reply is the echo, the number of items and the items. Input 2 starts with one: 47 60
        // 13 02 01, then 03 01 00 02 00, which is output 3, PID 0x0100 to 0x0200. Slot 0 of the
        // array stays unused.
        if (r[2] == 0x13 && r.size() == 4 && r[3] >= 1 && r[3] <= 8) {
            Bytes out(r);
            out.push_back(std::uint8_t(pidPass[r[3]].size() / 5));
            out.insert(out.end(), pidPass[r[3]].begin(), pidPass[r[3]].end());
            return Mul12One(out);
        }
        // The length must fit the count exactly, so two items make 15 bytes. This keeps each list
        // a multiple of 5, on which the count in the read reply rests. A count of 0 clears the
        // list.
        if (r[2] == 0x12 && r.size() >= 5 && r[3] >= 1 && r[3] <= 8 && r.size() == 5 + 5 * std::size_t(r[4])) {
            pidPass[r[3]].assign(r.begin() + 5, r.end());
            return Mul12One(Bytes(r.begin(), r.begin() + 5));
        }
        if (r.size() < 5)
            return std::nullopt;
        // The item number is little-endian in bytes 3 and 4.
        const auto found = items.find(std::uint16_t(r[3] | r[4] << 8));
        if (found == items.end())
            return std::nullopt;
        Bytes& value = found->second;
        if (r[2] == 0x01 && r.size() == 5) {
            Bytes out(r.begin(), r.begin() + 5);
            // Item 1 (38000, 0x9470) reads as the five echoed bytes, 01 00, the length 04 00 and
            // 70 94 00 00.
            out.insert(out.end(), {0x01, 0x00, std::uint8_t(value.size()), std::uint8_t(value.size() >> 8)});
            out.insert(out.end(), value.begin(), value.end());
            return Mul12One(out);
        }
        if (r[2] == 0x02 && r.size() >= 9) {
            // A value is stored only at the item's present size, so an item never grows or
            // shrinks. The acknowledgement is the same when nothing was stored; only a read tells
            // the difference.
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

Bytes Mul12In2OutMonitorReply() { return {0x47, 0x10, 0x03, 0x02, 0x10, 0x00, 0x08, 0x00}; }

UnitProfile Mul12In2OutUnit()
{
    UnitProfile p = HeadEndUnit::Newer(kMul12UnitType);
    auto state = std::make_shared<Mul12State>();
    // Items 5 to 8 have no value and are left out, so a request for them gets nullopt.
    for (std::uint16_t item = 1; item <= 18; ++item)
        if (Bytes value = Mul12In2OutItem(item); !value.empty())
            state->items[item] = value;
    state->pidPass[2] = {0x03, 0x01, 0x00, 0x02, 0x00};
    p.responders.push_back([state](const Bytes& request) { return state->Answer(request); });
    return p;
}

}  // namespace vek::test
