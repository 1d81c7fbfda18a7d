/*
 * The program-wide AC table lives here together with a note of the unit it was read from, and a
 * modal dialog edits such a table. While the dialog is open its list is the working copy: SetRows
 * fills it, the buttons change its items, and Rows rebuilds the vector that EditTable copies back.
 * Each item carries the label's raw bytes beside the text shown, so a label nobody edits survives
 * the round trip. Add and Edit pass one row through TAboutBox11, and only Confirm sets the flag
 * that EditTable returns.
 */
#include "widgets/dialogs/TAboutBox10.h"

#include "core/AtomicFile.h"
#include "platform/CatalogText.h"
#include "platform/DialogGate.h"
#include "platform/NameField.h"
#include "widgets/dialogs/DialogParts.h"
#include "widgets/dialogs/TAboutBox11.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vek {
namespace {

// Far more than any table; a larger file is not an AC table.
constexpr std::size_t kAcFileMaxSize = 1 << 22;
// A record's label length is one byte.
constexpr std::size_t kAcLabelMaxBytes = 255;
// Where an item keeps its label's bytes.
constexpr int kLabelBytesRole = Qt::UserRole;

void AcTableMessage(QWidget* parent, const QString& text, QMessageBox::Icon icon)
{
    ShowMessageBox({.title = {}, .text = text, .icon = icon}, parent);
}

}  // namespace

std::vector<AcRow>& SharedAcTable()
{
    static std::vector<AcRow> table;
    return table;
}

std::optional<AcTableSource>& SharedAcTableReadFrom()
{
    static std::optional<AcTableSource> from;
    return from;
}

bool& SharedAcTableWhole()
{
    // Starts true, before any read has set it. ClearSharedAcTable leaves this flag as it is.
    static bool whole = true;
    return whole;
}

void ClearSharedAcTable()
{
    // Rows and origin are dropped together; with the origin left behind, SharedAcTableIsFrom could
    // still vouch for an emptied table.
    SharedAcTable().clear();
    SharedAcTableReadFrom().reset();
}

bool SharedAcTableIsFrom(const std::optional<AcTableSource>& viewMark, const std::string& ip, int port)
{
    // The first test guards the dereference and keeps two empty marks from counting as a match. If
    // one view read unit A and another view then read unit B, the first view's mark still names A
    // while the shared one names B, so the answer is false.
    return viewMark && *viewMark == AcTableSource(ip, port) && SharedAcTableReadFrom() == viewMark;
}

