// The guard over every page the main window can show: a frame that writes to
// a unit what it never read from that unit fails here the day it registers.
// Every frame has its emulated unit (tests/support/emulator/EveryUnit.h), so
// the head-end emulator can show it working.
//
// For each device type: its page is shown for an emulated unit of the type
// (where the head-end emulator has one), then for a silent unit on another
// address, as the operator selects them in the tree. On the silent unit every
// button whose name says it writes is pressed, with every box answered OK and
// every dialog accepted; the silent unit must receive no write, and no
// handler may fail. While a dialog of the page is open, the monitor's
// re-activation of the shown page is handed over as the monitor does it:
// it must wait until the dialog is closed. Last the page is deactivated, which
// must not throw, and every control it built must carry its name, by which
// tests and tools find it.
#include "MainWindowFixture.h"
#include "PageWalk.h"

#include "frames/DevFrameTable.h"
#include "frames/TDevInfos.h"
#include "frames/TDevMange.h"
#include "frames/TfmDev.h"
#include "frames/TMainPage.h"
#include "shell/mainwindow/TPageControl.h"
#include "frames/TfmPlainDev.h"
#include "platform/ReplyWait.h"
#include "shell/mainwindow/DevPages.h"
#include "support/HeadEndEmulator.h"
#include "support/emulator/EveryUnit.h"
#include "widgets/RadioGroup.h"
#include "widgets/TExtrScrollBar.h"
#include "widgets/TIPEdit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabBar>
#include <QTextEdit>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

using namespace vek;
using namespace vek::test;

namespace {

// Answers every box with its yes or OK, accepts every dialog (re-activating
// the shown page the monitor's way while it is open), cancels file dialogs.
class AgreeingAnswerer : public DialogAnswerer {
public:
    explicit AgreeingAnswerer(std::function<void()> onDialog) : onDialog_(std::move(onDialog))
    {
        previous_ = CurrentDialogAnswerer();
        SetDialogAnswerer(this);
    }
    ~AgreeingAnswerer() override { SetDialogAnswerer(previous_); }

    QMessageBox::StandardButton answerMessage(const MessageRequest& request) override
    {
        if (request.icon == QMessageBox::Critical)
            errors.push_back(request.text.toStdString());
        for (QMessageBox::StandardButton b : {QMessageBox::Yes, QMessageBox::Ok})
            if (request.buttons & b)
                return b;
        return QMessageBox::Cancel;
    }
    int answerModal(QDialog&) override
    {
        ++dialogs;
        if (onDialog_)
            onDialog_();
        return QDialog::Accepted;
    }
    QString answerFile(const FileDialogRequest&) override { return {}; }

    std::vector<std::string> errors;
    int dialogs = 0;

private:
    std::function<void()> onDialog_;
    DialogAnswerer* previous_ = nullptr;
};

// Controls an operator works with. Parts Qt builds inside a compound control
// (a spin box's edit, a combo's view, a tab widget's bar, a scroll area's
// bars, a button box's buttons) are the compound's, not the page's.
bool IsOperatorControl(const QWidget& widget)
{
    const bool control = qobject_cast<const QAbstractButton*>(&widget) || qobject_cast<const QLineEdit*>(&widget) ||
                         qobject_cast<const QComboBox*>(&widget) || qobject_cast<const QAbstractSpinBox*>(&widget) ||
                         qobject_cast<const QAbstractSlider*>(&widget) ||
                         qobject_cast<const QAbstractItemView*>(&widget) || qobject_cast<const QTextEdit*>(&widget) ||
                         qobject_cast<const QPlainTextEdit*>(&widget) || qobject_cast<const TIPEdit*>(&widget) ||
                         qobject_cast<const TExtrScrollBar*>(&widget) || qobject_cast<const RadioGroup*>(&widget);
    if (!control)
        return false;
    const QWidget* parent = widget.parentWidget();
    if (!parent)
        return true;
    const bool builtByQt = parent->objectName().startsWith(QLatin1String("qt_")) ||
                           qobject_cast<const QComboBox*>(parent) || qobject_cast<const QAbstractSpinBox*>(parent) ||
                           qobject_cast<const QTabBar*>(parent) || qobject_cast<const QDialogButtonBox*>(parent) ||
                           qobject_cast<const QAbstractItemView*>(parent) ||
                           qobject_cast<const QAbstractItemView*>(parent->parentWidget());
    return !builtByQt;
}

// Names of the controls of a page that carry none, with their class.
std::vector<std::string> UnnamedControls(const QWidget& page)
{
    std::vector<std::string> unnamed;
    for (const QWidget* child : page.findChildren<QWidget*>())
        if (child->objectName().isEmpty() && IsOperatorControl(*child)) {
            QString where = QString::fromLatin1(child->metaObject()->className());
            // up to the nearest named owner, which says where it sits
            for (const QWidget* parent = child->parentWidget(); parent; parent = parent->parentWidget()) {
                where += QLatin1String(" in ") + QString::fromLatin1(parent->metaObject()->className());
                if (!parent->objectName().isEmpty()) {
                    where += QLatin1Char(' ') + parent->objectName();
                    break;
                }
            }
            unnamed.push_back(where.toStdString());
        }
    return unnamed;
}

class NothingUnreadIsWritten : public MainWindowFixture {};

}  // namespace

