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

    int type = 0;
    std::unique_ptr<HeadEndUnit> unit;
    std::unique_ptr<RemuxUnitFrame> frame;
    std::unique_ptr<IpqamDevice> device;
    std::unique_ptr<Page> page;

private:
    AddReplies addReplies_;
};

}  // namespace vek::test
