// The state guard: an untouched write leaves the unit holding exactly what
// it held. The unit's own state is the judge, not a reading of the writes.
//
// For every emulated kind, in the states a seed draws (support/emulator/
// StateDraws.h: lists, selections, tables and records over the whole shape
// of the unit's replies; a kind without a drawer in its emulated state),
// a fresh window reads the unit on every tab (every Get, Read and Refresh),
// then presses on every tab every write, every OK and Confirm, every button
// that opens an editor or a view and every menu command that opens an
// editor ("Edit CAT"), each dialog taken untouched through its own OK or
// Confirm.
// After each press the unit holds, byte for byte, what it held before it
// (HeadEndUnit::StateBytes: its blocks, what its responders keep, its
// answers to every read the walk made), or the press is one meant to change
// the unit and changed only what it is declared to change. A press that
// refused sent nothing and so changed nothing.
//
// The seeds: a fixed set, then one new seed a run, printed; VEK_STATE_SEED
// replays one seed alone.
#include "FaultWalk.h"
#include "MainWindowFixture.h"
#include "PageWalk.h"
#include "WalkAnswerer.h"

#include "frames/TDevMange.h"
#include "frames/TfmDev.h"
#include "shell/mainwindow/TPageControl.h"
#include "support/HeadEndEmulator.h"
#include "support/emulator/EnMulUnit.h"
#include "support/emulator/EveryUnit.h"
#include "support/emulator/EmulatedAcRecords.h"
#include "support/emulator/FirstGenQamUnit.h"
#include "support/emulator/FourOutMuxUnits.h"
#include "core/ProgramListCodecs.h"
#include "support/emulator/ScramblerUnits.h"
#include "support/emulator/StateDraws.h"
#include "support/qt/EventWait.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QPointer>
#include <QDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QAction>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace vek;
using namespace vek::test;

