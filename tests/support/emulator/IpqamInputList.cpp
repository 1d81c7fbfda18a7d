/*
 * Answers the input list commands of type 0x4F from lists and selection blocks kept per card and
 * output. AddIpqamInputList adds one responder that owns the state; Answer checks the request's
 * header, then reads or changes what is stored under the card and output in bytes 3 and 4. List
 * and Selection fill in the starting values when a key is first used, so no set-up step is needed.
 * Status and rate replies do not depend on the list.
 */
#include "support/emulator/IpqamInputList.h"

#include "core/ByteCursor.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <utility>

namespace vek::test {
namespace {

using Key = std::pair<int, int>;  // card and output
using Entry = std::array<std::uint8_t, 9>;
using SelectBlock = std::array<std::uint8_t, 516>;

constexpr std::uint8_t kInputListType = 0x4F;
constexpr std::uint8_t kEmulatedInputs = 8;

Entry MakeEntry(std::uint32_t address, std::uint32_t port, bool multicast)
{
    Entry e{};
    ByteWriter w(e);
    w.u32be(address);
    w.u32be(port);
    w.u8(multicast ? 1 : 0);
    return e;
}

struct InputListState {
    std::map<Key, std::vector<Entry>> lists;
    std::map<Key, SelectBlock> selections;

    std::vector<Entry>& List(Key key)
    {
        // The two starting entries go in just when the key is new. A list emptied by deletes keeps
        // its key and so stays empty instead of filling up again.
        auto [it, added] = lists.try_emplace(key);
        if (added)
            it->second = {MakeEntry(0xEF010101u, 1234, true), MakeEntry(0xEF010102u, 1235, true)};
        return it->second;
    }
    SelectBlock& Selection(Key key)
    {
        auto [it, added] = selections.try_emplace(key);
        if (added) {
            // Writes the first six bytes, 00 00 00 08 01 01; the other 510 stay zero from the
            // map's value initialization.
            ByteWriter w(it->second);
            w.u32be(kEmulatedInputs);
            w.u8(1);
            w.u8(1);
        }
        return it->second;
    }
};

Bytes EchoThen(const Bytes& request, std::size_t n, std::span<const std::uint8_t> payload)
{
    Bytes out(request.begin(), request.begin() + static_cast<std::ptrdiff_t>(std::min(n, request.size())));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

Bytes EntryStatus(int idx)
{
    ByteBuilder b;
    b.u32be(1);  // IP lock
    b.u32be(1);  // TS lock
    b.u32be(0);  // overflow
    b.u32be(8192);
    b.u32be(kEmulatedValidKbps * static_cast<std::uint32_t>(idx));
    b.u32be(kEmulatedTotalKbps * static_cast<std::uint32_t>(idx));
    b.u32be(120);  // jitter
    return b.take();
}

std::optional<Bytes> Answer(InputListState& s, const Bytes& q)
{
    if (q.size() < 5 || q[0] != 0x47 || q[1] != kInputListType)
        return std::nullopt;
    const Key key{q[3], q[4]};
    // A request without an entry number gets 0, which the checks from 1 up reject.
    const int idx = q.size() > 5 ? q[5] : 0;
    switch (q[2]) {
    case 0x2B: {
        const auto n = static_cast<std::uint8_t>(s.List(key).size());
        return EchoThen(q, 5, std::array<std::uint8_t, 1>{n});
    }
    case 0x2A: {
        const auto& list = s.List(key);
        if (q.size() != 6 || idx < 1 || idx > static_cast<int>(list.size()))
            return std::nullopt;
        return EchoThen(q, 6, list[static_cast<std::size_t>(idx - 1)]);
    }
    case 0x27:
        if (q.size() != 14)
            return std::nullopt;
        s.List(key).push_back(MakeEntry(LoadUInt(&q[5], 4, ByteOrder::BigEndian),
                                        LoadUInt(&q[9], 4, ByteOrder::BigEndian), q[13] != 0));
        return EchoThen(q, 5, {});
    case 0x28: {
        // 22 bytes are the 5 of the header, 8 of old address and port, and 9 of the new entry from
        // byte 13. The multicast flag takes no part in the match, and of several equal entries the
        // first is changed. Without a match the list stays as it is and the echo is the same.
        if (q.size() != 22)
            return std::nullopt;
        auto& list = s.List(key);
        // The entry whose address and port are the old ones.
        const auto it = std::find_if(list.begin(), list.end(),
                                     [&q](const Entry& e) { return std::equal(e.begin(), e.begin() + 8, &q[5]); });
        if (it != list.end())
            std::copy(q.begin() + 13, q.end(), it->begin());
        return EchoThen(q, 5, {});
    }
    case 0x29: {
        auto& list = s.List(key);
        // Erasing moves the later entries down by one number, so after deleting entry 1 the old
        // entry 2 is read as 1.
        if (q.size() == 6 && idx >= 1 && idx <= static_cast<int>(list.size()))
            list.erase(list.begin() + (idx - 1));
        return EchoThen(q, 6, {});
    }
    case 0x2D:
        // The five-byte form reads the card's whole list status elsewhere.
        if (q.size() != 6)
            return std::nullopt;
        return EchoThen(q, 6, EntryStatus(idx));
    case 0x22: {
        ByteBuilder b;
        b.fill(0, 8);
        b.u32be(kEmulatedOutputRate);
        b.fill(0, 20);
        return EchoThen(q, 5, b.take());
    }
    case 0x26:
        return EchoThen(q, 5, s.Selection(key));
    case 0x25:
        // The write replaces the whole block, its leading count included, so it must carry all 516
        // bytes.
        if (q.size() != 5 + std::tuple_size_v<SelectBlock>)
            return std::nullopt;
        std::copy(q.begin() + 5, q.end(), s.Selection(key).begin());
        return EchoThen(q, 5, {});
    default:
        return std::nullopt;
    }
}

}  // namespace

void AddIpqamInputList(UnitProfile& profile)
{
    if (profile.identityType != kInputListType)
        return;
    auto state = std::make_shared<InputListState>();
    profile.responders.push_back([state](const Bytes& request) -> std::optional<std::vector<FakeDevice::Reply>> {
        if (std::optional<Bytes> reply = Answer(*state, request))
            return std::vector<FakeDevice::Reply>{{std::move(*reply), {}, {}}};
        return std::nullopt;
    });
}

}  // namespace vek::test
