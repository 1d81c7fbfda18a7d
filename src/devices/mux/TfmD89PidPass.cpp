/*
 * Moves the PID pass table between the unit and a list page handed in by the caller. Get asks for
 * items by index until the unit answers with a bare echo, and then replaces the rows; Set packs
 * the rows, empties the unit's table and sends them one by one, each acknowledged by an echo of
 * the request's head. Rows carry a byte that the entry does not hold, so it survives the round
 * trip. read_ and notWhole_ together decide whether Set may run, and DropRows clears both along
 * with the rows.
 */
#include "devices/mux/TfmD89PidPass.h"

#include "core/DeviceLink.h"
#include "core/IsdbMuxReplies.h"
#include "core/MessageCatalog.h"
#include "core/PidPassTable.h"
#include "editors/TransparentTransmitDialogs.h"
#include "editors/TransparentTransmitList.h"
#include "frames/SetPressCheck.h"
#include "frames/UnitAddress.h"
#include "platform/CatalogText.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "platform/QtText.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <vector>

namespace vek {

namespace {

constexpr int kPidPassReplyBuffer = 128 * 1024;
// The whole head is compared, index included, so a reply about another item does not match.
constexpr int kPidPassEcho = 8;
// As an index it stands for the whole table: sent with the write flag it empties the unit.
constexpr std::uint32_t kPidPassEmptyTable = 0xFFFFFFFFu;
// A row read from the unit keeps the spare byte of the unit's item.
constexpr int kSpareByteRole = Qt::UserRole + 3;

std::uint8_t SpareByteOf(const QTreeWidgetItem* row)
{
    const QVariant spare = row->data(0, kSpareByteRole);
    return spare.isValid() ? std::uint8_t(spare.toInt()) : 0;
}

// Each request is built anew with its own index, never from a reply's bytes.
std::vector<std::uint8_t> PidPassHead(const IsdbPidPassCommands& c, std::uint8_t write, std::uint32_t i)
{
    // The index goes out low byte first: item 300 (0x12C) travels as 2C 01 00 00.
    return {0x47, c.type, c.command, write, std::uint8_t(i), std::uint8_t(i >> 8), std::uint8_t(i >> 16),
            std::uint8_t(i >> 24)};
}

// The steps both entry dialogs take; the entry changes only when it fits.
bool EditIsdbPidPassEntryOn(IsdbPidPassDialog& dialog, QWidget* parent, TTransparentTransmitEntry& entry)
{
    dialog.LoadCaptions();
    dialog.setWindowTitle(QStringLiteral("Transparent Transport Pass"));
    dialog.lblInput_chunnel->setText(QStringLiteral("Source"));
    dialog.lblOutput_chunnel->setEnabled(true);
    dialog.edtOutChId->setEnabled(true);
    dialog.lblInChIdRange->setText(QStringLiteral("1..12"));
    TTransparentTransmitEntry edited = entry;
    if (!dialog.EditEntry(edited))
        return false;
    // The unit's item carries input and layer less one in a byte each.
    if (!D89PidPassTable::Fits(edited)) {
        ShowErrorMessage(CatalogText(MsgId::D89PidPassRange), parent);
        return false;
    }
    entry = edited;
    return true;
}

}  // namespace

D89PidPassTable::D89PidPassTable(const UnitAddress& unit, TfmIsdbTransparentTransmit& page)
    : D89PidPassTable(unit, page, kD89PidPassCommands)
{
}

D89PidPassTable::D89PidPassTable(const UnitAddress& unit, TfmIsdbTransparentTransmit& page,
                                 IsdbPidPassCommands commands)
    : commands_(commands), unit_(unit), page_(page)
{
    read_.Bind(&unit_);
    read_.SetButton(page_.btnSetTransparentTransmitTable);
    rowsView_ = unit_.Views().Add([this] { DropRows(); });
    // The hook and both click handlers capture this, so the object has to live as long as the page
    // can call them.
    page_.EditEntryHook = [this](TTransparentTransmitEntry& entry) { return commands_.editEntry(&page_, entry); };
    ConnectGuarded(page_.btnGetTransparentTransmitTable, &QPushButton::clicked, &page_,
                   [this] { btnGetTransparentTransmitTableClick(); });
    ConnectGuarded(page_.btnSetTransparentTransmitTable, &QPushButton::clicked, &page_,
                   [this] { btnSetTransparentTransmitTableClick(); });
}

void D89PidPassTable::DropRows()
{
    read_.Drop();
    notWhole_ = false;
    page_.lvTransparentTransmit->clear();
}

bool D89PidPassTable::Fits(const TTransparentTransmitEntry& e)
{
    // Input 1..12 goes out as 0..11 and layer 1..4 as 0..3; a 0 let through here would become 255
    // in its byte.
    return e.inputChannel >= 1 && e.inputChannel <= 12 && e.outputLayer >= 1 && e.outputLayer <= 4 &&
           (e.outputChoice == 0 || e.outputChoice == 1);
}

bool D89PidPassTable::EditEntry(QWidget* parent, TTransparentTransmitEntry& entry)
{
    TfrmD89TransparentTransmitTpl dialog(parent);
    return EditIsdbPidPassEntryOn(dialog, parent, entry);
}

bool D89PidPassTable::EditIsdbEntry(QWidget* parent, TTransparentTransmitEntry& entry)
{
    TfrmIsdbTransparentTransmitTpl dialog(parent);
    return EditIsdbPidPassEntryOn(dialog, parent, entry);
}

void D89PidPassTable::btnGetTransparentTransmitTableClick()
{
    const std::string ip = unit_.GetIp();
    const int port = unit_.GetPort();
    std::vector<std::uint8_t> reply(kPidPassReplyBuffer);
    std::vector<std::array<std::uint8_t, kIsdbPidPassItemSize>> items;
    bool more = false;
    // No count is known ahead, so the loop runs until something stops it. A table of three items
    // takes four requests, the last answered by the eight echoed bytes alone.
    for (std::uint32_t i = 0;; ++i) {
        const std::vector<std::uint8_t> request = PidPassHead(commands_, 0x00, i);
        const int n = UdpRequestBuf(ip, port, request.data(), int(request.size()), reply.data(), kPidPassReplyBuffer,
                                    timeoutMs);
        const bool echoed = EchoMatches(reply.data(), n, request.data(), kPidPassEcho);
        if (echoed && n == kPidPassEcho)
            break;
        const auto item = echoed ? DecodePidPassItemReply(Received(reply.data(), n)) : std::nullopt;
        // No answer is no table: the rows of an earlier read are no longer
        // the unit's, and Set waits for a Get that reads it.
        if (!item) {
            DropRows();
            ShowMessage(QtText(Msg(MsgId::GettingFailure)), &page_);
            return;
        }
        // The check comes after decoding, so one item past the limit is asked for. With maxItems
        // 256, a table of exactly 256 ends on the bare echo to index 256, while a real item there
        // sets more.
        if (items.size() == std::size_t(commands_.maxItems)) {
            more = true;
            break;
        }
        items.push_back(*item);
    }
    page_.lvTransparentTransmit->clear();
    for (const auto& item : items) {
        QTreeWidgetItem* row = page_.AddItem(*UnpackIsdbPidPassItem(item));
        row->setData(0, kSpareByteRole, int(item[kIsdbPidPassSpareByte]));
    }
    // A part of the table is shown, never set: Set would empty the unit's
    // table and write back only the part.
    notWhole_ = more;
    if (more) {
        read_.Drop();
        ShowMessage(CatalogFormat(MsgId::FmtOnlyFirstEntriesRead, commands_.maxItems), &page_);
        return;
    }
    read_.Mark(ip, port);
}

void D89PidPassTable::btnSetTransparentTransmitTableClick()
{
    // Tested before Here(), because the partial Get has dropped the mark too: this way the
    // operator learns of the limit and not just that a Get is needed.
    if (notWhole_) {
        TellNotRead(CatalogFormat(MsgId::FmtTableNotReadWholeNotSet, commands_.maxItems), &page_);
        return;
    }
    if (!read_.Here()) {
        TellNotRead(&page_);
        return;
    }
    const std::string ip = unit_.GetIp();
    const int port = unit_.GetPort();
    // Every request is built before the first is sent, because the first one empties the unit's
    // table: an exception while packing a row then leaves that table alone.
    std::vector<std::vector<std::uint8_t>> requests = {PidPassHead(commands_, 0x01, kPidPassEmptyTable)};
    std::vector<QTreeWidgetItem*> rows;
    for (int r = 0; r < page_.lvTransparentTransmit->topLevelItemCount(); ++r)
        if (QTreeWidgetItem* row = page_.lvTransparentTransmit->topLevelItem(r); page_.EntryOf(row))
            rows.push_back(row);
    // i counts the rows kept above, not list positions, so the indices sent to the unit run
    // without gaps.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::vector<std::uint8_t> request = PidPassHead(commands_, 0x01, std::uint32_t(i));
        const auto item = PackIsdbPidPassItem(*page_.EntryOf(rows[i]), SpareByteOf(rows[i]));
        request.insert(request.end(), item.begin(), item.end());
        requests.push_back(std::move(request));
    }
    std::array<std::uint8_t, 256> reply{};
    // Request 0 empties the table and request k carries row k - 1. A missing echo at k = 3 means
    // that the emptying and two rows were acknowledged, so the message gives 2. Sending stops
    // there, and the later rows stay unsent.
    for (std::size_t k = 0; k < requests.size(); ++k) {
        const std::vector<std::uint8_t>& request = requests[k];
        const int n = UdpRequestBuf(ip, port, request.data(), int(request.size()), reply.data(), int(reply.size()),
                                    timeoutMs);
        if (EchoMatches(reply.data(), n, request.data(), kPidPassEcho))
            continue;
        // The unit's table was emptied first: what it holds now is a part.
        if (k == 0)
            ShowMessage(QtText(Msg(MsgId::SettingFailure)), &page_);
        else
            ShowMessage(CatalogFormat(MsgId::FmtSettingFailureHoldsFirst, k - 1, rows.size()), &page_);
        return;
    }
}

}  // namespace vek
