/*
 * Tests the analog modulator's frame over an emulated serial line, with an in-memory registry
 * store naming the device path behind each COM port. A click on a set button opens a scripted
 * parameter dialog, sends one command, waits for the acknowledgement and, for most values, reads
 * them back; polling fills the read area. The monitor's probe, CheckDeviceType, runs on a second
 * thread and shares the line with the UI thread, so several tests check that the two stay apart.
 * The last two tests cover the stored settings over a frame's life.
 */
#include "devices/modulator/TfmAnalogModulator.h"

#include "core/Registry.h"
#include "../DeferredFrame.h"
#include "frames/TMainInterface.h"
#include "support/StalledSerialLine.h"
#include "support/emulator/AnalogModulatorUnit.h"
#include "support/qt/DialogScript.h"
#include "widgets/dialogs/TAboutBox6.h"
#include "widgets/dialogs/TAboutBox7.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace vek;
using namespace vek::test;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Stands in for the main window and keeps the address rows the frame reports; the other two
// notifications are of no interest here and are dropped.
class AddressRowDouble : public TMainInterface {
public:
    void SetAddressRow(const QString& text) override { rows.push_back(text); }
    void UndoRedoChanged(TfmDev*, int) override {}
    void AddReport(int, const QString&, int, const QString&) override {}
    QStringList rows;
};

Bytes TextBytes(const std::string& s) { return {s.begin(), s.end()}; }

// The command and data of each request the unit received.
std::vector<Bytes> CommandsAndData(const std::vector<Bytes>& frames)
{
    std::vector<Bytes> out;
    for (const Bytes& f : frames)
        out.emplace_back(f.begin() + 4, f.end() - 4);
    return out;
}

bool IsRed(const QLabel* label) { return label->palette().color(QPalette::WindowText) == QColor(Qt::red); }

// Counts the reads made from a thread other than the one that made it.
class ThreadCheckingStore : public MemoryRegistryStore {
public:
    std::optional<int> readInt(const std::string& group, const std::string& name) override
    {
        Note();
        return MemoryRegistryStore::readInt(group, name);
    }
    std::optional<std::vector<std::uint8_t>> readBinary(const std::string& group, const std::string& name) override
    {
        Note();
        return MemoryRegistryStore::readBinary(group, name);
    }
    // Atomic because the monitor thread adds to it while the store belongs to the thread that made
    // it.
    std::atomic<int> foreignReads{0};

private:
    void Note()
    {
        // The owner is the thread that constructs the store, so it has to be created on the UI
        // thread for the count to mean anything. Writes are not counted.
        if (std::this_thread::get_id() != owner_)
            ++foreignReads;
    }
    std::thread::id owner_ = std::this_thread::get_id();
};

class AnalogModulatorFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetRegistryStore(store);
        // Points COM1 at the emulated unit's line before the frame loads its settings; otherwise
        // it would go to the default device path.
        store->writeBinary(kAnalogModulatorGroup, "COM1", TextBytes(unit.Path()));
        frame.LoadCaptions();
        frame.SetMainInterface(&main);
        frame.SetAddress("5", 0);
    }
    // The store is global, so it is withdrawn here. This runs before the members are destroyed,
    // the frame included.
    void TearDown() override { SetRegistryStore(nullptr); }

    // The parameter dialog answered with text; the prompt it showed is kept.
    void Type(const QString& text)
    {
        // The text is captured by value because the answer runs later, when a button opens the
        // dialog. The button must be one that opens a TAboutBox7, as the cast is unchecked.
        dialogs.answerModal([this, text](QDialog& d) {
            auto& box = static_cast<TAboutBox7&>(d);
            prompts << box.label->text();
            box.Edit1->setText(text);
            box.BitBtn1->click();
            // Returns what the dialog decided on its own button click, so its handling of the
            // input takes part in the test.
            return d.result();
        });
    }

    std::shared_ptr<MemoryRegistryStore> store = std::make_shared<MemoryRegistryStore>();
    AnalogModulatorUnit unit;
    // Declared before the frame so that it is destroyed after it. A Qt parent deletes the children
    // it still has, and this frame is a member that must not be deleted that way.
    QWidget owner;
    TfmAnalogModulator frame{&owner};
    AddressRowDouble main;
    DialogScript dialogs;
    QStringList prompts;
};

}  // namespace

