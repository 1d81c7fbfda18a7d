/*
 * Builds a form of two text edits, a browse button, a check box and OK and Cancel. No setting is
 * read or written here: the values live in the public widgets, and OK and Cancel differ only in
 * the dialog result the caller gets.
 */
#include "shell/app/TfrmOptions.h"

#include "core/MessageCatalog.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "shell/mainwindow/DialogLayout.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace vek {

TfrmOptions::TfrmOptions(QWidget* parent) : QDialog(parent)
{
    setObjectName("frmOptions");
    setWindowTitle("Options");

    lblSoftTitle = new QLabel("software title", this);
    edtSoftTitle = new QLineEdit(this);
    edtSoftTitle->setObjectName("edtSoftTitle");
    // QLineEdit cuts longer text, whether typed, pasted or set from code: a title of 600
    // characters keeps its first 511.
    edtSoftTitle->setMaxLength(kMaxTitleChars);
    lblSoftImgFilename = new QLabel("software Image", this);
    edtSoftImgFilename = new QLineEdit(this);
    edtSoftImgFilename->setObjectName("edtSoftImgFilename");
    edtSoftImgFilename->setMaxLength(kMaxLogoPathChars);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName("SpeedButton1");
    SpeedButton1->setText("...");
    chkIsRegistrySave = new QCheckBox("Registry Save", this);
    chkIsRegistrySave->setObjectName("chkIsRegistrySave");
    OKBtn = new QPushButton(QString::fromStdString(Msg(MsgId::Ok)), this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QString::fromStdString(Msg(MsgId::Cancel)), this);
    CancelBtn->setObjectName("CancelBtn");
    // A dialog's push buttons are auto-default, so Enter would press Cancel once it had the focus.
    CancelBtn->setAutoDefault(false);

    auto* grid = new QGridLayout;
    grid->addWidget(lblSoftTitle, 0, 0);
    // Spans columns 1 and 2, so the title edit ends level with the browse button in the row below.
    grid->addWidget(edtSoftTitle, 0, 1, 1, 2);
    grid->addWidget(lblSoftImgFilename, 1, 0);
    grid->addWidget(edtSoftImgFilename, 1, 1);
    grid->addWidget(SpeedButton1, 1, 2);
    grid->addWidget(chkIsRegistrySave, 2, 1);
    grid->setColumnMinimumWidth(1, 320);
    LayOutDialog(this, {OKBtn, CancelBtn}, grid);

    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    ConnectGuarded(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
}

void TfrmOptions::SpeedButton1Click()
{
    const QString path = RunFileDialog(
        {.kind = FileDialogKind::Open,
         .filter = "Pictures (*.bmp *.png *.jpg *.jpeg *.gif *.ico *.xpm);;All files (*)"},
        this);
    // With no file chosen, the path already in the edit stays.
    if (!path.isEmpty())
        edtSoftImgFilename->setText(path);
}

}  // namespace vek
