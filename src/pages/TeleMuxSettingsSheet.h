#pragma once
// "Remote Setting" of the teletext multiplexer page: output bitrate, TS ID,
// SDT insertion, original network id, the data services' input ports and the
// PSI repetition intervals, each group with its own Read and Setting.
//
// Every exchange goes to the unit the page shows (the unit source), one
// small datagram each. A network id that could not be read shows unknown
// and Setting sends nothing until the operator gives one; one shown from
// another unit is not sent to this one unless typed over; a value outside
// what the edit's exit check allows is refused, never sent cut.
#include "core/TeleMuxSettings.h"
#include "frames/RadioPairValue.h"
#include "pages/ReadFromUnit.h"
#include "core/Selection.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vek {

struct TeleSettingsTimings {
    int streamShowMs = 200;  // 47 43 01 when the sheet is shown
    int streamMs = 100;      // 47 43 01 of the Read buttons
    int sdtMs = 100;
    int networkIdMs = 100;
    int portsMs = 3000;
    int intervalsMs = 200;
};

class TeleMuxSettingsSheet : public QWidget {
public:
    using UnitSource = std::function<SelectedNode()>;

    TeleMuxSettingsSheet(UnitSource unit, QWidget* parent);

    void SetTimings(const TeleSettingsTimings& timings) { timings_ = timings; }
    // Once when the main window is first shown: the four port lists on their
    // first item, the four interval lists with nothing selected.
    void InitTeleMuxPortCombos();
    void FillIntervalLists();
    // Back to the texts of a page reset.
    void Reset();
    // Another unit: every value back as the window first showed it, none
    // of them the last unit's for a Setting to send.
    void ForgetUnit();
    // The sheet comes into view: reads the stream and the SDT of an online unit.
    void TabSheet48Show(bool online);

    void BitBtn64Click();  // Stream Read
    void BitBtn65Click();  // Stream Setting
    void BitBtn62Click();  // TS_ID Read
    void BitBtn63Click();  // TS_ID Setting
    void BitBtn66Click();  // SDT Read
    void BitBtn67Click();  // SDT Setting
    void btnTeleOrgNetworkIdGetClick();
    void btnTeleOrgNetworkIdSetClick();
    void btnTeleTextDataServicePortsClick();  // Read
    void btnDataServicePortsClick();          // Setting
    void btnTeleMuxIntervalGetClick();
    void btnTeleMuxIntervalSetClick();
    void Edit115Exit();
    void Edit114Exit();

    QLineEdit* Edit115;  // output bitrate, Mbit/s
    QLineEdit* Edit114;  // TS ID
    QRadioButton* RadioButton91;  // SDT "Enable "
    QRadioButton* RadioButton92;  // "Disable"
    QLineEdit* edtTeleOrgNetworkId;
    QComboBox* cbDataBroadcastPort;
    QComboBox* cbEPGPorts;
    QComboBox* cbNitSrcPort;
    QComboBox* cbBatPort;
    QComboBox* cbBasicTimeUnit;
    QComboBox* cbPatInterval;
    QComboBox* cbPmtInterval;
    QComboBox* cbSdtInterval;
    QPushButton* BitBtn64;
    QPushButton* BitBtn65;
    QPushButton* BitBtn62;
    QPushButton* BitBtn63;
    QPushButton* BitBtn66;
    QPushButton* BitBtn67;
    QPushButton* btnTeleOrgNetworkIdGet;
    QPushButton* btnTeleOrgNetworkIdSet;
    QPushButton* btnTeleTextDataServicePorts;
    QPushButton* btnDataServicePorts;
    QPushButton* btnTeleMuxIntervalGet;
    QPushButton* btnTeleMuxIntervalSet;
    QGroupBox* gbPidMapping;
    QRadioButton* rbPidMap;
    QRadioButton* rbPidNotMap;
    QPushButton* btnPidMappingGet;
    QPushButton* btnPidMappingSet;
    QGroupBox* gbForceVideoOpt;  // hidden
    QRadioButton* rbForceVideoOptP1;
    QRadioButton* rbForceVideoOptP0;
    QPushButton* btnForceVideoOptGet;
    QPushButton* btnForceVideoOptSet;
    QPushButton* btnPsiEditor;  // "PSI/SI Editor"

private:
    // 47 43 01; the reply when it came (up to size bytes), else empty.
    std::vector<std::uint8_t> ReadStream(int size, int timeoutMs);
    // One datagram on a socket of its own, no reply awaited.
    void SendOnly(const std::vector<std::uint8_t>& datagram);
    void Warn(const QString& text);
    // False when the reply does not carry the value: nothing shown.
    bool ShowBitrate(const TeleStreamReply& stream);
    bool ShowTsId(const TeleStreamReply& stream);
    void TellReadFailed();
    // The SDT switch as the unit answers; false, the switch kept, without a usable reply.
    bool ReadSdt();

    UnitSource unit_;
    TeleSettingsTimings timings_;
    // Each group's Setting sends only what was read from the selected unit.
    ReadMark rateFrom_;
    ReadMark tsIdFrom_;
    ReadMark sdtFrom_;
    std::optional<RadioPairValue> sdt_;  // 1 "Enable ", 0 "Disable"; any other byte kept as read
    ReadMark portsFrom_;
    ReadMark intervalsFrom_;
    // The network id as the last read showed it, and the unit it came from.
    QString networkIdShown_;
    ReadMark networkIdFrom_;
};

}  // namespace vek
