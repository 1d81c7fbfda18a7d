/*
 * Builds one entry form that serves both cable and satellite networks. The constructor creates and
 * lays out the widgets once; SetCableMode or SetSatelliteMode then fills the lists, sets the
 * frequency unit and shows or hides the polarisation, and LoadCaptions replaces the built-in texts
 * with those of the catalog. A mode has to be chosen before the dialog is shown, because the lists
 * are empty until then. NitEditingDialog hands out a shared instance, so texts and mode from the
 * previous use remain until they are set again.
 */
#include "editors/TfrmNitEditing.h"

#include "editors/EditorText.h"
#include "widgets/EditKeys.h"
#include "widgets/NamedWidgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

namespace vek {

// Judges one character without knowing the text around it. Whether the whole text is a number is
// left to the code that reads the edit.
bool IsNitNumberKey(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || u == u'.' || IsEditKey(c);
}

// Members are initialised in the order of their declaration, so GroupBox1 must stay declared
// before the labels and edits that take it as their parent.
TfrmNitEditing::TfrmNitEditing(QWidget* parent)
    : QDialog(parent),
      GroupBox1(Named(new QGroupBox(this), "GroupBox1")),
      lblTs_Id(Named(new QLabel(QStringLiteral("传输流ID(0x)"), GroupBox1), "lblTs_Id")),
      edtTs_Id(Named(new QLineEdit(GroupBox1), "edtTs_Id")),
      lblOriginalNetworkId(Named(new QLabel(QStringLiteral("原始网络ID(0x)"), GroupBox1), "lblOriginalNetworkId")),
      edtOriginal_Network_Id(Named(new QLineEdit(GroupBox1), "edtOriginal_Network_Id")),
      lblFrequency(Named(new QLabel(QStringLiteral("频率"), this), "lblFrequency")),
      edtFreq(Named(new QLineEdit(QStringLiteral("100"), this), "edtFreq")),
      lblRf_Unit(Named(new QLabel(QStringLiteral("MHz"), this), "lblRf_Unit")),
      lblSymbolRate(Named(new QLabel(QStringLiteral("符号率"), this), "lblSymbolRate")),
      edtSymbol_rate(Named(new QLineEdit(QStringLiteral("6.875"), this), "edtSymbol_rate")),
      Label7(Named(new QLabel(QStringLiteral("MBound"), this), "Label7")),
      lblModulation(Named(new QLabel(QStringLiteral("调制方式"), this), "lblModulation")),
      cbModu(Named(new QComboBox(this), "cbModu")),
      lblPolarization(Named(new QLabel(QStringLiteral("极化方式"), this), "lblPolarization")),
      cbPolarization(Named(new QComboBox(this), "cbPolarization")),
      btnOk(Named(new QPushButton(QStringLiteral("OK"), this), "btnOk")),
      btnCancel(Named(new QPushButton(QStringLiteral("Cancel"), this), "btnCancel"))
{
    setObjectName(QStringLiteral("frmNitEditing"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    // The dialog itself filters the keys of these two edits; the two id edits get no filter.
    edtFreq->installEventFilter(this);
    edtSymbol_rate->installEventFilter(this);

    auto* ids = new QGridLayout(GroupBox1);
    ids->addWidget(lblTs_Id, 0, 0);
    ids->addWidget(edtTs_Id, 0, 1);
    ids->addWidget(lblOriginalNetworkId, 1, 0);
    ids->addWidget(edtOriginal_Network_Id, 1, 1);

    auto* grid = new QGridLayout(this);
    // The group box spans all three columns, as does the button row at the bottom; the third
    // column holds the unit labels in between.
    grid->addWidget(GroupBox1, 0, 0, 1, 3);
    grid->addWidget(lblFrequency, 1, 0);
    grid->addWidget(edtFreq, 1, 1);
    grid->addWidget(lblRf_Unit, 1, 2);
    grid->addWidget(lblSymbolRate, 2, 0);
    grid->addWidget(edtSymbol_rate, 2, 1);
    grid->addWidget(Label7, 2, 2);
    grid->addWidget(lblModulation, 3, 0);
    grid->addWidget(cbModu, 3, 1);
    grid->addWidget(lblPolarization, 4, 0);
    grid->addWidget(cbPolarization, 4, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 5, 0, 1, 3);

    btnOk->setDefault(true);
    // OK accepts at once without looking at the texts, so checking them is up to the caller.
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmNitEditing::btnCancelClick);
}

// Returning true drops the key. Other events and other widgets go to the base class, so the dialog
// keeps its normal handling.
bool TfrmNitEditing::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || (watched != edtFreq && watched != edtSymbol_rate))
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Copy and paste pass whatever text the platform attaches to them.
    if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Paste))
        return false;
    const QString text = key->text();
    // A key without text, such as an arrow, gives an empty range, for which any_of is false, so
    // the key passes. "5" passes as well, while a letter such as "x" is dropped.
    return std::any_of(text.begin(), text.end(), [](QChar c) { return !IsNitNumberKey(c); });
}

// Selects the first entry, 16 QAM, and hides the polarisation, which a cable entry does not have.
// The hidden box is not cleared here, so its content must not be read in this mode.
void TfrmNitEditing::SetCableMode()
{
    FillStrings(cbModu, NitItems(CableModulationTable));
    cbModu->setCurrentIndex(0);
    lblRf_Unit->setText(QStringLiteral("Mhz"));
    lblPolarization->hide();
    cbPolarization->hide();
}

// Shows the polarisation again, since an earlier cable entry may have hidden it in the shared
// dialog. Only the unit label changes with the mode; a frequency already in the edit is not
// converted.
void TfrmNitEditing::SetSatelliteMode()
{
    FillStrings(cbModu, NitItems(SatelliteModulationTable));
    cbModu->setCurrentIndex(0);
    FillStrings(cbPolarization, NitItems(PolarizationTable));
    cbPolarization->setCurrentIndex(0);
    lblRf_Unit->setText(QStringLiteral("Ghz"));
    lblPolarization->show();
    cbPolarization->show();
}

// Leaves both unit labels alone. The frequency unit belongs to the mode, so this can be called
// before or after the mode is set.
void TfrmNitEditing::LoadCaptions()
{
    setWindowTitle(CatalogText(MsgId::NitOperation));
    lblTs_Id->setText(CatalogText(MsgId::TsIdHex));
    lblOriginalNetworkId->setText(CatalogText(MsgId::OriginalNetworkIdHex));
    lblFrequency->setText(CatalogText(MsgId::Frequency));
    lblSymbolRate->setText(CatalogText(MsgId::SymbolRate));
    lblModulation->setText(CatalogText(MsgId::Modulation));
    lblPolarization->setText(CatalogText(MsgId::Polarization));
    btnOk->setText(CatalogText(MsgId::Ok));
    btnCancel->setText(CatalogText(MsgId::Cancel));
}

void TfrmNitEditing::btnCancelClick() { reject(); }

TfrmNitEditing& NitEditingDialog()
{
    // Top-level and never deleted by us: a widget must not outlive the
    // application object, and this one is only dropped with the process.
    static QPointer<TfrmNitEditing> dialog;
    // QPointer turns null if the dialog is deleted elsewhere, so the next call makes a new one
    // instead of returning a dangling reference. A new dialog has the constructor's texts and no
    // mode yet.
    if (!dialog)
        dialog = new TfrmNitEditing;
    return *dialog;
}

}  // namespace vek
