// A card's remux page shows one output of one card. Once the operator turns
// to another output, or another card, whose reads go unanswered, nothing the
// first output gave goes out: every write and row edit of the tab shown sends
// what a frame that never heard from the unit sends there.
#include "devices/ipqam/FirstGenerationRemuxPage.h"
#include "devices/ipqam/IpqamCardPage.h"
#include "devices/ipqam/IpqamFrame.h"
#include "devices/ipqam/IpqamRemuxPage.h"
#include "devices/ipqam/TfmD4FMul.h"
#include "devices/ipqam/TfmD86Mul.h"
#include "editors/TransparentTransmitDialogs.h"
#include "editors/TransparentTransmitList.h"
#include "frames/TDevMange.h"
#include "platform/DialogGate.h"
#include "SilentUnitWaits.h"
#include "support/HeadEndEmulator.h"
#include "support/emulator/IpqamUnits.h"
#include "widgets/TreeHelpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <iomanip>
#include <memory>
#include <optional>
#include <sstream>

using namespace vek;
using namespace vek::test;

namespace {

constexpr int kSwitchMembers[] = {0x91, 0x4A, 0x4D, 0x4F, 0x90, 0x4C, 0x86};
// Rows of a list or tree tried per button: enough for every level a page
// builds, few enough to stay quick on a page that shows a whole output.
constexpr int kRowsTried = 30;

std::string Hex(const Bytes& bytes)
{
    std::ostringstream out;
    out << std::hex << std::setfill('0');
    for (std::size_t i = 0; i < bytes.size() && i < 16; ++i)
        out << (i ? " " : "") << std::setw(2) << int(bytes[i]);
    if (bytes.size() > 16)
        out << " ...";
    return out.str();
}

// Agrees to every box and dialog, as an operator who means the write.
class Agreeing : public DialogAnswerer {
public:
    Agreeing() : previous_(CurrentDialogAnswerer()) { SetDialogAnswerer(this); }
    ~Agreeing() override { SetDialogAnswerer(previous_); }
    QMessageBox::StandardButton answerMessage(const MessageRequest& request) override
    {
        for (QMessageBox::StandardButton b : {QMessageBox::Yes, QMessageBox::Ok})
            if (request.buttons & b)
                return b;
        return QMessageBox::Cancel;
    }
    int answerModal(QDialog&) override { return QDialog::Accepted; }
    QString answerFile(const FileDialogRequest&) override { return {}; }

private:
    DialogAnswerer* previous_ = nullptr;
};

// Buttons that only read the unit.
bool Reads(const QAbstractButton& button)
{
    static const QRegularExpression reads(QStringLiteral("get|read|refresh|refreash"),
                                          QRegularExpression::CaseInsensitiveOption);
    return (button.objectName() + QLatin1Char(' ') + button.text()).contains(reads);
}

QTabWidget* RemuxTabs(RemuxPagePlug& remux)
{
    if (auto* second = dynamic_cast<IpqamRemuxPage*>(&remux))
        return second->pgcMul;
    return dynamic_cast<FirstGenerationRemuxPage&>(remux).PageControl1;
}

// Every node of a tree or row of a list, in the order shown.
std::vector<std::function<void()>> RowChoosers(QWidget& tab)
{
    std::vector<std::function<void()>> choose;
    for (QTreeWidget* tree : tab.findChildren<QTreeWidget*>()) {
        const QPointer<QTreeWidget> kept(tree);
        for (int i = 0; i < kRowsTried; ++i)
            choose.push_back([kept, i] {
                if (!kept)
                    return;
                const auto nodes = AllNodes(kept);
                if (i < static_cast<int>(nodes.size()))
                    kept->setCurrentItem(nodes[static_cast<std::size_t>(i)]);
            });
    }
    for (QListWidget* list : tab.findChildren<QListWidget*>()) {
        const QPointer<QListWidget> kept(list);
        for (int i = 0; i < kRowsTried; ++i)
            choose.push_back([kept, i] {
                if (kept && i < kept->count())
                    kept->setCurrentRow(i);
            });
    }
    return choose;
}

// Presses every button of the tab that is no read, once with each row of its
// trees and lists chosen.
void PressWritesAndRowEdits(QWidget& tab)
{
    const Agreeing agree;
    std::vector<QPointer<QAbstractButton>> buttons;
    for (QAbstractButton* button : tab.findChildren<QAbstractButton*>())
        if (!Reads(*button) && !qobject_cast<QTabBar*>(button->parentWidget()))
            buttons.emplace_back(button);
    const auto choosers = RowChoosers(tab);
    for (const QPointer<QAbstractButton>& button : buttons)
        for (const auto& choose : choosers) {
            choose();
            if (button && button->isEnabled() && button->isVisibleTo(&tab))
                button->click();
            QApplication::processEvents();
        }
}

// Presses the reads of the tab, so that it shows all it can of its output.
void PressReads(QWidget& tab)
{
    const Agreeing agree;
    for (QAbstractButton* button : tab.findChildren<QAbstractButton*>())
        if (Reads(*button) && button->isEnabled() && button->isVisibleTo(&tab)) {
            button->click();
            QApplication::processEvents();
        }
}

// How the operator leaves the output read: another output of the card, or
// another card.
enum class Switch { Output, Card };

struct Case {
    Switch to;
    bool online;  // whether the unit still counts as online once it falls silent
};

std::unique_ptr<IpqamFrame> FrameOn(int type, const HeadEndUnit& unit)
{
    std::unique_ptr<IpqamFrame> frame(static_cast<IpqamFrame*>(CreateIpqamFrame(type, nullptr)));
    frame->SetAddress(unit.ip(), unit.port());
    frame->LoadCaptions();
    GetDevMange().Add(unit.ip(), type);
    frame->SetActive(true);
    frame->Timer1->stop();
    return frame;
}

// The first card page the operator can work the remux page of, and the next.
int FirstMuxCard(const IpqamFrame& frame)
{
    for (int i = 0; i < frame.CardCount(); ++i) {
        IpqamCardPage* card = frame.CardPage(i);
        if (card->tabMul && card->PageControl1->isTabVisible(card->PageControl1->indexOf(card->tabMul)))
            return i;
    }
    return -1;
}

// Shows card index's Mux tab and the remux tab at tab; the card page reads
// what it reads when shown.
RemuxPagePlug& ShowRemuxTab(IpqamFrame& frame, int index, int tab)
{
    if (frame.PageControl1)
        frame.PageControl1->setCurrentIndex(index);
    IpqamCardPage& card = *frame.CardPage(index);
    card.PageControl1->setCurrentWidget(card.tabMul);
    RemuxTabs(*card.remuxPage)->setCurrentIndex(tab);
    QApplication::processEvents();
    return *card.remuxPage;
}

// Waits until the unit has taken every request sent so far. The guard
// compares what two frames sent, so a request lost on a loaded machine would
// read as one a frame sent and the other did not.
void Settle(HeadEndUnit& unit)
{
    EXPECT_TRUE(unit.device().waitUntilTaken(std::chrono::seconds(20))) << "the unit never took every request";
    EXPECT_EQ(unit.device().droppedCount(), 0u) << "requests were lost before the unit took them";
}

// The requests unit got since from, each once, sorted: how often the same
// request goes out follows how often a row stays chosen, not what it shows.
std::vector<std::string> RequestsSince(HeadEndUnit& unit, std::size_t from)
{
    Settle(unit);
    std::vector<std::string> out;
    const auto received = unit.device().received();
    for (std::size_t i = from; i < received.size(); ++i)
        out.push_back(Hex(received[i].bytes));
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// The remux tabs an operator can show.
std::vector<int> ShownTabs(RemuxPagePlug& remux)
{
    std::vector<int> tabs;
    QTabWidget* sheets = RemuxTabs(remux);
    for (int i = 0; i < sheets->count(); ++i)
        if (sheets->isTabVisible(i))
            tabs.push_back(i);
    return tabs;
}

// Puts a PID pass entry on the unit's first output, so that the list has a row to read.
void AddPassEntry(RemuxPagePlug& remux)
{
    auto* list = remux.Widget()->findChild<TfmTransparentTransmit*>("fmTransparentTransmit1");
    DialogScript dialogs;
    dialogs.answerModal([](QDialog& d) {
        auto& dialog = dynamic_cast<TfrmTransparentTransmitTpl&>(d);
        dialog.edtInChId->setText(QStringLiteral("1"));
        dialog.edtOldPid->setText(QStringLiteral("100"));
        dialog.edtNewPid->setText(QStringLiteral("200"));
        return int(QDialog::Accepted);
    });
    list->btnAdd->click();
}

// What the tab at index of the second output (or card) sends when every
// write and row edit is pressed, in a frame on a unit silent from the start.
std::vector<std::string> FreshlySent(int type, const Case& c, int tab)
{
    const Agreeing agree;  // what the reads say
    HeadEndUnit silent(IpqamUnit(type), "127.0.0.36");
    silent.SetSilent(true);
    const SilentUnitWaits waits(silent.ip());
    std::unique_ptr<IpqamFrame> frame = FrameOn(type, silent);
    const int first = FirstMuxCard(*frame);
    ShowRemuxTab(*frame, first, tab);
    if (!c.online)
        GetDevMange().Remove(silent.ip(), type);
    int index = first;
    if (c.to == Switch::Card)
        index = first + 1;
    else
        frame->CardPage(first)->TabSet1->setCurrentIndex(1);
    QWidget& shown = *RemuxTabs(ShowRemuxTab(*frame, index, tab))->widget(tab);
    Settle(silent);  // what the switch read counts before
    const std::size_t from = silent.device().receivedCount();
    PressWritesAndRowEdits(shown);
    const auto sent = RequestsSince(silent, from);
    GetDevMange().Remove(silent.ip(), type);
    return sent;
}

}  // namespace

TEST(RemuxOutputSwitch, NoWriteOrRowEditSendsWhatTheOutputReadBeforeGave)
{
    const Agreeing agree;  // what the reads say
    const std::vector<Case> cases = {
        {Switch::Output, false}, {Switch::Output, true}, {Switch::Card, false}, {Switch::Card, true}};
    for (int type : kSwitchMembers)
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "type 0x" << std::hex << type << (c.to == Switch::Card ? ", card" : ", output")
                                              << (c.online ? ", online" : ", offline"));
            HeadEndUnit unit(IpqamUnit(type), "127.0.0.35");
            std::unique_ptr<IpqamFrame> frame = FrameOn(type, unit);
            const int first = FirstMuxCard(*frame);
            ASSERT_GE(first, 0);
            if (c.to == Switch::Card && first + 1 >= frame->CardCount())
                continue;
            const std::vector<int> tabs = ShownTabs(*frame->CardPage(first)->remuxPage);
            AddPassEntry(*frame->CardPage(first)->remuxPage);
            for (int tab : tabs) {
                SCOPED_TRACE("remux tab " + RemuxTabs(*frame->CardPage(first)->remuxPage)->tabText(tab).toStdString());
                // Output 1 of the first card, read whole with the tab shown.
                unit.SetSilent(false);
                GetDevMange().Add(unit.ip(), type);
                frame->CardPage(first)->TabSet1->setCurrentIndex(0);
                QWidget& read = *RemuxTabs(ShowRemuxTab(*frame, first, tab))->widget(tab);
                PressReads(read);

                unit.SetSilent(true);
                std::vector<std::string> sent;
                {
                    const SilentUnitWaits waits(unit.ip());
                    if (!c.online)
                        GetDevMange().Remove(unit.ip(), type);
                    int index = first;
                    if (c.to == Switch::Card)
                        index = first + 1;
                    else
                        frame->CardPage(first)->TabSet1->setCurrentIndex(1);
                    QWidget& shown = *RemuxTabs(ShowRemuxTab(*frame, index, tab))->widget(tab);
                    Settle(unit);
                    const std::size_t from = unit.device().receivedCount();
                    PressWritesAndRowEdits(shown);
                    sent = RequestsSince(unit, from);
                }
                const std::vector<std::string> fresh = FreshlySent(type, c, tab);

                std::vector<std::string> extra;
                std::set_difference(sent.begin(), sent.end(), fresh.begin(), fresh.end(), std::back_inserter(extra));
                std::string report;
                for (const std::string& request : extra)
                    report += "\n  [" + request + "]";
                EXPECT_TRUE(extra.empty()) << "sent where a fresh frame sends nothing of the kind:" << report;
            }
            GetDevMange().Remove(unit.ip(), type);
        }
}

