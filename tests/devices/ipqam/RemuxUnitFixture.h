#pragma once
// A remux page of one card bound to an emulated IPQAM unit, with its captions
// loaded; the unit's remux replies come from the profile addition given.
#include "devices/ipqam/CardPagePlugs.h"
#include "devices/ipqam/IpqamDevice.h"
#include "devices/ipqam/IpqamMembers.h"
#include "frames/TDevMange.h"
#include "frames/TfmDev.h"
#include "support/HeadEndEmulator.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vek::test {

class RemuxUnitFrame : public TfmDev {
public:
    explicit RemuxUnitFrame(int typeCode) : TfmDev(nullptr) { DevType = typeCode; }
};

template <class Page>
class RemuxUnitFixture : public ::testing::Test {
protected:
    using AddReplies = void (*)(UnitProfile&);

    explicit RemuxUnitFixture(AddReplies addReplies) : addReplies_(addReplies) {}
    ~RemuxUnitFixture() override
    {
        page.reset();
        if (unit)
            GetDevMange().Remove(unit->ip(), type);
    }

    void Start(int typeCode, int card = 1)
    {
        page.reset();
        if (unit)
            GetDevMange().Remove(unit->ip(), type);
        type = typeCode;
        UnitProfile profile = HeadEndUnit::Newer(typeCode);
        addReplies_(profile);
        unit = std::make_unique<HeadEndUnit>(profile);
        frame = std::make_unique<RemuxUnitFrame>(typeCode);
        frame->SetAddress(unit->ip(), unit->port());
        device = std::make_unique<IpqamDevice>(*frame);
        // Only requests the unit leaves unanswered wait this long.
        device->SetTimeoutCap(1000);
        CardContext context;
        context.card = card;
        context.member = &IpqamMemberOf(typeCode);
        context.device = device.get();
        page.reset(dynamic_cast<Page*>(CreateRemuxPage(*context.member, nullptr)));
        ASSERT_TRUE(page);
        page->Bind(context);
        page->LoadCaptions();
    }

    // The requests of one command the unit received, in order.
    std::vector<Bytes> Sent(int command) const
    {
        std::vector<Bytes> out;
        for (const auto& r : unit->device().received())
            if (r.bytes.size() >= 3 && r.bytes[0] == 0x47 && r.bytes[1] == type && r.bytes[2] == command)
                out.push_back(r.bytes);
        return out;
    }
    std::size_t SentCount() const { return unit->device().receivedCount(); }
    void Forget() { unit->device().clearReceived(); }

    // A parameter block of 32-bit words (big-endian), then the tail bytes.
    static Bytes BlockOf(std::initializer_list<std::uint32_t> words, std::initializer_list<int> tail = {})
    {
        Bytes block;
        for (std::uint32_t word : words)
            for (int shift = 24; shift >= 0; shift -= 8)
                block.push_back(std::uint8_t(word >> shift));
        for (int b : tail)
            block.push_back(std::uint8_t(b));
        return block;
    }
    // The unit answers the parameter Get of card 1 output 1 with block; the
    // page's Get, then its untouched Set: the block the Set sends.
    Bytes UntouchedParameterSet(const Bytes& block)
    {
        Bytes reply = B({0x47, type, 0x0B, 1, 1});
        reply.insert(reply.end(), block.begin(), block.end());
        unit->AnswerAlso(B({0x47, type, 0x0B, 1, 1}), reply);
        page->btnGetParams->click();
        Forget();
        page->btnSetParams->click();
        const std::vector<Bytes> sets = Sent(0x0F);
        return sets.size() == 1 ? Bytes(sets[0].begin() + 5, sets[0].end()) : Bytes{};
    }

    int type = 0;
    std::unique_ptr<HeadEndUnit> unit;
    std::unique_ptr<RemuxUnitFrame> frame;
    std::unique_ptr<IpqamDevice> device;
    std::unique_ptr<Page> page;

private:
    AddReplies addReplies_;
};

}  // namespace vek::test
