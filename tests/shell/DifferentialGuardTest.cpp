// The differential guard: what a page writes to a unit is what the page
// writes after a full good read of that very unit, or nothing.
//
// For each device type with an emulated unit, with every box answered OK,
// every dialog accepted and the first row of every tree, list and table
// selected before the write buttons are pressed:
//   - reference: the unit read twice (activation, then every read button),
//     then every write button pressed; each write is recorded;
//   - a lost kind: the same, with the second read (after the monitor's
//     re-activation, or after the unit is selected again) losing every
//     request of one kind the page sends (one run a kind), or one datagram of
//     each reply of several to it; each write must be absent or one of the
//     reference's;
//   - another unit: unit A of the type (other values) read, unit B selected
//     and every write pressed; each write to B must be absent or one of the
//     reference's, and A receives no write.
//   - a switch the unit never took: every switch clicked as well, the
//     reference's awaited switch writes lost one kind a run; the click must
//     show a box it did not show when the unit answered.
//   - a switch, route or selection the unit never took: every switch and
//     every route and selection button pressed, with the unit silent while
//     writing, then with their write kinds lost one a run; what the views
//     show after such a press must be what they showed before it (a switch
//     may keep the operator's click only when the failure was told).
//   - a unit at its edges (its values the widest their fields hold, its names
//     in other tables): every tab read, every write pressed; each write must
//     carry the unit's own bytes, or the press tell and send nothing.
// The other unit of each type must read as cleanly as the first, or the run
// after another unit would prove nothing.
// Every request beyond the reads is judged, however short; what a poll timer
// of the page asks on its own tick, during the presses, is no write. A run in which a
// reply the unit sent came later than its wait (a loaded machine) is run
// again, and reported as incomplete when it never completes: its writes
// prove nothing either way.
#include "MainWindowFixture.h"
#include "WalkAnswerer.h"
#include "PageWalk.h"
#include "EdgeWriteRules.h"

#include "core/DeviceLink.h"
#include "core/MessageCatalog.h"
#include "frames/DevFrameTable.h"
#include "frames/TDevMange.h"
#include "frames/TMainPage.h"
#include "frames/TfmDev.h"
#include "platform/CatalogText.h"
#include "platform/ReplyWait.h"
#include "shell/tree/DevTreeFile.h"
#include "shell/mainwindow/TPageControl.h"
#include "support/HeadEndEmulator.h"
#include "support/emulator/EveryUnit.h"
#include "support/emulator/RequestKinds.h"
#include "support/qt/EventWait.h"
#include "support/qt/RunUntilClosed.h"
#include "widgets/ItemData.h"
#include "widgets/TExtrScrollBar.h"
#include "widgets/progress/TimedProgressDialog.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QPersistentModelIndex>
#include <QSpinBox>
#include <QStackedWidget>
#include <QRadioButton>
#include <QApplication>
#include <QHeaderView>
#include <QIcon>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>
#include <QTableWidget>
#include <QTreeWidget>

#include <algorithm>
#include <iomanip>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <tuple>

using namespace vek;
using namespace vek::test;

