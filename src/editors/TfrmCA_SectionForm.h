#pragma once
// The conditional access table: the caller fills Section() from the unit,
// shows the dialog and sends Section() after OK. The tree keeps the edits;
// OK writes them back into Section(), Cancel leaves it as read.
#include "core/PsiSections.h"
#include "editors/SectionEditorDialog.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace vek {

// One field line of the tree.
struct TCatItem {
    enum Kind : std::int32_t {
        TableId = 1,
        SectionLength = 4,
        SectionNumber = 8,
        LastSectionNumber = 9,
        DescriptorTag = 10,
        DescriptorLength = 11,
        CaSystemId = 12,
        CaPid = 13,
        PrivateData = 14,
        Descriptor = 15,
    };
    std::int32_t kind = 0;
    std::int32_t value = 0;
};

// One descriptor node; its private data is kept as hexadecimal text.
struct TCatDescriptor : TCatItem {
    QString privateData;
    std::int32_t descriptorTag = 0;
    std::int32_t descriptorLength = 0;
    std::int32_t caSystemId = 0;
    std::int32_t caPid = 0;
    // The descriptor as the unit sent it, written back as it stands until the
    // operator edits it; a descriptor of another shape has no CA fields to edit.
    std::optional<CaDescriptor> asRead;
};

class TfrmCA_SectionForm : public SectionEditorDialog {
public:
    explicit TfrmCA_SectionForm(QWidget* parent = nullptr);

    TCA_section& Section() { return section_; }

    void FormShow() override;
    void btnEditDescClick();
    void btnAddDesClick();
    void btnDelClick();
    void OKBtnClick();

    static const TCatItem* ItemOf(const QTreeWidgetItem* node);
    static TCatDescriptor* DescriptorOf(const QTreeWidgetItem* node);

protected:
    bool IsDescriptorNode(const QTreeWidgetItem* node) const override;

private:
    void AddFieldNode(std::int32_t kind, std::int32_t value, const QString& text);
    void AddDescriptorNode(const TCatDescriptor& descriptor);
    bool ReadDescriptorDialog(TCatDescriptor& descriptor);

    TCA_section section_;
};

}  // namespace vek
