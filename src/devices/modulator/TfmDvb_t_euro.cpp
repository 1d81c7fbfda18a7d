/*
 * Builds a modulator page whose controls stand for the bytes of one 32-byte block. The constructor
 * gives TfmBlockFrame the read and write requests and hands BuildControls over to be run when the
 * content is wanted. BuildControls creates the widgets, ties them to block offsets and lays them
 * out; LoadCaptions then fills the lists and texts, and puts itself off while there are no
 * controls. The attenuation edits are clamped when left. The NIT editor's packets do not pass
 * through the block: they go out by SendNitFragments.
 */
#include "devices/modulator/TfmDvb_t_euro.h"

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
#include <QVBoxLayout>


namespace vek {

namespace {

// Both requests open with 47 53; the third byte picks reading (03) or writing (04). The second
// byte is kWireType written out again, so the two have to change together.
BlockExchange DvbTExchange()
{
    return {.getRequest = {0x47, 0x53, 0x03},
            .setHeader = {0x47, 0x53, 0x04},
            .blockSize = TfmDvb_t_euro::kBlockSize};
}

}  // namespace

// The controls may not exist yet when this returns, so code added here must not touch them; work
// on a control belongs in BuildControls.
TfmDvb_t_euro::TfmDvb_t_euro(QWidget* owner)
    : TfmBlockFrame(owner, kTreeKind, kWireType, DvbTExchange())
{
    setObjectName(QStringLiteral("fmDvb_t_euro"));
    BuildContent([this] { BuildControls(); });
}

// The order matters: the field list and the layouts take the widget pointers by value, so every
// control has to be created before them.
void TfmDvb_t_euro::BuildControls()
{
    // Most widgets below start without a parent. They get one, and with it an owner, when their
    // layout is installed on a page or the page is added to pgc, so a new control must also be
    // placed in a layout.
    pgc = Named(new QTabWidget(this), "pgc");
    tabParameters = Named(new QWidget, "tabParameters");
    tabNit = Named(new QWidget, "tabNit");
    fmNIT1 = new TfmNIT(tabNit);
    cbDVB_T_GI = Named(new QComboBox, "cbDVB_T_GI");
    cbDVB_T_Cons = Named(new QComboBox, "cbDVB_T_Cons");
    cbTrans_BW = Named(new QComboBox, "cbTrans_BW");
    cbTrans_mode = Named(new QComboBox, "cbTrans_mode");
    cbHP_Rate = Named(new QComboBox, "cbHP_Rate");
    cbLP_Rate = Named(new QComboBox, "cbLP_Rate");
    cbDVB_T_Alpha = Named(new QComboBox, "cbDVB_T_Alpha");
    cbRunning_State = Named(new QComboBox, "cbRunning_State");
    cbInput_Sel = Named(new QComboBox, "cbInput_Sel");
    edtIF_freq = Named(new QLineEdit, "edtIF_freq");
    edtFreq = Named(new QLineEdit, "edtFreq");
    edtIf_electrical_level = Named(new QLineEdit, "edtIf_electrical_level");
    edtRf = Named(new QLineEdit, "edtRf");
    chkModu_On = Named(new QCheckBox, "chkModu_On");
    chkSpec_Inv = Named(new QCheckBox, "chkSpec_Inv");
    chkInsertNIT = Named(new QCheckBox, "chkInsertNIT");
    chkDpd_Enable = Named(new QCheckBox, "chkDpd_Enable");
    chkDpd_NonLinear = Named(new QCheckBox, "chkDpd_NonLinear");
    lblDVB_T_GI = Named(new QLabel, "lblDVB_T_GI");
    lblDVB_T_Cons = Named(new QLabel, "lblDVB_T_Cons");
    lblTrans_BW = Named(new QLabel, "lblTrans_BW");
    lblTrans_mode = Named(new QLabel, "lblTrans_mode");
    lblHP_Rate = Named(new QLabel, "lblHP_Rate");
    lblLP_Rate = Named(new QLabel, "lblLP_Rate");
    lblDVB_T_Alpha = Named(new QLabel(QStringLiteral("DVB T Alpha")), "lblDVB_T_Alpha");
    lblRunning_State = Named(new QLabel, "lblRunning_State");
    lblInput_Sel = Named(new QLabel, "lblInput_Sel");
    lblIF_freq = Named(new QLabel, "lblIF_freq");
    lblFreq = Named(new QLabel, "lblFreq");
    lblIf_electrical_level = Named(new QLabel, "lblIf_electrical_level");
    lblRf = Named(new QLabel, "lblRf");

    // The 32-byte block; multi-byte fields little-endian.
    Block().SetFields({
        Integer(0, 4, edtIF_freq).Signed(),
        Integer(4, 4, edtFreq).Signed(),
        Scaled(8, 4, edtIf_electrical_level, 1),
        NonZeroFlag(12, chkModu_On),
        NonZeroFlag(13, chkSpec_Inv),
        ListValue(14, cbDVB_T_GI),
        ListValue(15, cbDVB_T_Cons),
        ListValue(16, cbTrans_BW),
        ListValue(17, cbTrans_mode),
        ListValue(18, cbHP_Rate),
        ListValue(19, cbLP_Rate),
        ListValue(20, cbDVB_T_Alpha),
        Scaled(21, 1, edtRf, 1),
        ListValue(22, cbRunning_State),
        NonZeroFlag(23, chkInsertNIT),
        Constant(24, 3, 0x00),
        NonZeroFlag(27, chkDpd_Enable),
        NonZeroFlag(28, chkDpd_NonLinear),
        Constant(29, 3, 0x00),
    });

    // The input is always SPI; the unit's block has no place for it.
    lblInput_Sel->hide();
    // An explicit hide outlasts the later showing of the page, so both can still take their place
    // in the grid below.
    cbInput_Sel->hide();

    auto* grid = new QGridLayout;
    const std::pair<QLabel*, QWidget*> rows[] = {
        {lblIF_freq, edtIF_freq},           {lblFreq, edtFreq},
        {lblIf_electrical_level, edtIf_electrical_level}, {lblRf, edtRf},
        {lblDVB_T_GI, cbDVB_T_GI},          {lblDVB_T_Cons, cbDVB_T_Cons},
        {lblTrans_BW, cbTrans_BW},          {lblTrans_mode, cbTrans_mode},
        {lblHP_Rate, cbHP_Rate},            {lblLP_Rate, cbLP_Rate},
        {lblDVB_T_Alpha, cbDVB_T_Alpha},    {lblRunning_State, cbRunning_State},
        {lblInput_Sel, cbInput_Sel},
    };
    // Counts label and control pairs, not grid rows: two pairs share each grid row.
    int row = 0;
    for (const auto& [label, control] : rows) {
        // Pair 5, the constellation, lands in grid row 5 / 2 = 2 with its label in column 2 and
        // its combo in column 3. The hidden input pair is number 12, alone in row 6, so it leaves
        // no gap between visible pairs.
        grid->addWidget(label, row / 2, (row % 2) * 2);
        grid->addWidget(control, row / 2, (row % 2) * 2 + 1);
        ++row;
    }
    auto* checks = new QHBoxLayout;
    for (QCheckBox* box : {chkModu_On, chkSpec_Inv, chkInsertNIT, chkDpd_Enable, chkDpd_NonLinear})
        checks->addWidget(box);
    checks->addStretch(1);
    // The two buttons are inherited from the base frame; only their place is decided here.
    QBoxLayout* buttons = ButtonRow({btnGet, btnSet});

    auto* page = new QVBoxLayout(tabParameters);
    page->addLayout(grid);
    page->addLayout(checks);
    page->addLayout(buttons);
    page->addStretch(1);
    // The tab starts without a text; LoadCaptions sets it.
    pgc->addTab(tabParameters, QString());

    // The unit takes the NIT, but the page is not offered: its tab stays
    // hidden. The editor's own send and channel choice do not apply here.
    (new QVBoxLayout(tabNit))->addWidget(fmNIT1);
    fmNIT1->rbToCh1->hide();
    fmNIT1->rbToCh2->hide();
    // A null slot matches every connection from this signal to fmNIT1, so the editor's own handler
    // no longer runs beside the one connected next.
    QObject::disconnect(fmNIT1->btnSend, &QPushButton::clicked, fmNIT1, nullptr);
    ConnectGuarded(fmNIT1->btnSend, &QPushButton::clicked, this, &TfmDvb_t_euro::fmNIT1btnSendClick);
    // addTab returns the new index, which setTabVisible needs. Adding the page even though it is
    // hidden gives tabNit and the editor in it an owner.
    pgc->setTabVisible(pgc->addTab(tabNit, QStringLiteral("NIT")), false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pgc);

    ConnectExit(edtRf, [this] { edtRfExit(); });
    ConnectExit(edtIf_electrical_level, [this] { edtIf_electrical_levelExit(); });
}

void TfmDvb_t_euro::LoadCaptions()
{
    // A true result means the controls are not there yet: the lambda repeats this call later, and
    // returning now keeps the lines below off null pointers.
    if (AfterContent([this] { LoadCaptions(); }))
        return;
    // In each pair the number is what the block carries and the text is what the operator sees: a
    // guard interval of "1/8" is the value 2 at byte 14.
    FillCombo(cbDVB_T_GI, {{0, "1/32"}, {1, "1/16"}, {2, "1/8"}, {3, "1/4"}});
    FillCombo(cbDVB_T_Cons, {{0, "QPSK"}, {1, "16QAM"}, {2, "64QAM"}});
    FillCombo(cbTrans_BW, {{0, "8M"}, {1, "7M"}, {2, "6M"}});
    // The values do not follow the order of the list: "4k" stands second but is 2, and "8k" stands
    // third but is 1. The row index can therefore not be used in place of the value.
    FillCombo(cbTrans_mode, {{0, "2k"}, {2, "4k"}, {1, "8k"}});
    // Named so that both rate lists share one set of pairs; its backing array lives until the end
    // of this method, past both calls.
    const std::initializer_list<ValueText> rates = {{0, "1/2"}, {1, "2/3"}, {2, "3/4"}, {3, "5/6"}, {4, "7/8"}};
    FillCombo(cbHP_Rate, rates);
    FillCombo(cbLP_Rate, rates);
    FillCombo(cbDVB_T_Alpha, {{0, "NONE"}, {1, "Alpha1"}, {2, "Alpha2"}, {3, "Alpha4"}});
    FillCombo(cbRunning_State, {{0, "SFN"}, {1, "MFN"}});
    FillCombo(cbInput_Sel, {{1, "SPI"}});

    lblDVB_T_GI->setText(QStringLiteral("Guard Interval"));
    lblDVB_T_Cons->setText(QStringLiteral("Constellation"));
    lblTrans_BW->setText(QStringLiteral("Transmission Bandwidth"));
    lblTrans_mode->setText(QStringLiteral("FFT"));
    lblHP_Rate->setText(QStringLiteral("HP Code Rate"));
    lblLP_Rate->setText(QStringLiteral("LP Code Rate"));
    lblRunning_State->setText(QStringLiteral("Running State"));
    lblInput_Sel->setText(QStringLiteral("Input Select"));
    lblIF_freq->setText(QStringLiteral("IF Frequency"));
    lblFreq->setText(QStringLiteral("RF Frequency"));
    lblIf_electrical_level->setText(QStringLiteral("IF Attenuation"));
    lblRf->setText(QStringLiteral("RF Attenuation"));
    chkModu_On->setText(QStringLiteral("Modu On"));
    chkSpec_Inv->setText(QStringLiteral("Spec Inv"));
    chkInsertNIT->setText(QStringLiteral("NIT Insert"));
    chkDpd_Enable->setText(QStringLiteral("Dpd_Enable"));
    chkDpd_NonLinear->setText(QStringLiteral("Dpd_NonLinear"));
    LoadButtonCaptions();
    // The editor is captioned too, although its tab is hidden.
    fmNIT1->LoadCaptions();
    // The tab is looked up by its page, so the text stays right if tabs are added or reordered.
    pgc->setTabText(pgc->indexOf(tabParameters), QString::fromStdString(Msg(MsgId::Parameters)));
    // Each run of this method also brings the parameter page to the front.
    pgc->setCurrentWidget(tabParameters);
}

// Limits 0 and 16 with a step of 0.5, so half values are kept. The value has a single byte in the
// block, at offset 21.
void TfmDvb_t_euro::edtRfExit() { ClampEditFloat(edtRf, 0, 16, 0.5); }

// Limits 0 and 31 with a step of 1, which leaves whole values only.
void TfmDvb_t_euro::edtIf_electrical_levelExit() { ClampEditFloat(edtIf_electrical_level, 0, 31, 1); }

// The frame is passed for the unit to send to, and the editor for the packets.
void TfmDvb_t_euro::fmNIT1btnSendClick() { SendNitFragments(*this, *fmNIT1, kWireType); }

// Returns the base type, so a caller can create the page without knowing this class.
TfmDev* CreateDvbTEuroFrame(QWidget* owner) { return new TfmDvb_t_euro(owner); }

}  // namespace vek
