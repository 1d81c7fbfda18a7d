/*
 * Shows a conditional access table as a tree and turns the edited tree back into a table. FormShow
 * builds the tree from section_; the edit, add and delete handlers then change only the nodes and
 * the records attached to them. OKBtnClick rebuilds the table from the top-level nodes in their
 * order and assigns section_ only once the result has passed the size check. The caller must
 * therefore fill Section() before FormShow runs. A descriptor that came from the unit travels
 * through the tree in asRead and goes back from that copy unless an edit changed one of its
 * fields.
 */
#include "editors/TfrmCA_SectionForm.h"

#include "core/HexText.h"
#include "core/PsiDevice.h"
#include "editors/TfrmEditDesc.h"
#include "platform/Convert.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "widgets/ItemData.h"

#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <cstring>
#include <vector>

namespace vek {

namespace {

constexpr int kMaxShownDescriptors = 255;

// The parent item owns the new node. The record keeps the number beside the text, so nothing has
// to parse the line again.
QTreeWidgetItem* NewChild(QTreeWidgetItem* parent, std::int32_t kind, std::int32_t value, const QString& text)
{
    auto* node = new QTreeWidgetItem(parent, {text});
    SetNodeRecord(node, TCatItem{kind, value});
    return node;
}

// The descriptor length its private data text gives.
int LengthOfText(const QString& privateData) { return static_cast<int>(privateData.size() / 2 + 4); }

// Builds the five lines below a descriptor node from its record, both for a new node and again
// after an edit.
void FillDescriptorChildren(QTreeWidgetItem* node, const TCatDescriptor& d)
{
    // takeChildren only detaches the old lines, so they are deleted here; without this an edit
    // would add five more lines below the old ones.
    qDeleteAll(node->takeChildren());
    // An unedited descriptor shows its own length, which need not agree with the text. Otherwise
    // the length comes from the digits: "A1B2C3" has 6, which gives 3 bytes, plus 4 for the CA
    // system id and PID, so 7.
    const int length = d.asRead ? static_cast<int>(d.asRead->Length()) : LengthOfText(d.privateData);
    NewChild(node, TCatItem::DescriptorTag, d.descriptorTag, QString("descriptor_tag:0x%1").arg(HexText(d.descriptorTag)));
    NewChild(node, TCatItem::DescriptorLength, length, QString("descriptor_length:0x%1").arg(HexText(length)));
    NewChild(node, TCatItem::CaSystemId, d.caSystemId, QString("CA_system_ID:0x%1").arg(HexText(d.caSystemId)));
    NewChild(node, TCatItem::CaPid, d.caPid, QString("CA_PID:0x%1").arg(HexText(d.caPid)));
    // The value is 0 because the private data exists only as text, in the line and in the
    // descriptor record.
    NewChild(node, TCatItem::PrivateData, 0, QString("Private Data Byte:%1").arg(d.privateData));
}

}  // namespace

TfrmCA_SectionForm::TfrmCA_SectionForm(QWidget* parent) : SectionEditorDialog(parent, MsgId::Cat)
{
    setObjectName("frmCA_SectionForm");
    ConnectGuarded(btnEditDesc, &QPushButton::clicked, this, &TfrmCA_SectionForm::btnEditDescClick);
    ConnectGuarded(btnAddDes, &QPushButton::clicked, this, &TfrmCA_SectionForm::btnAddDesClick);
    ConnectGuarded(btnDel, &QPushButton::clicked, this, &TfrmCA_SectionForm::btnDelClick);
    ConnectGuarded(OKBtn, &QPushButton::clicked, this, &TfrmCA_SectionForm::OKBtnClick);
}

// Asks for a descriptor record first and returns it as its TCatItem base, then for a plain field
// record. A caller can thus read kind from either sort of node, and a null node gives null.
const TCatItem* TfrmCA_SectionForm::ItemOf(const QTreeWidgetItem* node)
{
    if (!node)
        return nullptr;
    if (const TCatDescriptor* d = NodeRecord<TCatDescriptor>(node))
        return d;
    return NodeRecord<TCatItem>(node);
}

// Returns null for a null node, so the handlers can pass currentItem() without a test. The pointer
// leads to the record of the node itself: btnEditDescClick changes the record through it and
// OKBtnClick later reads the same record.
TCatDescriptor* TfrmCA_SectionForm::DescriptorOf(const QTreeWidgetItem* node)
{
    return node ? NodeRecord<TCatDescriptor>(node) : nullptr;
}

bool TfrmCA_SectionForm::IsDescriptorNode(const QTreeWidgetItem* node) const { return DescriptorOf(node) != nullptr; }

// Adds a top-level line. OKBtnClick writes back the value stored here and never reads the text.
void TfrmCA_SectionForm::AddFieldNode(std::int32_t kind, std::int32_t value, const QString& text)
{
    auto* node = new QTreeWidgetItem(tvCat, {text});
    SetNodeRecord(node, TCatItem{kind, value});
}

void TfrmCA_SectionForm::AddDescriptorNode(const TCatDescriptor& descriptor)
{
    auto* node = new QTreeWidgetItem(tvCat, {"descriptor:"});
    FillDescriptorChildren(node, *SetNodeRecord(node, descriptor));
}

// Starts from an empty tree, so showing the dialog again drops the edits left in the nodes and
// does not double the lines.
void TfrmCA_SectionForm::FormShow()
{
    tvCat->clear();
    AddFieldNode(TCatItem::TableId, section_.tableId, QString("table_id:0x%1").arg(HexText(section_.tableId)));
    AddFieldNode(TCatItem::SectionLength, section_.sectionLength,
                 QString("section_length:0x%1").arg(HexText(section_.sectionLength)));
    AddFieldNode(TCatItem::SectionNumber, section_.sectionNumber,
                 QString("section_number:0x%1").arg(HexText(section_.sectionNumber)));
    AddFieldNode(TCatItem::LastSectionNumber, section_.lastSectionNumber,
                 QString("last_section_number:0x%1").arg(HexText(section_.lastSectionNumber)));
    const int shown = std::min<int>(static_cast<int>(section_.descriptors.size()), kMaxShownDescriptors);
    for (int i = 0; i < shown; ++i) {
        const CaDescriptor& ca = section_.descriptors[static_cast<std::size_t>(i)];
        TCatDescriptor d;
        d.kind = TCatItem::Descriptor;
        d.descriptorTag = ca.tag;
        d.caSystemId = ca.caSystemId;
        d.caPid = ca.caPid;
        // Only the first privateLength bytes of the array belong to the descriptor.
        d.privateData = QString::fromStdString(BytesToHex({ca.privateData, ca.privateLength}));
        d.descriptorLength = static_cast<std::int32_t>(ca.Length());
        // While this copy is set, OKBtnClick writes it and ignores the separate fields filled
        // above.
        d.asRead = ca;
        AddDescriptorNode(d);
    }
    tvCatChange();
}

// Reads the descriptor dialog; the descriptor is unchanged when an edit does
// not convert.
bool TfrmCA_SectionForm::ReadDescriptorDialog(TCatDescriptor& descriptor)
{
    // The edits are read into a copy because Tag(), CaSystemId() and CaPid() can throw after
    // others have already been read. The record in the tree is assigned at the very end, after the
    // last check.
    TCatDescriptor read = descriptor;
    read.kind = TCatItem::Descriptor;
    read.descriptorTag = editDesc_->Tag();
    read.caSystemId = editDesc_->CaSystemId();
    read.caPid = editDesc_->CaPid();
    read.privateData = editDesc_->PrivateDataText();
    const std::vector<std::uint8_t> bytes = editDesc_->PrivateData();
    // OKBtnClick relies on this limit when it copies the bytes into a CaDescriptor and narrows
    // their count to one byte.
    if (bytes.size() > kMaxCaPrivateData) {
        ShowMessage(CatalogText(MsgId::PrivateDataTooLong), this);
        return false;
    }
    read.descriptorLength = static_cast<std::int32_t>(bytes.size() + 4);
    // OK on unchanged fields keeps the descriptor as the unit sent it.
    const bool unchanged = read.descriptorTag == descriptor.descriptorTag && read.caSystemId == descriptor.caSystemId &&
                           read.caPid == descriptor.caPid && read.privateData == descriptor.privateData;
    // One changed field is enough to drop the copy from the unit, and OKBtnClick then builds the
    // descriptor from the fields. If nothing changed, the stored length is restored too, since the
    // one computed above may differ from it.
    if (!unchanged)
        read.asRead.reset();
    else
        read.descriptorLength = descriptor.descriptorLength;
    descriptor = read;
    return true;
}

void TfrmCA_SectionForm::btnEditDescClick()
{
    QTreeWidgetItem* node = tvCat->currentItem();
    TCatDescriptor* d = DescriptorOf(node);
    if (!d)
        return;
    editDesc_->Fill({HexText(d->descriptorTag), QString::number(LengthOfText(d->privateData)), HexText(d->caSystemId),
                     HexText(d->caPid), d->privateData});
    if (RunModal(*editDesc_) != QDialog::Accepted)
        return;
    // The read changes the record of the node in place, so its child lines are rebuilt to match.
    // After a refused read both stay as they were.
    if (ReadDescriptorDialog(*d))
        FillDescriptorChildren(node, *d);
}

void TfrmCA_SectionForm::btnAddDesClick()
{
    // Tag 9 is the CA descriptor tag. The length stays empty until private data is typed, because
    // the dialog works it out from there.
    editDesc_->Fill({"9", {}, {}, {}, {}});
    if (RunModal(*editDesc_) != QDialog::Accepted)
        return;
    TCatDescriptor d;
    // The node is made only after a successful read, so a refused or unconvertible entry leaves no
    // half-filled line in the tree.
    if (ReadDescriptorDialog(d))
        AddDescriptorNode(d);
}

void TfrmCA_SectionForm::btnDelClick()
{
    QTreeWidgetItem* node = tvCat->currentItem();
    // Field lines and the lines below a descriptor have no descriptor record, so the button does
    // nothing on them.
    if (!DescriptorOf(node))
        return;
    // Deleting the item also takes it and its children out of the tree. section_ still holds the
    // descriptor until OK.
    delete node;
    tvCatChange();
}

void TfrmCA_SectionForm::OKBtnClick()
{
    // The copy keeps whatever the tree has no line for. Only the descriptors are cleared, since
    // the loop adds them again from the nodes.
    TCA_section section = section_;
    section.descriptors.clear();
    for (int i = 0; i < tvCat->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* node = tvCat->topLevelItem(i);
        if (const TCatDescriptor* d = DescriptorOf(node)) {
            if (d->asRead) {
                section.descriptors.push_back(*d->asRead);
                continue;
            }
            // Text that is not hexadecimal throws here, and as only the local copy has been
            // touched, section_ stays unchanged.
            const auto bytes = HexToBytes(d->privateData.toStdString());
            if (!bytes)
                ThrowNotInteger(d->privateData);
            CaDescriptor ca;
            ca.tag = static_cast<std::uint8_t>(d->descriptorTag);
            ca.caSystemId = static_cast<std::uint16_t>(d->caSystemId);
            ca.caPid = static_cast<std::uint16_t>(d->caPid);
            ca.privateLength = static_cast<std::uint8_t>(bytes->size());
            std::memcpy(ca.privateData, bytes->data(), bytes->size());
            section.descriptors.push_back(ca);
        } else if (const TCatItem* item = ItemOf(node)) {
            // FormShow took these values from the same fields, so the narrowing casts lose
            // nothing.
            switch (item->kind) {
            case TCatItem::TableId: section.tableId = static_cast<std::uint8_t>(item->value); break;
            case TCatItem::SectionLength: section.sectionLength = static_cast<std::uint16_t>(item->value); break;
            case TCatItem::SectionNumber: section.sectionNumber = static_cast<std::uint8_t>(item->value); break;
            case TCatItem::LastSectionNumber:
                section.lastSectionNumber = static_cast<std::uint8_t>(item->value);
                break;
            default: break;
            }
        }
    }
    // The caller sends the section in one datagram: refuse a table that
    // would not fit, leaving the section as it was read.
    std::vector<std::uint8_t> bytes(kSectionHeadSize + kMaxSectionLength);
    // A negative result is reported like one that is too long. Returning without accept() keeps
    // the dialog and its tree open, so the operator can delete descriptors and press OK again.
    const int written = BuildCatSection(section, bytes);
    if (written < 0 || static_cast<std::size_t>(written) > kMaxDatagramSection) {
        ShowMessage(CatalogText(MsgId::SectionTooLong), this);
        return;
    }
    section_ = std::move(section);
    accept();
}

}  // namespace vek
