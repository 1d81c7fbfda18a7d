// The ISDB-T remultiplexer's PID pass table judged by the items the
// emulated unit holds before and after an untouched Set.
#include "devices/mux/TfmD89.h"
#include "devices/mux/TfmD89PidPass.h"
#include "editors/TransparentTransmitList.h"
#include "core/DeviceLink.h"
#include "support/HeadEndEmulator.h"
#include "support/RequestsSent.h"
#include "support/SelectionDouble.h"
#include "support/TestWaits.h"
#include "support/emulator/IsdbMuxUnits.h"
#include "support/qt/DialogScript.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <array>

namespace vek::test {
namespace {

Bytes KeptItemRequest(std::uint8_t write, std::uint32_t i)
{
    return {0x47, 0x89, 0x0A, write, std::uint8_t(i), std::uint8_t(i >> 8), std::uint8_t(i >> 16), std::uint8_t(i >> 24)};
}

// Every item the unit holds, as it answers them one by one.
std::vector<Bytes> KeptUnitItems(HeadEndUnit& unit)
{
    std::vector<Bytes> items;
    for (std::uint32_t i = 0; i < 64; ++i) {
        const Bytes request = KeptItemRequest(0x00, i);
        std::array<std::uint8_t, 256> reply{};
        const int n = UdpRequestBuf(unit.ip(), unit.port(), request.data(), int(request.size()), reply.data(),
                                    int(reply.size()), kAnsweredWaitMs);
        if (n <= 8)
            break;
        items.emplace_back(reply.begin() + 8, reply.begin() + n);
    }
    return items;
}

void KeptPutItem(HeadEndUnit& unit, std::uint32_t i, const Bytes& item)
{
    Bytes request = KeptItemRequest(0x01, i);
    request.insert(request.end(), item.begin(), item.end());
    std::array<std::uint8_t, 256> reply{};
    ASSERT_GE(UdpRequestBuf(unit.ip(), unit.port(), request.data(), int(request.size()), reply.data(),
                            int(reply.size()), kAnsweredWaitMs),
              8);
}

}  // namespace

// The unit's item 0 holds 5A in its fourth byte, which no control shows: an
// untouched Set empties the table and writes the item back with 00 there.
TEST(D89PidPassKept, AnUntouchedSetLeavesEveryItemAsTheUnitHeldIt)
{
    struct Case {
        const char* what;
        std::uint8_t fourthByte;
    };
    const Case cases[] = {{"fourth byte 00 (control)", 0x00}, {"fourth byte 5A", 0x5A}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadEndUnit unit{IsdbMuxUnit()};
        SelectionDouble selection;
        selection.selectUnit(0x89, unit.ip(), unit.port());
        DialogScript dialogs;
        TfmD89 frame{nullptr};
        frame.SetAddress(unit.ip(), unit.port());
        frame.LoadCaptions();
        frame.pidPass->timeoutMs = kAnsweredWaitMs;
        TfmIsdbTransparentTransmit& list = *frame.fmD89TransparentTransmit1;

        KeptPutItem(unit, 0, {0x02, 0x01, 0x01, c.fourthByte, 0x00, 0x01, 0x00, 0x02});
        const std::vector<Bytes> before = KeptUnitItems(unit);
        ASSERT_FALSE(before.empty());
        list.btnGetTransparentTransmitTable->click();
        list.btnSetTransparentTransmitTable->click();
        EXPECT_TRUE(dialogs.messageTexts().isEmpty()) << dialogs.messageTexts().join('|').toStdString();
        EXPECT_EQ(KeptUnitItems(unit), before);
    }
}

// A Get that lost an item's answer read no table, yet the rows of the Get
// before stay offered to Set: the unit, which has taken a sixth item since,
// is emptied and given the five rows read before. The control's second Get
// is answered whole.
TEST(D89PidPassKept, ASetAfterAGetThatFailedLeavesTheUnitsTableAsItHeldIt)
{
    struct Case {
        const char* what;
        bool secondGetLosesAnItem;
    };
    const Case cases[] = {{"second Get answered (control)", false}, {"second Get loses item 2", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadEndUnit unit{IsdbMuxUnit()};
        SelectionDouble selection;
        selection.selectUnit(0x89, unit.ip(), unit.port());
        DialogScript dialogs;
        TfmD89 frame{nullptr};
        frame.SetAddress(unit.ip(), unit.port());
        frame.LoadCaptions();
        frame.pidPass->timeoutMs = kAnsweredWaitMs;
        TfmIsdbTransparentTransmit& list = *frame.fmD89TransparentTransmit1;

        list.btnGetTransparentTransmitTable->click();
        ASSERT_EQ(KeptUnitItems(unit).size(), 5u);
        KeptPutItem(unit, 5, {0x05, 0x02, 0x01, 0x00, 0x05, 0x01, 0x05, 0x02});
        const std::vector<Bytes> before = KeptUnitItems(unit);
        PrefixLoss loss(B({0x47, 0x89, 0x0A, 0x00, 0x02}));
        if (c.secondGetLosesAnItem) {
            unit.SetJudge(&loss);
            frame.pidPass->timeoutMs = 30;
        }
        list.btnGetTransparentTransmitTable->click();
        unit.SetJudge(nullptr);
        frame.pidPass->timeoutMs = kAnsweredWaitMs;
        const qsizetype told = dialogs.messageTexts().size();
        list.btnSetTransparentTransmitTable->click();
        if (dialogs.messageTexts().size() == told) {
            EXPECT_EQ(KeptUnitItems(unit), before) << "Set said nothing";
        }
    }
}

}  // namespace vek::test