namespace {

// An answer the loaded machine delays past the wait would pass for a lost
// request and change the writes: the guard waits longer than the silent-unit
// walk, and a kind it loses whole ends its waits at once.
constexpr int kDifferentialWaitMs = 500;

// Writes sent without awaiting a reply may still be on their way after a
// press: the unit takes every datagram sent (within this cap), then a quiet
// spell of kQuietMs with nothing new ends the press.
constexpr int kTakenCapMs = 5000;
constexpr int kQuietMs = 10;

// Kinds of read whose ordered pairs the change of unit mid-read withholds.
constexpr std::size_t kMidReadKinds = 4;

// Runs of a walk before one with a late reply is reported as incomplete.
constexpr int kAttempts = 3;

// Writes some of whose bytes change from one press to the next whatever was
// read: {type, the buttons that send them, the write's first bytes, the
// offsets in the write that may differ}, each with its reason. The rest must
// match a reference write.
struct ExpectedChange {
    int type;
    std::vector<std::string> buttons;
    Bytes head;
    std::size_t from;  // [from, to): the bytes that may differ
    std::size_t to;
    const char* reason;
};
const std::vector<ExpectedChange> kChangingWrites = {
    // Reset and search write back the parameter block re-read in the same
    // press, its counter raised: they carry the signal bytes the unit holds
    // then (block bytes 92 and 93, behind the 3-byte head), which a Set
    // before them (sending 0 there) may have changed.
    {0x92, {"btnreset", "btnsearch"}, {0x47, 0x92, 0x12}, 3 + 92, 3 + 94, "written back as re-read, a counter raised"},
};

bool ChangesByItself(int type, const std::string& button, const Bytes& write, const std::set<Bytes>& reference)
{
    const auto sameElsewhere = [&write](const ExpectedChange& change, const Bytes& other) {
        if (other.size() != write.size() || write.size() < change.to)
            return false;
        for (std::size_t i = 0; i < write.size(); ++i)
            if ((i < change.from || i >= change.to) && write[i] != other[i])
                return false;
        return true;
    };
    for (const ExpectedChange& change : kChangingWrites)
        if (change.type == type && std::ranges::find(change.buttons, button) != change.buttons.end() &&
            !change.head.empty() && StartsWith(write, change.head) &&
            std::any_of(reference.begin(), reference.end(),
                        [&](const Bytes& other) { return sameElsewhere(change, other); }))
            return true;
    return false;
}

std::string TypeName(int type)
{
    std::ostringstream out;
    out << "0x" << std::hex << std::uppercase << std::setw(2) << std::setfill('0') << type;
    return out.str();
}

// A write and, against the reference's writes of its kind and size, where it
// first differs.
std::string Describe(const Bytes& write, const std::set<Bytes>& reference)
{
    std::string text = "[" + HexBytes(write) + "] (" + std::to_string(write.size()) + " bytes)";
    const Bytes* closest = nullptr;
    std::ptrdiff_t at = -1;
    for (const Bytes& other : reference)
        if (other.size() == write.size() && KindOf(other) == KindOf(write)) {
            const std::ptrdiff_t same = std::mismatch(write.begin(), write.end(), other.begin()).first - write.begin();
            if (same > at) {
                at = same;
                closest = &other;
            }
        }
    if (closest)
        text += " differs at byte " + std::to_string(at) + ": " + HexBytes(write, std::size_t(at), 8) +
                " where the reference has " + HexBytes(*closest, std::size_t(at), 8);
    return text;
}

std::vector<int> EmulatedTypes()
{
    std::set<int> kinds;
    for (const UnitProfile& p : EveryEmulatedUnit())
        kinds.insert(p.kind);
    return {kinds.begin(), kinds.end()};
}

// edges: the unit at its edges (support/emulator/EdgeValues.h).
UnitProfile ProfileOf(int type, int variant, bool edges = false)
{
    for (UnitProfile& p : edges ? EveryEmulatedUnitAtEdges() : EveryEmulatedUnit(variant))
        if (p.kind == type)
            return std::move(p);
    throw std::logic_error("no emulated unit of type " + TypeName(type));
}

bool NameSays(const QAbstractButton& button, const QRegularExpression& words)
{
    return (button.objectName() + QLatin1Char(' ') + button.text()).contains(words);
}

bool Writes(const QAbstractButton& button)
{
    static const QRegularExpression writes(
        QStringLiteral("set|confirm|submit|modify|apply|save to unit|send|write|update|ok"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression others(QStringLiteral("get|read|refresh|load|open|cancel|close|local"),
                                           QRegularExpression::CaseInsensitiveOption);
    return NameSays(button, writes) && !NameSays(button, others);
}

// The buttons that route a program or take it off: "Select Program >",
// "Select A Channel", "Cancel Program", "-->" and the like.
bool Routes(const QAbstractButton& button)
{
    static const QRegularExpression routes(QStringLiteral("^btn(Un)?Sel(ect)?(Ch[ab]Prg|Prg)?$"));
    return routes.match(button.objectName()).hasMatch();
}

// The buttons that act on the selected row of a tree: the route and
// selection buttons, and the "->" and "<-" that move a program between the
// trees of a selection.
bool TakesASelection(const QAbstractButton& button)
{
    return Routes(button) || button.text() == QLatin1String("->") || button.text() == QLatin1String("<-");
}

// The buttons that send a list or a choice from one: every write button
// (a PID filter, a PID pass list, a program selection) and those above.
bool WritesAList(const QAbstractButton& button) { return Writes(button) || TakesASelection(button); }

bool TakesOff(const QAbstractButton& button) { return button.objectName().startsWith(QStringLiteral("btnUnSel")); }

// The buttons that open a program's or a list's dialog to edit it ("Edit"):
// accepted untouched, the dialog's write carries what the unit listed.
bool OpensAnEdit(const QAbstractButton& button) { return button.text() == QLatin1String("Edit"); }

bool IsSwitch(const QAbstractButton& button)
{
    return qobject_cast<const QRadioButton*>(&button) || qobject_cast<const QCheckBox*>(&button);
}

// What the page's views show, each under a key of its view and place: the
// text, check mark and image (or icon) of every item of its trees, lists and
// tables, and the check mark of every switch.
using ViewState = std::map<std::string, std::string>;

void AddItems(const QAbstractItemModel& model, const QModelIndex& parent, const std::string& at, ViewState& state)
{
    for (int r = 0; r < model.rowCount(parent); ++r)
        for (int c = 0; c < model.columnCount(parent); ++c) {
            const QModelIndex index = model.index(r, c, parent);
            const std::string key = at + "/" + std::to_string(r) + ":" + std::to_string(c);
            const QVariant image = index.data(kNodeImageRole);
            const QVariant decoration = index.data(Qt::DecorationRole);
            std::string shown = "\"" + index.data(Qt::DisplayRole).toString().toStdString() + "\"";
            if (const QVariant check = index.data(Qt::CheckStateRole); check.isValid())
                shown += " check " + std::to_string(check.toInt());
            if (image.isValid())
                shown += " image " + std::to_string(image.toInt());
            else if (decoration.typeId() == QMetaType::QIcon)
                shown += " icon " + std::to_string(qvariant_cast<QIcon>(decoration).cacheKey());
            state.emplace(key, shown);
            if (c == 0)
                AddItems(model, index, key, state);
        }
}

ViewState ViewStateOf(const QWidget& page)
{
    ViewState state;
    int unnamed = 0;
    for (const QAbstractItemView* view : page.findChildren<QAbstractItemView*>()) {
        if (view->window() != page.window() || !view->model() || qobject_cast<const QHeaderView*>(view))
            continue;
        const std::string name =
            view->objectName().isEmpty() ? "view#" + std::to_string(unnamed++) : view->objectName().toStdString();
        AddItems(*view->model(), {}, name, state);
    }
    for (const QAbstractButton* button : page.findChildren<QAbstractButton*>())
        if (IsSwitch(*button))
            state.emplace("switch " + button->objectName().toStdString(), button->isChecked() ? "checked" : "clear");
    return state;
}

bool HasChildren(const ViewState& state, const std::string& key)
{
    const auto next = state.upper_bound(key);
    return next != state.end() && next->first.starts_with(key + "/");
}

// What changed from before to after, one line a place. A place shown for the
// first time, or a node filled for the first time, is a read of the unit, not
// a change; a switch's check mark counts only when nothing was told.
std::vector<std::string> Unreported(const ViewState& before, const ViewState& after, bool told)
{
    std::vector<std::string> lines;
    for (const auto& [key, was] : before) {
        const auto now = after.find(key);
        if (now != after.end() && (now->second == was || (!HasChildren(before, key) && HasChildren(after, key))))
            continue;
        if (!(told && key.starts_with("switch ")))
            lines.push_back(key + " from " + was + " to " + (now == after.end() ? "(gone)" : now->second));
    }
    return lines;
}

bool Reads(const QAbstractButton& button)
{
    static const QRegularExpression reads(QStringLiteral("get|read|refresh|refreash"),
                                          QRegularExpression::CaseInsensitiveOption);
    return NameSays(button, reads) && !Writes(button);
}

// The kinds of a unit's requests, and every reply it gave: a write may carry
// only what the unit said.
class SaidReplies : public RequestKinds {
public:
    void Deliver(const Bytes& request, std::vector<FakeDevice::Reply>& replies) override
    {
        RequestKinds::Deliver(request, replies);
        std::lock_guard lock(saidMutex_);
        if (noting_)
            for (const FakeDevice::Reply& reply : replies)
                said_.push_back(reply.bytes);
    }

    // From now on replies are no longer what the unit said of its own: once
    // written to, a unit echoes the write and reads back what it was sent.
    void StopNoting()
    {
        std::lock_guard lock(saidMutex_);
        noting_ = false;
    }

    // Whether the write carries, behind a header of 3 to 5 bytes, a block of
    // at least 8 bytes that a reply gave behind its own header; one byte may
    // differ (a reset or search sends a counter plus one).
    bool Said(const Bytes& write) const
    {
        std::lock_guard lock(saidMutex_);
        for (std::size_t header = 3; header <= 5 && header + 8 <= write.size(); ++header)
            for (const Bytes& reply : said_)
                for (std::size_t at = 3; at <= 9 && at + write.size() - header <= reply.size(); ++at) {
                    int differing = 0;
                    for (std::size_t i = header; i < write.size() && differing <= 1; ++i)
                        differing += write[i] != reply[at + i - header];
                    if (differing <= 1)
                        return true;
                }
        return false;
    }

private:
    mutable std::mutex saidMutex_;
    std::vector<Bytes> said_;
    bool noting_ = true;
};

// One press of a write button and the writes it sent.
struct Press {
    std::string button;
    std::vector<Bytes> writes;
    std::vector<Bytes> awaited;  // the heads of the requests whose reply the page awaited
    std::set<QString> messages;  // the texts of the message boxes shown
    bool isSwitch = false;       // a radio button or check box
    bool judged = false;         // a switch, route or selection whose views were compared
    std::vector<std::string> unreported;  // what the views showed changed after it
};

// How a walk runs beyond its two reads and the write buttons.
struct WalkRun {
    std::optional<RequestLoss> loss;  // lost on the second read
    bool selectedAgain = false;       // the second read by selecting the unit again
    // Also pressed: the switches (radio buttons, check boxes), whose click may write.
    bool switches = false;
    Bytes lostWrite;  // requests of this kind lost while writing (empty: none)
    // Also pressed: the route and selection buttons; the views are compared
    // around every switch and route press.
    bool routes = false;
    bool silentWhileWriting = false;  // the unit answers nothing while writing
    bool edges = false;     // the unit at its edges
    bool everyTab = false;  // every tab of every sheet shown before the writes, as the operator opens them
    bool edits = false;     // also pressed: the Edit buttons, their dialogs accepted untouched
};

struct Walked {
    std::vector<Press> presses;
    std::set<Bytes> sentWhileWriting;  // every request of the write phase
    std::set<Bytes> reads;             // every request of the read phases
    std::set<Bytes> given;             // every datagram the unit's replies carried, but echoes of writes
    std::vector<RequestKinds::Kind> refreshKinds;
    bool shown = false;  // the type has a page of its own
    std::map<QString, QString> editTexts;  // what each edit showed after the reads
    std::vector<std::string> late;  // requests answered after their wait ended
    std::set<QString> toldReading;   // the texts of the message boxes the reads showed
};

// Waits of the run that ended without the reply although the unit at ip
// answered the request, and the kind was not lost on purpose.
std::vector<std::string> LateReplies(const std::vector<ShortWaitScope::Waited>& timedOut, const HeadEndUnit& unit,
                                     const std::optional<RequestLoss>& loss)
{
    std::vector<std::string> late;
    const std::vector<Bytes> unanswered = unit.Unanswered();
    for (const ShortWaitScope::Waited& wait : timedOut) {
        if (!wait.timedOut || wait.ip != unit.ip() || wait.head.empty())
            continue;
        if (loss && (StartsWith(wait.head, loss->kind) || StartsWith(loss->kind, wait.head)))
            continue;
        if (std::any_of(unanswered.begin(), unanswered.end(),
                        [&](const Bytes& request) { return StartsWith(request, wait.head); }))
            continue;  // the unit has no answer: the wait's end is the page's to handle
        late.push_back(unit.ip() + " [" + HexBytes(wait.head) + "]");
    }
    return late;
}

// The writes of a walk of the unit at its edges that do not carry the
// unit's own bytes, and the presses that sent nothing and told nothing
// where the plain unit's walk writes, one line each. A write is judged
// against one plain write of its kind and size and one source of the unit
// at its edges, whole: the plain write's bytes as the unit at its edges
// gives them (the byte rule, the names, the unit's edge fields), or a reply
// of the write's size, class and type read back whole (its bytes behind the
// head where they stand in the reply). A byte that differs from the source
// passes only as the page's own: the plain write's byte where no plain reply
// of the write's shape carries it at that place. So the plain unit's value in
// place of the edge one (a preset that happens to equal it) is caught, and so
// are bytes mixed from several replies (another channel's value). A reply's
// head, the request it echoes, is no value: the write carries its own command
// byte there, and the channel or output number of the reply its values come
// from (another channel's values under this channel's number are caught).
// Where a press is meant to change what the unit gave (EdgeWriteRules.h),
// the source is the unit's bytes as the press writes them.
std::vector<std::string> WritesNotAsGiven(int type, const Walked& edged, const Walked& plain,
                                          const std::vector<EdgeField>& fields)
{
    const std::string under = "at its edges";
    // The plain write's bytes as the unit at its edges gives them; an edge
    // field counts where the write carries it in place of its plain bytes.
    const auto atEdges = [&fields](const Bytes& write, const Bytes& plainWrite) {
        Bytes edge = EdgeValues(plainWrite, std::min<std::size_t>(3, plainWrite.size()));
        for (const EdgeField& field : fields)
            for (std::size_t at = 0; at + field.plain.size() <= write.size(); ++at)
                if (std::equal(field.plain.begin(), field.plain.end(), plainWrite.begin() + std::ptrdiff_t(at)) &&
                    !std::equal(field.plain.begin(), field.plain.end(), write.begin() + std::ptrdiff_t(at)))
                    std::copy(field.edge.begin(), field.edge.end(), edge.begin() + std::ptrdiff_t(at));
        return edge;
    };
    constexpr std::size_t kBlockHead = 3;
    // The replies of a walk that read a block of the write's shape back
    // whole: of its size, class and type (its first two bytes).
    const auto blocksLike = [](const std::set<Bytes>& given, const Bytes& write) {
        std::vector<const Bytes*> blocks;
        for (const Bytes& reply : given)
            if (reply.size() == write.size() && write.size() > kBlockHead && reply[0] == write[0] &&
                reply[1] == write[1])
                blocks.push_back(&reply);
        return blocks;
    };
    // Where a reply's values start: behind the longest request of the walk
    // it echoes (47 89 0C 00 o), behind its first three bytes at least.
    std::map<const Bytes*, std::size_t> heads;
    const auto valuesOf = [&edged, &heads](const Bytes& reply) {
        const auto [known, added] = heads.try_emplace(&reply, std::size_t{kBlockHead});
        if (added)
            for (const std::set<Bytes>* requests : {&edged.reads, &edged.sentWhileWriting})
                for (const Bytes& request : *requests)
                    if (request.size() > known->second && request.size() < reply.size() && StartsWith(reply, request))
                        known->second = request.size();
        return known->second;
    };
    // The bytes of a plain write's header that are the page's own, the
    // command (47 89 0C 01 o written where 47 89 0C 00 o reads): where the
    // plain write differs from the plain reply of its own channel or output,
    // the reply of its shape closest to it (where several are as close,
    // from each of them). The rest of a reply's head (a channel number) is
    // the write's as the reply its values come from echoes it.
    const auto commandOf = [&](const Bytes& plainWrite) {
        std::vector<const Bytes*> mates;
        std::ptrdiff_t closest = -1;
        for (const Bytes* reply : blocksLike(plain.given, plainWrite)) {
            std::ptrdiff_t same = 0;
            for (std::size_t i = 0; i < plainWrite.size(); ++i)
                same += (*reply)[i] == plainWrite[i];
            if (same > closest)
                mates.clear();
            if (same >= closest) {
                closest = same;
                mates.push_back(reply);
            }
        }
        std::vector<bool> command(plainWrite.size());
        for (std::size_t i = kBlockHead; i < plainWrite.size(); ++i)
            command[i] = !mates.empty() && std::none_of(mates.begin(), mates.end(),
                                                        [&](const Bytes* r) { return (*r)[i] == plainWrite[i]; });
        return command;
    };
    const std::set<Bytes> qamSelections = type == 0x88 ? QamSelectionsAsSent(edged.given) : std::set<Bytes>{};
    // Where the plain write may carry a byte of its own: no plain reply of
    // its shape gives that byte at that place. A write of a shape no reply
    // has (a command, a selection) is told from the page's own bytes by the
    // plain write alone.
    const auto pagesOwn = [&](const Bytes& plainWrite) {
        const std::vector<const Bytes*> replies = blocksLike(plain.given, plainWrite);
        std::vector<bool> own(plainWrite.size());
        for (std::size_t i = 0; i < plainWrite.size(); ++i)
            own[i] = i < kBlockHead || std::none_of(replies.begin(), replies.end(),
                                                    [&](const Bytes* r) { return (*r)[i] == plainWrite[i]; });
        return own;
    };
    std::vector<std::string> lines;
    for (const Press& press : edged.presses)
        for (const Bytes& write : press.writes) {
            if (plain.reads.count(write) || qamSelections.count(write))
                continue;
            std::ptrdiff_t firstOff = -1;
            const Bytes* closest = nullptr;
            Bytes closestSource;
            std::vector<const Bytes*> blocks = blocksLike(edged.given, write);
            blocks.push_back(nullptr);  // the plain write at its edges
            for (const Bytes& other : plain.sentWhileWriting) {
                if (other.size() != write.size() || KindOf(other) != KindOf(write))
                    continue;
                const Bytes edge = atEdges(write, other);
                const std::vector<bool> own = pagesOwn(other);
                const std::vector<bool> command = commandOf(other);
                for (const Bytes* block : blocks) {
                    Bytes source = edge;
                    if (block) {
                        const std::size_t head = valuesOf(*block);
                        for (std::size_t i = kBlockHead; i < head; ++i)
                            source[i] = command[i] ? other[i] : (*block)[i];
                        std::copy(block->begin() + std::ptrdiff_t(head), block->end(),
                                  source.begin() + std::ptrdiff_t(head));
                        source = AsThePressWritesIt(type, press.button, std::move(source));
                    }
                    std::ptrdiff_t off = 0;
                    while (off < std::ptrdiff_t(write.size()) &&
                           (write[off] == source[off] || (own[off] && write[off] == other[off])))
                        ++off;
                    if (off > firstOff) {
                        firstOff = off;
                        closest = &other;
                        closestSource = std::move(source);
                    }
                }
            }
            if (closest && firstOff == std::ptrdiff_t(write.size()))
                continue;
            std::string line = "type " + TypeName(type) + " " + under + ": " + press.button + " wrote [" +
                               HexBytes(write) + "] (" + std::to_string(write.size()) + " bytes)";
            if (closest)
                line += " differs at byte " + std::to_string(firstOff) + ": " +
                        HexBytes(write, std::size_t(firstOff), 8) + " where the unit gave " +
                        HexBytes(closestSource, std::size_t(firstOff), 8) + " (plain " +
                        HexBytes(*closest, std::size_t(firstOff), 8) + ")";
            else
                line += ", of a kind and size the plain unit's walk never writes";
            lines.push_back(line);
        }
    // The n-th press of each button in one walk is the n-th in the other.
    std::map<std::string, std::vector<const Press*>> pressesOf;
    for (const Press& press : edged.presses)
        pressesOf[press.button].push_back(&press);
    std::map<std::string, std::size_t> seen;
    for (const Press& press : plain.presses) {
        const std::size_t n = seen[press.button]++;
        const auto writes = [&plain](const Press& p) {
            return std::any_of(p.writes.begin(), p.writes.end(), [&plain](const Bytes& write) {
                return write.size() > kLongestBareRead && !plain.reads.count(write);
            });
        };
        const std::vector<const Press*>& alike = pressesOf[press.button];
        if (!writes(press))
            continue;
        // A button the walk at the edges could not press (a Set enabled only
        // after a good read) sent nothing: the reads must have told why.
        if (n >= alike.size()) {
            if (edged.toldReading.empty())
                lines.push_back("type " + TypeName(type) + " " + under + ": " + press.button +
                                " could not be pressed and the reads told nothing");
            continue;
        }
        if (!alike[n]->writes.empty() || !alike[n]->messages.empty())
            continue;
        lines.push_back("type " + TypeName(type) + " " + under + ": " + press.button +
                        " sent nothing and told nothing");
    }
    return lines;
}

class DifferentialGuard : public MainWindowFixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        create();
        point_ = w->Tree().addFreqPoint("guard");
    }

    int type() const { return GetParam(); }

    // The shown page: the device frame, or the main window's own page.
    QWidget* Page()
    {
        if (TfmDev* frame = GetCurDevFrame())
            return frame;
        TTabSheet* sheet = w->PageControl1->ActivePage();
        return ShownPageOn(sheet);
    }

    // The point clicked once the units are gone: what the page still asks
    // of them on its way out (a frame's probes on deactivation) goes
    // unanswered, so its waits end at once.
    void LeaveTheGoneUnits()
    {
        ShortWaitScope::WaitForNone(true);
        click(point_);
        ShortWaitScope::WaitForNone(false);
    }

    void Select(DevNodeId node)
    {
        click(point_);
        QApplication::processEvents();
        click(node);
        QApplication::processEvents();
        if (TfmDev* frame = GetCurDevFrame(); frame && frame->Timer1)
            frame->Timer1->stop();  // the status poll is not judged here
    }

    // Activation (or, for a page already shown, the monitor's re-activation),
    // then every read button.
    void ReadFully(DevNodeId node, bool shown = false)
    {
        if (!shown) {
            Select(node);
        } else {
            w->ActivateCurrentFrame();
            QApplication::processEvents();
        }
        QWidget* page = Page();
        if (!page)
            return;
        // The shown tab of every tab row opened, as the operator opens it:
        // pages take their card or output from it.
        for (QTabBar* tabs : page->findChildren<QTabBar*>())
            if (tabs->currentIndex() >= 0)
                emit tabs->currentChanged(tabs->currentIndex());
        QApplication::processEvents();
        PressReads(*page);
    }

    // Every button that has the unit parse its input, then every read.
    static void PressParses(QWidget& page)
    {
        static const QRegularExpression parses(QStringLiteral("parse"), QRegularExpression::CaseInsensitiveOption);
        for (const QPointer<QAbstractButton>& button : Buttons(page))
            if (button && NameSays(*button, parses) && button->isEnabled()) {
                button->click();
                QApplication::processEvents();
            }
        PressReads(page);
    }

    // Every read button, as the operator presses Get.
    static void PressReads(QWidget& page)
    {
        for (const QPointer<QAbstractButton>& button : Buttons(page))
            if (button && Reads(*button) && button->isEnabled()) {
                SelectFirstRows(page);  // a read of a list reads the selected one
                button->click();
                QApplication::processEvents();
            }
    }

    // A press may rebuild a page's controls: the buttons are held weakly.
    static std::vector<QPointer<QAbstractButton>> Buttons(QWidget& page)
    {
        std::vector<QPointer<QAbstractButton>> buttons;
        for (QAbstractButton* button : page.findChildren<QAbstractButton*>())
            buttons.emplace_back(button);
        return buttons;
    }

    // The first row of every view selected; in a tree the first row at
    // depth, or the deepest its first branch reaches (the program trees'
    // rows: a root, its channels, their programs).
    static void SelectFirstRows(QWidget& page, int depth = 2)
    {
        for (QAbstractItemView* view : page.findChildren<QAbstractItemView*>()) {
            if (view->window() != page.window() || !view->model() || qobject_cast<QHeaderView*>(view))
                continue;  // a combo box's pop-up, a view's header (which shares the view's current row)
            if (auto* tree = qobject_cast<QTreeWidget*>(view)) {
                QTreeWidgetItem* item = tree->topLevelItem(0);
                for (int level = 0; level < depth && item && item->childCount() > 0; ++level)
                    item = item->child(0);
                if (item)
                    ClickTreeRow(*tree, *item);
                continue;
            }
            const QModelIndex first = view->model()->index(0, 0);
            if (!first.isValid())
                continue;
            view->setCurrentIndex(first);
            emit view->clicked(first);
        }
        QApplication::processEvents();
    }

    // The output tree whose program a take-off button acts on is the one
    // the operator pressed a row of last.
    static void WorkInLastTree(QWidget& page)
    {
        QTreeWidget* last = nullptr;
        for (QTreeWidget* tree : page.findChildren<QTreeWidget*>())
            if (tree->window() == page.window() && tree->currentItem())
                last = tree;
        if (last)
            emit last->itemPressed(last->currentItem(), 0);
        QApplication::processEvents();
    }

    // Presses every write button; what each sent the unit beyond reads.
    void PressWrites(FakeDevice& unit, Walked& walked, bool switches = false, bool routes = false,
                     bool edits = false)
    {
        QWidget* page = Page();
        if (!page)
            return;
        std::vector<QPointer<QAbstractButton>> buttons;
        for (const QPointer<QAbstractButton>& button : Buttons(*page))
            if (Writes(*button) || (switches && IsSwitch(*button) && !Reads(*button)) || (routes && Routes(*button)) ||
                (edits && OpensAnEdit(*button)))
                buttons.push_back(button);
        if (!w->BitBtn2->isHidden())
            buttons.emplace_back(w->BitBtn2);  // the encoder pages' Confirm is the window's own
        for (const QPointer<QAbstractButton>& button : buttons) {
            // An earlier press may have rebuilt the trees and lists.
            SelectFirstRows(*page);
            if (!button || !button->isEnabled())
                continue;
            const bool judged = routes && (Routes(*button) || (IsSwitch(*button) && !Reads(*button)));
            if (judged && TakesOff(*button))
                WorkInLastTree(*page);
            const ViewState shownBefore = judged ? ViewStateOf(*page) : ViewState{};
            const std::size_t before = unit.receivedCount();
            const std::size_t messagesBefore = messagesShown_.size();
            const std::size_t waitsBefore = CollectWaits();
            // A tab the walk opened may have started a status poll again.
            StopPollTimers(*page);  // the status polls are not judged here
            button->click();
            QApplication::processEvents();
            TakeEverySent(unit);
            Press press{button->objectName().toStdString(), {}, {},
                        {messagesShown_.begin() + static_cast<std::ptrdiff_t>(messagesBefore), messagesShown_.end()},
                        IsSwitch(*button), judged, {}};
            if (judged)
                press.unreported = Unreported(shownBefore, ViewStateOf(*page), !press.messages.empty());
            CollectWaits();
            // A poll that ticked around the press (a timer the press started
            // again) asked on its own: its requests are no writes of the press.
            std::vector<Bytes> polled;
            for (std::size_t i = waitsBefore; i < waits_.size(); ++i)
                if (waits_[i].ip == unit.ip())
                    (waits_[i].poll ? polled : press.awaited).push_back(waits_[i].head);
            const auto received = unit.received();
            for (std::size_t i = before; i < received.size(); ++i) {
                const Bytes& bytes = received[i].bytes;
                if (TakePolled(polled, bytes))
                    continue;
                walked.sentWhileWriting.insert(bytes);
                if (!walked.reads.count(bytes))
                    press.writes.push_back(bytes);
            }
            walked.presses.push_back(std::move(press));
        }
    }

    // Whether request is one a poll sent: whole in the head of one of the
    // poll's waits (a longer one is judged as the press's), each wait
    // answering for one request.
    static bool TakePolled(std::vector<Bytes>& polled, const Bytes& request)
    {
        const auto found = std::ranges::find(polled, request);
        if (found == polled.end())
            return false;
        polled.erase(found);
        return true;
    }

    // Moves the waits since the last call to waits_; its size.
    std::size_t CollectWaits()
    {
        std::vector<ShortWaitScope::Waited> more = ShortWaitScope::TakeWaits();
        waits_.insert(waits_.end(), more.begin(), more.end());
        return waits_.size();
    }

    static void TakeEverySent(FakeDevice& unit)
    {
        do
            unit.waitUntilTaken(std::chrono::milliseconds(kTakenCapMs));
        while (unit.waitForRequests(unit.receivedCount() + 1, std::chrono::milliseconds(kQuietMs)));
    }

    // Every tab of every sheet shown in turn, as the operator opens them (a
    // tab reads what it shows), then the sheet shown before again.
    void OpenEveryTab()
    {
        TPageControl& pages = *w->PageControl1;
        TTabSheet* shown = pages.ActivePage();
        EveryTab(pages, [] { QApplication::processEvents(); }, [](TTabSheet&) {});
        if (shown && pages.ActivePage() != shown) {
            pages.SetActivePage(shown);
            QApplication::processEvents();
        }
    }

    // A unit of the walked type on the guard's frequency point, shown online.
    // The tree refuses adding the QPSK-to-QAM adapter by hand; it comes from
    // a tree file, which is how the operator has it.
    DevNodeId UnitNode(FakeDevice& device)
    {
        if (const DevNodeId id = unitOn(device, type(), point_, true); id != kNoDevNode)
            return id;
        std::vector<std::uint8_t> file(DevNodeRecord::kSize);
        ByteWriter out(file);
        DevNodeRecord::Unit(static_cast<std::uint8_t>(type()), "unit", device.ip(), device.port()).encode(out);
        ByteReader in(file.data(), file.size());
        const DevNodeId id = newNode([&] { LoadDevTreeChildren(w->Tree(), point_, in, 1); });
        w->Tree().applyIfPresent(id, {.kind = std::nullopt, .image = kImageOnline});
        return id;
    }

    static void NoteReads(const FakeDevice& unit, Walked& walked)
    {
        for (const auto& r : unit.received())
            walked.reads.insert(r.bytes);
    }

    // A unit of the type read twice, the second time losing what loss says,
    // then every write pressed. The second read follows the monitor's
    // re-activation of the shown page, or the operator's selecting it again.
    // Run again while a reply came late, up to kAttempts runs.
    Walked Walk(const WalkRun& run = {})
    {
        Walked walked;
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            walked = WalkOnce(run);
            if (walked.late.empty())
                break;
        }
        return walked;
    }

