#pragma once
// The first-generation QAM modulator's page (kind 3, family 0x44, sheet
// "tabQam"): its parameter block with the live bitrate, a NIT editor, the
// PID filter over all 8192 PIDs, the NIT tree and the program order. Every
// request goes to the selected unit.
//
// Set sends the block only after a good read of it from this unit, and the
// PID filter only after a good PID read from it: the unit never gets values
// the operator did not see from it. The remembered filter and the maximum
// bitrate belong to one unit; another selection starts them afresh.
#include "frames/BlockBinding.h"
#include "frames/ReadGate.h"
#include "frames/TMainPage.h"
#include "frames/UnitAddress.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;
class QTreeView;

namespace vek {

class QamPidListModel;
class RadioGroup;
class TfmNitTree;
class TfmProgram_order;
class TfmQamNIT;

struct QamPageWaits {
    int getMs = 300;
    int setMs = 100;
    int statusMs = 200;
    int pidReadMs = 3000;
    int pidFilterMs = 5000;
    int originalSiMs = 500;
    int nitMs = 9000;
    int fileSetMs = 500;
};

class TfmQam : public TMainPage {
public:
    static constexpr int kStatusPeriodMs = 1000;

    explicit TfmQam(QWidget* owner = nullptr);
    ~TfmQam() override;

    QString SheetName() const override { return QStringLiteral("tabQam"); }
    void RunHook(PageHook hook, const QString& path) override;
    void LoadCaptions() override;
    void UnitChosen() override { ForgetUnitReads(); }

    void SetWaits(const QamPageWaits& waits);
    BlockBinding& Params() { return *params_; }
    QamPidListModel& Pids() { return *pids_; }

    void SetAddress(const std::string& ip, int port);
    // Every read of the unit dropped and its views shown as a fresh page shows them.
    void ForgetUnitReads();
    void StartMonitor();
    void StopMonitor();
    void SaveParamFile(const QString& path);
    void LoadParamFile(const QString& path);

    void BitBtn34Click();  // Refresh
    void BitBtn35Click();  // Set
    void Timer1Timer();    // status poll
    void BitBtn42Click();  // Get PID
    void btnSelectPidClick();
    void btnClearPidClick();
    void BitBtn43Click();  // PID Filter
    void btnGetOrgSdtClick();
    void btnPsiEditClick();
    void fmQamNIT1btnSendClick();
    // The NIT tree's Get and Parse; its Set only sends a tree they read from this unit.
    void fmNitTree1btnGetClick();
    void fmNitTree1btnParseClick();
    void fmNitTree1btnSetClick();

    QTabWidget* PageControl;
    QLineEdit* Edit43;  // frequency, MHz
    QLineEdit* Edit41;  // symbol rate, Msym/s
    QComboBox* ComboBox15;  // loop-out mode
    QGroupBox* gbNitInsert;
    QRadioButton* RadioButton61;  // "Enable"
    QRadioButton* RadioButton62;  // "Disable"
    QGroupBox* gbFreqReverse;
    QRadioButton* RadioButton63;  // "Yes"
    QRadioButton* RadioButton64;  // "No"
    QComboBox* ComboBox2;  // input interface
    QLineEdit* Edit42;     // RF attenuation, dB
    QComboBox* ComboBox1;  // QAM mode
    RadioGroup* rgEncodeMode;
    QCheckBox* cbPatIns;
    QCheckBox* cbPmtIns;
    QCheckBox* cbSdtIns;
    QLineEdit* Edit92;  // bitrate, Mbps
    QLineEdit* Edit93;  // maximum bitrate, Mbps
    QPushButton* BitBtn34;
    QPushButton* BitBtn35;
    QPushButton* btnPsiEdit;
    QPushButton* btnGetOrgSdt;
    TfmQamNIT* fmQamNIT1;
    QTreeView* ListView6;
    QPushButton* BitBtn42;
    QPushButton* btnSelectPid;
    QPushButton* btnClearPid;
    QPushButton* BitBtn43;
    QLabel* Label58;
    TfmNitTree* fmNitTree1;
    TfmProgram_order* fmProgram_order1;
    QTimer* Timer1;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* BuildParameterSheet();
    QWidget* BuildPidFilterSheet();
    void ConnectEditChecks();
    // "Please complete fill in" unless every list has a choice and every edit a text.
    bool FilledIn();
    void FollowTab(int index);
    bool SameUnit(const std::string& ip, int port) const;
    // Everything read of the unit dropped, its views as a fresh page shows them.
    // Runs a read of the NIT tree; true when it put in a new tree with a section.
    bool ReadNitTree(void (TfmNitTree::*read)());

    std::unique_ptr<BlockBinding> params_;
    QamPidListModel* pids_ = nullptr;
    ReadGate pidRead_;
    ReadGate nitTreeRead_;
    QamPageWaits waits_;
    // The PIDs the last filter gave this unit, and the unit.
    std::vector<std::uint16_t> filteredPids_;
    std::string filteredIp_;
    int filteredPort_ = -1;
    float maxMbps_ = 0;
};

}  // namespace vek
