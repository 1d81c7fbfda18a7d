/*
 * Edits one transport stream entry of an ISDB-T NIT through text fields, drop-downs and two value
 * lists. EditEntry shows the entry, keeps a working copy in edited_ and runs the dialog; OK has
 * ReadControls build a new entry on top of that copy, stores it in edited_ and closes, after which
 * EditEntry hands it to the caller. The lists take text as typed, and conversion and range checks
 * wait until OK. A refused text throws ConvertError, which OKBtnClick turns into a message while
 * the dialog stays open. The two derived dialogs differ in their object name alone.
 */
#include "editors/IsdbNitAddDialog.h"

#include "core/MessageCatalog.h"
#include "editors/EditorText.h"
#include "platform/NameField.h"
#include "frames/CodedRows.h"
#include "frames/SideValues.h"
#include "platform/Convert.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "widgets/EditHelpers.h"
#include "widgets/FieldLabel.h"
#include "widgets/ListFill.h"
#include "widgets/NamedWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace vek {
namespace {

// The numbers are the codes kept in the entry's guardInterval byte; the table below does the same
// for transmissionMode.
constexpr TextValue kGuardIntervals[] = {{"1/32", 0}, {"1/16", 1}, {"1/8", 2}, {"1/4", 3}};
// Code 3 has an item of its own, so an entry holding it shows "Undefined" as a regular choice.
constexpr TextValue kTransmissionModes[] = {{"Mod1", 0}, {"Mod2", 1}, {"Mod3", 2}, {"Undefined", 3}};
// Limits both what can be typed and what ReadControls passes on for the name field.
constexpr int kMaxTsNameChars = 64;

QTreeWidget* ValueList(QWidget* parent, const char* name)
{
    auto* list = NewNamed<QTreeWidget>(parent, name);
    list->setRootIsDecorated(false);
    list->setHeaderHidden(true);
    return list;
}

// Code of the chosen item; a code no item has, shown unknown, goes back as
// the entry held it.
std::uint8_t ChosenCode(const QComboBox* combo)
{
    return static_cast<std::uint8_t>(KnownValue(combo).value_or(kIsdbNoChoice));
}


// MHz text to Hz, truncated toward zero; a value outside 32 bits is refused.
std::uint32_t MegahertzToHz(const QString& text)
{
    // Shifts the decimal point six places without going through floating point in this function:
    // "473.142857" gives 473142857, and a seventh decimal is dropped.
    const std::int64_t hz = TextToScaled(text, 6);
    // Checked while still 64 bits wide. The largest value accepted is 4294.967295 MHz; anything
    // above would wrap in the 32-bit field.
    if (hz < 0 || hz > 0xFFFFFFFFLL)
        ThrowNotFloat(text);
    return static_cast<std::uint32_t>(hz);
}

// The number typed in edit for a field of 0 to max; one beyond it is refused
// naming the field by its label, never cut to the field's bytes.
unsigned Fitting(const QLineEdit* edit, long long value, unsigned max)
{
    // Takes the number already converted, but quotes the edit's text, so the message shows what
    // the operator typed.
    return FieldValue(value, max, FieldLabel(edit), edit->text());
}

// The same for a hexadecimal number: a text that is no number, or has more
// digits than any field holds, is refused naming the field by its label too.
unsigned HexFitting(const QLineEdit* edit, unsigned max)
{
    // For a 16-bit field "12345" is refused, where a plain cast would have stored 2345.
    return HexFieldValue(edit->text(), max, FieldLabel(edit));
}

}  // namespace