// Named, so the unity build keeps these apart from the other guards' helpers.
namespace unit_state_guard {

constexpr std::chrono::milliseconds kTakenCap{5000};

// The seeds every run walks, before the run's own: among them a PID pass
// table of 257 and one of 300 entries, AC records numbered with gaps,
// held-back programs past their list and select flags of 2 and FF.
constexpr std::uint32_t kFixedSeeds[] = {1, 3, 5, 9};

// The seeds of this run: VEK_STATE_SEED alone, or the fixed ones and one
// drawn for the run (printed once, so a failure names a seed to replay).
const std::vector<std::uint32_t>& Seeds()
{
    static const std::vector<std::uint32_t> seeds = [] {
        if (const char* given = std::getenv("VEK_STATE_SEED"); given && *given)
            return std::vector<std::uint32_t>{static_cast<std::uint32_t>(std::strtoul(given, nullptr, 0))};
        std::vector<std::uint32_t> all(std::begin(kFixedSeeds), std::end(kFixedSeeds));
        all.push_back(std::random_device{}());
        std::cout << "[ state guard ] this run's own seed: " << all.back() << " (replay: VEK_STATE_SEED="
                  << all.back() << ")" << std::endl;
        return all;
    }();
    return seeds;
}

// Bytes of a part of the unit's state (HeadEndUnit::HeldPart's name
// begins with part) at [from, to), repeated times times every every bytes,
// that the press of button does not leave as they were, by design: a
// command meant to change the unit (a reset counter, a preset), or bytes
// the protocol has the page send as fixed whatever the unit gave (a byte
// "always sent as 0", a measured value the unit does not keep). A null
// button: whatever the press.
struct Declared {
    int kind;
    const char* button;
    const char* part;
    std::size_t from;
    std::size_t to;
    const char* why;
    std::size_t every = 0;
    std::size_t times = 1;
};
const Declared kDeclared[] = {
    {0x01, "BitBtn2", "reply to [05]", 56, 57, "block byte 57 is always sent as 0"},
    {0x04, "btnSet", "reply to [47 49 03]", 11, 12, "not used: sent as 0"},
    {0x04, "btnSet", "reply to [47 49 03]", 14, 15, "not used: sent as 0"},
    {0x13, "btnSubmit", "block [47 54 03]", 2, 6, "Submit writes the chosen preset"},
    {0x78, nullptr, "block [47 78 11]", 92, 94, "signal strength and quality: measured, Set sends 0"},
    {0x78, "btnreset", "block [47 78 11]", 51, 52, "Reset raises the reset counter"},
    {0x89, "sfnSet", "reply to [47 89 0D 01 01 00 00 01 00]", 9, 25,
     "Set writes site 0 of each output, the empty one where the output lists none"},
    {0x92, nullptr, "block [47 92 11]", 92, 94, "signal strength and quality: measured, Set sends 0"},
    {0x92, "btnreset", "block [47 92 11]", 51, 52, "Reset raises the reset counter"},
    {0xA0, "btnreset", "block [47 A0 11]", 51, 52, "Reset raises the reset counter"},
    // The tuner-to-IP block's bytes "not used" and its status (lock, levels,
    // overflow) go out as zero: each channel's 4-11, 15 and 34-35, then
    // 298-299 and from 308 on.
    {0xA2, "btnSet", "block [47 A2 03]", 4, 12, "not used: sent as 0", 36, 8},
    {0xA2, "btnSet", "block [47 A2 03]", 15, 16, "not used: sent as 0", 36, 8},
    {0xA2, "btnSet", "block [47 A2 03]", 34, 36, "not used: sent as 0", 36, 8},
    {0xA2, "btnSet", "block [47 A2 03]", 298, 300, "not used: sent as 0"},
    {0xA2, "btnSet", "block [47 A2 03]", 308, 676, "status and not used: sent as 0"},
};

using State = std::vector<HeadEndUnit::HeldPart>;

// The part's bytes with what is declared for the press left out.
Bytes Judged(int kind, const std::string& button, const HeadEndUnit::HeldPart& part)
{
    Bytes bytes = part.bytes;
    for (const Declared& d : kDeclared)
        if (d.kind == kind && (!d.button || button == d.button) && part.name.starts_with(d.part))
            for (std::size_t n = 0; n < d.times; ++n)
                for (std::size_t i = d.from + n * d.every; i < d.to + n * d.every && i < bytes.size(); ++i)
                    bytes[i] = 0;
    return bytes;
}

// The parts of after unlike before (by name), but those in moving and
// the bytes declared for the press, one line each: where they first
// differ and how long each is.
std::vector<std::pair<std::string, std::string>> Changed(const State& before, const State& after,
                                                         const std::set<std::string>& moving, int kind = 0,
                                                         const std::string& button = {})
{
    std::map<std::string, const HeadEndUnit::HeldPart*> was;
    for (const HeadEndUnit::HeldPart& part : before)
        was.emplace(part.name, &part);
    std::vector<std::pair<std::string, std::string>> lines;
    for (const HeadEndUnit::HeldPart& part : after) {
        const auto found = was.find(part.name);
        if (moving.count(part.name) || found == was.end())
            continue;
        const Bytes old = Judged(kind, button, *found->second);
        const Bytes now = Judged(kind, button, part);
        if (old == now)
            continue;
        const auto at = std::mismatch(old.begin(), old.end(), now.begin(), now.end());
        const auto from = static_cast<std::size_t>(at.first - old.begin());
        lines.emplace_back(part.name, part.name + " (" + std::to_string(old.size()) + " bytes, now " +
                                          std::to_string(now.size()) + ") differs at byte " +
                                          std::to_string(from) + ": was [" + HexBytes(old, from, 8) + "], now [" +
                                          HexBytes(now, from, 8) + "]");
    }
    return lines;
}

// The buttons that route, place or take off the selected program ("-->",
// "<--", "->A"): the operator's choice of what the unit carries, not an
// untouched write.
bool MovesAProgram(const QAbstractButton& button)
{
    static const QRegularExpression routes(QStringLiteral("^btn(Un)?Sel(ect)?(Ch[ab]Prg|Prg)?$"));
    return routes.match(button.objectName()).hasMatch() || button.text().contains(QStringLiteral("->")) ||
           button.text().contains(QStringLiteral("<-"));
}

// The presses that may change the unit or open a dialog whose OK may: every
// write, OK and Confirm, every editor's and every view's button; not one
// that changes the page's own marks ("Unselect all"), which a write after
// it would send as the operator's.
bool PressedUntouched(const QAbstractButton& button)
{
    static const QRegularExpression marks(QStringLiteral("select"), QRegularExpression::CaseInsensitiveOption);
    return (PressedAsAWrite(button) || (OpensAView(button) && !WordsOf(button).contains(marks))) &&
           !MovesAProgram(button);
}

// The menu commands that open an editor of what the unit holds, whose OK
// sends it ("Edit CAT", "Edit PMT").
bool OpensAnEditor(const QAction& action)
{
    static const QRegularExpression edits(QStringLiteral("^\\s*edit\\b"), QRegularExpression::CaseInsensitiveOption);
    return !action.menu() && action.text().contains(edits);
}

// Agrees to every box, and takes every dialog as the operator takes it
// untouched: through its own OK or Confirm (some dialogs tell acceptance
// by the button pressed, not by the modal result), accepted where it has
// none. A dialog whose OK refuses stays open: it is then cancelled.
class OwnOkAnswerer : public WalkAnswerer {
public:
    explicit OwnOkAnswerer(std::vector<QString>& told) : WalkAnswerer(Agree, &told) {}

