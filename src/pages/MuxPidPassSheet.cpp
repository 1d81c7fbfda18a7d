/*
 * Reads a unit's PID pass rules channel by channel into one list, lets the operator change them
 * there and writes all eight channels back. The list view holds the rules as text, and
 * ChannelPairs() sorts them into channels again for a send. Beside it, reads_ records which unit
 * the rows came from and which channels arrived whole. Refresh and Clear set that record,
 * ForgetRows() drops it, and Send asks it before anything goes out. Adding, editing or deleting
 * rows leaves the record alone, so a changed list can still be sent.
 */
#include "pages/MuxPidPassSheet.h"

#include "core/DeviceLink.h"
#include "platform/CatalogText.h"
#include "platform/Convert.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "widgets/NamedWidgets.h"
#include "widgets/dialogs/DialogParts.h"
#include "widgets/dialogs/TAboutBox5.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vek {

namespace {

constexpr int kPidPassChannels = 8;
// Room for any datagram, so that a reply longer than a channel's list can be
// is received and told as not whole rather than lost as no reply.
constexpr int kPidPassReadReply = 65536;

// Four upper-case digits behind a lower-case prefix: 511 gives "0x01FF". Only the digits pass
// through toUpper, otherwise the prefix would become "0X".
QString PidPassHex(unsigned pid) { return QStringLiteral("0x") + QStringLiteral("%1").arg(pid, 4, 16, QChar('0')).toUpper(); }

}  // namespace

MuxPidPassSheet::MuxPidPassSheet(std::function<SelectedNode()> unit, QWidget* parent)
    : QWidget(parent), unit_(std::move(unit)), reads_(kPidPassChannels)
{
    setObjectName("TabSheet35");
    ListView4 = NewReportList(this, "ListView4", 3);
    ListView4->setHeaderLabels({QStringLiteral("CH"), QStringLiteral("Old PID"), QStringLiteral("New PID")});
    BitBtn16 = NamedButton(nullptr, "BitBtn16", "Refresh");
    BitBtn14 = NamedButton(nullptr, "BitBtn14", "Send");
    BitBtn12 = NamedButton(nullptr, "BitBtn12", "Add");
    BitBtn15 = NamedButton(nullptr, "BitBtn15", "Edit");
    BitBtn13 = NamedButton(nullptr, "BitBtn13", "Delete");
    BitBtn17 = NamedButton(nullptr, "BitBtn17", "Clear");
    // There is no row to delete yet.
    BitBtn13->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {BitBtn16, BitBtn14, BitBtn12, BitBtn15, BitBtn13, BitBtn17})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ListView4, 1);
    layout->addLayout(buttons);

    ConnectGuarded(BitBtn16, &QPushButton::clicked, this, [this] { BitBtn16Click(); });
    ConnectGuarded(BitBtn14, &QPushButton::clicked, this, [this] { BitBtn14Click(); });
    ConnectGuarded(BitBtn12, &QPushButton::clicked, this, [this] { BitBtn12Click(); });
    ConnectGuarded(BitBtn15, &QPushButton::clicked, this, [this] { BitBtn15Click(); });
    ConnectGuarded(BitBtn13, &QPushButton::clicked, this, [this] { BitBtn13Click(); });
    ConnectGuarded(BitBtn17, &QPushButton::clicked, this, [this] { BitBtn17Click(); });
    ConnectGuarded(ListView4->header(), &QHeaderView::sectionClicked, this, [this](int) { ListView4ColumnClick(); });
}

void MuxPidPassSheet::AddRow(int channel, const QString& oldPid, const QString& newPid)
{
    new QTreeWidgetItem(ListView4, {QString::number(channel), oldPid, newPid});
}

// Identifies a unit by address and port together, so two nodes that share an address but not a
// port count as different units.
std::string MuxPidPassSheet::UnitKey(const SelectedNode& unit) { return unit.ip + ':' + std::to_string(unit.port); }

void MuxPidPassSheet::BitBtn16Click()
{
    ListView4->clear();
    // Taken once for the whole run, so all eight requests go to the unit under whose key the reads
    // are recorded.
    const SelectedNode unit = unit_();
    // Starts the record anew before the first request; what was read earlier, perhaps from another
    // unit, no longer counts towards a send.
    reads_.Begin(UnitKey(unit));
    for (int ch = 1; ch <= kPidPassChannels; ++ch) {
        const std::uint8_t request[] = {0x47, 0x13, std::uint8_t(ch)};
        std::vector<std::uint8_t> reply(kPidPassReadReply, 0);
        const int n = UdpRequestBuf(unit.ip, unit.port, request, 3, reply.data(), kPidPassReadReply, readMs_);
        // A channel without a reply is marked neither as read nor as short. It is therefore
        // missing from the eight that Send asks for.
        if (n <= 0)
            continue;
        const std::span<const std::uint8_t> got{reply.data(), std::size_t(n)};
        // A list that came short is recorded as such, yet its rows are still shown below when the
        // reply names this channel. The operator sees what arrived, but Send stays closed.
        if (MuxPidPassReplyWhole(got, ch))
            reads_.Read(ch);
        else
            reads_.CameShort(ch);
        // The length is tested first because byte 2, the channel number, exists only in a reply of
        // at least three bytes.
        if (got.size() < 3 || got[2] != ch)
            continue;  // another channel's list is none of this one's rows
        for (const MuxPidPassPair& p : ReadMuxPidPassReply(got))
            AddRow(ch, PidPassHex(p.oldPid), PidPassHex(p.newPid));
    }
    BitBtn13->setEnabled(true);
    // Told once after the loop, so several short channels do not interrupt the reading one by one.
    reads_.TellShort(this);
}

