// The 4-in-1 QAM modulator's program selection judged by what the emulated
// unit holds before and after a press, not by the requests seen.
#include "devices/modulator/TfmD88.h"

#include "core/DeviceLink.h"
#include "platform/ReplyWait.h"
#include "support/HeadEndEmulator.h"
#include "support/RequestsSent.h"
#include "support/SelectionDouble.h"
#include "support/emulator/QamModulatorUnits.h"
#include "support/qt/DialogScript.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

using namespace vek;
using namespace vek::test;

namespace {

constexpr std::size_t kD88KeptInput1Type = 184;

// A silent unit's wait, kept short; an answering unit replies well within it.
int D88KeptQuickWait(const ReplyWait& wait) { return PollReadable(wait.handle, std::min(wait.timeoutMs, 300)); }

// What the unit holds back now, as it answers 47 88 16.
Bytes D88HeldBackNow(HeadEndUnit& unit)
{
    const std::uint8_t request[3] = {0x47, 0x88, 0x16};
    std::array<std::uint8_t, 1024> reply{};
    const int n = UdpRequestBuf(unit.ip(), unit.port(), request, 3, reply.data(), static_cast<int>(reply.size()), 2000);
    return n > 0 ? Bytes(reply.begin(), reply.begin() + n) : Bytes{};
}

}  // namespace

// The unit holds program 1 of input 1 back ({0, 1, 1}) whatever the input's
// type: an untouched Set leaves it so. An IP input passes every program
// while it is IP, but the entry is the unit's and comes back into force
// with the next tuner type.
TEST(D88SelectionKept, AnUntouchedSetLeavesEveryInputsEntryAsTheUnitHeldIt)
{
    struct Case {
        const char* what;
        std::uint8_t type;
    };
    const Case cases[] = {{"DVB-C (control)", 2}, {"IP", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UnitProfile profile = QamModulatorUnits::D88(1);
        profile.blocks[0].bytes[kD88KeptInput1Type] = c.type;
        HeadEndUnit unit(std::move(profile));
        SelectionDouble selection;
        selection.selectUnit(TfmD88::kTreeKind, unit.ip(), unit.port());
        DialogScript dialogs;
        TfmD88 frame(nullptr);
        frame.LoadCaptions();
        frame.SetAddress(unit.ip(), unit.port());
        const Bytes before = D88HeldBackNow(unit);
        ASSERT_FALSE(before.empty());
        frame.btnGet->click();
        frame.btnSet->click();
        EXPECT_TRUE(dialogs.messageTexts().isEmpty()) << dialogs.messageTexts().join('|').toStdString();
        EXPECT_EQ(D88HeldBackNow(unit), before);
    }
}

// 47 88 17 awaits an echo like every write: one that never comes is not a
// selection set: Set tells it and sends the block no further.
TEST(D88SelectionKept, ASelectionWriteTheUnitNeverAnsweredIsToldAsAFailure)
{
    SetReplyWaitHook(&D88KeptQuickWait);
    struct Case {
        const char* what;
        bool lost;
    };
    const Case cases[] = {{"answered (control)", false}, {"answer lost", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadEndUnit unit(QamModulatorUnits::D88(1));
        SelectionDouble selection;
        selection.selectUnit(TfmD88::kTreeKind, unit.ip(), unit.port());
        DialogScript dialogs;
        TfmD88 frame(nullptr);
        frame.LoadCaptions();
        frame.SetAddress(unit.ip(), unit.port());
        frame.btnGet->click();
        PrefixLoss loss(B({0x47, 0x88, 0x17}));
        if (c.lost)
            unit.SetJudge(&loss);
        frame.btnSet->click();
        unit.SetJudge(nullptr);
        EXPECT_EQ(dialogs.messageTexts().isEmpty(), !c.lost) << dialogs.messageTexts().join('|').toStdString();
    }
    InstallReplyWait();
}
