#pragma once
// A remux page of one card, bound to an emulated IPQAM unit that keeps its
// program lists, parameters and PID pass entries, with its captions loaded.
#include "devices/ipqam/CardPagePlugs.h"
#include "devices/ipqam/IpqamDevice.h"
#include "devices/ipqam/IpqamMembers.h"
#include "devices/ipqam/IpqamRemuxPage.h"
#include "frames/TDevMange.h"
#include "frames/TfmDev.h"
#include "support/HeadEndEmulator.h"
#include "support/emulator/IpqamRemux.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace vek::test {

class RemuxUnitFrame : public TfmDev {
public:
    explicit RemuxUnitFrame(int typeCode) : TfmDev(nullptr) { DevType = typeCode; }
};

class RemuxPageTest : public ::testing::Test {
protected:
    ~RemuxPageTest() override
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
        AddIpqamRemux(profile);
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
        page.reset(dynamic_cast<IpqamRemuxPage*>(CreateRemuxPage(*context.member, nullptr)));
        ASSERT_TRUE(page);
        page->Bind(context);
        page->LoadCaptions();
    }
    void Online() { GetDevMange().Add(unit->ip(), type); }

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

    QTreeWidgetItem* Channel(int n) const { return page->TreeView1->topLevelItem(0)->child(n - 1); }
    QTreeWidgetItem* OutputNode(int i) const { return page->tvOut->topLevelItem(i); }

    int type = 0;
    std::unique_ptr<HeadEndUnit> unit;
    std::unique_ptr<RemuxUnitFrame> frame;
    std::unique_ptr<IpqamDevice> device;
    std::unique_ptr<IpqamRemuxPage> page;
};

}  // namespace vek::test
