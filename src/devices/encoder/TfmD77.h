#pragma once
// The HD encoder with two IP outputs (type 0x77): a 110-byte block without
// program number or E1 outputs, the side values, and one 12-byte record per
// IP output (address, port, disabled flag) read and written on its own. No
// confirmation, no PSI editor, no version step.
#include "devices/encoder/TfmHdEncoder.h"

#include <array>
#include <memory>

namespace vek {

class TIPEdit;

class TfmD77 : public TfmHdEncoder {
    Q_OBJECT
public:
    static constexpr int kType = 0x77;
    static constexpr std::size_t kBlockSize = 110;
    static constexpr std::size_t kOutputSize = 12;
    static constexpr int kOutputs = 2;

    explicit TfmD77(QWidget* owner);
    ~TfmD77() override;

    void LoadCaptions() override;
    void OnAddressChanged(bool changed) override;
    // The record of IP output n (0 or 1).
    BlockBinding& Output(int n) { return *outputs_.at(static_cast<std::size_t>(n)); }

    std::array<QWidget*, kOutputs> pnlIp{};      // pnlIp_1, pnlIp_2
    std::array<TIPEdit*, kOutputs> ipEdit{};
    std::array<QLineEdit*, kOutputs> edtPort{};  // edtPort_1, edtPort_2
    std::array<QLabel*, kOutputs> lblPort{};
    std::array<QCheckBox*, kOutputs> chkEnableOut{};  // chkEnableOut_1, chkEnableOut_2

protected:
    void ReadRecords() override;
    void BuildRecords() const override;
    bool WriteRecords() override;

private:
    void BuildContentOf();

    std::array<std::unique_ptr<BlockBinding>, kOutputs> outputs_;
};

TfmDev* CreateD77Frame(QWidget* owner);

}  // namespace vek
