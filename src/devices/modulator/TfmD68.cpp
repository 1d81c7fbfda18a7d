/*
 * Edits a 48-byte modulator block in which the place of some values depends on the unit's version.
 * layoutVersion_ steers this: ReadUnit and WriteUnit ask the unit for its version and settle that
 * member before the base class moves the block, and the version-bound fields test it through
 * Holds. listVersion_ separately records which version's items fill the TS input list.
 * btnSubmitClick goes round the block: it sends the number of a preset in its own request, and a
 * following read brings the outcome back into the controls.
 */
#include "devices/modulator/TfmD68.h"

#include "core/DeviceIdentity.h"
#include "core/DeviceLink.h"
#include "core/MessageCatalog.h"
#include "frames/SideValues.h"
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

constexpr int kD68Mfn = 0;
constexpr int kD68Sfn = 1;
constexpr int kD68OuterClock = 1;
// These two offsets are used both by the field bindings in BuildControls and by FillTsInputs,
// which looks up the kept byte itself. Both places must use the same offset for a version, or the
// list would show a byte that Set does not write.
constexpr std::size_t kD68TsInput1 = 8;
constexpr std::size_t kD68TsInput33 = 40;

BlockExchange D68Exchange()
{
    return {.getRequest = {0x47, 0x68, 0x03},
            .setHeader = {0x47, 0x68, 0x04},
            .blockSize = TfmD68::kBlockSize};
}

const std::initializer_list<ValueText> kD68TsInputsV1 = {{0, "ASI1"}, {1, "ASI2"}, {2, "AUTO"}};
// The same number can mean different inputs: 2 is AUTO in the version 1 list but ASI3 here. The
// numbers also skip 3, so ASI4 is value 4 at index 3. Code must therefore work with item values,
// not list positions, and the list must match the version whose byte is shown.
const std::initializer_list<ValueText> kD68TsInputsV33 = {{0, "ASI1"}, {1, "ASI2"}, {2, "ASI3"}, {4, "ASI4"}};

}  // namespace

TfmD68::TfmD68(QWidget* owner)
    : TfmBlockFrame(owner, kTreeKind, kWireType, D68Exchange())
{
    setObjectName(QStringLiteral("fmD68"));
    BuildContent([this] { BuildControls(); });
}

