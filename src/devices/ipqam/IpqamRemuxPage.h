#pragma once
// The remux page of one card of a second-generation IPQAM unit (0x91, 0x4A,
// 0x4D, 0x4F), for the output the card page's output tabs select:
//   "Mux": the programs the unit finds on the card's inputs and those it puts
//     into the output, moved across with "-->" / "<--", edited with
//     "Modify Prg", and the output's PID mapping;
//   "Scrambler": the member's scrambler page;
//   "Transparent Transport Pass": PIDs passed from an input into the output;
//   "Parameters": TS id, SDT / NIT insertion and the output's IP copy;
//   "NIT": the NIT the unit inserts.
// The unit does the remultiplexing; the page sends selections and re-reads.
#include "core/MuxProgramRecord.h"
#include "core/TransparentTransmitEntry.h"
#include "devices/ipqam/CardPagePlugs.h"
#include "devices/ipqam/IpqamMembers.h"
#include "devices/ipqam/OutputReadGate.h"
#include "devices/ipqam/RemuxCommands.h"
#include "devices/ipqam/RemuxWidgets.h"
#include "frames/UnitViews.h"

#include <QWidget>

#include <memory>
#include <optional>

class QAbstractButton;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

namespace vek {

class RemuxScramblerPage;
class TfmNIT;
class TfmTransparentTransmit;
class TfrmTransparentTransmitTpl;
class TIPEdit;

class IpqamRemuxPage : public QWidget, public RemuxPagePlug {
    Q_OBJECT
public:
    IpqamRemuxPage(const IpqamMember& member, QWidget* parent);
    ~IpqamRemuxPage() override;

    // --- RemuxPagePlug ---------------------------------------------------
    QWidget* Widget() override { return this; }
    void Bind(const CardContext& context) override;
    void LoadCaptions() override;
    void SetOutput(int output) override;
    void SetCard(int card) override;
    void LoadMuxState() override;
    void RefreshScrambler() override;
    void GetParams() override { btnGetParamsClick(); }
    void GetTransparentTable() override { fmTransparentTransmit1btnGetTransparentTransmitTableClick(); }
    void RefreshStatus() override;
    void SetTreeImages(const TImageList* images) override;
    void BuildSelectedInputTree() override {}
    void DropUnitData() override;

    const IpqamMember& Member() const { return member_; }
    int Card() const { return card_; }
    int Output() const { return output_; }
    // What the page shows of its output (programs, PID pass rows, the
    // mapping switch, the parameters) as before any read: another output or
    // card, or another unit, is none of it.
    virtual void DropOutputViews();
    // How long a parse waits for the unit.
    int ParseTimeoutMs() const;

    // --- "Mux" tab ------------------------------------------------------
    void btnRefreashInputClick();
    // Re-reads every channel node of the input tree.
    virtual void RefreshInputChannels();
    void RefreshInputChannel(QTreeWidgetItem* node);
    void btnRefreshOutClick();
    void btnSelClick();
    void btnUnSelClick();
    void btnParseClick();
    void edtTimeoutExit();
    void btnModifPrgClick();
    void chkMul_Click();

    // --- the other tabs --------------------------------------------------
    void btnGetParamsClick();
    void btnSetParamsClick();
    void fmTransparentTransmit1btnGetTransparentTransmitTableClick();
    void fmTransparentTransmit1btnAddClick();
    void fmTransparentTransmit1btnDelClick();
    void fmTransparentTransmit1btnClearClick();
    void fmTransparentTransmit1btnModifyClick();
    void tabTransparentTransmitShow();
    void fmNIT1btnSendClick();
    void tabScramblerShow();

    // The PID pass list's entry dialog; true when the operator confirmed.
    bool EditMuxTransparentEntry(TTransparentTransmitEntry& entry);
    // A row read from the unit: the channel in decimal, the PIDs as "0x%04X".
    static void ShowMuxTransparentItem(QTreeWidgetItem* row);

    QTabWidget* pgcMul;
    QWidget* tabMux;
    QWidget* tabScrambler;
    QWidget* tabTransparentTransmit;
    QWidget* tabParams;
    QWidget* tabNIT;

