/*
 * Shows a program map table as a tree and edits its CA descriptors in place. The nodes only point
 * to descriptors that pmt_ owns, so edit, add and delete change pmt_ at once and not on OK.
 * OKBtnClick copies nothing back; it serialises the table as a trial and accepts if the size fits.
 * pmt_ must be filled before FormShow runs, and no descriptor may be removed from it while a node
 * still points there.
 */
#include "editors/TfrmPmtSec.h"

#include "core/CaDescriptor.h"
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
#include <vector>

namespace vek {

namespace {

constexpr int kDescriptorChild = 16;
constexpr std::size_t kMaxShownPmtDescriptors = 255;

// A borrowed pointer; the owner is the unique_ptr in pmt_.descriptors. Adding to that list may
// move the unique_ptrs but not the objects, so the pointers in existing nodes stay valid.
struct PmtDescriptorRef {
    TTSDescItem* item;
};

// Stores a plain number and no descriptor reference, so the edit and delete buttons do nothing on
// these lines.
QTreeWidgetItem* FieldNode(QTreeWidget* tree, int data, const QString& text)
{
    auto* node = new QTreeWidgetItem(tree, {text});
    SetNodeValue(node, data);
    return node;
}

}  // namespace

TfrmPmtSec::TfrmPmtSec(QWidget* parent) : SectionEditorDialog(parent, MsgId::Pmt)
{
    setObjectName("frmPmtSec");
    ConnectGuarded(btnEditDesc, &QPushButton::clicked, this, &TfrmPmtSec::btnEditDescClick);
    ConnectGuarded(btnAddDes, &QPushButton::clicked, this, &TfrmPmtSec::btnAddDesClick);
    ConnectGuarded(btnDel, &QPushButton::clicked, this, &TfrmPmtSec::btnDelClick);
    ConnectGuarded(OKBtn, &QPushButton::clicked, this, &TfrmPmtSec::OKBtnClick);
}

// Gives null for a null node and for a line without a descriptor reference, so the handlers can
// pass currentItem() directly.
TTSDescItem* TfrmPmtSec::DescriptorOf(const QTreeWidgetItem* node)
{
    const auto* ref = node ? NodeRecord<PmtDescriptorRef>(node) : nullptr;
    return ref ? ref->item : nullptr;
}

bool TfrmPmtSec::IsDescriptorNode(const QTreeWidgetItem* node) const { return DescriptorOf(node) != nullptr; }

void TfrmPmtSec::FormShow()
{
    // Clears only the lines; the descriptors stay in pmt_.
    tvCat->clear();
    FieldNode(tvCat, 0, QString("table_id:0x%1").arg(HexText(pmt_.tableId)));
    FieldNode(tvCat, 1, QString("section_length:0x%1").arg(HexText(pmt_.sectionLength)));
    FieldNode(tvCat, 2, QString("program_number:0x%1").arg(HexText(pmt_.programNumber)));
    FieldNode(tvCat, 3, QString("PCR_PID:0x%1").arg(HexText(pmt_.pcrPid)));
    FieldNode(tvCat, 4, QString("program_info_length:0x%1").arg(HexText(pmt_.programInfoLength)));
    // The limit counts descriptors of every tag, not only those that get a line: of 260
    // descriptors, the loop looks at the first 255. Those without a line remain in pmt_ and are
    // still serialised.
    const std::size_t shown = std::min(pmt_.descriptors.size(), kMaxShownPmtDescriptors);
    for (std::size_t i = 0; i < shown; ++i)
        if (pmt_.descriptors[i]->tag == kCaDescriptorTag)
            AddDescriptorNode(pmt_.descriptors[i].get());
    tvCatChange();
}

void TfrmPmtSec::AddDescriptorNode(TTSDescItem* item)
{
    auto* node = new QTreeWidgetItem(tvCat, {"descriptor:"});
    SetNodeRecord(node, PmtDescriptorRef{item});
    FillDescriptorChildren(node, *item);
}

// Reads every value from the descriptor itself, so after an edit the lines show what was really
// stored and not what was typed.
void TfrmPmtSec::FillDescriptorChildren(QTreeWidgetItem* node, const TTSDescItem& item)
{
    qDeleteAll(node->takeChildren());
    const QString lines[] = {
        QString("descriptor_tag:0x%1").arg(HexText(item.tag)),
        QString("descriptor_length:0x%1").arg(HexText(item.length)),
        QString("CA_system_ID:0x%1").arg(HexText(CaSystemIdOf(item))),
        QString("CA_PID:0x%1").arg(HexText(CaPidOf(item))),
        QString("Private Data Byte:%1").arg(QString::fromStdString(BytesToHex(CaPrivateDataOf(item)))),
    };
    for (const QString& line : lines)
        SetNodeValue(new QTreeWidgetItem(node, {line}), kDescriptorChild);
}

// Reads the descriptor dialog into item; nothing changes when an edit does
// not convert or the private data is too long.
bool TfrmPmtSec::ReadDescriptorDialog(TTSDescItem& item)
{
    // All four values are fetched before item is touched, because the getters can throw.
    // SetCaFields then gets them together and reports private data that is too long.
    const std::uint8_t tag = editDesc_->Tag();
    const std::uint16_t caSystemId = editDesc_->CaSystemId();
    const std::uint16_t caPid = editDesc_->CaPid();
    const std::vector<std::uint8_t> privateData = editDesc_->PrivateData();
    if (!SetCaFields(item, tag, caSystemId, caPid, privateData)) {
        ShowMessage(CatalogText(MsgId::PrivateDataTooLong), this);
        return false;
    }
    return true;
}

// Compares converted values and not texts, so "9" and "09" count as the same tag. Like the getters
// it uses, it throws if an edit does not convert.
bool TfrmPmtSec::DialogShows(const TTSDescItem& item) const
{
    return editDesc_->Tag() == item.tag && editDesc_->CaSystemId() == CaSystemIdOf(item) &&
           editDesc_->CaPid() == CaPidOf(item) && std::ranges::equal(editDesc_->PrivateData(), CaPrivateDataOf(item));
}

void TfrmPmtSec::btnEditDescClick()
{
    QTreeWidgetItem* node = tvCat->currentItem();
    TTSDescItem* item = DescriptorOf(node);
    if (!item)
        return;
    const auto privateData = CaPrivateDataOf(*item);
    // The length shown first is the descriptor's own length byte; it is recalculated once the
    // private data is typed in.
    editDesc_->Fill({HexText(item->tag), QString::number(item->length), HexText(CaSystemIdOf(*item)),
                     HexText(CaPidOf(*item)), QString::fromStdString(BytesToHex(privateData))});
    if (RunModal(*editDesc_) != QDialog::Accepted)
        return;
    // OK on unchanged fields keeps the descriptor as the unit sent it, one
    // shorter than its four fixed bytes too.
    if (DialogShows(*item))
        return;
    // The child lines are rebuilt only after a successful read, as the node still points to the
    // same descriptor.
    if (ReadDescriptorDialog(*item))
        FillDescriptorChildren(node, *item);
}

void TfrmPmtSec::btnAddDesClick()
{
    editDesc_->Fill({"9", {}, {}, {}, {}});
    if (RunModal(*editDesc_) != QDialog::Accepted)
        return;
    // The new descriptor belongs to this local pointer until it has been read. If the read throws
    // or is refused, it is freed and pmt_ stays unchanged.
    auto item = std::make_unique<TTSDescItem>();
    if (!ReadDescriptorDialog(*item))
        return;
    pmt_.descriptors.push_back(std::move(item));
    AddDescriptorNode(pmt_.descriptors.back().get());
}

void TfrmPmtSec::btnDelClick()
{
    QTreeWidgetItem* node = tvCat->currentItem();
    TTSDescItem* item = DescriptorOf(node);
    if (!item)
        return;
    // The node goes before the descriptor, so no line ever points to a freed object. The pointer
    // in item was fetched beforehand and is still needed below.
    delete node;
    // Matches by address and not by content, so another descriptor with the same bytes stays.
    // Erasing the unique_ptr frees the descriptor.
    std::erase_if(pmt_.descriptors, [item](const auto& owned) { return owned.get() == item; });
    tvCatChange();
}

void TfrmPmtSec::OKBtnClick()
{
    // The caller sends the section in one datagram: refuse a table that
    // would not fit, so that the operator can take descriptors away.
    const std::uint16_t sectionLength = pmt_.sectionLength;
    const std::uint16_t programInfoLength = pmt_.programInfoLength;
    std::vector<std::uint8_t> bytes(kSectionHeadSize + kMaxSectionLength);
    const int written = SerialisePmt(pmt_, bytes);
    // Restores the two lengths saved above, as this was only a trial run: the bytes are thrown
    // away and just their count is used.
    pmt_.sectionLength = sectionLength;
    pmt_.programInfoLength = programInfoLength;
    // Four bytes are added to the count before the comparison, so the largest count that passes is
    // kMaxDatagramSection - 4. A negative count is refused with the same message, and the dialog
    // stays open.
    if (written < 0 || static_cast<std::size_t>(written) + 4 > kMaxDatagramSection) {
        ShowMessage(CatalogText(MsgId::SectionTooLong), this);
        return;
    }
    accept();
}

}  // namespace vek
