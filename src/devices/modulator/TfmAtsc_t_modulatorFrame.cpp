/*
 * Lets an operator edit the nine settings bytes of an ATSC-T modulator and move them between the
 * controls, the unit and a local parameter file. BuildControls ties each byte range to a control
 * once, and every later transfer goes through that binding in Block(). Loading a file runs decode,
 * Adopt, then WriteUnit; saving merges the controls into the last block read and touches no
 * device. Since the controls are built late, entry points that use them first call AfterContent or
 * EnsureContent.
 */
#include "devices/modulator/TfmAtsc_t_modulatorFrame.h"

#include "core/AtomicFile.h"
#include "core/AtscParameterFile.h"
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

#include <array>
#include <tuple>

namespace vek {

namespace {

// Both requests carry 0x63, the same number as kWireType, in their second byte; the third tells a
// read (0x01) from a write (0x02).
BlockExchange AtscExchange()
{
    return {.getRequest = {0x47, 0x63, 0x01},
            .setHeader = {0x47, 0x63, 0x02},
            .blockSize = TfmAtsc_t_modulatorFrame::kBlockSize,
            .getPort = BlockExchange::Port::Frame,
            .setPort = BlockExchange::Port::SelectedUnit};
}

}  // namespace

TfmAtsc_t_modulatorFrame::TfmAtsc_t_modulatorFrame(QWidget* owner)
    : TfmBlockFrame(owner, kTreeKind, kWireType, AtscExchange())
{
    setObjectName(QStringLiteral("fmAtsc_t_modulatorFrame"));
    BuildContent([this] { BuildControls(); });
}

// The controls must be created before SetFields, which takes their pointers. The fields cover the
// block without a gap: 0, 1, 2 to 5, 6, 7 and 8. The scale is the number of decimals kept: 474 MHz
// with six goes out as 474000000, bytes 80 AA 40 1C, and 12.5 dB with one as 125, so the 16 dB
// limit (160) still fits its single byte.
void TfmAtsc_t_modulatorFrame::BuildControls()
{
    cbTS_Input_Port = Named(new QComboBox, "cbTS_Input_Port");
    cbEXT_CLK = Named(new QComboBox, "cbEXT_CLK");
    edtRF_Frequency = Named(new QLineEdit, "edtRF_Frequency");
    edtRF_ATT = Named(new QLineEdit, "edtRF_ATT");
    chkRF_Spec_Inv = Named(new QCheckBox, "chkRF_Spec_Inv");
    chkRF_Modulation = Named(new QCheckBox, "chkRF_Modulation");
    lblTS_Input_Port = Named(new QLabel, "lblTS_Input_Port");
    lblEXT_CLK = Named(new QLabel, "lblEXT_CLK");
    lblRF_Frequency = Named(new QLabel, "lblRF_Frequency");
    lblRF_ATT = Named(new QLabel, "lblRF_ATT");
    lblRF_FrequencyUnit = Named(new QLabel(QStringLiteral("Mhz")), "lblRF_FrequencyUnit");
    lblRF_ATTUnit = Named(new QLabel(QStringLiteral("db")), "lblRF_ATTUnit");

    // The 9-byte block; the frequency little-endian, in Hz.
    Block().SetFields({
        ListValue(0, cbTS_Input_Port).NoneWrites(255),
        ListValue(1, cbEXT_CLK).NoneWrites(255),
        Scaled(2, 4, edtRF_Frequency, 6).FixedDecimals(),
        Scaled(6, 1, edtRF_ATT, 1).FixedDecimals(),
        NonZeroFlag(7, chkRF_Spec_Inv),
        NonZeroFlag(8, chkRF_Modulation),
    });

    auto* grid = new QGridLayout;
    const std::tuple<QLabel*, QWidget*, QLabel*> rows[] = {
        {lblTS_Input_Port, cbTS_Input_Port, nullptr},
        {lblEXT_CLK, cbEXT_CLK, nullptr},
        {lblRF_Frequency, edtRF_Frequency, lblRF_FrequencyUnit},
        {lblRF_ATT, edtRF_ATT, lblRF_ATTUnit},
    };
    int row = 0;
    for (const auto& [label, control, unit] : rows) {
        grid->addWidget(label, row, 0);
        grid->addWidget(control, row, 1);
        // The two lists have no unit label, and a layout must not be given a null widget.
        if (unit)
            grid->addWidget(unit, row, 2);
        ++row;
    }
    // The loop leaves row at 4, so the check boxes take rows 4 and 5 in the control column.
    grid->addWidget(chkRF_Spec_Inv, row++, 1);
    grid->addWidget(chkRF_Modulation, row, 1);

    auto* layout = new QVBoxLayout(this);
    // The widgets were made without a parent; joining a layout installed on this frame gives them
    // one, and with it an owner.
    layout->addLayout(grid);
    layout->addLayout(ButtonRow({btnGet, btnSet}));
    layout->addStretch(1);

    ConnectExit(edtRF_Frequency, [this] { edtRF_FrequencyExit(); });
    ConnectExit(edtRF_ATT, [this] { edtRF_ATTExit(); });
}

void TfmAtsc_t_modulatorFrame::LoadCaptions()
{
    // Before the controls exist the call is put off and repeated later, so the lines below never
    // meet a null pointer.
    if (AfterContent([this] { LoadCaptions(); }))
        return;
    // The numbers are the byte values of the block, not list positions, so they must not be
    // renumbered when entries move.
    FillCombo(cbTS_Input_Port, {{0, "ASI"}, {1, "SMPTE"}, {2, "Auto"}});
    FillCombo(cbEXT_CLK, {{0, "Internal"}, {1, "External"}, {2, "Auto"}});
    lblTS_Input_Port->setText(QStringLiteral("TS Input Port"));
    lblEXT_CLK->setText(QStringLiteral("Reference Clock"));
    lblRF_Frequency->setText(QStringLiteral("RF Frequency"));
    lblRF_ATT->setText(QStringLiteral("RF Attenuation"));
    chkRF_Spec_Inv->setText(QStringLiteral("RF Spectrum Invert"));
    chkRF_Modulation->setText(QStringLiteral("RF Modulation"));
    LoadButtonCaptions();
}

ConfigFileResult TfmAtsc_t_modulatorFrame::LoadConfigFile(const QString& path)
{
    EnsureContent();
    std::vector<std::uint8_t> file;
    if (!ReadWholeFile(path.toStdString(), kAtscFileSize, file))
        return ConfigFileResult::FileError;
    const auto block = DecodeAtscParameterFile(file);
    // Decoding is tested first because Adopt needs a block to dereference. Both failures end here
    // with nothing sent.
    if (!block || !Block().Adopt(*block))
        return ConfigFileResult::FileError;
    // Any result but Sent counts as a device failure; by then the block has been adopted, so a
    // failure here does not mean the file was bad.
    return WriteUnit() == BlockBinding::SetResult::Sent ? ConfigFileResult::Done : ConfigFileResult::DeviceFailed;
}

ConfigFileResult TfmAtsc_t_modulatorFrame::SaveConfigFile(const QString& path)
{
    EnsureContent();
    // The controls over a block never read from this unit are no settings of it.
    if (!Block().HasLastRead())
        return ConfigFileResult::NotRead;
    // Starts from the last block read and lays the controls over it, so edits not yet sent with
    // Set are saved too.
    const std::vector<std::uint8_t> built = Block().Build(Block().LastRead());
    // The fixed-size span does not check its length: the built block must hold kAtscBlockSize
    // bytes, which ties that constant to kBlockSize.
    const std::vector<std::uint8_t> file =
        EncodeAtscParameterFile(std::span<const std::uint8_t, kAtscBlockSize>(built.data(), kAtscBlockSize));
    return WriteFileReplacing(path.toStdString(), file.data(), file.size()) ? ConfigFileResult::Done
                                                                             : ConfigFileResult::FileError;
}

// The step of 0.000001 MHz is 1 Hz, the finest value the block's frequency field can carry. An
// entry of 900 becomes 870.
void TfmAtsc_t_modulatorFrame::edtRF_FrequencyExit() { ClampEditFloat(edtRF_Frequency, 110, 870, 0.000001); }

void TfmAtsc_t_modulatorFrame::edtRF_ATTExit() { ClampEditFloat(edtRF_ATT, 0, 16, 0.1); }

TfmDev* CreateAtscTModulatorFrame(QWidget* owner) { return new TfmAtsc_t_modulatorFrame(owner); }

}  // namespace vek
