/*
 * Shows and writes the input block of a transmux whose first twelve bytes mean tuner values or QAM
 * input values, depending on the version the unit reports. Get asks for that version, binds the
 * matching fields with ShowVariant and then reads the block. Set asks again and sends only if the
 * answer matches the variant of the last good read. ClearInputControls forgets the block and both
 * remembered answers, so a Get must come before the next Set.
 */
#include "devices/mux/TfmQpskToTransMux.h"

#include "core/DeviceIdentity.h"
#include "core/MessageCatalog.h"
#include "devices/mux/TransMuxControls.h"
#include "platform/CatalogText.h"
#include "platform/Convert.h"
#include "platform/DialogGate.h"
#include "widgets/EditHelpers.h"
#include "widgets/ListFill.h"
#include "widgets/NamedWidgets.h"
#include "widgets/RadioGroup.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vek {

// The profile is built on the first call and lives until the program ends, so the reference handed
// to the base class stays valid.
const TransMuxProfile& QpskToTransMuxProfile()
{
    static const TransMuxProfile profile{.type = TfmQpskToTransMux::kWireType,
                                         .inputBlockSize = TfmQpskToTransMux::kBlockSize,
                                         .lockBitsAt = 28,
                                         .frameName = "fmQpskToTransMux",
                                         .pidPassListName = "fmTransparentTransmit",
                                         .parametersCaption = "QPSK && QAM",
                                         .inputNames = {"ASI IN 1", "ASI IN 2", "QPSK IN", "ASI IN 3"},
                                         .outputNames = {"ASI OUT 1", "ASI OUT 2", "QPSK OUT", "ASI OUT 3"},
                                         .lampNames = {"ASI1", "ASI2", "QPSK", "ASI3"}};
    return profile;
}

// StartContent is called from this body, where the overrides of this class are already in force;
// virtual calls made from the base constructor would not reach them.
TfmQpskToTransMux::TfmQpskToTransMux(QWidget* owner) : TfmD85(owner, QpskToTransMuxProfile()) { StartContent(); }

// Creates the controls of both variants at once, so that switching variants later changes fields
// and visibility but creates no widgets. The controls start without a parent and get one through
// the layouts.
void TfmQpskToTransMux::BuildParametersPage()
{
    edtTunerFreq1 = Named(new QLineEdit, "edtTunerFreq1");
    edtTunerFreq2 = Named(new QLineEdit, "edtTunerFreq2");
    edtTunerSymbolRate = Named(new QLineEdit, "edtTunerSymbolRate");
    rbTunerVolLnb = NewTransMuxRadioGroup("rbTunerVolLnb");
    rgTuner22KHz = NewTransMuxRadioGroup("rgTuner22KHz");
    cbInQamMode = Named(new QComboBox, "cbInQamMode");
    edtInQamFreq = Named(new QLineEdit, "edtInQamFreq");
    edtInQamSymbol_rate = Named(new QLineEdit, "edtInQamSymbol_rate");
    cbpassthroughCtrl = Named(new QComboBox, "cbpassthroughCtrl");
    BuildQamOutputGroup();
    BuildInputButtons();

    gbInTuner = Named(new QGroupBox, "gbInTuner");
    auto* tuner = new QGridLayout(gbInTuner);
    int row = AddLabelledRows(tuner, {{"Satellite Freq. (MHz)", edtTunerFreq1},
                                      {"LNB Freq (MHz)", edtTunerFreq2},
                                      {"Symbol Rate", edtTunerSymbolRate}});
    // The two radio groups continue from the row AddLabelledRows returned, each across both
    // columns.
    tuner->addWidget(rbTunerVolLnb, row++, 0, 1, 2);
    tuner->addWidget(rgTuner22KHz, row++, 0, 1, 2);

    gbInQam = Named(new QGroupBox, "gbInQam");
    auto* inQam = new QGridLayout(gbInQam);
    AddLabelledRows(inQam, {{"Qam Mode", cbInQamMode},
                            {"Frequency(MHz)", edtInQamFreq},
                            {"Symbol Rate(MS/s)", edtInQamSymbol_rate},
                            {"Pass Through", cbpassthroughCtrl}});
    gbInQam->hide();
    LayOutInputPage({gbInTuner, gbInQam, gbQam});

    for (QLineEdit* edit : {edtTunerFreq1, edtTunerFreq2})
        SetEditNumeric(edit);
    // The two frequencies are bound as integers, but the symbol rate is bound with three decimals,
    // so it needs a key filter that also admits a decimal entry.
    InstallKeyFilter(edtTunerSymbolRate, [this](QChar c) { return TransMuxDecimalKey(edtTunerSymbolRate, c); });
    ConnectExit(edtTunerSymbolRate, [this] { edtTunerSymbolRateExit(); });
    // The tuner layout is the starting state, which gives the block its fields before the first
    // Get. This comes last because the field list takes pointers to controls created above.
    ShowVariant(false);
}

