// The HD decoder's program selection judged by the flags the emulated unit
// holds after a Set, and by what the Set told.
#include "devices/encoder/TfmD78.h"

#include "core/DeviceLink.h"
#include "frames/TDevMange.h"
#include "support/HeadEndEmulator.h"
#include "support/RequestsSent.h"
#include "support/SelectionDouble.h"
#include "support/TestWaits.h"
#include "support/emulator/DecoderUnitD78.h"
#include "support/qt/DialogScript.h"

#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <array>

using namespace vek;
using namespace vek::test;

namespace {

const Bytes kD78ToldFlagsGet{0x47, 0x78, 0x27, 0x01};

// The unit's select flags as it answers 47 78 27 01.
Bytes D78ToldUnitFlags(HeadEndUnit& unit)
{
    std::array<std::uint8_t, 1024> reply{};
    const int n = UdpRequestBuf(unit.ip(), unit.port(), kD78ToldFlagsGet.data(), 4, reply.data(), int(reply.size()),
                                kAnsweredWaitMs);
    return n > 5 ? Bytes(reply.begin() + 5, reply.begin() + n) : Bytes{};
}

class D78SelectTold : public ::testing::Test {
protected:
    D78SelectTold()
    {
        selection.selectUnit(TfmD78::kTreeKind, unit.ip(), unit.port());
        frame.SetAddress(unit.ip(), unit.port());
        frame.LoadCaptions();
        for (BlockBinding* block : {&frame.Block(), &frame.IsdbOut(), &frame.OutputSettings()}) {
            block->Exchange().getTimeoutMs = kAnsweredWaitMs;
            block->Exchange().setTimeoutMs = kAnsweredWaitMs;
        }
        frame.waits = {kAnsweredWaitMs, kAnsweredWaitMs, kAnsweredWaitMs, kAnsweredWaitMs, kAnsweredWaitMs};
        frame.searchPauseMs = 0;
        frame.searchTotalPauseMs = 0;
    }
    ~D78SelectTold() override { GetDevMange().Remove(unit.ip(), TfmD78::kTreeKind); }

    HeadEndUnit unit{DecoderUnits::D78()};
    SelectionDouble selection;
    DialogScript dialogs;
    TfmD78 frame{nullptr};
};

}  // namespace

// The operator takes program 1 out of the multiplex; the unit never answers
// its deselect, so still multiplexes it: the Set tells a setting failure.
TEST_F(D78SelectTold, ADeselectTheUnitNeverAnsweredIsToldAsAFailure)
{
    struct Case {
        const char* what;
        bool lost;
    };
    const Case cases[] = {{"answered (control)", false}, {"answer lost", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame.waits.itemMs = kAnsweredWaitMs;
        frame.btnGet->click();
        ASSERT_GE(frame.chkbPrgSel->count(), 1);
        frame.chkbPrgSel->item(0)->setCheckState(Qt::Checked);
        frame.btnSet->click();
        ASSERT_EQ(D78ToldUnitFlags(unit).at(0), 1);
        frame.btnGet->click();
        const qsizetype told = dialogs.messageTexts().size();
        frame.chkbPrgSel->item(0)->setCheckState(Qt::Unchecked);
        PrefixLoss loss(B({0x47, 0x78, 0x26, 0x01, 0x01}));
        if (c.lost) {
            unit.SetJudge(&loss);
            frame.waits.itemMs = 30;
        }
        frame.btnSet->click();
        unit.SetJudge(nullptr);
        const bool saidSomething = dialogs.messageTexts().size() > told;
        const bool taken = D78ToldUnitFlags(unit).at(0) == 0;
        EXPECT_TRUE(taken || saidSomething) << "the unit still multiplexes program 1 and Set said nothing";
    }
}

// The 256th program has no one-byte number in a select datagram: a mark the
// operator set there cannot reach the unit: Set tells it and sends nothing. The
// control sets the 255th.
TEST_F(D78SelectTold, AMarkSetOnAProgramNoDatagramCanNameIsTold)
{
    std::vector<Bytes> entries(256, DecoderUnits::D78ProgramEntry("X"));
    unit.device().onPrefix(Bytes{0x47, 0x78, 0x37},
                           [entries](const Bytes&) { return DecoderUnits::D78ListFragments(0x37, entries); });
    Bytes flags{0x47, 0x78, 0x27, 0x01, 0x00};
    flags.resize(5 + 256, 0);
    unit.AnswerAlso(kD78ToldFlagsGet, flags);
    for (const int row : {254, 255}) {
        SCOPED_TRACE(row + 1);
        frame.btnGet->click();
        ASSERT_EQ(frame.chkbPrgSel->count(), 256);
        const qsizetype told = dialogs.messageTexts().size();
        frame.chkbPrgSel->item(row)->setCheckState(Qt::Checked);
        unit.device().clearReceived();
        frame.btnSet->click();
        bool sent = false;
        for (const auto& r : unit.device().received())
            if (r.bytes.size() == 6 && r.bytes[2] == 0x25 && r.bytes[4] == row + 1)
                sent = true;
        EXPECT_TRUE(sent || dialogs.messageTexts().size() > told) << "the mark went nowhere, untold";
    }
}
