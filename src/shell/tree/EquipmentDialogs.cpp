/*
 * Lets the operator name a frequency point and add or edit a unit of equipment, and hands the
 * checked input back as optional values. The two equipment dialogs share a base that fills the
 * type list, checks the input on OK and builds the entry; they differ in how they prepare the
 * fields and react to a new type. The Ask functions at the end drive it all: prepare the dialog,
 * run it modally, then read the result. For equipment, the enabled state of the name edit carries
 * the outcome, so Prepare must come before each run.
 */
#include "shell/tree/EquipmentDialogs.h"

#include "core/DeviceIdentity.h"
#include "core/DeviceTypeNames.h"
#include "core/MessageCatalog.h"
#include "platform/CatalogText.h"
#include "platform/DialogGate.h"
#include "shell/tree/DevNodeRecord.h"
#include "shell/tree/EquipmentInput.h"
#include "widgets/EditHelpers.h"
#include "platform/QtText.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <vector>

namespace vek {

namespace {


// Buttons never click themselves on Enter: each edit decides what Enter does.
QPushButton* DialogButton(QWidget* parent)
{
    auto* button = new QPushButton(parent);
    // A push button in a QDialog is auto-default unless told otherwise, and Enter in an edit would
    // then click it as well as emit returnPressed.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QHBoxLayout* ButtonRow(QPushButton* ok, QPushButton* cancel)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

// Keys that move, edit or close, which the address filter lets through.
bool IsControlKey(int key)
{
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
        return true;
    default:
        return false;
    }
}

// The address edit takes digits and dots; copy and paste still work (a pasted
// text is reduced by the check on OK).
bool DiscardsAddressKey(const QKeyEvent& key)
{
    // Arrows, function keys and bare modifiers carry no text and pass here. Backspace, Enter, Tab
    // and Escape can carry a control character as text, so they have to be recognised by key code.
    if (key.text().isEmpty() || IsControlKey(key.key()))
        return false;
    if (key.matches(QKeySequence::Copy) || key.matches(QKeySequence::Paste))
        return false;
    const QString text = key.text();
    const bool digitOrDot = text.size() == 1
                            && ((text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9'))
                                || text[0] == QLatin1Char('.'));
    return !digitOrDot;
}


}  // namespace

// --- TAboutBox ---------------------------------------------------------------

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent),
      edtFreqPoint(new QLineEdit(this)),
      Label1(new QLabel(QStringLiteral("Frequency Point Name"), this)),
      BitBtn1(DialogButton(this)),
      BitBtn2(DialogButton(this))
{
    setObjectName(QStringLiteral("TAboutBox"));
    setWindowTitle(QStringLiteral("Add Freq Point"));
    edtFreqPoint->setObjectName(QStringLiteral("edtFreqPoint"));
    edtFreqPoint->setMaxLength(kMaxNameChars);
    BitBtn1->setText(QtText(Msg(MsgId::Ok)));
    BitBtn2->setText(QtText(Msg(MsgId::Cancel)));

    auto* layout = new QGridLayout(this);
    layout->addWidget(Label1, 0, 0);
    layout->addWidget(edtFreqPoint, 0, 1);
    layout->addLayout(ButtonRow(BitBtn1, BitBtn2), 1, 0, 1, 2);

    connect(BitBtn1, &QPushButton::clicked, this, &TAboutBox::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TAboutBox::BitBtn2Click);
    connect(edtFreqPoint, &QLineEdit::returnPressed, this, &TAboutBox::BitBtn1Click);
}

void TAboutBox::BitBtn1Click()
{
    if (edtFreqPoint->text().isEmpty()) {
        ShowMessage(CatalogText(MsgId::PleaseInputFreqPointName), this);
        return;
    }
    accept();
}

void TAboutBox::BitBtn2Click() { reject(); }

// Escape and the window's close button end here too, so a cancelled name does not show up at the
// next use. Accepting keeps the text, because AskFreqPointName reads it after the dialog has
// closed.
void TAboutBox::reject()
{
    edtFreqPoint->clear();
    QDialog::reject();
}

// --- TEquipmentDialog --------------------------------------------------------

TEquipmentDialog::TEquipmentDialog(QWidget* parent, const QString& caption, bool acceptOnEnter)
    : QDialog(parent),
      ComboBox1(new QComboBox(this)),
      Edit1(new QLineEdit(this)),
      Edit2(new QLineEdit(this)),
      edtPort(new QLineEdit(this)),
      SpeedButton1(new QToolButton(this)),
      btnOk(DialogButton(this)),
      btnCancel(DialogButton(this)),
      lblDev_Type(new QLabel(this)),
      lblDev_Name(new QLabel(this)),
      lblIpAddr(new QLabel(this)),
      lblPort(new QLabel(QStringLiteral("Port"), this)),
      caption_(caption)
{
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2->setObjectName(QStringLiteral("Edit2"));
    edtPort->setObjectName(QStringLiteral("edtPort"));
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("?"));
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(lblDev_Type, 0, 0);
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(ComboBox1, 1);
    typeRow->addWidget(SpeedButton1);
    layout->addLayout(typeRow, 0, 1);
    layout->addWidget(lblDev_Name, 1, 0);
    layout->addWidget(Edit1, 1, 1);
    layout->addWidget(lblIpAddr, 2, 0);
    layout->addWidget(Edit2, 2, 1);
    layout->addWidget(lblPort, 3, 0);
    layout->addWidget(edtPort, 3, 1);
    layout->addLayout(ButtonRow(btnOk, btnCancel), 4, 0, 1, 2);

