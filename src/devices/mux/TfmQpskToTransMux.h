#pragma once
// The satellite transmux page, held by the main window as "Transmux" (tree
// kind 16, wire type 0x52): the transmux page (TfmD85) with three ASI inputs
// and one QPSK tuner, or, on the equipment whose identity version is 0x66, a
// cable QAM input in its place. Its 32-byte input block carries the tuner's
// or the QAM input's values in bytes 0 to 11, by that variant.
#include "devices/mux/TfmD85.h"

#include <optional>

namespace vek {

class TfmQpskToTransMux : public TfmD85 {
    Q_OBJECT
public:
    static constexpr int kWireType = 0x52;
    static constexpr std::size_t kBlockSize = 32;
    // The identity version of the equipment with a QAM input.
    static constexpr int kQamInputVersion = 0x66;

    explicit TfmQpskToTransMux(QWidget* owner);

    void btnGetInputClick() override;
    void btnSetInputClick() override;
    void edtTunerSymbolRateExit();
    // Whether the last Get found the QAM-input variant.
    bool ShowsQamInput() const { return qamInput_; }

    QGroupBox* gbInTuner = nullptr;
    QLineEdit* edtTunerFreq1 = nullptr;
    QLineEdit* edtTunerFreq2 = nullptr;
    QLineEdit* edtTunerSymbolRate = nullptr;
    RadioGroup* rbTunerVolLnb = nullptr;
    RadioGroup* rgTuner22KHz = nullptr;
    QGroupBox* gbInQam = nullptr;
    QComboBox* cbInQamMode = nullptr;
    QLineEdit* edtInQamFreq = nullptr;
    QLineEdit* edtInQamSymbol_rate = nullptr;
    QComboBox* cbpassthroughCtrl = nullptr;

protected:
    void BuildParametersPage() override;
    void LoadInputCaptions() override;
    void ClearInputControls() override;

private:
    // The variant the unit's identity tells; without an answer the one it
    // told since the page was shown, else none.
    std::optional<bool> AskQamInput();
    // The rows of the variant, and its group shown.
    void ShowVariant(bool qamInput);

    bool qamInput_ = false;
    // The variant the unit's identity told since the page was shown.
    std::optional<bool> toldQamInput_;
    // The variant the kept block was read under.
    std::optional<bool> readQamInput_;
};

const TransMuxProfile& QpskToTransMuxProfile();
TfmDev* CreateQpskToTransMuxFrame(QWidget* owner);

}  // namespace vek
