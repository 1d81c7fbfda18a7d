/*
 * Lays out the NIT sheet and connects its buttons to a NitRowList, which does the work on the
 * rows. Add, Edit, Delete and Clear pass straight through to it; Send turns the rows into a table
 * and hands that to SendMuxNit(). Save and Read move the same rows as text through the NIT list
 * file, without the network id and name from the two edits. The list view is shared between this
 * sheet and the NitRowList, so the widgets must exist before that object is made.
 */
#include "pages/MuxNitSheet.h"

#include "core/AtomicFile.h"
#include "core/NitListRecords.h"
#include "platform/CatalogText.h"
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

#include <algorithm>

namespace vek {

namespace {

// The number of texts per record behind the caption. Decoding a file has to use the same count
// that Records() writes.
constexpr int kMuxNitItems = NitRowList::kItems;

// Filters typing only; the range is checked at Send, where MuxNitId refuses a number above 65535.
bool IsMuxNitDigitKey(QChar key) { return (key >= QChar('0') && key <= QChar('9')) || IsEditKey(key); }

}  // namespace

MuxNitSheet::MuxNitSheet(std::function<SelectedNode()> unit, QWidget* parent)
    : QWidget(parent), unit_(std::move(unit))
{
    setObjectName("TabSheet34");
    CheckBox1 = Named(new QCheckBox(QStringLiteral("Replace NIT")), "CheckBox1");
    ListView1 = NewReportList(this, "ListView1", 5);
    ListView1->setHeaderLabels({QStringLiteral("TS_Stream_ID"), QStringLiteral("Org_Net_ID"),
                                QString::fromUtf8("Frequency（MHz）"), QString::fromUtf8("Symbol_Rate（MBound）"),
                                QStringLiteral("QAM Parameters")});
    // These widgets start without a parent. Adding them to the layouts below gives them to the
    // sheet or to the group box, which then owns them.
    Edit313 = NamedEdit(nullptr, "Edit313", 0, QStringLiteral("1"));
    Edit314 = NamedEdit(nullptr, "Edit314", 0, QStringLiteral("DTV"));
    BitBtn10 = NamedButton(nullptr, "BitBtn10", "Add");
    BitBtn84 = NamedButton(nullptr, "BitBtn84", "Edit");
    BitBtn85 = NamedButton(nullptr, "BitBtn85", "Delete");
    BitBtn86 = NamedButton(nullptr, "BitBtn86", "Save");
    BitBtn89 = NamedButton(nullptr, "BitBtn89", "Clear");
    BitBtn87 = NamedButton(nullptr, "BitBtn87", "Read");
    BitBtn88 = NamedButton(nullptr, "BitBtn88", "Send");

    auto* operation = new QGroupBox(QStringLiteral("NIT Operation"), this);
    auto* buttons = new QHBoxLayout(operation);
    // The order of this list is the order on screen, left to right.
    for (QPushButton* b : {BitBtn10, BitBtn84, BitBtn85, BitBtn86, BitBtn89, BitBtn87})
        buttons->addWidget(b);
    auto* ids = new QHBoxLayout;
    ids->addWidget(new QLabel(QStringLiteral("Net_ID")));
    ids->addWidget(Edit313);
    ids->addWidget(new QLabel(QStringLiteral("Descriptor")));
    ids->addWidget(Edit314);
    ids->addStretch(1);
    ids->addWidget(BitBtn88);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CheckBox1);
    layout->addWidget(ListView1, 1);
    layout->addLayout(ids);
    layout->addWidget(operation);

    // Receives plain pointers to the list and the Send button, which stay children of the sheet,
    // so both have to be created before this line.
    rows_ = std::make_unique<NitRowList>(ListView1, BitBtn88,
                                         NitRowMessages{QStringLiteral("Please Complete the Information"),
                                                        QStringLiteral("Please Confirm Program Number.")});
    InstallKeyFilter(Edit313, IsMuxNitDigitKey);
    // Called once by hand because no click has happened yet: the box starts unchecked, so the list
    // and its edit buttons start disabled.
    CheckBox1Click();
    // The list is empty at the start. From here on NitRowList switches this button as rows come
    // and go.
    BitBtn88->setEnabled(false);

