/*
 * Edits a DTMB modulator's 23-byte parameter block through bound controls and offers seven
 * ready-made modes. BuildControls ties each control to its block offset, and LoadCaptions fills
 * the lists whose numbers those bytes hold. Ordinary Get and Set come from the base class. Submit
 * joins them: it reads the unit, overwrites four bytes of the kept block with the chosen preset,
 * shows the result and then runs Set, so those steps depend on their order.
 */
#include "devices/modulator/TfmDvb_t_china.h"

#include "core/MessageCatalog.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "widgets/EditHelpers.h"
#include "widgets/ListFill.h"
#include "widgets/NamedWidgets.h"
#include "widgets/dialogs/DialogParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>
#include <tuple>

namespace vek {

namespace {

// The third byte tells the read request (3) from the header that goes before a written block (4).
BlockExchange DtmbExchange()
{
    return {.getRequest = {0x47, 0x54, 0x03},
            .setHeader = {0x47, 0x54, 0x04},
            .blockSize = TfmDvb_t_china::kBlockSize};
}

// A recommended mode: the four block bytes it sets.
struct DtmbPreset {
    // Serves as both the list text and the key btnSubmitClick searches by, so each name must be
    // unique.
    const char* name;
    // The members are not in block order, and the table rows below are filled by position.
    // Swapping two members would still compile, and would send the values to the wrong bytes.
    std::uint8_t carrierMode;      // byte 5
    std::uint8_t timeInterleave;   // byte 3
    std::uint8_t guardInterval;    // byte 4
    std::uint8_t modulationMode;   // byte 2
};

// The row "M-16QAM-0.6-945" {2, 1, 4, 5} sets byte 5 to 2, byte 3 to 1, byte 4 to 4 and byte 2 to
// 5. The page then shows FFT 3780, time interleave 720, guard interval 4 and modulate mode 5. A
// new row should use values that the lists in LoadCaptions contain.
constexpr std::array<DtmbPreset, 7> kPresets = {{
    {"S-4QAM-0.8-595", 1, 1, 2, 3},
    {"S-16QAM-0.8-595", 1, 1, 2, 6},
    {"S-32QAM-0.8-595", 1, 1, 2, 7},
    {"M-16QAM-0.4-945", 2, 1, 4, 4},
    {"M-16QAM-0.6-945", 2, 1, 4, 5},
    {"M-16QAM-0.8-420", 2, 1, 1, 6},
    {"M-64QAM-0.6-420", 2, 1, 1, 9},
}};

// The upper end is included: Numbers(4) gives the five entries 0 to 4, each with its own number as
// text. A negative last gives an empty list.
std::vector<ValueText> Numbers(int last)
{
    std::vector<ValueText> items;
    for (int i = 0; i <= last; ++i)
        items.emplace_back(i, QString::number(i));
    return items;
}

}  // namespace

// The control pointers are still null when the constructor ends, unless BuildContent has already
// run the lambda; code here must not rely on them.
TfmDvb_t_china::TfmDvb_t_china(QWidget* owner)
    : TfmBlockFrame(owner, kTreeKind, kWireType, DtmbExchange())
{
    setObjectName(QStringLiteral("fmDvb_t_china"));
    BuildContent([this] { BuildControls(); });
}

// The controls must exist before SetFields takes their pointers. The table covers the block
// without gaps: single bytes 0 to 5, two four-byte frequencies at 6 and 10, one byte at 14, four
// bytes at 15 and single bytes 19 to 22. Inserting or widening a field shifts those after it and
// has to agree with kBlockSize.
void TfmDvb_t_china::BuildControls()
{
    cbRunning_State = Named(new QComboBox, "cbRunning_State");
    cbMod_State = Named(new QComboBox, "cbMod_State");
    cbTime_Inter_Depth = Named(new QComboBox, "cbTime_Inter_Depth");
    cbDMB_TH_GI = Named(new QComboBox, "cbDMB_TH_GI");
    cbTrans_mode = Named(new QComboBox, "cbTrans_mode");
    cbInput_Sel = Named(new QComboBox, "cbInput_Sel");
    edtFreq = Named(new QLineEdit, "edtFreq");
    edtIF_freq = Named(new QLineEdit, "edtIF_freq");
    edtRf = Named(new QLineEdit, "edtRf");
    edtIf_electrical_level = Named(new QLineEdit, "edtIf_electrical_level");
    chkSpec_Inv = Named(new QCheckBox, "chkSpec_Inv");
    chkModu_On = Named(new QCheckBox, "chkModu_On");
    chkInsertNIT = Named(new QCheckBox, "chkInsertNIT");
    gbRecommend = Named(new QGroupBox, "gbRecommend");
    cbRecommend = Named(new QComboBox, "cbRecommend");
    btnSubmit = Named(new QPushButton, "btnSubmit");
    lblRunning_State = Named(new QLabel, "lblRunning_State");
    lblMod_State = Named(new QLabel, "lblMod_State");
    lblTime_Inter_Depth = Named(new QLabel, "lblTime_Inter_Depth");
    lblDMB_TH_GI = Named(new QLabel, "lblDMB_TH_GI");
    lblTrans_mode = Named(new QLabel, "lblTrans_mode");
    lblInput_Sel = Named(new QLabel, "lblInput_Sel");
    lblFreq = Named(new QLabel, "lblFreq");
    lblIF_freq = Named(new QLabel, "lblIF_freq");
    lblRf = Named(new QLabel, "lblRf");
    lblIf_electrical_level = Named(new QLabel, "lblIf_electrical_level");
    // The unit labels get their text here because LoadCaptions does not set them.
    Label1 = Named(new QLabel(QStringLiteral("db")), "Label1");
    Label2 = Named(new QLabel(QStringLiteral("db")), "Label2");
    Label3 = Named(new QLabel(QStringLiteral("MHz")), "Label3");
    Label4 = Named(new QLabel(QStringLiteral("MHz")), "Label4");

    // The 23-byte block; multi-byte fields little-endian.
    Block().SetFields({
        Keep(0, 1),  // the unit's own; goes back as read
        ListValue(1, cbRunning_State),
        ListValue(2, cbMod_State),
        ListValue(3, cbTime_Inter_Depth),
        ListValue(4, cbDMB_TH_GI),
        ListValue(5, cbTrans_mode),
        Integer(6, 4, edtFreq).Signed(),
        Integer(10, 4, edtIF_freq).Signed(),
        Scaled(14, 1, edtRf, 1),
        Scaled(15, 4, edtIf_electrical_level, 1),  // unaligned
        NonZeroFlag(19, chkSpec_Inv),
        NonZeroFlag(20, chkModu_On),
        ListValue(21, cbInput_Sel),
        NonZeroFlag(22, chkInsertNIT),
    });

    auto* grid = new QGridLayout;
    const std::tuple<QLabel*, QWidget*, QLabel*> rows[] = {
        {lblRunning_State, cbRunning_State, nullptr},
        {lblMod_State, cbMod_State, nullptr},
        {lblTime_Inter_Depth, cbTime_Inter_Depth, nullptr},
        {lblDMB_TH_GI, cbDMB_TH_GI, nullptr},
        {lblTrans_mode, cbTrans_mode, nullptr},
        {lblInput_Sel, cbInput_Sel, nullptr},
        {lblFreq, edtFreq, Label3},
        {lblIF_freq, edtIF_freq, Label4},
        {lblRf, edtRf, Label1},
        {lblIf_electrical_level, edtIf_electrical_level, Label2},
    };
    int row = 0;
    for (const auto& [label, control, unit] : rows) {
        grid->addWidget(label, row, 0);
        grid->addWidget(control, row, 1);
        // The list rows have no unit label, and a grid layout does not accept a null widget.
        if (unit)
            grid->addWidget(unit, row, 2);
        ++row;
    }
    auto* checks = new QHBoxLayout;
    for (QCheckBox* box : {chkSpec_Inv, chkModu_On, chkInsertNIT})
        checks->addWidget(box);
    checks->addStretch(1);
    auto* recommend = new QHBoxLayout(gbRecommend);
    recommend->addWidget(cbRecommend, 1);
    recommend->addWidget(btnSubmit);
    QBoxLayout* buttons = ButtonRow({btnGet, btnSet});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(checks);
    layout->addWidget(gbRecommend);
    layout->addLayout(buttons);
    layout->addStretch(1);

    // The form's own selection: the first preset.
    for (const DtmbPreset& preset : kPresets)
        cbRecommend->addItem(QString::fromLatin1(preset.name));
    cbRecommend->setCurrentIndex(0);

    ConnectGuarded(btnSubmit, &QPushButton::clicked, this, &TfmDvb_t_china::btnSubmitClick);
    // The limits are applied when the operator leaves the field, so a half-typed number is not
    // corrected under the cursor.
    ConnectExit(edtRf, [this] { edtRfExit(); });
    ConnectExit(edtIf_electrical_level, [this] { edtIf_electrical_levelExit(); });
}

void TfmDvb_t_china::LoadCaptions()
{
    // While the controls are not built yet the call is deferred and repeated through the lambda,
    // as the lines below use the pointers directly.
    if (AfterContent([this] { LoadCaptions(); }))
        return;
    FillCombo(cbRunning_State, {{0, "SFN"}, {1, "MFN"}});
    FillCombo(cbMod_State, Numbers(10));
    FillCombo(cbTime_Inter_Depth, {{0, "240"}, {1, "720"}});
    FillCombo(cbDMB_TH_GI, Numbers(4));
    // Entries are tied to the byte's value, not to their row: value 1 is the first row here, and
    // the input list below likewise starts at 1.
    FillCombo(cbTrans_mode, {{1, "1"}, {2, "3780"}});
    FillCombo(cbInput_Sel, {{1, "SPI"}});

    lblRunning_State->setText(QStringLiteral("Running State"));
    lblMod_State->setText(QStringLiteral("Modulate Mode"));
    lblTime_Inter_Depth->setText(QStringLiteral("Time Interleave"));
    lblDMB_TH_GI->setText(QStringLiteral("Guard Interval"));
    lblTrans_mode->setText(QStringLiteral("FFT"));
    lblInput_Sel->setText(QStringLiteral("Input Select"));
    lblFreq->setText(QStringLiteral("RF Frequency"));
    lblIF_freq->setText(QStringLiteral("IF Frequency"));
    lblRf->setText(QStringLiteral("RF Attenuation"));
    lblIf_electrical_level->setText(QStringLiteral("IF Attenuation"));
    chkSpec_Inv->setText(QStringLiteral("Spec Inv"));
    chkModu_On->setText(QStringLiteral("Modu On"));
    chkInsertNIT->setText(QStringLiteral("NIT Insert"));
    gbRecommend->setTitle(QStringLiteral("Recommend"));
    btnSubmit->setText(QString::fromStdString(Msg(MsgId::Submit)));
    LoadButtonCaptions();
}

// Reads first so that the 19 bytes a preset does not cover are the unit's current ones. Edits on
// the page that were not sent before are lost, since the block just read replaces them.
void TfmDvb_t_china::btnSubmitClick()
{
    if (!Block().Get()) {
        ShowMessage(QString::fromStdString(Msg(MsgId::GettingFailure)), this);
        return;
    }
    const QString chosen = cbRecommend->currentText();
    for (const DtmbPreset& preset : kPresets) {
        if (chosen != QLatin1String(preset.name))
            continue;
        // A view of the kept block, not a copy: the four writes change what ShowLastRead shows
        // next. The successful Get above is what makes indexes 2 to 5 valid.
        std::span<std::uint8_t> block = Block().LastRead();
        block[2] = preset.modulationMode;
        block[3] = preset.timeInterleave;
        block[4] = preset.guardInterval;
        block[5] = preset.carrierMode;
        break;
    }
    // Must come between the patch and the Set: the controls have to carry the preset's values
    // before btnSetClick runs, and the operator sees what is being sent.
    Block().ShowLastRead();
    btnSetClick();
}

// The field is a single byte in tenths, so the upper limit of 16 is stored as 160 and fits; a byte
// ends at 25.5.
void TfmDvb_t_china::edtRfExit() { ClampEditFloat(edtRf, 0, 16, 0.5); }

// The limit of 31 is stored as 310, which would not fit one byte; this field has four.
void TfmDvb_t_china::edtIf_electrical_levelExit() { ClampEditFloat(edtIf_electrical_level, 0, 31, 1); }

TfmDev* CreateDvbTChinaFrame(QWidget* owner) { return new TfmDvb_t_china(owner); }

}  // namespace vek