    int answerModal(QDialog& dialog) override
    {
        static const QRegularExpression ok(QStringLiteral("^\\W*(ok|confirm)\\W*$"),
                                           QRegularExpression::CaseInsensitiveOption);
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->isEnabled() && button->window() == &dialog && button->text().contains(ok)) {
                dialog.setResult(QDialog::Rejected);
                button->click();
                QApplication::processEvents();
                return dialog.result() == QDialog::Accepted ? QDialog::Accepted : QDialog::Rejected;
            }
        return WalkAnswerer::answerModal(dialog);
    }
};

class UnitStateGuard : public MainWindowFixture, public ::testing::WithParamInterface<int> {
protected:
    UnitStateGuard()
    {
        // The monitor walks the tree once, when the window shows, then rests.
        constexpr int kHourMs = 60 * 60 * 1000;
        env.MonitorPauses = {.unitPauseMs = 1, .passPauseMs = kHourMs, .retryWaitMs = kHourMs, .encoderPort = 1000};
    }

    int kind() const { return kind_ ? kind_ : GetParam(); }

    template <class Visit>
    void everyTab(const Visit& visit)
    {
        EveryTab(*w->PageControl1, SettleUnitWaits, visit);
        if (w->PageControl1->PageCount() > 0)
            w->PageControl1->SetActivePage(w->PageControl1->Page(0));
        SettleUnitWaits();
    }

    // The buttons of the sheet and the window's own Refresh and Confirm
    // (the encoder pages'), shown and enabled, that chosen picks.
    template <class Chosen>
    std::vector<QPointer<QPushButton>> buttonsOf(QWidget& sheet, const Chosen& chosen)
    {
        std::vector<QPointer<QPushButton>> buttons;
        for (QPushButton* button : sheet.findChildren<QPushButton*>())
            buttons.emplace_back(button);
        for (QPushButton* button : {w->BitBtn1, w->BitBtn2})
            buttons.emplace_back(button);
        std::erase_if(buttons, [&](const QPointer<QPushButton>& button) {
            return !button || !button->isVisible() || !button->isEnabled() || !chosen(*button);
        });
        return buttons;
    }

    // Every datagram any port of the unit received, each once, in order.
    static std::vector<Bytes> Received(HeadEndUnit& unit)
    {
        std::vector<Bytes> all;
        std::set<Bytes> seen;
        for (FakeDevice* device : unit.devices()) {
            device->waitUntilTaken(kTakenCap);
            for (const auto& received : device->received())
                if (seen.insert(received.bytes).second)
                    all.push_back(received.bytes);
        }
        return all;
    }