void TfmD68::BuildControls()
{
    // The widgets are created without a parent. They get one when the layouts holding them are
    // attached to this frame at the end of the method, so a control added here must also be placed
    // in a layout.
    cbRunning_State = Named(new QComboBox, "cbRunning_State");
    cbMod_State = Named(new QComboBox, "cbMod_State");
    cbTime_Inter_Depth = Named(new QComboBox, "cbTime_Inter_Depth");
    cbDMB_TH_GI = Named(new QComboBox, "cbDMB_TH_GI");
    cbTrans_mode = Named(new QComboBox, "cbTrans_mode");
    cbTS_InputPort = Named(new QComboBox, "cbTS_InputPort");
    cbEXT_CLk_SEL = Named(new QComboBox, "cbEXT_CLk_SEL");
    edtRf = Named(new QLineEdit, "edtRf");
    edtMaxDelayOffset = Named(new QLineEdit, "edtMaxDelayOffset");
    edtBDReceiveAddr = Named(new QLineEdit, "edtBDReceiveAddr");
    edtFreq = Named(new QLineEdit, "edtFreq");
    edtIF_freq = Named(new QLineEdit, "edtIF_freq");
    edtIf_electrical_level = Named(new QLineEdit, "edtIf_electrical_level");
    edtnRF_LevelOffset = Named(new QLineEdit, "edtnRF_LevelOffset");
    chkSpec_Inv = Named(new QCheckBox, "chkSpec_Inv");
    chkModu_On = Named(new QCheckBox, "chkModu_On");
    chkInsertNIT = Named(new QCheckBox, "chkInsertNIT");
    chkDpd_Enable = Named(new QCheckBox, "chkDpd_Enable");
    chkDpd_NonLinear = Named(new QCheckBox, "chkDpd_NonLinear");
    gbRecommend = Named(new QGroupBox, "gbRecommend");
    cbRecommend = Named(new QComboBox, "cbRecommend");
    btnSubmit = Named(new QPushButton, "btnSubmit");
    lblRunning_State = Named(new QLabel, "lblRunning_State");
    lblMod_State = Named(new QLabel, "lblMod_State");
    lblTime_Inter_Depth = Named(new QLabel, "lblTime_Inter_Depth");
    lblDMB_TH_GI = Named(new QLabel, "lblDMB_TH_GI");
    lblTrans_mode = Named(new QLabel, "lblTrans_mode");
    lblTS_InputPort = Named(new QLabel, "lblTS_InputPort");
    lblEXT_CLk_SEL = Named(new QLabel, "lblEXT_CLk_SEL");
    lblRf = Named(new QLabel, "lblRf");
    lblMaxDelayOffset = Named(new QLabel, "lblMaxDelayOffset");
    lblBDReceiveAddr = Named(new QLabel, "lblBDReceiveAddr");
    lblFreq = Named(new QLabel, "lblFreq");
    lblIF_freq = Named(new QLabel, "lblIF_freq");
    lblIf_electrical_level = Named(new QLabel, "lblIf_electrical_level");
    lblnRF_LevelOffset = Named(new QLabel, "lblnRF_LevelOffset");

    // These tests read layoutVersion_ at the moment they are called, not when the fields are set
    // up, so one field table serves both versions. edtRf shows the need: under version 1 it is
    // bound to the single byte at 5, under version 33 to four signed bytes at 36. With
    // layoutVersion_ at 0 neither test holds.
    auto v1 = [this](auto) { return Holds(kVersion1); };
    auto v33 = [this](auto) { return Holds(kVersion33); };
    // The 48-byte block; multi-byte fields little-endian. Rows of one
    // version only neither show nor build under another: their bytes go
    // back as read.
    Block().SetFields({
        ListValue(0, cbRunning_State).NoneWrites(255),
        ListValue(1, cbMod_State).NoneWrites(255),
        ListValue(2, cbTime_Inter_Depth).NoneWrites(255),
        ListValue(3, cbDMB_TH_GI).NoneWrites(255),
        ListValue(4, cbTrans_mode).NoneWrites(255),
        Scaled(5, 1, edtRf, 1).When(v1),
        Flag(6, chkSpec_Inv),
        Flag(7, chkModu_On),
        ListValue(kD68TsInput1, cbTS_InputPort).NoneWrites(255).When(v1),
        Flag(9, chkInsertNIT),
        Keep(10, 2),  // the unit's own
        Flag(12, chkDpd_Enable),
        Flag(13, chkDpd_NonLinear),
        ListValue(14, cbEXT_CLk_SEL).NoneWrites(255),
        Keep(15, 1),
        Scaled(16, 4, edtMaxDelayOffset, 4).Signed(),  // ms, in 0.1 us
        HexNumber(20, 2, edtBDReceiveAddr),
        Keep(22, 2),
        Scaled(24, 4, edtFreq, 6),                     // MHz, in Hz
        Scaled(28, 4, edtIF_freq, 6),
        Scaled(32, 4, edtIf_electrical_level, 1),
        Scaled(36, 4, edtRf, 1).Signed().When(v33),
        ListValue(kD68TsInput33, cbTS_InputPort).NoneWrites(255).When(v33),
        Keep(41, 3),
        Coded(
            44, 4,
            [this](std::span<const std::uint8_t> bytes) {
                // With a layout version of 0 neither branch runs and the edit keeps its text.
                if (Holds(kVersion1)) {
                    edtnRF_LevelOffset->setText(QStringLiteral("0"));
                } else if (Holds(kVersion33)) {
                    // The bytes are joined unsigned and only then turned signed, so that negative
                    // offsets survive. Bytes F6 FF FF FF give 0xFFFFFFF6, which is -10 tenths,
                    // shown as -1.0.
                    const std::int32_t tenths = static_cast<std::int32_t>(
                        static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                        static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24);
                    SetEditFloat(edtnRF_LevelOffset, tenths / 10.0);
                }
            },
            [this](std::span<std::uint8_t> bytes) {
                // Version 1 has no level offset: the field goes out as 0.
                // An offset shown unknown (another unit's, blanked) goes back as read.
                std::uint32_t value = 0;
                if (Holds(kVersion33) && edtnRF_LevelOffset->text().trimmed().isEmpty())
                    return;
                // The mirror of the reader above: the edit's value is taken in tenths, and going
                // through a signed type first keeps negatives intact. -15 tenths becomes
                // 0xFFFFFFF1 and leaves as F1 FF FF FF.
                if (Holds(kVersion33))
                    value = static_cast<std::uint32_t>(static_cast<std::int32_t>(EditScaled(edtnRF_LevelOffset, 1)));
                else if (!Holds(kVersion1))
                    return;
                for (std::size_t i = 0; i < 4; ++i)
                    bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
            })
            .Unknown([this] { ShowValue(edtnRF_LevelOffset, std::nullopt); }),
    });
    // No version of the last unit's shapes the input list or the rows that follow it.
    versionView_ = Views().Add([this] {
        // Zero in both members makes the next read with a known version differ from listVersion_,
        // so ReadUnit refills the list. This holds for version 1 too, although its items are
        // already put in below: listVersion_ stays 0 because no unit has confirmed them.
        layoutVersion_ = 0;
        listVersion_ = 0;
        FillCombo(cbTS_InputPort, kD68TsInputsV1);
        ShowValue(cbTS_InputPort, std::nullopt);
    });

    auto* grid = new QGridLayout;
    // The third entry is the unit text shown after the control; nullptr means the value has none.
    const std::tuple<QLabel*, QWidget*, const char*> rows[] = {
        {lblRunning_State, cbRunning_State, nullptr},   {lblMod_State, cbMod_State, nullptr},
        {lblTime_Inter_Depth, cbTime_Inter_Depth, nullptr}, {lblDMB_TH_GI, cbDMB_TH_GI, nullptr},
        {lblTrans_mode, cbTrans_mode, nullptr},         {lblTS_InputPort, cbTS_InputPort, nullptr},
        {lblEXT_CLk_SEL, cbEXT_CLk_SEL, nullptr},       {lblRf, edtRf, "db"},
        {lblMaxDelayOffset, edtMaxDelayOffset, "ms"},   {lblBDReceiveAddr, edtBDReceiveAddr, nullptr},
        {lblFreq, edtFreq, "Mhz"},                      {lblIF_freq, edtIF_freq, "Mhz"},
        {lblIf_electrical_level, edtIf_electrical_level, "db"}, {lblnRF_LevelOffset, edtnRF_LevelOffset, "dbm"},
    };
    int row = 0;
    for (const auto& [label, control, unit] : rows) {
        // Two entries share a grid row, each taking three columns for label, control and unit.
        // Entry 3 lands in row 1, columns 3 to 5; an entry without a unit leaves its third column
        // empty.
        grid->addWidget(label, row / 2, (row % 2) * 3);
        grid->addWidget(control, row / 2, (row % 2) * 3 + 1);
        if (unit)
            grid->addWidget(new QLabel(QString::fromLatin1(unit)), row / 2, (row % 2) * 3 + 2);
        ++row;
    }
    auto* checks = new QHBoxLayout;
    for (QCheckBox* box : {chkSpec_Inv, chkModu_On, chkInsertNIT, chkDpd_Enable, chkDpd_NonLinear})
        checks->addWidget(box);
    checks->addStretch(1);
    auto* recommend = new QHBoxLayout(gbRecommend);
    recommend->addWidget(cbRecommend, 1);
    recommend->addWidget(btnSubmit);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(checks);
    layout->addWidget(gbRecommend);
    layout->addLayout(ButtonRow({btnGet, btnSet}));
    layout->addStretch(1);

    ConnectGuarded(btnSubmit, &QPushButton::clicked, this, &TfmD68::btnSubmitClick);
    // The signal also fires when code changes the selection, so a read that alters the mode
    // updates the other controls as well.
    ConnectGuarded(cbRunning_State, &QComboBox::currentIndexChanged, this, [this] { cbRunning_StateChange(); });
}