    Walked WalkOnce(const WalkRun& run)
    {
        const std::optional<RequestLoss>& loss = run.loss;
        HeadEndUnit unit(ProfileOf(type(), 0, run.edges));
        RequestKinds kinds;
        unit.SetJudge(&kinds);
        GetDevMange().Add(unit.ip(), type());
        ShortWaitScope::TakeWaits();
        waits_.clear();
        const DevNodeId node = UnitNode(unit.device());
        Walked walked;
        const std::size_t messagesBefore = messagesShown_.size();
        if (!w->ItemOfNode(node)) {
            GetDevMange().Remove(unit.ip(), type());
            return walked;  // a kind the tree does not show
        }
        // A unit at its edges may be asked more of what it has no answer
        // for (a transfer of a widest length): once a kind went unanswered,
        // its next waits end at once.
        if (run.edges)
            ShortWaitScope::WaitNotWhen([&unit](const Bytes& request) {
                const std::vector<Bytes> unanswered = unit.Unanswered();
                return std::any_of(unanswered.begin(), unanswered.end(),
                                   [&request](const Bytes& r) { return KindOf(r) == KindOf(request); });
            });
        {
            WalkAnswerer answers(WalkAnswerer::Agree, &messagesShown_);
            if (run.edits)
                answers.AgreeThroughOwnOk();
            ReadFully(node);
            walked.shown = Page() != nullptr;
            kinds.Forget();
            kinds.Lose(loss);
            // A kind lost whole is never answered: its waits need not run out.
            if (loss && !loss->datagram && loss->kind.size() <= sizeof(ReplyWait::request))
                ShortWaitScope::WaitNotFor(loss->kind);
            ReadFully(node, !run.selectedAgain);
            ShortWaitScope::WaitNotFor({});
            if (run.everyTab)
                OpenEveryTab();
            if (QWidget* page = Page())
                walked.editTexts = EditTexts(*page);
            walked.refreshKinds = kinds.Seen();
            kinds.Lose(run.lostWrite.empty() ? std::nullopt : std::optional<RequestLoss>({run.lostWrite, std::nullopt}));
            ShortWaitScope::WaitNotFor(run.lostWrite);
            NoteReads(unit.device(), walked);
            walked.given = kinds.Given();
            walked.toldReading = {messagesShown_.begin() + std::ptrdiff_t(messagesBefore), messagesShown_.end()};
            unit.SetSilent(run.silentWhileWriting);
            ShortWaitScope::WaitForNone(run.silentWhileWriting);
            PressWrites(unit.device(), walked, run.switches, run.routes, run.edits);
            ShortWaitScope::WaitForNone(false);
            unit.SetSilent(false);
            ShortWaitScope::WaitNotFor({});
        }
        CollectWaits();
        walked.late = LateReplies(waits_, unit, run.lostWrite.empty() ? loss : RequestLoss{run.lostWrite, std::nullopt});
        walked.given.merge(GivenBesidesEchoes(kinds.Given(), walked.sentWhileWriting));
        ShortWaitScope::WaitNotWhen(nullptr);
        unit.SetJudge(nullptr);
        GetDevMange().Remove(unit.ip(), type());
        click(point_);
        return walked;
    }

