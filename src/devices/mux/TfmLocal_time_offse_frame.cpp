/*
 * Moves one output's list of per-country time offset entries between the unit and a one-column
 * list, over UDP. Get gathers the whole list first, then replaces the rows and marks in read_
 * which address was read; Set goes ahead only while that mark holds. Each row owns its decoded
 * entry and, when it came from a unit, the raw bytes and the address that gave them, and Set
 * encodes over those bytes. Add, Modify, Del and Clear change the rows alone, so nothing reaches
 * the unit before Set. SetUnit has to come first: without a unit Get returns at once.
 */
#include "devices/mux/TfmLocal_time_offse_frame.h"

#include "core/DeviceLink.h"
#include "core/LocalTimeOffsetEntryCodec.h"
#include "core/MessageCatalog.h"
#include "core/RegionTables.h"
#include "editors/CountryRegionEditors.h"
#include "frames/SetPressCheck.h"
#include "frames/UnitAddress.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "platform/QtText.h"
#include "widgets/dialogs/DialogParts.h"

#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vek {

namespace {

constexpr std::uint8_t kLtoRead = 0x2C;
constexpr std::uint8_t kLtoWrite = 0x2D;
// An entry starts at this offset in requests and replies alike, so a full datagram is 6 + 484 =
// 490 bytes.
constexpr std::size_t kLtoHeader = 6;   // 47 89 cmd out i n
constexpr std::size_t kLtoEcho = 4;     // byte 4 says whether the entry is there
// Requests carry the index in byte 4, but the list stops at 255 rows: the highest index is 254 and
// never equals this mark.
constexpr std::uint8_t kLtoNoEntry = 0xFF;
constexpr int kLtoBuffer = 32768;

// The bytes a unit gave for one entry, and which unit gave them.
struct UnitEntryBytes {
    std::string ip;
    int port = -1;
    LocalTimeOffsetEntryBytes bytes{};
};

// A list row and the entry it owns; its caption is the country's name.
class LtoEntryItem : public QTreeWidgetItem {
public:
    explicit LtoEntryItem(const LocalTimeOffsetEntry& e, std::optional<UnitEntryBytes> given = std::nullopt)
        : entry(e), given_(std::move(given))
    {
        Refresh();
    }
    // Has to run after each change of entry, since the caption is not tied to it. A code the
    // country table lacks gives an empty caption, yet the row stays and is still sent.
    void Refresh()
    {
        const std::optional<int> row = FindCountryByAlpha3(entry.countryCode);
        setText(0, row ? QString::fromLatin1(CountryTableEntry(*row).name) : QString());
    }
    // The entry for this unit: over the bytes it gave for it, so that the row
    // slots past the count stay as it keeps them; an entry made here, or read
    // from another unit, has zeros there.
    LocalTimeOffsetEntryBytes BytesFor(const UnitAddress& unit) const
    {
        // Address and port must both match: bytes read at one port are not reused for another port
        // of the same address.
        if (given_ && given_->ip == unit.GetIp() && given_->port == unit.GetPort())
            return EncodeLocalTimeOffsetEntryOver(entry, given_->bytes);
        return EncodeLocalTimeOffsetEntry(entry);
    }
    LocalTimeOffsetEntry entry;

private:
    std::optional<UnitEntryBytes> given_;
};

}  // namespace

