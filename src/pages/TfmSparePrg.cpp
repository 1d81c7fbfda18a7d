/*
 * Keeps the unit's backup programs as a list of four-byte rows and moves that list to and from the
 * unit as one table. Get fills the list model from the reply and notes the unit in listRead_. Add,
 * Modify, Delete and Clear change only the model, so the unit sees nothing of them until Set. Set
 * goes on only while the mark matches the unit now selected, then sends the encoded rows, so a Get
 * from that unit has to come first.
 */
#include "pages/TfmSparePrg.h"

#include "core/BackupTable.h"
#include "core/DeviceLink.h"
#include "pages/TfmSparePrgItem.h"
#include "platform/CatalogText.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "widgets/NamedWidgets.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace vek {

namespace {

// Command bytes in front of the table in both directions: Get parses its reply from offset 4 and
// Set writes its table there.
constexpr std::size_t kBackupHead = 4;
constexpr int kBackupBuffer = 16384;

// The offsets 0 to 3 follow the order of BackupEntry. Modify writes entry[column] into the column
// of the same number, so the two orders must change together.
std::vector<ItemColumn> BackupColumns()
{
    return {{QStringLiteral("Src Port"), {.offset = 0, .width = 1}},
            {QStringLiteral("Src Prg Seq"), {.offset = 1, .width = 1}},
            {QStringLiteral("Backup Port"), {.offset = 2, .width = 1}},
            {QStringLiteral("Backup Prg Seq"), {.offset = 3, .width = 1}}};
}

}  // namespace

TfmSparePrg::TfmSparePrg(UnitSource unit, QWidget* parent)
    : QWidget(parent), unit_(std::move(unit)), entries_(kBackupTableLayout, BackupColumns(), this)
{
    setObjectName(QStringLiteral("fmSparePrg1"));
    btnAdd = NamedButton(nullptr, "btnAdd", "Add");
    btnDel = NamedButton(nullptr, "btnDel", "Delete");
    btnModify = NamedButton(nullptr, "btnModify", "Modify");
    btnClear = NamedButton(nullptr, "btnClear", "Clear");
    btnGetTransparentTransmitTable = NamedButton(nullptr, "btnGetTransparentTransmitTable", "Get");
    btnSetTransparentTransmitTable = NamedButton(nullptr, "btnSetTransparentTransmitTable", "Set");
    lvTransparentTransmit = Named(new QTreeView, "lvTransparentTransmit");
    lvTransparentTransmit->setRootIsDecorated(false);
    // Cells are not edited in place: values come in through the item dialog, which refuses what
    // does not fit a byte.
    lvTransparentTransmit->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvTransparentTransmit->setModel(&entries_);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnAdd, btnDel, btnModify, btnClear, btnGetTransparentTransmitTable,
                           btnSetTransparentTransmitTable})
        buttons->addWidget(b);
    auto* column = new QVBoxLayout(this);
    column->addWidget(lvTransparentTransmit, 1);
    column->addLayout(buttons);
    ConnectGuarded(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    ConnectGuarded(btnDel, &QPushButton::clicked, this, [this] { btnDelClick(); });
    ConnectGuarded(btnModify, &QPushButton::clicked, this, [this] { btnModifyClick(); });
    ConnectGuarded(btnClear, &QPushButton::clicked, this, [this] { btnClearClick(); });
    ConnectGuarded(btnGetTransparentTransmitTable, &QPushButton::clicked, this,
                   [this] { btnGetTransparentTransmitTableClick(); });
    ConnectGuarded(btnSetTransparentTransmitTable, &QPushButton::clicked, this,
                   [this] { btnSetTransparentTransmitTableClick(); });
}

// Gives -1 when no row is current; Delete and Modify test for it before they index the list.
int TfmSparePrg::SelectedRow() const
{
    const QModelIndex current = lvTransparentTransmit->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TfmSparePrg::btnAddClick()
{
    if (entries_.Items().size() >= entries_.Layout().maxItems)
        return;  // the unit's table holds no more
    // The dialog starts from 1, 1, 1, 1, and the row is appended only after OK, so a cancel leaves
    // the list as it was.
    BackupEntry entry{1, 1, 1, 1};
    if (EditBackupEntry(entry, this))
        entries_.Append({entry.begin(), entry.end()});
}

void TfmSparePrg::btnDelClick()
{
    if (const int row = SelectedRow(); row >= 0)
        entries_.Remove(row);
}

void TfmSparePrg::btnModifyClick()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    const std::vector<std::uint8_t>& item = entries_.Items()[std::size_t(row)];
    // The dialog works on this copy, so the row keeps its bytes when the operator cancels.
    BackupEntry entry{item[0], item[1], item[2], item[3]};
    if (!EditBackupEntry(entry, this))
        return;
    for (int column = 0; column < 4; ++column)
        entries_.setData(entries_.index(row, column), QString::number(entry[std::size_t(column)]));
}

void TfmSparePrg::btnClearClick() { entries_.Clear(); }

void TfmSparePrg::btnGetTransparentTransmitTableClick()
{
    const SelectedNode unit = unit_();
    std::vector<std::uint8_t> buffer(kBackupBuffer);
    const std::uint8_t request[] = {0x47, 0x43, 0x19, 0x00};
    std::copy(std::begin(request), std::end(request), buffer.begin());
    // One buffer carries the request out and the reply back: 4 bytes are sent and up to 16384 may
    // come in.
    const int n = UdpRequest(unit.ip, unit.port, buffer.data(), kBackupBuffer, 4, timeoutMs_);
    // Four bytes or fewer hold no table; the shown list and its mark stay as they were.
    if (n <= int(kBackupHead))
        return;
    if (!entries_.Load(std::span(buffer.data() + kBackupHead, std::size_t(n) - kBackupHead))) {
        ShowMessage(CatalogText(MsgId::BackupTableTooManyEntries), this);
        return;
    }
    // Reached only after Load took the table. The mark names the unit that was asked, taken before
    // the request, not the one selected by the time the reply is in.
    listRead_.Note(unit);
}

void TfmSparePrg::btnSetTransparentTransmitTableClick()
{
    // Compared with the selection at the moment of the press, so a list read from one unit is not
    // sent to another.
    if (!listRead_.Is(unit_())) {
        ShowMessage(CatalogText(MsgId::BackupTableNotRead), this);
        return;
    }
    const std::optional<std::vector<std::uint8_t>> table = entries_.Encode();
    if (!table)
        return;
    std::vector<std::uint8_t> buffer(kBackupBuffer, 0);
    const std::uint8_t head[] = {0x47, 0x43, 0x19, 0x01};
    std::copy(std::begin(head), std::end(head), buffer.begin());
    // The buffer is zero-filled, so a table shorter than kBackupTableBytes goes out padded with
    // zeros and the length sent is the same for a short and a full list.
    std::copy(table->begin(), table->begin() + std::ptrdiff_t(std::min(table->size(), kBackupTableBytes)),
              buffer.begin() + std::ptrdiff_t(kBackupHead));
    const SelectedNode unit = unit_();
    UdpRequest(unit.ip, unit.port, buffer.data(), kBackupBuffer, int(kBackupHead + kBackupTableBytes), timeoutMs_);
}

}  // namespace vek