TAboutBox10::TAboutBox10(QWidget* parent) : QDialog(parent)
{
    setObjectName("AboutBox10");
    setWindowTitle("AC Table");
    ListView1 = NewReportList(this, "ListView1", 3);
    ListView1->setHeaderLabels({"Number", "AC Index", "Acess Criteria Data"});
    ListView1->setColumnWidth(0, 70);
    ListView1->setColumnWidth(1, 150);
    ListView1->setColumnWidth(2, 200);
    btnConfirm = NewNamedButton(this, "btnConfirm", "Confirm");
    btnCancel = NewNamedButton(this, "btnCancel", "Cancel");
    btnAdd = NewNamedButton(this, "btnAdd", "Add");
    btnEdit = NewNamedButton(this, "btnEdit", "Edit");
    btnDelete = NewNamedButton(this, "btnDelete", "Delete");
    btnOpen = NewNamedButton(this, "btnOpen", "Open");
    btnSave = NewNamedButton(this, "btnSave", "Save");

    auto* side = new QVBoxLayout;
    for (QPushButton* b : {btnAdd, btnEdit, btnDelete, btnOpen, btnSave})
        side->addWidget(b);
    side->addStretch();
    auto* body = new QHBoxLayout;
    body->addWidget(ListView1, 1);
    body->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addLayout(ButtonRow({btnConfirm, btnCancel}));

    connect(btnAdd, &QPushButton::clicked, this, &TAboutBox10::btnAddClick);
    connect(btnEdit, &QPushButton::clicked, this, &TAboutBox10::btnEditClick);
    connect(btnDelete, &QPushButton::clicked, this, &TAboutBox10::btnDeleteClick);
    connect(btnOpen, &QPushButton::clicked, this, &TAboutBox10::btnOpenClick);
    connect(btnSave, &QPushButton::clicked, this, &TAboutBox10::btnSaveClick);
    connect(btnConfirm, &QPushButton::clicked, this, &TAboutBox10::btnConfirmClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(560, 360);
}

bool TAboutBox10::EditTable(std::vector<AcRow>& table, QWidget* parent)
{
    TAboutBox10 dialog(parent);
    dialog.SetRows(table);
    RunModal(dialog);
    // Runs after Cancel as well, so the edits stay in the table; only confirmed_ tells the two
    // ways of closing apart.
    table = dialog.Rows();
    return dialog.Confirmed();
}

void TAboutBox10::SetRows(const std::vector<AcRow>& rows)
{
    // Clearing deletes the items, so no item pointer may be kept across this call.
    ListView1->clear();
    for (const AcRow& row : rows)
        AppendRow(row);
}

std::vector<AcRow> TAboutBox10::Rows() const
{
    std::vector<AcRow> rows;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        rows.push_back(RowOf(*ListView1->topLevelItem(i)));
    return rows;
}

void TAboutBox10::ShowRow(QTreeWidgetItem& item, const AcRow& row)
{
    item.setText(0, QString::fromStdString(row.number));
    item.setText(1, CountedLabelShown(row.acIndex));
    // Column 1 holds the label twice, as text for the eye and as bytes for RowOf. Both must be
    // written together: changing only the text would bring the old label back on the next read.
    item.setData(1, kLabelBytesRole, QByteArray(row.acIndex.data(), static_cast<qsizetype>(row.acIndex.size())));
    item.setText(2, QString::fromStdString(row.data));
}

AcRow TAboutBox10::RowOf(const QTreeWidgetItem& item)
{
    // The label is taken from the stored bytes, never from the text shown, which is only a
    // rendering of them.
    const QByteArray label = item.data(1, kLabelBytesRole).toByteArray();
    return {item.text(0).toStdString(), label.toStdString(), item.text(2).toStdString()};
}

void TAboutBox10::AppendRow(const AcRow& row)
{
    auto* item = new QTreeWidgetItem;
    ShowRow(*item, row);
    // The list takes ownership of the item here.
    ListView1->addTopLevelItem(item);
}

bool TAboutBox10::RunEditor(AcRow& row)
{
    TAboutBox11 editor(this);
    // The editor receives the label in its shown form as UTF-8, because Fill decodes UTF-8. Raw
    // bytes would not survive that: a lone 0xE9, for instance, is not valid UTF-8.
    editor.Fill({row.number, CountedLabelShown(row.acIndex).toStdString(), row.data});
    // Taken from the edit after Fill, so the comparison below is with what the edit really held
    // before the operator typed.
    const QString shownLabel = editor.Edit2->text();
    if (RunModal(editor) != QDialog::Accepted)
        return false;
    AcRow edited = editor.Row();
    edited.number = row.number;
    if (editor.Edit2->text() == shownLabel) {
        // Equal text means the label was left alone, or typed back to the same, and the original
        // bytes are kept instead of encoding the shown form again.
        edited.acIndex = row.acIndex;
    } else {
        // Only a changed label is encoded, and it has to fit the 255 bytes a one-byte length can
        // count.
        const EncodedName label = EncodeRecordName(edited.acIndex, kAcLabelMaxBytes);
        if (!label.ok()) {
            const QString field = QStringLiteral("AC Index");
            const QString why = label.refusal == NameRefusal::Character
                                    ? CatalogFormat(MsgId::FmtAcIndexCharNotHeld, row.number)
                                    : CatalogFormat(MsgId::FmtFieldDoesNotFit, field);
            // The editor has already closed, so a refusal drops the whole entry, data included,
            // and the caller's row keeps its old contents.
            ShowMessage(why, this);
            return false;
        }
        edited.acIndex.assign(label.bytes.begin(), label.bytes.end());
    }
    row = std::move(edited);
    return true;
}

void TAboutBox10::btnAddClick()
{
    // Numbers count from 0, so the new row takes the current count: after rows 0, 1 and 2 it
    // becomes 3.
    AcRow row{std::to_string(ListView1->topLevelItemCount()), {}, {}};
    if (RunEditor(row))
        AppendRow(row);
}

void TAboutBox10::btnEditClick()
{
    const int count = ListView1->topLevelItemCount();
    if (count == 0) {
        AcTableMessage(this, "Data Null", QMessageBox::Warning);
        return;
    }
    QTreeWidgetItem* target = ListView1->currentItem();
    // A tree widget can have a current item that is not selected, so both are tested. Without a
    // selection the last row is edited, index 3 of 4, and made current so the operator sees which
    // one it is.
    if (!target || !target->isSelected()) {
        target = ListView1->topLevelItem(count - 1);
        ListView1->setCurrentItem(target);
        ListView1->setFocus();
    }
    AcRow row = RowOf(*target);
    if (!RunEditor(row))
        return;
    // The item pointer was held across the editor's modal loop, which is valid only while nothing
    // removes items from the list in the meantime.
    ShowRow(*target, row);
}

void TAboutBox10::btnDeleteClick()
{
    const int count = ListView1->topLevelItemCount();
    if (count == 0) {
        AcTableMessage(this, "Data Null", QMessageBox::Information);
        return;
    }
    QTreeWidgetItem* selected = ListView1->currentItem();
    if (!selected || !selected->isSelected()) {
        // With no row selected, Delete empties the whole list without asking.
        ListView1->clear();
        return;
    }
    // Deleting the item also takes it out of the list. The rest are then renumbered by position:
    // removing 1 from 0, 1, 2, 3 leaves 0, 1, 2, and the next Add gets 3 without a clash.
    delete selected;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        ListView1->topLevelItem(i)->setText(0, QString::number(i));
}

void TAboutBox10::btnOpenClick()
{
    const QString path = RunFileDialog({.kind = FileDialogKind::Open, .title = {}, .filter = {}}, this);
    if (path.isEmpty())
        return;
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(path.toStdString(), kAcFileMaxSize, bytes)) {
        AcTableMessage(this, "Open File Error", QMessageBox::Information);
        return;
    }
    // Read whole into a new list: a damaged file leaves the table as it was.
    const AcTableFileRead read = ReadAcTableFile(bytes);
    if (!read.error.empty()) {
        ShowMessage(QString::fromStdString(read.error), this);
        return;
    }
    // The opened rows replace the present ones; they are not appended.
    SetRows(read.rows);
}

