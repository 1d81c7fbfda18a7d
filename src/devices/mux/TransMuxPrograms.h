#pragma once
// The program page ("Mux ") of the transport-stream remultiplexer family: the
// input and output program trees with their CA lists, the program selection
// in the unit's on/off table, program and CA edits and the input refresh
// timeout. The transmux (0x85) and the DS3 QAM modulator (0x58) differ only
// in the shape below; both keep one piece of this.
//
//   TransMuxPrograms programs(*this, {.type = 0x58, .tables = 2, .outputs = 2, .selectionRows = 2,
//                                     .inputNames = {"DS3 IN", "ASI IN 1"}, .outputNames = {...}});
//   programs.Build(tabMux);           // the page's controls, when the frame builds its content
//   programs.BuildTrees();            // the roots and channel nodes, on activation
#include "core/ProgramRecords.h"
#include "core/TableSliceEdit.h"
#include "frames/TfmDev.h"

#include <QObject>

#include <memory>
#include <string>
#include <vector>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vek {

struct TransMuxShape {
    u8 type = 0;
    int tables = 0;         // program tables kept per tree
    int outputs = 0;        // output channels that "Refresh Output" reads
    int selectionRows = 0;  // rows of 128 bytes in the unit's on/off table
    std::vector<std::string> inputNames;
    std::vector<std::string> outputNames;
};

class TransMuxPrograms : public QObject {
public:
    static constexpr int kProgramListBuffer = 65536;
    static constexpr int kRebuildTimeoutMs = 100000;

    TransMuxPrograms(TfmDev& frame, TransMuxShape shape);
    ~TransMuxPrograms() override;

    // Builds the page's controls into page; the frame adds its own to BottomRow().
    void Build(QWidget* page);
    QHBoxLayout* BottomRow() const { return bottom_; }
    // Both trees back to their roots and channel nodes, expanded; the CA
    // lists shown and kept are cleared, so an output must be read again.
    void BuildTrees();
    // Another unit: nothing read from the last one stays to be shown or sent.
    void ForgetUnit();
    void SetImageList(const TImageList* images) { images_ = images; }
    void LoadCaptions();

    void RefreshInput();
    void RefreshOutput();
    void SelectProgram();
    void CancelProgram();
    void ModifyProgram();
    void InputClicked();
    void OutputClicked();
    void ModifyCa();
    void TimeoutChanged();

    // 47 t 09 c 01 with the given wait: the unit rebuilds output c; its reply is not used.
    void RebuildOutput(int channel, int timeoutMs);
    void RebuildOutput(int channel) { RebuildOutput(channel, rebuildTimeoutMs_); }
    // Sends one output record as "Modify Program" does; false without a reply.
    bool WriteProgram(const ProgramRecord& record);
    // Gives the input node of (channel, index) the routed or unrouted image.
    void MarkInputProgram(int channel, int index, bool on);

    ProgramTable& InChPrg(int channel) { return inChPrg_[std::size_t(channel - 1)]; }
    ProgramTable& OutChPrg(int channel) { return outChPrg_[std::size_t(channel - 1)]; }
    const ProgramTable& InChPrg(int channel) const { return inChPrg_[std::size_t(channel - 1)]; }
    const ProgramTable& OutChPrg(int channel) const { return outChPrg_[std::size_t(channel - 1)]; }
    // Whether the last "Refresh Output" read output c.
    bool OutputRead(int channel) const { return channel >= 1 && channel <= int(outRead_.size()) && outRead_[std::size_t(channel - 1)]; }
    const ProgramOnOffTable& ProgramOnOff() const { return onOff_; }
    const TransMuxShape& Shape() const { return shape_; }
    void SetRebuildTimeout(int ms) { rebuildTimeoutMs_ = ms; }

    QTreeWidget* tvInputProgram = nullptr;
    QTreeWidget* tvOut1Program = nullptr;
    QPushButton* btnRefreshInput = nullptr;
    QPushButton* btnRefreshOut = nullptr;
    QPushButton* btnSelectPrg = nullptr;
    QPushButton* btnUnSelect = nullptr;
    QPushButton* btnModifPrg = nullptr;
    QLabel* lblInputRefreshTimeOut = nullptr;
    QLineEdit* edtTransMux_Timeout = nullptr;
    QTreeWidget* lvInCa = nullptr;
    QTreeWidget* lvOutCa = nullptr;
    QPushButton* btnModifCA = nullptr;

private:
    void ApplyImages(QTreeWidgetItem* node);
    // The program list of channel c (47 t op c 00); false without a whole reply.
    bool ReadProgramList(u8 op, int channel, ProgramTable& table, CaSystemList& ca);
    // Turns the program on or off at the unit; tells the operator and
    // returns false when nothing was changed.
    bool ChangeProgramOnOff(int channel, int index, u8 value);

    TfmDev& frame_;
    TransMuxShape shape_;
    std::unique_ptr<ProgramTable[]> inChPrg_;
    std::unique_ptr<ProgramTable[]> outChPrg_;
    std::unique_ptr<CaSystemList[]> inChCas_;
    std::unique_ptr<CaSystemList[]> outChCas_;
    ProgramOnOffTable onOff_;
    std::vector<bool> outRead_;
    QHBoxLayout* bottom_ = nullptr;
    int rebuildTimeoutMs_ = kRebuildTimeoutMs;
    const TImageList* images_ = nullptr;
};

}  // namespace vek
