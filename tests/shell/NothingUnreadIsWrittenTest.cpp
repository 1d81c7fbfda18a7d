// The guard over every page the main window can show: a frame that writes to
// a unit what it never read from that unit fails here the day it registers.
//
// For each device type: its page is shown for an emulated unit of the type
// (where the head-end emulator has one), then for a silent unit on another
// address, as the operator selects them in the tree. On the silent unit every
// button whose name says it writes is pressed, with every box answered OK and
// every dialog accepted; the silent unit must receive no write, and no
// handler may fail. While a dialog of the page is open, the monitor's
// re-activation of the shown page is handed over as the monitor does it:
// it must wait until the dialog is closed.
#include "MainWindowFixture.h"

#include "frames/DevFrameTable.h"
#include "frames/TDevInfos.h"
#include "frames/TDevMange.h"
#include "frames/TfmDev.h"
#include "platform/ReplyWait.h"
#include "shell/mainwindow/DevPages.h"
#include "support/HeadEndEmulator.h"
#include "support/emulator/DecoderUnitsW32.h"
#include "support/emulator/QamModulatorUnits.h"
#include "support/emulator/EncoderUnits.h"
#include "support/emulator/HdEncoderUnits.h"
#include "support/emulator/SingleEncoderUnits.h"
#include "support/emulator/IpqamUnits.h"
#include "support/emulator/TranscoderUnitsW33.h"
#include "support/emulator/TranscoderUnitDA0.h"
#include "support/emulator/SatModulatorUnits.h"
#include "support/emulator/IsdbTModulatorUnit.h"
#include "support/emulator/ModulatorUnitsW45.h"
#include "support/emulator/ScramblerUnits.h"
#include "support/emulator/TransmuxUnits.h"
#include "support/emulator/Ds3QamModulatorUnits.h"
#include "support/emulator/MuxUnitsW20.h"
#include "support/emulator/IpDecoderUnits.h"
#include "support/emulator/GatewayMuxUnit.h"
#include "support/emulator/IsdbMuxUnits.h"
#include "support/emulator/MuxEncoderUnits.h"

#include <QAbstractButton>
#include <QApplication>
#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

using namespace vek;
using namespace vek::test;

