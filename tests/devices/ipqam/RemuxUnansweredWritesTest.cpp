// Every write of a remux page that the unit leaves unanswered is told, and
// what the page shows stays what the unit holds as far as the page knows.
#include "FirstGenerationRemuxFixture.h"
#include "RemuxPageFixture.h"

#include "editors/TransparentTransmitDialogs.h"
#include "editors/TransparentTransmitList.h"
#include "support/RequestsSent.h"
#include "support/qt/DialogScript.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <functional>

using namespace vek;
using namespace vek::test;

namespace {

// The wait of the one request each case leaves unanswered.
constexpr int kUnansweredWriteWaitMs = 300;

QStringList RemuxPassRowTexts(TfmTransparentTransmit* list)
{
    QStringList rows;
    for (int i = 0; i < list->lvTransparentTransmit->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = list->lvTransparentTransmit->topLevelItem(i);
        rows << row->text(0) + " " + row->text(1) + " " + row->text(2);
    }
    return rows;
}

}  // namespace

class RemuxUnansweredWrites : public RemuxPageTest {
protected:
    // Output 1 of card 1 read; PID pass rows as the unit holds them.
    void Ready()
    {
        Start(0x4A);
        page->LoadMuxState();
        page->tvOut->setCurrentItem(page->tvOut->topLevelItem(0));
        page->TreeView1->setCurrentItem(Channel(1)->child(1));
        auto* list = page->fmTransparentTransmit1;
        DialogScript dialogs;
        dialogs.answerModal(TypePassEntry("1", "100", "200")).answerModal(TypePassEntry("2", "300", "400"));
        list->btnAdd->click();
        list->btnAdd->click();
        page->fmTransparentTransmit1btnGetTransparentTransmitTableClick();
        list->lvTransparentTransmit->setCurrentItem(list->lvTransparentTransmit->topLevelItem(0));
        device->SetTimeoutCap(kUnansweredWriteWaitMs);
        Forget();
    }
};

TEST_F(RemuxUnansweredWrites, EachIsToldAndThePageKeepsTheUnitsState)
{
    struct Case {
        const char* what;
        int lost;  // the command the unit leaves unanswered
        std::function<void(IpqamRemuxPage&, DialogScript&)> act;
        QStringList rows;  // the PID pass rows after it
        int outputPrograms = 1;
    };
    const QStringList unitRows = {"1 0x0100 0x0200", "2 0x0300 0x0400"};
    const Case cases[] = {
        {"a program moved into the output", 0x0C, [](IpqamRemuxPage& p, DialogScript&) { p.btnSel->click(); },
         unitRows},
        {"a program taken out of the output", 0x0D, [](IpqamRemuxPage& p, DialogScript&) { p.btnUnSel->click(); },
         unitRows},
        {"a PID pass entry added", 0x11,
         [](IpqamRemuxPage& p, DialogScript& d) {
             d.answerModal(TypePassEntry("3", "500", "600"));
             p.fmTransparentTransmit1->btnAdd->click();
         },
         unitRows},
        {"a PID pass entry deleted", 0x12,
         [](IpqamRemuxPage& p, DialogScript&) { p.fmTransparentTransmit1->btnDel->click(); }, unitRows},
        {"every PID pass entry deleted: told once", 0x12,
         [](IpqamRemuxPage& p, DialogScript&) { p.fmTransparentTransmit1->btnClear->click(); }, unitRows},
        // The old entry may still be on the unit, and the new one never went.
        {"a PID pass entry modified, the old one kept", 0x12,
         [](IpqamRemuxPage& p, DialogScript& d) {
             d.answerModal(TypePassEntry("1", "100", "700"));
             p.fmTransparentTransmit1->btnModify->click();
         },
         {"0x0001 0x0100 0x0200", "2 0x0300 0x0400"}},
        // The old entry went, the new one was not taken: the unit holds neither.
        {"a PID pass entry modified, the new one not taken", 0x11,
         [](IpqamRemuxPage& p, DialogScript& d) {
             d.answerModal(TypePassEntry("1", "100", "700"));
             p.fmTransparentTransmit1->btnModify->click();
         },
         {"2 0x0300 0x0400"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ready();
        ASSERT_EQ(RemuxPassRowTexts(page->fmTransparentTransmit1), unitRows);
        ASSERT_EQ(page->tvOut->topLevelItemCount(), 1);
        PrefixLoss loss(B({0x47, 0x4A, c.lost}));
        unit->SetJudge(&loss);
        DialogScript dialogs;
        c.act(*page, dialogs);
        unit->SetJudge(nullptr);
        EXPECT_EQ(Sent(c.lost).size(), 1u);
        EXPECT_EQ(dialogs.messageTexts(), QStringList{"Setting failure"});
        EXPECT_EQ(RemuxPassRowTexts(page->fmTransparentTransmit1), c.rows);
        EXPECT_EQ(page->tvOut->topLevelItemCount(), c.outputPrograms);
    }
}

TEST_F(RemuxUnansweredWrites, AnsweredWritesSayNothing)
{
    Ready();
    DialogScript dialogs;
    page->btnSel->click();
    page->tvOut->setCurrentItem(page->tvOut->topLevelItem(0));
    page->btnUnSel->click();
    dialogs.answerModal(TypePassEntry("3", "500", "600"));
    page->fmTransparentTransmit1->btnAdd->click();
    page->fmTransparentTransmit1->btnClear->click();
    EXPECT_TRUE(dialogs.messageTexts().isEmpty()) << dialogs.messageTexts().join(" | ").toStdString();
    EXPECT_EQ(page->fmTransparentTransmit1->lvTransparentTransmit->topLevelItemCount(), 0);
}

// The first generation's mux mode switch: a mode the unit did not take goes
// back to the one it reported, or to neither where it never reported one.
class FirstGenerationModeSwitch : public FirstGenerationRemuxTest<FirstGenerationRemuxPage> {};

TEST_F(FirstGenerationModeSwitch, AModeTheUnitLeavesUnansweredGoesBackAndIsTold)
{
    struct Case {
        int type;
        bool silent;
        bool multiplexingAfter;
        bool passthroughAfter;
        QStringList told;
    };
    // 0x90 reads its mode (output 1 multiplexes); 0x4C never reads it.
    const Case cases[] = {
        {0x90, true, true, false, {"Setting failure"}},
        {0x90, false, false, true, {}},
        {0x4C, true, false, false, {"Setting failure"}},
        {0x4C, false, false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.type << (c.silent ? " silent" : " answering"));
        Start(c.type);
        page->LoadMuxState();
        unit->SetSilent(c.silent);
        device->SetTimeoutCap(kUnansweredWriteWaitMs);
        DialogScript dialogs;
        page->rbPassthrough->click();
        EXPECT_EQ(Sent(0x08), (std::vector<Bytes>{B({0x47, c.type, 0x08, 1, 1, 0})}));
        EXPECT_EQ(dialogs.messageTexts(), c.told);
        EXPECT_EQ(page->rbMultiplexing->isChecked(), c.multiplexingAfter);
        EXPECT_EQ(page->rbPassthrough->isChecked(), c.passthroughAfter);
    }
}
