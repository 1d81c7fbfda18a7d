#pragma once
// One output's list of local time offsets per country on the ISDB-T
// remultiplexer page, one 484-byte entry per datagram. Get keeps the rows
// shown unless every entry the unit announces came; Set writes only after a
// good Get at the host's current address, each entry read from it over the
// bytes it gave, so that what the page does not show goes back as it was.
#include "devices/mux/UnitReadMark.h"

#include <QWidget>

#include <cstdint>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vek {

struct LocalTimeOffsetEntry;
class UnitAddress;

class TfmLocal_time_offse_frame : public QWidget {
public:
    explicit TfmLocal_time_offse_frame(QWidget* parent = nullptr);

    void SetUnit(const UnitAddress* unit, std::uint8_t output);
    void DropLastRead();

    void btnNit1GetClick();
    void btnNit1SetClick();
    void btnAddClick();
    void btnModifyClick();
    void btnDelClick();
    void btnClearClick();

    static const LocalTimeOffsetEntry* EntryOf(const QTreeWidgetItem* item);

    QTreeWidget* lvNit;
    QPushButton* btnNit1Get;
    QPushButton* btnNit1Set;
    QPushButton* btnAdd;
    QPushButton* btnModify;
    QPushButton* btnDel;
    QPushButton* btnClear;

    // Tests shorten the wait for each entry.
    int timeoutMs = 1000;

private:
    // Another unit: none of the last one's entries stands as this one's.
    void ShowNoUnit();

    UnitReadMark read_;
    std::uint8_t output_ = 0;
    UnitView unitView_;
};

}  // namespace vek
