/*
 * Builds the window the section editors share and keeps its buttons in step with the tree. The
 * constructor lays out the tree over the button row and connects only the tree selection and
 * Cancel, so a derived editor connects the other buttons itself. It also fills the tree from
 * FormShow and says through IsDescriptorNode which nodes can be edited or deleted.
 */
#include "editors/SectionEditorDialog.h"

#include "editors/TfrmEditDesc.h"
#include "platform/Guard.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vek {

namespace {

QPushButton* Button(QWidget* parent, const char* name, MsgId text)
{
    auto* button = new QPushButton(CatalogText(text), parent);
    button->setObjectName(QString::fromLatin1(name));
    // Otherwise Return would press whichever button has the focus instead of OK.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

SectionEditorDialog::SectionEditorDialog(QWidget* parent, MsgId caption)
    : QDialog(parent), editDesc_(new TfrmEditDesc(this))
{
    setWindowTitle(CatalogText(caption));
    tvCat = new QTreeWidget(this);
    tvCat->setObjectName("tvCat");
    tvCat->setHeaderHidden(true);
    btnAddDes = Button(this, "btnAddDes", MsgId::AddDescriptor);
    btnDel = Button(this, "btnDel", MsgId::DeleteDescriptor);
    btnEditDesc = Button(this, "btnEditDesc", MsgId::EditDescriptor);
    OKBtn = Button(this, "OKBtn", MsgId::Ok);
    OKBtn->setDefault(true);
    CancelBtn = Button(this, "CancelBtn", MsgId::Cancel);
    // Set by hand, because tvCatChange calls IsDescriptorNode, which is still pure virtual during
    // this constructor.
    btnDel->setEnabled(false);
    btnEditDesc->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnAddDes);
    buttons->addWidget(btnDel);
    buttons->addWidget(btnEditDesc);
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tvCat, 1);
    layout->addLayout(buttons);

    ConnectGuarded(tvCat, &QTreeWidget::currentItemChanged, this,
                   [this](QTreeWidgetItem*, QTreeWidgetItem*) { tvCatChange(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void SectionEditorDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Runs at every show event, so FormShow must cope with being called again.
    RunGuarded([this] { FormShow(); });
}

void SectionEditorDialog::tvCatChange()
{
    // The current item is null in an empty tree, so IsDescriptorNode must accept null.
    const bool descriptor = IsDescriptorNode(tvCat->currentItem());
    btnDel->setEnabled(descriptor);
    btnEditDesc->setEnabled(descriptor);
}

}  // namespace vek
