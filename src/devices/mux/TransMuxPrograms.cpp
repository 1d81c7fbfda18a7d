/*
 * Runs the program page: it reads program lists from the unit into per-channel tables, shows them
 * as trees and sends edits back. Build creates the tables and controls, and BuildTrees then lays
 * out the channel nodes that the refreshes fill. Selecting or cancelling a program writes the
 * on/off table, asks the unit to rebuild the output and reads the outputs again, so the output
 * tree shows what the unit reports. Channels count from 1 and the arrays from 0. The outRead_
 * marks decide whether a CA list may be edited.
 */
#include "devices/mux/TransMuxPrograms.h"

#include "core/CaList.h"
#include "core/MessageCatalog.h"
#include "core/ProgramListCodecs.h"
#include "core/Transfers.h"
#include "devices/mux/TransMuxTimeout.h"
#include "platform/CatalogText.h"
#include "platform/Convert.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "widgets/ItemData.h"
#include "widgets/NamedWidgets.h"
#include "widgets/ProgramDisplay.h"
#include "widgets/ProgramInfo.h"
#include "widgets/TeleChProgramNodes.h"
#include "widgets/TreeHelpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <limits>

namespace vek {

namespace {

QTreeWidget* NewTransMuxTree(const char* name)
{
    auto* tree = Named(new QTreeWidget, name);
    tree->setHeaderHidden(true);
    return tree;
}

QTreeWidget* NewTransMuxCaList(const char* name)
{
    auto* list = Named(new QTreeWidget, name);
    list->setRootIsDecorated(false);
    list->setHeaderLabels({QStringLiteral("EMM PID"), QStringLiteral("CA SYSTEM ID")});
    return list;
}

// Matches the program number stored in the node, not its position, since the two can differ. A
// missing channel node ends the loop at once and gives null.
QTreeWidgetItem* FindTransMuxPrgNode(const QTreeWidget* tree, int channel, int index)
{
    QTreeWidgetItem* channelNode = GetChannelNode(tree, channel);
    for (int i = 0; channelNode && i < channelNode->childCount(); ++i)
        if (NodeValue(channelNode->child(i)) == index)
            return channelNode->child(i);
    return nullptr;
}

}  // namespace

// onOff_ can take its row count from shape_ because shape_ is declared, and so initialised, before
// it.
TransMuxPrograms::TransMuxPrograms(TfmDev& frame, TransMuxShape shape)
    : QObject(&frame), frame_(frame), shape_(std::move(shape)), onOff_(shape_.selectionRows)
{
}

TransMuxPrograms::~TransMuxPrograms() = default;

// Must run before LoadCaptions, BuildTrees and the refreshes, which use the controls and tables
// unchecked. BottomRow is null until then.
void TransMuxPrograms::Build(QWidget* page)
{
    // The program tables take up to a megabyte; only the opened page needs them.
    inChPrg_ = std::make_unique<ProgramTable[]>(std::size_t(shape_.tables));
    outChPrg_ = std::make_unique<ProgramTable[]>(std::size_t(shape_.tables));
    inChCas_ = std::make_unique<CaSystemList[]>(std::size_t(shape_.tables));
    outChCas_ = std::make_unique<CaSystemList[]>(std::size_t(shape_.tables));

    tvInputProgram = NewTransMuxTree("tvInputProgram");
    tvOut1Program = NewTransMuxTree("tvOut1Program");
    btnRefreshInput = NamedButton(nullptr, "btnRefreshInput", "Refresh Input");
    btnRefreshOut = NamedButton(nullptr, "btnRefreshOut", "Refresh Output");
    btnSelectPrg = NamedButton(nullptr, "btnSelectPrg", "Select Program >");
    btnUnSelect = NamedButton(nullptr, "btnUnSelect", "Cancel Program");
    btnModifPrg = NamedButton(nullptr, "btnModifPrg", "Modify Program");
    lblInputRefreshTimeOut = Named(new QLabel(QStringLiteral("Input Refresh Timeout(sec)  ")), "lblInputRefreshTimeOut");
    edtTransMux_Timeout = Named(new QLineEdit, "edtTransMux_Timeout");
    lvInCa = NewTransMuxCaList("lvInCa");
    lvOutCa = NewTransMuxCaList("lvOutCa");
    btnModifCA = NamedButton(nullptr, "btnModifCA", "Modify CA");

    auto* left = new QVBoxLayout;
    left->addWidget(tvInputProgram, 3);
    left->addWidget(lvInCa, 1);
    auto* middle = new QVBoxLayout;
    middle->addStretch(1);
    for (QPushButton* b : {btnRefreshInput, btnSelectPrg, btnUnSelect, btnModifPrg, btnRefreshOut, btnModifCA})
        middle->addWidget(b);
    middle->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(tvOut1Program, 3);
    right->addWidget(lvOutCa, 1);
    auto* trees = new QHBoxLayout;
    trees->addLayout(left, 1);
    trees->addLayout(middle);
    trees->addLayout(right, 1);

    bottom_ = new QHBoxLayout;
    bottom_->addWidget(lblInputRefreshTimeOut);
    bottom_->addWidget(edtTransMux_Timeout);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(trees, 1);
    layout->addLayout(bottom_);

    ConnectGuarded(btnRefreshInput, &QPushButton::clicked, this, &TransMuxPrograms::RefreshInput);
    ConnectGuarded(btnRefreshOut, &QPushButton::clicked, this, &TransMuxPrograms::RefreshOutput);
    ConnectGuarded(btnSelectPrg, &QPushButton::clicked, this, &TransMuxPrograms::SelectProgram);
    ConnectGuarded(btnUnSelect, &QPushButton::clicked, this, &TransMuxPrograms::CancelProgram);
    ConnectGuarded(btnModifPrg, &QPushButton::clicked, this, &TransMuxPrograms::ModifyProgram);
    ConnectGuarded(btnModifCA, &QPushButton::clicked, this, &TransMuxPrograms::ModifyCa);
    connect(tvInputProgram, &QTreeWidget::itemClicked, this, Guarded([this](QTreeWidgetItem*, int) { InputClicked(); }));
    connect(tvOut1Program, &QTreeWidget::itemClicked, this, Guarded([this](QTreeWidgetItem*, int) { OutputClicked(); }));
    // textEdited fires for typing but not for setText, so filling the edit in LoadCaptions does
    // not write the timeout back.
    connect(edtTransMux_Timeout, &QLineEdit::textEdited, this, Guarded([this](const QString&) { TimeoutChanged(); }));
}

void TransMuxPrograms::LoadCaptions()
{
    // The division drops part seconds: 2500 ms shows as 2. Only the text is rounded, not the
    // stored timeout.
    edtTransMux_Timeout->setText(QString::number(TransMuxTimeout() / 1000));
    btnSelectPrg->setText(CatalogText(MsgId::SelectProgram));
}

void TransMuxPrograms::BuildTrees()
{
    const std::pair<QTreeWidget*, const std::vector<std::string>*> trees[] = {
        {tvInputProgram, &shape_.inputNames}, {tvOut1Program, &shape_.outputNames}};
    const char* titles[] = {"Input Program Information", "Output Program Information"};
    int t = 0;
    for (const auto& [tree, names] : trees) {
        tree->clear();
        auto* root = new QTreeWidgetItem(tree, QStringList{QString::fromLatin1(titles[t++])});
        for (const std::string& name : *names)
            new QTreeWidgetItem(root, QStringList{QString::fromStdString(name)});
        root->setExpanded(true);
    }
    for (int c = 0; c < shape_.tables; ++c) {
        // Only the CA lists are reset. The program tables keep their contents, but with the
        // program nodes gone ModifyProgram has no node that leads to them.
        inChCas_[std::size_t(c)] = CaSystemList{};
        outChCas_[std::size_t(c)] = CaSystemList{};
    }
    // An empty vector makes OutputRead false for every channel until the next output refresh.
    outRead_.clear();
    lvInCa->clear();
    lvOutCa->clear();
}

void TransMuxPrograms::ForgetUnit()
{
    outRead_.clear();
    // Before the page is built nothing was read.
    if (tvInputProgram)
        BuildTrees();
}

// Walks the node and everything below it. A null node or an unset image list is accepted, and an
// image number outside the list leaves the icon as it was.
void TransMuxPrograms::ApplyImages(QTreeWidgetItem* node)
{
    if (!images_ || !node)
        return;
    const int image = NodeImage(node);
    if (image >= 0 && image < images_->size())
        node->setIcon(0, images_->at(image));
    for (int i = 0; i < node->childCount(); ++i)
        ApplyImages(node->child(i));
}

// Op 0x07 goes out in the shorter request form; the other op carries an extra 0x00 before the
// channel. RebuildOutput sends 0x01 in that same place, which is what tells a plain read from a
// rebuild.
bool TransMuxPrograms::ReadProgramList(u8 op, int channel, ProgramTable& table, CaSystemList& ca)
{
    std::vector<u8> buffer(kProgramListBuffer);
    const u8 c = static_cast<u8>(channel);
    const std::string& ip = frame_.GetIp();
    const int n = op == 0x07 ? ReadMultiPacket3(ip, shape_.type, op, c, buffer.data(), kProgramListBuffer,
                                                TransMuxTimeout())
                             : ReadMultiPacket4(ip, shape_.type, op, 0x00, c, buffer.data(), kProgramListBuffer,
                                                TransMuxTimeout());
    if (n <= 0)
        return false;
    // Parsed aside: the shown list changes only for a reply that came.
    auto fresh = std::make_unique<ProgramTable>();
    CaSystemList freshCa{};
    // A list cut short would show, and let the edits send, programs the unit did not give.
    if (ParseProgramList(Received(buffer.data(), n), *fresh, freshCa) == ParseResult::Truncated)
        return false;
    // Table and CA list are replaced together, so both come from the same reply. After a false
    // return both still hold the previous read.
    table = *fresh;
    ca = freshCa;
    return true;
}

// The result is ignored, so a failed rebuild raises no message here; callers learn the outcome
// from the output refresh they run next. The default wait is 100000 ms, or 100 seconds.
void TransMuxPrograms::RebuildOutput(int channel, int timeoutMs)
{
    std::vector<u8> buffer(kProgramListBuffer);
    ReadMultiPacket4(frame_.GetIp(), shape_.type, 0x09, 0x01, static_cast<u8>(channel), buffer.data(),
                     kProgramListBuffer, timeoutMs);
}

// Acts only on a selected channel node; with the root, a program or nothing selected it returns
// silently.
void TransMuxPrograms::RefreshInput()
{
    QTreeWidgetItem* node = tvInputProgram->currentItem();
    if (!IsChannelNode(node))
        return;
    const int c = ChannelNumberOf(node);
    if (c < 1 || c > shape_.tables)
        return;
    if (!ReadProgramList(0x07, c, InChPrg(c), inChCas_[std::size_t(c - 1)])) {
        ShowMessage(CatalogText(MsgId::GettingFailure), &frame_);
        return;
    }
    // takeChildren hands over ownership, so the nodes must be deleted here. This happens after the
    // read succeeded; a failed one leaves the old programs on view.
    qDeleteAll(node->takeChildren());
    FillTeleChProgramNodes(InChPrg(c), node, c, kAllPrograms);
    ApplyImages(node);
    node->setExpanded(true);
    ShowCaSystemList(inChCas_[std::size_t(c - 1)], lvInCa);
}

void TransMuxPrograms::RefreshOutput()
{
    bool allRead = true;
    // Earlier marks are dropped before reading. With two outputs, if the first fails and the
    // second answers, the marks end as false and true, and a single message follows the loop.
    outRead_.assign(std::size_t(shape_.outputs), false);
    for (int c = 1; c <= shape_.outputs && c <= shape_.tables; ++c) {
        if (!ReadProgramList(0x09, c, OutChPrg(c), outChCas_[std::size_t(c - 1)])) {
            allRead = false;
            // The channel keeps its old nodes and table, but its mark stays false, so ModifyCa
            // refuses it.
            continue;
        }
        outRead_[std::size_t(c - 1)] = true;
        QTreeWidgetItem* node = GetChannelNode(tvOut1Program, c);
        if (!node)
            continue;
        // Frees every program node of this output; a pointer to one held across a refresh is
        // dangling afterwards.
        qDeleteAll(node->takeChildren());
        FillTeleChProgramNodes(OutChPrg(c), node, c, 1);
        ApplyImages(node);
        node->setExpanded(true);
    }
    if (QTreeWidgetItem* root = tvOut1Program->topLevelItem(0))
        root->setExpanded(true);
    if (!allRead)
        ShowMessage(CatalogText(MsgId::GettingFailure), &frame_);
}

// A true result means the unit's table was written; each other outcome has shown its own message,
// so callers just return.
bool TransMuxPrograms::ChangeProgramOnOff(int channel, int index, u8 value)
{
    switch (onOff_.Set(frame_.GetIp(), shape_.type, channel, index, value)) {
    case ProgramOnOffTable::Result::Written:
        return true;
    case ProgramOnOffTable::Result::OutOfRange:
        // The text names the program and channel asked for, then the row count and the highest
        // program number, kPrograms - 1.
        ShowMessage(CatalogFormat(MsgId::FmtProgramCannotBeSelected, index, channel, onOff_.Rows(),
                                  ProgramOnOffTable::kPrograms - 1),
                    &frame_);
        return false;
    case ProgramOnOffTable::Result::ReadFailed:
        // Writing without a fresh read would change the other programs too.
        ShowMessage(CatalogText(MsgId::GettingFailure), &frame_);
        return false;
    case ProgramOnOffTable::Result::WriteFailed:
        break;
    }
    ShowMessage(CatalogText(MsgId::SettingFailure), &frame_);
    return false;
}

// Changes the tree only and sends nothing. A program that is not in the input tree is ignored.
void TransMuxPrograms::MarkInputProgram(int channel, int index, bool on)
{
    if (QTreeWidgetItem* node = FindTransMuxPrgNode(tvInputProgram, channel, index)) {
        SetNodeImage(node, on ? kSelectedProgramImage : kUnselectedProgramImage);
        ApplyImages(node);
    }
}

void TransMuxPrograms::SelectProgram()
{
    QTreeWidgetItem* node = tvInputProgram->currentItem();
    if (!IsProgramNode(node))
        return;
    const int c = ChannelNumberOf(node->parent());
    const int index = ProgramDataOf(node);
    if (!ChangeProgramOnOff(c, index, 1))
        return;
    // Marked only once the unit has taken the change, so the image does not run ahead of the
    // on/off table.
    SetNodeImage(node, kSelectedProgramImage);
    ApplyImages(node);
    // The rebuild comes before the refresh; the other way round, the refresh would read the output
    // as it was before the selection.
    RebuildOutput(c);
    // click() runs the handlers connected to the button, as a press would, and does nothing while
    // the button is disabled.
    btnRefreshOut->click();
    QTreeWidgetItem* parent = node->parent();
    const int at = parent->indexOfChild(node);
    // Moves on to the next program so that repeated presses select one after another; on the last
    // one the selection stays. The output refresh leaves the input tree's nodes alone, so node is
    // still valid.
    if (at + 1 < parent->childCount())
        tvInputProgram->setCurrentItem(parent->child(at + 1));
}

void TransMuxPrograms::CancelProgram()
{
    QTreeWidgetItem* node = tvOut1Program->currentItem();
    if (!IsProgramNode(node))
        return;
    const int c = ChannelNumberOf(node->parent());
    const int index = ProgramDataOf(node);
    if (!ChangeProgramOnOff(c, index, 0))
        return;
    MarkInputProgram(c, index, false);
    RebuildOutput(c);
    QTreeWidgetItem* parent = node->parent();
    const int at = parent->indexOfChild(node);
    // Prefers the following program, then the preceding one. Among 3, 5 and 8, cancelling 5 picks
    // 8, cancelling 8 picks 5, and a lone program has no neighbour.
    QTreeWidgetItem* neighbour = at + 1 < parent->childCount() ? parent->child(at + 1)
                                 : at > 0                      ? parent->child(at - 1)
                                                               : nullptr;
    // The number is taken now because the refresh deletes the nodes; afterwards the new node is
    // found by it, and neighbour is merely tested for null.
    const int neighbourIndex = neighbour ? NodeValue(neighbour) : -1;
    btnRefreshOut->click();
    if (neighbour)
        if (QTreeWidgetItem* again = FindTransMuxPrgNode(tvOut1Program, c, neighbourIndex))
            tvOut1Program->setCurrentItem(again);
}

bool TransMuxPrograms::WriteProgram(const ProgramRecord& record)
{
    std::array<u8, 4096> tlv{};
    // A length of zero or less means there is nothing to send, and the unit is not contacted.
    const int length = PackProgramTlvCa2(record, tlv);
    if (length <= 0)
        return false;
    return WriteBlockWithHeader8(frame_.GetIp(), shape_.type, static_cast<u8>(record.channel),
                                 static_cast<u8>(record.index), 0x08, tlv.data(), length);
}

void TransMuxPrograms::ModifyProgram()
{
    QTreeWidgetItem* node = tvOut1Program->currentItem();
    if (!IsProgramNode(node)) {
        ShowMessageBox({.text = CatalogText(MsgId::PleaseSelectProgramNumber), .icon = QMessageBox::Warning}, &frame_);
        return;
    }
    const int c = ChannelNumberOf(node->parent());
    const int number = ProgramDataOf(node);
    if (c < 1 || c > shape_.tables)
        return;
    const ProgramTable& table = OutChPrg(c);
    // The number must lie below both the count read from the unit and the table's capacity,
    // whichever is smaller, before it indexes the array.
    if (number < 0 || number >= static_cast<int>(std::min<std::uint32_t>(table.programCount, kMaxPrograms)))
        return;
    // The dialog edits a copy, so leaving it or failing to write does not alter the table.
    ProgramRecord record = table.programs[number];
    if (!ShowProgramInfo3(record))
        return;
    if (!WriteProgram(record))
        ShowMessage(CatalogText(MsgId::SettingFailure), &frame_);
    // Runs after a failed write too, which brings the display back to what the unit reports.
    btnRefreshOut->click();
}

// Shows the CA list kept from the last successful read of that channel without asking the unit;
// after BuildTrees it is empty.
void TransMuxPrograms::InputClicked()
{
    const int c = ChannelOfNode(tvInputProgram->currentItem());
    if (c > 0 && c <= shape_.tables)
        ShowCaSystemList(inChCas_[std::size_t(c - 1)], lvInCa);
}

void TransMuxPrograms::OutputClicked()
{
    const int c = ChannelOfNode(tvOut1Program->currentItem());
    if (c > 0 && c <= shape_.tables)
        ShowCaSystemList(outChCas_[std::size_t(c - 1)], lvOutCa);
}

void TransMuxPrograms::ModifyCa()
{
    const int c = ChannelOfNode(tvOut1Program->currentItem());
    if (c <= 0 || c > shape_.tables)
        return;
    // The list shown may be another unit's or an older read's: only one read
    // by the last "Refresh Output" of this unit goes back.
    if (!OutputRead(c)) {
        ShowMessage(CatalogText(MsgId::ReadOutputFirst), &frame_);
        return;
    }
    // These units take the list behind the 8-byte head of their program edits.
    EditCaList(static_cast<u8>(c), lvOutCa, outChCas_[std::size_t(c - 1)], [this, c](const CaSystemList& list) {
        // Only a positive result counts as sent. The lambda holds c by value and reaches the
        // unit's address through the frame at the time of sending.
        return SendCaListHead8(0x47, shape_.type, 0x08, frame_.GetIp(), SelectedDevicePort(), static_cast<u8>(c),
                               list) > 0;
    });
}

void TransMuxPrograms::TimeoutChanged()
{
    // Widened before multiplying, since 3000000 seconds make 3000000000 ms, more than an int
    // holds. The largest accepted entry is 2147483 seconds, and zero passes.
    const std::int64_t ms = std::int64_t{TextToInt(edtTransMux_Timeout->text())} * 1000;
    if (ms < 0 || ms > std::numeric_limits<int>::max())
        throw ConvertError(QStringLiteral("'%1' is not a valid timeout").arg(edtTransMux_Timeout->text()));
    // ReadProgramList asks for this timeout on each call, so a new value applies from the next
    // read, for outputs as well as inputs.
    SetTransMuxTimeout(static_cast<int>(ms));
}

}  // namespace vek
