/*
 * Keeps the program tree and a panel of four channel rows in step with the configuration block
 * that config_ holds. A list reply from the unit fills the tree, while the block's bytes supply
 * the scramble marks, AC indexes and ECM PIDs. Panel edits go through Record straight into the
 * kept block, at the place selected_ points to, so no separate copy has to be merged later. The
 * tree's marks travel the same way through the two functions given to SetMaskCodec. CAT and PMT
 * editing stands apart from the block and talks to the unit directly.
 */
#include "pages/StandAloneScramblerPrograms.h"

#include "core/MultiDatagram.h"
#include "core/PsiDevice.h"
#include "core/ScramblerReplies.h"
#include "devices/scrambler/D70ProgramTree.h"
#include "devices/scrambler/ScramblerProgramRows.h"
#include "editors/TfrmCA_SectionForm.h"
#include "editors/TfrmPmtSec.h"
#include "frames/UnitAddress.h"
#include "pages/StandAloneScramblerConfig.h"
#include "platform/CatalogText.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "widgets/EditHelpers.h"
#include "widgets/NamedWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTreeWidget>

namespace vek {

namespace {

constexpr std::uint8_t kStandAloneFamily = 0x40;

// Pads to four digits and raises the letters: 0x1AB gives "01AB".
QString StandAloneHex4(int value) { return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper(); }

// A CAT or PMT that did not come.
void StandAloneSectionFailure(QWidget* parent)
{
    ShowMessageBox({.title = CatalogText(MsgId::NetworkManagementSystem), .text = CatalogText(MsgId::CommunicationErrorZh)},
                   parent);
}

}  // namespace

StandAloneScramblerPrograms::StandAloneScramblerPrograms(const UnitAddress& unit, QTreeWidget* tree,
                                                         StandAloneScramblerConfig& config, QWidget* parent)
    : QWidget(parent),
      Edit45(Named(new QLineEdit, "Edit45")),
      unit_(unit),
      view_(tree),
      config_(config),
      tree_(new D70ProgramTree(tree))
{
    // The block has one mask byte for each of its 32 programs, so the tree must know this limit
    // before a list is filled in.
    tree_->SetScramblablePrograms(kBlockPrograms);
    setObjectName(QStringLiteral("Panel1"));
    Edit45->setReadOnly(true);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Program Name"), this), 0, 0);
    grid->addWidget(Edit45, 0, 1, 1, 2);
    const ScramblerProgramRows rows = AddScramblerProgramRows(this, grid, 1, false);
    cbAcIndex = rows.acIndex;
    edtEcmPid = rows.ecmPid;
    for (int c = 0; c < 4; ++c) {
        const auto i = static_cast<std::size_t>(c);
        // The activated signal comes from a user's choice only, so filling the combo in
        // ShowProgram does not write back into the block.
        ConnectGuarded(cbAcIndex[i], &QComboBox::activated, this, [this, c] { AcIndexChange(c); });
        ConnectExit(edtEcmPid[i], [this, c] { EcmPidExit(c); });
        // A channel's program values are open only while the channel is on.
        connect(config_.channels[i].cbEnable, &QCheckBox::toggled, this, [this] { EnableRows(); });
    }
    connect(config_.PageControl10, &QTabWidget::currentChanged, this, [this](int shown) {
        ColourScramblerProgramRows({cbAcIndex, edtEcmPid, {}}, shown);
    });
    // currentChanged reports later switches only, so the tab already open has to be coloured by
    // hand.
    ColourScramblerProgramRows({cbAcIndex, edtEcmPid, {}}, config_.PageControl10->currentIndex());
    // The same goes for toggled: the boxes' present state must be applied once here.
    EnableRows();

    // The first function carries masks from the block to the tree, the second from the tree's
    // marks into the block's bytes. Both capture this, so config_ may call them only while this
    // widget lives.
    config_.SetMaskCodec([this](std::span<const std::uint8_t> masks) { tree_->ApplyMasks(masks); },
                         [this](std::span<std::uint8_t> masks) {
                             // Without the unit's list the tree knows no stream: the masks go back as read.
                             if (tree_->HoldsList())
                                 tree_->MarkMasks(masks);
                         });
    // The click moves selected_, which decides the bytes that later panel edits change.
    connect(tree_, &D70ProgramTree::ProgramClicked, this, [this](int index) { ShowProgram(index); });

    pmScrambler = new QMenu(this);
    pmScrambler->setObjectName(QStringLiteral("pmScrambler"));
    pmiScramblerCat = pmScrambler->addAction(QStringLiteral("Edit CAT"));
    pmiScramblerCat->setObjectName(QStringLiteral("pmiScramblerCat"));
    pmiScramblerPmt = pmScrambler->addAction(QStringLiteral("Edit PMT"));
    pmiScramblerPmt->setObjectName(QStringLiteral("pmiScramblerPmt"));
    ConnectGuarded(pmiScramblerCat, &QAction::triggered, this, [this] { EditCat(); });
    ConnectGuarded(pmiScramblerPmt, &QAction::triggered, this, [this] { EditPmt(); });
    // Without this policy Qt does not emit customContextMenuRequested, and the popup would not
    // open.
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    ConnectGuarded(view_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { PopUp(at); });
}

bool StandAloneScramblerPrograms::ReadScramblerPrograms() { return ReadList(0x02, listTimeoutMs, false); }

bool StandAloneScramblerPrograms::ParseScramblerPrograms(int timeoutMs) { return ReadList(0x01, timeoutMs, true); }

bool StandAloneScramblerPrograms::ReadList(std::uint8_t command, int timeoutMs, bool parsed)
{
    // Emptied before the request, so after a failed read no programs of an earlier list stay on
    // show.
    tree_->Clear();
    // A list past the page's room, or one that stopped short, shows nothing of itself.
    const std::optional<MultiDatagramReply> run = ReadMultiDatagram(
        unit_.GetIp(), unit_.GetPort(), {0x47, kStandAloneFamily, command}, kCountInByte5Run, kListRoom, timeoutMs);
    if (!run || !run->complete)
        return false;
    // The qualifier is needed: the member function of the same name would otherwise hide the free
    // one that decodes the bytes.
    const std::vector<ScramblerProgram> programs = vek::ParseScramblerPrograms(run->bytes);
    tree_->Fill(programs, parsed ? D70ProgramTree::ListKind::Parsed : D70ProgramTree::ListKind::Current);
    if (!programs.empty())
        Edit45->setText(tree_->ProgramName(0));
    // The streams scrambled are the kept block's until the next block read,
    // never all clear: Confirm would send that.
    BlockBinding& block = config_.Block();
    // Before the first good read there are no mask bytes to cut out, hence the test.
    if (block.HasLastRead())
        tree_->ApplyMasks(block.LastRead().subspan(StandAloneScramblerConfig::kMasksAt, kBlockPrograms));
    view_->viewport()->update();
    return true;
}

// Empties the display only; the block kept by config_ is not touched.
void StandAloneScramblerPrograms::Reset()
{
    tree_->Clear();
    selected_ = 0;
    Edit45->clear();
    for (std::size_t c = 0; c < cbAcIndex.size(); ++c) {
        edtEcmPid[c]->clear();
        const QSignalBlocker hold(cbAcIndex[c]);
        cbAcIndex[c]->setCurrentIndex(-1);
    }
}

// The span points into the block kept by config_, so a write through it is the edit itself.
// Callers fetch it afresh for each use instead of storing it, and must test for empty before
// indexing.
std::span<std::uint8_t> StandAloneScramblerPrograms::Record(int c)
{
    if (c < 0 || c >= config_.ChannelCount())
        return {};
    const std::size_t at = StandAloneScramblerConfig::kChannelAt.at(static_cast<std::size_t>(c));
    const std::span<std::uint8_t> block = config_.Block().LastRead();
    // A cut past the end of a span is undefined behaviour, so a block too short for this channel
    // counts as not read.
    if (block.size() < at + StandAloneScramblerConfig::kChannelSize)
        return {};
    return block.subspan(at, StandAloneScramblerConfig::kChannelSize);
}

void StandAloneScramblerPrograms::ShowSelectedProgram() { ShowProgram(selected_); }

void StandAloneScramblerPrograms::ShowProgram(int index)
{
    selected_ = index;
    Edit45->setText(tree_->ProgramName(index));
    const bool inBlock = index >= 0 && index < kBlockPrograms;
    // A negative index would turn into a huge unsigned offset. The clamped value is used only when
    // inBlock gave a record.
    const auto p = static_cast<std::size_t>(std::max(index, 0));
    for (std::size_t c = 0; c < cbAcIndex.size(); ++c) {
        const std::span<std::uint8_t> record = inBlock ? Record(static_cast<int>(c)) : std::span<std::uint8_t>{};
        const QSignalBlocker hold(cbAcIndex[c]);
        // A program without a place in the block, or a block not read, shows nothing to keep.
        if (record.empty()) {
            cbAcIndex[c]->setCurrentIndex(-1);
            edtEcmPid[c]->clear();
            continue;
        }
        const int ac = record[kAcIndexAt + p];
        // A stored index beyond the combo's items shows as no choice, and the byte in the block
        // stays as it was: with 3 items, a stored 3 selects nothing.
        cbAcIndex[c]->setCurrentIndex(ac < cbAcIndex[c]->count() ? ac : -1);
        // PIDs lie low byte first, two bytes a program. Program 2 is at 22 + 4 = 26 and 27, where
        // 34 12 shows as "1234". The 32 PIDs end at 22 + 64 = 86, just where the AC indexes begin.
        edtEcmPid[c]->setText(StandAloneHex4(record[kEcmPidAt + 2 * p] | record[kEcmPidAt + 2 * p + 1] << 8));
    }
}

// Writes the one byte of the selected program in this channel's record. With no record, or a
// program past the first 32, the choice has nowhere to go and is dropped.
void StandAloneScramblerPrograms::AcIndexChange(int c)
{
    const std::span<std::uint8_t> record = Record(c);
    if (record.empty() || selected_ < 0 || selected_ >= kBlockPrograms)
        return;
    const int item = cbAcIndex.at(static_cast<std::size_t>(c))->currentIndex();
    record[kAcIndexAt + static_cast<std::size_t>(selected_)] = AcChoiceOf(item);
}

// The text is checked before the record is looked up, so the check runs even when there is no
// block. A text that yields no PID leaves the stored one unchanged.
void StandAloneScramblerPrograms::EcmPidExit(int c)
{
    const std::optional<int> pid = CheckProgramEcmPid(edtEcmPid.at(static_cast<std::size_t>(c)), c, this);
    const std::span<std::uint8_t> record = Record(c);
    if (!pid || record.empty() || selected_ < 0 || selected_ >= kBlockPrograms)
        return;
    const std::size_t at = kEcmPidAt + 2 * static_cast<std::size_t>(selected_);
    // Same byte order as ShowProgram reads: 0x1FFE is stored as FE 1F.
    record[at] = static_cast<std::uint8_t>(*pid & 0xFF);
    record[at + 1] = static_cast<std::uint8_t>(*pid >> 8);
}

// Goes over all four rows whichever box changed, so it serves both the start and later toggles.
void StandAloneScramblerPrograms::EnableRows()
{
    for (std::size_t c = 0; c < cbAcIndex.size(); ++c)
        EnableScramblerProgramRow({cbAcIndex, edtEcmPid, {}}, static_cast<int>(c),
                                  config_.channels[c].cbEnable->isChecked());
}

// The menu acts on the tree's current item; the point only places it. EditPmt looks up the current
// item again when its entry is chosen.
void StandAloneScramblerPrograms::PopUp(const QPoint& at)
{
    QTreeWidgetItem* node = view_->currentItem();
    if (!node)
        return;
    pmiScramblerCat->setEnabled(true);
    // The root is no program and has no PMT; the CAT belongs to the whole stream and is open on
    // any node.
    pmiScramblerPmt->setEnabled(node != tree_->Root());
    // For a scroll area the requested point is in viewport coordinates, so it is mapped from the
    // viewport and not from the tree widget.
    pmScrambler->popup(view_->viewport()->mapToGlobal(at));
}

// The form's own section is the buffer throughout: the read fills it, the dialog edits it and the
// write sends it. A cancelled dialog writes nothing.
void StandAloneScramblerPrograms::EditCat()
{
    TfrmCA_SectionForm form(this);
    if (ReadCatSection(form.Section(), unit_.GetIp(), sectionTimeoutMs) < 1)
        return StandAloneSectionFailure(this);
    if (RunModal(form) == QDialog::Accepted && WriteCatSection(form.Section(), unit_.GetIp()) < 0)
        ShowMessage(CatalogText(MsgId::SettingFailure), this);
}

// Takes the PMT's PID from the text of the program's child line in the tree, so that line's
// wording matters here: it must contain "PMT" and end in a hexadecimal number after "0x". A node
// without such a line, for example a leaf, does nothing.
void StandAloneScramblerPrograms::EditPmt()
{
    QTreeWidgetItem* node = view_->currentItem();
    if (!node || node == tree_->Root())
        return;
    QTreeWidgetItem* pmtLine = nullptr;
    for (int i = 0; i < node->childCount() && !pmtLine; ++i)
        if (node->child(i)->text(0).contains(QLatin1String("PMT")))
            pmtLine = node->child(i);
    if (!pmtLine)
        return;
    const QString text = pmtLine->text(0);
    bool ok = false;
    // The last "0x" is taken, so a line ending in "0x0101" gives 257. Anything after the digits
    // makes the conversion fail.
    const int pid = text.mid(text.lastIndexOf(QLatin1String("0x")) + 2).toInt(&ok, 16);
    // Checked before the narrowing to 16 bits below, which would turn 0x10001 into PID 1.
    if (!ok || pid < 0 || pid > 0xFFFF)
        return;
    TfrmPmtSec form(this);
    if (ReadPmt(form.Pmt(), static_cast<std::uint16_t>(pid), unit_.GetIp(), sectionTimeoutMs) <= 0)
        return StandAloneSectionFailure(this);
    form.setWindowTitle(CatalogText(MsgId::Pmt) + QStringLiteral(" 0x") + StandAloneHex4(pid));
    if (RunModal(form) == QDialog::Accepted && WritePmt(form.Pmt(), unit_.GetIp()) < 0)
        ShowMessage(CatalogText(MsgId::SettingFailure), this);
}

}  // namespace vek