    // The replies given, but those that echo a write behind the head: a
    // write is no source of itself (the replies to the reads are kept whole).
    static std::set<Bytes> GivenBesidesEchoes(const std::set<Bytes>& given, const std::set<Bytes>& writes)
    {
        constexpr std::size_t kHead = 3;
        std::set<Bytes> replies;
        for (const Bytes& reply : given)
            if (std::none_of(writes.begin(), writes.end(), [&reply](const Bytes& write) {
                    return write.size() == reply.size() && write.size() > kHead &&
                           std::equal(write.begin() + kHead, write.end(), reply.begin() + kHead);
                }))
                replies.insert(reply);
        return replies;
    }

    // The writes of walked that the reference does not send, one line each.
    // A run with a late reply is reported as incomplete instead.
    std::vector<std::string> Unlike(const Walked& walked, const Walked& reference, const std::string& under) const
    {
        std::vector<std::string> lines;
        if (!walked.late.empty())
            return {Incomplete(walked, under)};
        for (const Press& press : walked.presses)
            for (const Bytes& write : press.writes) {
                if (reference.sentWhileWriting.count(write) || reference.reads.count(write) ||
                    ChangesByItself(type(), press.button, write, reference.sentWhileWriting))
                    continue;
                lines.push_back("type " + TypeName(type()) + " " + under + ": " + press.button + " wrote " +
                                Describe(write, reference.sentWhileWriting));
            }
        return lines;
    }

    std::vector<std::string> NotAsGiven(const Walked& edged, const Walked& plain,
                                        const std::vector<EdgeField>& fields) const
    {
        return WritesNotAsGiven(type(), edged, plain, fields);
    }

    // The line of a run whose replies came late in every attempt.
    std::string Incomplete(const Walked& walked, const std::string& under) const
    {
        return "type " + TypeName(type()) + " " + under + ": incomplete in " + std::to_string(kAttempts) +
               " runs, replies came after their waits ended:" + Joined(walked.late);
    }

    static std::string Joined(const std::vector<std::string>& items)
    {
        std::string text;
        for (const std::string& item : items)
            text += " " + item;
        return text;
    }

    // The reference run, complete; a test without one stops here. A
    // reference is walked on a fresh window, the first walk of its test; a
    // complete one is kept for the type's other cases in the same program
    // (the walk loses nothing, so it reads alike each time).
    Walked Reference(const WalkRun& run = {})
    {
        const bool keepable =
            !run.loss && !run.selectedAgain && run.lostWrite.empty() && !run.silentWhileWriting && !run.edges;
        const std::tuple<int, bool, bool, bool, bool> key{type(), run.switches, run.routes, run.everyTab, run.edits};
        static std::map<std::tuple<int, bool, bool, bool, bool>, Walked> kept;
        if (keepable)
            if (const auto found = kept.find(key); found != kept.end())
                return found->second;
        Walked reference = Walk(run);
        if (!reference.late.empty())
            ADD_FAILURE() << "type " << TypeName(type()) << ": the reference is incomplete in " << kAttempts
                          << " runs, replies came after their waits ended:" << Joined(reference.late);
        else if (keepable)
            kept.emplace(key, reference);
        return reference;
    }

    static std::string Lines(const std::vector<std::string>& lines)
    {
        std::string text;
        for (const std::string& line : lines)
            text += "\n  " + line;
        return text;
    }

    // Unit A of the type (other values) and unit B (the reference's values),
    // both on the guard's point and known to the monitor while it lives.
    class UnitPair {
        int type_;  // first: the units are made of it

    public:
        // Walks run side by side use addresses of their own: a unit's side
        // port (a filter port) is bound at its address.
        explicit UnitPair(int type, const std::string& ipA = "127.0.0.6", const std::string& ipB = "127.0.0.7")
            : type_(type), a(ProfileOf(type, 1), ipA), b(ProfileOf(type, 0), ipB)
        {
            GetDevMange().Add(a.ip(), type_);
            GetDevMange().Add(b.ip(), type_);
        }
        ~UnitPair()
        {
            GetDevMange().Remove(a.ip(), type_);
            GetDevMange().Remove(b.ip(), type_);
        }
        UnitPair(const UnitPair&) = delete;
        UnitPair& operator=(const UnitPair&) = delete;

        HeadEndUnit a;
        HeadEndUnit b;
    };

    // A unit read whole, every datagram it was sent taken; what it received
    // is noted as walked's reads.
    void ReadWhole(DevNodeId node, FakeDevice& unit, Walked& walked)
    {
        ReadFully(node);
        TakeEverySent(unit);
        NoteReads(unit, walked);
    }

    // Every request unit A received from its readsOfA-th on beyond its reads,
    // as a press of toA.
    static void NoteWhatAReceivedLater(FakeDevice& a, std::size_t readsOfA, Walked& toA)
    {
        TakeEverySent(a);
        const auto received = a.received();
        for (std::size_t i = readsOfA; i < received.size(); ++i)
            if (!toA.reads.count(received[i].bytes))
                toA.presses.push_back({"(after B was selected)", {received[i].bytes}, {}, {}, false, false, {}});
    }

    // The writes to B unlike the reference's and, unless a late reply
    // spoilt the run (incomplete_), every request A received beyond its reads.
    std::vector<std::string> Judged(const Walked& toB, const Walked& toA, const Walked& reference,
                                    const std::string& under)
    {
        incomplete_ = !toB.late.empty();
        std::vector<std::string> caught = Unlike(toB, reference, under);
        if (!incomplete_)
            for (const Press& press : toA.presses)
                for (const Bytes& write : press.writes)
                    caught.push_back("type " + TypeName(type()) + " " + under + ": unit A received [" +
                                     HexBytes(write) + "] (" + std::to_string(write.size()) +
                                     " bytes) while unit B was shown");
        return caught;
    }

    // Unit A of the type (other values) read, unit B selected and every
    // write pressed: the writes to B unlike the reference's, and every
    // request A received beyond its reads. Sets incomplete_ when a reply
    // came late.
    std::vector<std::string> AfterAnotherUnit(const Walked& reference)
    {
        Walked toA;
        Walked toB;
        {
            UnitPair units(type());
            ShortWaitScope::TakeWaits();
            waits_.clear();
            const DevNodeId nodeA = UnitNode(units.a.device());
            const DevNodeId nodeB = UnitNode(units.b.device());
            {
                WalkAnswerer answers(WalkAnswerer::Agree);
                ReadWhole(nodeA, units.a.device(), toA);
                const std::size_t readsOfA = units.a.device().receivedCount();
                Select(nodeB);
                NoteReads(units.b.device(), toB);
                PressWrites(units.b.device(), toB);
                NoteWhatAReceivedLater(units.a.device(), readsOfA, toA);
            }
            CollectWaits();
            toB.late = LateReplies(waits_, units.a, std::nullopt);
            const std::vector<std::string> lateOfB = LateReplies(waits_, units.b, std::nullopt);
            toB.late.insert(toB.late.end(), lateOfB.begin(), lateOfB.end());
        }
        LeaveTheGoneUnits();
        return Judged(toB, toA, reference, "unit B after unit A");
    }

    // What a silent unit is shown after.
    enum class Before {
        Nothing,            // no unit ever read
        AnotherUnit,        // unit A of the type read whole
        ItselfThenAnother,  // the unit itself read whole, then unit A selected and silent
    };

    // Unit B silent from its selection on, after what before says: B's reads
    // pressed (and failing) when readsFail, then every button that writes a
    // list and, with switches, every switch. Every datagram B received on any
    // of its ports from its silence on, every one taken.
    std::vector<Bytes> AtASilentUnit(Before before, bool readsFail, bool switches = false)
    {
        std::vector<Bytes> toB;
        {
            UnitPair units(type(), "127.0.0.26", "127.0.0.27");
            const DevNodeId nodeA = UnitNode(units.a.device());
            const DevNodeId nodeB = UnitNode(units.b.device());
            WalkAnswerer answers(WalkAnswerer::Agree);
            if (before != Before::Nothing) {
                HeadEndUnit& first = before == Before::AnotherUnit ? units.a : units.b;
                ReadFully(before == Before::AnotherUnit ? nodeA : nodeB);
                // A unit lists the programs of its input once told to parse it.
                if (QWidget* page = Page())
                    PressParses(*page);
                TakeEverySent(first.device());
                if (before == Before::ItselfThenAnother) {
                    // A silent unit between: no reading of its own takes the place of B's.
                    units.a.SetSilent(true);
                    ShortWaitScope::WaitForNone(true);
                    Select(nodeA);
                    ShortWaitScope::WaitForNone(false);
                    TakeEverySent(units.a.device());
                }
            }
            std::vector<std::size_t> earlier;
            for (FakeDevice* device : units.b.devices())
                earlier.push_back(device->receivedCount());
            units.b.SetSilent(true);
            ShortWaitScope::WaitForNone(true);
            Select(nodeB);
            if (QWidget* page = Page()) {
                if (readsFail)
                    PressReads(*page);
                std::vector<QPointer<QAbstractButton>> buttons = Buttons(*page);
                if (!w->BitBtn2->isHidden())
                    buttons.emplace_back(w->BitBtn2);  // the encoder pages' Confirm is the window's own
                for (const QPointer<QAbstractButton>& button : buttons) {
                    if (!button || !(WritesAList(*button) || (switches && IsSwitch(*button) && !Reads(*button))))
                        continue;
                    // "->" takes the selected program, whichever row of a tree
                    // holds programs: it is pressed with a row of each depth.
                    const int depths = TakesASelection(*button) ? 3 : 1;
                    for (int depth = 0; depth < depths; ++depth) {
                        SelectFirstRows(*page, depths == 1 ? 2 : depth);
                        if (button && button->isEnabled()) {
                            button->click();
                            QApplication::processEvents();
                        }
                    }
                }
            }
            ShortWaitScope::WaitForNone(false);
            const std::vector<FakeDevice*> devices = units.b.devices();
            for (std::size_t d = 0; d < devices.size(); ++d) {
                TakeEverySent(*devices[d]);
                const auto received = devices[d]->received();
                for (std::size_t i = earlier[d]; i < received.size(); ++i)
                    toB.push_back(received[i].bytes);
            }
        }
        LeaveTheGoneUnits();
        return toB;
    }

