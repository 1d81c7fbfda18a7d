/*
 * Edits the country and time zone data of a local time offset entry in a modal dialog, and
 * provides a frame with country, zone, date and time controls. The dialog copies the entry's rows
 * into list items that each carry their own record; the buttons change only those items, and the
 * entry is written after the dialog is accepted. Both classes fill their drop-downs through the
 * same helpers, sorted by text, so an item is identified by its attached value and not by its
 * position. The frame's constructor leaves its lists empty, so FillLists has to run before there
 * is anything to choose.
 */
#include "editors/CountryRegionEditors.h"

#include "core/MessageCatalog.h"
#include "core/RegionTables.h"
#include "frames/SideValues.h"
#include "platform/CatalogText.h"
#include "platform/Convert.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "widgets/FieldLabel.h"
#include "widgets/ItemData.h"
#include "widgets/ListFill.h"
#include "widgets/NamedWidgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <vector>

namespace vek {
namespace {

// Fills a drop-down list sorted by text, as the operator looks for a name.
void FillSorted(QComboBox* combo, std::vector<ValueText> entries)
{
    // Texts that differ only in case count as equal, and the stable sort leaves those in table
    // order. The value moves with its text, so sorting does not change what an entry stands for.
    std::stable_sort(entries.begin(), entries.end(), [](const ValueText& a, const ValueText& b) {
        return a.text.compare(b.text, Qt::CaseInsensitive) < 0;
    });
    FillCombo(combo, entries);
}

// The value is the row in the country table, which EditEntry uses as an index to get the
// three-letter code back.
std::vector<ValueText> CountryNames()
{
    std::vector<ValueText> names;
    for (int row = 0; row < CountryTableCount(); ++row)
        names.emplace_back(row, CountryTableEntry(row).name);
    return names;
}

// The flag picks what an item stands for: the table row, which is what a LocalTimeOffsetRow
// stores, or the offset in minutes. With minutes, zones of equal offset carry equal values and
// cannot be told apart by value.
std::vector<ValueText> ZoneTexts(bool offsetAsValue)
{
    std::vector<ValueText> zones;
    for (int row = 0; row < TimeZoneCount(); ++row)
        zones.emplace_back(offsetAsValue ? TimeZoneEntry(row).offsetMinutes : row, TimeZoneEntry(row).text);
    return zones;
}

}  // namespace

TfrmCountry_region::TfrmCountry_region(QWidget* parent) : QDialog(parent)
{
    setObjectName("frmCountry_region");
    setWindowTitle("country region");
    cbCountryCode = NewNamed<QComboBox>(this, "cbCountryCode");
    cbTimeZone = NewNamed<QComboBox>(this, "cbTimeZone");
    edtCountry_region_id = NewNamed<QLineEdit>(this, "edtCountry_region_id");
    // Starts with a valid id, so Add works before anything is typed.
    edtCountry_region_id->setText("1");
    lvNit = NewNamed<QTreeWidget>(this, "lvNit");
    lvNit->setRootIsDecorated(false);
    lvNit->setHeaderLabels({"Time Zone"});
    btnAdd = NamedButton(this, "btnAdd", "Add");
    btnModify = NamedButton(this, "btnModify", "Modify");
    btnDel = NamedButton(this, "btnDel", "Delete");
    btnClear = NamedButton(this, "btnClear", "Clear");
    btnOk = NamedButton(this, "btnOk", "Ok");
    btnOk->setDefault(true);
    btnCancel = NamedButton(this, "btnCancel", "Cancel");
    FillSorted(cbCountryCode, CountryNames());
    FillSorted(cbTimeZone, ZoneTexts(false));

    auto* form = new QFormLayout;
    form->addRow("Country Code", cbCountryCode);
    form->addRow("Country region id", edtCountry_region_id);
    form->addRow("Time Zone", cbTimeZone);
    auto* rowButtons = new QHBoxLayout;
    for (QPushButton* b : {btnAdd, btnModify, btnDel, btnClear})
        rowButtons->addWidget(b);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(rowButtons);
    layout->addWidget(lvNit, 1);
    layout->addLayout(buttons);

    // Add and Modify let the ConvertError of RowFromControls escape, and an exception must not
    // leave a Qt slot, hence the guarded connection. Ok and Cancel only close the dialog and use a
    // plain connect.
    ConnectGuarded(btnAdd, &QPushButton::clicked, this, &TfrmCountry_region::btnAddClick);
    ConnectGuarded(btnModify, &QPushButton::clicked, this, &TfrmCountry_region::btnModifyClick);
    ConnectGuarded(btnDel, &QPushButton::clicked, this, &TfrmCountry_region::btnDelClick);
    ConnectGuarded(btnClear, &QPushButton::clicked, this, &TfrmCountry_region::btnClearClick);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Gives null for a null item, so callers test the result before reading through it.
const LocalTimeOffsetRow* TfrmCountry_region::RowOf(const QTreeWidgetItem* item)
{
    return item ? NodeRecord<LocalTimeOffsetRow>(item) : nullptr;
}

LocalTimeOffsetRow TfrmCountry_region::RowFromControls() const
{
    // An id its 6-bit field cannot hold is refused, never cut to another region.
    const QString typed = edtCountry_region_id->text();
    const QString field = FieldLabel(edtCountry_region_id);
    int regionId = 0;
    try {
        regionId = TextToInt(typed);
    } catch (const ConvertError&) {
        // Replaces the converter's own error with one that names the field and quotes the text
        // typed.
        throw ConvertError(CatalogFormat(MsgId::FmtFieldNotInteger, field, typed));
    }
    // Has to come before the cast to a byte below: 257 would otherwise be cut to 1 and pass for a
    // valid region.
    if (regionId < 0 || regionId > kMaxCountryRegionId)
        throw ConvertError(CatalogFormat(MsgId::FmtFieldOutOfRange, field, typed));
    // A negative value from the zone list is raised to 0, so no negative row number gets into the
    // record.
    return MakeLocalTimeOffsetRow(static_cast<std::uint8_t>(regionId), std::max(0, ItemValue(cbTimeZone)));
}

// Serves new and modified items alike, setting record and text together. The record is what
// EditEntry reads back; the text is for display only.
void TfrmCountry_region::ShowRow(QTreeWidgetItem* item, const LocalTimeOffsetRow& row)
{
    SetNodeRecord(item, row);
    // The unit's row number may name no zone of the table: the row shows
    // unknown and keeps its bytes.
    const bool known = row.timeZone >= 0 && row.timeZone < TimeZoneCount();
    item->setText(0, known ? QString::fromLatin1(TimeZoneEntry(row.timeZone).text) : UnknownText());
}

void TfrmCountry_region::btnAddClick()
{
    // Read before an item is created: a refused id throws here and leaves the list without a
    // half-filled row.
    const LocalTimeOffsetRow row = RowFromControls();
    // The entry that takes the rows back holds a fixed number of them.
    if (lvNit->topLevelItemCount() >= kMaxLocalTimeOffsetRows) {
        ShowMessage(QString::fromStdString(Msg(MsgId::ListFull)), this);
        return;
    }
    ShowRow(new QTreeWidgetItem(lvNit), row);
}

void TfrmCountry_region::btnModifyClick()
{
    QTreeWidgetItem* item = lvNit->currentItem();
    // In Qt an item can stay current after it is deselected, so both are checked; otherwise a row
    // that is not highlighted could be changed.
    if (!item || !item->isSelected())
        return;
    // The argument is evaluated first, so a refused id leaves the row with its old record and
    // text.
    ShowRow(item, RowFromControls());
}

void TfrmCountry_region::btnDelClick()
{
    // Deleting a QTreeWidgetItem also takes it out of its tree, so no separate removal is needed.
    if (QTreeWidgetItem* item = lvNit->currentItem(); item && item->isSelected())
        delete item;
}

void TfrmCountry_region::btnClearClick() { lvNit->clear(); }

bool TfrmCountry_region::EditEntry(LocalTimeOffsetEntry& entry)
{
    // A code no country has shows unknown and stays unless the operator picks
    // a country; a new entry (no code) starts at the list's selection.
    const bool coded = std::any_of(std::begin(entry.countryCode), std::end(entry.countryCode),
                                   [](char c) { return c != 0; });
    if (const auto row = FindCountryByAlpha3(entry.countryCode))
        ShowValue(cbCountryCode, *row);
    else if (coded)
        ShowValue(cbCountryCode, std::nullopt);
    lvNit->clear();
    // The count comes with the entry and may exceed the limit; a count of 255 still shows no more
    // than kMaxLocalTimeOffsetRows rows.
    const int rows = std::min<int>(entry.rowCount, kMaxLocalTimeOffsetRows);
    for (int i = 0; i < rows; ++i)
        ShowRow(new QTreeWidgetItem(lvNit), entry.rows[i]);

    if (RunModal(*this) != QDialog::Accepted)
        return false;

    // Without a known choice the code in the entry is left alone. Otherwise just the three letters
    // are copied, with no terminating zero.
    if (const std::optional<int> country = KnownValue(cbCountryCode))
        std::memcpy(entry.countryCode, CountryTableEntry(*country).alpha3, 3);
    // Set before the loop, which runs up to it. Row slots past the new count are not cleared, so
    // readers of the entry must go by rowCount.
    entry.rowCount = static_cast<std::uint8_t>(std::min(lvNit->topLevelItemCount(), kMaxLocalTimeOffsetRows));
    for (int i = 0; i < entry.rowCount; ++i)
        if (const LocalTimeOffsetRow* row = RowOf(lvNit->topLevelItem(i)))
            entry.rows[i] = *row;
    return true;
}

TfmRegionAndDateTime::TfmRegionAndDateTime(QWidget* parent) : QWidget(parent)
{
    setObjectName("fmRegionAndDateTime");
    cbCountryCode = NewNamed<QComboBox>(this, "cbCountryCode");
    cbTimeZone = NewNamed<QComboBox>(this, "cbTimeZone");
    dtpDate = NewNamed<QDateEdit>(this, "dtpDate");
    dtpTime = NewNamed<QTimeEdit>(this, "dtpTime");
    auto* form = new QFormLayout(this);
    form->addRow("Country Code", cbCountryCode);
    form->addRow("Time Zone", cbTimeZone);
    form->addRow("Date", dtpDate);
    form->addRow("Time", dtpTime);
}

// Zone values are minutes here but table rows in the dialog, so a value taken from one list must
// not be looked up in the other.
void TfmRegionAndDateTime::FillLists()
{
    FillSorted(cbCountryCode, CountryNames());
    FillSorted(cbTimeZone, ZoneTexts(true));
}

}  // namespace vek
