/*
 * Lays out one row of controls for an IP destination, a source port and an enable box. It
 * exchanges nothing with a unit itself: whoever embeds the row fills and reads the public
 * controls. LoadCaptions has to run as well, because the constructor gives the check box no text.
 */
#include "devices/mux/TfmOutput_param.h"

#include "core/MessageCatalog.h"
#include "platform/CatalogText.h"
#include "widgets/EditHelpers.h"
#include "widgets/NamedWidgets.h"
#include "widgets/TIPEdit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace vek {

TfmOutput_param::TfmOutput_param(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fmOutput_param"));
    pnlDataIP = NewNamed<QWidget>(this, "pnlDataIP");
    pnlDataIP->setMinimumWidth(140);
    ipEdit = TIPEdit::CreateIn(pnlDataIP);
    lblPortNumber = NamedLabel(this, "lblPortNumber", QStringLiteral("Port Number"));
    edtPortNumber = NamedEdit(this, "edtPortNumber", 5);
    lblSourcePort = NamedLabel(this, "lblSourcePort", QStringLiteral("Source Port"));
    edtSourcePort = NamedEdit(this, "edtSourcePort", 5);
    chkIPOutEnable = NewNamed<QCheckBox>(this, "chkIPOutEnable");
    auto* row = new QHBoxLayout(this);
    row->addWidget(NamedLabel(this, "lblDataIP", QStringLiteral("IP")));
    row->addWidget(pnlDataIP);
    // The list type is written out because the pointers have different classes, from which a plain
    // braced list could not deduce one.
    for (QWidget* w : std::initializer_list<QWidget*>{lblPortNumber, edtPortNumber, lblSourcePort, edtSourcePort,
                                                      chkIPOutEnable})
        row->addWidget(w);
    row->addStretch();
    // Five digits can still spell 99999, so a length limit alone would not keep a port in range.
    for (QLineEdit* port : {edtPortNumber, edtSourcePort})
        GetPortCheckTarget().Attach(port);
}

void TfmOutput_param::LoadCaptions() { chkIPOutEnable->setText(CatalogText(MsgId::Enable)); }

}  // namespace vek