// Rows of different channels may be mixed in the list; each goes to index channel minus one, and
// the order within a channel is kept. Rows for channels 2, 1, 2 leave two pairs at index 1 and one
// at index 0. A row whose channel is outside 1 to 8 is left out.
std::array<std::vector<MuxPidPassPair>, 8> MuxPidPassSheet::ChannelPairs() const
{
    std::array<std::vector<MuxPidPassPair>, kPidPassChannels> channels;
    for (int i = 0; i < ListView4->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = ListView4->topLevelItem(i);
        const int ch = TextToInt(row->text(0));
        const auto pid = [](const QString& text) { return static_cast<std::uint16_t>(HexTextToInt(text)); };
        if (ch >= 1 && ch <= kPidPassChannels)
            channels[std::size_t(ch - 1)].push_back({pid(row->text(1)), pid(row->text(2))});
    }
    return channels;
}

void MuxPidPassSheet::BitBtn14Click()
{
    // The same copy serves the check and the socket, so the unit that was checked is the one
    // written to.
    const SelectedNode unit = unit_();
    if (!reads_.AllReadFrom(UnitKey(unit))) {
        TellRefreshFirst(this);
        return;
    }
    // Every row is read and every channel fits before the first datagram:
    // a list cut halfway would leave the unit with half the rules.
    const auto channels = ChannelPairs();
    std::array<std::vector<std::uint8_t>, kPidPassChannels> datagrams;
    // Runs over all eight channels, not only those with rows: a channel without any gets a
    // datagram with an empty list, which is how deleted rules disappear from the unit.
    for (int ch = 1; ch <= kPidPassChannels; ++ch) {
        auto datagram = BuildMuxPidPassWrite(ch, channels[std::size_t(ch - 1)]);
        if (!datagram) {
            ShowMessageBox({.text = CatalogFormat(MsgId::FmtChMorePidsThanSent, ch, kMuxPidPassMaxPairs),
                            .icon = QMessageBox::Warning},
                           this);
            return;
        }
        datagrams[std::size_t(ch - 1)] = std::move(*datagram);
    }
    CUdpSocket socket;
    if (!socket.Open(unit.ip, unit.port))
        return;
    // Sent in channel order, and no reply is awaited.
    for (const auto& d : datagrams)
        socket.Send(d.data(), int(d.size()));
}

void MuxPidPassSheet::BitBtn12Click()
{
    // The limit counts the rows of all channels together and applies to adding by hand; Refresh
    // does not look at it.
    if (ListView4->topLevelItemCount() >= kMaxRows)
        return;
    if (const auto rule = TAboutBox5::Ask({}, this))
        AddRow(rule->channel.toInt(), "0x" + rule->oldPid, "0x" + rule->newPid);
    BitBtn13->setEnabled(true);
}

void MuxPidPassSheet::BitBtn15Click()
{
    QTreeWidgetItem* row = ListView4->currentItem();
    if (!row || !row->isSelected()) {
        ShowMessageBox({.text = CatalogText(MsgId::PidPassEditNoRow), .icon = QMessageBox::Warning}, this);
        return;
    }
    // The dialog is given the row itself, so no texts are copied back here.
    TAboutBox5::EditRow(row, this);
}

void MuxPidPassSheet::BitBtn13Click()
{
    QTreeWidgetItem* row = ListView4->currentItem();
    if (!row || !row->isSelected()) {
        ShowMessageBox({.text = CatalogText(MsgId::PleaseConfirmProgramNumberDot), .icon = QMessageBox::Information},
                       this);
        return;
    }
    // The item leaves the tree when it is deleted, so the count in the next line no longer
    // includes it.
    delete row;
    if (ListView4->topLevelItemCount() == 0)
        BitBtn13->setEnabled(false);
}

void MuxPidPassSheet::BitBtn17Click()
{
    ListView4->clear();
    // Emptied on purpose: Send may clear the unit's lists.
    reads_.Emptied(UnitKey(unit_()));
}

// Empties the list as Clear does, but also withdraws the permission to send. Rows added afterwards
// cannot go out until a Refresh has read all eight channels or Clear has been pressed.
void MuxPidPassSheet::ForgetRows()
{
    ListView4->clear();
    reads_.Forget();
    BitBtn13->setEnabled(false);
}

// Sorts by channel whichever header was clicked. The comparison is by text, which matches the
// numeric order because channels 1 to 8 have one digit.
void MuxPidPassSheet::ListView4ColumnClick() { ListView4->sortItems(0, Qt::AscendingOrder); }

}  // namespace vek
