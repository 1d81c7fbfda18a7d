#pragma once
// A card's sub-page on its own: a scripted unit, a bare frame that holds its
// address, and the card context the card page would hand over. Silent units
// cost 50 ms per request.
#include "devices/ipqam/CardPagePlugs.h"
#include "devices/ipqam/IpqamDevice.h"
#include "devices/ipqam/IpqamMembers.h"
#include "frames/TfmDev.h"
#include "support/FakeDevice.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vek::test {

// Big-endian words.
inline Bytes Words(std::initializer_list<std::uint32_t> words)
{
    Bytes out;
    for (std::uint32_t w : words)
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<std::uint8_t>(w >> shift));
    return out;
}

inline Bytes Cat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class CardSubPageTest : public ::testing::Test {
protected:
    CardSubPageTest() { frame.SetAddress(dev.ip(), dev.port()); }

    // Requests give up after 50 ms: for units that do not answer.
    void QuickSilence() { device.SetTimeoutCap(50); }

    CardContext Context(int typeCode, int card = 1) const
    {
        return CardContext{.card = card, .member = &IpqamMemberOf(typeCode), .device = &device};
    }

    // The requests received that start with prefix, in order.
    std::vector<Bytes> Requests(const Bytes& prefix) const
    {
        std::vector<Bytes> out;
        for (const auto& r : dev.received())
            if (r.bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), r.bytes.begin()))
                out.push_back(r.bytes);
        return out;
    }

    // The unit's identity with its version word bytes as given.
    void AnswerIdentity(std::uint8_t byte6, std::uint8_t byte7)
    {
        Bytes identity(28, 0);
        identity[4] = 0x4A;
        identity[6] = byte6;
        identity[7] = byte7;
        dev.onPrefix(B({0x47, 0x0F}), FakeDevice::EchoHead(2, identity));
    }

    FakeDevice dev;
    TfmDev frame{nullptr};
    mutable IpqamDevice device{frame};
};

}  // namespace vek::test