TEST_F(AnalogModulatorFrameTest, EachSetButtonSendsItsValueAndReadsBack)
{
    // The two read-backs: channel values are fetched with 0x04 and 0x9F, P/N and date with 0x18
    // and 0x1A.
    const Bytes channel[] = {{0x04}, {0x9F}};
    const Bytes identity[] = {{0x18}, {0x1A}};
    struct Case {
        QPushButton* button;
        QString prompt;
        QString typed;
        Bytes request;  // command and data
        QLabel* setRow;
        QString setText;
        bool channelReadBack;
        QLabel* readLabel;
        QString readText;
    };
    // Values travel as scaled integers. 41.12 MHz is 4112, or 0x1010. 7.3 dB counts in half steps,
    // 14.6 cut to 14, so it reads back as 7 dB while the set row keeps 7.3. 12.7 is 4.7 above 8,
    // 9.4 half steps cut to 9, which makes -12.5 dB in both rows.
    const Case cases[] = {
        {frame.SpeedButton12, "Frequency  ", "41.12", {0x91, 0x00, 0x00, 0x10, 0x10}, frame.Label55, "41.12 MHz", true,
         frame.Label117, "41.12 MHz"},
        {frame.SpeedButton13, "RF ATT Data(0--16)  ", "7.3", {0x92, 14}, frame.Label107, "7.3 dB", true,
         frame.Label120, "7 dB"},
        {frame.SpeedButton15, "Audio Data(0--100)  ", "25", {0x94, 25}, frame.Label109, "25 KHz", true,
         frame.Label125, "25 KHz"},
        {frame.SpeedButton16, "A/V Data(-8 ~ -22)  ", "12.7", {0x95, 9}, frame.Label110, "-12.5 dB", true,
         frame.Label123, "-12.5 dB"},
        {frame.SpeedButton18, "P/N-DAT  ", "123", {}, frame.Label143, "123", false, frame.Label146,
         "1230000000000000"},
        {frame.SpeedButton19, "Date Code(2004-11-14) ", "2005-01-02", {}, frame.Label144, "2005-01-02", false,
         frame.Label148, "2005/01/02"},
    };
    // The three typed digits are filled up with zeros to sixteen characters before they are sent
    // behind 0x19.
    Bytes pn{0x19};
    for (char c : std::string("1230000000000000"))
        pn.push_back(static_cast<std::uint8_t>(c));
    Bytes date{0x1B};
    for (char c : std::string("2005-01-02"))
        date.push_back(static_cast<std::uint8_t>(c));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button->objectName().toStdString());
        // All cases share one frame and one unit, so the requests and prompts of the case before
        // are dropped first.
        unit.ClearRequests();
        prompts.clear();
        Type(c.typed);
        c.button->click();
        EXPECT_EQ(prompts, QStringList{c.prompt});
        // An empty request in the table stands for one of the two text commands, picked by the
        // button.
        std::vector<Bytes> expected{c.request.empty() ? (c.button == frame.SpeedButton18 ? pn : date) : c.request};
        for (const Bytes& b : c.channelReadBack ? std::span<const Bytes>(channel) : std::span<const Bytes>(identity))
            expected.push_back(b);
        EXPECT_EQ(CommandsAndData(unit.Requests()), expected);
        for (const Bytes& f : unit.Requests())
            EXPECT_EQ(f[2], 5) << "every request to the frame's address";
        EXPECT_EQ(c.setRow->text(), c.setText);
        EXPECT_EQ(c.readLabel->text(), c.readText);
    }
    EXPECT_EQ(frame.Label131->text(), "VideoCarrier   41.25 MHz");
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(AnalogModulatorFrameTest, UnacknowledgedSetsEmptyTheirRowEvenAfterAnAcknowledgedOne)
{
    Type("7.3");
    frame.SpeedButton13->click();
    ASSERT_EQ(frame.Label107->text(), "7.3 dB");
    // The unit stops answering: the earlier 10 06 must not count again.
    unit.SetSilent(true);
    Type("8");
    frame.SpeedButton13->click();
    // The row is emptied so that the 7.3 dB acknowledged earlier does not pass for the result of
    // this set.
    EXPECT_EQ(frame.Label107->text(), "");
    frame.Label143->setText("kept");
    Type("77");
    frame.SpeedButton18->click();
    EXPECT_EQ(frame.Label143->text(), "kept") << "an unacknowledged P/N changes nothing";
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(AnalogModulatorFrameTest, AFailedReadBackWarnsAndKeepsTheReadArea)
{
    frame.Label120->setText("3 dB");
    // Spoils the read-back reply but not the acknowledgement, so a single click shows a set that
    // succeeds followed by a read that fails.
    unit.SetBadCrc(true);
    Type("7.3");
    frame.SpeedButton13->click();
    EXPECT_EQ(frame.Label107->text(), "7.3 dB") << "the set itself was acknowledged";
    EXPECT_EQ(frame.Label120->text(), "3 dB");
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"To Read False."});
}