TEST_F(NothingUnreadIsWritten, EveryFrameWritesOnlyWhatItReadFromThatUnit)
{
    create();
    const ShortWaitScope shortWaits(kGuardWaitMs);
    const std::map<int, UnitProfile> emulated = EmulatedProfilesByKind();
    const DevNodeId point = w->Tree().addFreqPoint("guard");
    std::vector<std::string> caught;
    int walked = 0;

    for (int type : FrameTypes()) {
        SCOPED_TRACE("device type " + std::to_string(type));
        // First the page reads a unit that answers, as an operator's earlier selection.
        std::unique_ptr<HeadEndUnit> live;
        if (auto it = emulated.find(type); it != emulated.end()) {
            live = std::make_unique<HeadEndUnit>(it->second);
            GetDevMange().Add(live->ip(), type);
            selectStill(unitOn(live->device(), type, point, true));
        }

        FakeDevice silent("127.0.0.3");
        GetDevMange().Add(silent.ip(), type);
        TfmDev* frame = selectStill(unitOn(silent, type, point, true));
        if (!frame)
            continue;  // a page of the main window's own, without a frame
        ++walked;
        if (!live && !qobject_cast<TfmPlainDev*>(frame) && type != kSerialLineType)
            caught.push_back("type " + std::to_string(type) + ": a frame no emulated unit answers");
        const std::size_t readsBefore = silent.receivedCount();
        std::set<Bytes> reads;
        for (const auto& r : silent.received())
            reads.insert(r.bytes);

        bool reactivatedInsideDialog = false;
        AgreeingAnswerer answers([&] {
            // The monitor's online edge while the dialog is open.
            bool ran = false;
            RunWhenNothingHolds([&ran, this] {
                ran = true;
                w->ActivateCurrentFrame();
            });
            QApplication::processEvents();
            reactivatedInsideDialog = reactivatedInsideDialog || ran;
        });
        for (QAbstractButton* button : frame->findChildren<QAbstractButton*>()) {
            if (!PressedAsAWrite(*button) || !button->isEnabled())
                continue;
            SCOPED_TRACE(button->objectName().toStdString());
            button->click();
            QApplication::processEvents();
        }
        QApplication::processEvents();

        std::string deactivationError;
        try {
            frame->SetActive(false);
            QApplication::processEvents();
        } catch (const std::exception& error) {
            deactivationError = error.what();
        } catch (...) {
            deactivationError = "unknown exception";
        }
        const std::vector<std::string> unnamed = UnnamedControls(*frame);

        std::vector<std::string> writes;
        const auto received = silent.received();
        for (std::size_t i = readsBefore; i < received.size(); ++i) {
            const Bytes& bytes = received[i].bytes;
            if (!reads.count(bytes) && bytes.size() > kLongestBareRead)
                writes.push_back(HexBytes(bytes));
        }
        if (!writes.empty() || !answers.errors.empty() || reactivatedInsideDialog || !deactivationError.empty() ||
            !unnamed.empty()) {
            std::string line = "type " + std::to_string(type) + ":";
            for (const std::string& wrote : writes)
                line += " wrote [" + wrote + "]";
            for (const std::string& error : answers.errors)
                line += " failed \"" + error + "\"";
            if (reactivatedInsideDialog)
                line += " re-activated inside its dialog";
            if (!deactivationError.empty())
                line += " threw on deactivation \"" + deactivationError + "\"";
            for (std::size_t i = 0; i < std::min<std::size_t>(unnamed.size(), 5); ++i)
                line += " unnamed " + unnamed[i];
            if (unnamed.size() > 5)
                line += " and " + std::to_string(unnamed.size() - 5) + " more unnamed";
            caught.push_back(line);
        }
        GetDevMange().Remove(silent.ip(), type);
        if (live)
            GetDevMange().Remove(live->ip(), type);
        click(point);  // off the silent unit before it goes
    }

    EXPECT_GT(walked, 10) << "the guard walked the registered frames";
    std::string report;
    for (const std::string& line : caught)
        report += "\n  " + line;
    EXPECT_TRUE(caught.empty())
        << "pages that write to a unit what they never read from it, fail, or leave controls unnamed:" << report;
}

