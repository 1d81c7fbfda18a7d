/*
 * Builds the dialogs that edit one PID pass entry and carries the texts to and from it.
 * PidPassDialogBase creates the shared controls but places none of the fields; each concrete
 * dialog or its template puts them in the grid with AddRow, in its own order. EditEntry then does
 * the work for the template and its descendants: show, run, convert into a copy, check, store. The
 * older dialog shares only the controls and has no EditEntry.
 */
#include "editors/TransparentTransmitDialogs.h"

#include "core/MessageCatalog.h"
#include "frames/CodedRows.h"
#include "frames/SideValues.h"
#include "platform/CatalogText.h"
#include "platform/Convert.h"
#include "platform/DialogGate.h"
#include "widgets/EditHelpers.h"
#include "widgets/NamedWidgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vek {
namespace {

// The same letter has different values in the two families: "A" is 0 here and 1 in the older
// dialog, where "A,B" is 3, the sum of 1 and 2. The tables cannot be exchanged.
constexpr TextValue kIsdbOutputs[] = {{"A", 0}, {"B", 1}};
constexpr TextValue kOlderOutputs[] = {{"A", 1}, {"B", 2}, {"A,B", 3}};
constexpr TextValue kTemplateOutputs[] = {{"1", 1}, {"2", 2}};
constexpr int kMaxPid = 0x1FFF;
constexpr int kMaxInputChannel = 0xFF;

// Pads to four digits, so 0x1F shows as "001F"; bits above 16 are dropped.
QString Hex4(unsigned value) { return QString("%1").arg(value & 0xFFFF, 4, 16, QChar('0')).toUpper(); }

}  // namespace

std::span<const TextValue> IsdbOutputItems() { return kIsdbOutputs; }