namespace {

// Silent units time out at once; emulated ones answer well within this.
constexpr int kGuardWaitMs = 150;

int ShortWait(const ReplyWait& wait) { return PollReadable(wait.handle, std::min(wait.timeoutMs, kGuardWaitMs)); }

// The hook of the one wait, shortened for this suite and restored after it.
class ShortWaitScope {
public:
    ShortWaitScope() { SetReplyWaitHook(&ShortWait); }
    ~ShortWaitScope() { InstallReplyWait(); }
};

std::map<int, UnitProfile> EmulatedProfiles()
{
    std::vector<UnitProfile> profiles = {HeadEndUnit::DvbTModulator(), HeadEndUnit::DtmbModulator(),
                                         EncoderUnits::D71(), EncoderUnits::D73(), TransmuxUnit(),
                                         ScramblerUnit(), Mul12In2OutUnit()};
    for (UnitProfile& p : ModulatorUnitsW45::All())
        profiles.push_back(p);
    profiles.push_back(DecoderUnits::D78());
    for (int ipqam : {0x4A, 0x90, 0x86, 0x91, 0x4C, 0x4D, 0x4F})
        profiles.push_back(IpqamUnit(ipqam));
    profiles.push_back(TranscoderUnits::D92());
    profiles.push_back(TranscoderUnits::DA0());
    profiles.push_back(MuxEncoderUnits::D66());
    profiles.push_back(MuxEncoderUnits::D87());
    profiles.push_back(Ds3QamModulatorUnit());
    for (int sat : {0x76, 0x4B}) profiles.push_back(SatModulatorUnit(sat));
    profiles.insert(profiles.end(), {HdEncoderUnits::D61(1), HdEncoderUnits::D77()});
    profiles.insert(profiles.end(), {SingleEncoderUnits::Sdi(), SingleEncoderUnits::IpEncoder()});
    profiles.push_back(IsdbTModulatorUnit::Unit());
    profiles.push_back(QamModulatorUnits::D88(1));
    profiles.insert(profiles.end(), {IpDecoderUnit(), GatewayRxUnit()});
    profiles.push_back(GatewayMuxUnit());
    profiles.push_back(IsdbMuxUnit());
    std::map<int, UnitProfile> byKind;
    for (UnitProfile& p : profiles)
        byKind.emplace(p.kind, std::move(p));
    return byKind;
}

// Buttons whose names or captions say they send something to the unit.
bool SaysItWrites(const QAbstractButton& button)
{
    static const QRegularExpression writes(
        QStringLiteral("set|confirm|submit|modify|apply|save to unit|send|write|update|ok"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression reads(QStringLiteral("get|read|refresh|load|open|cancel|close|local"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QString name = button.objectName() + QLatin1Char(' ') + button.text();
    return name.contains(writes) && !name.contains(reads);
}

// A request is a read when the frame sent it while only reading, or when it
// carries nothing beyond a command head (a write carries its data).
constexpr std::size_t kLongestBareRead = 4;

std::string Hex(const Bytes& bytes)
{
    std::ostringstream out;
    out << std::hex;
    for (std::size_t i = 0; i < std::min<std::size_t>(bytes.size(), 8); ++i)
        out << (i ? " " : "") << int(bytes[i]);
    if (bytes.size() > 8)
        out << " ... (" << std::dec << bytes.size() << " bytes)";
    return out.str();
}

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

class NothingUnreadIsWritten : public MainWindowFixture {
protected:
    // Every type the main window can show a frame for.
    std::set<int> FrameTypes() const
    {
        std::set<int> types;
        for (int i = 0; i < DevInfos().Count(); ++i)
            types.insert(DevInfos().At(i).DevType);
        for (const TBuiltinDevPage& page : BuiltinDevPages())
            types.insert(page.FrameCode);
        types.erase(kProbeType);
        types.erase(kFailingType);
        return types;
    }

    TfmDev* Select(DevNodeId node)
    {
        click(node);
        QApplication::processEvents();
        TfmDev* frame = GetCurDevFrame();
        if (frame && frame->Timer1)
            frame->Timer1->stop();  // the status poll's reads are not what is judged here
        return frame;
    }
};

}  // namespace

TEST_F(NothingUnreadIsWritten, EveryFrameWritesOnlyWhatItReadFromThatUnit)
{
    create();
    const ShortWaitScope shortWaits;
    const std::map<int, UnitProfile> emulated = EmulatedProfiles();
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
            Select(unitOn(live->device(), type, point, true));
        }

        FakeDevice silent("127.0.0.3");
        GetDevMange().Add(silent.ip(), type);
        TfmDev* frame = Select(unitOn(silent, type, point, true));
        if (!frame)
            continue;  // a page of the main window's own, without a frame
        ++walked;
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
            if (!SaysItWrites(*button) || !button->isEnabled())
                continue;
            SCOPED_TRACE(button->objectName().toStdString());
            button->click();
            QApplication::processEvents();
        }
        QApplication::processEvents();

        std::vector<std::string> writes;
        const auto received = silent.received();
        for (std::size_t i = readsBefore; i < received.size(); ++i) {
            const Bytes& bytes = received[i].bytes;
            if (!reads.count(bytes) && bytes.size() > kLongestBareRead)
                writes.push_back(Hex(bytes));
        }
        if (!writes.empty() || !answers.errors.empty() || reactivatedInsideDialog) {
            std::string line = "type " + std::to_string(type) + ":";
            for (const std::string& wrote : writes)
                line += " wrote [" + wrote + "]";
            for (const std::string& error : answers.errors)
                line += " failed \"" + error + "\"";
            if (reactivatedInsideDialog)
                line += " re-activated inside its dialog";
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
    EXPECT_TRUE(caught.empty()) << "pages that write to a unit what they never read from it, or fail:" << report;
}