    Edit2->installEventFilter(this);
    connect(btnOk, &QPushButton::clicked, this, &TEquipmentDialog::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TEquipmentDialog::btnCancelClick);
    connect(SpeedButton1, &QToolButton::clicked, this, &TEquipmentDialog::SpeedButton1Click);
    // Only the operator's choice runs the change handler, never a choice made in code.
    connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
    // Enter in the name or address edit confirms in the add dialog, which passes true, but cancels
    // in the edit dialog, which passes false. The port edit has no such connection.
    const auto enter = acceptOnEnter ? &TEquipmentDialog::btnOkClick : &TEquipmentDialog::btnCancelClick;
    connect(Edit1, &QLineEdit::returnPressed, this, enter);
    connect(Edit2, &QLineEdit::returnPressed, this, enter);

    FormCreate();
}

void TEquipmentDialog::FormCreate()
{
    struct Entry {
        QString name;
        int code;
    };
    std::vector<Entry> entries;
    for (int i = 0; i < GetDevCount(); ++i)
        entries.push_back({QtText(GetDevName(i)), GetDevType(i)});
    // Sorting makes a row differ from the device table's index, so each item carries its type code
    // as data and the code is looked up by that. The stable sort keeps table order for names that
    // differ only in case.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return QString::compare(a.name, b.name, Qt::CaseInsensitive) < 0;
    });
    ComboBox1->clear();
    for (const Entry& e : entries)
        ComboBox1->addItem(e.name, e.code);

    lblDev_Type->setText(QtText(Msg(MsgId::EquipmentType)));
    lblDev_Name->setText(QtText(Msg(MsgId::EquipmentName)));
    lblIpAddr->setText(QtText(Msg(MsgId::IpAddress)));
    btnCancel->setText(QtText(Msg(MsgId::Cancel)));
    btnOk->setText(QtText(Msg(MsgId::Ok)));
    setWindowTitle(caption_);
}

// An empty list or no chosen row gives -1, which btnOkClick and Entry both refuse.
int TEquipmentDialog::SelectedType() const
{
    const QVariant data = ComboBox1->currentData();
    return data.isValid() ? data.toInt() : -1;
}

int TEquipmentDialog::IndexOfType(int typeCode) const { return ComboBox1->findData(typeCode); }

