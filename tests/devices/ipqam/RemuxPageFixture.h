#pragma once
// A remux page of one card, bound to an emulated IPQAM unit that keeps its
// program lists, parameters and PID pass entries, with its captions loaded.
#include "RemuxUnitFixture.h"
#include "devices/ipqam/IpqamRemuxPage.h"
#include "editors/TransparentTransmitDialogs.h"
#include "support/qt/DialogScript.h"
#include "support/emulator/IpqamRemux.h"

#include <QLineEdit>
#include <QTreeWidget>

namespace vek::test {

// Answers the PID pass dialog with the channel and PIDs typed in.
inline DialogScript::ModalAnswer TypePassEntry(QString channel, QString oldPid, QString newPid)
{
    return [=](QDialog& d) {
        auto& dialog = dynamic_cast<TfrmTransparentTransmitTpl&>(d);
        dialog.edtInChId->setText(channel);
        dialog.edtOldPid->setText(oldPid);
        dialog.edtNewPid->setText(newPid);
        return int(QDialog::Accepted);
    };
}

class RemuxPageTest : public RemuxUnitFixture<IpqamRemuxPage> {
protected:
    RemuxPageTest() : RemuxUnitFixture<IpqamRemuxPage>([](UnitProfile& unit) { AddIpqamRemux(unit); }) {}

    void Online() { GetDevMange().Add(unit->ip(), type); }

    QTreeWidgetItem* Channel(int n) const { return page->TreeView1->topLevelItem(0)->child(n - 1); }
    QTreeWidgetItem* OutputNode(int i) const { return page->tvOut->topLevelItem(i); }

    // Output 1 of an emulated 0x4A unit holds CH1's and CH3's first
    // programs; the second is selected, as for its Edit.
    void SelectSecondOutputProgram()
    {
        Start(0x4A);
        page->btnRefreashInput->click();
        page->TreeView1->setCurrentItem(Channel(3)->child(0));
        page->btnSel->click();
        ASSERT_EQ(page->tvOut->topLevelItemCount(), 2);
        page->tvOut->setCurrentItem(OutputNode(1));
        Forget();
    }
};

}  // namespace vek::test
