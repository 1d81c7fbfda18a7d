// Edits of an IPQAM remux output taken through their dialogs: an OK the
// operator gave untouched leaves the unit's list as it was, and a program
// edit the unit never took is told.
#include "FirstGenerationRemuxFixture.h"
#include "RemuxPageFixture.h"

#include "editors/TransparentTransmitList.h"
#include "support/RequestsSent.h"
#include "support/qt/DialogScript.h"

#include <QPushButton>
#include <QTreeWidget>

using namespace vek;
using namespace vek::test;

namespace remux_untouched_edits {

constexpr int kLostWriteWaitMs = 300;

QStringList PassRows(TfmTransparentTransmit* list)
{
    QStringList rows;
    for (int i = 0; i < list->lvTransparentTransmit->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = list->lvTransparentTransmit->topLevelItem(i);
        rows << row->text(0) + " " + row->text(1) + " " + row->text(2);
    }
    return rows;
}

class RemuxEdits : public RemuxPageTest {};

// "Modify Prg" taken untouched sends the program as read; when the unit
// leaves that write unanswered the operator is told, as every other write
// of the page tells it.
TEST_F(RemuxEdits, AProgramEditTheUnitNeverTookIsTold)
{
    struct Case {
        const char* what;
        bool lost;
        QStringList told;
    };
    const Case cases[] = {
        {"the unit echoes the program (control)", false, {}},
        {"the unit leaves the program unanswered", true, {"Setting failure"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelectSecondOutputProgram();
        device->SetTimeoutCap(kLostWriteWaitMs);
        PrefixLoss loss(B({0x47, 0x4A, 0x0E}));
        if (c.lost)
            unit->SetJudge(&loss);
        DialogScript dialogs;
        dialogs.acceptModal();
        page->btnModifPrg->click();
        unit->SetJudge(nullptr);
        EXPECT_EQ(Sent(0x0E).size(), 1u);
        EXPECT_EQ(dialogs.messageTexts().join(" | ").toStdString(), c.told.join(" | ").toStdString());
    }
}

// The first generation's "Modify Prg" tells the same.
class FirstGenerationRemuxEdits : public FirstGenerationRemuxTest<FirstGenerationRemuxPage> {};

TEST_F(FirstGenerationRemuxEdits, AProgramEditTheUnitNeverTookIsTold)
{
    struct Case {
        const char* what;
        int type;
        bool lost;
        QStringList told;
    };
    const Case cases[] = {
        {"the unit echoes the program (control)", 0x90, false, {}},
        {"the unit leaves the program unanswered", 0x90, true, {"Setting failure"}},
        {"0x86 leaves the program unanswered", 0x86, true, {"Setting failure"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start(c.type);
        page->btnRefreshOut->click();
        ASSERT_EQ(page->tvOut->topLevelItemCount(), 1);
        page->tvOut->setCurrentItem(page->tvOut->topLevelItem(0));
        device->SetTimeoutCap(kLostWriteWaitMs);
        Forget();
        PrefixLoss loss(B({0x47, std::uint8_t(c.type), 0x0E}));
        if (c.lost)
            unit->SetJudge(&loss);
        DialogScript dialogs;
        dialogs.acceptModal();
        page->btnModifPrg->click();
        unit->SetJudge(nullptr);
        EXPECT_EQ(Sent(0x0E).size(), 1u);
        EXPECT_EQ(dialogs.messageTexts().join(" | ").toStdString(), c.told.join(" | ").toStdString());
    }
}

// Two PID pass entries of one channel; the entry dialog of one of them
// closed with OK untouched. The unit's list for the channel reads as
// before, entry for entry, in its order.
TEST_F(RemuxEdits, AnUntouchedPidPassEntryOkLeavesTheUnitsListAsItWas)
{
    struct Case {
        const char* what;
        int row;  // the entry whose dialog is taken untouched
    };
    const Case cases[] = {
        {"the last entry (control)", 1},
        {"the first entry", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start(0x4A);
        page->LoadMuxState();
        auto* list = page->fmTransparentTransmit1;
        {
            DialogScript adds;
            adds.answerModal(TypePassEntry("1", "100", "200")).answerModal(TypePassEntry("1", "300", "400"));
            list->btnAdd->click();
            list->btnAdd->click();
        }
        page->fmTransparentTransmit1btnGetTransparentTransmitTableClick();
        const QStringList held = PassRows(list);
        ASSERT_EQ(held.size(), 2);
        list->lvTransparentTransmit->setCurrentItem(list->lvTransparentTransmit->topLevelItem(c.row));
        Forget();
        DialogScript dialogs;
        dialogs.acceptModal();
        list->btnModify->click();
        EXPECT_TRUE(dialogs.messageTexts().isEmpty()) << dialogs.messageTexts().join(" | ").toStdString();
        page->fmTransparentTransmit1btnGetTransparentTransmitTableClick();
        EXPECT_EQ(PassRows(list).join(" | ").toStdString(), held.join(" | ").toStdString()) << "the unit's entries, in its order, after an untouched OK";
    }
}

}  // namespace remux_untouched_edits