void TAboutBox10::btnSaveClick()
{
    if (ListView1->topLevelItemCount() == 0) {
        ShowMessage(CatalogText(MsgId::NoDataToSave), this);
        return;
    }
    const QString path = RunFileDialog({.kind = FileDialogKind::Save, .title = {}, .filter = {}}, this);
    if (path.isEmpty())
        return;
    // Rows supplies the stored label bytes, so an untouched label is saved as it was received.
    const std::vector<std::uint8_t> file = WriteAcTableFile(Rows());
    if (!WriteFileReplacing(path.toStdString(), file.data(), file.size()))
        AcTableMessage(this, "Save File Error", QMessageBox::Information);
}

void TAboutBox10::btnConfirmClick()
{
    const std::vector<AcRow> rows = Rows();
    // An empty table skips the comparison, where back() would be undefined, and can be confirmed.
    if (!rows.empty()) {
        const std::string last = AcSubItemText(rows.back());
        // The bound leaves the last row out of its own comparison: with five rows, 0 to 3 are
        // compared with 4.
        for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
            if (AcSubItemText(rows[i]) != last)
                continue;
            AcTableMessage(this, "AC Data basic property", QMessageBox::Warning);
            ListView1->setFocus();
            // Marks the earlier row that the last one repeats, and the dialog stays open.
            ListView1->setCurrentItem(ListView1->topLevelItem(static_cast<int>(i)));
            return;
        }
    }
    confirmed_ = true;
    accept();
}

}  // namespace vek
