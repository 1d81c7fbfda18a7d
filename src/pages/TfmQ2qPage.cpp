/*
 * Shows and changes one adapter's settings through two block bindings, one for the parameter
 * fields and one for the selection flags, with the program list read separately into a tree. Flag
 * i belongs to the program node at position i, so the list has to be read before the flags, and
 * emptying the tree also drops the flags read for it. Each button press first points unit_ at the
 * selected node, and the bindings and the list read go to that address. Confirm writes the
 * parameters, then the flags, and after a pause reads the flags back.
 */
#include "pages/TfmQ2qPage.h"

#include "core/DecimalText.h"
#include "core/MultiDatagram.h"
#include "core/Q2qPrograms.h"
#include "devices/mux/UnreadLists.h"
#include "frames/RadioPairValue.h"
#include "frames/SetPressCheck.h"
#include "platform/CatalogText.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "platform/WaitPainting.h"
#include "widgets/EditHelpers.h"
#include "widgets/EditKeys.h"
#include "widgets/ListFill.h"
#include "widgets/NamedWidgets.h"
#include "widgets/ProgramDisplay.h"
#include "widgets/TreeHelpers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace vek {

namespace {

constexpr std::uint8_t kQ2qFamily = 0x42;
constexpr int kQ2qParamsMs = 500;
constexpr int kQ2qFlagsMs = 300;
constexpr int kQ2qRootImage = 3;

// Both bounds are allowed values, in the unit the edit shows; message is the whole text told when
// a value lies outside them.
struct Q2qRange {
    double min;
    double max;
    const char* message;
};

// Keeps the low 16 bits and pads to four digits: 0x64 gives "0064".
QString Q2qHex4(unsigned value) { return QString::asprintf("%04X", value & 0xFFFF); }

}  // namespace