void TfmD68::LoadCaptions()
{
    // The captions need the controls. When this returns true the method stops here, and the lambda
    // carries the call to be repeated.
    if (AfterContent([this] { LoadCaptions(); }))
        return;
    FillCombo(cbRunning_State, {{kD68Mfn, "MFN"}, {kD68Sfn, "SFN"}});
    FillCombo(cbMod_State, {{0, "4QAM-NR 0.8"}, {1, "4QAM 0.4"}, {2, "4QAM 0.6"}, {3, "4QAM 0.8"},
                            {4, "16QAM 0.4"}, {5, "16QAM 0.6"}, {6, "16QAM 0.8"}, {7, "32QAM 0.8"},
                            {8, "64QAM 0.4"}, {9, "64QAM 0.6"}, {10, "64QAM 0.8"}});
    FillCombo(cbTime_Inter_Depth, {{0, "240"}, {1, "720"}});
    FillCombo(cbDMB_TH_GI, {{0, "420"}, {1, "420 Var"}, {2, "595"}, {3, "945"}, {4, "945 Var"}});
    FillCombo(cbTrans_mode, {{0, "1+ Pilot"}, {1, "1"}, {2, "3780"}});
    FillCombo(cbTS_InputPort, kD68TsInputsV1);
    FillCombo(cbEXT_CLk_SEL, {{0, "Inner"}, {kD68OuterClock, "Outer"}, {2, "Auto"}});
    FillCombo(cbRecommend, {{0, "S-4QAM-0.8-595"}, {1, "S-16QAM-0.8-595"}, {2, "S-32QAM-0.8-595"},
                            {3, "M-16QAM-0.4-945"}, {4, "M-16QAM-0.6-945"}, {5, "M-16QAM-0.8-420"},
                            {6, "M-64QAM-0.6-420"}});

    lblRunning_State->setText(QStringLiteral("Running State"));
    lblTime_Inter_Depth->setText(QStringLiteral("Time Interleave"));
    lblTrans_mode->setText(QStringLiteral("FFT"));
    lblIF_freq->setText(QStringLiteral("IF Frequency"));
    lblIf_electrical_level->setText(QStringLiteral("IF Attenuation"));
    lblMaxDelayOffset->setText(QStringLiteral("SFN Manual Offset"));
    lblEXT_CLk_SEL->setText(QStringLiteral("REF Clock Select"));
    lblBDReceiveAddr->setText(QStringLiteral("BD Receive Addr(0x)"));
    lblTS_InputPort->setText(QStringLiteral("TS Input Port"));
    lblRf->setText(QStringLiteral("RF Attenuation"));
    lblFreq->setText(QStringLiteral("RF Frequency"));
    lblDMB_TH_GI->setText(QStringLiteral("Guard Interval"));
    lblMod_State->setText(QStringLiteral("Modulate Mode"));
    chkDpd_NonLinear->setText(QStringLiteral("Dpd_NonLinear"));
    chkDpd_Enable->setText(QStringLiteral("Dpd_Enable"));
    chkInsertNIT->setText(QStringLiteral("NIT Insert"));
    chkModu_On->setText(QStringLiteral("Modu On"));
    chkSpec_Inv->setText(QStringLiteral("Spec Inv"));
    gbRecommend->setTitle(QStringLiteral("Recommend"));
    lblnRF_LevelOffset->setText(QStringLiteral("RF Level Offset"));
    btnSubmit->setText(QString::fromStdString(Msg(MsgId::Submit)));
    LoadButtonCaptions();
    // Puts the enabled states in line with the mode now selected, whether or not filling the lists
    // raised a change signal.
    cbRunning_StateChange();
}