// Rebuilds the whole field list for one variant and shows its group. It neither reads nor converts
// a block, so a Get has to follow before the controls stand for the unit.
void TfmQpskToTransMux::ShowVariant(bool qamInput)
{
    qamInput_ = qamInput;
    // Bytes 12 to 29 are the same in both layouts; the LNB rows stay on the
    // QAM-input unit, their controls hidden.
    std::vector<BoundField> fields = {
        Scaled(12, 4, edtFreq, 2),
        Scaled(16, 4, edtSymbol_rate, 3),
        ListValue(20, rgNitInsert),
        ListValue(21, rgFreqReverse),
        Scaled(22, 1, edtRf, 1),
        ListValue(23, cbQamMode),
        ListValue(24, rgEncodeMode),
        ListValue(25, cbCenterFreqMode),
        ListValue(26, rbTunerVolLnb),
        ListValue(27, rgTuner22KHz),
        Keep(28, 1),  // input lock bits, the unit's own
    };
    // Both branches split bytes 0 to 11 into three four-byte values at 0, 4 and 8. Bytes 0 to 3,
    // for instance, are a QAM mode here and a whole-number frequency in the other branch. Byte 29
    // gets a field only here.
    if (qamInput) {
        fields.push_back(ListValue(0, cbInQamMode, 4));
        fields.push_back(Scaled(4, 4, edtInQamFreq, 2));
        fields.push_back(Scaled(8, 4, edtInQamSymbol_rate, 3));
        fields.push_back(ListValue(29, cbpassthroughCtrl));
    } else {
        fields.push_back(Integer(0, 4, edtTunerFreq1));
        fields.push_back(Integer(4, 4, edtTunerFreq2));
        fields.push_back(Scaled(8, 4, edtTunerSymbolRate, 3));
    }
    InputBlock().SetFields(std::move(fields));
    gbInQam->setVisible(qamInput);
    gbInTuner->setVisible(!qamInput);
}

// The number in each pair is the value exchanged with the unit, not a display position: horizontal
// polarisation is 1 in byte 26. Texts may change freely, the numbers may not.
void TfmQpskToTransMux::LoadInputCaptions()
{
    gbInTuner->setTitle(QStringLiteral("Tuner"));
    gbInQam->setTitle(QStringLiteral("QAM Input"));
    FillRadioGroup(rbTunerVolLnb, {{0, "Vertical (13V)"}, {1, "Horizontal (18V)"}});
    FillRadioGroup(rgTuner22KHz, {{0, "OFF"}, {1, "ON"}});
    rbTunerVolLnb->setTitle(QStringLiteral("LNB Polarisation"));
    rgTuner22KHz->setTitle(QStringLiteral("Tuner22KHz"));
    FillCombo(cbInQamMode, {{0, "16 QAM"}, {1, "32 QAM"}, {2, "64 QAM"}, {3, "128 QAM"}, {4, "256 QAM"}});
    FillCombo(cbpassthroughCtrl, {{0, "mux"}, {1, "ASI1"}, {2, "ASI2"}, {3, "Tuner"}, {4, "ASI3"}});
    LoadQamOutputCaptions();
}

void TfmQpskToTransMux::ClearInputControls()
{
    for (QLineEdit* edit : {edtTunerFreq1, edtTunerFreq2, edtTunerSymbolRate, edtFreq, edtSymbol_rate, edtRf})
        edit->clear();
    for (QComboBox* combo : {cbQamMode, cbCenterFreqMode, cbInQamMode})
        ValueItems(combo).selectQuietly(0);
    for (RadioGroup* group : {rbTunerVolLnb, rgTuner22KHz, rgNitInsert, rgFreqReverse, rgEncodeMode})
        ValueItems(group).selectQuietly(0);
    // Without a last read btnSetInputClick returns at once, so the blanked controls cannot be
    // sent. The remembered variants go too, since they belong to the unit shown before.
    InputBlock().DropLastRead();
    readQamInput_.reset();
    toldQamInput_.reset();
}

// A version of 0x66 stores true and another version stores false. If a later request gets no
// answer, the stored value is returned again; the result is empty if no answer has come since the
// last clearing.
std::optional<bool> TfmQpskToTransMux::AskQamInput()
{
    // No answer is no variant: a lost one never picks the tuner layout.
    if (const std::optional<int> version = GetDeviceVersion(GetIp(), GetPort()))
        toldQamInput_ = *version == kQamInputVersion;
    return toldQamInput_;
}

// The variant is settled before the block is read, because it decides how bytes 0 to 11 are turned
// into control values.
void TfmQpskToTransMux::btnGetInputClick()
{
    const std::optional<bool> qamInput = AskQamInput();
    if (!qamInput) {
        // Neither layout is the unit's: nothing read stands for it.
        InputBlock().ShowUnknown();
        InputBlock().DropLastRead();
        readQamInput_.reset();
        ShowMessage(CatalogText(MsgId::VersionUnknownNothingShown), this);
        return;
    }
    ShowVariant(*qamInput);
    // Noted after a good read only, so that a failed Get leaves the variant of the last good one
    // for btnSetInputClick to compare.
    if (InputBlock().Get())
        readQamInput_ = qamInput_;
}

void TfmQpskToTransMux::btnSetInputClick()
{
    if (!InputBlock().HasLastRead())
        return;
    // The unit is asked again before every write. If the block was read as tuner values and the
    // version is now 0x66, false meets true: the operator is told, the page is read afresh and
    // nothing is sent.
    const std::optional<bool> qamInput = AskQamInput();
    // Bytes 0 to 11 read under one layout never go out under the other.
    if (!qamInput || !readQamInput_ || *readQamInput_ != *qamInput) {
        ShowMessage(CatalogText(MsgId::SettingFailure), this);
        btnGetInputClick();
        return;
    }
    // The LNB check concerns the two tuner frequencies, which the QAM variant does not send.
    if (!*qamInput && !CheckLnbDifference(edtTunerFreq1, edtTunerFreq2))
        return;
    if (InputBlock().Set() == BlockBinding::SetResult::NoReply)
        ShowMessage(CatalogText(MsgId::SettingFailure), this);
}

// Runs when the edit is left and holds the symbol rate between 1 and 45, so an entry of 60 becomes
// 45.
void TfmQpskToTransMux::edtTunerSymbolRateExit() { ClampEditFloat(edtTunerSymbolRate, 1, 45, 0.001); }

TfmDev* CreateQpskToTransMuxFrame(QWidget* owner) { return new TfmQpskToTransMux(owner); }

}  // namespace vek
