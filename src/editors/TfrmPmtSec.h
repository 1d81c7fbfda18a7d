#pragma once
// The PMT of one program with its CA descriptors (tag 0x09): the caller fills
// Pmt() from the unit, shows the dialog and sends Pmt() after OK. Edits
// change Pmt() at once; descriptors with other tags are kept but not shown.
#include "core/PsiSections.h"
#include "editors/SectionEditorDialog.h"

namespace vek {

class TfrmPmtSec : public SectionEditorDialog {
public:
    explicit TfrmPmtSec(QWidget* parent = nullptr);

    CPmt& Pmt() { return pmt_; }

    void FormShow() override;
    void btnEditDescClick();
    void btnAddDesClick();
    void btnDelClick();
    void OKBtnClick();

    // A descriptor node's data: the descriptor of Pmt() it shows.
    static TTSDescItem* DescriptorOf(const QTreeWidgetItem* node);

protected:
    bool IsDescriptorNode(const QTreeWidgetItem* node) const override;

private:
    void AddDescriptorNode(TTSDescItem* item);
    void FillDescriptorChildren(QTreeWidgetItem* node, const TTSDescItem& item);
    bool ReadDescriptorDialog(TTSDescItem& item);
    // Whether the descriptor dialog holds the item's fields as they are.
    bool DialogShows(const TTSDescItem& item) const;

    CPmt pmt_;
};

}  // namespace vek
