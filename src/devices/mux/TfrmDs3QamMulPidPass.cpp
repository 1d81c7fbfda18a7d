/*
 * Edits one pass entry in a modal dialog and renders such an entry as a list row. EditEntry fills
 * the controls from the caller's entry, waits for the operator, converts the texts into a copy and
 * assigns that copy back as its last step. ShowDs3PidPassRow works without the dialog, from the
 * entry attached to the row, and shares the four-digit PID format with it.
 */
#include "devices/mux/TfrmDs3QamMulPidPass.h"

#include "editors/TransparentTransmitList.h"
#include "frames/CodedRows.h"
#include "frames/SideValues.h"
#include "platform/Convert.h"
#include "platform/DialogGate.h"
#include "widgets/ItemData.h"
#include "widgets/ListFill.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidgetItem>

namespace vek {

namespace {

// Pads and uppercases the digits only, so 0x1AB gives "01AB"; the row text adds "0x" afterwards,
// which keeps its x in lower case.
QString Ds3PidDigits(std::uint16_t pid) { return QStringLiteral("%1").arg(pid, 4, 16, QLatin1Char('0')).toUpper(); }

}  // namespace

TfrmDs3QamMulPidPass::TfrmDs3QamMulPidPass(QWidget* parent) : PidPassDialogBase(parent, "(0x0000..0x1FFF)")
{
    setObjectName(QStringLiteral("frmDs3QamMulPidPass"));
    setWindowTitle(QString::fromUtf8("透明传输"));
    cbInputCh = new QComboBox(this);
    cbInputCh->setObjectName(QStringLiteral("cbInputCh"));
    // This dialog has no channel number or output choice.
    for (QWidget* unused : {static_cast<QWidget*>(edtInChId), static_cast<QWidget*>(edtOutChId),
                            static_cast<QWidget*>(lblOutput_chunnel)})
        unused->hide();
    AddRow(lblInput_chunnel, cbInputCh);
    AddRow(lblOld_pid, edtOldPid, Label2);
    AddRow(lblNew_pid, edtNewPid, Label3);
}

void TfrmDs3QamMulPidPass::LoadCaptions()
{
    lblInput_chunnel->setText(QStringLiteral("Input Channel"));
    lblOld_pid->setText(QStringLiteral("Input PID(0x)"));
    lblNew_pid->setText(QStringLiteral("Output PID(0x)"));
    cbInputCh->clear();
    cbInputCh->addItem(QStringLiteral("ASI"), 1);
    cbInputCh->addItem(QStringLiteral("DS3"), 2);
}

bool TfrmDs3QamMulPidPass::EditEntry(TTransparentTransmitEntry& entry)
{
    // Has to precede ShowValue: it clears and refills the combo box, which would drop a choice
    // made earlier.
    LoadCaptions();
    // An input the list does not offer shows unknown and stays as it was.
    ShowValue(cbInputCh, entry.inputChannel);
    edtOldPid->setText(Ds3PidDigits(entry.oldPid));
    edtNewPid->setText(Ds3PidDigits(entry.newPid));
    if (RunModal(*this) != QDialog::Accepted)
        return false;
    // Both PIDs are read before anything is stored: a bad text changes nothing.
    TTransparentTransmitEntry read = entry;
    try {
        // The 0xFFFF bound keeps the cast to 16 bits from cutting off digits.
        read.oldPid = static_cast<std::uint16_t>(TypedHexWithin(edtOldPid, 0xFFFF));
        read.newPid = static_cast<std::uint16_t>(TypedHexWithin(edtNewPid, 0xFFFF));
    } catch (const ConvertError& error) {
        ShowErrorMessage(error.message(), this);
        return false;
    }
    // With no known choice in the combo box, the entry's own channel number is kept.
    read.inputChannel = static_cast<std::uint8_t>(KnownValue(cbInputCh).value_or(entry.inputChannel));
    entry = read;
    return true;
}

void ShowDs3PidPassRow(QTreeWidgetItem* row)
{
    const TTransparentTransmitEntry* e = TransparentTransmitList::EntryOf(row);
    if (!e)
        return;
    row->setText(0, e->inputChannel == 1 ? QStringLiteral("ASI") : QStringLiteral("DS3"));
    row->setText(1, QStringLiteral("0x") + Ds3PidDigits(e->oldPid));
    row->setText(2, QStringLiteral("0x") + Ds3PidDigits(e->newPid));
}

}  // namespace vek