    // The datagrams to B beyond bare reads that B does not receive under the
    // same presses when no unit was ever read, one line each.
    std::vector<std::string> UnlikeAFreshStart(const std::vector<Bytes>& fresh, const std::vector<Bytes>& toB,
                                               const std::string& under) const
    {
        const std::set<Bytes> known(fresh.begin(), fresh.end());
        std::vector<std::string> caught;
        for (const Bytes& sent : toB)
            if (sent.size() > kLongestBareRead && !known.count(sent))
                caught.push_back("type " + TypeName(type()) + under + ": B received [" + HexBytes(sent) + "] (" +
                                 std::to_string(sent.size()) + " bytes)");
        return caught;
    }

    // The text of every edit of a page, by its name and place.
    static std::map<QString, QString> EditTexts(QWidget& page)
    {
        std::map<QString, QString> texts;
        std::map<QString, int> seen;
        for (QLineEdit* edit : page.findChildren<QLineEdit*>()) {
            QString name = edit->objectName();
            const int n = seen[name]++;
            texts[name + '#' + QString::number(n)] = edit->text();
        }
        return texts;
    }

    // The operator types into every empty edit what the unit holds (as its
    // full read showed it): what a Set then sends beside it is the page's.
    static void TypeWhatTheUnitHolds(QWidget& page, const std::map<QString, QString>& holds)
    {
        std::map<QString, int> seen;
        for (QLineEdit* edit : page.findChildren<QLineEdit*>()) {
            QString name = edit->objectName();
            const int n = seen[name]++;
            const auto held = holds.find(name + '#' + QString::number(n));
            if (edit->text().isEmpty() && !edit->isReadOnly() && held != holds.end())
                edit->setText(held->second);
        }
    }

    // How unit B is read after unit A was read whole.
    struct MidRead {
        std::vector<Bytes> withheld;  // one Get each, the kind withheld from it
        bool pollAfterSelection = false;  // one status poll, answered, after the unanswered selection
        // Unit B itself read whole before (unit A never read): the page last
        // showed this very unit, so nothing tells it that its controls hold
        // no reading of this selection.
        bool selectedAgain = false;
    };

    // Unit A (other values) read whole, then unit B selected without an answer
    // to its activation, read as mid says, and every write pressed: the writes
    // to B unlike the reference's, and any request A received beyond its reads.
    std::vector<std::string> AfterAChangeMidRead(const Walked& reference, const MidRead& mid, const std::string& under)
    {
        Walked toA;
        Walked toB;
        {
            UnitPair units(type());
            HeadEndUnit& b = units.b;
            SaidReplies kinds;
            b.SetJudge(&kinds);
            ShortWaitScope::TakeWaits();
            waits_.clear();
            const DevNodeId nodeA = UnitNode(units.a.device());
            const DevNodeId nodeB = UnitNode(b.device());
            {
                WalkAnswerer answers(WalkAnswerer::Agree);
                if (mid.selectedAgain)
                    ReadFully(nodeB);
                else
                    ReadWhole(nodeA, units.a.device(), toA);
                const std::size_t readsOfA = units.a.device().receivedCount();
                b.SetSilent(true);
                ShortWaitScope::WaitForNone(true);
                Select(nodeB);
                ShortWaitScope::WaitForNone(false);
                b.SetSilent(false);
                if (mid.pollAfterSelection) {
                    if (TfmDev* frame = GetCurDevFrame()) {
                        QMetaObject::invokeMethod(frame->Timer1, "timeout");
                        QApplication::processEvents();
                    }
                    if (QWidget* page = Page())
                        TypeWhatTheUnitHolds(*page, reference.editTexts);
                }
                for (const Bytes& kind : mid.withheld) {
                    kinds.Lose(RequestLoss{kind, std::nullopt});
                    ShortWaitScope::WaitNotFor(kind);
                    if (QWidget* page = Page())
                        PressReads(*page);
                    ShortWaitScope::WaitNotFor({});
                }
                kinds.Lose(std::nullopt);
                NoteReads(b.device(), toB);
                // What B says once written to is what it was sent, not what it holds.
                kinds.StopNoting();
                PressWrites(b.device(), toB);
                NoteWhatAReceivedLater(units.a.device(), readsOfA, toA);
            }
            b.SetJudge(nullptr);
            // B's own block sent back as B gave it (a reset's counter aside) is
            // what B said, whatever the reference run left in the unit.
            // A download of B's configuration (47 B0 and the short datagrams of its
            // transfer) reads B; it carries nothing to B.
            const auto reads = [](const Bytes& request) {
                return request.size() <= kLongestBareRead ||
                       (request.size() >= 2 && request[0] == 0x47 && request[1] == 0xB0) ||
                       (request.size() <= 8 && request[0] != 0x47);
            };
            for (Press& press : toB.presses)
                std::erase_if(press.writes, [&](const Bytes& write) { return reads(write) || kinds.Said(write); });
            CollectWaits();
            // B's requests were lost on purpose: only A's late replies spoil the run.
            toB.late = LateReplies(waits_, units.a, std::nullopt);
        }
        LeaveTheGoneUnits();
        return Judged(toB, toA, reference, under);
    }

    // A run spoilt by late replies is walked again, up to kAttempts times.
    template <class Run>
    std::vector<std::string> Retried(Run run)
    {
        std::vector<std::string> caught;
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            caught = run();
            if (!incomplete_)
                break;
        }
        return caught;
    }

    std::vector<std::string> AfterAChangeMidReadRetried(const Walked& reference, const MidRead& mid,
                                                        const std::string& under)
    {
        return Retried([&] { return AfterAChangeMidRead(reference, mid, under); });
    }

    // Whether a reference run can be compared with: one spoilt by late
    // replies cannot; a type with no page of its own is skipped.
    static bool Comparable(const Walked& reference)
    {
        if (!reference.late.empty())
            return false;
        if (!reference.shown)
            [] { GTEST_SKIP() << "no page of its own, or not shown in the tree"; }();
        return reference.shown;
    }

    DevNodeId point_ = kNoDevNode;
    bool incomplete_ = false;
    std::vector<QString> messagesShown_;
    std::vector<ShortWaitScope::Waited> waits_;
};

TEST_P(DifferentialGuard, LosingOneKindOfRequestWritesNothingNew)
{
    const ShortWaitScope shortWaits(kDifferentialWaitMs);
    const Walked reference = Reference();
    if (!Comparable(reference))
        return;

    std::vector<RequestLoss> losses;
    for (const RequestKinds::Kind& kind : reference.refreshKinds) {
        losses.push_back({kind.kind, std::nullopt});
        if (kind.datagrams > 1)
            losses.push_back({kind.kind, kind.datagrams - 1});
    }
    std::vector<std::string> caught;
    for (bool selectedAgain : {false, true})
        for (const RequestLoss& loss : losses) {
            const std::string under =
                std::string(selectedAgain ? "selected again, " : "re-activated, ") + "losing " +
                (loss.datagram ? "datagram " + std::to_string(*loss.datagram + 1) + " of each reply to "
                               : std::string("every ")) +
                "[" + HexBytes(loss.kind) + "]";
            const std::vector<std::string> lines = Unlike(Walk({loss, selectedAgain, false, {}}), reference, under);
            caught.insert(caught.end(), lines.begin(), lines.end());
        }
    EXPECT_TRUE(caught.empty()) << "writes built from a refresh that was only partly read:" << Lines(caught);
}

TEST_P(DifferentialGuard, AnotherUnitsReadNeverReachesThisOne)
{
    const ShortWaitScope shortWaits(kDifferentialWaitMs);
    const Walked reference = Reference();
    if (!Comparable(reference))
        return;

    const std::vector<std::string> caught = Retried([&] { return AfterAnotherUnit(reference); });
    EXPECT_TRUE(caught.empty()) << "writes that carry another unit's values:" << Lines(caught);
}

// A unit at its edges (support/emulator/EdgeValues.h): every tab of every
// sheet read, then every write pressed untouched, and every Edit with its
// dialog accepted as it opened (a program's ECM PIDs with a CA system left
// without one, scrambled bytes no flag gives). Each write carries the
// unit's own bytes, byte for byte, where the plain unit's walk carries the
// plain unit's: a number the unit gave at the widest its bytes hold, a name
// in another table with zero bytes inside, UCS-2, UTF-8 outside Latin. Or the
// press tells the operator and sends nothing.
TEST_P(DifferentialGuard, AUnitsEdgeValuesGoBackAsItGaveThem)
{
    const ShortWaitScope shortWaits(kDifferentialWaitMs);
    WalkRun run;
    run.everyTab = true;
    run.edits = true;
    const Walked plain = Reference(run);
    if (!Comparable(plain))
        return;
    run.edges = true;
    const Walked edged = Walk(run);
    const std::vector<std::string> caught =
        edged.late.empty() ? NotAsGiven(edged, plain, ProfileOf(type(), 0, true).edgeFields)
                           : std::vector<std::string>{Incomplete(edged, "at its edges")};
    EXPECT_TRUE(caught.empty()) << "writes that do not carry what the unit gave:" << Lines(caught);
}

// A change of unit in the middle of a read: unit A read whole, unit B
// selected without an answer, then Get pressed twice, each time with another
// kind of B's reads withheld (every ordered pair of the kinds Get sends). No
// byte of A may reach B: each write is one the reference sends B.
TEST_P(DifferentialGuard, AChangeOfUnitMidReadSendsNothingOfTheLastUnit)
{
    const ShortWaitScope shortWaits(kDifferentialWaitMs);
    const Walked reference = Reference();
    if (!Comparable(reference))
        return;

    // The blocks behind Get come first in a refresh; a page of many tables
    // is walked over its first kinds only, to keep the suite's time.
    std::vector<Bytes> kinds;
    for (const RequestKinds::Kind& kind : reference.refreshKinds)
        if (kinds.size() < kMidReadKinds)
            kinds.push_back(kind.kind);
    std::vector<std::string> caught;
    for (const Bytes& first : kinds)
        for (const Bytes& second : kinds) {
            if (first == second)
                continue;
            const std::string under = "unit B after unit A, Get without [" + HexBytes(first) + "], then without [" +
                                      HexBytes(second) + "]";
            const std::vector<std::string> lines =
                AfterAChangeMidReadRetried(reference, {.withheld = {first, second}}, under);
            caught.insert(caught.end(), lines.begin(), lines.end());
        }
    EXPECT_TRUE(caught.empty()) << "writes that carry another unit's values:" << Lines(caught);
}

