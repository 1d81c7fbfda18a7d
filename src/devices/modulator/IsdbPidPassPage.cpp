/*
 * Edits, layer by layer, a table of PID pairs, an old PID and the new one, and exchanges it with
 * the unit. The table's rows live in rows_, while lists_ does the requests and keeps what was
 * read. Get copies a layer's items from lists_ into rows_, the edit buttons change rows_ alone,
 * and Set hands the rows back to lists_ for sending. Changing the layer tab drops both, so a layer
 * has to be read afresh after a switch.
 */
#include "devices/modulator/IsdbPidPassPage.h"

#include "core/IsdbTReplies.h"
#include "core/MessageCatalog.h"
#include "frames/SetPressCheck.h"
#include "platform/CatalogText.h"
#include "platform/Convert.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "frames/TfmDev.h"
#include "widgets/NamedWidgets.h"
#include "widgets/dialogs/DialogParts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

namespace vek {

namespace {

constexpr int kIsdbPidPassTimeoutMs = 1000;

// An item is 4 bytes, two 16-bit PIDs with the low byte first. TypedItem builds its bytes in this
// same order, so the two must change together.
std::vector<ItemColumn> IsdbPidPassColumns()
{
    return {{QStringLiteral("        OldPID"), {.offset = 0, .width = 2, .order = ByteOrder::LittleEndian}, ItemColumn::Hex},
            {QStringLiteral("        NewPID"), {.offset = 2, .width = 2, .order = ByteOrder::LittleEndian}, ItemColumn::Hex}};
}

// Channels 1 to 3 are the layers A to C; the constructor stores these numbers as the tabs' data.
ListExchange IsdbPidPassExchange()
{
    return {.getRequest = {0x47, kIsdbTType, kIsdbTPidPassGet},
            .setHeader = {0x47, kIsdbTType, kIsdbTPidPassSet},
            .layout = IsdbPidPassLayout(),
            .firstChannel = 1,
            .lastChannel = 3,
            .port = BlockExchange::Port::Frame,
            .getTimeoutMs = kIsdbPidPassTimeoutMs,
            .setTimeoutMs = kIsdbPidPassTimeoutMs};
}

// "0x" and the text as a PID: a 16-bit number, never stored modulo.
std::uint16_t TypedPid(const QLineEdit* edit)
{
    // Blanks around the number are allowed. "1fff" gives 8191; "10000" is over 0xFFFF, and an
    // empty field does not parse. A sign is refused as well, even if the digits after it are in
    // range.
    const QString text = edit->text().trimmed();
    bool ok = false;
    const uint value = text.toUInt(&ok, 16);
    if (!ok || value > 0xFFFF || text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-')))
        ThrowNotInteger(QStringLiteral("0x") + edit->text());
    return static_cast<std::uint16_t>(value);
}

}  // namespace

IsdbPidPassModel::IsdbPidPassModel(QObject* parent)
    : ItemListModel(IsdbPidPassLayout(), IsdbPidPassColumns(), parent)
{
}

// Shows the hex digits in lower case, also in the two edits, which are filled through this method.
// An invalid value is passed on as it is, since a QVariant made from an empty string would count
// as valid.
QVariant IsdbPidPassModel::data(const QModelIndex& index, int role) const
{
    const QVariant value = ItemListModel::data(index, role);
    return value.isValid() ? QVariant(value.toString().toLower()) : value;
}

IsdbPidPassPage::IsdbPidPassPage(const TfmDev& frame)
    : lvTransparentTransmit(Named(new QTableView, "lvTransparentTransmit")), TabSet1(Named(new QTabBar, "TabSet1")),
      edtOldPid(Named(new QLineEdit, "edtOldPid")), edtNewPid(Named(new QLineEdit, "edtNewPid")),
      btnAdd(Named(new QPushButton, "btnAdd")), btnModif(Named(new QPushButton, "btnModif")),
      btnClear(Named(new QPushButton, "btnClear")), btnDel(Named(new QPushButton, "btnDel")),
      btn_tt_get(Named(new QPushButton, "btn_tt_get")), btn_tt_set(Named(new QPushButton, "btn_tt_set")),
      rows_(this), lists_(frame, IsdbPidPassExchange())
{
    setObjectName(QStringLiteral("tabTransparentTransmit"));
    // Has to come before the selectionChanged connection further down: setModel gives the view a
    // new selection model, and a connection to an earlier one would not hear this table.
    lvTransparentTransmit->setModel(&rows_);
    lvTransparentTransmit->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvTransparentTransmit->setSelectionMode(QAbstractItemView::SingleSelection);
    lvTransparentTransmit->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvTransparentTransmit->verticalHeader()->hide();
    // Layer 1 gets the letter A, layer 3 the letter C. The tabs are added before currentChanged is
    // connected, so building them does not run TabSet1Change.
    for (int layer = 1; layer <= 3; ++layer) {
        const int tab = TabSet1->addTab(QStringLiteral("Layer %1").arg(QChar('A' + layer - 1)));
        TabSet1->setTabData(tab, layer);
    }
    TabSet1->setShape(QTabBar::RoundedSouth);

    auto* edits = new QHBoxLayout;
    for (QLineEdit* edit : {edtOldPid, edtNewPid}) {
        edits->addWidget(new QLabel(QStringLiteral("0x")));
        edits->addWidget(edit);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lvTransparentTransmit, 1);
    layout->addWidget(TabSet1);
    layout->addLayout(edits);
    layout->addLayout(ButtonRow({btnAdd, btnModif, btnClear, btnDel, btn_tt_get, btn_tt_set}));

    ConnectGuarded(TabSet1, &QTabBar::currentChanged, this, [this] { TabSet1Change(); });
    ConnectGuarded(btnAdd, &QPushButton::clicked, this, &IsdbPidPassPage::btnAddClick);
    ConnectGuarded(btnModif, &QPushButton::clicked, this, &IsdbPidPassPage::btnModifClick);
    ConnectGuarded(btnClear, &QPushButton::clicked, this, &IsdbPidPassPage::btnClearClick);
    ConnectGuarded(btnDel, &QPushButton::clicked, this, &IsdbPidPassPage::btnDelClick);
    ConnectGuarded(btn_tt_get, &QPushButton::clicked, this, &IsdbPidPassPage::btn_tt_getClick);
    ConnectGuarded(btn_tt_set, &QPushButton::clicked, this, &IsdbPidPassPage::btn_tt_setClick);
    ConnectGuarded(lvTransparentTransmit->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                   [this] { lvTransparentTransmitSelectItem(); });
}

void IsdbPidPassPage::LoadCaptions()
{
    btnAdd->setText(QStringLiteral("Add"));
    btnModif->setText(QStringLiteral("Modifiy"));
    btnClear->setText(QStringLiteral("Clear"));
    btnDel->setText(QStringLiteral("Delete"));
    btn_tt_get->setText(CatalogText(MsgId::Get));
    btn_tt_set->setText(CatalogText(MsgId::Set));
}

// The layer number comes from the tab's data, which counts from 1, not from its index, which
// counts from 0.
int IsdbPidPassPage::Layer() const { return TabSet1->tabData(TabSet1->currentIndex()).toInt(); }

// Both go together: with the rows alone cleared, lists_ would still hold the items of the earlier
// read.
void IsdbPidPassPage::Forget()
{
    rows_.Clear();
    lists_.Clear();
}

void IsdbPidPassPage::TabSet1Change()
{
    // The rows were another layer's: nothing of them may reach this one.
    Forget();
}

// Empties only the table. What lists_ keeps from the last read stays, unlike in Forget.
void IsdbPidPassPage::btnClearClick() { rows_.Clear(); }

void IsdbPidPassPage::btnDelClick() { rows_.Remove(SelectedRow()); }

// Gives -1 when no row is selected; single selection means there is at most one.
int IsdbPidPassPage::SelectedRow() const
{
    const QModelIndexList rows = lvTransparentTransmit->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// Moving the selection also fires selectionChanged, which copies the row into the two edits.
void IsdbPidPassPage::SelectRow(int row)
{
    lvTransparentTransmit->selectionModel()->setCurrentIndex(
        rows_.index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// With no selection the edits keep their text, so a typed pair outlives a cleared table and can be
// added again.
void IsdbPidPassPage::lvTransparentTransmitSelectItem()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    edtOldPid->setText(rows_.data(rows_.index(row, 0)).toString());
    edtNewPid->setText(rows_.data(rows_.index(row, 1)).toString());
}

// Both texts are checked before any byte is returned. Old PID 1234 and new PID 0100 become 34 12
// 00 01.
std::vector<std::uint8_t> IsdbPidPassPage::TypedItem() const
{
    const std::uint16_t oldPid = TypedPid(edtOldPid);
    const std::uint16_t newPid = TypedPid(edtNewPid);
    return {static_cast<std::uint8_t>(oldPid), static_cast<std::uint8_t>(oldPid >> 8),
            static_cast<std::uint8_t>(newPid), static_cast<std::uint8_t>(newPid >> 8)};
}

void IsdbPidPassPage::btnAddClick()
{
    // Parsed before the table is touched, so a text that is no PID adds no row.
    std::vector<std::uint8_t> item = TypedItem();
    if (!rows_.Append(std::move(item))) {
        ShowMessage(CatalogFormat(MsgId::FmtLayerPassesAtMostPids, kIsdbTMaxPidPass), this);
        return;
    }
    // The new row is the last one, hence the count less one.
    SelectRow(rows_.rowCount() - 1);
}

void IsdbPidPassPage::btnModifClick()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    // Both PIDs are parsed before the first setData, or a bad new PID would leave the row half
    // changed.
    const std::vector<std::uint8_t> item = TypedItem();
    // Puts the two bytes together again and passes them as hex text, as the columns are Hex: 34
    // and 12 give "1234". The shift binds tighter than the or, so only the high byte moves.
    rows_.setData(rows_.index(row, 0), QString::number(item[0] | item[1] << 8, 16));
    rows_.setData(rows_.index(row, 1), QString::number(item[2] | item[3] << 8, 16));
}

void IsdbPidPassPage::btn_tt_getClick()
{
    // Cleared before the request, so after a failed read the table is empty and does not pass off
    // old rows as the unit's.
    rows_.Clear();
    // Held in a variable so that the request and the copy below are for the same layer.
    const int layer = Layer();
    if (!lists_.Get(layer)) {
        ShowMessage(CatalogText(MsgId::GettingFailure), this);
        return;
    }
    for (const ItemListBinding::Item& item : lists_.ItemsOf(layer))
        rows_.Append(item);
}

void IsdbPidPassPage::btn_tt_setClick()
{
    // Sends the rows as they stand in the table. Success is silent, and each other result has its
    // own message; none of them changes the rows, so the operator can correct them and try again.
    switch (lists_.Set(Layer(), rows_.Items())) {
    case ItemListBinding::SetResult::Sent:
        return;
    case ItemListBinding::SetResult::NotRead:
        // Names the layer by its tab text, such as "Layer B", since each layer needs its own read.
        TellNotRead(CatalogFormat(MsgId::FmtLayerPidPassNotRead, TabSet1->tabText(TabSet1->currentIndex())), this);
        return;
    case ItemListBinding::SetResult::Refused:
        // The same words as in btnAddClick, where the table itself turns down a row too many.
        ShowMessage(CatalogFormat(MsgId::FmtLayerPassesAtMostPids, kIsdbTMaxPidPass), this);
        return;
    case ItemListBinding::SetResult::NoReply:
        ShowMessage(CatalogText(MsgId::SettingFailure), this);
        return;
    }
}

}  // namespace vek
