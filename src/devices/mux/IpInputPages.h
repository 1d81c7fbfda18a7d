#pragma once
// The pages that the IP decoder (0x59), the IP gateway receiver (0x67) and
// the IP gateway multiplexer (0x69) share: the IP input table with the
// service address (IP Setting), the program-list timeout edit of the Mux page
// and the bitrate monitor of thirteen lines.
//
//   IpSettingPage* page = new IpSettingPage(*frame, kIpDecoderInputs, tabIpSetting);
//   page->GetIpTable();     // 47 tt 01: the twelve rows
//   page->SetIpTable();     // twelve 47 tt 02 n + row, only after a read of this unit
//
// The IP table is the unit's records back to back, 8 bytes each: address and
// port least significant byte first (01 02 03 04 shows 4.3.2.1), reception
// (1 multicast), IGMP version (0x67 only; the others send back what they read).
#include "frames/BlockBinding.h"

#include <QGroupBox>
#include <QStringList>
#include <QWidget>

#include <initializer_list>

#include <array>
#include <cstdint>
#include <memory>

class QComboBox;
class QTabWidget;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vek {

class ChartSeries;
class TChartView;
class TIPEdit;
class TfmDev;

struct IpInputPageSpec {
    std::uint8_t typeCode;
    std::size_t tableSize;       // 96, or 104 with a 13th record kept unshown
    bool igmpColumn;             // IGMP version lists; nothing chosen sends FF
    bool unicastCaptions;        // the service group keeps its design captions
    std::uint8_t monitorCommand; // 47 tt <command>
    std::size_t monitorBlock;    // 52 or 108 bytes
};

inline constexpr IpInputPageSpec kIpDecoderInputs{0x59, 96, false, false, 0x10, 52};
inline constexpr IpInputPageSpec kGatewayRxInputs{0x67, 96, true, true, 0x10, 52};

inline constexpr int kIpInputRows = 12;
inline constexpr int kIpTableTimeoutMs = 1000;
inline constexpr int kIpRowSetTimeoutMs = 3000;

// The unit's service address: the address and mask at which it takes
// unicast inputs (47 tt 0A / 0B + 8 bytes, least significant byte first).
// Set sends only after a read of this unit.
class ServiceAddressGroup : public QGroupBox {
    Q_OBJECT
public:
    struct Names {
        const char* group;
        const char* ipPanel;
        const char* maskPanel;
        const char* get;
        const char* set;
    };
    ServiceAddressGroup(TfmDev& frame, std::uint8_t typeCode, const Names& names, int timeoutMs, QWidget* parent);
    ~ServiceAddressGroup() override;

    void SetCaptions(const QString& title, const QString& ipLabel, const QString& maskLabel);
    bool GetServiceAddress();
    void SetServiceAddress();
    BlockBinding& Binding() { return *block_; }

    QLabel* lblIp;
    QLabel* lblMask;
    QWidget* pnlIp;
    QWidget* pnlMask;
    TIPEdit* ipEdit;
    TIPEdit* maskEdit;
    QPushButton* btnGet;
    QPushButton* btnSet;

private:
    std::unique_ptr<BlockBinding> block_;
};

class IpSettingPage : public QWidget {
    Q_OBJECT
public:
    struct Row {
        QLabel* lblIp = nullptr;
        QWidget* pnlIp = nullptr;
        TIPEdit* ipEdit = nullptr;
        QLabel* lblPort = nullptr;
        QLineEdit* edtPort = nullptr;
        QWidget* pnlCast = nullptr;
        QRadioButton* rbUnicast = nullptr;
        QRadioButton* rbMulticast = nullptr;
        QComboBox* cbIgmp = nullptr;  // 0x67 only
    };

    IpSettingPage(TfmDev& frame, const IpInputPageSpec& spec, QWidget* parent);
    ~IpSettingPage() override;