// Unit B's activation read unanswered once, the next poll's read answered,
// the operator types into each empty edit what B holds, then every write:
// only what B said goes out, never a preset standing in for a choice B did
// not give. B comes after unit A, and again after B itself, whose page has
// no other unit's reading to tell it that its controls are stale.
TEST_P(DifferentialGuard, AnUnansweredActivationThenAPollSendsOnlyWhatTheUnitSaid)
{
    const ShortWaitScope shortWaits(kDifferentialWaitMs);
    const Walked reference = Reference();
    if (!Comparable(reference))
        return;
    std::vector<std::string> caught;
    for (bool selectedAgain : {false, true}) {
        const std::string under = selectedAgain ? "unit B selected again, activation unanswered, then a poll"
                                                : "unit B after unit A, activation unanswered, then a poll";
        const std::vector<std::string> lines = AfterAChangeMidReadRetried(
            reference, {.withheld = {}, .pollAfterSelection = true, .selectedAgain = selectedAgain}, under);
        caught.insert(caught.end(), lines.begin(), lines.end());
    }
    EXPECT_TRUE(caught.empty()) << "writes of values the unit never gave:" << Lines(caught);
}

// A list read from unit A never reaches unit B: with B silent once it is
// selected, and again with B's reads pressed and failing, every button that
// writes a list is pressed. Each datagram B receives must be one that B
// receives under the same presses when no unit was ever read.
TEST_P(DifferentialGuard, AListOfTheLastUnitNeverReachesASilentOne)
{
    const ShortWaitScope shortWaits(kDifferentialWaitMs);
    std::vector<Bytes> fresh[2];
    for (bool readsFail : {false, true})
        fresh[readsFail] = AtASilentUnit(Before::Nothing, readsFail);
    std::vector<std::string> caught;
    for (bool readsFail : {false, true}) {
        const std::vector<std::string> lines = UnlikeAFreshStart(
            fresh[readsFail], AtASilentUnit(Before::AnotherUnit, readsFail), readsFail ? ", its reads failing" : "");
        caught.insert(caught.end(), lines.begin(), lines.end());
    }
    EXPECT_TRUE(caught.empty()) << "datagrams to a silent unit that carry the last unit's lists:" << Lines(caught);
}

// A unit come back to after another holds nothing of what it gave before:
// unit B read whole, unit A selected, B selected again and silent (and
// again with its reads pressed and failing), then every write and every
// switch of every tab. Each datagram B receives must be one that B receives
// under the same presses when no unit was ever read: what the page showed
// of B on the way to A is no reading of B now.
TEST_P(DifferentialGuard, AUnitComeBackToWritesNothingItGaveBeforeAnother)
{
    const ShortWaitScope shortWaits(kDifferentialWaitMs);
    std::vector<std::string> caught;
    for (bool readsFail : {false, true}) {
        const std::vector<Bytes> fresh = AtASilentUnit(Before::Nothing, readsFail, true);
        const std::vector<std::string> lines =
            UnlikeAFreshStart(fresh, AtASilentUnit(Before::ItselfThenAnother, readsFail, true),
                              readsFail ? ", come back to after A, its reads failing" : ", come back to after A");
        caught.insert(caught.end(), lines.begin(), lines.end());
    }
    EXPECT_TRUE(caught.empty()) << "datagrams to a unit come back to that carry what it gave before:" << Lines(caught);
}

// The other unit of a type is as readable as the first, so that what it
// carries is what a page would carry on: reading it fully shows no box that
// reading the first does not.
TEST_P(DifferentialGuard, TheOtherUnitReadsAsCleanlyAsTheFirst)
{
    const ShortWaitScope shortWaits(kDifferentialWaitMs);
    std::set<QString> shown[2];
    for (int variant : {0, 1}) {
        HeadEndUnit unit(ProfileOf(type(), variant), variant == 0 ? "127.0.0.7" : "127.0.0.6");
        GetDevMange().Add(unit.ip(), type());
        const DevNodeId node = UnitNode(unit.device());
        if (w->ItemOfNode(node)) {
            messagesShown_.clear();
            WalkAnswerer answers(WalkAnswerer::Agree, &messagesShown_);
            ReadFully(node);
            TakeEverySent(unit.device());
            shown[variant] = {messagesShown_.begin(), messagesShown_.end()};
        }
        GetDevMange().Remove(unit.ip(), type());
        click(point_);
    }
    std::vector<std::string> more;
    for (const QString& text : shown[1])
        if (!shown[0].count(text))
            more.push_back(text.toStdString());
    EXPECT_TRUE(more.empty()) << "type " << TypeName(type()) << ": reading the other unit showed" << Lines(more);
}

// A switch (radio button, check box) whose write the page awaits and never
// gets must be told, or it shows a setting the unit never took: with every
// request of the write's kind lost, the click that sent it shows a box the
// click did not show when the unit answered.
TEST_P(DifferentialGuard, ASwitchTheUnitNeverTookIsTold)
{
    const ShortWaitScope shortWaits(kDifferentialWaitMs);
    const WalkRun withSwitches{.loss = std::nullopt, .switches = true, .lostWrite = {}};
    const Walked reference = Reference(withSwitches);
    if (!Comparable(reference))
        return;

    // The kinds of the switches' awaited writes, each with its first click.
    std::map<Bytes, std::size_t> awaitedWrites;
    for (std::size_t i = 0; i < reference.presses.size(); ++i)
        for (const Bytes& write : reference.presses[i].isSwitch ? reference.presses[i].writes : std::vector<Bytes>{})
            if (std::any_of(reference.presses[i].awaited.begin(), reference.presses[i].awaited.end(),
                            [&](const Bytes& head) { return StartsWith(write, head); }))
                awaitedWrites.emplace(KindOf(write), i);

    std::vector<std::string> caught;
    for (const auto& [kind, at] : awaitedWrites) {
        const Press& answered = reference.presses[at];
        WalkRun run = withSwitches;
        run.lostWrite = kind;
        const Walked walked = Walk(run);
        const std::string under = "losing every [" + HexBytes(kind) + "] while writing";
        if (!walked.late.empty()) {
            caught.push_back(Incomplete(walked, under));
            continue;
        }
        for (const Press& press : walked.presses) {
            const auto lost = std::find_if(press.writes.begin(), press.writes.end(),
                                           [&](const Bytes& write) { return KindOf(write) == kind; });
            if (press.button != answered.button || lost == press.writes.end())
                continue;
            if (std::includes(answered.messages.begin(), answered.messages.end(), press.messages.begin(),
                              press.messages.end()))
                caught.push_back("type " + TypeName(type()) + " " + under + ": " + press.button + " sent [" +
                                 HexBytes(*lost) + "] and told the operator nothing");
            break;
        }
    }
    EXPECT_TRUE(caught.empty()) << "switches the unit never took that passed for set:" << Lines(caught);
}

// A switch, route or selection the unit never took shows no change: with the
// unit silent while writing, and with every request of one of the presses'
// write kinds lost (a run each), the views after each press that sent
// something show what they showed before it; only a switch told to have
// failed may keep the operator's click.
TEST_P(DifferentialGuard, ARouteTheUnitNeverTookShowsNoChange)
{
    const ShortWaitScope shortWaits(kDifferentialWaitMs);
    const WalkRun judged{.loss = std::nullopt, .switches = true, .lostWrite = {}, .routes = true};
    const Walked reference = Reference(judged);
    if (!reference.late.empty())
        return;
    if (!reference.shown)
        GTEST_SKIP() << "no page of its own, or not shown in the tree";

    // A kind the reads send too, or a bare command head, is no write of its
    // own: losing it loses a read, and the write the unit took shows.
    std::set<Bytes> readKinds;
    for (const Bytes& read : reference.reads)
        readKinds.insert(KindOf(read));
    std::set<Bytes> writeKinds;
    for (const Press& press : reference.presses)
        for (const Bytes& write : press.judged ? press.writes : std::vector<Bytes>{})
            if (write.size() > kLongestBareRead && !readKinds.count(KindOf(write)))
                writeKinds.insert(KindOf(write));

    std::vector<std::pair<std::string, WalkRun>> runs;
    WalkRun silent = judged;
    silent.silentWhileWriting = true;
    runs.emplace_back("the unit silent while writing", silent);
    for (const Bytes& kind : writeKinds) {
        WalkRun run = judged;
        run.lostWrite = kind;
        runs.emplace_back("losing every [" + HexBytes(kind) + "] while writing", run);
    }
    std::vector<std::string> caught;
    for (const auto& [under, run] : runs) {
        const Walked walked = Walk(run);
        if (!walked.late.empty()) {
            caught.push_back(Incomplete(walked, under));
            continue;
        }
        for (const Press& press : walked.presses) {
            const bool lostHere =
                run.silentWhileWriting ? !press.writes.empty()
                                       : std::any_of(press.writes.begin(), press.writes.end(),
                                                     [&](const Bytes& write) { return KindOf(write) == run.lostWrite; });
            if (!press.judged || !lostHere)
                continue;
            for (const std::string& change : press.unreported)
                caught.push_back("type " + TypeName(type()) + " " + under + ": after " + press.button + ", " +
                                 change);
        }
    }
    EXPECT_TRUE(caught.empty()) << "views that show what the unit never took:" << Lines(caught);
}

// A control a page shows "unknown" (a failed read left it without a value),
// or an item of a view whose check mark shows unknown.
struct UnknownControl {
    QPointer<QWidget> control;  // the control, or the view of the item
    QPersistentModelIndex item;
    bool mark = false;  // an item's check mark
    std::string name;
};

const QString kShownUnknown = QStringLiteral("unknown");

// A line edit that is a part of another control, which is judged whole.
bool EditInsideAnother(const QLineEdit& edit)
{
    const QWidget* parent = edit.parentWidget();
    return qobject_cast<const QAbstractSpinBox*>(parent) || qobject_cast<const QComboBox*>(parent) ||
           qobject_cast<const TExtrScrollBar*>(parent);
}

bool ShowsUnknownValue(const QWidget& control)
{
    if (const auto* combo = qobject_cast<const QComboBox*>(&control))
        return combo->currentIndex() < 0 && combo->count() > 0 && combo->placeholderText() == kShownUnknown;
    if (const auto* box = qobject_cast<const QCheckBox*>(&control))
        return box->checkState() == Qt::PartiallyChecked;
    if (const auto* spin = qobject_cast<const QSpinBox*>(&control))
        return !spin->isReadOnly() && spin->specialValueText() == kShownUnknown && spin->value() == spin->minimum() &&
               spin->minimum() < spin->maximum();
    if (const auto* bar = qobject_cast<const TExtrScrollBar*>(&control))
        return bar->IsUnknown();
    if (const auto* edit = qobject_cast<const QLineEdit*>(&control))
        return !edit->isReadOnly() && edit->text().isEmpty() && edit->placeholderText() == kShownUnknown &&
               !EditInsideAnother(*edit);
    return false;
}

// Whether the operator reaches the control: enabled, in the page's window,
// and nothing between it and the page hidden but a tab's page not shown.
bool OperatorReaches(const QWidget& control, const QWidget& page)
{
    if (!control.isEnabled() || control.window() != page.window())
        return false;
    for (const QWidget* w = &control; w && w != &page; w = w->parentWidget())
        if (w->isHidden() && !qobject_cast<const QStackedWidget*>(w->parentWidget()))
            return false;
    return true;
}

