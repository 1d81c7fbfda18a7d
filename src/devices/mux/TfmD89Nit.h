#pragma once
// One output's ISDB NIT on the ISDB-T remultiplexer page: enable flag,
// version, network id and name and up to 20 transport streams, read and
// written as the whole NIT block. The HD decoder hosts the same frame with
// its own type and command bytes.
//
//   auto* nit = new TfmD89Nit(parent);
//   nit->SetUnit(frame, 0);           // the host's address, output 1
//
// Set writes only after a good Get at the host's current address, so the
// list another unit gave, or none at all, never reaches this one. A Get that
// fails keeps the rows shown; another unit blanks them (the host's views).
#include "devices/mux/IsdbMuxTransfers.h"
#include "devices/mux/UnitReadMark.h"
#include "frames/UnitViews.h"

#include <QWidget>

#include <array>

#include <string>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vek {

class UnitAddress;

// How a host shows and edits its rows: the decoder shows XY unsigned and
// edits with its own dialog.
struct IsdbNitRows {
    bool xyUnsigned = false;
    bool (*editEntry)(QWidget* parent, IsdbNitTsEntry& entry) = nullptr;  // TfrmD89NitAdd when null
};

class TfmD89Nit : public QWidget {
public:

    explicit TfmD89Nit(QWidget* parent = nullptr, IsdbNitCommands commands = kD89NitCommands, IsdbNitRows rows = {});

    void SetUnit(const UnitAddress* unit, std::uint8_t output);
    // The host's address changed: Set waits for the next Get.
    void DropLastRead();

    void btnNit1GetClick();
    void btnNit1SetClick();
    void btnQam_AddClick();
    void btnModifyClick();
    void btnDelClick();
    void btnClearClick();

    // The entry a row owns; nullptr for another item.
    static const IsdbNitTsEntry* EntryOf(const QTreeWidgetItem* item);
    // The row text of an entry (TS id, network id, name, key, type, XY).
    static QStringList RowTexts(const IsdbNitTsEntry& entry, bool xyUnsigned = false);

    QTreeWidget* lvNit;
    QLineEdit* edtNetworkName;
    QCheckBox* chkNit_enable;
    QLineEdit* edtVersion_number;
    QLineEdit* edtNetwork_id;
    QPushButton* btnNit1Get;
    QPushButton* btnNit1Set;
    QPushButton* btnQam_Add;
    QPushButton* btnModify;
    QPushButton* btnDel;
    QPushButton* btnClear;

    // Tests shorten the wait for each piece.
    int timeoutMs = kIsdbMuxTimeoutMs;

private:
    void AddRow(const IsdbNitTsEntry& entry);
    // No row or value of any unit: Set waits for the next Get.
    void ShowNoUnit();
    bool EditRowEntry(IsdbNitTsEntry& entry);

    IsdbNitCommands commands_;
    IsdbNitRows rows_;
    UnitReadMark read_;
    // The enable byte and the network name's field of the last Get.
    std::uint8_t enableRead_ = 0;
    std::array<char, kIsdbNetworkNameSize> nameRead_{};
    UnitView unitView_;
    std::uint8_t output_ = 0;
};

}  // namespace vek
