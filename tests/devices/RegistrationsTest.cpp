/*
 * Compares the device type registry, as start-up fills it, with a table written out by hand, then
 * follows each row through its factory, the pages made at start and the list the equipment dialogs
 * read. The registry, frame table and type list are reached through free functions and outlive a
 * test, so the fixture clears and refills them for each one. The plain page is driven separately
 * against a fake device, by pressing its buttons and comparing the bytes sent and the text shown.
 * The closing test builds the page of every family and every main page and looks for timers that
 * may tick during a wait for a reply.
 */
#include "core/DeviceTypeNames.h"
#include "core/MessageCatalog.h"
#include "frames/DevFrameTable.h"
#include "shell/app/DeviceTypeRegistrations.h"
#include "shell/mainwindow/DevPages.h"
#include "shell/mainwindow/MainPages.h"
#include "platform/ReplyWait.h"
#include "frames/TDevInfos.h"
#include "shell/mainwindow/TPageControl.h"
#include "frames/TfmPlainDev.h"
#include "DeferredFrame.h"
#include "support/FakeDevice.h"
#include "support/qt/DialogScript.h"
#include "support/qt/PollTimers.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vek;
using namespace vek::test;

namespace {

// One expected row. The position in the table counts too, since the tests compare by index; text
// is held as UTF-8 bytes, and a deferred type gets no page at start.
struct Registration {
    int code;
    const char* text;
    bool deferred;
};

// Every family's registration, in start-up order.
const Registration kRegistrations[] = {
    {0x63, "ATSC-T Modulator", false},
    {0x62, "Transcoder", false},
    {0x65, "new ASI distributor", true},
    {0x66, "H.264 Encoder 4In1", false},
    {0x67, "IP GateWay Rx", false},
    {0x68, "DTMB_T", false},
    {0x69, "IP GateWay Mux", false},
    {0x70, "ScramblerV2", false},
    {0x71, "H.264 Encoder 4In1 (SPTS)", false},
    {0x72, "IP GateWay Tx", false},
    {0x51, "COFDM Modulator", true},
    {0x73, "New 4in1 Encoder(SPTS)", false},
    {0x75, "Communications Machine", false},
    {0x76, "DVB S2 Modulator", false},
    {0x77, "QM-135B High Definition Encoder", false},
    {0x79, "QM-121N IP Multiplexer", false},
    {0x85, "Dev English Name", false},
    {0x86, "IPQAM", false},
    {0x83, "ISDB", false},
    {0x78, "\xE9\xAB\x98\xE6\xB8\x85H264\xE8\xA7\xA3\xE7\xA0\x81\xE5\x99\xA8", false},
    {0x87, "QM-136", false},
    {0x88, "4IN1 QAM Modulator", false},
    {0x89, "ISDB_Mux", true},
    {0x90, "QM-170 IPQAM NEW", false},
    {0x92, "QM-xxx transcoder", false},
    {0x91, "QM-17x ", true},
    {0x93, "Tuner Mux", true},
    {0x94, "QM-611 ATSC-T Modulator", true},
    {0xA0, "QM-T20 H.264 To MPEG-2 Transcoder", false},
    {0x4A, "QM-17x ", true},
    {0x4B, "QM-150A DVB S Modulator", true},
    {0x4C, "QM-171 EdgeQam", true},
    {0x4E, "QM-195K", true},
    {0x4D, "QM-181", true},
    {0xA2, "QM-196K", true},
    {0x4F, "QM-17x ", true},
    {0x9A, "QM-137A 4 in 1 MPEG-2 H.264 SD Encoder", true},
};

// Gives each test a registry filled from empty, so that counts and positions do not depend on
// which tests ran before.
class Registrations : public ::testing::Test {
protected:
    Registrations()
    {
        SetLanguage(kLanguageEnglish);
        DevInfos().Clear();
        DevFrameTable().Clear();
        RegisterDeviceTypes();
        // Comes after the registration, because the list has to hold the registered types behind
        // the first-generation ones.
        LoadDevTypeList();
    }
    ~Registrations() override
    {
        // Undoes the set-up backwards: the list built from the registrations goes first, then the
        // registrations themselves.
        FreeDevTypeList();
        ReleaseDeviceTypes();
        DevInfos().Clear();
    }
};

}  // namespace

TEST_F(Registrations, EveryFamilyRegistersInStartupOrder)
{
    const int expected = static_cast<int>(std::size(kRegistrations));
    // Stops the test on a wrong count, as the loop below would otherwise index past the last
    // entry.
    ASSERT_EQ(DevInfos().Count(), expected);
    for (int i = 0; i < expected; ++i) {
        const Registration& want = kRegistrations[i];
        const TDevInfo& got = DevInfos().At(i);
        EXPECT_EQ(got.DevType, want.code) << "#" << i + 1;
        EXPECT_EQ(got.DisplayText, QString::fromUtf8(want.text)) << "#" << i + 1;
        EXPECT_EQ(got.Deferred, want.deferred) << "#" << i + 1;
        // Registering only stores the factory; no frame may exist yet.
        EXPECT_FALSE(got.Created) << "#" << i + 1;
        EXPECT_TRUE(static_cast<bool>(got.Factory)) << "#" << i + 1;
        // Compares addresses, not contents. Were a code registered twice, the lookup would give
        // the same entry for both rows and one of them would fail here. Texts may repeat: "QM-17x
        // " stands for 0x91, 0x4A and 0x4F.
        EXPECT_EQ(FindDevInfo(want.code), &got) << "no code is registered twice";
    }
}