TEST_F(AnalogModulatorFrameTest, AddressChangesOnlyWhenAcknowledged)
{
    Type("7");
    frame.SpeedButton9->click();
    // The new address travels as data, 7 and then 0, in a request still addressed to 5. The frame
    // moves to 7 after the acknowledgement.
    EXPECT_EQ(CommandsAndData(unit.Requests()), (std::vector<Bytes>{{0x48, 7, 0}}));
    EXPECT_EQ(unit.Requests()[0][2], 5) << "sent to the old address";
    EXPECT_EQ(main.rows, QStringList{"7"});
    EXPECT_EQ(frame.DeviceAddress(), 7);

    unit.SetSilent(true);
    Type("9");
    frame.SpeedButton9->click();
    EXPECT_EQ(frame.Label48->text(), "");
    // Without an acknowledgement the unit may still be at 7, so the frame keeps talking to 7 and
    // the main window gets no new row.
    EXPECT_EQ(frame.DeviceAddress(), 7);
    EXPECT_EQ(main.rows, QStringList{"7"});
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Setting Error"});
}

TEST_F(AnalogModulatorFrameTest, AFrequencyBeyond32BitsIsRefusedUnsent)
{
    // In hundredths this is 4294967296, exactly 2 to the power 32 and so one more than four bytes
    // can hold.
    Type("42949672.96");
    frame.SpeedButton12->click();
    EXPECT_TRUE(unit.Requests().empty());
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Setting Error"});
}

TEST_F(AnalogModulatorFrameTest, StaleBytesBeyondTheQueueLimitEndTheExchangeSilently)
{
    frame.Label55->setText("old");
    // Silent meanwhile: a late reply would wait for the next exchange.
    unit.SetSilent(true);
    unit.InjectStale(16);  // the frequency's limit is 15
    Type("41.12");
    frame.SpeedButton12->click();
    // The row stays as it was, unlike after a set the unit leaves unacknowledged, which empties
    // it.
    EXPECT_EQ(frame.Label55->text(), "old");
    // The exchange ends without waiting for a reply, so the request may still be on its way when
    // the click returns.
    EXPECT_TRUE(unit.WaitForRequests(1));
    EXPECT_EQ(unit.Requests().size(), 1u) << "no read-back";
    EXPECT_TRUE(dialogs.messages().empty());

    // 36 bytes before a poll: emptied, nothing read, nothing counted.
    unit.ClearRequests();
    unit.InjectStale(36);
    frame.PollStatus();
    EXPECT_TRUE(unit.WaitForRequests(1));
    // The poll stops after its first command; the six that would follow are not sent.
    EXPECT_EQ(CommandsAndData(unit.Requests()), (std::vector<Bytes>{{0x04}}));
    EXPECT_EQ(frame.PollFailures(), 0);
    EXPECT_EQ(frame.Label117->text(), "");
    unit.SetSilent(false);
    frame.PollStatus();
    EXPECT_EQ(frame.Label117->text(), "41.12 MHz") << "the queue was emptied";
}

