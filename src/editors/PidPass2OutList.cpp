/*
 * Shows, packs and edits the entries of a PID pass list, where an entry joins an input and an old
 * PID to an output choice and a new PID. The entry attached to a row is the data, and the row
 * texts are only written from it. The codec turns entries into five-byte items and back, and the
 * dialog function changes an entry only once all its values have passed. An output choice outside
 * 1 to 3 shows as an empty cell, yet it stays in the entry through an edit.
 */
#include "editors/PidPass2OutList.h"

#include "core/MessageCatalog.h"
#include "editors/TransparentTransmitDialogs.h"
#include "frames/CodedRows.h"
#include "frames/SideValues.h"
#include "platform/CatalogText.h"
#include "platform/Convert.h"
#include "platform/DialogGate.h"
#include "widgets/EditHelpers.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidgetItem>

namespace vek {

namespace {

// The largest value of a 13-bit PID, 8191 in decimal.
constexpr int kMaxPid = 0x1FFF;

// Only the digits are upper-cased, so 26 gives "0x001A". The mask keeps the text to four digits.
QString PidPass2OutHex(unsigned value) { return QStringLiteral("0x") + QString("%1").arg(value & 0xFFFF, 4, 16, QChar('0')).toUpper(); }

}  // namespace

QString PidPassOutputText(int selector)
{
    switch (selector) {
    case 1: return QStringLiteral("A");
    case 2: return QStringLiteral("B");
    case 3: return QStringLiteral("A,B");
    default: return {};
    }
}

void ShowPidPass2OutItem(QTreeWidgetItem* row)
{
    // A row without an entry is left as it is.
    const TTransparentTransmitEntry* e = TransparentTransmitList::EntryOf(row);
    if (!e)
        return;
    row->setText(0, PidPass2OutHex(e->inputChannel));
    row->setText(1, PidPassOutputText(e->outputChoice));
    row->setText(2, PidPass2OutHex(e->oldPid));
    row->setText(3, PidPass2OutHex(e->newPid));
}

void ShowPidPass2OutItemDecimal(QTreeWidgetItem* row)
{
    // Writes all four columns first and then replaces the input alone: input 10 reads "10" instead
    // of "0x000A".
    ShowPidPass2OutItem(row);
    if (const TTransparentTransmitEntry* e = TransparentTransmitList::EntryOf(row))
        row->setText(0, QString::number(e->inputChannel));
}

// The two functions are inverses except for the input, which is not part of an item. It arrives as
// a separate argument, since the lists travel per input.
PidPassItemCodec OutputOldNewPidItems()
{
    return {.toEntry =
                [](int channel, std::span<const std::uint8_t> item) {
                    TTransparentTransmitEntry e{};
                    e.inputChannel = static_cast<std::uint8_t>(channel);
                    // Reads item[0] to item[4] without a length check, so the caller must pass at
                    // least five bytes.
                    e.outputChoice = item[0];
                    // High byte first: 0x01 and 0x23 give 0x0123.
                    e.oldPid = static_cast<std::uint16_t>(item[1] << 8 | item[2]);
                    e.newPid = static_cast<std::uint16_t>(item[3] << 8 | item[4]);
                    return e;
                },
            .toItem =
                [](const TTransparentTransmitEntry& e) {
                    return std::vector<std::uint8_t>{static_cast<std::uint8_t>(e.outputChoice),
                                                     static_cast<std::uint8_t>(e.oldPid >> 8),
                                                     static_cast<std::uint8_t>(e.oldPid),
                                                     static_cast<std::uint8_t>(e.newPid >> 8),
                                                     static_cast<std::uint8_t>(e.newPid)};
                }};
}

TfmPidPass2Out::TfmPidPass2Out(QWidget* parent)
    : TransparentTransmitList(parent, {"Input Channel", "Output Channel", "Input PID(0x)", "Output PID(0x)"},
                              TTransparentTransmitEntry{1, 0, 1, 0, 0}, &ShowPidPass2OutItem)
{
    // The base constructor has already created the buttons; the names set here replace theirs for
    // any lookup by object name.
    setObjectName("fmPidPass2Out");
    btnDel->setObjectName("btnDelete");
    btnModify->setObjectName("btnModify_TT_Table");
}

bool EditPidPass2OutEntry(QWidget* parent, TTransparentTransmitEntry& entry)
{
    return EditPidPass2OutEntry(parent, entry, PidPass2OutDialogStyle{});
}

// Fills the dialog, runs it, converts the texts, checks the ranges and only then writes.
// Cancelling or a value out of range returns false, and a text that does not convert leaves by
// exception; the entry is unchanged in each case.
bool EditPidPass2OutEntry(QWidget* parent, TTransparentTransmitEntry& entry, const PidPass2OutDialogStyle& style)
{
    TfrmTransparentTransmit dialog(parent);
    dialog.LoadCaptions();
    // Without a label of its own, the default style shows "(1~8)".
    dialog.lblInputChRange->setText(style.rangeLabel.isEmpty() ? QStringLiteral("(1~%1)").arg(style.inputs)
                                                               : style.rangeLabel);
    if (!style.caption.isEmpty())
        dialog.setWindowTitle(style.caption);
    // The input shows in the base OK reads it in, and whole when wider than
    // the edit's typing limit: either way, OK would store another input
    // than the unit's.
    ShowWholeText(dialog.edtInChId, QString::number(entry.inputChannel, style.decimalInput ? 10 : 16).toUpper());
    // An output the list does not offer shows unknown and stays as it was.
    ShowValue(dialog.edtOutChId, static_cast<int>(entry.outputChoice));
    // PIDs are padded to four digits, so 256 shows as "0100".
    dialog.edtOldPid->setText(QString("%1").arg(entry.oldPid, 4, 16, QChar('0')).toUpper());
    dialog.edtNewPid->setText(QString("%1").arg(entry.newPid, 4, 16, QChar('0')).toUpper());
    if (RunModal(dialog) != QDialog::Accepted)
        return false;
    // Every text converts before the entry changes.
    const std::int64_t channel = style.decimalInput ? TextToInt(dialog.edtInChId->text())
                                                    : std::int64_t(TypedHexWithin(dialog.edtInChId, 0xFFFFFFFFu));
    // The limit is 16 bits and not 13, so a value such as 2000 hexadecimal still gets through to
    // the PID range message below.
    const int oldPid = int(TypedHexWithin(dialog.edtOldPid, 0xFFFF));
    const int newPid = int(TypedHexWithin(dialog.edtNewPid, 0xFFFF));
    // The unit keeps the lists of its first inputs only.
    if (channel < 1 || channel > style.inputs) {
        // The channel is held in 64 bits, so a typed FFFFFFFF stays a large positive number and is
        // refused here. Narrowed to a byte before the check, 257 would pass as input 1.
        ShowMessage(CatalogFormat(MsgId::FmtInputChannelRange, style.inputs), parent);
        return false;
    }
    // The dialog offers 13 bits; more would reach the unit as another PID.
    if (oldPid < 0 || oldPid > kMaxPid || newPid < 0 || newPid > kMaxPid) {
        ShowMessage(CatalogText(MsgId::PidRange0To1fff), parent);
        return false;
    }
    // The range check makes this cast lossless only while style.inputs is at most 255.
    entry.inputChannel = static_cast<std::uint8_t>(channel);
    // KnownValue yields nothing while the box shows an unknown output, and the entry's own value
    // is then written back.
    entry.outputChoice = KnownValue(dialog.edtOutChId).value_or(static_cast<int>(entry.outputChoice));
    entry.oldPid = static_cast<std::uint16_t>(oldPid);
    entry.newPid = static_cast<std::uint16_t>(newPid);
    return true;
}

}  // namespace vek
