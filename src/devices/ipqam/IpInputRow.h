#pragma once
// One row of the IP input table: an input's address, port, multicast switch,
// anti-jitter mode and bitrate (the record IpInputRecord, read and written as
// one block per row), and its live status (IpInputStatus). Rows of the
// input-list member carry the status columns only.
#include "devices/ipqam/CardStatus.h"
#include "frames/UnitViews.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;

namespace vek {

class BlockBinding;
class TIPEdit;
class TYesNoShape;
struct CardContext;
struct IpqamMember;

// Column widths shared by the rows and the title row.
namespace input_columns {
inline constexpr int kTitle = 48, kIp = 150, kPort = 60, kMode = 80, kBitrate = 60, kUnit = 36, kMulticast = 64,
                     kLamp = 64, kOverflow = 60, kGauge = 80, kRate = 100, kJitter = 80;
}

// The wait for one row's read or write.
constexpr int kInputRowTimeoutMs = 500;

class IpInputRow : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Editable, StatusOnly, ListStatus };

    // row counts from 1.
    IpInputRow(const IpqamMember& member, Kind kind, int row, QWidget* parent);
    ~IpInputRow() override;

    // Binds the row's record to the card's 47 t 03 / 04 commands.
    void BindRecord(const CardContext& context);
    // False when the row got no usable reply (its controls unchanged).
    bool Read(const CardContext& context);
    // False when nothing went out or no reply came. Throws ConvertError for an
    // edit that does not convert, before the row is sent.
    bool Write(const CardContext& context);
    void ShowStatus(const IpInputStatus& status);
    // Lamps, buffer bar and rates with no value: another unit is shown.
    void ShowNoStatus();
    // What the record's multicast flag and mode opened or closed, as built:
    // another unit is shown.
    void ShowNoRecordLayout();

    void chk_multicast_enasClick();
    void ApplyJitterMode();

    QLabel* lblIp;
    QWidget* pnlIp = nullptr;
    TIPEdit* ipEdit = nullptr;
    QLineEdit* edtPort = nullptr;
    QComboBox* cbMode = nullptr;
    QLineEdit* edtInputBitrateset = nullptr;
    QLabel* lblInputBitrateset = nullptr;
    QCheckBox* chkMulticast = nullptr;
    TYesNoShape* shpIpLock = nullptr;
    TYesNoShape* shpTsLock;
    TYesNoShape* shpOverflow = nullptr;
    QProgressBar* pbBuffer = nullptr;
    QLabel* lblTotal;
    QLabel* lblValid;
    QLabel* lblJitter = nullptr;

private:
    const IpqamMember& member_;
    Kind kind_;
    int row_;
    std::unique_ptr<BlockBinding> record_;
    UnitView layoutView_;
};

}  // namespace vek