IsdbNitAddDialog::IsdbNitAddDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("NIT");
    edtTransport_stream_id = NewNamed<QLineEdit>(this, "edtTransport_stream_id");
    edtOriginal_network_id = NewNamed<QLineEdit>(this, "edtOriginal_network_id");
    edtTSName = NewNamed<QLineEdit>(this, "edtTSName");
    edtTSName->setText("DTV");
    edtTSName->setMaxLength(kMaxTsNameChars);
    edtKeyID = NewNamed<QLineEdit>(this, "edtKeyID");
    edtTransTypeInfo = NewNamed<QLineEdit>(this, "edtTransTypeInfo");
    lvXY = ValueList(this, "lvXY");
    edtXy = NewNamed<QLineEdit>(this, "edtXy");
    // A starting value that converts, so Add pressed right away does not put an empty row in the
    // list; edtFrequency starts at 0 for the same reason.
    edtXy->setText("0");
    btnXyAdd = NamedButton(this, "btnXyAdd", "Add");
    btnXyDel = NamedButton(this, "btnXyDel", "Delete");
    btnXyModify = NamedButton(this, "btnXyModify", "Modify");
    chkTerrDelSysDes_Use = NewNamed<QCheckBox>(this, "chkTerrDelSysDes_Use");
    chkTerrDelSysDes_Use->setText("Use");
    cbGuard_interval = NewNamed<QComboBox>(this, "cbGuard_interval");
    edtAreaCode = NewNamed<QLineEdit>(this, "edtAreaCode");
    cbTransmissionMode = NewNamed<QComboBox>(this, "cbTransmissionMode");
    lvFrequency = ValueList(this, "lvFrequency");
    edtFrequency = NewNamed<QLineEdit>(this, "edtFrequency");
    edtFrequency->setText("0");
    btnFrequencyAdd = NamedButton(this, "btnFrequencyAdd", "Add");
    btnFrequencyDel = NamedButton(this, "btnFrequencyDel", "Delete");
    btnFrequencyModify = NamedButton(this, "btnFrequencyModify", "Modify");
    OKBtn = NamedButton(this, "OKBtn", "OK");
    OKBtn->setDefault(true);
    CancelBtn = NamedButton(this, "CancelBtn", "Cancel");

    // Whatever these fields let through, ReadControls still checks the range of each number.
    SetEditNumeric(edtKeyID);
    SetEditNumeric(edtTransTypeInfo);
    SetEditNumeric(edtXy);
    FillStrings(cbGuard_interval, kGuardIntervals, FillSelection::First);
    FillStrings(cbTransmissionMode, kTransmissionModes, FillSelection::First);

    auto* tsBox = new QGroupBox("TS Information Description", this);
    auto* tsForm = new QFormLayout(tsBox);
    tsForm->addRow("transport_stream_id(0x)", edtTransport_stream_id);
    tsForm->addRow("original_network_id(0x)", edtOriginal_network_id);
    tsForm->addRow("TS Name", edtTSName);
    tsForm->addRow("Remote Key ID", edtKeyID);
    tsForm->addRow("Transmission Type Info", edtTransTypeInfo);
    tsForm->addRow("XY", lvXY);
    auto* xyRow = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(edtXy), static_cast<QWidget*>(btnXyAdd),
                       static_cast<QWidget*>(btnXyDel), static_cast<QWidget*>(btnXyModify)})
        xyRow->addWidget(w);
    tsForm->addRow(xyRow);

    auto* terrBox = new QGroupBox("Terrestrial Delivery System Description", this);
    auto* terrForm = new QFormLayout(terrBox);
    terrForm->addRow(chkTerrDelSysDes_Use);
    terrForm->addRow("Guard Interval", cbGuard_interval);
    terrForm->addRow("Area Code(0x)", edtAreaCode);
    terrForm->addRow("Transmission Mode", cbTransmissionMode);
    terrForm->addRow("Frequency", lvFrequency);
    auto* freqRow = new QHBoxLayout;
    freqRow->addWidget(edtFrequency);
    freqRow->addWidget(new QLabel("Mhz", this));
    for (QWidget* w : {btnFrequencyAdd, btnFrequencyDel, btnFrequencyModify})
        freqRow->addWidget(w);
    terrForm->addRow(freqRow);

    auto* boxes = new QHBoxLayout;
    boxes->addWidget(tsBox);
    boxes->addWidget(terrBox);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addLayout(buttons);

    // One set of handlers serves both lists; the limit passed in is the number of values the entry
    // can hold for that list.
    ConnectGuarded(btnXyAdd, &QPushButton::clicked, this, [this] { AddRow(lvXY, edtXy, kMaxIsdbXyValues); });
    ConnectGuarded(btnXyModify, &QPushButton::clicked, this, [this] { ModifyRow(lvXY, edtXy); });
    ConnectGuarded(btnXyDel, &QPushButton::clicked, this, [this] { DeleteRow(lvXY); });
    ConnectGuarded(btnFrequencyAdd, &QPushButton::clicked, this,
                   [this] { AddRow(lvFrequency, edtFrequency, kMaxIsdbFrequencies); });
    ConnectGuarded(btnFrequencyModify, &QPushButton::clicked, this, [this] { ModifyRow(lvFrequency, edtFrequency); });
    ConnectGuarded(btnFrequencyDel, &QPushButton::clicked, this, [this] { DeleteRow(lvFrequency); });
    // Goes to OKBtnClick instead of straight to accept, so the dialog cannot close on text that
    // does not convert. A plain connect is used, as OKBtnClick catches ConvertError itself.
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// The text is not converted here: "abc" gets into the list and is refused at OK, where the row
// then has to be modified or deleted.
void IsdbNitAddDialog::AddRow(QTreeWidget* list, const QLineEdit* edit, int limit)
{
    if (list->topLevelItemCount() >= limit) {
        ShowMessage(QString::fromStdString(Msg(MsgId::ListFull)), this);
        return;
    }
    new QTreeWidgetItem(list, {edit->text()});
}

