#pragma once
// The first-generation QPSK modulator's page (kind 4, family 0x49, sheet
// "tabQpsk"): its 17-byte parameter datagram on the "Parameters" tab, the
// NIT editor, and a chart of the output rate on "Realtime Monitor".
// Requests go to the selected node's address and port.
//
// Set sends nothing before a good Get from the unit shown: a Set before it
// would write what the operator never saw. The unit answers no Set; Enter in
// any parameter control runs Set too. The monitor's online and offline
// notices and the selection's hooks keep the online flag, which lets showing
// the parameter tab read the unit and the monitor tick ask for its rate.
#include "frames/TMainPage.h"
#include "frames/UnitAddress.h"

#include <cstdint>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimer;

namespace vek {

class BlockBinding;
class QpskRateMonitor;
class TfmNIT;

struct QpskPageWaits {
    int getMs = 500;
    int rateMs = 1000;
    int nitMs = 500;
};

class TfmQpskPage : public TMainPage {
public:
    static constexpr int kRestartPauseMs = 5000;
    static constexpr int kTickMs = 1000;

    explicit TfmQpskPage(QWidget* owner = nullptr);
    ~TfmQpskPage() override;

    QString SheetName() const override { return QStringLiteral("tabQpsk"); }
    void RunHook(PageHook hook, const QString& path) override;
    void LoadCaptions() override;
    void UnitChosen() override { unit_.Views().Blank(); }
    void FrameNotice(bool online) override { online_ = online; }

    void SetWaits(const QpskPageWaits& waits) { waits_ = waits; }
    bool Online() const { return online_; }
    BlockBinding& Params() { return *params_; }

    bool btnGetClick();
    void btnSetClick();
    void btnPsiEditorClick();
    void fmNIT1btnSendClick();
    void PageControl1Change();
    void Timer1Timer();
    void RestartDevice();

    QTabWidget* PageControl1;
    QWidget* tsParameters;
    QWidget* tsNit;
    QWidget* tsMonitor;
    QLineEdit* edtFreq;         // MHz
    QLineEdit* edtSymbol_rate;  // Msym/s
    QCheckBox* chkNit;
    QComboBox* cbFreq_Convolute;
    QComboBox* cbRf;            // dB, values in 0.1 dB
    QComboBox* cbRoll_off;
    QPushButton* btnGet;
    QPushButton* btnSet;
    QPushButton* btnPsiEditor;
    TfmNIT* fmNIT1;
    QpskRateMonitor* fmMonitor;
    QTimer* Timer1;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void FollowSelectedUnit();
    void RunMonitorTimer();

    UnitView monitorLooks_;  // the rates shown are the unit's
    std::unique_ptr<BlockBinding> params_;
    QpskPageWaits waits_;
    bool online_ = false;
};

}  // namespace vek