    // A fresh window; the unit in state profile read on every tab, then each
    // untouched press judged by the unit's state around it. One line a fault.
    std::vector<std::string> walk(UnitProfile profile)
    {
        std::vector<std::string> faults;
        create();
        w->show();
        SettleUnitWaits();
        HeadEndUnit unit(std::move(profile));
        GetDevMange().Add(unit.ip(), kind());
        const DevNodeId node = unitOn(unit.device(), kind(), w->Tree().addFreqPoint("state"), true);
        if (w->ItemOfNode(node)) {
            std::vector<QString> told;
            OwnOkAnswerer answers(told);
            click(node);
            SettleUnitWaits();
            shown_ = w->PageControl1->ActivePage() != nullptr;
            if (shown_)
                pressEverything(unit, told, faults);
        }
        GetDevMange().Remove(unit.ip(), kind());
        w.reset();  // no page asks the unit once it is gone
        return faults;
    }

    void pressEverything(HeadEndUnit& unit, const std::vector<QString>& told, std::vector<std::string>& faults)
    {
        StopPollTimers(*w);
        std::set<const QAbstractButton*> read;
        everyTab([&](TTabSheet& sheet) {
            for (const QPointer<QPushButton>& button : buttonsOf(sheet, ReadsTheUnit))
                if (button && read.insert(button).second) {
                    StopPollTimers(*w);
                    QTest::mouseClick(button, Qt::LeftButton);
                    SettleUnitWaits();
                }
        });
        // What the unit answers to the reads of the walk is its state; a
        // part that moves on its own between two looks (a search's steps,
        // a clock) is no state the presses are judged by.
        Judged judged{unit, Received(unit), {}, {}, told, faults};
        judged.held = unit.StateBytes(judged.reads);
        for (const auto& [name, line] : Changed(judged.held, unit.StateBytes(judged.reads), {}, kind()))
            judged.moving.insert(name);
        PressedButtons pressed;
        std::set<const QAction*> edited;
        everyTab([&](TTabSheet& sheet) {
            fault_walk::ChooseFirstRows(sheet);
            for (const QPointer<QPushButton>& button : buttonsOf(sheet, PressedUntouched))
                if (button && button->isVisible() && button->isEnabled() && pressed.Insert(*button))
                    judge(judged, sheet, button->objectName(), button->text(),
                          [&button] { QTest::mouseClick(button, Qt::LeftButton); });
            for (QAction* action : sheet.findChildren<QAction*>())
                if (action->isEnabled() && OpensAnEditor(*action) && edited.insert(action).second)
                    judge(judged, sheet, action->objectName(), action->text(), [action] { action->trigger(); });
        });
    }

    // A walk's unit, the reads whose answers are part of its state, and
    // what it holds since the last press.
    struct Judged {
        HeadEndUnit& unit;
        std::vector<Bytes> reads;
        std::set<std::string> moving;  // parts that change on their own
        State held;
        const std::vector<QString>& told;
        std::vector<std::string>& faults;
    };

    // One press, then what it changed of what the unit holds beyond what
    // it is meant to change, one fault a part, with what the press told.
    template <class Press>
    void judge(Judged& judged, TTabSheet& sheet, const QString& name, const QString& text, const Press& press)
    {
        const std::size_t toldBefore = judged.told.size();
        ++presses_;
        StopPollTimers(*w);
        press();
        SettleUnitWaits();
        Received(judged.unit);
        State now = judged.unit.StateBytes(judged.reads);
        for (const auto& [part, line] :
             Changed(judged.held, now, judged.moving, declared_ ? kind() : -1, name.toStdString())) {
            std::string fault = name.toStdString() + " (" + text.toStdString() + ") on \"" +
                                sheet.Caption().toStdString() + "\" changed " + line;
            for (std::size_t i = toldBefore; i < judged.told.size(); ++i)
                fault += "; told \"" + judged.told[i].left(100).toStdString() + "\"";
            judged.faults.push_back(fault);
        }
        judged.held = std::move(now);
    }

    bool shown_ = false;
    int presses_ = 0;  // the untouched presses judged, over every walk
    int kind_ = 0;  // other than 0: the kind walked in place of the parameter
    bool declared_ = true;  // false: no byte is declared for any press
};