// The frames are children of the owner, so Qt deletes them with it when the test ends and nothing
// is freed by hand.
TEST_F(Registrations, EachFactoryMakesAFrameOfItsOwnType)
{
    QWidget owner;
    for (const Registration& r : kRegistrations) {
        TfmDev* frame = FindDevInfo(r.code)->Factory(&owner);
        ASSERT_NE(frame, nullptr) << r.code;
        EXPECT_EQ(frame->parentWidget(), &owner);
        EXPECT_EQ(frame->GetDevType(), r.code);
    }
}

TEST_F(Registrations, StartupBuildsAPageForEveryTypeThatIsNotDeferred)
{
    QWidget window;
    auto* pages = new TPageControl(&window);
    const TImageList images;
    const TDevPageHost host{pages, &images};
    CreateRegisteredDevPages(host);

    // Counted from the table rather than written as a number: of the 37 rows 14 are deferred,
    // which leaves 23 pages, and the page control and the frame table must both hold that many.
    int immediate = 0;
    for (const Registration& r : kRegistrations) {
        EXPECT_EQ(FindDevFrame(r.code) != nullptr, !r.deferred) << r.code;
        immediate += r.deferred ? 0 : 1;
    }
    EXPECT_EQ(pages->PageCount(), immediate);
    EXPECT_EQ(DevFrameTable().Count(), immediate);
    // The pages are made but none is shown until something selects one.
    EXPECT_EQ(pages->FirstVisiblePage(), nullptr);

    // The equipment dialogs offer every registered type, deferred or not,
    // behind the first-generation types, under the type's own name.
    const int firstGeneration = 15;
    // With 37 rows the list holds 15 + 37 = 52 types, and index 15 is the first registered one,
    // 0x63.
    ASSERT_EQ(GetDevCount(), firstGeneration + static_cast<int>(std::size(kRegistrations)));
    for (int i = 0; i < static_cast<int>(std::size(kRegistrations)); ++i)
        EXPECT_EQ(GetDevType(firstGeneration + i), kRegistrations[i].code) << i;
    EXPECT_EQ(GetDevName(firstGeneration), DeviceTypeName(0x63));
}

// --- the plain page of a family whose own frame comes later -----------------

namespace {

// A plain page with its captions loaded and a fake device as its unit. The short command timeout
// keeps the case where no answer comes from holding up the run.
class PlainPage : public ::testing::Test {
protected:
    PlainPage()
    {
        SetLanguage(kLanguageEnglish);
        frame.LoadCaptions();
        frame.SetAddress(dev.ip(), dev.port());
        frame.SetCommonCommandTimeout(150);
    }
    // Declared before the frame, so it is destroyed after it and the page never outlives the
    // device it talks to.
    FakeDevice dev;
    TfmPlainDev frame{nullptr, 0x75, "Communications Machine"};
};

}  // namespace

TEST_F(PlainPage, ShowsTheTypeAndTheDevice)
{
    EXPECT_EQ(frame.lblName->text(), "Communications Machine (0x75)");
    EXPECT_TRUE(frame.lblAddress->text().contains(QString::fromStdString(dev.ip())));
    EXPECT_TRUE(frame.lblAddress->text().contains(QString::number(dev.port())));
    EXPECT_EQ(frame.lblState->text(), "Offline");
    frame.OnOnline();
    EXPECT_EQ(frame.lblState->text(), "Online");
}

TEST_F(PlainPage, VersionAndRemoteSaveButtonsTalkToTheDevice)
{
    // The reply repeats the two request bytes and adds the versions: 0x12 is shown as hardware,
    // 0x05 as software.
    dev.replyTo(B({0x47, 0x97}), B({0x47, 0x97, 0x12, 0x05}));
    dev.replyTo(B({0x47, 0x09}), B({0x47, 0x09}));

    frame.btnVersion->click();
    EXPECT_EQ(frame.lblResult->text(), "HardWare Version: 0x12   SoftWare Version: 0x05");

    frame.btnRemoteSave->click();
    EXPECT_TRUE(frame.lblResult->text().endsWith("OK")) << frame.lblResult->text().toStdString();
    // The version request is still in the log, so the save is the second entry, at index 1.
    ASSERT_EQ(dev.received().size(), 2u);
    EXPECT_EQ(dev.received()[1].bytes, B({0x47, 0x09}));

    // With its rules gone the device has no reply to give, and the same button must now report the
    // failure in place of the earlier version text.
    dev.clearRules();
    frame.btnVersion->click();
    EXPECT_TRUE(frame.lblResult->text().endsWith("Operation failed")) << frame.lblResult->text().toStdString();
}