void IsdbNitAddDialog::ModifyRow(QTreeWidget* list, const QLineEdit* edit)
{
    // The current row may be deselected, so it is changed only while it is also highlighted. The
    // new text is checked at OK, as for AddRow.
    if (QTreeWidgetItem* row = list->currentItem(); row && row->isSelected())
        row->setText(0, edit->text());
}

void IsdbNitAddDialog::DeleteRow(QTreeWidget* list)
{
    // Deleting the item removes it from the list as well; with nothing selected the click does
    // nothing.
    if (QTreeWidgetItem* row = list->currentItem(); row && row->isSelected())
        delete row;
}

bool IsdbNitAddDialog::EditEntry(IsdbNitTsEntry& entry)
{
    // Shown in hexadecimal without prefix or padding, 0x1A as "1A", the base in which ReadControls
    // reads it back.
    edtTransport_stream_id->setText(QString::number(entry.transportStreamId, 16).toUpper());
    edtOriginal_network_id->setText(QString::number(entry.originalNetworkId, 16).toUpper());
    edtTSName->setText(RecordFieldShown(entry.tsName, sizeof entry.tsName));
    edtKeyID->setText(QString::number(entry.keyId));
    edtTransTypeInfo->setText(QString::number(entry.transmissionTypeInfo));
    // 0 or 1; any other byte shows unknown and stays until the box is clicked.
    ShowExactFlag(chkTerrDelSysDes_Use, entry.terrestrialDeliveryUsed);
    ShowValue(cbGuard_interval, entry.guardInterval);
    edtAreaCode->setText(QString::number(entry.areaCode, 16).toUpper());
    ShowValue(cbTransmissionMode, entry.transmissionMode);
    lvXY->clear();
    // Clipped because the count is part of the entry and could be larger than the array it
    // describes.
    for (int i = 0; i < std::min<int>(entry.xyCount, kMaxIsdbXyValues); ++i)
        new QTreeWidgetItem(lvXY, {QString::number(entry.xy[i])});
    lvFrequency->clear();
    // Divides by a floating-point million to keep the fraction: 473142857 Hz is about 473.142857
    // MHz, where integer division would leave 473.
    for (int i = 0; i < std::min<int>(entry.frequencyCount, kMaxIsdbFrequencies); ++i)
        new QTreeWidgetItem(lvFrequency, {FloatToText(entry.frequenciesHz[i] / 1000000.0)});

    // Must be set before the dialog runs: ReadControls starts from this copy and falls back to it
    // for an unknown flag.
    edited_ = entry;
    if (RunModal(*this) != QDialog::Accepted)
        return false;
    // Reached only after OK, when edited_ holds what ReadControls returned; on any other way out
    // the caller's entry has not been touched.
    entry = edited_;
    return true;
}