    ConnectGuarded(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    ConnectGuarded(BitBtn10, &QPushButton::clicked, this, [this] { BitBtn10Click(); });
    ConnectGuarded(BitBtn84, &QPushButton::clicked, this, [this] { BitBtn84Click(); });
    ConnectGuarded(BitBtn85, &QPushButton::clicked, this, [this] { BitBtn85Click(); });
    ConnectGuarded(BitBtn89, &QPushButton::clicked, this, [this] { BitBtn89Click(); });
    ConnectGuarded(BitBtn88, &QPushButton::clicked, this, [this] { BitBtn88Click(); });
    ConnectGuarded(BitBtn86, &QPushButton::clicked, this, [this] { BitBtn86Click(); });
    ConnectGuarded(BitBtn87, &QPushButton::clicked, this, [this] { BitBtn87Click(); });
}

void MuxNitSheet::Inform(const QString& text)
{
    ShowMessageBox({.text = text, .icon = QMessageBox::Information}, this);
}

// Read and Send are left out of the switch on purpose of their own state: Read stays available,
// and Send depends on the rows and not on the box.
void MuxNitSheet::CheckBox1Click()
{
    const bool on = CheckBox1->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{BitBtn10, BitBtn84, BitBtn85, BitBtn86, BitBtn89, ListView1})
        w->setEnabled(on);
}

MuxNitSheet::~MuxNitSheet() = default;

void MuxNitSheet::BitBtn10Click() { rows_->Add(Edit313->text(), this); }

void MuxNitSheet::BitBtn84Click() { rows_->Edit(this); }

void MuxNitSheet::BitBtn85Click() { rows_->Delete(this); }

void MuxNitSheet::BitBtn89Click() { rows_->Clear(); }

// An empty table means that Table() has already told the operator why, so nothing more is said
// here. The unit is asked for only once the table stands, so the datagram goes to the node
// selected at that moment.
void MuxNitSheet::BitBtn88Click()
{
    if (const auto table = rows_->Table(Edit313->text(), Edit314->text(), this))
        SendMuxNit(*table, {0x47, 0x04}, unit_(), sendMs_, this);
}

void MuxNitSheet::BitBtn86Click()
{
    if (ListView1->topLevelItemCount() == 0) {
        ShowMessage(CatalogText(MsgId::DataNull), this);
        return;
    }
    // Encoded before the dialog opens, so the operator is not asked for a file name for a list the
    // format cannot hold.
    const auto file = EncodeNitListFile(rows_->Records());
    if (!file) {
        Inform(QStringLiteral("The list does not fit the file: at most %1 bytes.").arg(kNitListFileCapacity));
        return;
    }
    const QString path = RunFileDialog({.kind = FileDialogKind::Save, .title = QStringLiteral("Save"),
                                        .filter = QStringLiteral("bin (*.bin)"), .defaultSuffix = "bin"},
                                       this);
    // An empty path means the dialog was cancelled, which ends the save without a message.
    if (path.isEmpty())
        return;
    if (!WriteFileReplacing(path.toStdString(), file->data(), file->size()))
        Inform(QStringLiteral("To Save File  Failed."));
}

// Replaces the list and does not merge: Append() adds behind existing rows, so the view is emptied
// first. That happens only after a path was chosen, and a cancelled dialog leaves the rows as they
// were.
void MuxNitSheet::BitBtn87Click()
{
    const QString path =
        RunFileDialog({.kind = FileDialogKind::Open, .title = QStringLiteral("Open"), .filter = QStringLiteral("bin (*.bin)")}, this);
    if (path.isEmpty())
        return;
    ListView1->clear();
    std::vector<std::uint8_t> file;
    if (!ReadWholeFile(path.toStdString(), kNitListFileSize, file)) {
        Inform(QStringLiteral("To Open File  Failed."));
        return;
    }
    // The file is decoded completely before the first row is added, so a file that is refused adds
    // none of its rows.
    const auto rows = DecodeNitListFile(file, kMuxNitItems);
    if (!rows) {
        Inform(QStringLiteral("To Open File  Failed."));
        return;
    }
    rows_->Append(*rows);
}

}  // namespace vek
