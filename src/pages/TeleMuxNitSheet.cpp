/*
 * Edits a network information table as a row list plus a few texts, sends it to the selected unit
 * and keeps it in a file. The rows live in rows_, which works on ListView8; the texts and the
 * private descriptor are read from the edits only when Send or Save needs them. Send collects the
 * table, adds the descriptor if it is switched on and hands both over as one. Save and Read pass
 * through a TeleNitList, the form the file functions encode and decode. The two check boxes lock
 * parts of the sheet, and code that sets a box must call its click handler itself.
 */
#include "pages/TeleMuxNitSheet.h"

#include "core/AtomicFile.h"
#include "core/TeleNitListFile.h"
#include "platform/CatalogText.h"
#include "platform/Convert.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "widgets/EditHelpers.h"
#include "widgets/EditKeys.h"
#include "widgets/NamedWidgets.h"
#include "widgets/dialogs/DialogParts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vek {

namespace {

// Two hexadecimal characters are exactly one byte, the descriptor's tag.
constexpr int kTeleNitTagChars = 2;
// 128 characters give at most 64 data bytes.
constexpr int kTeleNitDataChars = 128;

bool IsTeleNitDigitKey(QChar key) { return (key >= QChar('0') && key <= QChar('9')) || IsEditKey(key); }

bool IsTeleNitHexKey(QChar key)
{
    // A character outside Latin-1 becomes 0 here and so matches none of the ranges.
    const char c = key.toLatin1();
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f') || IsEditKey(key);
}

void TeleNitInform(const QString& text, QWidget* parent)
{
    ShowMessageBox({.text = text, .icon = QMessageBox::Information}, parent);
}

// The value of a hexadecimal text of the private descriptor; the conversion
// error for anything else.
std::uint8_t TeleNitHexByte(const QString& text)
{
    bool ok = false;
    // A failed conversion also returns 0, so only ok tells a bad text from "00".
    const uint value = text.toUInt(&ok, 16);
    if (!ok || value > 0xFF)
        ThrowNotInteger("0x" + text);
    return static_cast<std::uint8_t>(value);
}

}  // namespace

