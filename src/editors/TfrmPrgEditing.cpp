/*
 * Shows one program record in a modal form and turns the edited texts back into the record after
 * OK. EditProgram runs the whole pass: it constructs the dialog, calls Fill, waits for the
 * operator and calls ReadBack. Fill and ReadBack both take their stream count from StreamsOf,
 * which keeps them inside the record's arrays. ReadBack builds its result in a copy and assigns it
 * as the last step.
 */
#include "editors/TfrmPrgEditing.h"

#include "platform/NameField.h"
#include "core/MessageCatalog.h"
#include "core/StreamTypeNames.h"
#include "platform/CatalogText.h"
#include "platform/Convert.h"
#include "platform/DialogGate.h"
#include "widgets/NamedWidgets.h"
#include "widgets/ProgramInfo.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace vek {

namespace {


// A hexadecimal text without prefix that must fit 16 bits; empty is no number.
std::uint16_t Hex16(const QString& text)
{
    // "1FFF" gives 8191. "12345" is above 0xFFFF and is refused instead of losing its top digit in
    // the cast below.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        ThrowNotInteger("0x");
    // Unsigned, so a negative result becomes a large number and fails the same range check.
    const auto value = static_cast<std::uint32_t>(HexTextToInt(trimmed));
    if (value > 0xFFFF)
        ThrowNotInteger("0x" + trimmed);
    return static_cast<std::uint16_t>(value);
}

// The count comes from the record and may exceed its arrays; the smaller of the two bounds every
// loop over streamTypes and streamPids.
int StreamsOf(const ProgramRecord& record)
{
    return std::min<int>(record.streamCount, static_cast<int>(kMaxStreams));
}

}  // namespace

TfrmPrgEditing::TfrmPrgEditing(QWidget* parent) : QDialog(parent)
{
    setObjectName("frmPrgEditing");
    Label4 = NamedLabel(this, "Label4", "PCR_PID:0x");
    edtPcr_Pid = NamedEdit(this, "edtPcr_Pid", 4);
    Label3 = NamedLabel(this, "Label3", "PMT_PID:0x");
    edtPmtPid = NamedEdit(this, "edtPmtPid", 4);
    lblPrgName = NamedLabel(this, "lblPrgName");
    edtPrgName = NamedEdit(this, "edtPrgName", static_cast<int>(kMaxNameChars));
    lblPrgNum = NamedLabel(this, "lblPrgNum");
    edtPrgNum = NamedEdit(this, "edtPrgNum");
    sgPids = new QTableWidget(0, 2, this);
    sgPids->setObjectName("sgPids");
    sgPids->horizontalHeader()->hide();
    sgPids->verticalHeader()->hide();
    Edit13 = NamedEdit(this, "Edit13");
    Edit14 = NamedEdit(this, "Edit14");
    OKBtn = new QPushButton("OK", this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");

    auto* fields = new QFormLayout;
    fields->addRow(Label4, edtPcr_Pid);
    fields->addRow(Label3, edtPmtPid);
    fields->addRow(lblPrgName, edtPrgName);
    fields->addRow(lblPrgNum, edtPrgNum);
    fields->addRow(NamedLabel(this, "Label13", "ECM1 PID:0x"), Edit13);
    fields->addRow(NamedLabel(this, "Label14", "ECM2 PID:0x"), Edit14);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(sgPids);
    layout->addLayout(buttons);

    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Comes last because it sets texts on labels created above.
    FormCreate();
}

void TfrmPrgEditing::FormCreate()
{
    setWindowTitle(CatalogText(MsgId::EditProgramInfo));
    lblPrgName->setText(CatalogText(MsgId::ProgramName));
    lblPrgNum->setText(CatalogText(MsgId::ProgramNum));
}

// The texts are hexadecimal without a prefix, the form Hex16 reads back; the "0x" stands in the
// labels.
void TfrmPrgEditing::Fill(const ProgramRecord& record)
{
    edtPcr_Pid->setText(HexText(record.pcrPid));
    edtPmtPid->setText(HexText(record.pmtPid));
    edtPrgNum->setText(HexText(record.programNumber & 0xFFFF));
    // A listed name is DVB text: one in another table shows its characters.
    edtPrgName->setText(DvbFieldShown(record.name, kMaxNameChars));
    const int streams = StreamsOf(record);
    sgPids->setColumnCount(2);
    // Also drops rows left from a longer record, so that row i is stream i in ReadBack.
    sgPids->setRowCount(streams);
    for (int i = 0; i < streams; ++i) {
        sgPids->setItem(i, 0, new QTableWidgetItem(QString::fromStdString(StreamKindLabel(record.streamTypes[i]))));
        sgPids->setItem(i, 1, new QTableWidgetItem(HexText(record.streamPids[i])));
    }
}

void TfrmPrgEditing::ReadBack(ProgramRecord& record) const
{
    // Gets the record as it came, with listedBeyond not yet reset.
    RefuseWhatTheRecordCannotHold(record, edtPrgName->text());
    // Hex16 may throw at any of the fields below; until the assignment at the end only this copy
    // has changed.
    ProgramRecord r = record;
    r.listedBeyond = 0;  // the name typed in place of a cut one is whole
    r.pcrPid = Hex16(edtPcr_Pid->text());
    r.pmtPid = Hex16(edtPmtPid->text());
    r.programNumber = Hex16(edtPrgNum->text());
    // The name goes back as read while unchanged, else as typed in its table.
    SetDvbField(r.name, sizeof r.name, edtPrgName->text(), CatalogText(MsgId::ProgramName), kMaxNameChars);
    // The smaller count keeps the loop inside both the grid and the record; streams past it keep
    // their PIDs.
    const int streams = std::min(StreamsOf(r), sgPids->rowCount());
    for (int i = 0; i < streams; ++i) {
        const QTableWidgetItem* cell = sgPids->item(i, 1);
        // A missing cell counts as empty text, which Hex16 refuses; it does not become PID 0.
        r.streamPids[i] = Hex16(cell ? cell->text() : QString());
    }
    record = r;
}

// On Cancel the record is not touched. A ConvertError from ReadBack is not caught here and passes
// to the caller.
bool TfrmPrgEditing::EditProgram(ProgramRecord& record, QWidget* parent)
{
    TfrmPrgEditing dialog(parent);
    dialog.Fill(record);
    if (RunModal(dialog) != QDialog::Accepted)
        return false;
    dialog.ReadBack(record);
    return true;
}

}  // namespace vek
