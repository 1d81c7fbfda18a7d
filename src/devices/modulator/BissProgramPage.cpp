/*
 * Shows the programs a unit has parsed from its input and those it has selected, and sends the
 * requests that move a program between the two. A click builds a short UDP request, waits for the
 * unit, then reads a list again through ReadList and rebuilds a tree from it. The trees are never
 * edited by hand after a move: what they show comes from a list read back. Root nodes carry the
 * program's index on the unit, and SendSelection takes the index for its request from there.
 */
#include "devices/modulator/BissProgramPage.h"

#include "core/BissProgramList.h"
#include "core/DeviceLink.h"
#include "core/MessageCatalog.h"
#include "frames/TfmDev.h"
#include "platform/Convert.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "platform/NameField.h"
#include "widgets/ItemData.h"
#include "widgets/NamedWidgets.h"
#include "widgets/TreeHelpers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <array>
#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>

namespace vek {

namespace {

// The commands are byte 2 of a request, after 0x47 and the family.
constexpr std::uint8_t kBissParseCommand = 0x30;
constexpr std::uint8_t kBissSelectCommand = 0x34;
constexpr int kBissSelectTimeoutMs = 1000;
constexpr int kBissSelectedImage = 4;
constexpr int kBissUnselectedImage = 6;

// Names and providers are DVB text, shown as the program dialog shows them.
QString BissFieldText(const char* field, std::size_t size) { return DvbFieldShown(field, size).trimmed(); }

QString BissLine(const char* format, unsigned value)
{
    // snprintf stops at 63 characters and a terminator, so a longer line would be cut, not overrun
    // the buffer.
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return QString::fromLatin1(text);
}

// Types 1 to 6 get a fixed word; any other is shown by its number, so 0x1B reads "type:0x1B".
// FillBissProgramNode puts the PID after it.
QString BissStreamKind(std::uint8_t type)
{
    switch (type) {
    case 1:
    case 2: return QStringLiteral("VideoPid");
    case 3:
    case 4: return QStringLiteral("AudioPid");
    case 5: return QStringLiteral("private sections");
    case 6: return QStringLiteral("pes private");
    default: return BissLine("type:0x%2.2X", type);
    }
}

void AddBissChild(QTreeWidgetItem* parent, const QString& text)
{
    auto* child = new QTreeWidgetItem(parent, QStringList{text});
    SetNodeImage(child, 0);
}

// One program node's children, in the page's own wording.
void FillBissProgramNode(QTreeWidgetItem* node, const ProgramRecord& r)
{
    // All children are plain text without a node value. SendSelection therefore has to turn away a
    // current item that has a parent.
    AddBissChild(node, QString::fromStdString(FormatMsg(MsgId::FmtPrgNum, static_cast<unsigned>(r.programNumber))));
    const std::string name = BissFieldText(r.name, kMaxNameChars).toStdString();
    AddBissChild(node, QString::fromStdString(FormatMsg(MsgId::FmtPrgName, name.c_str())));
    AddBissChild(node, BissLine("PMT PID: 0x%.4X", r.pmtPid));
    AddBissChild(node, BissLine("PCR PID: 0x%.4X", r.pcrPid));
    AddBissChild(node, BissLine("service type: 0x%.4X", r.serviceType));
    AddBissChild(node, QStringLiteral("service provider: ") + BissFieldText(r.serviceProvider, kMaxProviderChars));
    // The count comes with the record, so it is held to the array's size before it is used as a
    // bound; the ECM PIDs below are treated the same way.
    for (std::size_t k = 0; k < std::min<std::size_t>(r.streamCount, kMaxStreams); ++k)
        AddBissChild(node, BissStreamKind(r.streamTypes[k]) + BissLine(" 0x%.4X", r.streamPids[k]));
    for (std::size_t k = 0; k < std::min<std::size_t>(r.ecmPidCount, kMaxEcmPids); ++k)
        AddBissChild(node, BissLine("ECM PID 0x%.4X", r.ecmPids[k]));
}

}  // namespace

BissProgramPage::BissProgramPage(const TfmDev& frame, std::uint8_t family)
    : tvInputProgram(Named(new QTreeWidget, "tvInputProgram")),
      tvOut1Program(Named(new QTreeWidget, "tvOut1Program")),
      btnRefreshInput(Named(new QToolButton, "btnRefreshInput")),
      btnRefreshOut(Named(new QToolButton, "btnRefreshOut")),
      btnTo(Named(new QToolButton, "btnTo")),
      btnUnSelect(Named(new QToolButton, "btnUnSelect")),
      btnParseIn(Named(new QPushButton(QStringLiteral("Parse In")), "btnParseIn")),
      edtTimeout(Named(new QLineEdit(QStringLiteral("60")), "edtTimeout")),
      frame_(frame),
      family_(family)
{
    // The two refresh buttons have no text until LoadCaptions runs; the arrows and "Parse In" are
    // the same in every language and are set here.
    setObjectName(QStringLiteral("tabBissPrgSel"));
    btnTo->setText(QStringLiteral("->"));
    btnUnSelect->setText(QStringLiteral("<-"));
    for (QTreeWidget* tree : {tvInputProgram, tvOut1Program})
        tree->setHeaderHidden(true);

    auto* middle = new QVBoxLayout;
    middle->addStretch(1);
    middle->addWidget(btnTo);
    middle->addWidget(btnUnSelect);
    middle->addStretch(1);
    auto* trees = new QGridLayout;
    trees->addWidget(btnRefreshInput, 0, 0);
    trees->addWidget(btnRefreshOut, 0, 2);
    trees->addWidget(tvInputProgram, 1, 0);
    trees->addLayout(middle, 1, 1);
    trees->addWidget(tvOut1Program, 1, 2);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(btnParseIn);
    bottom->addWidget(new QLabel(QStringLiteral("Timeout")));
    bottom->addWidget(edtTimeout);
    bottom->addWidget(new QLabel(QStringLiteral("sec")));
    bottom->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(trees);
    layout->addLayout(bottom);

    ConnectGuarded(btnParseIn, &QPushButton::clicked, this, &BissProgramPage::btnParseInClick);
    ConnectGuarded(btnRefreshInput, &QToolButton::clicked, this, &BissProgramPage::btnRefreshInputClick);
    ConnectGuarded(btnRefreshOut, &QToolButton::clicked, this, &BissProgramPage::btnRefreshOutClick);
    ConnectGuarded(btnTo, &QToolButton::clicked, this, &BissProgramPage::btnToClick);
    ConnectGuarded(btnUnSelect, &QToolButton::clicked, this, &BissProgramPage::btnUnSelectClick);
    // "->" and "<-" send the index of a program of the tree: never one of another unit's.
    unitView_ = frame_.Views().Add([this] {
        tvInputProgram->clear();
        tvOut1Program->clear();
    });
}

BissProgramPage::~BissProgramPage() = default;

void BissProgramPage::LoadCaptions()
{
    btnRefreshInput->setText(QString::fromStdString(Msg(MsgId::RefreshInput)));
    btnRefreshOut->setText(QString::fromStdString(Msg(MsgId::RefreshOutput)));
}

// Turns the seconds typed into milliseconds, multiplying in 64 bits and clamping after. "60" gives
// 60000; 3000000 seconds would be 3000000000 ms and becomes 2147483647; a negative number becomes
// 0.
int BissProgramPage::TimeoutMs() const
{
    // A huge number of seconds must not wrap into a short wait.
    const long long ms = static_cast<long long>(TextToInt(edtTimeout->text())) * msPerTimeoutSecond;
    return static_cast<int>(std::clamp<long long>(ms, 0, std::numeric_limits<int>::max()));
}

// The result is never null: after a failed read the operator is told and the list is returned all
// the same, so callers dereference it without a check and show the programs that did arrive.
std::unique_ptr<BissProgramList> BissProgramPage::ReadList(std::uint8_t list, int timeoutMs)
{
    auto read = std::make_unique<BissProgramList>();
    if (!ReadBissProgramList(frame_.GetIp(), frame_.GetPort(), family_, list, timeoutMs, *read))
        ShowMessage(QString::fromStdString(Msg(MsgId::GettingFailure)), this);
    return read;
}

void BissProgramPage::btnParseInClick()
{
    const int timeoutMs = TimeoutMs();
    // One buffer serves both ways: the first 3 bytes go out as the request, and the reply may
    // overwrite all 1024.
    std::array<std::uint8_t, 1024> buffer{0x47, family_, kBissParseCommand};
    // The unit answers when it has parsed; what it says is not needed.
    UdpRequestBuf(frame_.GetIp(), frame_.GetPort(), buffer.data(), 3, buffer.data(),
                  static_cast<int>(buffer.size()), timeoutMs);
    // Runs after a time-out too, as the result of the request is not looked at. The refresh
    // applies the same time-out setting to its own read.
    btnRefreshInputClick();
}

void BissProgramPage::btnRefreshInputClick()
{
    // Clearing the tree deletes its items, so the place is kept as a number and not as a pointer.
    // It is a position only: if the unit now lists other programs, another one may be selected
    // there.
    const int position = AbsoluteIndexOf(tvInputProgram, tvInputProgram->currentItem());
    tvInputProgram->clear();
    const int timeoutMs = TimeoutMs();
    const auto list = ReadList(kBissInputList, timeoutMs);
    FillBissProgramTree(*list, tvInputProgram, true);
    SelectAbsolute(tvInputProgram, position);
}

void BissProgramPage::btnRefreshOutClick()
{
    // Emptied before the read, so programs of an earlier read do not stay on show while the unit
    // is asked or after it failed to answer.
    tvOut1Program->clear();
    const int timeoutMs = TimeoutMs();
    const auto list = ReadList(kBissOutputList, timeoutMs);
    FillBissProgramTree(*list, tvOut1Program, false);
}

void BissProgramPage::SendSelection(QTreeWidget* tree, std::uint8_t on)
{
    // Only a root node stands for a program. With a child line current, or nothing, no request is
    // sent, but the output list is still read again.
    QTreeWidgetItem* node = tree->currentItem();
    if (node && !node->parent()) {
        // Five bytes go out. Taking the program with index 3 sends 47, the family, 34, 03, 01;
        // putting it back ends in 00 instead.
        std::array<std::uint8_t, 1024> buffer{0x47, family_, kBissSelectCommand,
                                              static_cast<std::uint8_t>(NodeValue(node)), on};
        // The refreshed output list shows whether the unit took it.
        UdpRequestBuf(frame_.GetIp(), frame_.GetPort(), buffer.data(), 5, buffer.data(),
                      static_cast<int>(buffer.size()), kBissSelectTimeoutMs);
    }
    btnRefreshOutClick();
}

// Both arrows read only the output list again, so the input tree's images show the state of its
// own last refresh.
void BissProgramPage::btnToClick() { SendSelection(tvInputProgram, 1); }

void BissProgramPage::btnUnSelectClick() { SendSelection(tvOut1Program, 0); }

// Adds to whatever the tree holds, so callers clear it first. With all set every program gets a
// node and the image tells the selected ones apart; without it the others are left out.
void BissProgramPage::FillBissProgramTree(const BissProgramList& list, QTreeWidget* tree, bool all)
{
    // The table's count is capped at kMaxPrograms, which keeps i inside the arrays whatever was
    // received.
    const std::size_t count = std::min<std::size_t>(list.table.programCount, kMaxPrograms);
    for (std::size_t i = 0; i < count; ++i) {
        const bool selected = list.selected[i] == 1;
        if (!all && !selected)
            continue;
        const ProgramRecord& r = list.table.programs[i];
        auto* node = new QTreeWidgetItem(tree, QStringList{BissFieldText(r.name, kMaxNameChars)});
        SetNodeImage(node, selected ? kBissSelectedImage : kBissUnselectedImage);
        // The index in the table, not the row in the tree. If only programs 1 and 4 are selected,
        // the output tree has rows 0 and 1 but values 1 and 4, and the unit must be sent the
        // latter.
        SetNodeValue(node, static_cast<int>(i));
        FillBissProgramNode(node, r);
    }
}

}  // namespace vek
