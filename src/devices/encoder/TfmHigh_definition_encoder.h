#pragma once
// The built-in page of the single-channel HD encoder (tree kind and type
// 0x61): its 140-byte block with one IP output and four E1 outputs, the side
// values, a confirmation before Set, and the unit's version choosing the
// audio coding list, the gain range and whether the E1 outputs exist.
#include "devices/encoder/TfmHdEncoder.h"

class QGroupBox;
class QPushButton;

namespace vek {

class TIPEdit;

class TfmHigh_definition_encoder : public TfmHdEncoder {
    Q_OBJECT
public:
    static constexpr int kType = 0x61;
    static constexpr std::size_t kBlockSize = 140;

    explicit TfmHigh_definition_encoder(QWidget* owner);

    void LoadCaptions() override;
    void btnPsiEditorClick();

    QWidget* pnlIp = nullptr;
    TIPEdit* ipEdit = nullptr;
    QLineEdit* edtPort = nullptr;
    QLabel* lblPort = nullptr;
    QLineEdit* edtPrg_number = nullptr;
    QLabel* lblPrg_number = nullptr;
    QLineEdit* edtOrg_network_id = nullptr;
    QLabel* lblOrg_network_id = nullptr;
    QCheckBox* chkOut_Enable = nullptr;
    QGroupBox* gbE1Out = nullptr;
    QCheckBox* chkChannel1Out = nullptr;
    QCheckBox* chkChannel2Out = nullptr;
    QCheckBox* chkChannel3Out = nullptr;
    QCheckBox* chkChannel4Out = nullptr;
    QPushButton* btnPsiEditor = nullptr;

protected:
    BlockBinding::SetResult WriteUnit() override;
    void ApplyDeviceVersion() override;
    void ShowNoDeviceVersion() override;

private:
    void BuildContentOf();
};

TfmDev* CreateHdEncoderFrame(QWidget* owner);

}  // namespace vek