TEST_F(AnalogModulatorFrameTest, ACompletePollFillsTheReadAreaWithColours)
{
    auto s = unit.state();
    s.attenuation = 34;  // 17 dB, above AttHi 16
    s.depth = 0;
    s.audio = 20;  // above edtAudioHi 16
    s.outputFlag = 1;
    unit.SetState(s);
    // Just the version request goes unanswered. The poll must carry on past it, as the commands
    // after 0x17 below show.
    unit.Silence({0x17});
    frame.Label128->setText("V0");
    frame.PollStatus();
    EXPECT_EQ(CommandsAndData(unit.Requests()),
              (std::vector<Bytes>{{0x04}, {0x9F}, {0x17}, {0x9E}, {0x1E}, {0x18}, {0x1A}}));
    EXPECT_EQ(frame.Label117->text(), "41.12 MHz");
    EXPECT_EQ(frame.Label55->text(), "41.12 MHz");
    // The unit reports half decibels, so 34 is 17 dB. That is one above the upper bound, hence the
    // red.
    EXPECT_EQ(frame.Label120->text(), "17 dB");
    EXPECT_TRUE(IsRed(frame.Label120));
    EXPECT_EQ(frame.Label121->text(), "Low");
    EXPECT_TRUE(IsRed(frame.Label121));
    EXPECT_TRUE(IsRed(frame.Label125));
    EXPECT_EQ(frame.Label127->text(), "No Signal & Input");
    EXPECT_TRUE(IsRed(frame.Label127));
    EXPECT_EQ(frame.Label123->text(), "-12.5 dB");
    EXPECT_EQ(frame.Label132->text(), "IF_Str   38.90 MHz");
    EXPECT_EQ(frame.Label133->text(), "AudioCarrier   47.75 MHz");
    EXPECT_EQ(frame.Label128->text(), "V0") << "a missing version keeps its label";
    EXPECT_EQ(frame.Label130->text(), "ANALOG-MOD-0001");
    EXPECT_EQ(frame.Label129->text(), "7");
    EXPECT_EQ(frame.Label146->text(), "1230000000000000");
    EXPECT_EQ(frame.Label143->text(), "1230000000000000");
    EXPECT_EQ(frame.Label148->text(), "2004/11/14");
    EXPECT_EQ(frame.Label49->text(), "COM1");
    EXPECT_EQ(frame.Label48->text(), "5");

    // The bounds are inclusive; the version comes back.
    s.attenuation = 32;
    s.depth = 875;
    s.audio = 16;
    s.outputFlag = 0;
    unit.SetState(s);
    unit.Silence({});
    frame.PollStatus();
    EXPECT_EQ(frame.Label120->text(), "16 dB");
    EXPECT_FALSE(IsRed(frame.Label120));
    EXPECT_FALSE(IsRed(frame.Label121));
    EXPECT_FALSE(IsRed(frame.Label125));
    // The depth comes in tenths of a percent: 875 is 87.5 %. Zero, as in the first half, is shown
    // as a missing signal instead.
    EXPECT_EQ(frame.Label127->text(), "87.5 %");
    EXPECT_FALSE(IsRed(frame.Label127));
    EXPECT_EQ(frame.Label128->text(), "V1.02.03");
}

