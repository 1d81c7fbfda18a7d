#pragma once
// The communications unit's page (type 0x75): its 92-byte parameter block
// behind Get and Set, the reception and traffic counters shown from the same
// block (never written from their edits), and the settable fields saved to
// and loaded from a ".cfg" file. A loaded file fills the block last read
// from the unit; Set applies it. Both file operations need a good Get of the
// unit addressed: a save without one would write zeros as its settings.
// The controls wait for the frame's first use (see TfmDev).
#include "frames/TfmBlockFrame.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace vek {

class TIPEdit;

class TfmD75 : public TfmBlockFrame {
    Q_OBJECT
public:
    static constexpr int kWireType = 0x75;
    static constexpr int kTreeKind = 0x75;

    explicit TfmD75(QWidget* owner);

    void LoadCaptions() override;

    void btnSaveCfgClick();
    void btnLoadCfgClick();

    QGroupBox* gbTx = nullptr;
    QGroupBox* gbRx = nullptr;
    QLineEdit* edtPMTPID = nullptr;
    QComboBox* cbPowSet = nullptr;
    QComboBox* cbbandRateCtrl = nullptr;
    QComboBox* cbTxRefch = nullptr;
    QComboBox* cbRxRefch = nullptr;
    QCheckBox* chkuserServiceCtrl = nullptr;
    QCheckBox* chkclearCnt = nullptr;
    QWidget* pnlipaddr = nullptr;
    QWidget* pnlipmask = nullptr;
    QWidget* pnlipgateaddr = nullptr;
    TIPEdit* ipAddr = nullptr;
    TIPEdit* ipMask = nullptr;
    TIPEdit* ipGateway = nullptr;
    QLineEdit* edtStreng = nullptr;
    QLineEdit* edtQuality = nullptr;
    QLineEdit* edtTxRefdata = nullptr;
    QLineEdit* edtRxRefdata = nullptr;
    QLineEdit* edtrx_frames = nullptr;
    QLineEdit* edttx_frames = nullptr;
    QLineEdit* edtrx_octets = nullptr;
    QLineEdit* edttx_octets = nullptr;
    QLineEdit* edtrx_error_frames = nullptr;
    QLineEdit* edttx_error_frames = nullptr;
    QLineEdit* edtrx_error_octets = nullptr;
    QLineEdit* edttx_error_octets = nullptr;
    QPushButton* btnSaveCfg = nullptr;
    QPushButton* btnLoadCfg = nullptr;

protected:
    // The unit shows what it now holds, whatever the Set's answer.
    BlockBinding::SetResult WriteUnit() override;

private:
    void BuildControls();
};

TfmDev* CreateD75Frame(QWidget* owner);

}  // namespace vek
