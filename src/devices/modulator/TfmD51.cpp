/*
 * Edits the 40-byte settings block of a COFDM modulator and keeps the page in step with its MFN or
 * SFN mode. BuildControls binds byte ranges to controls; LoadCaptions then fills the lists, whose
 * values are the bytes sent. ReadUnit and WriteUnit wrap the base exchange: a read is followed by
 * ApplyRunningMode, and a write by a read, unless no block had been read before. The arrow buttons
 * change an attenuation and then press Set and Get, so they take the same path as the operator's
 * own clicks.
 */
#include "devices/modulator/TfmD51.h"

#include "core/MessageCatalog.h"
#include "devices/modulator/ModulatorNitSend.h"
#include "editors/TfmNIT.h"
#include "platform/Guard.h"
#include "widgets/EditHelpers.h"
#include "widgets/ListFill.h"
#include "widgets/NamedWidgets.h"
#include "widgets/dialogs/DialogParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>

namespace vek {

namespace {

// These are values of the running state and clock bytes. ApplyRunningMode compares list positions
// with plain 0 and 1, so the running state list must keep MFN first and SFN second.
constexpr int kD51Mfn = 0;
constexpr int kD51Sfn = 1;
constexpr int kD51OuterClock = 1;

// As in the block's read and write requests, 0x51 repeats kWireType; the third byte is 0x03 for a
// read and 0x04 for a write.
BlockExchange CofdmExchange()
{
    return {.getRequest = {0x47, 0x51, 0x03},
            .setHeader = {0x47, 0x51, 0x04},
            .blockSize = TfmD51::kBlockSize,
            .getPort = BlockExchange::Port::Frame,
            .setPort = BlockExchange::Port::SelectedUnit};
}

// Up and down arrows side by side under one name.
QWidget* D51SpinPair(const char* name, QToolButton*& up, QToolButton*& down)
{
    // The returned widget owns both buttons through its layout; the references only give the
    // caller pointers to connect. For "sbtnRf" the buttons are named sbtnRfUp and sbtnRfDown.
    auto* pair = Named(new QWidget, name);
    up = Named(new QToolButton, (QByteArray(name) + "Up").constData());
    down = Named(new QToolButton, (QByteArray(name) + "Down").constData());
    up->setArrowType(Qt::UpArrow);
    down->setArrowType(Qt::DownArrow);
    auto* column = new QVBoxLayout(pair);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(up);
    column->addWidget(down);
    return pair;
}

// Steps by a whole unit although typed values may have one decimal: 15.6 stepped up gives 16.6,
// which a max of 16 cuts to 16. Empty or unreadable text counts as 0, so a step up gives 1 and a
// step down ends at 0 again.
void D51Step(QLineEdit* edit, int direction, double max)
{
    bool ok = false;
    const double value = edit->text().trimmed().toDouble(&ok);
    SetEditFloat(edit, (ok ? value : 0.0) + direction);
    ClampEditFloat(edit, 0, max, 0.1);
}

}  // namespace

TfmD51::TfmD51(QWidget* owner)
    : TfmBlockFrame(owner, kTreeKind, kWireType, CofdmExchange())
{
    setObjectName(QStringLiteral("fmD51"));
    BuildContent([this] { BuildControls(); });
}

// Controls come first, then the field table that takes their pointers, then layout and signals.
// The table covers all 40 bytes; the Keep ranges (13 to 14, 18 to 19, 26 to 27) have no control
// and hold the unit's own bytes. Scales count decimals: an offset of -0.5 ms with four becomes
// -5000, and an RF attenuation of 12.5 with one becomes 125. A new field must fit a Keep range, or
// kBlockSize must change with it.
void TfmD51::BuildControls()
{
    pgc = Named(new QTabWidget(this), "pgc");
    tabParameters = Named(new QWidget, "tabParameters");
    tabNit = Named(new QWidget, "tabNit");
    fmNIT1 = new TfmNIT(tabNit);
    cbRunning_State = Named(new QComboBox, "cbRunning_State");
    cbDVB_T_Cons = Named(new QComboBox, "cbDVB_T_Cons");
    cbDVB_T_GI = Named(new QComboBox, "cbDVB_T_GI");
    cbDVB_T_Alpha = Named(new QComboBox, "cbDVB_T_Alpha");
    cbTrans_BW = Named(new QComboBox, "cbTrans_BW");
    cbHP_Rate = Named(new QComboBox, "cbHP_Rate");
    cbLP_Rate = Named(new QComboBox, "cbLP_Rate");
    cbTrans_mode = Named(new QComboBox, "cbTrans_mode");
    cbTS_InputPort = Named(new QComboBox, "cbTS_InputPort");
    cbEXT_CLk_SEL = Named(new QComboBox, "cbEXT_CLk_SEL");
    cbInput_Sel = Named(new QComboBox, "cbInput_Sel");
    edtRf = Named(new QLineEdit, "edtRf");
    edtMaxDelayOffset = Named(new QLineEdit, "edtMaxDelayOffset");
    edtBDReceiveAddr = Named(new QLineEdit, "edtBDReceiveAddr");
    edtFreq = Named(new QLineEdit, "edtFreq");
    edtIF_freq = Named(new QLineEdit, "edtIF_freq");
    edtIf_electrical_level = Named(new QLineEdit, "edtIf_electrical_level");
    chkSpec_Inv = Named(new QCheckBox, "chkSpec_Inv");
    chkModu_On = Named(new QCheckBox, "chkModu_On");
    chkInsertNIT = Named(new QCheckBox, "chkInsertNIT");
    chkDpd_Enable = Named(new QCheckBox, "chkDpd_Enable");
    chkDpd_NonLinear = Named(new QCheckBox, "chkDpd_NonLinear");
    sbtnRf = D51SpinPair("sbtnRf", sbtnRfUp, sbtnRfDown);
    sbtnIf_electrical_level =
        D51SpinPair("sbtnIf_electrical_level", sbtnIf_electrical_levelUp, sbtnIf_electrical_levelDown);
    lblRunning_State = Named(new QLabel, "lblRunning_State");
    lblDVB_T_Cons = Named(new QLabel, "lblDVB_T_Cons");
    lblDVB_T_GI = Named(new QLabel, "lblDVB_T_GI");
    lblDVB_T_Alpha = Named(new QLabel, "lblDVB_T_Alpha");
    lblTrans_BW = Named(new QLabel, "lblTrans_BW");
    lblHP_Rate = Named(new QLabel, "lblHP_Rate");
    lblLP_Rate = Named(new QLabel, "lblLP_Rate");
    lblTrans_mode = Named(new QLabel, "lblTrans_mode");
    lblTS_InputPort = Named(new QLabel, "lblTS_InputPort");
    lblEXT_CLk_SEL = Named(new QLabel, "lblEXT_CLk_SEL");
    lblInput_Sel = Named(new QLabel, "lblInput_Sel");
    lblRf = Named(new QLabel, "lblRf");
    lblMaxDelayOffset = Named(new QLabel, "lblMaxDelayOffset");
    lblBDReceiveAddr = Named(new QLabel, "lblBDReceiveAddr");
    lblFreq = Named(new QLabel, "lblFreq");
    lblIF_freq = Named(new QLabel, "lblIF_freq");
    lblIf_electrical_level = Named(new QLabel, "lblIf_electrical_level");

    // The 40-byte block; multi-byte fields little-endian.
    Block().SetFields({
        ListValue(0, cbRunning_State),
        ListValue(1, cbDVB_T_Cons),
        ListValue(2, cbDVB_T_GI),
        ListValue(3, cbDVB_T_Alpha),
        ListValue(4, cbTrans_BW),
        ListValue(5, cbHP_Rate),
        ListValue(6, cbLP_Rate),
        ListValue(7, cbTrans_mode),
        Scaled(8, 1, edtRf, 1),
        NonZeroFlag(9, chkSpec_Inv),
        NonZeroFlag(10, chkModu_On),
        ListValue(11, cbTS_InputPort),
        NonZeroFlag(12, chkInsertNIT),
        Keep(13, 2),  // the unit's own
        NonZeroFlag(15, chkDpd_Enable),
        NonZeroFlag(16, chkDpd_NonLinear),
        ListValue(17, cbEXT_CLk_SEL),
        Keep(18, 2),
        Scaled(20, 4, edtMaxDelayOffset, 4).Signed(),  // ms, in 0.1 us
        HexNumber(24, 2, edtBDReceiveAddr),
        Keep(26, 2),
        Scaled(28, 4, edtFreq, 6),                     // MHz, in Hz
        Scaled(32, 4, edtIF_freq, 6),
        Scaled(36, 4, edtIf_electrical_level, 1),
    });

    // The input is always SPI; the unit's block has no place for it.
    lblInput_Sel->hide();
    cbInput_Sel->hide();

    auto* grid = new QGridLayout;
    const std::tuple<QLabel*, QWidget*, QWidget*> rows[] = {
        {lblRunning_State, cbRunning_State, nullptr}, {lblDVB_T_Cons, cbDVB_T_Cons, nullptr},
        {lblDVB_T_GI, cbDVB_T_GI, nullptr},           {lblDVB_T_Alpha, cbDVB_T_Alpha, nullptr},
        {lblTrans_BW, cbTrans_BW, nullptr},           {lblHP_Rate, cbHP_Rate, nullptr},
        {lblLP_Rate, cbLP_Rate, nullptr},             {lblTrans_mode, cbTrans_mode, nullptr},
        {lblTS_InputPort, cbTS_InputPort, nullptr},   {lblEXT_CLk_SEL, cbEXT_CLk_SEL, nullptr},
        {lblRf, edtRf, sbtnRf},                       {lblIf_electrical_level, edtIf_electrical_level, sbtnIf_electrical_level},
        {lblFreq, edtFreq, nullptr},                  {lblIF_freq, edtIF_freq, nullptr},
        {lblMaxDelayOffset, edtMaxDelayOffset, nullptr}, {lblBDReceiveAddr, edtBDReceiveAddr, nullptr},
        {lblInput_Sel, cbInput_Sel, nullptr},
    };
    // Two entries share a grid row, each using three columns: label, control and arrows. Entry 11,
    // the IF attenuation, lands in row 11 / 2 = 5 at columns 3, 4 and 5. The hidden input entry is
    // last, so it leaves no hole between visible ones; the order of the table is the order on
    // screen.
    int row = 0;
    for (const auto& [label, control, beside] : rows) {
        grid->addWidget(label, row / 2, (row % 2) * 3);
        grid->addWidget(control, row / 2, (row % 2) * 3 + 1);
        if (beside)
            grid->addWidget(beside, row / 2, (row % 2) * 3 + 2);
        ++row;
    }
    auto* checks = new QHBoxLayout;
    for (QCheckBox* box : {chkSpec_Inv, chkModu_On, chkInsertNIT, chkDpd_Enable, chkDpd_NonLinear})
        checks->addWidget(box);
    checks->addStretch(1);

    auto* page = new QVBoxLayout(tabParameters);
    page->addLayout(grid);
    page->addLayout(checks);
    page->addStretch(1);
    // The title stays empty until LoadCaptions sets it.
    pgc->addTab(tabParameters, QString());

    // The unit takes the NIT, but the page is not offered: its tab stays hidden.
    (new QVBoxLayout(tabNit))->addWidget(fmNIT1);
    fmNIT1->rbToCh1->hide();
    fmNIT1->rbToCh2->hide();
    // Drops whatever the editor itself had connected to this click, so that a press runs only the
    // handler connected on the next line and the NIT is not also sent the editor's way.
    QObject::disconnect(fmNIT1->btnSend, &QPushButton::clicked, fmNIT1, nullptr);
    ConnectGuarded(fmNIT1->btnSend, &QPushButton::clicked, this, &TfmD51::fmNIT1btnSendClick);
    // addTab returns the new index, which setTabVisible needs. The page stays in the tab widget,
    // so fmNIT1 exists and can be used although it is not offered.
    pgc->setTabVisible(pgc->addTab(tabNit, QStringLiteral("NIT")), false);

    auto* panel = Named(new QWidget, "Panel1");
    panel->setLayout(ButtonRow({btnGet, btnSet}));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pgc);
    layout->addWidget(panel);