TEST_F(AnalogModulatorFrameTest, OnlyTheFirstFailedPollInARowClears)
{
    frame.PollStatus();
    ASSERT_EQ(frame.Label117->text(), "41.12 MHz");
    unit.SetBadCrc(true);
    frame.PollStatus();
    EXPECT_EQ(frame.Label117->text(), "");
    // Clearing removes the value and leaves the caption that stands in the same label.
    EXPECT_EQ(frame.Label131->text(), "VideoCarrier");
    // A marker: if the second or third failure cleared the area again, this text would be gone.
    frame.Label117->setText("typed");
    frame.PollStatus();
    frame.PollStatus();
    EXPECT_EQ(frame.PollFailures(), 3);
    EXPECT_EQ(frame.Label117->text(), "typed");
    unit.SetBadCrc(false);
    frame.PollStatus();
    // One good poll sets the count back to zero and fills the area again.
    EXPECT_EQ(frame.PollFailures(), 0);
    EXPECT_EQ(frame.Label117->text(), "41.12 MHz");
}

// A line that takes no bytes: the writes give up after their time-out, the
// operator is told and nothing shows as set; polls and the probe see a
// silent unit, and the window is not held. A write that gives up drops what
// the port still held, the line's filling with it: the line fills again
// before each command, as one that stays stalled would be full again.
TEST_F(AnalogModulatorFrameTest, AStalledLineIsToldAndChangesNothing)
{
    StalledSerialLine line;
    line.Fill();
    store->writeBinary(kAnalogModulatorGroup, "COM1", TextBytes(line.Path()));
    // A short limit, since the write attempts on this line run until it expires.
    frame.Link().SetWriteTimeout(20);
    frame.PollStatus();
    ASSERT_EQ(frame.PollFailures(), 1);

    frame.Label107->setText("kept");
    Type("7.3");
    line.Fill();
    frame.SpeedButton13->click();
    // Kept, not emptied: the command did not leave the port, so the value shown before is still
    // the last one known.
    EXPECT_EQ(frame.Label107->text(), "kept");
    Type("9");
    line.Fill();
    frame.SpeedButton9->click();
    EXPECT_EQ(frame.DeviceAddress(), 5);
    const QString told = "The serial port takes no data; the command was not sent.";
    EXPECT_EQ(dialogs.messageTexts(), (QStringList{told, told}));

    line.Fill();
    // Starts as true, so the false below can come from nothing but the probe. Joining first makes
    // the plain bool safe to read.
    bool probed = true;
    std::thread monitor([&] { probed = frame.CheckDeviceType("5", 0); });
    monitor.join();
    EXPECT_FALSE(probed);
}

TEST_F(AnalogModulatorFrameTest, TheChosenPortIsUsedAndShown)
{
    store->writeBinary(kAnalogModulatorGroup, "COM2", TextBytes(unit.Path()));
    // COM1 now leads nowhere, so the poll below can succeed only over the port the operator chose.
    store->writeBinary(kAnalogModulatorGroup, "COM1", TextBytes("/nonexistent/tty"));
    dialogs.answerModal([](QDialog& d) {
        static_cast<TAboutBox6&>(d).RadioButton2->setChecked(true);
        return int(QDialog::Accepted);
    });
    frame.SpeedButton17->click();
    EXPECT_EQ(frame.Label49->text(), "COM2");
    // Wiped to show that the poll writes the port name itself and does not rely on the dialog
    // having done so.
    frame.Label49->clear();
    frame.PollStatus();
    EXPECT_EQ(frame.Label49->text(), "COM2");
    EXPECT_EQ(frame.Label117->text(), "41.12 MHz");
}

TEST_F(AnalogModulatorFrameTest, APortThatWillNotOpenIsReportedAndLeavesTheLockFree)
{
    store->writeBinary(kAnalogModulatorGroup, "COM1", TextBytes("/nonexistent/tty"));
    Type("7.3");
    frame.SpeedButton13->click();
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].text, "communication port error!");
    EXPECT_EQ(dialogs.messages()[0].title, "Comm Error");
    bool probed = true;
    // Run from another thread on purpose: if the failed open had kept the line's lock, this probe
    // would not return.
    std::thread monitor([&] { probed = frame.CheckDeviceType("5", 0); });
    monitor.join();
    EXPECT_FALSE(probed);
    // The path is mended in the settings alone; the next poll has to read it again and open the
    // port anew.
    store->writeBinary(kAnalogModulatorGroup, "COM1", TextBytes(unit.Path()));
    frame.PollStatus();
    EXPECT_EQ(frame.Label117->text(), "41.12 MHz");
}

