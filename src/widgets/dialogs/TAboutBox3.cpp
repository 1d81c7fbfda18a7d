/*
 * The PIDs and names of one program are edited as text. SetTexts fills the edits, OK checks and
 * pads the PMT and PCR PIDs, and Texts collects all the fields, including audio PIDs hidden in the
 * short view. Edit wraps these steps for a caller and changes its program only after acceptance. A
 * key filter limits typing in the number and PID edits to hexadecimal digits and edit keys, while
 * values set by code bypass it.
 */
#include "widgets/dialogs/TAboutBox3.h"

#include "core/MessageCatalog.h"
#include "platform/CatalogText.h"
#include "platform/Convert.h"
#include "platform/DialogGate.h"
#include "widgets/EditHelpers.h"
#include "widgets/EditKeys.h"
#include "widgets/dialogs/DialogParts.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vek {

namespace {

bool IsHexEditKey(QChar key)
{
    // Edit keys are let through first, since the digit ranges below would refuse them.
    if (IsEditKey(key))
        return true;
    const char16_t c = key.unicode();
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// Shows the PID as four digits when it is neither empty nor zero; otherwise
// tells the operator and returns false.
bool CheckPid(QLineEdit* edit, const QString& emptyMessage, const QString& zeroMessage, QWidget* parent)
{
    const QString text = edit->text().trimmed();
    // Tested before the conversion, so an empty field gets its own message.
    if (text.isEmpty()) {
        ShowMessage(emptyMessage, parent);
        return false;
    }
    int value = 0;
    try {
        // Text that cannot be converted throws, and the error's message is shown in place of the
        // two fixed ones.
        value = HexTextToInt(text);
    } catch (const ConvertError& error) {
        ShowErrorMessage(error.message(), parent);
        return false;
    }
    // Looks at the number, not the text, so 0, 00 and 0000 are all refused.
    if (value == 0) {
        ShowMessage(zeroMessage, parent);
        return false;
    }
    // Pads on the left, so 64 becomes 0064. Four digits stay as they are, and blanks around the
    // text are dropped on the way.
    edit->setText(text.rightJustified(4, QChar('0')));
    return true;
}

}  // namespace

TAboutBox3::TAboutBox3(QWidget* parent) : QDialog(parent)
{
    setObjectName("AboutBox3");
    setWindowTitle(CatalogText(MsgId::ModifyProgram));
    edtPrgNum = NewNamedEdit(this, "edtPrgNum");
    edtPrgName = NewNamedEdit(this, "edtPrgName");
    edtPmt_Pid = NewNamedEdit(this, "edtPmt_Pid");
    edtPcr_Pid = NewNamedEdit(this, "edtPcr_Pid");
    edtVideoPid = NewNamedEdit(this, "edtVideoPid");
    for (int i = 0; i < 7; ++i) {
        // The names count from 1: index 0 becomes edtAudio1Pid and index 6 edtAudio7Pid. The
        // temporary byte array lives until the end of the statement, so the pointer is good only
        // during the call.
        edtAudioPid[i] = NewNamedEdit(this, QString("edtAudio%1Pid").arg(i + 1).toLatin1().constData());
        lblAudioPid[i] = NewNamedLabel(this, QString("lblAudioPid%1").arg(i + 1).toLatin1().constData(),
                                       "Audio PID:0x");
    }
    edtEcm1Pid = NewNamedEdit(this, "edtEcm1Pid");
    edtEcm2Pid = NewNamedEdit(this, "edtEcm2Pid");
    // Four digits is also the width that CheckPid pads to.
    for (QLineEdit* edit : {edtPmt_Pid, edtPcr_Pid, edtVideoPid, edtAudioPid[0], edtAudioPid[1]})
        edit->setMaxLength(4);
    btnDisplayAll = NewNamedButton(this, "btnDisplayAll", "Display All");
    btnOK = NewNamedButton(this, "btnOK", CatalogText(MsgId::Ok));
    btnCancel = NewNamedButton(this, "btnCancel", CatalogText(MsgId::Cancel));

    auto* grid = new QGridLayout;
    int row = 0;
    auto add = [&](QLabel* label, QLineEdit* edit) {
        grid->addWidget(label, row, 0);
        // The row number moves on only after the edit is placed, so a label and its edit share a
        // row and the order of the add calls is the order on screen.
        grid->addWidget(edit, row++, 1);
    };
    add(NewNamedLabel(this, "lblPrgNumber", CatalogText(MsgId::ProgramNum)), edtPrgNum);
    add(NewNamedLabel(this, "lblPrgName", CatalogText(MsgId::ProgramName)), edtPrgName);
    add(NewNamedLabel(this, "lblPmtPid", "PMT_PID:0x   "), edtPmt_Pid);
    add(NewNamedLabel(this, "lblPcrPid", "PCR_PID:0x   "), edtPcr_Pid);
    add(NewNamedLabel(this, "lblVideoPID", CatalogText(MsgId::VideoPidHex)), edtVideoPid);
    for (int i = 0; i < 7; ++i)
        add(lblAudioPid[i], edtAudioPid[i]);
    add(NewNamedLabel(this, "lblEcm1Pid", "ECM1 PID:0x   "), edtEcm1Pid);
    add(NewNamedLabel(this, "lblEcm2Pid", "ECM2 PID:0x   "), edtEcm2Pid);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(ButtonRow({btnDisplayAll, btnOK, btnCancel}));

    InstallKeyFilter(edtPrgNum, IsHexEditKey);
    for (QLineEdit* edit : {edtPmt_Pid, edtPcr_Pid, edtVideoPid, edtEcm1Pid, edtEcm2Pid})
        InstallKeyFilter(edit, IsHexEditKey);
    for (QLineEdit* edit : edtAudioPid)
        InstallKeyFilter(edit, IsHexEditKey);
    connect(btnDisplayAll, &QPushButton::clicked, this, &TAboutBox3::btnDisplayAllClick);
    connect(btnOK, &QPushButton::clicked, this, &TAboutBox3::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TAboutBox3::btnCancelClick);
    // Has to come after the audio edits and labels are created, because it hides some of them; the
    // dialog opens in the short view.
    SetFullView(false);
}

// The view state is not stored but read from one of the edits that SetFullView toggles. isHidden
// is used because isVisible is false for every child until the dialog itself is shown, which would
// give the wrong answer in between.
bool TAboutBox3::FullView() const { return !edtAudioPid[2]->isHidden(); }

void TAboutBox3::SetFullView(bool full)
{
    // Covers the second to fourth audio PIDs. FullView looks at index 2, so that index must stay
    // within this range.
    for (int i = 1; i <= 3; ++i) {
        edtAudioPid[i]->setHidden(!full);
        lblAudioPid[i]->setHidden(!full);
    }
    // Only the height follows the view; a width set by the operator is kept.
    resize(width(), full ? 380 : 250);
}

void TAboutBox3::btnDisplayAllClick() { SetFullView(!FullView()); }

void TAboutBox3::btnOKClick()
{
    // Both are checked on every OK, so both messages can appear.
    const bool pmt = CheckPid(edtPmt_Pid, "PmdPid值不能为空", "PmdPid值不能为0", this);
    const bool pcr = CheckPid(edtPcr_Pid, "PcrPid值不能为空", "PcrPid值不能为0", this);
    // A field that passed has already been padded, even when the other one keeps the dialog open.
    if (!pmt || !pcr)
        return;
    // Set before accept, because Edit requires both this flag and the dialog result.
    accepted_ = 1;
    accept();
}

void TAboutBox3::btnCancelClick()
{
    accepted_ = 0;
    reject();
}

void TAboutBox3::SetTexts(const FirstGenProgramTexts& program)
{
    edtPrgNum->setText(program.number);
    edtPrgName->setText(program.name);
    edtPmt_Pid->setText(program.pmtPid);
    edtPcr_Pid->setText(program.pcrPid);
    edtVideoPid->setText(program.videoPid);
    // Hidden edits are filled too, so their PIDs come back unchanged from Texts when the short
    // view is never left.
    for (int i = 0; i < 7; ++i)
        edtAudioPid[i]->setText(program.audioPids[i]);
    edtEcm1Pid->setText(program.ecmPids[0]);
    edtEcm2Pid->setText(program.ecmPids[1]);
}

FirstGenProgramTexts TAboutBox3::Texts() const
{
    // The values follow the member order of the struct; the two empty braces stand for the audio
    // and ECM PIDs filled in below.
    FirstGenProgramTexts program{edtPrgNum->text(),  edtPrgName->text(), edtPmt_Pid->text(),
                                 edtPcr_Pid->text(), edtVideoPid->text(), {}, {}};
    for (int i = 0; i < 7; ++i)
        program.audioPids[i] = edtAudioPid[i]->text();
    program.ecmPids = {edtEcm1Pid->text(), edtEcm2Pid->text()};
    return program;
}

bool TAboutBox3::Edit(FirstGenProgramTexts& program, QWidget* parent)
{
    TAboutBox3 dialog(parent);
    dialog.SetTexts(program);
    // On refusal the caller's program has not been touched, as the dialog worked on its own texts.
    if (RunModal(dialog) != QDialog::Accepted || !dialog.Accepted())
        return false;
    program = dialog.Texts();
    return true;
}

}  // namespace vek
