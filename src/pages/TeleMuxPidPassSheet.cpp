/*
 * Shows the PID replacement rules of eight channels as rows of one list, lets the user change them
 * and writes them back to the unit. The list is the only working copy; reads_ keeps beside it
 * which channels were read, and from which unit. Refresh fills both, channel by channel. Send goes
 * ahead only when reads_ accounts for every channel of the unit now selected, then turns the rows
 * into one datagram a channel and opens the socket last.
 */
#include "pages/TeleMuxPidPassSheet.h"

#include "core/DeviceLink.h"
#include "core/TelePidPassList.h"
#include "platform/CatalogText.h"
#include "platform/Convert.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "widgets/NamedWidgets.h"
#include "widgets/dialogs/DialogParts.h"
#include "widgets/dialogs/TAboutBox5.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <array>
#include <memory>
#include <vector>

namespace vek {

namespace {

// Channels are numbered from 1 in the rows and in the requests, so loops run from 1 to 8 and
// arrays counted from 0 need ch - 1.
constexpr int kTelePassChannels = 8;
constexpr std::uint8_t kTelePassFamily = 0x43;

// toUpper raises the prefix as well, so "0X" is turned back: 0x1AB gives "0x01AB".
QString TelePassHex(unsigned pid) { return QStringLiteral("0x%1").arg(pid, 4, 16, QChar('0')).toUpper().replace("0X", "0x"); }

void TellNoRowSelected(QMessageBox::Icon icon, QWidget* parent)
{
    ShowMessageBox({.text = CatalogText(MsgId::PleaseSelectedProgramNumber), .icon = icon}, parent);
}

}  // namespace

TeleMuxPidPassSheet::TeleMuxPidPassSheet(UnitSource unit, QWidget* parent)
    : QWidget(parent), unit_(std::move(unit)), reads_(kTelePassChannels)
{
    auto* group = Named(new QGroupBox(this), "GroupBox62");
    ListView9 = NewReportList(group, "ListView9", 3);
    ListView9->setHeaderLabels({QStringLiteral("     CH"), QStringLiteral("    Old PID"), QStringLiteral("       New PID")});
    (new QVBoxLayout(group))->addWidget(ListView9);
    BitBtn75 = NamedButton(nullptr, "BitBtn75", "Add");
    BitBtn76 = NamedButton(nullptr, "BitBtn76", "Delete");
    BitBtn78 = NamedButton(nullptr, "BitBtn78", "Edit");
    BitBtn80 = NamedButton(nullptr, "BitBtn80", "Clear");
    BitBtn79 = NamedButton(nullptr, "BitBtn79", "Refresh");
    BitBtn77 = NamedButton(nullptr, "BitBtn77", "Send");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {BitBtn75, BitBtn76, BitBtn78, BitBtn80, BitBtn79, BitBtn77})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addLayout(buttons);

    ConnectGuarded(BitBtn75, &QPushButton::clicked, this, [this] { BitBtn75Click(); });
    ConnectGuarded(BitBtn76, &QPushButton::clicked, this, [this] { BitBtn76Click(); });
    ConnectGuarded(BitBtn78, &QPushButton::clicked, this, [this] { BitBtn78Click(); });
    ConnectGuarded(BitBtn80, &QPushButton::clicked, this, [this] { BitBtn80Click(); });
    ConnectGuarded(BitBtn79, &QPushButton::clicked, this, [this] { BitBtn79Click(); });
    ConnectGuarded(BitBtn77, &QPushButton::clicked, this, [this] { BitBtn77Click(); });
}

// Ties a read to the address and port it came from, so that rules read from one unit are not sent
// to another selected later.
std::string TeleMuxPidPassSheet::UnitKey() const
{
    const SelectedNode unit = unit_();
    return unit.ip + ':' + std::to_string(unit.port);
}

// Unlike Clear, this forgets the reads, so the empty list does not count as one the user emptied
// and Send asks for a Refresh first.
void TeleMuxPidPassSheet::Reset()
{
    ListView9->clear();
    reads_.Forget();
}

void TeleMuxPidPassSheet::AddRow(const QString& channel, const QString& oldPid, const QString& newPid)
{
    // The item belongs to the tree it is created in, which frees it on clear.
    new QTreeWidgetItem(ListView9, {channel, oldPid, newPid});
}

void TeleMuxPidPassSheet::BitBtn75Click()
{
    // A full list ends here, before the dialog is opened.
    if (ListView9->topLevelItemCount() >= kMaxRows)
        return;
    // The dialog gives the PIDs as bare digits; the prefix makes these rows look like those from
    // Refresh.
    if (const auto rule = TAboutBox5::Ask({}, this))
        AddRow(rule->channel, "0x" + rule->oldPid, "0x" + rule->newPid);
    // Undoes the lock that BitBtn76Click sets when the last row goes.
    BitBtn76->setEnabled(true);
}

void TeleMuxPidPassSheet::BitBtn76Click()
{
    QTreeWidgetItem* row = ListView9->currentItem();
    // Qt can keep a current item that is not selected, so both are tested; otherwise a row the
    // user does not see marked could be deleted.
    if (!row || !row->isSelected()) {
        TellNoRowSelected(QMessageBox::Information, this);
        return;
    }
    // Deleting the item also takes it out of the tree, so the count below is already the new one.
    delete row;
    if (ListView9->topLevelItemCount() == 0)
        BitBtn76->setEnabled(false);
}