void TfmD68::FillTsInputs(int version)
{
    // For another version, including the 0 that stands for no answer, both the items and
    // listVersion_ stay, so the two keep agreeing.
    if (version != kVersion1 && version != kVersion33)
        return;
    FillCombo(cbTS_InputPort, version == kVersion1 ? kD68TsInputsV1 : kD68TsInputsV33);
    listVersion_ = version;
    // The list shows what the unit holds, not its first item: a port the new
    // list lacks shows unknown and goes back as the unit gave it.
    const std::span<std::uint8_t> kept = Block().LastRead();
    // Reads the byte straight from the kept block, because refilling the combo loses its
    // selection. The size check covers a block that is still empty before the first successful
    // read.
    const std::size_t at = version == kVersion1 ? kD68TsInput1 : kD68TsInput33;
    if (at < kept.size())
        ShowValue(cbTS_InputPort, kept[at]);
}

bool TfmD68::ReadUnit()
{
    // No answer is no version: neither layout, so the dependent rows stay.
    const int version = GetDeviceVersion(GetIp(), GetPort()).value_or(0);
    // Refilling only on a change of version leaves the list and its selection alone on repeated
    // reads of the same unit.
    if (version != listVersion_)
        FillTsInputs(version);
    // A version the list was not filled for leaves the dependent rows alone;
    // a read that fails keeps the layout its block was read under, so no
    // field of it goes out in the new version's places.
    const int readUnder = layoutVersion_;
    // Must be set before the base read, since the version-bound fields test it while the block is
    // shown. If the unit answers 33, FillTsInputs has just made listVersion_ 33 and the layout
    // becomes 33. If it answers 7, the list was not refilled, the two differ and the layout
    // becomes 0.
    layoutVersion_ = version == listVersion_ ? version : 0;
    const bool answered = TfmBlockFrame::ReadUnit();
    if (!answered)
        layoutVersion_ = readUnder;
    // Called directly because a read that leaves the mode's index unchanged raises no signal, yet
    // may have changed the clock selection that SFN overrides.
    cbRunning_StateChange();
    return answered;
}