// The labels and edits made here have no place in the layout until a derived constructor calls
// AddRow.
PidPassDialogBase::PidPassDialogBase(QWidget* parent, const char* pidRange) : QDialog(parent)
{
    edtInChId = NamedEdit(this, "edtInChId", 3, "1");
    edtOutChId = new QComboBox(this);
    edtOutChId->setObjectName("edtOutChId");
    edtOldPid = NamedEdit(this, "edtOldPid", 4);
    edtNewPid = NamedEdit(this, "edtNewPid", 4);
    lblInput_chunnel = NamedLabel(this, "lblInput_chunnel");
    lblOutput_chunnel = NamedLabel(this, "lblOutput_chunnel");
    lblOld_pid = NamedLabel(this, "lblOld_pid");
    lblNew_pid = NamedLabel(this, "lblNew_pid");
    Label2 = NamedLabel(this, "Label2", QString::fromLatin1(pidRange));
    Label3 = NamedLabel(this, "Label3", QString::fromLatin1(pidRange));
    OKBtn = new QPushButton("OK", this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    // Must stay the first item of the layout: AddRow finds the grid at index 0 and casts it
    // without a check.
    layout->addLayout(new QGridLayout);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
}

// Appends below the rows added so far, so the order of calls is the order on screen. The hint
// column stays empty without a hint.
void PidPassDialogBase::AddRow(QLabel* label, QWidget* edit, QLabel* hint)
{
    auto* grid = static_cast<QGridLayout*>(layout()->itemAt(0)->layout());
    grid->addWidget(label, rows_, 0);
    grid->addWidget(edit, rows_, 1);
    if (hint)
        grid->addWidget(hint, rows_, 2);
    ++rows_;
}

TfrmTransparentTransmitTpl::TfrmTransparentTransmitTpl(QWidget* parent)
    : PidPassDialogBase(parent, "(0x0000..0x1FFF)")
{
    setObjectName("frmTransparentTransmitTpl");
    setWindowTitle(QString::fromUtf8("透明传输"));
    lblInChIdRange = NamedLabel(this, "lblInChIdRange", "(1..8)");
    FillStrings(edtOutChId, kTemplateOutputs, FillSelection::First);
    AddRow(lblInput_chunnel, edtInChId, lblInChIdRange);
    AddRow(lblOutput_chunnel, edtOutChId);
    AddRow(lblOld_pid, edtOldPid, Label2);
    AddRow(lblNew_pid, edtNewPid, Label3);
}

// The delegated constructor has already placed the four common rows; this one changes the channel
// limit and the outputs. The layer edit is only created here, and IsdbPidPassDialog places it.
TfrmTransparentTransmitTpl::TfrmTransparentTransmitTpl(QWidget* parent, WithOutputLayer)
    : TfrmTransparentTransmitTpl(parent)
{
    edtInChId->setMaxLength(2);
    FillStrings(edtOutChId, kIsdbOutputs, FillSelection::First);
    outLayerEdit_ = NamedEdit(this, "edtOutLayer", 32767);
}

// No constructor here calls this; the captions are set when the dialog's user does.
void TfrmTransparentTransmitTpl::LoadCaptions()
{
    lblInput_chunnel->setText("Input Channel");
    lblOutput_chunnel->setText("Output Channel");
    lblOld_pid->setText("Input PID(0x)");
    lblNew_pid->setText("Output PID(0x)");
}

// 8191 (0x1FFF) passes and 8192 is refused; 0 is a valid PID here.
bool PidsFit(int oldPid, int newPid, QWidget* parent)
{
    // The edits take four hexadecimal digits; a PID has 13 bits, and more
    // would reach the unit as another PID.
    if (oldPid >= 0 && oldPid <= kMaxPid && newPid >= 0 && newPid <= kMaxPid)
        return true;
    ShowMessage(CatalogText(MsgId::PidRange0To1fff), parent);
    return false;
}

// Returns true only when the entry was stored. Cancel, a value out of range and a text that does
// not convert all return false with the entry unchanged; the last two show a message after the
// dialog has closed.
bool TfrmTransparentTransmitTpl::EditEntry(TTransparentTransmitEntry& entry)
{
    // A listed channel wider than the edit's typing limit shows whole: cut,
    // OK would store another channel than the unit's.
    ShowWholeText(edtInChId, QString::number(entry.inputChannel));
    // Only dialogs built with an output layer have this edit; for the others the entry's layer is
    // carried over unchanged.
    if (outLayerEdit_)
        outLayerEdit_->setText(QString::number(entry.outputLayer));
    // An output the list does not offer shows unknown and stays as it was.
    if (entry.outputChoice >= 0)
        ShowValue(edtOutChId, static_cast<int>(entry.outputChoice));
    edtOldPid->setText(Hex4(entry.oldPid));
    edtNewPid->setText(Hex4(entry.newPid));
    if (RunModal(*this) != QDialog::Accepted)
        return false;

    // Every edit is read before the entry changes, so that a text that does
    // not convert leaves the whole entry as it was.
    TTransparentTransmitEntry read = entry;
    try {
        // The channel is one byte on its way to the unit; a larger number
        // would go out as another channel.
        const int channel = TextToInt(edtInChId->text());
        // 255 passes; 256 would become 0 in the one-byte cast below.
        if (channel < 0 || channel > kMaxInputChannel) {
            ShowMessage(CatalogFormat(MsgId::FmtFieldDoesNotFit, lblInput_chunnel->text()), this);
            return false;
        }
        read.inputChannel = static_cast<std::uint8_t>(channel);
        if (outLayerEdit_)
            read.outputLayer = TextToInt(outLayerEdit_->text());
        // A negative choice marks an entry without an output: the combo was not set from it and is
        // not read. A combo still showing unknown yields no value, and the former choice is kept.
        if (entry.outputChoice >= 0)
            read.outputChoice = KnownValue(edtOutChId).value_or(static_cast<int>(entry.outputChoice));
        // The limit is wider than a PID on purpose of the check that follows: 2000 hexadecimal
        // converts, and PidsFit then refuses it with the message that names the PID range.
        const int oldPid = int(TypedHexWithin(edtOldPid, 0xFFFF));
        const int newPid = int(TypedHexWithin(edtNewPid, 0xFFFF));
        if (!PidsFit(oldPid, newPid, this))
            return false;
        read.oldPid = static_cast<std::uint16_t>(oldPid);
        read.newPid = static_cast<std::uint16_t>(newPid);
    } catch (const ConvertError& error) {
        ShowErrorMessage(error.message(), this);
        return false;
    }
    // The one place where the caller's entry changes, after all conversions and checks.
    entry = read;
    return true;
}

// The hidden combo and the disabled channel edit still take part in EditEntry: both are filled
// from the entry and read back, so the entry keeps its channel and output.
TfrmTransparentTransmit2::TfrmTransparentTransmit2(QWidget* parent) : TfrmTransparentTransmitTpl(parent)
{
    setObjectName("frmTransparentTransmit2");
    setWindowTitle("frmTransparentTransmit2");
    lblOutput_chunnel->hide();
    edtOutChId->hide();
    edtInChId->setEnabled(false);
}

IsdbPidPassDialog::IsdbPidPassDialog(QWidget* parent) : TfrmTransparentTransmitTpl(parent, WithOutputLayer{})
{
    // A second name for the same edit, not another control; EditEntry reads it through
    // outLayerEdit_.
    edtOutLayer = outLayerEdit_;
    lblOutLayer = NamedLabel(this, "lblOutLayer", "Output Layer Number");
    Label1 = NamedLabel(this, "Label1", "1..3,4-Layer A PCR PID");
    AddRow(lblOutLayer, edtOutLayer, Label1);
}

// The base sets the four common captions; only the layer's is added here.
void IsdbPidPassDialog::LoadCaptions()
{
    TfrmTransparentTransmitTpl::LoadCaptions();
    lblOutLayer->setText("Output Layer Number");
}

// Differs from the next dialog in its object name alone.
TfrmD89TransparentTransmitTpl::TfrmD89TransparentTransmitTpl(QWidget* parent) : IsdbPidPassDialog(parent)
{
    setObjectName("frmD89TransparentTransmitTpl");
}

TfrmIsdbTransparentTransmitTpl::TfrmIsdbTransparentTransmitTpl(QWidget* parent) : IsdbPidPassDialog(parent)
{
    setObjectName("frmIsdbTransparentTransmitTpl");
}

// Derives from the base directly, so the caller has to fill the controls, run the dialog and check
// the PIDs.
TfrmTransparentTransmit::TfrmTransparentTransmit(QWidget* parent)
    : PidPassDialogBase(parent, "(0x0000~0x1FFF)")
{
    setObjectName("frmTransparentTransmit");
    edtInChId->setMaxLength(2);
    lblInputChRange = NamedLabel(this, "lblInputChRange", "(1~8)");
    FillStrings(edtOutChId, kOlderOutputs, FillSelection::First);
    AddRow(lblInput_chunnel, edtInChId, lblInputChRange);
    AddRow(lblOutput_chunnel, edtOutChId);
    AddRow(lblOld_pid, edtOldPid, Label2);
    AddRow(lblNew_pid, edtNewPid, Label3);
}

// Not virtual, unlike the template's function of the same name, and it sets the window title too.
void TfrmTransparentTransmit::LoadCaptions()
{
    lblInput_chunnel->setText("Input Channel Number");
    lblOutput_chunnel->setText("Output Channel Number");
    lblOld_pid->setText("Input PID(0x)");
    lblNew_pid->setText("Output PID(0x)");
    setWindowTitle("PID Pass");
}

}  // namespace vek
