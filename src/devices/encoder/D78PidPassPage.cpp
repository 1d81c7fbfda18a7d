/*
 * Wraps a shared list editor as a page and ties its Get and Set buttons to one list exchange with
 * the unit. The constructor strips the handlers the buttons already have, connects guarded ones
 * and then creates the binding that both clicks and Forget go through. Rows are edited through a
 * hook that opens a modal dialog; the dialog changes only the entry it was given and sends nothing
 * itself.
 */
#include "devices/encoder/D78PidPassPage.h"

#include "core/PidPassTable.h"
#include "editors/PidPass2OutList.h"
#include "editors/TransparentTransmitDialogs.h"
#include "frames/CodedRows.h"
#include "frames/SideValues.h"
#include "platform/Convert.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vek {

namespace {

constexpr int kD78PidPassInput = 1;
constexpr std::size_t kD78PidPassItemSize = 5;

ListExchange D78PidPassExchange()
{
    // The count is one byte at offset 0 and the rows follow at once, 5 bytes apiece: the first at
    // offset 1, the third at 1 + 2 x 5 = 11.
    return {.getRequest = {0x47, 0x78, 0x4B},
            .setHeader = {0x47, 0x78, 0x4A},
            .layout = {.count = {.offset = 0, .width = 1}, .firstItem = 1, .stride = kD78PidPassItemSize,
                       .maxItems = kMaxPidPassItems},
            .firstChannel = kD78PidPassInput,
            .lastChannel = kD78PidPassInput,
            .port = BlockExchange::Port::Frame,
            .getTimeoutMs = 1200,
            .setTimeoutMs = 1200};
}

}  // namespace

D78PidPassPage::D78PidPassPage(const UnitAddress& unit, QWidget* parent)
    : QWidget(parent), lists_(unit, D78PidPassExchange())
{
    setObjectName(QStringLiteral("tbsPidTransparentTransport"));
    fmTransparentTransmit = new TfmPidPass2Out(this);
    (new QVBoxLayout(this))->addWidget(fmTransparentTransmit);
    fmTransparentTransmit->EditEntryHook = [this](TTransparentTransmitEntry& e) { return EditD78PidPassEntry(this, e); };
    QPushButton* getButton = fmTransparentTransmit->btnGetTransparentTransmitTable;
    QPushButton* setButton = fmTransparentTransmit->btnSetTransparentTransmitTable;
    // A null slot and receiver drop every connection of the clicked signal, so one click does not
    // run two handlers. This must stay ahead of the connections below, which it would drop as
    // well.
    for (QPushButton* b : {getButton, setButton})
        QObject::disconnect(b, &QPushButton::clicked, nullptr, nullptr);
    ConnectGuarded(getButton, &QPushButton::clicked, this, &D78PidPassPage::btnGetTransparentTransmitTableClick);
    ConnectGuarded(setButton, &QPushButton::clicked, this, &D78PidPassPage::btnSetTransparentTransmitTableClick);
    // Both click handlers and Forget dereference view_ without a check, so it has to be set before
    // the constructor ends.
    view_ = std::make_unique<TransparentTransmitBinding>(*fmTransparentTransmit, lists_, OutputOldNewPidItems());
}

// Defined here because the header only forward-declares the binding, and unique_ptr needs the
// complete type to delete it.
D78PidPassPage::~D78PidPassPage() = default;

void D78PidPassPage::LoadCaptions() { fmTransparentTransmit->LoadCaptions(); }

void D78PidPassPage::Forget() { view_->Clear(); }

void D78PidPassPage::btnGetTransparentTransmitTableClick() { view_->Get(this); }

void D78PidPassPage::btnSetTransparentTransmitTableClick()
{
    view_->Set(kD78PidPassInput, kD78PidPassInput, this);
}

bool EditD78PidPassEntry(QWidget* parent, TTransparentTransmitEntry& entry)
{
    TfrmTransparentTransmit dialog(parent);
    dialog.LoadCaptions();
    dialog.edtInChId->setText(QString::number(kD78PidPassInput));
    dialog.edtInChId->setEnabled(false);
    dialog.edtOutChId->setEnabled(false);
    dialog.lblInputChRange->setText(QString::number(kD78PidPassInput));
    // An output the list does not offer shows unknown and stays as it was.
    ShowValue(dialog.edtOutChId, static_cast<int>(entry.outputChoice));
    // Four upper-case hex digits, padded with zeros: 0x1F shows as 001F.
    dialog.edtOldPid->setText(QStringLiteral("%1").arg(entry.oldPid, 4, 16, QLatin1Char('0')).toUpper());
    dialog.edtNewPid->setText(QStringLiteral("%1").arg(entry.newPid, 4, 16, QLatin1Char('0')).toUpper());
    if (RunModal(dialog) != QDialog::Accepted)
        return false;
    // Both PIDs convert before the entry changes.
    const int oldPid = int(TypedHexWithin(dialog.edtOldPid, 0xFFFF));
    const int newPid = int(TypedHexWithin(dialog.edtNewPid, 0xFFFF));
    // The last point at which the edit can be refused: nothing has been written to the entry yet,
    // so the caller's row is still whole.
    if (!PidsFit(oldPid, newPid, parent))
        return false;
    entry.inputChannel = kD78PidPassInput;
    entry.outputChoice = KnownValue(dialog.edtOutChId).value_or(static_cast<int>(entry.outputChoice));
    entry.oldPid = static_cast<std::uint16_t>(oldPid);
    entry.newPid = static_cast<std::uint16_t>(newPid);
    return true;
}

}  // namespace vek