TEST_P(UnitStateGuard, AnUntouchedPressLeavesTheUnitAsItWas)
{
    const ShortWaitScope shortWaits(kGuardWaitMs);
    std::string report;
    const auto judge = [&](const std::string& state, const std::vector<std::string>& faults) {
        for (const std::string& fault : faults)
            report += "\n  " + state + ": " + fault;
    };
    if (!HasStateDrawer(kind())) {
        judge("the emulated unit", walk(DrawnUnitState(kind(), 0)));
    } else {
        for (std::uint32_t seed : Seeds()) {
            judge("seed " + std::to_string(seed) + " (VEK_STATE_SEED=" + std::to_string(seed) + "; " +
                      DrawnStateSummary(kind(), seed) + ")",
                  walk(DrawnUnitState(kind(), seed)));
            if (!shown_)
                break;
        }
    }
    if (!shown_)
        GTEST_SKIP() << "no page of its own for " << KindName(kind());
    // A walk that found nothing to press judged nothing: it passes for no reason.
    EXPECT_GT(presses_, 0) << KindName(kind()) << ": no write, OK, Confirm or editor was pressed";
    EXPECT_TRUE(report.empty()) << KindName(kind())
                                << ": an untouched press changed what the unit holds:" << report;
}

// The judgement of one press: a byte a press is declared to change passes
// for that press alone; any other byte, a part grown or cut, is caught.
TEST(UnitStateJudgement, OnlyWhatAPressIsDeclaredToChangePasses)
{
    Bytes block(96, 0x11);
    block[51] = 7;
    const State before = {{"block [47 78 11]", block}, {"AC table (47 40 05)", {1, 3, 'A', 'B', 'C', 0}}};
    struct Case {
        const char* what;
        const char* button;
        std::size_t at;  // the byte of the block changed; 96: the AC table cut instead
        std::size_t changed;
    };
    const Case cases[] = {
        {"Reset raises its counter", "btnreset", 51, 0},
        {"Set raises the counter", "btnSet", 51, 1},
        {"Reset changes another byte", "btnreset", 50, 1},
        {"a measured byte, whatever the press", "btnSet", 92, 0},
        {"the AC table cut", "btnreset", 96, 1},
    };
    for (const Case& c : cases) {
        State after = before;
        if (c.at < 96)
            ++after[0].bytes[c.at];
        else
            after[1].bytes.resize(3);
        EXPECT_EQ(Changed(before, after, {}, 0x78, c.button).size(), c.changed) << c.what;
    }
}

// States real units hold that no drawer draws (kinds without a drawer of
// their own), each beside the kind's emulated state as a control.
struct HeldState {
    const char* what;
    int kind;
    std::function<UnitProfile()> profile;
    bool declared = true;  // false: judged without the kind's declared bytes
};

UnitProfile EmulatedProfile(int kind)
{
    for (UnitProfile& p : EveryEmulatedUnit(0))
        if (p.kind == kind)
            return std::move(p);
    return {};
}

// A PID filter of count PIDs, its count in two bytes, low byte first, as the
// encoder multiplexer keeps it (a filter of up to 339 PIDs fits a datagram).
Bytes PidFilterOf(std::size_t count)
{
    Bytes table{std::uint8_t(count), std::uint8_t(count >> 8)};
    for (std::size_t i = 0; i < count; ++i)
        table.insert(table.end(), {std::uint8_t(i % 3 == 0 ? 0x80 : 0x00), std::uint8_t((0x100 + i) >> 8),
                                   std::uint8_t(0x100 + i)});
    return table;
}

UnitProfile EnMulWithPidFilter(std::size_t pidFilterCount)
{
    auto state = EnMulState::Plausible();
    state->pidFilter = PidFilterOf(pidFilterCount);
    return EnMulUnit(state);
}

UnitProfile D99WithNitInsertion(std::uint8_t nitInsertion)
{
    auto state = EnMulState::Plausible();
    state->block = EnMulState::D99Block();
    state->block[472] = nitInsertion;
    return D99Unit(state);
}