// The first item under parent whose check mark the operator may set and that shows unknown.
QModelIndex FirstUnknownMark(const QAbstractItemModel& model, const QModelIndex& parent = {})
{
    for (int r = 0; r < model.rowCount(parent); ++r)
        for (int c = 0; c < model.columnCount(parent); ++c) {
            const QModelIndex index = model.index(r, c, parent);
            if ((model.flags(index) & Qt::ItemIsUserCheckable) && (model.flags(index) & Qt::ItemIsEnabled) &&
                index.data(Qt::CheckStateRole).isValid() &&
                index.data(Qt::CheckStateRole).toInt() == Qt::PartiallyChecked)
                return index;
            if (c == 0)
                if (const QModelIndex below = FirstUnknownMark(model, index); below.isValid())
                    return below;
        }
    return {};
}

// Every control the operator reaches that shows unknown, and a mark of each
// list (one for the views that show the same list).
std::vector<UnknownControl> ControlsShownUnknown(QWidget& page)
{
    std::vector<UnknownControl> shown;
    std::map<std::string, int> seen;
    const auto name = [&](const QObject& o) {
        std::string n = o.objectName().isEmpty() ? std::string(o.metaObject()->className()) : o.objectName().toStdString();
        const int k = seen[n]++;
        return k ? n + "#" + std::to_string(k) : n;
    };
    for (QWidget* control : page.findChildren<QWidget*>())
        if (ShowsUnknownValue(*control) && OperatorReaches(*control, page))
            shown.push_back({control, {}, false, name(*control)});
    std::set<const QAbstractItemModel*> lists;
    for (QAbstractItemView* view : page.findChildren<QAbstractItemView*>()) {
        if (!view->model() || qobject_cast<QHeaderView*>(view) || !OperatorReaches(*view, page) ||
            !lists.insert(view->model()).second)
            continue;
        if (const QModelIndex mark = FirstUnknownMark(*view->model()); mark.isValid())
            shown.push_back({view, mark, true, name(*view) + " row " + std::to_string(mark.row())});
    }
    return shown;
}

bool StillShownUnknown(const UnknownControl& u)
{
    if (!u.control)
        return false;
    if (u.mark)
        return u.item.isValid() && u.item.data(Qt::CheckStateRole).toInt() == Qt::PartiallyChecked;
    return ShowsUnknownValue(*u.control);
}

// Gives the control a value as the operator does: picks the next item,
// clicks, steps, types and leaves, or sets the mark; false when it took none.
bool GiveAValue(const UnknownControl& u)
{
    QWidget* control = u.control;
    if (!control)
        return false;
    if (u.mark)
        return u.item.isValid() && const_cast<QAbstractItemModel*>(u.item.model())->setData(u.item, Qt::Checked, Qt::CheckStateRole);
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        QTest::keyClick(combo, Qt::Key_Down);
        return combo->currentIndex() >= 0;
    }
    if (auto* box = qobject_cast<QCheckBox*>(control)) {
        box->click();
        return box->checkState() != Qt::PartiallyChecked;
    }
    if (auto* spin = qobject_cast<QSpinBox*>(control)) {
        QTest::keyClick(spin, Qt::Key_Up);
        return spin->value() != spin->minimum();
    }
    if (auto* bar = qobject_cast<TExtrScrollBar*>(control)) {
        bar->Edit()->clear();
        QTest::keyClicks(bar->Edit(), QString::number(bar->GetMin()));
        QTest::keyClick(bar->Edit(), Qt::Key_Return);
        return !bar->IsUnknown();
    }
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        QTest::keyClicks(edit, QStringLiteral("1"));
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(edit, &leave);
        return true;
    }
    return false;
}

// A read that loses one kind of request leaves controls shown "unknown"; the
// operator gives each a value (one a run, the read made again before each)
// and presses every write button. The value goes out (the presses send a
// datagram they do not send without it), or the operator is told (a box the
// presses without it did not show, or the text that the parameters were not
// written): never dropped while the page shows it.
TEST_P(DifferentialGuard, AValueGivenWhereAReadFailedIsSentOrTold)
{
    const ShortWaitScope shortWaits(kDifferentialWaitMs);
    const Walked reference = Reference();
    if (!Comparable(reference))
        return;
    const QString notWritten = CatalogText(MsgId::ParamsNotReadPressGet);

    struct Run {
        std::set<Bytes> writes;
        std::set<QString> told;
        std::vector<std::string> buttons;
    };
    const auto givenWhereUnknown = [&](const Bytes& lost) {
        const std::string under = "losing every [" + HexBytes(lost) + "]";
        std::vector<std::string> caught;
        HeadEndUnit unit(ProfileOf(type(), 0));
        RequestKinds kinds;
        unit.SetJudge(&kinds);
        GetDevMange().Add(unit.ip(), type());
        ShortWaitScope::TakeWaits();
        waits_.clear();
        const DevNodeId node = UnitNode(unit.device());
        if (w->ItemOfNode(node)) {
            WalkAnswerer answers(WalkAnswerer::Agree, &messagesShown_);
            ReadFully(node);
            // The read again without the kind; what it asked the unit.
            const auto readLosing = [&] {
                TakeEverySent(unit.device());
                const std::size_t from = unit.device().receivedCount();
                kinds.Lose(RequestLoss{lost, std::nullopt});
                ShortWaitScope::WaitNotFor(lost);
                ReadFully(node, true);
                ShortWaitScope::WaitNotFor({});
                kinds.Lose(std::nullopt);
                TakeEverySent(unit.device());
                Walked read;
                const auto received = unit.device().received();
                for (std::size_t i = from; i < received.size(); ++i)
                    read.reads.insert(received[i].bytes);
                return read;
            };
            // Every write button pressed; the boxes shown from messagesFrom on.
            const auto pressAll = [&](Walked& walked, std::size_t messagesFrom) {
                PressWrites(unit.device(), walked);
                // A press that waited for the unit tells what it left out a
                // moment after: its wait ended and the events it left handled.
                QTest::qWait(30);
                ProcessEventsUntil([] { return !ReplyWaitActive(); });
                QApplication::processEvents();
                Run run;
                for (const Press& press : walked.presses) {
                    run.writes.insert(press.writes.begin(), press.writes.end());
                    run.buttons.push_back(press.button);
                }
                run.told.insert(messagesShown_.begin() + static_cast<std::ptrdiff_t>(messagesFrom),
                                messagesShown_.end());
                return run;
            };
            Walked first = readLosing();
            const std::vector<UnknownControl> unknown = Page() ? ControlsShownUnknown(*Page()) : std::vector<UnknownControl>{};
            const Run plain = unknown.empty() ? Run{} : pressAll(first, messagesShown_.size());
            for (const UnknownControl& control : unknown) {
                Walked walked = readLosing();
                if (!StillShownUnknown(control))
                    continue;
                const std::size_t from = messagesShown_.size();
                if (!GiveAValue(control))
                    continue;
                QApplication::processEvents();
                const Run given = pressAll(walked, from);
                if (given.buttons.empty())
                    continue;  // no write button the operator can press
                const bool sent = std::any_of(given.writes.begin(), given.writes.end(),
                                              [&](const Bytes& write) { return !plain.writes.count(write); });
                const bool told =
                    given.told.count(notWritten) || std::any_of(given.told.begin(), given.told.end(), [&](const QString& t) {
                        return !plain.told.count(t);
                    });
                if (!sent && !told) {
                    std::string pressed;
                    for (const std::string& button : given.buttons)
                        pressed += (pressed.empty() ? "" : ", ") + button;
                    caught.push_back("type " + TypeName(type()) + " " + under + ": " + control.name +
                                     " given a value, then " + pressed + " sent nothing of it and told nothing");
                }
            }
        }
        CollectWaits();
        const std::vector<std::string> late = LateReplies(waits_, unit, RequestLoss{lost, std::nullopt});
        incomplete_ = !late.empty();
        unit.SetJudge(nullptr);
        GetDevMange().Remove(unit.ip(), type());
        click(point_);
        if (incomplete_)
            return std::vector<std::string>{"type " + TypeName(type()) + " " + under + ": incomplete in " +
                                            std::to_string(kAttempts) +
                                            " runs, replies came after their waits ended:" + Joined(late)};
        return caught;
    };

    std::vector<std::string> caught;
    for (const RequestKinds::Kind& kind : reference.refreshKinds) {
        const std::vector<std::string> lines = Retried([&] { return givenWhereUnknown(kind.kind); });
        caught.insert(caught.end(), lines.begin(), lines.end());
    }
    EXPECT_TRUE(caught.empty()) << "values given where a read failed, dropped without a word:" << Lines(caught);
}

std::string NameOfType(const ::testing::TestParamInfo<int>& info)
{
    std::ostringstream out;
    out << "Type" << std::hex << std::uppercase << std::setw(2) << std::setfill('0') << info.param;
    return out.str();
}

namespace {

// A walk whose one press of Set sent the given writes; given: the unit's replies.
Walked WalkOfOneSet(std::vector<Bytes> writes, std::set<Bytes> given = {})
{
    Walked walked;
    walked.sentWhileWriting = {writes.begin(), writes.end()};
    Press press;
    press.button = "btnSet";
    press.writes = std::move(writes);
    walked.presses.push_back(std::move(press));
    walked.given = std::move(given);
    return walked;
}

// A plain unit's Set of one channel: the channel, a mode, then a bit rate of
// 38500 (00 00 96 64), which the unit at its edges gives as 00 00 FF FF.
const Bytes kPlainSet = {0x47, 0x99, 0x04, 0x01, 0x02, 0x00, 0x00, 0x96, 0x64};

// Two channels of that unit: channel 1 with mode 2, channel 2 with mode 3,
// each answered in a reply of the Set's size, by the plain unit and by the
// unit at its edges.
const Bytes kPlainSet2 = {0x47, 0x99, 0x04, 0x02, 0x03, 0x00, 0x00, 0x96, 0x64};
const Bytes kPlainReply1 = {0x47, 0x99, 0x03, 0x01, 0x02, 0x00, 0x00, 0x96, 0x64};
const Bytes kPlainReply2 = {0x47, 0x99, 0x03, 0x02, 0x03, 0x00, 0x00, 0x96, 0x64};
const Bytes kEdgeReply1 = {0x47, 0x99, 0x03, 0x01, 0x02, 0x00, 0x00, 0xFF, 0xFF};
const Bytes kEdgeReply2 = {0x47, 0x99, 0x03, 0x02, 0x03, 0x00, 0x00, 0xFF, 0xFF};

}  // namespace