// The first-generation pages the main window shows itself: the same rule for
// their Send, Confirm and Setting buttons against a silent unit.
TEST_F(NothingUnreadIsWritten, EveryMainWindowPageWritesOnlyWhatItReadFromThatUnit)
{
    create();
    const ShortWaitScope shortWaits(kGuardWaitMs);
    const std::map<int, UnitProfile> emulated = EmulatedProfilesByKind();
    const DevNodeId point = w->Tree().addFreqPoint("guard");
    std::vector<std::string> caught;
    int walked = 0;

    for (int kind : {1, 2, 3, 4, 5, 8, 9, 11, 12, 13, 15}) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        std::unique_ptr<HeadEndUnit> live;
        if (auto it = emulated.find(kind); it != emulated.end()) {
            live = std::make_unique<HeadEndUnit>(it->second);
            GetDevMange().Add(live->ip(), kind);
            selectStill(unitOn(live->device(), kind, point, true));
        }
        FakeDevice silent("127.0.0.3");
        GetDevMange().Add(silent.ip(), kind);
        selectStill(unitOn(silent, kind, point, true));
        TTabSheet* sheet = w->PageControl1->ActivePage();
        QWidget* page = ShownPageOn(sheet);
        if (!page)
            continue;
        ++walked;
        const std::size_t readsBefore = silent.receivedCount();
        std::set<Bytes> reads;
        for (const auto& r : silent.received())
            reads.insert(r.bytes);

        AgreeingAnswerer answers({});
        for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
            if (!PressedAsAWrite(*button) || !button->isEnabled())
                continue;
            button->click();
            QApplication::processEvents();
        }
        // The encoder pages' Confirm is the window's own.
        if (!w->BitBtn2->isHidden()) {
            w->BitBtn2->click();
            QApplication::processEvents();
        }
        std::string line;
        const auto received = silent.received();
        for (std::size_t i = readsBefore; i < received.size(); ++i)
            if (!reads.count(received[i].bytes) && received[i].bytes.size() > kLongestBareRead)
                line += " wrote [" + HexBytes(received[i].bytes) + "]";
        if (!line.empty())
            caught.push_back("kind " + std::to_string(kind) + ":" + line);
        GetDevMange().Remove(silent.ip(), kind);
        if (live)
            GetDevMange().Remove(live->ip(), kind);
        click(point);
    }

    EXPECT_GE(walked, 7) << "the guard walked the main window's pages";
    std::string report;
    for (const std::string& line : caught)
        report += "\n  " + line;
    EXPECT_TRUE(caught.empty()) << "main-window pages that write to a unit what they never read from it:" << report;
}
