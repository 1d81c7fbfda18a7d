#pragma once
// The ISDB-T remultiplexer's page (type 0x89, made on first selection): per
// output the transmission parameters and the three layers, the stream ids
// and bandwidth, the layer of each table and of 40 PMTs; the reference
// clock; the table send speeds; the per-output NIT and local time offsets;
// the date, time and zones (TfmD89DateTime); the PID pass table
// (D89PidPassTable); the SFN sites (TfmD89Sfn); on the "Mux" tab the programs placed in the
// layers (TfmD89Mul).
//
// Get reads the nine blocks (two output blocks, clock, two stream-id, two
// table-layer and two PMT-layer blocks) and keeps and shows them all or
// none; Set sends them all and reads them again. The speeds are values of
// their own behind their own Get and Set: one that does not come shows
// "unknown" and is not written.
// The controls wait for the frame's first use (see TfmDev); until then the
// pointers below are null.
#include "frames/SideValueRows.h"
#include "frames/TfmBlockFrame.h"

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabWidget;

namespace vek {

class RadioGroup;
class TfmD89Mul;
class TfmD89Nit;
class TfmD89Sfn;
class TfmD89DateTime;
class D89PidPassTable;
class TfmIsdbTransparentTransmit;
class TfmLocal_time_offse_frame;

class TfmD89 : public TfmBlockFrame {
    Q_OBJECT
public:
    static constexpr int kWireType = 0x89;
    static constexpr int kOutputs = 2;
    static constexpr int kLayers = 3;
    static constexpr int kPmtRows = 40;
    static constexpr int kTables = 6;  // PAT, CAT, NIT, SDT, TOT, TDT
    static constexpr int kFullSegments = 13;

    explicit TfmD89(QWidget* owner);
    ~TfmD89() override;

    void LoadCaptions() override;
    void OnAddressChanged(bool changed) override;
    // The program trees show the main window's images.
    void SetImageList(const TImageList* images) override;

    void cbchTransMode_out1Change();
    void cbchTransMode_out2Change();
    void btnSpeedGetClick();
    void btnSpeedSetClick();
    void btnPsiEditorClick();

    // The sum of the output's segment lists, shown in its total box.
    int SegmentTotal(int output) const;

    // One output's controls; index 0 is output 1.
    struct LayerLists {
        QComboBox* carrier = nullptr;
        QComboBox* codeRate = nullptr;
        QComboBox* interleave = nullptr;
        QComboBox* segments = nullptr;
    };
    struct OutputControls {
        QComboBox* transMode = nullptr;
        QComboBox* guardInterval = nullptr;
        QCheckBox* partialReception = nullptr;
        std::array<LayerLists, kLayers> layers{};
        QLineEdit* segmentTotal = nullptr;
        QLineEdit* transportStreamId = nullptr;
        QLineEdit* originalNetworkId = nullptr;
        QComboBox* bandwidth = nullptr;
        std::array<RadioGroup*, kTables> tables{};
        // Layer A, B, C of each PMT row.
        std::array<std::array<QCheckBox*, kLayers>, kPmtRows> pmt{};
        std::array<QSpinBox*, 6> speeds{};  // PAT, PMT, CAT, NIT, SDT, TOT
        TfmD89Nit* nit = nullptr;
        TfmLocal_time_offse_frame* localTime = nullptr;
    };
    std::array<OutputControls, kOutputs> out{};

    QTabWidget* PageControl1 = nullptr;
    TfmD89Mul* fmD89Mul1 = nullptr;
    TfmD89Sfn* fmD89Sfn1 = nullptr;
    TfmD89DateTime* fmD89DateTime1 = nullptr;
    TfmIsdbTransparentTransmit* fmD89TransparentTransmit1 = nullptr;
    std::unique_ptr<D89PidPassTable> pidPass;
    QComboBox* cbRefenceClock = nullptr;
    QPushButton* btnSpeedGet = nullptr;
    QPushButton* btnSpeedSet = nullptr;
    QPushButton* btnPsiEditor = nullptr;
    SideValueRows speeds;

protected:
    bool ReadUnit() override;
    BlockBinding::SetResult WriteUnit() override;

private:
    void BuildControls();
    QWidget* BuildOutputPage(int o);
    QWidget* BuildIdsAndTablesPage();
    QWidget* BuildPmtPage(int o);
    QWidget* BuildSpeedBox();
    void BindBlocks();
    void FillLists();
    // Relabels the interleave lists for the output's mode, each on the same index.
    void FillInterleaves(int o);
    void ShowSegmentTotal(int o);
    void ForgetSpeeds();

    const TImageList* images_ = nullptr;
    UnitView segmentTotalsView_;
};

TfmDev* CreateD89Frame(QWidget* owner);

}  // namespace vek
