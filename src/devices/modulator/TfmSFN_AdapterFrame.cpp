/*
 * Builds the page for a 16-byte block in which each control owns a fixed range of bytes. The
 * constructor passes the exchange to TfmBlockFrame and leaves BuildControls to run when the
 * content is wanted. BuildControls binds the fields and lays out the page, and LoadCaptions adds
 * the list entries and texts once the controls exist. The three number edits are clamped when
 * left, to limits that fit the width of their fields.
 */
#include "devices/modulator/TfmSFN_AdapterFrame.h"

#include "platform/Guard.h"
#include "widgets/EditHelpers.h"
#include "widgets/ListFill.h"
#include "widgets/NamedWidgets.h"
#include "widgets/dialogs/DialogParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vek {

namespace {

// Command 03 reads the block and 04 writes it. The 55 in both requests repeats kWireType and has
// to change with it.
BlockExchange SfnAdapterExchange()
{
    return {.getRequest = {0x47, 0x55, 0x03},
            .setHeader = {0x47, 0x55, 0x04},
            .blockSize = TfmSFN_AdapterFrame::kBlockSize};
}

}  // namespace

// Controls may still be null when the constructor ends, so nothing here may use them.
TfmSFN_AdapterFrame::TfmSFN_AdapterFrame(QWidget* owner)
    : TfmBlockFrame(owner, kTreeKind, kWireType, SfnAdapterExchange())
{
    setObjectName(QStringLiteral("fmSFN_AdapterFrame"));
    BuildContent([this] { BuildControls(); });
}

