#pragma once
// The IP gateway multiplexer's output settings and PID pass lists: the
// "Remote Parameters" page (PID-mapping switch 47 69 07 / 08, and the 16-byte
// output block 47 69 0C / 0D behind four Get and four Set buttons: bitrate in
// kbit/s shown as Mbit/s, TS ID, SDT and NIT insertion, u32 little-endian)
// and the "Transparent" page (13 input lists of 5-byte items, 47 69 10 c /
// 47 69 09 c k + items).
//
//   GatewayMuxRemotePage remote(frame, nullptr);
//   remote.btnGetOutputStream->click();   // the whole block; 7F 94 00 00 shows 38.015
//   remote.btnSetStreamId->click();       // the whole block, only after a good Get of this unit
//
// Nothing goes out before it was read from the current unit; a missing reply
// keeps what the output block shows of this unit and leaves neither
// PID-mapping radio checked.
#include "frames/BlockBinding.h"
#include "frames/ItemListBinding.h"
#include "frames/RadioPairValue.h"

#include <QObject>

#include <memory>
#include <optional>
#include <string>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace vek {

class TfmDev;
class TfmTransparentTransmit;
class TransparentTransmitBinding;
struct TTransparentTransmitEntry;

inline constexpr int kGatewayRemoteTimeoutMs = 200;
inline constexpr int kGatewayPidPassGetTimeoutMs = 1000;
inline constexpr int kGatewayPidPassSetTimeoutMs = 3000;

class GatewayMuxRemotePage : public QObject {
public:
    GatewayMuxRemotePage(TfmDev& frame, QObject* parent);
    ~GatewayMuxRemotePage() override;

    // The two pages; the frame's tab control takes them.
    QWidget* RemoteParameters() const { return remotePage_; }
    QWidget* Transparent() const { return transparentPage_; }
    void LoadCaptions();
    // Another unit: nothing read stays sendable, the PID-mapping radios and
    // the PID pass rows go.
    void Forget();
    void SetTimeoutCap(int ms);

    void btnPidMappingGetClick();
    void btnPidMappingSetClick();
    void GetPidPassTables();
    void SetPidPassTables();
    bool EditPidPassEntry(TTransparentTransmitEntry& entry);

    BlockBinding& OutputBlock() { return outputBlock_; }

    QGroupBox* gbPidMapping;
    QRadioButton* rbPidMap;
    QRadioButton* rbPidNotMap;
    QPushButton* btnPidMappingGet;
    QPushButton* btnPidMappingSet;
    QGroupBox* gbBitRate;
    QLabel* lblOutputStreamA;
    QLineEdit* edtOutput_stream;
    QLabel* lblMbpsA;
    QPushButton* btnGetOutputStream;
    QPushButton* btnSetOutputStream;
    QGroupBox* gbTS_IDA;
    QLabel* lblTS_IDA;
    QLineEdit* edtStreamId;
    QPushButton* btnGetStreamId;
    QPushButton* btnSetStreamId;
    QGroupBox* gbSDT_InsertA;
    QRadioButton* rbSDT_Insert;
    QRadioButton* rbSDT_InsertDisable;
    QPushButton* btnSdtInsertGet;
    QPushButton* btnSdtInsertSet;
    QGroupBox* rgChaNitInsert;
    QRadioButton* rbCh_NitInsertEn;
    QRadioButton* rbCh_NitInsertDi;
    QPushButton* btnNitInsertGet;
    QPushButton* btnNitInsertSet;
    TfmTransparentTransmit* fmTransparentTransmit1;

private:
    void BuildRemotePage();
    void BuildTransparentPage();
    // Neither radio checked and Set disabled until a good Get.
    void ForgetPidMapping();
    int Wait(int ms) const { return capMs_ > 0 && capMs_ < ms ? capMs_ : ms; }
    // Entries of an input outside 1..13, or more than 64 of one input: the
    // operator's message; nothing when the rows make lists.
    QString PidPassRefusal() const;

    TfmDev& frame_;
    std::optional<RadioPairValue> pidMapping_;  // 1 maps, 0 not; any other byte kept as read
    QWidget* remotePage_;
    QWidget* transparentPage_;
    BlockBinding outputBlock_;
    ItemListBinding pid_pass_table;
    std::unique_ptr<TransparentTransmitBinding> pidPassView_;
    // The unit whose PID-mapping switch the radios show; empty: none read.
    std::string pidMapIp_;
    int pidMapPort_ = -1;
    bool adding_ = false;
    int capMs_ = 0;
};

}  // namespace vek