    ConnectExit(edtRf, [this] { edtRfExit(); });
    ConnectExit(edtIf_electrical_level, [this] { edtIf_electrical_levelExit(); });
    // Covers a change of mode between exchanges; ReadUnit applies the rule itself because this
    // signal is silent when the index stays the same.
    ConnectGuarded(cbRunning_State, &QComboBox::currentIndexChanged, this, [this] { ApplyRunningMode(); });
    // The lambdas supply the direction; connected directly, the button's checked flag would arrive
    // as the number instead.
    ConnectGuarded(sbtnRfUp, &QToolButton::clicked, this, [this] { sbtnRfClick(1); });
    ConnectGuarded(sbtnRfDown, &QToolButton::clicked, this, [this] { sbtnRfClick(-1); });
    ConnectGuarded(sbtnIf_electrical_levelUp, &QToolButton::clicked, this,
                   [this] { sbtnIf_electrical_levelClick(1); });
    ConnectGuarded(sbtnIf_electrical_levelDown, &QToolButton::clicked, this,
                   [this] { sbtnIf_electrical_levelClick(-1); });
}

void TfmD51::LoadCaptions()
{
    // Until BuildControls has run, fmNIT1 and the lists are null, so the whole call is postponed
    // and repeated.
    if (AfterContent([this] { LoadCaptions(); }))
        return;
    fmNIT1->LoadCaptions();
    // The number in each pair is what the block's byte holds and the text is only for display. A
    // changed number changes what is sent to the unit.
    FillCombo(cbRunning_State, {{kD51Mfn, "MFN"}, {kD51Sfn, "SFN"}});
    FillCombo(cbDVB_T_Cons, {{0, "QPSK"}, {1, "16QAM"}, {2, "64QAM"}});
    FillCombo(cbDVB_T_GI, {{0, "1/32"}, {1, "1/16"}, {2, "1/8"}, {3, "1/4"}});
    FillCombo(cbDVB_T_Alpha, {{0, "NONE"}, {1, "Alpha1"}, {2, "Alpha2"}, {3, "Alpha4"}});
    FillCombo(cbTrans_BW, {{0, "8M"}, {1, "7M"}, {2, "6M"}});
    // One table serves both code rates, so bytes 5 and 6 share the same coding: 2 means 3/4 in
    // either.
    const std::initializer_list<ValueText> rates = {{0, "1/2"}, {1, "2/3"}, {2, "3/4"}, {3, "5/6"}, {4, "7/8"}};
    FillCombo(cbHP_Rate, rates);
    FillCombo(cbLP_Rate, rates);
    FillCombo(cbTrans_mode, {{0, "2k"}, {1, "8k"}});
    FillCombo(cbTS_InputPort, {{0, "HP"}, {1, "LP"}, {2, "AUTO"}});
    FillCombo(cbEXT_CLk_SEL, {{0, "Inner"}, {kD51OuterClock, "Outer"}, {2, "Auto"}});
    FillCombo(cbInput_Sel, {{1, "SPI"}});

    lblTrans_mode->setText(QStringLiteral("FFT"));
    lblIF_freq->setText(QStringLiteral("IF Frequency"));
    lblIf_electrical_level->setText(QStringLiteral("IF Attenuation"));
    lblMaxDelayOffset->setText(QStringLiteral("SFN Manual Offset"));
    lblEXT_CLk_SEL->setText(QStringLiteral("REF Clock Select"));
    lblBDReceiveAddr->setText(QStringLiteral("BD Receive Addr(0x)"));
    lblTS_InputPort->setText(QStringLiteral("TS Input Port"));
    lblRf->setText(QStringLiteral("RF Attenuation"));
    lblFreq->setText(QStringLiteral("RF Frequency"));
    chkDpd_NonLinear->setText(QStringLiteral("Dpd_NonLinear"));
    chkDpd_Enable->setText(QStringLiteral("Dpd_Enable"));
    chkInsertNIT->setText(QStringLiteral("NIT Insert"));
    chkModu_On->setText(QStringLiteral("Modu On"));
    chkSpec_Inv->setText(QStringLiteral("Spec Inv"));
    lblInput_Sel->setText(QStringLiteral("Input Select"));
    lblDVB_T_GI->setText(QStringLiteral("Guard Interval"));
    lblDVB_T_Cons->setText(QStringLiteral("Constellation"));
    lblDVB_T_Alpha->setText(QStringLiteral("Hierarchy Alpha"));
    lblTrans_BW->setText(QStringLiteral("Transmission Bandwidth"));
    lblHP_Rate->setText(QStringLiteral("HP Code Rate"));
    lblLP_Rate->setText(QStringLiteral("LP Code Rate"));
    lblRunning_State->setText(QStringLiteral("Running State"));
    LoadButtonCaptions();
    // The tab is looked up by its page rather than by a fixed index, so adding or moving tabs does
    // not put the title on the wrong one.
    pgc->setTabText(pgc->indexOf(tabParameters), QString::fromStdString(Msg(MsgId::Parameters)));
    pgc->setCurrentWidget(tabParameters);
    // Has to follow the filling of the lists, since the SFN branch looks up the outer clock entry
    // in cbEXT_CLk_SEL.
    ApplyRunningMode();
}

