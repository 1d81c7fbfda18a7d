/*
 * Keeps a unit's program-order table in a four-column list and exchanges it with the unit over
 * UDP. Get and Parse share one request path that empties the list, sends four bytes and loads the
 * reply into the frame's kept table. Typing in the two line edits changes only the current row's
 * texts, so unsent edits live in the list and not in the table. Set copies the kept table, writes
 * the rows' new numbers and indexes into the copy and sends it, which is why a complete read has
 * to come first.
 */
#include "editors/TfmProgram_order.h"

#include "core/DeviceLink.h"
#include "core/MessageCatalog.h"
#include "core/Selection.h"
#include "frames/SetPressCheck.h"
#include "platform/CatalogText.h"
#include "platform/Convert.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <array>
#include <vector>

namespace vek {

namespace {

// The first two columns are for display only; BuildOrderTable reads back just the two new-value
// columns.
enum OrderColumn { kProgramNumber = 0, kOldIndex = 1, kNewProgramNumber = 2, kNewIndex = 3 };

// Leads every datagram the frame sends: a request adds one sub-command byte, a Set adds the packed
// table.
constexpr std::uint8_t kOrderCommand[3] = {0x47, 0x44, 0x0A};

// Guards the narrowing casts in BuildOrderTable. With max 255 an index of 256 is refused here;
// cast unchecked to eight bits it would become 0 and name another position. The original text is
// passed along for the error.
std::uint32_t CheckedValue(const QString& text, int value, int max)
{
    if (value < 0 || value > max)
        ThrowNotInteger(text);
    return static_cast<std::uint32_t>(value);
}

}  // namespace

TfmProgram_order::TfmProgram_order(QWidget* parent) : QWidget(parent)
{
    setObjectName("fmProgram_order1");
    lvProgram = new QTreeWidget(this);
    lvProgram->setObjectName("lvProgram");
    lvProgram->setColumnCount(4);
    lvProgram->setRootIsDecorated(false);
    lblNewPrgNum = new QLabel(this);
    lblNewPrgNum->setObjectName("lblNewPrgNum");
    edtNewPrgNum = new QLineEdit(this);
    edtNewPrgNum->setObjectName("edtNewPrgNum");
    lblNewOrder = new QLabel(this);
    lblNewOrder->setObjectName("lblNewOrder");
    edtOrder = new QLineEdit(this);
    edtOrder->setObjectName("edtOrder");
    btnGet = new QPushButton(this);
    btnGet->setObjectName("btnGet");
    btnSet = new QPushButton(this);
    btnSet->setObjectName("btnSet");
    btnParse = new QPushButton(this);
    btnParse->setObjectName("btnParse");

    auto* layout = new QGridLayout(this);
    layout->addWidget(lvProgram, 0, 0, 1, 4);
    layout->addWidget(lblNewPrgNum, 1, 0);
    layout->addWidget(edtNewPrgNum, 1, 1);
    layout->addWidget(lblNewOrder, 1, 2);
    layout->addWidget(edtOrder, 1, 3);
    layout->addWidget(btnParse, 2, 1);
    layout->addWidget(btnGet, 2, 2);
    layout->addWidget(btnSet, 2, 3);

    LoadCaptions();
    ConnectGuarded(btnGet, &QPushButton::clicked, this, [this] { btnGetClick(); });
    ConnectGuarded(btnParse, &QPushButton::clicked, this, [this] { btnParseClick(); });
    ConnectGuarded(btnSet, &QPushButton::clicked, this, [this] { btnSetClick(); });
    ConnectGuarded(lvProgram, &QTreeWidget::itemClicked, this, [this] { lvProgramClick(); });
    // textEdited: only the operator's typing, not the fill from a click.
    ConnectGuarded(edtNewPrgNum, &QLineEdit::textEdited, this, [this] { edtNewPrgNumChange(); });
    ConnectGuarded(edtOrder, &QLineEdit::textEdited, this, [this] { edtOrderChange(); });
}

void TfmProgram_order::LoadCaptions()
{
    btnParse->setText(CatalogText(MsgId::Parse));
    btnGet->setText(CatalogText(MsgId::Get));
    btnSet->setText(CatalogText(MsgId::Set));
    lvProgram->setHeaderLabels({CatalogText(MsgId::ProgramNumber), CatalogText(MsgId::OldIndex),
                                CatalogText(MsgId::NewProgramNumber0x), CatalogText(MsgId::NewIndex)});
    lblNewPrgNum->setText(CatalogText(MsgId::NewProgramNumber0x));
    lblNewOrder->setText(CatalogText(MsgId::NewIndex));
}

void TfmProgram_order::SetTimeouts(int getMs, int parseMs)
{
    getTimeoutMs_ = getMs;
    parseTimeoutMs_ = parseMs;
}

// Cuts only the connections from the three buttons to this frame, so a host's own connections to
// them stay. The list and the line edits keep their handlers, and rows can still be edited.
void TfmProgram_order::DetachOwnHandlers()
{
    btnGet->disconnect(this);
    btnParse->disconnect(this);
    btnSet->disconnect(this);
}

// Program numbers are shown in upper-case hex and indexes in decimal, so program 500 appears as
// 1F4. BuildOrderTable converts the new values in the same bases, so the two must change together.
int TfmProgram_order::ShowOrderTable(const TProgramOrderTable& table)
{
    lvProgram->clear();
    const int count = static_cast<int>(table.Count());
    for (int i = 0; i < count; ++i) {
        const ProgramOrderEntry e = table.Entry(static_cast<std::size_t>(i));
        // Passing the list as parent appends the row and gives the list ownership, so clear()
        // deletes it.
        auto* row = new QTreeWidgetItem(lvProgram);
        row->setText(kProgramNumber, QString::number(e.programNumber, 16).toUpper());
        row->setText(kOldIndex, QString::number(e.oldIndex));
        row->setText(kNewProgramNumber, QString::number(e.newProgramNumber, 16).toUpper());
        row->setText(kNewIndex, QString::number(e.newIndex));
    }
    return count;
}

int TfmProgram_order::BuildOrderTable(TProgramOrderTable& table) const
{
    // Rows beyond the table's capacity are left out.
    const int rows = std::min(lvProgram->topLevelItemCount(), static_cast<int>(TProgramOrderTable::kMaxEntries));
    struct NewOrder {
        std::uint8_t index;
        std::uint16_t number;
    };
    // Converted values wait here until every row has passed, because a throw halfway through must
    // not leave the table partly changed.
    std::vector<NewOrder> orders;
    for (int i = 0; i < rows; ++i) {
        const QTreeWidgetItem* row = lvProgram->topLevelItem(i);
        const QString numberText = row->text(kNewProgramNumber).trimmed();
        const QString indexText = row->text(kNewIndex);
        // An empty number is refused before the hex conversion, with "0x" as the text reported.
        if (numberText.isEmpty())
            ThrowNotInteger("0x");
        const int number = HexTextToInt(numberText);
        const int index = TextToInt(indexText);
        orders.push_back({static_cast<std::uint8_t>(CheckedValue(indexText, index, 0xFF)),
                          static_cast<std::uint16_t>(CheckedValue(numberText, number, 0xFFFF))});
    }
    // The count goes in first, then row i fills entry i, so the list order is the entry order.
    table.SetCount(orders.size());
    for (std::size_t i = 0; i < orders.size(); ++i)
        table.SetNewOrder(i, orders[i].index, orders[i].number);
    return static_cast<int>(orders.size());
}

// The list is emptied before anything can fail. After an early return it therefore stays empty,
// and btnSetClick sends nothing even if an earlier table is still kept.
void TfmProgram_order::Request(std::uint8_t subCommand, int timeoutMs)
{
    lvProgram->clear();
    const int port = GetCurDevPort();
    if (port < 0)
        return;
    CUdpSocket socket;
    if (!socket.Open(ip_.toStdString(), port))
        return;
    socket.SetTimeout(timeoutMs);
    const std::uint8_t request[4] = {kOrderCommand[0], kOrderCommand[1], kOrderCommand[2], subCommand};
    if (socket.Send(request, 4) != 4)
        return;
    std::array<std::uint8_t, kReplyBytes> reply{};
    const int n = socket.Recv(reply.data(), kReplyBytes);
    // A table starts after the first three bytes, so a reply of three or fewer holds none. The
    // test also catches a negative result and keeps the unsigned n - 3 below from wrapping; a full
    // reply of 204 bytes leaves 201 for the table.
    if (n <= 3)
        return;
    // A table that ends before the entries it counts, or counts more than
    // the table holds, was not read: nothing of it is shown or sent back.
    const ParseResult read =
        exchange_.Load(std::span<const std::uint8_t>(reply).subspan(3, static_cast<std::size_t>(n) - 3));
    // Load works directly on the kept table, so after an incomplete read the earlier contents
    // can't be relied on and the whole table is dropped.
    if (read != ParseResult::Complete) {
        ForgetTable();
        ShowMessage(CatalogText(MsgId::GettingFailure), this);
        return;
    }
    haveExchange_ = true;
    ShowOrderTable(exchange_);
}

void TfmProgram_order::btnGetClick() { Request(TProgramOrderTable::kGet, getTimeoutMs_); }

void TfmProgram_order::btnParseClick() { Request(TProgramOrderTable::kParse, parseTimeoutMs_); }

void TfmProgram_order::btnSetClick()
{
    // Only a table this frame received itself is sent back.
    if (!haveExchange_) {
        TellNotRead(this);
        return;
    }
    if (lvProgram->topLevelItemCount() == 0)
        return;
    // Edits go into a copy, so a row that fails conversion leaves the kept table as it was
    // received. Starting from the received table also carries along the bytes the list doesn't
    // show.
    TProgramOrderTable table = exchange_;
    BuildOrderTable(table);
    table.SetSubCommand(TProgramOrderTable::kSet);
    const auto packed = table.Packed();
    // The packed table follows the three command bytes, the same offset at which Request looks for
    // it in a reply.
    std::vector<std::uint8_t> datagram(std::begin(kOrderCommand), std::end(kOrderCommand));
    datagram.insert(datagram.end(), packed.begin(), packed.end());
    const int port = GetCurDevPort();
    if (port < 0)
        return;
    CUdpSocket socket;
    if (socket.Open(ip_.toStdString(), port))
        socket.Send(datagram.data(), static_cast<int>(datagram.size()));
    exchange_ = table;
}

void TfmProgram_order::lvProgramClick()
{
    const QTreeWidgetItem* row = lvProgram->currentItem();
    if (!row)
        return;
    edtNewPrgNum->setText(row->text(kNewProgramNumber));
    edtOrder->setText(row->text(kNewIndex));
}

// The text is stored unchecked, so half-typed numbers are fine until BuildOrderTable converts
// them. Without a current row the typing changes nothing.
void TfmProgram_order::edtNewPrgNumChange()
{
    if (QTreeWidgetItem* row = lvProgram->currentItem())
        row->setText(kNewProgramNumber, edtNewPrgNum->text());
}

void TfmProgram_order::edtOrderChange()
{
    if (QTreeWidgetItem* row = lvProgram->currentItem())
        row->setText(kNewIndex, edtOrder->text());
}

// List, table and flag are reset together; a flag left set would let Set start from an empty
// table.
void TfmProgram_order::ForgetTable()
{
    lvProgram->clear();
    exchange_ = {};
    haveExchange_ = false;
}

}  // namespace vek