BlockBinding::SetResult TfmD68::WriteUnit()
{
    // The list is never refilled here: the port sent is the one shown. A
    // unit now of another version than shown gets the dependent bytes back
    // as read.
    const int shown = layoutVersion_;
    const std::optional<int> version = GetDeviceVersion(GetIp(), GetPort());
    // The layout is narrowed only for the duration of the write. If the controls show version 1
    // and the unit now reports 33, or does not answer, this is 0 and the version-bound fields stay
    // out of the block.
    layoutVersion_ = version && *version == shown ? shown : 0;
    const BlockBinding::SetResult result = TfmBlockFrame::WriteUnit();
    // Restored before anything else, because the controls still show the block under the earlier
    // layout. When the write ends as NotRead no read follows to set it again.
    layoutVersion_ = shown;
    // The read also follows a set that failed, so the controls end up showing what the unit really
    // holds. Its own outcome is dropped; the caller learns only how the set went.
    if (result != BlockBinding::SetResult::NotRead)
        ReadUnit();
    return result;
}

void TfmD68::cbRunning_StateChange()
{
    const std::array<QWidget*, 10> modulation = {cbMod_State, lblMod_State, cbTime_Inter_Depth, lblTime_Inter_Depth,
                                                 cbDMB_TH_GI, lblDMB_TH_GI, cbTrans_mode,       lblTrans_mode,
                                                 cbEXT_CLk_SEL, lblEXT_CLk_SEL};
    const std::array<QWidget*, 4> timing = {edtMaxDelayOffset, lblMaxDelayOffset, edtBDReceiveAddr, lblBDReceiveAddr};
    // A value that is neither MFN nor SFN leaves both groups enabled, as each test below excludes
    // just one mode.
    const int mode = ItemValue(cbRunning_State);
    for (QWidget* w : modulation)
        w->setEnabled(mode != kD68Sfn);
    for (QWidget* w : timing)
        w->setEnabled(mode != kD68Mfn);
    // Disabling the combo does not stop code from changing it. In SFN the selection is therefore
    // moved to Outer even if the unit reported another clock, and the next Set sends Outer.
    if (mode == kD68Sfn)
        cbEXT_CLk_SEL->setCurrentIndex(IndexOfValue(cbEXT_CLk_SEL, kD68OuterClock));
}

void TfmD68::btnSubmitClick()
{
    // A set goes only to a unit that answers: one never read may be another.
    if (!ReadUnit()) {
        ShowMessage(QString::fromStdString(Msg(MsgId::GettingFailure)), this);
        return;
    }
    // The last byte is the value of the chosen list item, so "M-16QAM-0.4-945" sends 3. The texts
    // in LoadCaptions and these numbers belong together.
    const std::uint8_t request[] = {0x47, 0x68, 0x0E, static_cast<std::uint8_t>(ItemValue(cbRecommend))};
    std::array<std::uint8_t, 1024> reply{};
    // The unit's answer says nothing the following read does not.
    UdpRequestBuf(GetIp(), GetPort(), request, 4, reply.data(), static_cast<int>(reply.size()), presetTimeoutMs);
    // The controls still show the values from before the preset; this read replaces them if the
    // unit answers.
    ReadUnit();
}

TfmDev* CreateD68Frame(QWidget* owner) { return new TfmD68(owner); }

}  // namespace vek