namespace {

// One row edit of a remux page: what the page reads of output 1 first, and
// the row chosen and button pressed; command is the write it sends.
struct RowEdit {
    const char* what;
    std::vector<int> types;
    int command;
    std::function<void(RemuxPagePlug&)> read;
    std::function<void(RemuxPagePlug&)> press;
};

QTreeWidget* Tree(RemuxPagePlug& remux, const char* name) { return remux.Widget()->findChild<QTreeWidget*>(name); }

void Click(RemuxPagePlug& remux, const char* name)
{
    auto* button = remux.Widget()->findChild<QPushButton*>(name);
    ASSERT_NE(button, nullptr) << name;
    button->click();
}

std::vector<RowEdit> RowEdits()
{
    auto loadMux = [](RemuxPagePlug& remux) { remux.LoadMuxState(); };
    return {
        {"Modify Prg on the output's first program", {0x91, 0x4A, 0x4D, 0x4F, 0x90, 0x4C, 0x86}, 0x0E, loadMux,
         [](RemuxPagePlug& remux) {
             QTreeWidget* out = Tree(remux, "tvOut");
             out->setCurrentItem(out->topLevelItem(0));
             Click(remux, "btnModifPrg");
         }},
        {"Del on the PID pass list's row", {0x4A, 0x90, 0x86}, 0x12,
         [](RemuxPagePlug& remux) {
             AddPassEntry(remux);
             remux.GetTransparentTable();
         },
         [](RemuxPagePlug& remux) {
             auto* list = remux.Widget()->findChild<TfmTransparentTransmit*>("fmTransparentTransmit1");
             list->lvTransparentTransmit->setCurrentItem(list->lvTransparentTransmit->topLevelItem(0));
             list->btnDel->click();
         }},
        {"Modify on the PID pass list's row", {0x4A, 0x90, 0x86}, 0x12,
         [](RemuxPagePlug& remux) {
             AddPassEntry(remux);
             remux.GetTransparentTable();
         },
         [](RemuxPagePlug& remux) {
             auto* list = remux.Widget()->findChild<TfmTransparentTransmit*>("fmTransparentTransmit1");
             list->lvTransparentTransmit->setCurrentItem(list->lvTransparentTransmit->topLevelItem(0));
             // A changed entry: one taken back untouched sends nothing.
             DialogScript dialogs;
             if (list->lvTransparentTransmit->currentItem())
                 dialogs.answerModal([](QDialog& d) {
                     dynamic_cast<TfrmTransparentTransmitTpl&>(d).edtNewPid->setText(QStringLiteral("300"));
                     return int(QDialog::Accepted);
                 });
             list->btnModify->click();
         }},
        {"\"-\" on the input list's second entry", {0x4F}, 0x29, loadMux,
         [](RemuxPagePlug& remux) {
             QTreeWidget* in = Tree(remux, "TreeView1");
             in->setCurrentItem(in->topLevelItem(0)->child(1));
             Click(remux, "btnDelIp");
         }},
        {"\"-->\" on slot 1's first program", {0x86}, 0x0C, loadMux,
         [](RemuxPagePlug& remux) {
             QTreeWidget* in = Tree(remux, "TreeView1");
             in->setCurrentItem(in->topLevelItem(0)->child(0));
             Click(remux, "btnSel");
         }},
        {"\"-->\" binds the slots", {0x86}, 0x0A, loadMux,
         [](RemuxPagePlug& remux) {
             QTreeWidget* in = Tree(remux, "TreeView1");
             in->setCurrentItem(in->topLevelItem(0)->child(0));
             Click(remux, "btnSel");
         }},
    };
}

// The requests of command the unit got for output of card, since from.
int WritesTo(HeadEndUnit& unit, int type, int command, int card, int output, std::size_t from)
{
    Settle(unit);
    const auto received = unit.device().received();
    int n = 0;
    for (std::size_t i = from; i < received.size(); ++i) {
        const Bytes& b = received[i].bytes;
        n += b.size() > 4 && b[1] == type && b[2] == command && b[3] == card && b[4] == output ? 1 : 0;
    }
    return n;
}

}  // namespace

