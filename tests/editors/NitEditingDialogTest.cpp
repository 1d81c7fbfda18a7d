// The NIT transport-stream entry dialog: modes, captions and number keys.
#include "editors/TfrmNitEditing.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace vek;

namespace {

// Reads the texts in index order without changing the selection.
QStringList Items(const QComboBox* combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

}  // namespace

TEST(NitEditingDialog, SatelliteThenCableModeHidesThePolarisationAndKeepsTheEdits)
{
    // One dialog goes through both modes, so anything the satellite mode leaves behind would show
    // in the cable checks.
    TfrmNitEditing d;
    d.SetSatelliteMode();
    EXPECT_EQ(Items(d.cbModu), QStringList{"QPSK"});
    EXPECT_EQ(d.cbModu->currentData().toInt(), 1);
    EXPECT_EQ(d.cbPolarization->currentText(), "linear - horizontal");
    EXPECT_EQ(d.cbPolarization->count(), 4);
    // The dialog is never shown, so isVisible would be false in both modes. isHidden tells only
    // whether the widget was hidden itself.
    EXPECT_FALSE(d.cbPolarization->isHidden());
    EXPECT_EQ(d.lblRf_Unit->text(), "Ghz");
    d.edtFreq->setText("11.725");

    d.SetCableMode();
    EXPECT_EQ(Items(d.cbModu), (QStringList{"16 QAM", "32 QAM", "64 QAM", "128 QAM", "256 QAM"}));
    EXPECT_EQ(d.cbModu->currentText(), "16 QAM");
    // The item data is the modulation code, not the index: 256 QAM is item 4 with code 5.
    EXPECT_EQ(d.cbModu->itemData(4).toInt(), 5);
    EXPECT_TRUE(d.cbPolarization->isHidden());
    EXPECT_TRUE(d.lblPolarization->isHidden());
    EXPECT_EQ(d.lblRf_Unit->text(), "Mhz");
    EXPECT_EQ(d.edtFreq->text(), "11.725");
    EXPECT_EQ(d.edtSymbol_rate->text(), "6.875");
    EXPECT_EQ(d.Label7->text(), "MBound");
}

TEST(NitEditingDialog, CaptionsComeFromTheCatalog)
{
    TfrmNitEditing d;
    d.LoadCaptions();
    EXPECT_EQ(d.windowTitle(), "NIT Operation");
    EXPECT_EQ(d.lblTs_Id->text(), "TS ID(0x)");
    EXPECT_EQ(d.lblOriginalNetworkId->text(), "Original Network ID(0x)");
    EXPECT_EQ(d.lblPolarization->text(), "Polarization");
    EXPECT_EQ(d.btnOk->text(), "OK");
}

TEST(NitEditingDialog, NumberEditsTakeDigitsPointAndPaste)
{
    TfrmNitEditing d;
    for (QLineEdit* edit : {d.edtFreq, d.edtSymbol_rate}) {
        edit->setText("1");
        edit->setCursorPosition(1);
        // Typed behind the "1", the letters and the minus sign are dropped, and 2, the point and 5
        // remain: 12.5.
        QTest::keyClicks(edit, "a-2.x5");
        EXPECT_EQ(edit->text(), "12.5") << edit->objectName().toStdString();
        QApplication::clipboard()->setText("abc");
        edit->selectAll();
        // The filter looks at typed characters only, so Ctrl+V gets through with any text.
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(edit->text(), "abc") << "a pasted text is taken as it is";
    }
    // The id edit has no such filter and takes every key.
    QTest::keyClicks(d.edtTs_Id, "zz-1");
    EXPECT_EQ(d.edtTs_Id->text(), "zz-1");
}