TfmLocal_time_offse_frame::TfmLocal_time_offse_frame(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fmLocal_time_offse_frame"));
    lvNit = NewReportList(this, "lvNit", 1);
    lvNit->setHeaderLabels({QStringLiteral("country code")});
    btnNit1Get = NewNamedButton(this, "btnNit1Get", QStringLiteral("Get"));
    btnNit1Set = NewNamedButton(this, "btnNit1Set", QStringLiteral("Set"));
    btnAdd = NewNamedButton(this, "btnAdd", QStringLiteral("Add"));
    btnModify = NewNamedButton(this, "btnModify", QStringLiteral("Modify"));
    btnDel = NewNamedButton(this, "btnDel", QStringLiteral("Del"));
    btnClear = NewNamedButton(this, "btnClear", QStringLiteral("Clear"));
    read_.SetButton(btnNit1Set);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lvNit, 1);
    layout->addLayout(ButtonRow({btnAdd, btnModify, btnDel, btnClear, btnNit1Get, btnNit1Set}));

    ConnectGuarded(btnNit1Get, &QPushButton::clicked, this, &TfmLocal_time_offse_frame::btnNit1GetClick);
    ConnectGuarded(btnNit1Set, &QPushButton::clicked, this, &TfmLocal_time_offse_frame::btnNit1SetClick);
    ConnectGuarded(btnAdd, &QPushButton::clicked, this, &TfmLocal_time_offse_frame::btnAddClick);
    ConnectGuarded(btnModify, &QPushButton::clicked, this, &TfmLocal_time_offse_frame::btnModifyClick);
    ConnectGuarded(btnDel, &QPushButton::clicked, this, &TfmLocal_time_offse_frame::btnDelClick);
    ConnectGuarded(btnClear, &QPushButton::clicked, this, &TfmLocal_time_offse_frame::btnClearClick);
}

void TfmLocal_time_offse_frame::SetUnit(const UnitAddress* unit, std::uint8_t output)
{
    read_.Bind(unit);
    output_ = output;
    unitView_ = unit ? unit->Views().Add([this] { ShowNoUnit(); }) : UnitView();
}

// Rows and mark fall together. With the rows gone and the mark left standing, Set would pass its
// check and send the empty list, which clears the unit's.
void TfmLocal_time_offse_frame::ShowNoUnit()
{
    read_.Drop();
    lvNit->clear();
}

// The rows stay on view, but Set refuses until the next good Get.
void TfmLocal_time_offse_frame::DropLastRead() { read_.Drop(); }

// Gives nullptr for a null item or a row of another class. The pointer leads into the row itself,
// so it dies with the row on Get, Del or Clear.
const LocalTimeOffsetEntry* TfmLocal_time_offse_frame::EntryOf(const QTreeWidgetItem* item)
{
    const auto* row = dynamic_cast<const LtoEntryItem*>(item);
    return row ? &row->entry : nullptr;
}

void TfmLocal_time_offse_frame::btnNit1GetClick()
{
    const UnitAddress* unit = read_.Unit();
    if (!unit)
        return;
    // Copied once, so that the requests, the bytes kept with each row and the final mark all name
    // one address.
    const std::string ip = unit->GetIp();
    const int port = unit->GetPort();
    std::vector<std::pair<LocalTimeOffsetEntry, UnitEntryBytes>> entries;
    std::vector<std::uint8_t> reply(kLtoBuffer);
    std::optional<int> count;  // as the first entry's reply gives it
    bool whole = true;
    // Until the first reply tells the count, the loop is good for one pass. A count of 3 then
    // gives requests for 0, 1 and 2.
    for (int i = 0; i < count.value_or(1); ++i) {
        const std::uint8_t request[5] = {0x47, 0x89, kLtoRead, output_, static_cast<std::uint8_t>(i)};
        std::fill(reply.begin(), reply.end(), 0);
        const int n = UdpRequestBuf(ip, port, request, 5, reply.data(), kLtoBuffer, timeoutMs);
        // Byte 4 is looked at next, so a reply of the four echoed bytes alone is refused here.
        if (!EchoMatches(reply.data(), n, request, kLtoEcho) || n < 5) {
            whole = false;
            break;
        }
        // The entries announced must all come: a list cut short is not the unit's.
        if (reply[4] == kLtoNoEntry) {
            // No entry at index 0 means an empty list, a good read that clears the rows. No entry
            // at index 1 after a count of 3 is a failure.
            whole = !count;
            break;
        }
        const auto entry = n >= int(kLtoHeader + kLocalTimeOffsetEntrySize)
                               ? DecodeLocalTimeOffsetEntry(ReplyBytes(reply).subspan(kLtoHeader))
                               : std::nullopt;
        // Each reply gives the count and holds an entry within it: replies
        // that disagree are no one list.
        if (!entry || reply[5] <= i || (count && *count != reply[5])) {
            // A first reply that holds an entry but counts 0 ends here too, as 0 <= 0.
            whole = false;
            break;
        }
        count = reply[5];
        UnitEntryBytes given{ip, port, {}};
        // The raw bytes are kept beside the decoded entry because BytesFor encodes over them
        // later.
        std::copy_n(reply.begin() + kLtoHeader, kLocalTimeOffsetEntrySize, given.bytes.begin());
        entries.emplace_back(*entry, std::move(given));
    }
    // Nothing has been touched so far: the rows and the mark of an earlier good read both stand.
    if (!whole) {
        ShowMessage(QtText(Msg(MsgId::GettingFailure)), this);
        return;
    }
    lvNit->clear();
    for (auto& [entry, given] : entries)
        lvNit->addTopLevelItem(new LtoEntryItem(entry, std::move(given)));
    read_.Mark(ip, port);
}