// Creation comes first because the field list and the grid below copy the pointers. The widgets
// have no parent until the layout is installed on the page.
void TfmSFN_AdapterFrame::BuildControls()
{
    edtLongestDelayTime = Named(new QLineEdit, "edtLongestDelayTime");
    edtIndependent_DLTE = Named(new QLineEdit, "edtIndependent_DLTE");
    cbMingle_depth = Named(new QComboBox, "cbMingle_depth");
    edtBrdcastSeekAddr = Named(new QLineEdit, "edtBrdcastSeekAddr");
    chkInsertNIT = Named(new QCheckBox, "chkInsertNIT");
    cbModulation_mode = Named(new QComboBox, "cbModulation_mode");
    cbFirst_frame_mode = Named(new QComboBox, "cbFirst_frame_mode");
    cbWave_Data = Named(new QComboBox, "cbWave_Data");
    lblLongestDelayTime = Named(new QLabel, "lblLongestDelayTime");
    lblIndependent_DLTE = Named(new QLabel, "lblIndependent_DLTE");
    lblMingle_depth = Named(new QLabel, "lblMingle_depth");
    lblBrdcastSeekAddr = Named(new QLabel, "lblBrdcastSeekAddr");
    lblModulation_mode = Named(new QLabel, "lblModulation_mode");
    lblFirst_frame_mode = Named(new QLabel, "lblFirst_frame_mode");
    lblWave_Data = Named(new QLabel, "lblWave_Data");

    // The 16-byte block; multi-byte fields little-endian.
    Block().SetFields({
        Integer(0, 4, edtLongestDelayTime).Signed(),
        Integer(4, 4, edtIndependent_DLTE).Signed(),
        ListValue(8, cbMingle_depth, 2),  // the depth itself, 240 or 720
        Integer(10, 2, edtBrdcastSeekAddr),
        NonZeroFlag(12, chkInsertNIT),
        ListValue(13, cbModulation_mode),
        ListValue(14, cbFirst_frame_mode),
        ListValue(15, cbWave_Data),
    });

    auto* grid = new QGridLayout;
    const std::pair<QLabel*, QWidget*> rows[] = {
        {lblLongestDelayTime, edtLongestDelayTime}, {lblIndependent_DLTE, edtIndependent_DLTE},
        {lblMingle_depth, cbMingle_depth},          {lblBrdcastSeekAddr, edtBrdcastSeekAddr},
        {lblModulation_mode, cbModulation_mode},    {lblFirst_frame_mode, cbFirst_frame_mode},
        {lblWave_Data, cbWave_Data},
    };
    // Kept outside the loop because its final value places the check box.
    int row = 0;
    for (const auto& [label, control] : rows) {
        grid->addWidget(label, row, 0);
        grid->addWidget(control, row, 1);
        ++row;
    }
    // After seven pairs row is 7, the first free row. The box carries its own text, so column 0
    // stays empty.
    grid->addWidget(chkInsertNIT, row, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(ButtonRow({btnGet, btnSet}));
    layout->addStretch(1);

    // Each edit is corrected when the operator leaves it, not while typing.
    ConnectExit(edtLongestDelayTime, [this] { edtLongestDelayTimeExit(); });
    ConnectExit(edtIndependent_DLTE, [this] { edtIndependent_DLTEExit(); });
    ConnectExit(edtBrdcastSeekAddr, [this] { edtBrdcastSeekAddrExit(); });
}

void TfmSFN_AdapterFrame::LoadCaptions()
{
    // While the controls are missing the call is put off and repeated by the lambda, so nothing
    // below meets a null pointer.
    if (AfterContent([this] { LoadCaptions(); }))
        return;
    // The number is the value kept at byte 13, so "16QAM LDPC 04" is 4. Texts can be changed
    // freely, numbers only together with what the unit expects.
    FillCombo(cbModulation_mode, {{0, " 4QAM NR LDPC 08"}, {1, " 4QAM LDPC 04"}, {2, " 4QAM LDPC 06"},
                                  {3, " 4QAM LDPC 08"}, {4, "16QAM LDPC 04"}, {5, "16QAM LDPC 06"},
                                  {6, "16QAM LDPC 08"}, {7, "32QAM LDPC 08"}, {8, "64QAM LDPC 04"},
                                  {9, "64QAM LDPC 06"}, {10, "64QAM LDPC 08"}});
    FillCombo(cbFirst_frame_mode, {{0, "1/9 (420) Fixed Phase"}, {1, "1/9 (420) Vary Phase"},
                                   {2, "1/7 (595) Fixed Phase"}, {3, "1/4 (945) Fixed Phase"},
                                   {4, "1/4 (945) Vary Phase"}});
    FillCombo(cbWave_Data, {{0, "Single Wave Phase"}, {1, "SSingle Wave Phase No Freq"}, {2, "SMany Wave Phase"}});
    // Here the value is no list number, which is why the field takes two bytes: 720 is 0x02D0 and
    // travels as D0 02 in bytes 8 and 9.
    FillCombo(cbMingle_depth, {{240, "240"}, {720, "720"}});

    lblLongestDelayTime->setText(QStringLiteral("Longest Delay Time"));
    lblIndependent_DLTE->setText(QStringLiteral("Independent DLTE"));
    lblMingle_depth->setText(QStringLiteral("Mingle depth"));
    lblBrdcastSeekAddr->setText(QStringLiteral("BrdcastSeekAddr"));
    chkInsertNIT->setText(QStringLiteral("Insert NIT"));
    lblModulation_mode->setText(QStringLiteral("Modulation mode"));
    lblFirst_frame_mode->setText(QStringLiteral("First frame mode"));
    lblWave_Data->setText(QStringLiteral("Wave Data"));
    LoadButtonCaptions();
}

// The upper limit, 0x98967F, fits the signed four-byte field with room to spare.
void TfmSFN_AdapterFrame::edtLongestDelayTimeExit() { ClampEditFloat(edtLongestDelayTime, 0, 9999999, 1); }

// The limit of 24 bits keeps the value positive in its signed four-byte field.
void TfmSFN_AdapterFrame::edtIndependent_DLTEExit() { ClampEditFloat(edtIndependent_DLTE, 0, 0xFFFFFF, 1); }

// 65535 is the most the unsigned two-byte field at offset 10 can hold.
void TfmSFN_AdapterFrame::edtBrdcastSeekAddrExit() { ClampEditFloat(edtBrdcastSeekAddr, 0, 65535, 1); }

// Hands the page out as its base type, so callers need not know the class.
TfmDev* CreateSfnAdapterFrame(QWidget* owner) { return new TfmSFN_AdapterFrame(owner); }

}  // namespace vek
