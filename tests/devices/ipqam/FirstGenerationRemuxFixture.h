#pragma once
// A first-generation remux page of one card (0x90, 0x4C or 0x86), bound to an
// emulated unit that keeps its program lists, mux modes, parameters, slot
// bindings and PID pass entries, with its captions loaded.
#include "devices/ipqam/CardPagePlugs.h"
#include "devices/ipqam/FirstGenerationRemuxPage.h"
#include "devices/ipqam/IpqamDevice.h"
#include "devices/ipqam/IpqamMembers.h"
#include "frames/TDevMange.h"
#include "frames/TfmDev.h"
#include "support/HeadEndEmulator.h"
#include "support/emulator/IpqamFirstGenerationRemux.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace vek::test {

class FirstGenerationUnitFrame : public TfmDev {
public:
    explicit FirstGenerationUnitFrame(int typeCode) : TfmDev(nullptr) { DevType = typeCode; }
};

template <class Page>
class FirstGenerationRemuxTest : public ::testing::Test {
protected:
    ~FirstGenerationRemuxTest() override
    {
        page.reset();
        if (unit)
            GetDevMange().Remove(unit->ip(), type);
    }

    void Start(int typeCode, int card = 1)
    {
        type = typeCode;
        UnitProfile profile = HeadEndUnit::Newer(typeCode);
        AddIpqamFirstGenerationRemux(profile);
        unit = std::make_unique<HeadEndUnit>(profile);
        frame = std::make_unique<FirstGenerationUnitFrame>(typeCode);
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

    // The command bytes (byte 2) of every request since the last Forget.
    std::vector<int> Commands() const
    {
        std::vector<int> out;
        for (const auto& r : unit->device().received())
            if (r.bytes.size() >= 3 && r.bytes[0] == 0x47)
                out.push_back(r.bytes[2]);
        return out;
    }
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
    std::unique_ptr<FirstGenerationUnitFrame> frame;
    std::unique_ptr<IpqamDevice> device;
    std::unique_ptr<Page> page;
};

}  // namespace vek::test