// Sends the rows in list order and stops at the first one not echoed. Entries sent before that are
// not taken back.
void TfmLocal_time_offse_frame::btnNit1SetClick()
{
    if (!read_.Here()) {
        TellNotRead(this);
        return;
    }
    std::vector<LocalTimeOffsetEntryBytes> records;
    for (int i = 0; i < lvNit->topLevelItemCount(); ++i)
        if (const auto* row = dynamic_cast<const LtoEntryItem*>(lvNit->topLevelItem(i)))
            records.push_back(row->BytesFor(*read_.Unit()));
    // An empty list goes out as one zeroed entry with count 0: the unit clears its list.
    const std::size_t sends = std::max<std::size_t>(records.size(), 1);
    std::vector<std::uint8_t> request(kLtoHeader + kLocalTimeOffsetEntrySize);
    std::array<std::uint8_t, 1024> reply{};
    for (std::size_t i = 0; i < sends; ++i) {
        // The assignment cuts the vector back to the six header bytes on each pass; without it the
        // entries would pile up behind one another.
        request = {0x47, 0x89, kLtoWrite, output_, static_cast<std::uint8_t>(i),
                   static_cast<std::uint8_t>(records.size())};
        if (records.empty())
            request.resize(kLtoHeader + kLocalTimeOffsetEntrySize, 0);
        else
            request.insert(request.end(), records[i].begin(), records[i].end());
        const int n = UdpRequestBuf(read_.Unit()->GetIp(), read_.Unit()->GetPort(), request.data(), int(request.size()),
                                    reply.data(), int(reply.size()), timeoutMs);
        if (!EchoMatches(reply.data(), n, request.data(), kLtoEcho)) {
            ShowMessage(QtText(Msg(MsgId::SettingFailure)), this);
            return;
        }
    }
}

// With 254 rows one more is still taken, at index 254. The new row holds no unit bytes, so it is
// encoded from zeros.
void TfmLocal_time_offse_frame::btnAddClick()
{
    // The row index travels in one byte.
    if (lvNit->topLevelItemCount() >= 255) {
        ShowMessage(QtText(Msg(MsgId::ListFull)), this);
        return;
    }
    LocalTimeOffsetEntry entry;
    TfrmCountry_region dialog(this);
    if (dialog.EditEntry(entry))
        lvNit->addTopLevelItem(new LtoEntryItem(entry));
}

// The dialog works on the row's own entry, and the bytes the unit gave stay with the row, so slots
// not shown survive the edit.
void TfmLocal_time_offse_frame::btnModifyClick()
{
    auto* row = dynamic_cast<LtoEntryItem*>(lvNit->currentItem());
    if (!row)
        return;
    TfrmCountry_region dialog(this);
    if (dialog.EditEntry(row->entry))
        row->Refresh();
}

// Deleting an item takes it out of its tree, and deleting a null current item does nothing.
void TfmLocal_time_offse_frame::btnDelClick() { delete lvNit->currentItem(); }

// The read mark stays, so a Set after this empties the unit's list.
void TfmLocal_time_offse_frame::btnClearClick() { lvNit->clear(); }

}  // namespace vek