// A PID filter of five PIDs whose read reply comes cut after the third (a
// short datagram), the unit keeping all five: the encoder multiplexer's
// (47 48 11 00) or the tuner multiplexer's of output 1 (47 93 11 00 01). The
// filter a write leaves is a part of the unit's state.
UnitProfile CutPidFilter(int kind, std::size_t keptPids, std::size_t sentPids)
{
    const Bytes full = PidFilterOf(keptPids);
    const Bytes sent(full.begin(), full.begin() + 2 + 3 * sentPids);
    if (kind == 13) {
        auto state = EnMulState::Plausible();
        state->pidFilter = full;
        UnitProfile p = EnMulUnit(state);
        p.responders.insert(p.responders.begin(), [sent](const Bytes& r) -> std::optional<std::vector<FakeDevice::Reply>> {
            if (r != Bytes{0x47, 0x48, 0x11, 0x00})
                return std::nullopt;
            Bytes reply = r;
            reply.insert(reply.end(), sent.begin(), sent.end());
            return std::vector<FakeDevice::Reply>{{reply, {}, {}}};
        });
        p.held.emplace_back("PID filter (47 48 11)", [state] { return state->pidFilter; });
        return p;
    }
    UnitProfile p = EmulatedProfile(kind);
    auto table = std::make_shared<Bytes>(full);
    table->at(1) = 0;  // the tuner multiplexer counts in one byte
    p.responders.insert(p.responders.begin(), [table, sent](const Bytes& r) -> std::optional<std::vector<FakeDevice::Reply>> {
        if (r.size() < 5 || r[0] != 0x47 || r[1] != 0x93 || r[2] != 0x11 || r[4] != 1)
            return std::nullopt;
        if (r[3] == 0x00 && r.size() == 5) {
            Bytes reply = r;
            reply.insert(reply.end(), {sent[0], 0});
            reply.insert(reply.end(), sent.begin() + 2, sent.end());
            return std::vector<FakeDevice::Reply>{{reply, {}, {}}};
        }
        if (r[3] == 0x01 && r.size() >= 7 && r.size() >= 7 + 3 * std::size_t(r[5])) {
            table->assign(r.begin() + 5, r.begin() + 7 + 3 * r[5]);
            return std::vector<FakeDevice::Reply>{{Bytes(r.begin(), r.begin() + 5), {}, {}}};
        }
        return std::nullopt;
    });
    p.held.emplace_back("PID filter of output 1 (47 93 11)", [table] { return *table; });
    return p;
}

// The unit keeps the NIT it was last sent (47 04, then TS packets; the 4-in-1
// QAM modulator's with the input 1 to 4 at byte 2), which it inserts, and
// starts with one of its own: a NIT write is a part of its state.
UnitProfile KeptNit(int kind)
{
    UnitProfile p = EmulatedProfile(kind);
    const bool perInput = kind == 0x88;
    Bytes own(188, 0xFF);
    own[0] = 0x47;
    own[1] = 0x40;
    own[2] = 0x10;
    if (kind == 3) {  // the NIT its NIT tree reads
        auto state = FirstGenQamState::Plausible();
        own = state->nitTreePackets;
        p = FirstGenQamUnit(state);
    }
    auto nits = std::make_shared<std::vector<Bytes>>(perInput ? 4 : 1, own);
    p.responders.insert(p.responders.begin(), [nits, perInput](const Bytes& r) -> std::optional<std::vector<FakeDevice::Reply>> {
        if (r.size() <= 10 || r[0] != 0x47 || r[1] != 0x04)
            return std::nullopt;
        const std::size_t at = perInput ? 3 : 2;
        const std::size_t slot = perInput ? std::size_t(r[2]) - 1 : 0;
        if (slot >= nits->size())
            return std::nullopt;
        (*nits)[slot].assign(r.begin() + long(at), r.end());
        return std::vector<FakeDevice::Reply>{{Bytes(r.begin(), r.begin() + long(at)), {}, {}}};
    });
    p.held.emplace_back("NIT inserted (47 04)", [nits] {
        Bytes all;
        for (const Bytes& nit : *nits)
            all.insert(all.end(), nit.begin(), nit.end());
        return all;
    });
    return p;
}

// Access-criteria records {number, label length, label, data length, data}.
Bytes AcRecords(const std::vector<std::pair<int, std::string>>& records)
{
    Bytes all;
    for (const auto& [number, label] : records) {
        all.push_back(std::uint8_t(number));
        all.push_back(std::uint8_t(label.size()));
        all.insert(all.end(), label.begin(), label.end());
        all.insert(all.end(), {2, std::uint8_t(0x10 + number), 0x22});
    }
    return all;
}

