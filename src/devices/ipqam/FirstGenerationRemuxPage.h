#pragma once
// The remux page of one card of a first-generation IPQAM unit (0x90, 0x4C)
// for the output the card page's output tabs select. Besides the program
// trees of the newer units each output has a mux mode (passthrough or
// multiplexing) and a short parameter block without IP fields; the PID
// mapping flag sits on the Parameters tab and there is no scrambler.
// TfmD86Mul builds on it with source slots instead of fixed input channels.
#include "core/TransparentTransmitEntry.h"
#include "devices/ipqam/CardPagePlugs.h"
#include "devices/ipqam/FirstGenerationCommands.h"
#include "devices/ipqam/IpqamMembers.h"
#include "devices/ipqam/OutputReadGate.h"
#include "devices/ipqam/RemuxWidgets.h"
#include "frames/UnitViews.h"

#include <QWidget>

#include <optional>

class QCheckBox;
class QHBoxLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace vek {

class TfmNIT;
class TfmTransparentTransmit;
class TfrmTransparentTransmitTpl;

class FirstGenerationRemuxPage : public QWidget, public RemuxPagePlug {
    Q_OBJECT
public:
    FirstGenerationRemuxPage(const IpqamMember& member, QWidget* parent);
    ~FirstGenerationRemuxPage() override;

    // --- RemuxPagePlug ---------------------------------------------------
    QWidget* Widget() override { return this; }
    void Bind(const CardContext& context) override;
    void LoadCaptions() override;
    void SetOutput(int output) override;
    void SetCard(int card) override;
    void LoadMuxState() override;
    void RefreshScrambler() override {}
    void GetParams() override { btnGetParamsClick(); }
    void GetTransparentTable() override { fmTransparentTransmit1btnGetTransparentTransmitTableClick(); }
    void RefreshStatus() override {}
    void SetTreeImages(const TImageList* images) override;
    void BuildSelectedInputTree() override {}
    // Leaves the first root's channel nodes; TfmD86Mul empties its slots.
    void DropUnitData() override;
    // What the page shows of its output (programs, PID pass rows, mux mode,
    // parameters) as before any read: another output or card, or another
    // unit, is none of it.
    virtual void DropOutputViews();

    const IpqamMember& Member() const { return member_; }
    int Card() const { return card_; }
    int Output() const { return output_; }

    // --- "Mux" tab ------------------------------------------------------
    virtual void btnRefreashInputClick();
    void RefreshInputChannels();
    void RefreshInputChannel(QTreeWidgetItem* node);
    virtual void btnRefreshOutClick();
    virtual void btnSelClick();
    virtual void btnUnSelClick();
    virtual void btnParseClick();
    void btnModifPrgClick();
    void chkMul_Click();

    // --- the other tabs --------------------------------------------------
    void btnGetParamsClick();
    void btnSetParamsClick();
    virtual void fmTransparentTransmit1btnGetTransparentTransmitTableClick();
    void fmTransparentTransmit1btnAddClick();
    void fmTransparentTransmit1btnDelClick();
    virtual void fmTransparentTransmit1btnClearClick();
    void fmTransparentTransmit1btnModifyClick();
    virtual void tabTransparentTransmitShow() {}
    void fmNIT1btnSendClick();

    QTabWidget* PageControl1;
    QWidget* tabMul;
    QWidget* tabTransparentTransmit;
    QWidget* tabParams;
    QWidget* tabNIT;

    QTreeWidget* TreeView1;  // input programs
    QTreeWidget* tvOut;      // output programs
    QPushButton* btnRefreashInput;
    QPushButton* btnRefreshOut;
    QPushButton* btnSel;
    QPushButton* btnUnSel;
    QPushButton* btnModifPrg;
    QLabel* lblTotal;
    QPushButton* btnParse;
    QLabel* lblTimeout;
    QLineEdit* edtTimeout;
    QLabel* lblSec;
    QCheckBox* chkMul_;
    QGroupBox* gbChOut;
    QRadioButton* rbPassthrough;
    QRadioButton* rbMultiplexing;

    QPushButton* btnGetParams;
    QPushButton* btnSetParams;
    QGroupBox* gbPidMapping;
    QRadioButton* rbPidMap;
    QRadioButton* rbPidNotMap;
    QGroupBox* gbTS_ID;
    QLabel* lblTS_ID;
    QLineEdit* edtStreamId;
    QGroupBox* GroupBox1;
    QLabel* lblTeleOrgNetworkId;
    QLineEdit* edtOrgNetworkId;
    QGroupBox* gbSDT;
    QRadioButton* rbSDT_Send;
    QRadioButton* rbSDT_Not_Send;
    QGroupBox* rgNitInsert;
    QRadioButton* rbNitInsertEn;
    QRadioButton* rbNitInsertDi;

    TfmTransparentTransmit* fmTransparentTransmit1;
    TfmNIT* fmNIT1;

protected:
    RemuxCommands Commands() const;
    FirstGenerationCommands FirstCommands() const;
    MuxRecordLayout Layout() const;
    SiInsertionRadios SiRadios() const;
    OnOffRadios PidRadios() const;
    void ApplyImages(QTreeWidget* tree) const;
    // The mux mode as the unit reports it; showing it sends nothing.
    void ShowMuxMode();
    // chkMul_ and the mode pair as the unit's mode byte says.
    void ShowMuxState(int mode);
    // The list's template range text: "1..10", "1..3".
    virtual QString TransparentRangeText() const;
    // Where the Mux tab puts what only one kind of page has.
    QHBoxLayout* muxButtonsRow_ = nullptr;

    const IpqamMember& member_;
    CardContext context_;
    int card_ = 1;
    int output_ = 0;  // SetOutput(1) in LoadCaptions titles the mode group
    const TImageList* images_ = nullptr;

private:
    void BuildMuxTab();
    void BuildParamsTab();
    void BindTransparentList();
    bool EditTransparentEntry(TTransparentTransmitEntry& entry);
    void TabChanged(int index);

    TfrmTransparentTransmitTpl* entryDialog_ = nullptr;
    // The mux mode last read from this output of the unit, or taken by it;
    // none when unknown. A switch the unit leaves unanswered goes back to it.
    std::optional<int> muxMode_;
    // The parameters shown were read from this output of the unit.
    OutputReadGate paramsGate_;
    // The parameters as last read: what the page shows no value of goes back so.
    OutputParams paramsRead_;
    // The PID mapping byte as last read, which goes back while neither choice is picked.
    std::uint8_t pidMapRead_ = 0;
    // Blanked on a change of output or card, and with the unit's views.
    UnitViews outputViews_;
    UnitView outputViewsOfUnit_;
    UnitView builtLooks_;
};

#define VEK_FIRST_GENERATION_REMUX_PAGE(Name, code)                                                \
    class Name : public FirstGenerationRemuxPage {                                                 \
    public:                                                                                        \
        explicit Name(QWidget* parent) : FirstGenerationRemuxPage(IpqamMemberOf(code), parent) {}  \
    };
VEK_FIRST_GENERATION_REMUX_PAGE(TfmD90Mul, 0x90)
VEK_FIRST_GENERATION_REMUX_PAGE(TfmD4CMul, 0x4C)
#undef VEK_FIRST_GENERATION_REMUX_PAGE

// The page of a first-generation member; nullptr for other members.
RemuxPagePlug* CreateFirstGenerationRemuxPage(const IpqamMember& member, QWidget* parent);

}  // namespace vek