// Output 1 read, the unit no longer counted online (so the card page reads
// nothing on the switch, as the 0x4C page never does), then OUT02 chosen:
// the row edit sends nothing to output 2. Pressed without the switch, it
// writes to output 1, which shows the row and the edit are real.
TEST(RemuxOutputSwitch, ARowOfOneOutputIsNeverWrittenToAnother)
{
    for (const RowEdit& edit : RowEdits())
        for (int type : edit.types)
            for (bool switched : {false, true}) {
                SCOPED_TRACE(::testing::Message() << edit.what << ", type 0x" << std::hex << type
                                                  << (switched ? ", after OUT02" : ", on OUT01"));
                HeadEndUnit unit(IpqamUnit(type), "127.0.0.37");
                std::unique_ptr<IpqamFrame> frame = FrameOn(type, unit);
                IpqamCardPage& card = *frame->CardPage(0);
                RemuxPagePlug& remux = *card.remuxPage;
                card.TabSet1->setCurrentIndex(0);
                edit.read(remux);
                GetDevMange().Remove(unit.ip(), type);
                if (switched)
                    card.TabSet1->setCurrentIndex(1);
                const std::size_t from = unit.device().receivedCount();
                {
                    const Agreeing agree;
                    edit.press(remux);
                }
                EXPECT_EQ(WritesTo(unit, type, edit.command, 1, 2, from), 0) << "written to output 2";
                if (!switched) {
                    EXPECT_GT(WritesTo(unit, type, edit.command, 1, 1, from), 0) << "the edit reaches output 1";
                }
            }
}