// The order matters: the field rows and the key filters take the widget pointers, so the widgets
// are made first. They start without a parent and get this page as theirs once the nested layouts
// are added to outer.
TfmQ2qPage::TfmQ2qPage(QWidget* owner) : TMainPage(owner)
{
    Edit83 = NamedEdit(nullptr, "Edit83", 4);
    Edit84 = NamedEdit(nullptr, "Edit84", 5);
    Edit85 = NamedEdit(nullptr, "Edit85", 6);
    Edit86 = NamedEdit(nullptr, "Edit86", 5);
    Edit87 = NamedEdit(nullptr, "Edit87", 4);
    ComboBox13 = Named(new QComboBox, "ComboBox13");
    ComboBox14 = Named(new QComboBox, "ComboBox14");
    FillCombo(ComboBox13, {{0, "16QAM"}, {1, "32QAM"}, {2, "64QAM"}, {3, "128QAM"}, {4, "256QAM"}});
    FillCombo(ComboBox14, {{0, "ASI Mode"}, {1, "Tuner Mode"}});
    RadioButton65 = Named(new QRadioButton(QStringLiteral("Yes")), "RadioButton65");
    RadioButton66 = Named(new QRadioButton(QStringLiteral("No")), "RadioButton66");
    TreeView5 = Named(new QTreeWidget, "TreeView5");
    TreeView5->setHeaderHidden(true);
    // This root stays for the page's whole life; ClearPrograms and ReadQ2qPrograms use
    // topLevelItem(0) without a test for null.
    AddTreeNode(QStringLiteral("Program Infomation"), TreeView5->invisibleRootItem(), kQ2qRootImage, 0);
    BitBtn36 = NamedButton(nullptr, "BitBtn36", "Refresh");
    BitBtn38 = NamedButton(nullptr, "BitBtn38", "Parse Prg");
    BitBtn40 = NamedButton(nullptr, "BitBtn40", "Confirm");

    auto* grid = new QGridLayout;
    const std::pair<const char*, QWidget*> rows[] = {
        {"Tuner Freq", Edit83},  {"Tuner Symbol_Rate", Edit84}, {"Output Freq", Edit85},
        {"Symbol_Rate", Edit86}, {"RF ATT", Edit87},            {"QAM Mode", ComboBox13},
        {"Input Mode", ComboBox14}};
    // r moves on only with the second widget of a row, so label and control share it; after the
    // seven rows the reverse line lands on row 7.
    int r = 0;
    for (const auto& [label, control] : rows) {
        grid->addWidget(new QLabel(QString::fromLatin1(label)), r, 0);
        grid->addWidget(control, r++, 1);
    }
    auto* reverse = new QHBoxLayout;
    reverse->addWidget(new QLabel(QStringLiteral("Freq Reverse")));
    reverse->addWidget(RadioButton65);
    reverse->addWidget(RadioButton66);
    grid->addLayout(reverse, r++, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {BitBtn36, BitBtn38, BitBtn40})
        buttons->addWidget(b);
    auto* left = new QVBoxLayout;
    left->addLayout(grid);
    left->addLayout(buttons);
    left->addStretch(1);
    auto* outer = new QHBoxLayout(this);
    outer->addLayout(left);
    outer->addWidget(TreeView5, 1);

    params_ = std::make_unique<BlockBinding>(
        unit_, BlockExchange{.getRequest = {0x47, kQ2qFamily, 0x01}, .setHeader = {0x47, kQ2qFamily, 0x02},
                             .blockSize = 16, .getPort = BlockExchange::Port::Frame,
                             .setPort = BlockExchange::Port::Frame, .getTimeoutMs = kQ2qParamsMs,
                             .setReply = BlockExchange::SetReply::None});
    // The rows cover all 16 bytes without a gap, and Keep holds the places of bytes 10 and 15,
    // which no widget shows. A scaled field stores the text in its smallest step: "474.00" MHz is
    // 47400, "6.875" is 6875, and "10.5" dB is 105, which fits the single byte.
    params_->SetFields({
        Scaled(0, 4, Edit85, 2),            // 0.01 MHz
        Scaled(4, 2, Edit86, 3).Rounded(),  // ksym/s
        Integer(6, 2, Edit83),
        Integer(8, 2, Edit84),
        Keep(10, 1),
        Scaled(11, 1, Edit87, 1).Rounded(),  // 0.1 dB
        ListIndex(12, ComboBox13),
        RadioPairRow(13, 1, RadioPairValue(RadioButton65, 1, RadioButton66, 0)),
        ListIndex(14, ComboBox14),
        Keep(15, 1),
    });
    flags_ = std::make_unique<BlockBinding>(
        unit_, BlockExchange{.getRequest = {0x47, kQ2qFamily, 0x07}, .setHeader = {0x47, kQ2qFamily, 0x08},
                             .blockSize = kQ2qFlagCount, .getPort = BlockExchange::Port::Frame,
                             .setPort = BlockExchange::Port::Frame, .getTimeoutMs = kQ2qFlagsMs,
                             .setReply = BlockExchange::SetReply::None});
    // One field spans the whole block, because what a flag means depends on the tree: ShowFlags
    // turns a read into check marks, BuildFlags lays the marks over the bytes to send.
    flags_->SetFields({Coded(0, kQ2qFlagCount, [this](auto b) { ShowFlags(b); }, [this](auto b) { BuildFlags(b); })});
    // Added only now because ClearPrograms uses both the tree and flags_.
    programsView_ = unit_.Views().Add([this] { ClearPrograms(); });

    const auto digits = [](QChar c) { return c.isDigit() || IsEditKey(c); };
    const auto decimals = [](QChar c) { return c.isDigit() || c == QLatin1Char('.') || IsEditKey(c); };
    // The frequency and symbol rate of the tuner are sent as whole numbers, so their edits take
    // digits alone. A value on a bound passes: 6.952 in Edit86 is accepted, 6.953 is told.
    const std::pair<QLineEdit*, Q2qRange> ranges[] = {
        {Edit83, {950, 2150, "Input Value Outof Range Min=950 Max=2150MHz"}},
        {Edit84, {1000, 45000, "Input Value Outof Range Min=1 Max=45"}},
        {Edit85, {48, 870, "Input Value Outof Range Min=48 Max=870"}},
        {Edit86, {0, 6.952, "Input Value Outof Range Min=0 Max=6.952"}},
        {Edit87, {0, 16, "Input Value Outof Range Min=0,Max=16"}},
    };
    for (const auto& [edit, range] : ranges) {
        // The output frequency keeps its two decimals, so it takes "." too.
        InstallKeyFilter(edit, edit == Edit83 || edit == Edit84 ? std::function<bool(QChar)>(digits)
                                                                : std::function<bool(QChar)>(decimals));
        // The handler holds copies of the edit pointer and the range, since the ranges array is
        // gone when the constructor returns.
        ConnectExit(edit, [this, edit = edit, range = range] {
            const QString text = edit->text();
            // An empty edit may be left without a message; BitBtn40Click refuses it before
            // anything is sent.
            if (text.isEmpty())
                return;
            // Text that is no number is treated like one out of range. The text stays as typed and
            // the focus goes back to it.
            const std::optional<double> value = ParseDecimal(text.toStdString());
            if (!value || *value < range.min || *value > range.max) {
                ShowMessage(QString::fromLatin1(range.message), this);
                edit->setFocus();
            }
        });
    }
    ConnectGuarded(BitBtn36, &QPushButton::clicked, this, [this] { BitBtn36Click(); });
    ConnectGuarded(BitBtn38, &QPushButton::clicked, this, [this] { BitBtn38Click(); });
    ConnectGuarded(BitBtn40, &QPushButton::clicked, this, [this] { BitBtn40Click(); });
}