// Works from the current list position, so it can be run at any time and repeated without harm.
// With no mode chosen (index -1) neither branch applies and everything stays enabled.
void TfmD51::ApplyRunningMode()
{
    // Enabling everything first undoes the other mode's restrictions, so each branch lists only
    // what it disables. The search covers all descendants of the parameter tab, so a control
    // disabled there for another reason would be enabled again too; Get and Set sit on a separate
    // panel and are not affected.
    for (QWidget* control : tabParameters->findChildren<QWidget*>())
        control->setEnabled(true);
    if (cbRunning_State->currentIndex() == 0) {
        for (QWidget* control : {static_cast<QWidget*>(lblMaxDelayOffset), static_cast<QWidget*>(edtMaxDelayOffset),
                                 static_cast<QWidget*>(lblBDReceiveAddr), static_cast<QWidget*>(edtBDReceiveAddr)})
            control->setEnabled(false);
    } else if (cbRunning_State->currentIndex() == 1) {
        for (QComboBox* combo : {cbDVB_T_Cons, cbDVB_T_GI, cbDVB_T_Alpha, cbTrans_BW, cbHP_Rate, cbLP_Rate,
                                 cbTrans_mode, cbEXT_CLk_SEL})
            combo->setEnabled(false);
        // Disabling a list stops the operator, not the program, so the choice can still be moved
        // here. The entry is found by its value, 1, and not by its position.
        cbEXT_CLk_SEL->setCurrentIndex(IndexOfValue(cbEXT_CLk_SEL, kD51OuterClock));
    }
}

