#pragma once
// The ISDB-T NIT entry dialogs: one transport stream with its TS information
// and terrestrial delivery system. EditEntry writes the entry back only on
// OK and only when every text converts; the lists are limited to what the
// entry holds.
#include "core/IsdbNitTsEntry.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace vek {

class IsdbNitAddDialog : public QDialog {
public:
    bool EditEntry(IsdbNitTsEntry& entry);

    QLineEdit* edtTransport_stream_id;
    QLineEdit* edtOriginal_network_id;
    QLineEdit* edtTSName;
    QLineEdit* edtKeyID;
    QLineEdit* edtTransTypeInfo;
    QTreeWidget* lvXY;
    QLineEdit* edtXy;
    QPushButton* btnXyAdd;
    QPushButton* btnXyDel;
    QPushButton* btnXyModify;
    QCheckBox* chkTerrDelSysDes_Use;
    QComboBox* cbGuard_interval;
    QLineEdit* edtAreaCode;
    QComboBox* cbTransmissionMode;
    QTreeWidget* lvFrequency;
    QLineEdit* edtFrequency;
    QPushButton* btnFrequencyAdd;
    QPushButton* btnFrequencyDel;
    QPushButton* btnFrequencyModify;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

protected:
    explicit IsdbNitAddDialog(QWidget* parent);

private:
    void AddRow(QTreeWidget* list, const QLineEdit* edit, int limit);
    void ModifyRow(QTreeWidget* list, const QLineEdit* edit);
    void DeleteRow(QTreeWidget* list);
    // OK: takes the controls into the entry being edited and closes; a text
    // that does not convert or does not fit its field is refused with a
    // message and the dialog stays open with what the operator typed.
    void OKBtnClick();
    IsdbNitTsEntry ReadControls() const;  // throws ConvertError

    IsdbNitTsEntry edited_;
};

class TfrmD89NitAdd : public IsdbNitAddDialog {
public:
    explicit TfrmD89NitAdd(QWidget* parent = nullptr);
};

class TfrmD78NitAdd : public IsdbNitAddDialog {
public:
    explicit TfrmD78NitAdd(QWidget* parent = nullptr);
};

}  // namespace vek