TeleMuxNitSheet::TeleMuxNitSheet(std::function<SelectedNode()> unit, QWidget* parent)
    : QWidget(parent), unit_(std::move(unit))
{
    // The default id and name are repeated in Reset; change them in both places.
    Edit119 = NamedEdit(nullptr, "Edit119", 0, QStringLiteral("1"));
    Edit120 = NamedEdit(nullptr, "Edit120", 0, QStringLiteral("DTV"));
    CheckBox10 = Named(new QCheckBox(QStringLiteral("Add private description     ")), "CheckBox10");
    GroupBox58 = Named(new QGroupBox, "GroupBox58");
    Edit122 = NamedEdit(nullptr, "Edit122", kTeleNitTagChars);
    Edit121 = NamedEdit(nullptr, "Edit121", kTeleNitDataChars);
    CheckBox9 = Named(new QCheckBox(QStringLiteral("Replace NIT")), "CheckBox9");
    ListView8 = NewReportList(this, "ListView8", 5);
    ListView8->setHeaderLabels({QStringLiteral("TS_ID"), QStringLiteral("Org_Net_ID"),
                                QString::fromUtf8("Frequency（MHz）"), QString::fromUtf8("Symbol_Rate（MBound）"),
                                QStringLiteral("QAM Mode")});
    BitBtn69 = NamedButton(nullptr, "BitBtn69", "Add");
    BitBtn70 = NamedButton(nullptr, "BitBtn70", "Edit");
    BitBtn71 = NamedButton(nullptr, "BitBtn71", "Delete");
    BitBtn72 = NamedButton(nullptr, "BitBtn72", "Save");
    BitBtn73 = NamedButton(nullptr, "BitBtn73", "Read");
    BitBtn74 = NamedButton(nullptr, "BitBtn74", "Clear");
    BitBtn68 = NamedButton(nullptr, "BitBtn68", "Send");

    auto* privateGrid = new QGridLayout(GroupBox58);
    privateGrid->addWidget(new QLabel(QStringLiteral("description_tag 0x       ")), 0, 0);
    privateGrid->addWidget(Edit122, 0, 1);
    privateGrid->addWidget(new QLabel(QStringLiteral("description_data 0x       ")), 1, 0);
    privateGrid->addWidget(Edit121, 1, 1);
    auto* ids = new QHBoxLayout;
    ids->addWidget(new QLabel(QStringLiteral("Net_ID  ")));
    ids->addWidget(Edit119);
    ids->addWidget(new QLabel(QStringLiteral("Descriptor   ")));
    ids->addWidget(Edit120);
    ids->addStretch(1);
    ids->addWidget(BitBtn68);
    auto* operation = new QGroupBox(QStringLiteral("NIT Operation"), this);
    auto* buttons = new QHBoxLayout(operation);
    for (QPushButton* b : {BitBtn69, BitBtn70, BitBtn71, BitBtn72, BitBtn73, BitBtn74})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(ids);
    layout->addWidget(CheckBox10);
    layout->addWidget(GroupBox58);
    layout->addWidget(CheckBox9);
    layout->addWidget(ListView8, 1);
    layout->addWidget(operation);

    // Needs the list and the Send button, so it comes after both are created, and before the
    // handlers below, which use rows_ without a test.
    rows_ = std::make_unique<NitRowList>(ListView8, BitBtn68,
                                         NitRowMessages{QStringLiteral("Please Input value"),
                                                        QStringLiteral("Please Selected Program Number")});
    InstallKeyFilter(Edit119, IsTeleNitDigitKey);
    // PrivateTextRefusal looks at the length only, so this filter is what holds typed keys to
    // hexadecimal; any other text that gets in meets TeleNitHexByte at Send.
    InstallKeyFilter(Edit121, IsTeleNitHexKey);
    InstallKeyFilter(Edit122, IsTeleNitHexKey);
    for (QLineEdit* edit : {Edit121, Edit122})
        ConnectExit(edit, [this, edit] {
            const QString refusal = PrivateTextRefusal(edit->text());
            // Taking the focus back makes the other edit leave: it waits its turn.
            if (refusal.isEmpty() || refusingExit_)
                return;
            // Raised before the message and lowered after setFocus, since both move the focus and
            // could set off another exit check in between.
            refusingExit_ = true;
            ShowMessage(refusal, this);
            edit->setFocus();
            refusingExit_ = false;
        });
    // Both boxes start unchecked, so these calls lock the list with its buttons and the private
    // descriptor's group.
    CheckBox9Click();
    CheckBox10Click();
    // CheckBox9Click leaves Send alone, so its starting state is set here. The sheet itself does
    // not enable it again; rows_ was handed the button.
    BitBtn68->setEnabled(false);

    // The clicked signal comes from the user and not from setChecked, which is why Reset and
    // BitBtn73Click call the handlers after setting a box.
    ConnectGuarded(CheckBox9, &QCheckBox::clicked, this, [this] { CheckBox9Click(); });
    ConnectGuarded(CheckBox10, &QCheckBox::clicked, this, [this] { CheckBox10Click(); });
    ConnectGuarded(BitBtn69, &QPushButton::clicked, this, [this] { BitBtn69Click(); });
    ConnectGuarded(BitBtn70, &QPushButton::clicked, this, [this] { BitBtn70Click(); });
    ConnectGuarded(BitBtn71, &QPushButton::clicked, this, [this] { BitBtn71Click(); });
    ConnectGuarded(BitBtn74, &QPushButton::clicked, this, [this] { BitBtn74Click(); });
    ConnectGuarded(BitBtn72, &QPushButton::clicked, this, [this] { BitBtn72Click(); });
    ConnectGuarded(BitBtn73, &QPushButton::clicked, this, [this] { BitBtn73Click(); });
    ConnectGuarded(BitBtn68, &QPushButton::clicked, this, [this] { BitBtn68Click(); });
}

TeleMuxNitSheet::~TeleMuxNitSheet() = default;

// The private descriptor's box and its two texts are left as they are.
void TeleMuxNitSheet::Reset()
{
    Edit119->setText(QStringLiteral("1"));
    Edit120->setText(QStringLiteral("DTV"));
    CheckBox9->setChecked(false);
    // setChecked gives no clicked signal, so the lock has to be applied by hand.
    CheckBox9Click();
    rows_->Clear();
}

void TeleMuxNitSheet::CheckBox9Click()
{
    // Read and Send are not in this group: a file can be read in while the list is locked. The
    // list type is spelled out because buttons and a tree widget have no common type to deduce.
    const bool on = CheckBox9->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{BitBtn69, BitBtn70, BitBtn71, BitBtn72, BitBtn74, ListView8})
        w->setEnabled(on);
}

void TeleMuxNitSheet::CheckBox10Click() { GroupBox58->setEnabled(CheckBox10->isChecked()); }

void TeleMuxNitSheet::BitBtn69Click() { rows_->Add(Edit119->text(), this); }

void TeleMuxNitSheet::BitBtn70Click() { rows_->Edit(this); }

void TeleMuxNitSheet::BitBtn71Click() { rows_->Delete(this); }

void TeleMuxNitSheet::BitBtn74Click() { rows_->Clear(); }

// Shared by the exit check and by Send. It tests only that the text is there and splits into whole
// bytes: "ABC" is refused, "0ABC" passes.
QString TeleMuxNitSheet::PrivateTextRefusal(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("Please Input Value");
    if (text.size() % 2 != 0)
        return QStringLiteral("Parameter can not be odd number");
    return {};
}

