#pragma once
// The first-generation gateway between an ASI transport stream and an IP
// stream (tree kind 14, class byte 0x49 on the wire): the stream's address,
// port, direction and protocol in one block whose Set the unit does not
// answer, the encryption switch and the password beside it, and the two
// bitrates with their chart. The main window makes it at start-up.
// The controls wait for the frame's first use (see TfmDev).
#include "frames/TfmBlockFrame.h"

#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace vek {

class ChartSeries;
class RadioGroup;
class TChartView;
class TIPEdit;

class TfmTsOverIp : public TfmBlockFrame {
    Q_OBJECT
public:
    static constexpr int kTreeKind = 14;
    static constexpr int kWireType = 0x49;
    static constexpr std::size_t kBlockSize = 8;
    static constexpr int kChartPoints = 25;
    static constexpr double kNoRate = -100;  // below the axis: drawn as nothing

    explicit TfmTsOverIp(QWidget* owner);

    // Every activation starts the chart afresh, then reads as any block frame.
    void SetActive(bool active) override;
    void LoadCaptions() override;
    // The unit answers 47 0F with its class in byte 2.
    bool CheckDeviceType(const std::string& ip, int port) override;
    void RefreshStatus() override;

    // Whether the password shown came from the unit or the operator; an
    // unknown one is never sent.
    bool PasswordKnown() const { return passwordKnown_; }
    // Waits of the side requests and the status; tests shorten them.
    int sideTimeoutMs = 300;
    int statusTimeoutMs = 500;
    int checkTimeoutMs = 500;

    QTabWidget* pgc = nullptr;
    QWidget* tabParams = nullptr;
    QLabel* lblIp = nullptr;
    QWidget* pnlIp = nullptr;
    TIPEdit* ipStream = nullptr;
    QLabel* lblPort = nullptr;
    QLineEdit* edtPort = nullptr;
    RadioGroup* rgDirection = nullptr;
    RadioGroup* rgProtocol = nullptr;
    QCheckBox* chkEncrypt = nullptr;
    QLabel* lblPassword = nullptr;
    QLineEdit* edtPassword = nullptr;
    QWidget* tabMonitor = nullptr;
    QLabel* lblIP2ASI = nullptr;
    QLabel* lblASI2IP = nullptr;
    QLineEdit* edtIP2ASI = nullptr;
    QLineEdit* edtASI2IP = nullptr;
    TChartView* Chart1 = nullptr;
    ChartSeries* Series1 = nullptr;  // IP to ASI
    ChartSeries* Series2 = nullptr;  // ASI to IP

protected:
    bool ReadUnit() override;
    BlockBinding::SetResult WriteUnit() override;
    PollUnit PolledUnit() const override;

private:
    // The rates reply a poll got (empty: none came).
    void ShowPolledRates(const std::vector<u8>& reply);
    void BuildControls();
    void RestartChart();
    void ReadPassword();
    void ShowPassword(const std::optional<std::string>& password);

    bool passwordKnown_ = false;
    UnitView passwordView_;
    UnitView ratesView_;
};


}  // namespace vek