TEST_F(AnalogModulatorFrameTest, TheProbeWantsAnIntactStatusReply)
{
    const auto probe = [this](const std::string& text) {
        bool online = false;
        // The port number passed here is 1234 and elsewhere 0, and both probes reach the unit: a
        // serial unit is found by its address alone.
        std::thread monitor([&] { online = frame.CheckDeviceType(text, 1234); });
        monitor.join();
        return online;
    };
    EXPECT_TRUE(probe("5 (analog)")) << "the leading digits are the address";
    // The third byte is 5, taken from the text, with the command 0x04 in the fifth.
    EXPECT_EQ(unit.Requests().back(), (Bytes{0x10, 0x01, 0x05, 0x00, 0x04, 0x10, 0x03, 0x11, 0xC2}));
    EXPECT_FALSE(probe("6")) << "nobody at that address";
    unit.SetPlainStart(true);
    EXPECT_TRUE(probe("5")) << "bytes 0 and 1 are not examined";
    unit.SetPlainStart(false);
    unit.SetBadCrc(true);
    EXPECT_FALSE(probe("5"));
    unit.SetBadCrc(false);
    unit.SetSilent(true);
    unit.InjectStale(36);
    // Counted before the probe, so that the wait below is for this probe's request and not an
    // earlier one.
    const std::size_t before = unit.Requests().size();
    EXPECT_FALSE(probe("5"));
    // The overflowing probe does not wait for its request to arrive; the unit
    // must have passed it over in silence before it speaks again, or its late
    // answer lies in the line ahead of the next one.
    ASSERT_TRUE(unit.WaitForRequests(before + 1));
    unit.SetSilent(false);
    EXPECT_TRUE(probe("5")) << "the stale bytes were emptied";
    EXPECT_EQ(frame.DeviceAddress(), 5) << "the probe leaves the frame's address alone";
    EXPECT_EQ(frame.Label117->text(), "") << "and its controls";
}

TEST_F(AnalogModulatorFrameTest, TheProbeOpensThePathTheUiThreadReadAndReadsNoSettings)
{
    // The settings the UI thread may be writing while the monitor probes.
    auto checking = std::make_shared<ThreadCheckingStore>();
    checking->writeBinary(kAnalogModulatorGroup, "COM1", TextBytes("/nonexistent/tty"));
    // Replaces the store after the frame has already read the unit's path from the first one. A
    // probe that looked up the settings itself would find the dead path and be counted.
    SetRegistryStore(checking);
    bool online = false;
    std::thread monitor([&] { online = frame.CheckDeviceType("5", 0); });
    monitor.join();
    EXPECT_TRUE(online) << "the path read on the UI thread";
    EXPECT_EQ(checking->foreignReads.load(), 0);

    frame.PollStatus();  // the UI thread reads the settings anew
    std::thread again([&] { online = frame.CheckDeviceType("5", 0); });
    again.join();
    EXPECT_FALSE(online) << "the path the UI thread read last";
    EXPECT_EQ(checking->foreignReads.load(), 0);
}