TfmQ2qPage::~TfmQ2qPage() = default;

// The remote refresh goes to RefreshAfterReset and not to BitBtn36Click, so that one failed list
// is not told twice.
void TfmQ2qPage::RunHook(PageHook hook, const QString& /*path*/)
{
    switch (hook) {
    case PageHook::RefreshQ2qPage: RefreshQ2qPage(); break;
    case PageHook::PressQ2qRefresh: RefreshAfterReset(); break;
    default: break;
    }
}

// Has to run before any request of a handler, because the operator may have selected another node
// since the last one.
void TfmQ2qPage::FollowSelectedUnit()
{
    const SelectedNode unit = Host().SelectedUnit();
    unit_.Set(unit.ip, unit.port);
}

// Gives nullptr for an index past the last program, which ShowFlags and BuildFlags both allow for.
QTreeWidgetItem* TfmQ2qPage::ProgramNode(int index) const
{
    QTreeWidgetItem* root = TreeView5->topLevelItem(0);
    return root ? root->child(index) : nullptr;
}

// With the count at 0, ShowFlags and BuildFlags touch no flag until a new list is in. Only the
// root's children are deleted, the root itself stays.
void TfmQ2qPage::ClearPrograms()
{
    QTreeWidgetItem* root = TreeView5->topLevelItem(0);
    qDeleteAll(root->takeChildren());
    programCount_ = 0;
    // Flags read for another list would select other programs.
    flags_->DropLastRead();
}

// Only a flag of exactly 1 checks a box; 0, 2 or 255 leave it unchecked. The tree's signals are
// blocked meanwhile, so setting the boxes does not pass for a click. Programs beyond the number of
// flags keep their box as it is.
void TfmQ2qPage::ShowFlags(std::span<const std::uint8_t> flags)
{
    const QSignalBlocker quiet(TreeView5);
    const int shown = std::min<int>(programCount_, int(flags.size()));
    for (int i = 0; i < shown; ++i)
        if (QTreeWidgetItem* node = ProgramNode(i))
            SetNodeChecked(node, flags[std::size_t(i)] == 1);
}

void TfmQ2qPage::BuildFlags(std::span<std::uint8_t> flags) const
{
    // Only the programs on show have a box, and a box changes its flag only
    // when it no longer stands as the flag showed it: the other flags, and a
    // flag of neither 0 nor 1 left unchecked, go back as read.
    const int shown = std::min<int>(programCount_, int(flags.size()));
    for (int i = 0; i < shown; ++i) {
        QTreeWidgetItem* node = ProgramNode(i);
        std::uint8_t& flag = flags[std::size_t(i)];
        // A flag of 2 shows unchecked; left so, both sides are false and the 2 stays, while
        // checking the box makes it 1. A flag of 1 whose box was cleared becomes 0.
        if (!node || (GetNodeChecked(node) == 1) == (flag == 1))
            continue;
        flag = GetNodeChecked(node) == 1 ? 1 : 0;
    }
}

// The old list goes before the request is sent, so a failed read leaves an empty tree and no flags
// to send, not the programs of an earlier read. A run that broke off is not shown in part.
bool TfmQ2qPage::ReadQ2qPrograms(std::uint8_t command, int timeoutMs, bool* empty)
{
    ClearPrograms();
    const std::optional<MultiDatagramReply> run = ReadMultiDatagram(
        unit_.GetIp(), unit_.GetPort(), {0x47, kQ2qFamily, command}, kCountInByte5Run, kQ2qListCapacity, timeoutMs);
    if (!run || !run->complete)
        return false;
    // Written only for a complete run, so a caller may rely on it only when the result is true.
    if (empty)
        *empty = run->bytes.empty();
    QTreeWidgetItem* root = TreeView5->topLevelItem(0);
    const std::vector<ScramblerProgram> programs = ParseQ2qPrograms(run->bytes);
    for (const ScramblerProgram& p : programs) {
        QTreeWidgetItem* node = AddTreeNode(QStringLiteral("Prg Name  ") + QString::fromLatin1(p.name), root, 0, 0);
        // Gives the node its box; the real selection comes with the flag read that the callers
        // make next.
        SetNodeChecked(node, false);
        const auto detail = [node](const QString& text) { AddTreeNode(text, node, 0, 0); };
        detail(QStringLiteral("Prg Number  ") + Q2qHex4(p.number));
        detail(QStringLiteral("PMT PID 0x") + Q2qHex4(p.pmtPid));
        detail(QStringLiteral("PCR PID 0x") + Q2qHex4(p.pcrPid));
        // Types 0 to 2 get the video label and all others the audio one, so type 4 reads "AUD PID
        // 0x". Entry k of streamPids belongs to entry k of streamTypes.
        for (std::size_t k = 0; k < p.streamTypes.size(); ++k)
            detail(QLatin1String(p.streamTypes[k] <= 2 ? "VID PID 0x" : "AUD PID 0x") + Q2qHex4(p.streamPids[k]));
    }
    // Counts the program nodes alone, not the detail lines below them, as this number bounds the
    // flag positions in use.
    programCount_ = int(programs.size());
    root->setExpanded(true);
    TreeView5->viewport()->update();
    return true;
}