void TeleMuxPidPassSheet::BitBtn78Click()
{
    QTreeWidgetItem* row = ListView9->currentItem();
    if (!row || !row->isSelected()) {
        TellNoRowSelected(QMessageBox::Warning, this);
        return;
    }
    TAboutBox5::EditRow(row, this);
}

void TeleMuxPidPassSheet::BitBtn80Click()
{
    ListView9->clear();
    // Emptied on purpose: Send may clear the unit's lists.
    reads_.Emptied(UnitKey());
}

// Asks for the channels one after another, waiting up to readMs_ for each, and rebuilds the list
// from the replies. A silent channel is passed over without being marked as read, and the others
// are still shown.
void TeleMuxPidPassSheet::BitBtn79Click()
{
    ListView9->clear();
    const SelectedNode unit = unit_();
    // Starts the record anew under this unit's key, before any channel reports into it.
    reads_.Begin(UnitKey());
    for (int ch = 1; ch <= kTelePassChannels; ++ch) {
        const std::uint8_t request[] = {0x47, kTelePassFamily, 0x13, std::uint8_t(ch)};
        std::array<std::uint8_t, kTelePidPassReply> reply{};
        const int n = UdpRequestBuf(unit.ip, unit.port, request, 4, reply.data(), kTelePidPassReply, readMs_);
        if (n <= 0)
            continue;
        // Only the bytes received are decoded; the zeros filling the rest of the buffer must not
        // pass for rules.
        const auto read = ReadTelePidPassReply(std::span<const std::uint8_t>(reply).first(std::size_t(n)), ch);
        // A reply that decodes but is not whole still shows its rows below, yet counts as short,
        // so the list is not mistaken for the full one.
        if (read && read->whole)
            reads_.Read(ch);
        else
            reads_.CameShort(ch);
        if (!read)
            continue;
        const PidPassList& list = read->list;
        for (int k = 0; k < list.count; ++k)
            AddRow(QString::number(ch), TelePassHex(list.items[k].oldPid), TelePassHex(list.items[k].newPid));
    }
    BitBtn76->setEnabled(true);
    // Called once after the last channel, not for each short one.
    reads_.TellShort(this);
}

void TeleMuxPidPassSheet::BitBtn77Click()
{
    const SelectedNode unit = unit_();
    // Every channel gets a datagram below, even one without rows. A channel that was never read
    // would be written as empty and lose its rules.
    if (!reads_.AllReadFrom(UnitKey())) {
        TellRefreshFirst(this);
        return;
    }
    // Every row converts and every channel fits before the first datagram:
    // a table cut halfway would leave the unit with half the rules.
    std::vector<std::unique_ptr<TTransparentTransmitEntry>> rows;
    // Plain pointers to the entries owned by rows. Each entry has its own allocation, so the
    // pointers stay good while that vector grows.
    std::vector<TTransparentTransmitEntry*> entries;
    for (int i = 0; i < ListView9->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = ListView9->topLevelItem(i);
        bool isNumber = false;
        const int ch = row->text(0).trimmed().toInt(&isNumber);
        // A row whose channel is not a number from 1 to 8 is skipped and takes no part in the
        // send.
        if (!isNumber || ch < 1 || ch > kTelePassChannels)
            continue;
        const int oldPid = HexTextToInt(row->text(1));
        const int newPid = HexTextToInt(row->text(2));
        // Tested before the narrowing to 16 bits, which would turn 0x10000 into 0. One bad row
        // stops the whole send.
        if (oldPid < 0 || oldPid > 0xFFFF || newPid < 0 || newPid > 0xFFFF) {
            ShowMessageBox({.text = CatalogFormat(MsgId::FmtChRowNoPid, ch, row->text(1), row->text(2)),
                            .icon = QMessageBox::Warning},
                           this);
            return;
        }
        rows.push_back(std::make_unique<TTransparentTransmitEntry>(
            PidPassEntryOf(ch, {0, std::uint16_t(oldPid), std::uint16_t(newPid)})));
        entries.push_back(rows.back().get());
    }
    // Slots are addressed by channel number, so 8 channels need 9 slots and slot 0 is not used
    // here.
    PidPassTable table(kTelePassChannels + 1);
    // A returned text is the reason the rows were refused; no value means that all of them found a
    // place.
    if (const auto refusal = CollectPidPassItems(entries, table)) {
        ShowMessageBox({.text = QString::fromStdString(*refusal), .icon = QMessageBox::Warning}, this);
        return;
    }
    std::array<std::vector<std::uint8_t>, kTelePassChannels> datagrams;
    for (int ch = 1; ch <= kTelePassChannels; ++ch)
        datagrams[std::size_t(ch - 1)] = BuildTelePidPassWrite(ch, table.Slot(ch));
    CUdpSocket socket;
    if (!socket.Open(unit.ip, unit.port))
        return;
    // Channel 1 goes first, in the order the datagrams were built.
    for (const auto& d : datagrams)
        socket.Send(d.data(), int(d.size()));
}

}  // namespace vek