TEST_F(PlainPage, RestartAndFactorySettingAskFirst)
{
    // One rule answers both commands, so the cases differ only in the button and the code byte.
    dev.onAny(FakeDevice::EchoHead(2));
    struct Case {
        const char* what;
        QPushButton* button;
        int code;
    };
    const Case cases[] = {
        {"restart", frame.btnRestart, 0x15},
        {"factory setting", frame.btnFactorySetting, 0x0B},
    };
    for (const Case& c : cases) {
        // The device is shared by both cases; without this the second would also count the request
        // sent by the first.
        dev.clearReceived();
        {
            // Lives in its own block so that the cancelling script is gone before the confirming
            // one below is made. The answer is set before the click, since the question comes up
            // while the click is still being handled.
            DialogScript dialogs;
            dialogs.answer(QMessageBox::Cancel);
            c.button->click();
            ASSERT_EQ(dialogs.messages().size(), 1u) << c.what;
            EXPECT_EQ(dialogs.messages()[0].text, "Are you sure?") << c.what;
            EXPECT_EQ(dialogs.messages()[0].title, c.button->text()) << c.what;
        }
        EXPECT_EQ(dev.receivedCount(), 0u) << c.what << ": cancelled, nothing sent";

        DialogScript dialogs;
        dialogs.answer(QMessageBox::Ok);
        c.button->click();
        ASSERT_EQ(dev.received().size(), 1u) << c.what;
        // Once confirmed, restart sends 47 15 and factory setting 47 0B, with nothing after the
        // code.
        EXPECT_EQ(dev.received()[0].bytes, B({0x47, c.code})) << c.what;
        EXPECT_TRUE(frame.lblResult->text().endsWith("OK")) << c.what;
    }
}

// The main window makes a plain page for every family at start; it builds its
// controls when first used and then shows what a page built at once shows.
TEST(PlainPageMadeAtStart, BuildsOnFirstUseAndShowsTheLatestState)
{
    SetLanguage(kLanguageEnglish);
    // Each way of using a page first gets a new frame, because the controls are built only once
    // per frame.
    for (const FirstUse& firstUse : kFirstUses) {
        std::unique_ptr<TfmPlainDev> frame;
        {
            // Covers the construction alone; the calls further down run after it has gone and must
            // still leave the content unbuilt until the first use.
            const DeferContent deferred;
            frame = std::make_unique<TfmPlainDev>(nullptr, 0x75, "Communications Machine");
        }
        EXPECT_EQ(frame->lblName, nullptr) << firstUse.name;
        EXPECT_TRUE(frame->findChildren<QLabel*>().isEmpty()) << firstUse.name;

        frame->SetAddress("10.0.0.7", 5000);
        frame->LoadCaptions();
        // State changes arriving before the controls exist must be survived and remembered. Only
        // the last one counts, so after a hundred flaps and a final OnOnline the page has to say
        // "Online".
        for (int flap = 0; flap < 100; ++flap) {
            frame->OnOnline();
            frame->OnOffline();
        }
        frame->OnOnline();

        firstUse.use(*frame);
        ASSERT_NE(frame->lblName, nullptr) << firstUse.name;
        EXPECT_EQ(frame->lblName->text(), "Communications Machine (0x75)") << firstUse.name;
        // Only the end is compared, which leaves the caption before the colon free.
        EXPECT_TRUE(frame->lblAddress->text().endsWith(": 10.0.0.7:5000")) << firstUse.name;
        EXPECT_EQ(frame->lblState->text(), "Online") << firstUse.name;
        EXPECT_EQ(frame->btnRestart->text(), "Restart") << firstUse.name;
    }
}

// --- timers that could ask a unit inside another request's wait -------------

TEST_F(Registrations, EveryTimerOfAPageKeepsOutOfAWait)
{
    QWidget owner;
    for (const Registration& r : kRegistrations) {
        TfmDev* frame = FindDevInfo(r.code)->Factory(&owner);
        ASSERT_NE(frame, nullptr) << r.code;
        // Builds content put off until first use, so that timers made along with the controls are
        // there to be found.
        frame->EnsureContent();
        // Gives the names of the offending timers; an empty list passes, and the names go into the
        // failure message.
        const QStringList timers = TimersThatMayTickIntoAWait(*frame);
        EXPECT_TRUE(timers.isEmpty()) << std::hex << r.code << ": " << timers.join(", ").toStdString();
    }
    for (const MainPageRow& row : MainPageRows()) {
        TMainPage* page = row.create(&owner);
        ASSERT_NE(page, nullptr);
        const QStringList timers = TimersThatMayTickIntoAWait(*page);
        EXPECT_TRUE(timers.isEmpty()) << page->SheetName().toStdString() << ": " << timers.join(", ").toStdString();
    }
}
