// The emulated head-end answers what the pages ask: every page the main
// window shows is activated for the emulated unit of its type, every button
// whose name says it reads is pressed, and each request the unit had no
// reply for is listed, as is every box the page shows meanwhile. A page that
// asks what no emulated unit answers fails against headend-sim the same way.
// The few requests no unit of a kind answers by design are listed below with
// the reason.
//
// The analog modulator talks over a serial line (headend-sim emulates it on
// a pseudo-terminal) and is not walked here. The walk is split into shards,
// each with a loopback address of its own for its units, so that the shards
// may run at once, with the fixed side ports some units answer on.
#include "MainWindowFixture.h"
#include "PageWalk.h"

#include "frames/TDevInfos.h"
#include "frames/TDevMange.h"
#include "frames/TMainPage.h"
#include "frames/TfmDev.h"
#include "platform/ReplyWait.h"
#include "shell/mainwindow/DevPages.h"
#include "shell/mainwindow/TPageControl.h"
#include "support/HeadEndEmulator.h"
#include "support/emulator/EveryUnit.h"
#include "support/qt/RunUntilClosed.h"
#include "widgets/progress/TimedProgressDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QStackedWidget>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

using namespace vek;
using namespace vek::test;

namespace {

constexpr int kShards = 4;

// Emulated units answer well within this even on a loaded machine, so a read
// that fails is the emulation's gap; the long waits of some reads are cut to it.
constexpr int kWalkWaitMs = 1000;


// Buttons whose names or captions say they read from the unit, and nothing
// that says it writes.
bool SaysItReads(const QAbstractButton& button)
{
    static const QRegularExpression reads(QStringLiteral("get|read|refresh|pars|query"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression writes(QStringLiteral("write|send|modify|confirm|submit|apply|save|upload|delete"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression sets(QStringLiteral("[Ss]et(?![a-z])"));
    const QString name = button.objectName() + QLatin1Char(' ') + button.text();
    return name.contains(reads) && !name.contains(writes) && !name.contains(sets);
}

// Answers every box with its OK, No or Cancel (a read goes no further than
// reading), lets a progress dialog run the reads behind it until it closes,
// accepts every other dialog and cancels file dialogs.
class ReadingAnswerer : public DialogAnswerer {
public:
    ReadingAnswerer()
    {
        previous_ = CurrentDialogAnswerer();
        SetDialogAnswerer(this);
    }
    ~ReadingAnswerer() override { SetDialogAnswerer(previous_); }

    QMessageBox::StandardButton answerMessage(const MessageRequest& request) override
    {
        texts.push_back(request.text.toStdString());
        for (QMessageBox::StandardButton b : {QMessageBox::Ok, QMessageBox::No, QMessageBox::Cancel})
            if (request.buttons & b)
                return b;
        return QMessageBox::NoButton;
    }
    int answerModal(QDialog& dialog) override
    {
        return qobject_cast<TimedProgressDialog*>(&dialog) ? RunUntilClosed(dialog) : int(QDialog::Accepted);
    }
    QString answerFile(const FileDialogRequest&) override { return {}; }

    std::vector<std::string> texts;

private:
    DialogAnswerer* previous_ = nullptr;
};

// Whether the operator can get at a control of the page: nothing on its way
// up is hidden, other than a page of a tab or stack the operator can pick.
bool Reachable(const QWidget& control, const QWidget& page)
{
    for (const QWidget* w = &control; w && w != &page; w = w->parentWidget())
        if (w->isHidden() && !qobject_cast<const QStackedWidget*>(w->parentWidget()))
            return false;
    return true;
}

// Returns how many were pressed. A press may rebuild a part of the page, so
// buttons that went meanwhile are passed over.
int PressReadButtons(const QWidget& page)
{
    std::vector<QPointer<QAbstractButton>> buttons;
    for (QAbstractButton* button : page.findChildren<QAbstractButton*>())
        buttons.emplace_back(button);
    int pressed = 0;
    for (const QPointer<QAbstractButton>& button : buttons) {
        if (!button || !SaysItReads(*button) || !button->isEnabled() || !Reachable(*button, page))
            continue;
        button->click();
        QApplication::processEvents();
        ++pressed;
    }
    return pressed;
}

class EveryRequestAnswered : public MainWindowFixture, public ::testing::WithParamInterface<int> {
protected:
    // The shard's own address for its units.
    static std::string ShardAddress(int shard) { return "127.0.0." + std::to_string(61 + shard); }

    // The frame types reached over UDP: the serial line's unit is not.
    static std::vector<int> UdpFrameTypes()
    {
        std::set<int> types = FrameTypes();
        types.erase(kSerialLineType);
        return {types.begin(), types.end()};
    }

    void Select(DevNodeId node)
    {
        click(node);
        QApplication::processEvents();
        if (TfmDev* frame = GetCurDevFrame(); frame && frame->Timer1)
            frame->Timer1->stop();  // the status poll would only repeat the reads
    }

    // The requests a unit of this kind left unanswered while its page was
    // shown and read (each head once), and what the page said meanwhile.
    struct WalkResult {
        std::vector<Bytes> unanswered;
        std::vector<std::string> said;
    };
    WalkResult Walk(int kind, const UnitProfile& profile, const std::string& ip, DevNodeId point)
    {
        HeadEndUnit unit(profile, ip);
        ReadingAnswerer answers;
        GetDevMange().Add(unit.ip(), kind);
        Select(unitOn(unit.device(), kind, point, true));
        if (TfmDev* frame = GetCurDevFrame()) {
            pressed += PressReadButtons(*frame);
        } else if (TTabSheet* sheet = w->PageControl1->ActivePage()) {
            if (QWidget* page = ShownPageOn(sheet))
                pressed += PressReadButtons(*page);
            if (!w->BitBtn1->isHidden()) {  // the window's own Refresh for its pages
                w->BitBtn1->click();
                QApplication::processEvents();
                ++pressed;
            }
        }
        QApplication::processEvents();
        GetDevMange().Remove(unit.ip(), kind);
        click(point);

        WalkResult result{.unanswered = {}, .said = answers.texts};
        std::set<Bytes> heads;
        for (const Bytes& request : unit.Unanswered())
            if (heads.insert(Head(request)).second)
                result.unanswered.push_back(request);
        return result;
    }

    static Bytes Head(const Bytes& request)
    {
        return Bytes(request.begin(), request.begin() + std::min<std::ptrdiff_t>(kHead, std::ssize(request)));
    }

    static constexpr std::ptrdiff_t kHead = 4;
    int pressed = 0;  // read buttons pressed over the walk
};

// Requests a page sends that no unit of the kind answers, by design.
struct Unanswerable {
    int kind;
    Bytes head;
    const char* why;
};
const Unanswerable kUnanswerable[] = {
    {2, {0x47, 0x43, 0x01},
     "the probe that tells a teletext multiplexer from a single-output multiplexer: only the former answers it"},
    {81, {0x47, 0x53, 0x03},
     "the probe that tells a DVB-T modulator from a COFDM modulator: the COFDM modulator does not echo it"},
};

const Unanswerable* Expected(int kind, const Bytes& head)
{
    for (const Unanswerable& u : kUnanswerable)
        if (u.kind == kind && u.head == head)
            return &u;
    return nullptr;
}

}  // namespace

TEST_P(EveryRequestAnswered, EmulatedUnitsAnswerEveryReadOfTheirPages)
{
    create();
    const ShortWaitScope shortWaits(kWalkWaitMs);
    const std::map<int, UnitProfile> emulated = EmulatedProfilesByKind();
    const DevNodeId point = w->Tree().addFreqPoint("walk");
    const std::string ip = ShardAddress(GetParam());

    // The device-type registry, then the first generation's main-window pages.
    std::vector<int> kinds = UdpFrameTypes();
    for (int kind : {1, 2, 3, 4, 5, 8, 9, 11, 12, 13, 15})
        if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end())
            kinds.push_back(kind);

    std::vector<std::string> caught;
    std::set<const Unanswerable*> seen;
    std::set<int> walkedKinds;
    for (std::size_t i = static_cast<std::size_t>(GetParam()); i < kinds.size(); i += kShards) {
        const int kind = kinds[i];
        const auto it = emulated.find(kind);
        if (it == emulated.end())
            continue;  // the page guard lists frames without an emulated unit
        SCOPED_TRACE("kind " + std::to_string(kind));
        walkedKinds.insert(kind);
        const WalkResult result = Walk(kind, it->second, ip, point);
        std::string line;
        for (const Bytes& request : result.unanswered) {
            if (const Unanswerable* expected = Expected(kind, Head(request)))
                seen.insert(expected);
            else
                line += " unanswered [" + HexBytes(request) + "]";
        }
        for (const std::string& text : result.said)
            line += " said \"" + text + "\"";
        if (!line.empty())
            caught.push_back("kind " + std::to_string(kind) + ":" + line);
    }
    for (const Unanswerable& u : kUnanswerable)
        if (walkedKinds.count(u.kind) && !seen.count(&u))
            caught.push_back("kind " + std::to_string(u.kind) + ": [" + HexBytes(u.head) + "] is no longer asked (" + u.why +
                             ")");

    EXPECT_GT(walkedKinds.size(), 5u) << "the shard walked its share of the pages";
    EXPECT_GT(pressed, std::ssize(walkedKinds)) << "the pages' read buttons were found by their names";
    std::string report;
    for (const std::string& line : caught)
        report += "\n  " + line;
    EXPECT_TRUE(caught.empty()) << "requests of the pages no emulated unit answers, or reads that failed:" << report;
}

INSTANTIATE_TEST_SUITE_P(Shard, EveryRequestAnswered, ::testing::Range(0, kShards));
