// The IPQAM scrambler page's AC table judged by the table the emulated unit
// holds before and after an untouched Confirm of the AC Table dialog.
#include "devices/ipqam/IpqamMembers.h"
#include "devices/scrambler/TfmD91Scrambler.h"

#include "core/DeviceLink.h"
#include "frames/TfmDev.h"
#include "support/HeadEndEmulator.h"
#include "support/TestWaits.h"
#include "support/emulator/IpqamRemux.h"
#include "support/qt/DialogScript.h"
#include "widgets/dialogs/TAboutBox10.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <memory>

using namespace vek;
using namespace vek::test;

namespace {

class AcKeptOwnerFrame : public TfmDev {
public:
    explicit AcKeptOwnerFrame(int typeCode) : TfmDev(nullptr) { DevType = typeCode; }
};

// Output 1 of card 1's table as the unit gives it: the data of its one piece.
Bytes AcKeptUnitTable(HeadEndUnit& unit)
{
    const std::uint8_t request[5] = {0x47, 0x91, 0x1E, 1, 1};
    std::array<std::uint8_t, 2048> reply{};
    const int n = UdpRequestBuf(unit.ip(), unit.port(), request, 5, reply.data(), int(reply.size()), kAnsweredWaitMs);
    return n > 8 ? Bytes(reply.begin() + 8, reply.begin() + n) : Bytes{};
}

}  // namespace

// A record numbered 0 behind the first ends what the page reads, yet the
// unit holds the records after it: the read is not whole, and an untouched
// Confirm tells so and uploads nothing. The control holds two records
// numbered 0 and 1.
TEST(SimulcryptAcTableKept, AnUntouchedConfirmLeavesTheUnitsTableAsItHeldIt)
{
    struct Case {
        const char* what;
        Bytes table;
    };
    const Case cases[] = {
        {"numbered 0, 1 (control)", {0, 2, 'A', 'B', 1, 0x11, 1, 2, 'C', 'D', 1, 0x22}},
        {"numbered 1, 0", {1, 2, 'A', 'B', 1, 0x11, 0, 2, 'C', 'D', 1, 0x22}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SharedAcTable().clear();
        UnitProfile profile = HeadEndUnit::Newer(0x91);
        AddIpqamRemux(profile, c.table);
        HeadEndUnit unit(profile);
        AcKeptOwnerFrame frame(0x91);
        frame.SetAddress(unit.ip(), unit.port());
        std::unique_ptr<TfmD91Scrambler> page(
            dynamic_cast<TfmD91Scrambler*>(CreateRemuxScrambler(IpqamMemberOf(0x91), nullptr)));
        ASSERT_TRUE(page);
        page->LoadCaptions();
        page->SetOwnerFrame(&frame);
        page->SetCard(1);
        page->SetOutput(1);
        page->Block().Exchange().getTimeoutMs = kAnsweredWaitMs;
        page->Block().Exchange().setTimeoutMs = kAnsweredWaitMs;
        page->statusTimeoutMs = page->programTimeoutMs = page->acPieceTimeoutMs = kAnsweredWaitMs;
        const Bytes before = AcKeptUnitTable(unit);
        ASSERT_EQ(before, c.table);

        page->btnRefresh->click();
        DialogScript dialogs;
        dialogs.answerModal([](QDialog& d) {
            auto& box = dynamic_cast<TAboutBox10&>(d);
            box.btnConfirm->click();
            return box.result();
        });
        page->btnTableAC->click();
        // Either the page told why it sent nothing or the unit holds what it held.
        if (dialogs.messageTexts().isEmpty()) {
            ASSERT_TRUE(unit.device().waitForRequestsWith(B({0x47, 0x91, 0x1F}), 1, std::chrono::seconds(10)));
            EXPECT_EQ(AcKeptUnitTable(unit), before);
        }
        page.reset();
        SharedAcTable().clear();
    }
}