TEST_F(AnalogModulatorFrameTest, ProbeAndPollAtOnceEachGetTheirOwnReplies)
{
    std::atomic<bool> stop{false};
    std::atomic<int> probes{0}, offline{0};
    std::thread monitor([&] {
        while (!stop) {
            if (!frame.CheckDeviceType("5", 0))
                ++offline;
            ++probes;
            // A monitor pass has more units to ask than this one.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    for (int i = 0; i < 4; ++i) {
        frame.PollStatus();
        // EXPECT and not ASSERT: leaving the test here would destroy a thread that is still
        // joinable, which ends the program.
        EXPECT_EQ(frame.PollFailures(), 0);
    }
    // Four polls may be over before the monitor has got going, so polling continues until three
    // probes have run beside it.
    while (probes < 3) {
        frame.PollStatus();
        EXPECT_EQ(frame.PollFailures(), 0);
    }
    stop = true;
    monitor.join();
    EXPECT_EQ(offline.load(), 0);
    EXPECT_EQ(frame.Label117->text(), "41.12 MHz");
}

TEST(AnalogModulatorSettings, DefaultsAreCreatedAndTheBoundsSavedAtClose)
{
    auto store = std::make_shared<MemoryRegistryStore>();
    SetRegistryStore(store);
    {
        QWidget owner;
        TfmAnalogModulator frame(&owner);
        frame.LoadCaptions();
        EXPECT_EQ(frame.edtAttLo->value(), 0);
        EXPECT_EQ(frame.edtAttHi->value(), 16);
        // Loading the settings also writes the defaults into the empty store, so they are there
        // before anything is saved.
        EXPECT_EQ(store->readInt(kAnalogModulatorGroup, "AttLo"), 0);
        EXPECT_EQ(store->readInt(kAnalogModulatorGroup, "AttHi"), 16);
        EXPECT_EQ(store->readBinary(kAnalogModulatorGroup, "COM1"), TextBytes("/dev/ttyS0"));
        EXPECT_EQ(store->readBinary(kAnalogModulatorGroup, "COM2"), TextBytes("/dev/ttyS1"));
        EXPECT_EQ(frame.Timer1->interval(), 5000);
        EXPECT_EQ(frame.SpeedButton9->text(), "Address ID");
        frame.edtAttLo->setValue(3);
        frame.edtAttHi->setValue(12);
        // The edited bounds go to the store here; the second frame below then starts from 3 and 12
        // instead of 0 and 16.
        frame.OnMainClose();
    }
    EXPECT_EQ(store->readInt(kAnalogModulatorGroup, "AttLo"), 3);
    EXPECT_EQ(store->readInt(kAnalogModulatorGroup, "AttHi"), 12);
    {
        QWidget owner;
        TfmAnalogModulator frame(&owner);
        frame.LoadCaptions();
        EXPECT_EQ(frame.edtAttLo->value(), 3);
        EXPECT_EQ(frame.edtAttHi->value(), 12);
    }
    SetRegistryStore(nullptr);
}

// Made at start-up like the main window's pages: the stored bounds are read
// at once, but the controls wait for the first use, and closing the program
// before it leaves the stored bounds as they are.
TEST(AnalogModulatorSettings, APageMadeAtStartKeepsTheStoredBoundsUntilItsFirstUse)
{
    auto store = std::make_shared<MemoryRegistryStore>();
    SetRegistryStore(store);
    store->writeInt(kAnalogModulatorGroup, "AttLo", 2);
    store->writeInt(kAnalogModulatorGroup, "AttHi", 9);
    // All the ways of first use share one store, so a page that wrote its bounds too early would
    // spoil the values for the next round as well.
    for (const FirstUse& firstUse : kFirstUses) {
        SCOPED_TRACE(firstUse.name);
        std::unique_ptr<TfmAnalogModulator> page = MakeDeferredFrame<TfmAnalogModulator>();
        PreparePage(*page, "5", 0, nullptr);
        // Closes while the controls do not exist yet. Saving must notice that, both to avoid a
        // null control and to leave the stored 9 alone.
        page->OnMainClose();
        EXPECT_EQ(page->edtAttLo, nullptr);
        EXPECT_EQ(store->readInt(kAnalogModulatorGroup, "AttHi"), 9);
        EXPECT_EQ(store->readBinary(kAnalogModulatorGroup, "COM1"), TextBytes("/dev/ttyS0"));

        firstUse.use(*page);
        // Fatal, because the lines after it read through this pointer.
        ASSERT_NE(page->edtAttLo, nullptr);
        EXPECT_EQ(page->edtAttLo->value(), 2);
        EXPECT_EQ(page->edtAttHi->value(), 9);
        EXPECT_EQ(page->SpeedButton9->text(), "Address ID");
        page->SetActive(false);
    }
    SetRegistryStore(nullptr);
}