    QTreeWidget* TreeView1;  // input programs
    QTreeWidget* tvOut;      // output programs
    QPushButton* btnRefreashInput;
    QPushButton* btnSel;
    QPushButton* btnUnSel;
    QPushButton* btnRefreshOut;
    QPushButton* btnModifPrg;
    QGroupBox* gbPidMapping;
    QRadioButton* rbPidMap;
    QRadioButton* rbPidNotMap;
    QCheckBox* chkMul_;
    QPushButton* btnParse;
    QLineEdit* edtTimeout;
    QLabel* lblTimeout;
    QLabel* lblSec;
    QLabel* lblTotal;

    RemuxScramblerPage* scrambler;
    TfmTransparentTransmit* fmTransparentTransmit1;
    TfmNIT* fmNIT1;

    QGroupBox* gbTsId;
    QLabel* lblTS_ID;
    QLineEdit* edtStreamId;
    QGroupBox* gbSdt;
    QRadioButton* rbSDT_Send;
    QRadioButton* rbSDT_Not_Send;
    QGroupBox* rgNitInsert;
    QRadioButton* rbNitInsertEn;
    QRadioButton* rbNitInsertDi;
    QGroupBox* gbOrgNetworkId;
    QLabel* lblTeleOrgNetworkId;
    QLineEdit* edtOrgNetworkId;
    QGroupBox* gbIp;
    QWidget* pnlOut_ip_addr;
    TIPEdit* edtOut_ip_addr = nullptr;  // made by LoadCaptions
    QLineEdit* edtOut_port;
    // A check box, or on the input-list member one of a radio pair with
    // chkIPScrambler.
    QAbstractButton* chkout_ip_enable;
    QRadioButton* chkIPScrambler = nullptr;
    QPushButton* btnGetParams;
    QPushButton* btnSetParams;
    QLabel* lblParamsState;  // tells when the last read failed

protected:
    RemuxCommands Commands() const;
    RemuxTarget Target() const;
    const CardContext& Context() const { return context_; }
    MuxRecordLayout Layout() const;
    QTreeWidgetItem* InputRoot() const;
    void ApplyImages(QTreeWidget* tree) const;

    // The columns of the "Mux" tab holding the input and the output tree.
    QVBoxLayout* inputColumn_ = nullptr;
    QVBoxLayout* outputColumn_ = nullptr;

private:
    void BuildMuxTab();
    void BuildParamsTab();
    void BindTransparentList();
    void TabChanged(int index);
    // The PID mapping byte on the switch; none shows neither choice.
    void ShowPidMapping(std::optional<int> flag);
    void ShowParams(const OutputParams& params);
    SiInsertionRadios SiRadios() const;
    // What the parameters show before a read of the unit.
    void ShowNoParams();
    void ShowIpScrambler(std::uint8_t flag);
    int TransparentChannelCount() const;

    const IpqamMember& member_;
    CardContext context_;
    int card_ = 1;
    int output_ = 1;
    int parseTimeoutMs_ = 60000;
    const TImageList* images_ = nullptr;
    TfrmTransparentTransmitTpl* entryDialog_ = nullptr;
    // The parameters shown were read from this output of the unit.
    OutputReadGate paramsGate_;
    // The parameters as last read: what the page shows no value of goes back so.
    OutputParams paramsRead_;
    // 0x4F's IP scrambler byte as last read, which goes back while it shows unknown.
    std::uint8_t ipScramblerRead_ = 0;
    // The PID mapping byte last read from this output of the unit, or taken
    // by it; none when unknown. A write the unit leaves unanswered puts the
    // switch back to it.
    std::optional<int> pidMapping_;
    UnitView paramsView_;
};

#define VEK_IPQAM_REMUX_PAGE(Name, code)                                                  \
    class Name : public IpqamRemuxPage {                                                  \
    public:                                                                               \
        explicit Name(QWidget* parent) : IpqamRemuxPage(IpqamMemberOf(code), parent) {}   \
    };
VEK_IPQAM_REMUX_PAGE(TfmD91Mul, 0x91)
VEK_IPQAM_REMUX_PAGE(TfmD4AMul, 0x4A)
VEK_IPQAM_REMUX_PAGE(TfmD4DMul, 0x4D)
#undef VEK_IPQAM_REMUX_PAGE

}  // namespace vek