void TfmQ2qPage::RefreshQ2qPage() { ResetAndRead(true); }

// Everything shown and read is dropped before the online test, so an offline unit leaves a blank
// page and Confirm has no block to send. A list that fails ends the read here; only silence on the
// parameters brings the repeat.
void TfmQ2qPage::ResetAndRead(bool mayRepeat)
{
    FollowSelectedUnit();
    // Nothing shows until this unit answers: a preset "Yes" would pass for its setting.
    params_->ShowUnknown();
    ClearPrograms();
    params_->DropLastRead();
    listFailureTold_ = false;
    if (!Host().SelectedOnline())
        return;
    if (!ReadQ2qPrograms(0x06, timings_.listMs)) {
        TellUnread(false, this);
        listFailureTold_ = true;
        return;
    }
    // Without a reply the whole sequence runs once more, list included, this time with mayRepeat
    // false; a second silence leaves the parameters blank and the flags unread.
    if (!params_->Get()) {
        if (mayRepeat)
            ResetAndRead(false);
        return;
    }
    flags_->Get();
    Host().ShowDevVersion();
}

// Goes on after a failed list, so the parameters still come. The flags read then have no box to
// change them, and a Confirm gives them back as read.
bool TfmQ2qPage::ReadAll()
{
    FollowSelectedUnit();
    const bool listed = ReadQ2qPrograms(0x06, timings_.listMs);
    params_->Get();
    flags_->Get();
    return listed;
}

void TfmQ2qPage::BitBtn36Click() { TellUnread(ReadAll(), this); }

// Taking the note with exchange clears it, so the next failure is told again.
void TfmQ2qPage::RefreshAfterReset()
{
    // The reset and read and this Refresh are one read of the unit: a list
    // failure it told already is not told again.
    const bool told = std::exchange(listFailureTold_, false);
    const bool listed = ReadAll();
    if (!told)
        TellUnread(listed, this);
}

// Command 05 gets the long wait per datagram, 10 s by default against 300 ms for the plain list,
// and the button stays disabled meanwhile.
void TfmQ2qPage::BitBtn38Click()
{
    FollowSelectedUnit();
    BitBtn38->setEnabled(false);
    bool empty = false;
    const bool read = ReadQ2qPrograms(0x05, timings_.parseMs, &empty);
    BitBtn38->setEnabled(true);
    if (!read) {
        TellUnread(false, this);
        return;
    }
    // An empty result is told apart from a failed one. The flags stay dropped, so a Confirm after
    // it sends the parameters only.
    if (empty) {
        ShowMessage(CatalogText(MsgId::ProgramIsNull), this);
        return;
    }
    flags_->Get();
}

// All fields are tested before the first send. Parameters that were not read stop the flags too,
// so no half of the page goes out in that case.
void TfmQ2qPage::BitBtn40Click()
{
    FollowSelectedUnit();
    const QLineEdit* edits[] = {Edit83, Edit84, Edit85, Edit86, Edit87};
    const bool someEmpty = std::any_of(std::begin(edits), std::end(edits), [](const QLineEdit* e) { return e->text().isEmpty(); });
    // An index below 0 is a combo box without a choice.
    if (someEmpty || ComboBox13->currentIndex() < 0 || ComboBox14->currentIndex() < 0) {
        ShowMessage(CatalogText(MsgId::PleaseInputValue), this);
        return;
    }
    if (params_->Set() == BlockBinding::SetResult::NotRead) {
        TellNotRead(CatalogText(MsgId::ParamsNotReadPressRefresh), this);
        return;
    }
    if (flags_->Set() == BlockBinding::SetResult::NotRead)
        return;  // no selection read for this list: the unit keeps its own
    // The unit gets a pause before the flags are read back, so the boxes end up showing what it
    // holds and not what was clicked.
    BitBtn40->setEnabled(false);
    WaitPainting(timings_.confirmPauseMs);
    flags_->Get();
    BitBtn40->setEnabled(true);
}

}  // namespace vek