// The stand-alone scrambler 0x70 keeping these AC records (47 70 05 reads,
// 47 70 06 uploads them): the table is a part of its state.
UnitProfile ScramblerWithAc(const std::vector<std::pair<int, std::string>>& records)
{
    auto state = ScramblerState::Plausible();
    state->acBuffer = PaddedAcBuffer(AcRecords(records));
    UnitProfile p = ScramblerUnit(state);
    p.held.emplace_back("AC table (47 70 05)", [state] {
        const std::lock_guard lock(state->mutex);
        return state->acBuffer;
    });
    return p;
}

// The four-output multiplexer (kinds 11 and 15) taking a program edit
// (47 47 07 n, length, 00, index + 1, then the program's TLV) as real units
// do: the program becomes the edit. An edit that carries the program as the
// unit lists it changes nothing; one that carries anything else is kept as a
// part of the unit's state.
UnitProfile FourOutTakingEdits(int kind)
{
    auto state = kind == 15 ? FourOutMuxState::FilledNames() : FourOutMuxState::Plausible();
    state->FillInput(1, 40);
    UnitProfile p = FourOutMuxUnit(kind, state);
    auto changed = std::make_shared<Bytes>();
    p.responders.insert(p.responders.begin(), [state, changed](const Bytes& r) -> std::optional<std::vector<FakeDevice::Reply>> {
        if (r.size() <= 8 || r[0] != 0x47 || r[1] != 0x47 || r[2] != 0x07 || r[3] < 1 || r[3] > 8 || r[7] == 0)
            return std::nullopt;
        std::lock_guard lock(state->mutex);
        const auto& programs = state->inputs[std::size_t(r[3] - 1)];
        const std::size_t k = r[7] - 1u;
        Bytes listed;
        if (k < programs.size()) {
            ProgramRecord record = programs[k];
            const std::size_t row = state->matrix.size() / 8;
            record.outputSelection = k < row ? state->matrix[std::size_t(r[3] - 1) * row + k] : 0;
            std::array<std::uint8_t, ProgramTlv::kMaxSize> tlv{};
            const int n = state->listFormat == 2 ? PackProgramTlvCa2(record, tlv) : PackProgramTlv(record, tlv);
            listed.assign(tlv.begin(), tlv.begin() + std::max(n, 0));
        }
        if (Bytes(r.begin() + 8, r.end()) != listed)
            changed->insert(changed->end(), r.begin(), r.end());
        return std::nullopt;  // answered as the unit answers it
    });
    p.held.emplace_back("programs edited (47 47 07)", [changed] { return *changed; });
    return p;
}