// btnOkClick disables the name edit just before it accepts, and that state is the record of
// success. Cancelling leaves the edit enabled, so Entry gives nullopt. Without the
// setEnabled(true) in Prepare, a cancel after an earlier OK would still count as accepted.
bool TEquipmentDialog::Accepted() const { return !Edit1->isEnabled(); }

std::optional<EquipmentEntry> TEquipmentDialog::Entry() const
{
    const auto port = ParsePortText(edtPort->text().toStdString());
    if (!Accepted() || SelectedType() < 0 || !port)
        return std::nullopt;
    EquipmentEntry entry;
    entry.kind = static_cast<std::uint8_t>(SelectedType());
    entry.name = CutUtf8(Edit1->text().toStdString(), DevNodeRecord::kMaxName);
    entry.ip = Edit2->text().toStdString();
    entry.port = *port;
    entry.typeText = ComboBox1->currentText();
    return entry;
}

void TEquipmentDialog::btnOkClick()
{
    if (Edit1->text().isEmpty() || Edit2->text().isEmpty() || SelectedType() < 0) {
        ShowMessage(CatalogText(MsgId::PleaseInputValue), this);
        return;
    }
    if (!CheckAddress())
        return;
    // The record must never get a port it cannot hold.
    if (!ParsePortText(edtPort->text().toStdString())) {
        ShowMessage(CatalogText(MsgId::PortRange), this);
        return;
    }
    Edit1->setEnabled(false);
    accept();
}

// May rewrite the address edit, so Entry must read the field only after this has run. An SMC
// address that parses is replaced by its stored form, cut to the record's limit; one that does not
// is either refused or, when SmcFallsBackToIpv4 allows it, checked as IPv4 like the other types.
bool TEquipmentDialog::CheckAddress()
{
    const std::string address = Edit2->text().toStdString();
    if (SelectedType() == kSmcDeviceType) {
        if (ParseSmcAddress(address)) {
            Edit2->setText(QtText(StoredSmcAddress(address, DevNodeRecord::kMaxIp)));
            return true;
        }
        if (!SmcFallsBackToIpv4()) {
            ShowMessage(CatalogText(MsgId::SmcAddressRange), this);
            return false;
        }
    }
    const Ipv4TextCheck check = CheckIpv4Text(address);
    // Written back before the error is looked at, so after a refusal the operator sees the reduced
    // text that the message is about.
    if (check.reduced)
        Edit2->setText(QtText(*check.reduced));
    if (check.error != Ipv4TextError::None) {
        ShowMessage(QtText(Ipv4ErrorMessage(check.error)), this);
        return false;
    }
    return true;
}

void TEquipmentDialog::btnCancelClick() { reject(); }

void TEquipmentDialog::SpeedButton1Click()
{
    const auto port = ParsePortText(edtPort->text().toStdString());
    if (!port)
        return;
    const int type = GetDeviceType(Edit2->text().toStdString(), *port);
    // Zero means no type was found, and the operator's choice stays. The same holds below when the
    // mapped type is not in the list.
    if (type == 0)
        return;
    const int index = IndexOfType(MapIdentityType(type));
    // A choice made in code does not emit activated, so ComboBox1Change does not run and the port
    // just used for the query is not overwritten by a default.
    if (index >= 0)
        ComboBox1->setCurrentIndex(index);
}

void TEquipmentDialog::SetAddressLabelFor(int typeCode)
{
    lblIpAddr->setText(QtText(Msg(typeCode == kSmcDeviceType ? MsgId::SmcAddress : MsgId::IpAddress)));
}

bool TEquipmentDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true swallows the key before the edit sees it. Only key presses are filtered, so
    // text set by code is not affected.
    if (watched == Edit2 && event->type() == QEvent::KeyPress)
        return DiscardsAddressKey(*static_cast<QKeyEvent*>(event));
    return QDialog::eventFilter(watched, event);
}

// --- TAboutBox1XX ------------------------------------------------------------

TAboutBox1XX::TAboutBox1XX(QWidget* parent)
    : TEquipmentDialog(parent, QStringLiteral("Add Equipment"), true)
{
    setObjectName(QStringLiteral("TAboutBox1XX"));
    Edit1->setMaxLength(kMaxEditChars);
    Edit2->setMaxLength(kMaxEditChars);
}

