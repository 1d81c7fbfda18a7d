#pragma once
// The country/region dialog of the local time offset descriptor, and the
// country, time-zone, date and time frame of the ISDB-T multiplexer.
#include "core/LocalTimeOffset.h"

#include <QDialog>
#include <QWidget>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTimeEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace vek {

class TfrmCountry_region : public QDialog {
public:
    explicit TfrmCountry_region(QWidget* parent = nullptr);

    // Shows the entry; on OK writes country code and rows back and returns true.
    bool EditEntry(LocalTimeOffsetEntry& entry);

    static const LocalTimeOffsetRow* RowOf(const QTreeWidgetItem* item);

    void btnAddClick();
    void btnModifyClick();
    void btnDelClick();
    void btnClearClick();

    QComboBox* cbCountryCode;
    QComboBox* cbTimeZone;
    QLineEdit* edtCountry_region_id;
    QTreeWidget* lvNit;
    QPushButton* btnAdd;
    QPushButton* btnModify;
    QPushButton* btnDel;
    QPushButton* btnClear;
    QPushButton* btnOk;
    QPushButton* btnCancel;

private:
    LocalTimeOffsetRow RowFromControls() const;
    void ShowRow(QTreeWidgetItem* item, const LocalTimeOffsetRow& row);
};

class TfmRegionAndDateTime : public QWidget {
public:
    explicit TfmRegionAndDateTime(QWidget* parent = nullptr);

    // Countries (value: table row) and zones (value: offset in minutes),
    // sorted by text, the first of each selected.
    void FillLists();

    QComboBox* cbCountryCode;
    QComboBox* cbTimeZone;
    QDateEdit* dtpDate;
    QTimeEdit* dtpTime;
};

}  // namespace vek
