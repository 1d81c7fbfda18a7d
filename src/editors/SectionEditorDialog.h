#pragma once
// The layout the PMT and CAT editors share: the section tree above, the
// descriptor buttons and OK/Cancel below, and the descriptor dialog.
#include "core/MessageCatalog.h"
#include "platform/CatalogText.h"

#include <QDialog>
#include <QString>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vek {

class TfrmEditDesc;

class SectionEditorDialog : public QDialog {
public:
    QTreeWidget* tvCat;
    QPushButton* btnAddDes;
    QPushButton* btnDel;
    QPushButton* btnEditDesc;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    TfrmEditDesc* EditDescDialog() const { return editDesc_; }

protected:
    SectionEditorDialog(QWidget* parent, MsgId caption);
    void showEvent(QShowEvent* event) override;

    virtual void FormShow() = 0;
    virtual bool IsDescriptorNode(const QTreeWidgetItem* node) const = 0;
    void tvCatChange();

    TfrmEditDesc* editDesc_;
};

}  // namespace vek