bool TfmD51::ReadUnit()
{
    const bool answered = TfmBlockFrame::ReadUnit();
    // A read can bring a different clock value while the mode stays SFN. No index signal comes
    // from the mode list then, so the call here is what puts the clock list back to Outer.
    ApplyRunningMode();
    return answered;
}

BlockBinding::SetResult TfmD51::WriteUnit()
{
    const BlockBinding::SetResult result = TfmBlockFrame::WriteUnit();
    // NotRead is the one result that skips the read back. Otherwise the override above runs, mode
    // rule included, and when the unit answers, its values replace edits it did not accept.
    if (result != BlockBinding::SetResult::NotRead)
        ReadUnit();
    // The outcome of the Set is returned; whether the read back was answered is not reported.
    return result;
}

// The bounds must match the maximum of 16 in sbtnRfClick, or typing and stepping would allow
// different values. At one decimal the top value is 160, which fits the field's single byte.
void TfmD51::edtRfExit() { ClampEditFloat(edtRf, 0, 16, 0.1); }

// Shares its upper bound of 31 with sbtnIf_electrical_levelClick; change both together.
void TfmD51::edtIf_electrical_levelExit() { ClampEditFloat(edtIf_electrical_level, 0, 31, 0.1); }

void TfmD51::sbtnRfClick(int direction)
{
    D51Step(edtRf, direction, 16);
    // click() runs the connected handlers before it returns, so the Set is over before the Get
    // starts. Going through the buttons also means that a disabled button does nothing.
    btnSet->click();
    btnGet->click();
}

// Same sequence as sbtnRfClick with a maximum of 31: 30.5 stepped up gives 31.5 and is sent as 31.
// Each press is a full exchange with the unit, not just a change on screen.
void TfmD51::sbtnIf_electrical_levelClick(int direction)
{
    D51Step(edtIf_electrical_level, direction, 31);
    btnSet->click();
    btnGet->click();
}

// Takes the place of the editor's own send handler, which BuildControls disconnects, and passes
// this page's wire type, 0x51, along with the editor.
void TfmD51::fmNIT1btnSendClick() { SendNitFragments(*this, *fmNIT1, kWireType); }

TfmDev* CreateD51Frame(QWidget* owner) { return new TfmD51(owner); }

}  // namespace vek