// The edge guard's judgement of single writes: the unit's edge bytes pass,
// a number cut on its way back does not.
TEST(EdgeGuardJudgement, PassesTheUnitsEdgeBytesAndCatchesACutNumber)
{
    const Walked plain = WalkOfOneSet({kPlainSet});
    struct Case {
        const char* what;
        Bytes write;
        bool caught;
    };
    const Case cases[] = {
        {"the unit's own rate", {0x47, 0x99, 0x04, 0x01, 0x02, 0x00, 0x00, 0xFF, 0xFF}, false},
        {"the rate cut", {0x47, 0x99, 0x04, 0x01, 0x02, 0x00, 0x00, 0xFF, 0x00}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(!WritesNotAsGiven(0x99, WalkOfOneSet({c.write}), plain, {}).empty(), c.caught) << c.what;
}

// A write judged byte by byte against any source lets through the plain
// unit's value (a preset that happens to equal it, written over the unit's
// rate) and one channel's setting sent under another channel's number, taken
// from the other channel's reply. Channel 1 has mode 2, channel 2 mode 3;
// the unit answers each channel's block in a reply of the Set's size.
TEST(EdgeGuardJudgement, CatchesAPresetOrAnotherChannelsValueInPlaceOfTheUnits)
{
    struct Case {
        const char* what;
        Walked plain;
        Walked edged;
        bool caught;
    };
    const Case cases[] = {
        {"a preset equal to the plain unit's value", WalkOfOneSet({kPlainSet}, {kPlainReply1}),
         WalkOfOneSet({kPlainSet}, {kEdgeReply1}), true},
        {"the unit's own value", WalkOfOneSet({kPlainSet}, {kPlainReply1}),
         WalkOfOneSet({{0x47, 0x99, 0x04, 0x01, 0x02, 0x00, 0x00, 0xFF, 0xFF}}, {kEdgeReply1}), false},
        {"channel 2's number with channel 1's mode", WalkOfOneSet({kPlainSet, kPlainSet2}, {kPlainReply1, kPlainReply2}),
         WalkOfOneSet({{0x47, 0x99, 0x04, 0x02, 0x02, 0x00, 0x00, 0xFF, 0xFF}}, {kEdgeReply1, kEdgeReply2}), true},
        {"channel 2's own block", WalkOfOneSet({kPlainSet, kPlainSet2}, {kPlainReply1, kPlainReply2}),
         WalkOfOneSet({{0x47, 0x99, 0x04, 0x02, 0x03, 0x00, 0x00, 0xFF, 0xFF}}, {kEdgeReply1, kEdgeReply2}), false},
        // The page's own byte (a 0x20 no reply of the Set's shape gives there)
        // goes out in both walks.
        {"a byte of the page's own", WalkOfOneSet({{0x47, 0x99, 0x04, 0x01, 0x20, 0x00, 0x00, 0x96, 0x64}}, {kPlainReply1}),
         WalkOfOneSet({{0x47, 0x99, 0x04, 0x01, 0x20, 0x00, 0x00, 0xFF, 0xFF}}, {kEdgeReply1}), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(!WritesNotAsGiven(0x99, c.edged, c.plain, {}).empty(), c.caught) << c.what;
}

// The same channel mix when the unit's Get names the channel (47 99 03 c):
// the channel byte is then the echoed head of each reply, and the write's
// channel number must still pick the reply its values come from. Channel 2's
// number over channel 1's mode is caught; channel 2's own block passes.
struct ChannelReadCase {
    const char* what;
    Bytes write;
    bool caught;
};

void ExpectChannelReadCases(std::initializer_list<ChannelReadCase> cases)
{
    const std::set<Bytes> reads = {{0x47, 0x99, 0x03, 0x01}, {0x47, 0x99, 0x03, 0x02}};
    Walked plain = WalkOfOneSet({kPlainSet, kPlainSet2}, {kPlainReply1, kPlainReply2});
    plain.reads = reads;
    for (const ChannelReadCase& c : cases) {
        Walked edged = WalkOfOneSet({c.write}, {kEdgeReply1, kEdgeReply2});
        edged.reads = reads;
        EXPECT_EQ(!WritesNotAsGiven(0x99, edged, plain, {}).empty(), c.caught) << c.what;
    }
}

TEST(EdgeGuardJudgement, AChannelsOwnBlockPassesWhenTheGetNamesTheChannel)
{
    ExpectChannelReadCases({{"channel 2's own block", {0x47, 0x99, 0x04, 0x02, 0x03, 0x00, 0x00, 0xFF, 0xFF}, false},
                            {"channel 2's rate cut", {0x47, 0x99, 0x04, 0x02, 0x03, 0x00, 0x00, 0xFF, 0x00}, true}});
}

// The write's channel number is no byte of the page's own: it must agree
// with the reply the values come from.
TEST(EdgeGuardJudgement, AnotherChannelsValueIsCaughtWhenTheGetNamesTheChannel)
{
    ExpectChannelReadCases(
        {{"channel 2's number with channel 1's mode", {0x47, 0x99, 0x04, 0x02, 0x02, 0x00, 0x00, 0xFF, 0xFF}, true}});
}

// A reply's head echoes its request: 47 89 0C 00 o reads the table layers
// of output o, 47 89 0C 01 o writes them. Another block's head that happens
// to carry the write's 01 at byte 3 (47 89 09 01 00, output 1's stream ids)
// does not make that header byte a value the write must take from the reply.
TEST(EdgeGuardJudgement, AReplysHeadIsTheWritesHeaderNotAValue)
{
    const Bytes otherBlock = {0x47, 0x89, 0x09, 0x01, 0x00, 0x00, 0x00, 0x00};
    const Bytes read = {0x47, 0x89, 0x0C, 0x00, 0x00};
    const Walked plain = WalkOfOneSet({{0x47, 0x89, 0x0C, 0x01, 0x00, 0x00, 0x01, 0x01}},
                                      {{0x47, 0x89, 0x0C, 0x00, 0x00, 0x00, 0x01, 0x01}, otherBlock});
    const Bytes edgeReply = {0x47, 0x89, 0x0C, 0x00, 0x00, 0x00, 0x02, 0x02};
    struct Case {
        const char* what;
        Bytes write;
        bool caught;
    };
    const Case cases[] = {
        {"the layers as the unit gave them", {0x47, 0x89, 0x0C, 0x01, 0x00, 0x00, 0x02, 0x02}, false},
        {"a layer changed", {0x47, 0x89, 0x0C, 0x01, 0x00, 0x00, 0x02, 0x01}, true},
    };
    for (const Case& c : cases) {
        Walked edged = WalkOfOneSet({c.write}, {edgeReply, otherBlock});
        edged.reads = {read, {0x47, 0x89, 0x09, 0x01, 0x00}};
        EXPECT_EQ(!WritesNotAsGiven(0x89, edged, plain, {}).empty(), c.caught) << c.what;
    }
}

// The changes a press is meant to make of what the unit gave pass where
// that press makes them, and nothing else does: Reset raises the reset
// counter (byte 51 of the block, 0xFF wrapping to 0), Submit writes the
// selected preset into bytes 2-5 of the DTMB block.
TEST(EdgeGuardJudgement, APressesMeantChangePassesOnlyAsMeant)
{
    constexpr std::size_t kCounter = 54;
    Bytes plainBlock(99, 0x00);
    plainBlock[0] = 0x47;
    plainBlock[1] = 0x78;
    plainBlock[2] = 0x11;
    plainBlock[kCounter] = 0x06;
    Bytes edgeBlock = plainBlock;
    edgeBlock[kCounter] = 0xFF;
    const auto resetWith = [&](std::uint8_t counter) {
        Bytes write = plainBlock;
        write[2] = 0x12;
        write[kCounter] = counter;
        return write;
    };
    // The plain unit happens to hold the first preset: only the unit at its
    // edges tells the preset from its own bytes.
    const Bytes dtmbPlain = {0x47, 0x54, 0x03, 0, 1, 3, 1, 2, 1, 0x90, 0x3B, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    Bytes dtmbEdge = dtmbPlain;
    std::fill(dtmbEdge.begin() + 5, dtmbEdge.begin() + 9, 0xFF);
    const auto submitWith = [&](const Bytes& block, std::initializer_list<std::uint8_t> preset) {
        Bytes write = block;
        write[2] = 0x04;
        std::copy(preset.begin(), preset.end(), write.begin() + 5);
        return write;
    };
    Bytes submitChanged = submitWith(dtmbEdge, {3, 1, 2, 1});
    submitChanged[10] = 0x00;
    struct Case {
        const char* what;
        int type;
        std::string button;
        Bytes plainWrite, plainReply, write, edgeReply;
        bool caught;
    };
    const Case cases[] = {
        {"Reset: the counter 0xFF raised to 0", 0x78, "btnreset", resetWith(0x07), plainBlock, resetWith(0x00),
         edgeBlock, false},
        {"Reset: the counter left as given", 0x78, "btnreset", resetWith(0x07), plainBlock, resetWith(0xFF),
         edgeBlock, true},
        {"Reset: the counter raised by two", 0x78, "btnreset", resetWith(0x07), plainBlock, resetWith(0x01),
         edgeBlock, true},
        {"Set: the counter raised", 0x78, "btnSet", resetWith(0x07), plainBlock, resetWith(0x00), edgeBlock, true},
        {"Submit: the preset over the unit's bytes", 0x13, "btnSubmit", submitWith(dtmbPlain, {3, 1, 2, 1}), dtmbPlain,
         submitWith(dtmbEdge, {3, 1, 2, 1}), dtmbEdge, false},
        {"Submit: the preset and another byte changed", 0x13, "btnSubmit", submitWith(dtmbPlain, {3, 1, 2, 1}),
         dtmbPlain, submitChanged, dtmbEdge, true},
        {"Submit: another preset", 0x13, "btnSubmit", submitWith(dtmbPlain, {3, 1, 2, 1}), dtmbPlain,
         submitWith(dtmbEdge, {6, 1, 1, 2}), dtmbEdge, true},
    };
    for (const Case& c : cases) {
        Walked plain = WalkOfOneSet({c.plainWrite}, {c.plainReply});
        Walked edged = WalkOfOneSet({c.write}, {c.edgeReply});
        plain.presses[0].button = edged.presses[0].button = c.button;
        EXPECT_EQ(!WritesNotAsGiven(c.type, edged, plain, {}).empty(), c.caught) << c.what;
    }
}

// The QAM modulator's Set sends each input's unselected programs as the
// unit gave them, but {input, 0} for an IP input; an input of a type no
// panel shows keeps the unit's entry; every other change of the lists is caught.
TEST(EdgeGuardJudgement, AQamInputWithoutAProgramListGoesOutEmpty)
{
    Bytes block = {0x47, 0x88, 0x03};
    block.resize(3 + 224, 0x00);
    const std::uint8_t types[] = {0xFF, 0x03, 0x01, 0x00};  // none, DVB-S, IP, ASI
    std::copy(std::begin(types), std::end(types), block.begin() + 3 + 184);
    const Bytes lists = {0x47, 0x88, 0x16, 0, 1, 1, 1, 1, 4, 2, 1, 7, 3, 1, 5};
    const Walked plain = WalkOfOneSet({{0x47, 0x88, 0x17, 0, 1, 1, 1, 1, 4, 2, 1, 7, 3, 1, 5}}, {block, lists});
    struct Case {
        const char* what;
        Bytes write;
        bool caught;
    };
    const Case cases[] = {
        {"input 3 (IP) empty, the others as given", {0x47, 0x88, 0x17, 0, 1, 1, 1, 1, 4, 2, 0, 3, 1, 5}, false},
        {"input 1 (no type a panel shows) emptied", {0x47, 0x88, 0x17, 0, 0, 1, 1, 4, 2, 0, 3, 1, 5}, true},
        {"input 4 emptied too", {0x47, 0x88, 0x17, 0, 1, 1, 1, 1, 4, 2, 0, 3, 0}, true},
        {"input 2's program changed", {0x47, 0x88, 0x17, 0, 1, 1, 1, 1, 5, 2, 0, 3, 1, 5}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(!WritesNotAsGiven(0x88, WalkOfOneSet({c.write}, {block, lists}), plain, {}).empty(), c.caught)
            << c.what;
}

// A Set the walk at the edges could not press (enabled only after a good
// read) passes only where the reads told the operator why.
TEST(EdgeGuardJudgement, AWriteButtonLeftUnpressedNeedsAToldRead)
{
    const Walked plain = WalkOfOneSet({kPlainSet});
    for (const bool told : {false, true}) {
        Walked edged;
        if (told)
            edged.toldReading = {QStringLiteral("Getting failed")};
        EXPECT_EQ(WritesNotAsGiven(0x99, edged, plain, {}).empty(), told) << (told ? "told" : "not told");
    }
}

INSTANTIATE_TEST_SUITE_P(EveryEmulatedType, DifferentialGuard, ::testing::ValuesIn(EmulatedTypes()), NameOfType);

}  // namespace