// True means Send may go on, which includes the switched-off case, where the table is left as it
// came.
bool TeleMuxNitSheet::AddPrivateDescriptor(NitListTable& table)
{
    if (!CheckBox10->isChecked())
        return true;
    // Checked again here because an edit the user never entered has not been through the exit
    // check.
    for (QLineEdit* edit : {Edit122, Edit121}) {
        const QString refusal = PrivateTextRefusal(edit->text());
        if (!refusal.isEmpty()) {
            ShowMessage(refusal, this);
            return false;
        }
    }
    // Built apart and moved into the table last, so a conversion error thrown on the way leaves no
    // half-filled descriptor there.
    NitPrivateDescriptor descriptor;
    descriptor.tag = TeleNitHexByte(Edit122->text());
    const QString data = Edit121->text();
    // Takes the text in pairs: "0A1BFF" gives 0A, 1B, FF. The length is even by now, so no
    // character is left over.
    for (int i = 0; i + 1 < data.size(); i += 2)
        descriptor.data.push_back(TeleNitHexByte(data.mid(i, 2)));
    table.privateDescriptor = std::move(descriptor);
    return true;
}

// Nothing is sent unless the rows give a table and the descriptor passes. The unit is asked for at
// this moment, so the table goes to the one selected now and not to the one selected when the
// sheet was built.
void TeleMuxNitSheet::BitBtn68Click()
{
    auto table = rows_->Table(Edit119->text(), Edit120->text(), this);
    if (!table || !AddPrivateDescriptor(*table))
        return;
    SendMuxNit(std::move(*table), {0x47, 0x43, 0x04}, unit_(), sendMs_, this);
}

// An empty list is not saved, and no message says so.
void TeleMuxNitSheet::BitBtn72Click()
{
    if (ListView8->topLevelItemCount() == 0)
        return;
    TeleNitList list;
    list.rows = rows_->Records();
    list.networkId = Edit119->text().toStdString();
    list.name = Edit120->text().toStdString();
    // The tag and data are stored even when the box is off, so they come back with the file and
    // can be switched on later.
    list.privateOn = CheckBox10->isChecked();
    list.privateData = Edit121->text().toStdString();
    list.privateTag = Edit122->text().toStdString();
    // Refused whole rather than cut: a cut list or text would read back as another NIT.
    const auto file = EncodeTeleNitListFile(list);
    if (!file) {
        TeleNitInform(QStringLiteral("The list does not fit the file: at most %1 bytes of rows and %2 characters "
                                     "in each text.")
                          .arg(kTeleNitListCapacity - 1)
                          .arg(kTeleNitTextMax),
                      this);
        return;
    }
    // Asked only after the encoding has succeeded, so nobody picks a file name for a list that
    // cannot be saved.
    const QString path = RunFileDialog({.kind = FileDialogKind::Save, .title = QStringLiteral("SaveFile"),
                                        .filter = QStringLiteral("bin (*.bin)"), .defaultSuffix = "bin"},
                                       this);
    if (path.isEmpty())
        return;
    if (!WriteFileReplacing(path.toStdString(), file->data(), file->size()))
        TeleNitInform(QStringLiteral("The open file failed "), this);
}

// Replaces the sheet's contents in steps. A cancelled dialog changes nothing; once a file is
// chosen the old rows go first, so a file that cannot be read or decoded leaves an empty list
// beside the old texts.
void TeleMuxNitSheet::BitBtn73Click()
{
    const QString path = RunFileDialog(
        {.kind = FileDialogKind::Open, .title = QStringLiteral("OpenFile"), .filter = QStringLiteral("*.bin (*.bin)")},
        this);
    if (path.isEmpty())
        return;
    rows_->Clear();
    std::vector<std::uint8_t> file;
    if (!ReadWholeFile(path.toStdString(), kTeleNitListFileSize, file)) {
        TeleNitInform(QStringLiteral("The open file failed"), this);
        return;
    }
    // A damaged file changes none of the texts either.
    const auto list = DecodeTeleNitListFile(file, NitRowList::kItems);
    if (!list) {
        ShowMessage(CatalogText(MsgId::OpenFileTypeWrong), this);
        return;
    }
    Edit119->setText(QString::fromStdString(list->networkId));
    Edit120->setText(QString::fromStdString(list->name));
    // The limits are the same ones the constructor gave these two edits.
    SetEditTextWithin(Edit121, QString::fromStdString(list->privateData), kTeleNitDataChars);
    SetEditTextWithin(Edit122, QString::fromStdString(list->privateTag), kTeleNitTagChars);
    CheckBox10->setChecked(list->privateOn);
    // Brings the group in line with the box just set. CheckBox9 is not stored, so the list stays
    // locked or open as it was.
    CheckBox10Click();
    rows_->Append(list->rows);
}

}  // namespace vek