const HeldState kHeldStates[] = {
    {"encoder multiplexer, its PID filter of 3 PIDs (control)", 13, [] { return EnMulWithPidFilter(3); }},
    {"encoder multiplexer, its PID filter of 255 PIDs (control)", 13, [] { return EnMulWithPidFilter(255); }},
    {"encoder multiplexer, its PID filter of 300 PIDs, not read whole: Setting sends nothing", 13, [] { return EnMulWithPidFilter(300); }},
    {"encoder multiplexer, a PID filter of 5 PIDs read whole (control)", 13, [] { return CutPidFilter(13, 5, 5); }},
    {"encoder multiplexer, a PID filter of 5 PIDs read cut after 3: Setting sends nothing", 13, [] { return CutPidFilter(13, 5, 3); }},
    {"tuner multiplexer, a PID filter of 5 PIDs read whole (control)", 0x93, [] { return CutPidFilter(0x93, 5, 5); }},
    {"tuner multiplexer, a PID filter of 5 PIDs read cut after 3: Setting sends nothing", 0x93, [] { return CutPidFilter(0x93, 5, 3); }},
    // The 0x9A block's NIT insertion byte (block byte 472) at 1, which the
    // control offers, and at 2, which it shows as Enable and keeps; judged
    // without any of the kind's declared bytes.
    {"SD encoder 0x9A, NIT insertion 1 (control)", 0x9A, [] { return D99WithNitInsertion(1); }, false},
    {"SD encoder 0x9A, NIT insertion 2 goes back as 2", 0x9A, [] { return D99WithNitInsertion(2); }, false},
    {"4-in-1 QAM modulator as emulated (control)", 0x88, [] { return EmulatedProfile(0x88); }},
    {"4-in-1 QAM modulator keeping the NIT it inserts", 0x88, [] { return KeptNit(0x88); }},
    {"first-generation QAM modulator as emulated (control)", 3, [] { return EmulatedProfile(3); }},
    {"first-generation QAM modulator keeping the NIT it inserts", 3, [] { return KeptNit(3); }},
    {"scrambler 0x70, AC records 1 2 3 (control)", 0x70,
     [] { return ScramblerWithAc({{1, "A"}, {2, "B"}, {3, "C"}}); }},
    {"scrambler 0x70, AC records numbered 1 2 5", 0x70,
     [] { return ScramblerWithAc({{1, "A"}, {2, "B"}, {5, "E"}}); }},
    {"scrambler 0x70, an AC label in Latin-1", 0x70,
     [] { return ScramblerWithAc({{1, "Caf\xE9"}, {2, "B"}, {3, "C"}}); }},
    {"four-output multiplexer 11 taking program edits", 11, [] { return FourOutTakingEdits(11); }},
    {"four-output multiplexer 15 taking program edits", 15, [] { return FourOutTakingEdits(15); }},
};

class HeldStateGuard : public UnitStateGuard {};

TEST_F(HeldStateGuard, StatesNoDrawerDrawsAreKeptByAnUntouchedPress)
{
    const ShortWaitScope shortWaits(kGuardWaitMs);
    const char* only = std::getenv("HELD_STATE_CASE");
    for (const HeldState& state : kHeldStates) {
        if (only && *only && !std::string(state.what).starts_with(only))
            continue;
        kind_ = state.kind;
        declared_ = state.declared;
        const std::vector<std::string> faults = walk(state.profile());
        std::string report;
        for (const std::string& fault : faults)
            report += "\n  " + fault;
        EXPECT_TRUE(shown_) << state.what << ": no page shown";
        EXPECT_TRUE(report.empty()) << state.what << ": an untouched press changed what the unit holds:" << report;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryEmulatedKind, UnitStateGuard, ::testing::ValuesIn(EmulatedUdpKinds()),
                         [](const ::testing::TestParamInfo<int>& info) { return KindName(info.param); });

// The scrambler 0x70 with its block's scrambling mask (a byte a program, by
// position in the list, a bit a stream) of one program set.
UnitProfile ScramblerWithMask(std::size_t program, std::uint8_t mask)
{
    constexpr std::size_t kMasksAt = 3168;
    auto state = ScramblerState::Plausible();
    state->block[kMasksAt + program] = mask;
    return ScramblerUnit(state);
}

// Masks the program list does not show now: bits of streams past a program's
// streams, and the masks of programs past the list. The list shows three
// programs, the first with three streams.
TEST_F(HeldStateGuard, ScramblerMasksTheListDoesNotShowAreKept)
{
    const ShortWaitScope shortWaits(kGuardWaitMs);
    const HeldState states[] = {
        {"scrambler 0x70, program 1 scrambling streams 1 and 3 (control)", 0x70,
         [] { return ScramblerWithMask(0, 0x05); }},
        {"scrambler 0x70, program 1 scrambling a fourth stream it does not list now", 0x70,
         [] { return ScramblerWithMask(0, 0x0D); }},
        {"scrambler 0x70, a fifth program the list does not show now, scrambled", 0x70,
         [] { return ScramblerWithMask(4, 0x03); }},
    };
    for (const HeldState& state : states) {
        kind_ = state.kind;
        declared_ = state.declared;
        const std::vector<std::string> faults = walk(state.profile());
        std::string report;
        for (const std::string& fault : faults)
            report += "\n  " + fault;
        EXPECT_TRUE(shown_) << state.what << ": no page shown";
        EXPECT_TRUE(report.empty()) << state.what << ": an untouched press changed what the unit holds:" << report;
    }
}

}  // namespace unit_state_guard