    // btnGetIps: the table read; without a reply the rows stay.
    bool GetIpTable();
    // btnSetIps: every row, in order, built on the table last read from this
    // unit; nothing without that read.
    void SetIpTable();
    void rbUnicastClick(int row);    // 1-based
    void rbMulticastClick(int row);
    // Sets every wait of the page (tests keep them short); 0: as designed.
    void SetTimeoutCap(int ms);

    BlockBinding& Table() { return *table_; }

    QWidget* Panel2;
    std::array<Row, kIpInputRows> rows;
    QPushButton* btnGetIps;
    QPushButton* btnSetIps;
    ServiceAddressGroup* gbUnicastSetting;

private:
    void BuildRow(int n, QWidget* parent);
    void ShowReception(int row);

    IpInputPageSpec spec_;
    TfmDev& frame_;
    std::unique_ptr<BlockBinding> table_;
    int setTimeoutMs_ = kIpRowSetTimeoutMs;
};

// What the three frames share around their pages: the page control
// pgcIpDecoder above Panel1 with Get and Set, filling the frame.
struct IpInputFrameParts {
    QTabWidget* pgcIpDecoder;
    QWidget* Panel1;
    QPushButton* btnGet;
    QPushButton* btnSet;
};
IpInputFrameParts BuildIpInputFrame(QWidget* frame);
// Adds a tab page of that name holding content, which fills it.
QWidget* AddTabHolding(QTabWidget* pages, const char* name, const QString& caption, QWidget* content);

// The Mux page's timeout label and edit; leaving the edit stores it.
struct DecoderTimeoutControls {
    QLabel* lblInputRefreshTimeOut;
    QLineEdit* edtTransMux_Timeout;
};
DecoderTimeoutControls NewDecoderTimeoutControls(QWidget* parent);
// The Mux page's layout: the two program trees with the buttons between them
// in box, the timeout row below, box filling page.
void LayOutDecoderMuxPage(QWidget* page, QWidget* box, QWidget* inputTree, QWidget* outputTree,
                          std::initializer_list<QWidget*> buttons, const DecoderTimeoutControls& timeout);

// Shows the shared program-list timeout in whole seconds.
void ShowDecoderTimeout(QLineEdit* edit);
// The edit's whole seconds become the shared timeout; a text that is not a
// whole number throws ConvertError and changes nothing.
void StoreDecoderTimeout(const QLineEdit* edit);

// The counter that labels the monitor's points: incremented before it labels
// the new points, reduced modulo 1000 after, so 999, 1000, 1, 2, ...
class SampleLabelCounter {
public:
    explicit SampleLabelCounter(int start = 0) : value_(start) {}
    // The label of the next points.
    int Next();
    int Value() const { return value_; }

private:
    int value_;
};

// Thirteen lines of the last 25 rates in Mbit/s: "TOTAL", then "CH1" to "CH12".
class IpInputMonitor : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPoints = 25;
    static constexpr double kNoReading = -100.0;
    static constexpr int kMonitorTimeoutMs = 1000;

    IpInputMonitor(TfmDev& frame, const IpInputPageSpec& spec, QWidget* parent);

    // Each line gets 25 points below the axis labelled 1 to 25.
    void InitMonitor();
    // One reading; no point is added without a whole reply.
    bool MonitorTick();
    void SetTimeoutCap(int ms) { capMs_ = ms; }

    // The X labels of the points shown, oldest first (the lines share them).
    const QStringList& XLabels() const { return labels_; }
    int SampleCounter() const { return counter_.Value(); }
    void SetSampleCounter(int value) { counter_ = SampleLabelCounter(value); }

    TChartView* Chart1;
    std::array<ChartSeries*, 13> series{};  // Series1 (total) to Series13

private:
    TfmDev& frame_;
    IpInputPageSpec spec_;
    SampleLabelCounter counter_;
    QStringList labels_;
    int capMs_ = 0;
};

}  // namespace vek