void TAboutBox1XX::Prepare()
{
    Edit1->setEnabled(true);
    ComboBox1->setCurrentIndex(ComboBox1->count() > 0 ? 0 : -1);
    Edit1->clear();
    Edit2->clear();
    // setCurrentIndex does not trigger the change handler, so it is called by hand to set label
    // and port for the first type. With an empty list the type is -1, which gives the IP label and
    // port 2007.
    ComboBox1Change();
}

void TAboutBox1XX::ComboBox1Change()
{
    constexpr int kEncoderPort = 1000;
    constexpr int kDefaultPort = 2007;
    const int type = SelectedType();
    const bool smc = type == kSmcDeviceType;
    SetAddressLabelFor(type);
    if (AddressCaptionChanged)
        AddressCaptionChanged(lblIpAddr->text());
    // An SMC unit's port cannot be edited, yet the field is still filled below, because btnOkClick
    // and Entry parse it for every type.
    edtPort->setEnabled(!smc);
    // Each choice of type replaces whatever port was typed: types 1 and 9 get 1000, the others
    // 2007.
    edtPort->setText(QString::number(type == 1 || type == 9 ? kEncoderPort : kDefaultPort));
}

// --- TAboutBox2 --------------------------------------------------------------

TAboutBox2::TAboutBox2(QWidget* parent) : TEquipmentDialog(parent, QStringLiteral("Edit Equipment"), false)
{
    setObjectName(QStringLiteral("TAboutBox2"));
}

void TAboutBox2::Prepare(const QString& name, int kind, const QString& address, int port)
{
    Edit1->setEnabled(true);
    Edit1->setText(name);
    ComboBox1->setEnabled(true);
    const int index = IndexOfType(kind);
    // A kind missing from the list shows the first row instead; an empty list gives -1, and OK is
    // then refused.
    ComboBox1->setCurrentIndex(index >= 0 ? index : (ComboBox1->count() > 0 ? 0 : -1));
    Edit2->setText(address.trimmed());
    edtPort->setText(QString::number(port));
    SetAddressLabelFor(kind);
}

// Unlike the add dialog, this leaves the port alone, so the unit keeps its own port when its type
// is changed.
void TAboutBox2::ComboBox1Change() { SetAddressLabelFor(SelectedType()); }

// --- the tree commands --------------------------------------------------------

std::optional<std::string> AskFreqPointName(TAboutBox& dialog)
{
    if (RunModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    // The edit limits characters while the record limits the UTF-8 text, where one letter may take
    // several bytes, so a name that fits the edit can still need cutting.
    return CutUtf8(dialog.edtFreqPoint->text().toStdString(), DevNodeRecord::kMaxName);
}

std::optional<std::string> AskFreqPointRename(TAboutBox& dialog, const std::string& current)
{
    SetEditTextWithin(dialog.edtFreqPoint, QtText(current), TAboutBox::kMaxNameChars);
    std::optional<std::string> name = AskFreqPointName(dialog);
    // The name has been copied out by now, so clearing loses nothing. Text and length limit are
    // reset because the dialog object outlives this call and may next be used to add a new point.
    dialog.edtFreqPoint->clear();
    dialog.edtFreqPoint->setMaxLength(TAboutBox::kMaxNameChars);
    return name;
}

std::optional<EquipmentEntry> AskNewEquipment(TAboutBox1XX& dialog)
{
    dialog.Prepare();
    // The modal result is not needed: Entry checks the acceptance mark itself and gives nullopt
    // after a cancel.
    RunModal(dialog);
    return dialog.Entry();
}

std::optional<EquipmentEntry> AskEquipmentEdit(TAboutBox2& dialog, const std::string& name, int kind,
                                               const QString& address, int port)
{
    dialog.Prepare(QtText(name), kind, address, port);
    RunModal(dialog);
    return dialog.Entry();
}

}  // namespace vek
