/*
 * Three small modal questions are built by inheritance: the base constructor supplies OK, Cancel
 * and an empty form, and each derived constructor appends its own rows to that form. Base
 * constructors run first, so rows appear in inheritance order, with the address above the port and
 * the multicast box. OK and Cancel go straight to accept and reject, and the caller then reads the
 * widgets.
 */
#include "widgets/dialogs/IpAddressDialogs.h"

#include "core/MessageCatalog.h"
#include "widgets/EditHelpers.h"
#include "widgets/TIPEdit.h"
#include "widgets/dialogs/DialogParts.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vek {

TIpQuestionDialog::TIpQuestionDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Dialog");
    OKBtn = NewNamedButton(this, "OKBtn", QString::fromStdString(Msg(MsgId::Ok)));
    CancelBtn = NewNamedButton(this, "CancelBtn", QString::fromStdString(Msg(MsgId::Cancel)));
    OKBtn->setDefault(true);
    // Kept as a member because derived constructors fill this form later, when it already sits
    // above the button row.
    rows_ = new QFormLayout;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(rows_);
    layout->addLayout(ButtonRow({OKBtn, CancelBtn}));
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TIpQuestionDialog::AddRow(const QString& label, QWidget* widget) { rows_->addRow(label, widget); }

QLineEdit* TIpQuestionDialog::NewPortEdit()
{
    QLineEdit* edit = NewNamedEdit(this, "edtIpPort");
    // The clamping of the port text comes from this shared target, so a new port edit has to be
    // made through here to get it.
    GetPortCheckTarget().Attach(edit);
    return edit;
}

TfrmModifyOnlyIp::TfrmModifyOnlyIp(QWidget* parent) : TIpQuestionDialog(parent)
{
    setObjectName("frmModifyOnlyIp");
    pnlIp01 = new QWidget(this);
    pnlIp01->setObjectName("pnlIp01");
    pnlIp01->setMinimumSize(152, 25);
    ipEdit = TIPEdit::CreateIn(pnlIp01);
    AddRow("IP address", pnlIp01);
}

std::uint32_t TfrmModifyOnlyIp::Address() const { return ipEdit->GetIP(); }
void TfrmModifyOnlyIp::SetAddress(std::uint32_t address) { ipEdit->SetIP(address); }

TfrmModifyIpAndPort::TfrmModifyIpAndPort(QWidget* parent) : TfrmModifyOnlyIp(parent)
{
    // Replaces the object name that the base constructor has just set.
    setObjectName("frmModifyIpAndPort");
    edtIpPort = NewPortEdit();
    AddRow("Port", edtIpPort);
    chkMulticast = new QCheckBox("Multicast", this);
    chkMulticast->setObjectName("chkMulticast");
    // The box carries its own caption, so the form label stays empty.
    AddRow({}, chkMulticast);
}

TfrmSetIpPort::TfrmSetIpPort(QWidget* parent) : TIpQuestionDialog(parent)
{
    setObjectName("frmSetIpPort");
    edtIpPort = NewPortEdit();
    AddRow("Port", edtIpPort);
}

}  // namespace vek
