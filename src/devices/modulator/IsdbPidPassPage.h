#pragma once
// The ISDB-T modulator's "Transparent Transmit Pass" page: the PIDs that pass
// through to one layer, each with its old and new PID. The list is read and
// written one layer at a time (the layer tab chooses which); switching the
// tab empties it, and Set sends a layer's list only after a Get of that layer
// from this unit since the last switch, so the unit never loses PIDs nobody saw.
#include "frames/ItemListBinding.h"
#include "frames/ItemListModel.h"

#include <QWidget>

class QLineEdit;
class QPushButton;
class QTabBar;
class QTableView;

namespace vek {

class TfmDev;

// PIDs shown as four lower-case hexadecimal digits.
class IsdbPidPassModel : public ItemListModel {
    Q_OBJECT
public:
    explicit IsdbPidPassModel(QObject* parent = nullptr);
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

class IsdbPidPassPage : public QWidget {
    Q_OBJECT
public:
    explicit IsdbPidPassPage(const TfmDev& frame);

    void LoadCaptions();
    // Another unit: no rows, no layer read.
    void Forget();
    // The layer of the selected tab: 1 A, 2 B, 3 C.
    int Layer() const;

    void TabSet1Change();
    void btnClearClick();
    void btnDelClick();
    void lvTransparentTransmitSelectItem();
    // Both refuse a text that is no 16-bit hexadecimal number (ConvertError).
    void btnAddClick();
    void btnModifClick();
    void btn_tt_getClick();
    void btn_tt_setClick();

    IsdbPidPassModel& Rows() { return rows_; }
    ItemListBinding& Lists() { return lists_; }

    QTableView* lvTransparentTransmit;
    QTabBar* TabSet1;
    QLineEdit* edtOldPid;
    QLineEdit* edtNewPid;
    QPushButton* btnAdd;
    QPushButton* btnModif;
    QPushButton* btnClear;
    QPushButton* btnDel;
    QPushButton* btn_tt_get;
    QPushButton* btn_tt_set;

private:
    int SelectedRow() const;
    std::vector<std::uint8_t> TypedItem() const;
    void SelectRow(int row);

    IsdbPidPassModel rows_;
    ItemListBinding lists_;
};

}  // namespace vek