void IsdbNitAddDialog::OKBtnClick()
{
    // Guards ReadControls, which casts the item counts to a byte and uses them to index fixed
    // arrays without a check of its own.
    if (lvXY->topLevelItemCount() > kMaxIsdbXyValues || lvFrequency->topLevelItemCount() > kMaxIsdbFrequencies) {
        ShowMessage(QString::fromStdString(Msg(MsgId::ListFull)), this);
        return;
    }
    try {
        // The assignment happens only if the whole read succeeds. After a refusal edited_ still
        // holds the entry as opened, and the next OK starts from that again.
        edited_ = ReadControls();
    } catch (const ConvertError& error) {
        ShowErrorMessage(error.message(), this);
        return;
    }
    accept();
}

// Every text is read before the entry changes: one that does not convert or
// fit leaves the whole entry as it was.
IsdbNitTsEntry IsdbNitAddDialog::ReadControls() const
{
    // Starting from the copy means that whatever is not set below goes back unchanged.
    IsdbNitTsEntry read = edited_;
    read.transportStreamId = static_cast<std::uint16_t>(HexFitting(edtTransport_stream_id, 0xFFFF));
    read.originalNetworkId = static_cast<std::uint16_t>(HexFitting(edtOriginal_network_id, 0xFFFF));
    // An untouched name goes back as the unit gave it, whatever follows a NUL
    // inside it; a typed one one byte a character, or refused naming the field.
    SetRecordField(read.tsName, sizeof read.tsName, edtTSName->text(), QString::fromStdString(Msg(MsgId::TsName)),
                   std::size_t(kMaxTsNameChars));
    // TextToInt refuses text that is no number, Fitting a number beyond a byte: 256 is reported
    // and not stored as 0.
    read.keyId = static_cast<std::uint8_t>(Fitting(edtKeyID, TextToInt(edtKeyID->text()), 0xFF));
    read.transmissionTypeInfo =
        static_cast<std::uint8_t>(Fitting(edtTransTypeInfo, TextToInt(edtTransTypeInfo->text()), 0xFF));
    // When the box gives no definite state the original byte is kept: a 5 stays 5 until the
    // operator clicks it.
    read.terrestrialDeliveryUsed =
        static_cast<std::uint8_t>(GivenExactFlag(chkTerrDelSysDes_Use).value_or(edited_.terrestrialDeliveryUsed));
    read.guardInterval = ChosenCode(cbGuard_interval);
    read.areaCode = static_cast<std::uint16_t>(HexFitting(edtAreaCode, 0xFFFF));
    read.transmissionMode = ChosenCode(cbTransmissionMode);
    // The cast relies on the limit check OKBtnClick makes before calling this.
    read.xyCount = static_cast<std::uint8_t>(lvXY->topLevelItemCount());
    // Clears all slots first, so going from five values to two leaves zeros in the other three and
    // not the old numbers.
    std::fill(std::begin(read.xy), std::end(read.xy), 0);
    for (int i = 0; i < read.xyCount; ++i) {
        const QString typed = lvXY->topLevelItem(i)->text(0);
        // The field is signed 16-bit: 40000 is refused, where a cast would store -25536. The
        // message quotes the row's text, since the list's label alone does not tell which row is
        // meant.
        read.xy[i] = static_cast<std::int16_t>(FieldValueWithin(TextToInt(typed), INT16_MIN, INT16_MAX, FieldLabel(lvXY), typed));
    }
    read.frequencyCount = static_cast<std::uint8_t>(lvFrequency->topLevelItemCount());
    // Cleared for the same reason as the XY values: removed frequencies must not linger behind the
    // count.
    std::fill(std::begin(read.frequenciesHz), std::end(read.frequenciesHz), 0u);
    // One bad row ends the whole read by throwing; the rows already converted are lost with the
    // local copy.
    for (int i = 0; i < read.frequencyCount; ++i)
        read.frequenciesHz[i] = MegahertzToHz(lvFrequency->topLevelItem(i)->text(0));
    return read;
}

// Adds no behaviour to the shared dialog, only its own object name; a change to the base class
// therefore affects both derived dialogs.
TfrmD89NitAdd::TfrmD89NitAdd(QWidget* parent) : IsdbNitAddDialog(parent) { setObjectName("frmD89NitAdd"); }

TfrmD78NitAdd::TfrmD78NitAdd(QWidget* parent) : IsdbNitAddDialog(parent) { setObjectName("frmD78NitAdd"); }

}  // namespace vek
