// The ISDB-T remultiplexer's table send speeds, shown in spin edits of 1 to
// 3000, through the window as the operator selects the unit and presses the
// speed buttons: a speed the unit holds outside that range shows unknown and
// is never written back as the range's end when another speed is set.
#include "MainWindowFixture.h"
#include "PageWalk.h"

#include "frames/TDevMange.h"
#include "frames/TfmDev.h"
#include "support/HeadEndEmulator.h"
#include "support/emulator/IsdbMuxUnits.h"

#include <QApplication>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>

using namespace vek;
using namespace vek::test;

namespace {

constexpr int kIsdbMux = 0x89;

Bytes SpeedReply(std::uint8_t output, std::uint8_t table, std::uint32_t speed)
{
    return B({0x47, 0x89, 0x22, output, table, std::uint8_t(speed), std::uint8_t(speed >> 8),
              std::uint8_t(speed >> 16), std::uint8_t(speed >> 24)});
}

class SpeedOutsideRange : public MainWindowFixture {};

}  // namespace

TEST_F(SpeedOutsideRange, ShowsUnknownAndIsNotWrittenWithAnotherSpeed)
{
    const ShortWaitScope shortWaits(kGuardWaitMs);
    create();
    HeadEndUnit unit(IsdbMuxUnit());
    // Output 1's PAT beyond the range's top, output 2's PMT below its bottom.
    unit.AnswerAlso(B({0x47, 0x89, 0x22, 0x00, 0x00}), SpeedReply(0, 0, 5000));
    unit.AnswerAlso(B({0x47, 0x89, 0x22, 0x01, 0x01}), SpeedReply(1, 1, 0));
    GetDevMange().Add(unit.ip(), kIsdbMux);
    click(unitOn(unit.device(), kIsdbMux, w->Tree().addFreqPoint("ISDB"), true));
    QApplication::processEvents();
    TfmDev* page = GetCurDevFrame();
    ASSERT_NE(page, nullptr);
    const auto spin = [page](const char* name) { return page->findChild<QSpinBox*>(name); };
    auto* get = page->findChild<QPushButton*>("btnSpeedGet");
    auto* set = page->findChild<QPushButton*>("btnSpeedSet");
    ASSERT_TRUE(get && set && spin("edtPatCh0") && spin("edtPmtCh1") && spin("edtCatCh0"));

    get->click();
    QApplication::processEvents();
    EXPECT_EQ(spin("edtPatCh0")->text(), "unknown");
    EXPECT_EQ(spin("edtPmtCh1")->text(), "unknown");
    EXPECT_EQ(spin("edtCatCh0")->value(), int(IsdbMuxSpeed(0, 2)));

    // The operator changes only output 1's CAT speed.
    spin("edtCatCh0")->setValue(77);
    unit.device().clearReceived();
    set->click();
    QApplication::processEvents();
    std::vector<Bytes> writes;
    for (const auto& r : unit.device().received())
        if (r.bytes.size() > 3 && r.bytes[2] == 0x23)
            writes.push_back(Bytes(r.bytes.begin() + 3, r.bytes.begin() + 5));
    EXPECT_EQ(writes.size(), 10u) << "every speed but the two the spin edits cannot hold";
    EXPECT_EQ(std::count(writes.begin(), writes.end(), B({0, 0})), 0) << "output 1's PAT stays 5000";
    EXPECT_EQ(std::count(writes.begin(), writes.end(), B({1, 1})), 0) << "output 2's PMT stays 0";
    bool catWritten = false;
    for (const auto& r : unit.device().received())
        catWritten = catWritten || r.bytes == B({0x47, 0x89, 0x23, 0, 2, 77, 0, 0, 0});
    EXPECT_TRUE(catWritten);
    GetDevMange().Remove(unit.ip(), kIsdbMux);
}
