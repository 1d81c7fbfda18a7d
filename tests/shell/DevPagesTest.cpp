/*
 * Checks how device pages are made, found and taken away again. A type is registered with a
 * factory; start-up builds the immediate types, and a deferred one waits until a unit of its kind
 * is selected. A finished frame is entered in the frame table under its code, which is where the
 * lookup for the selected unit finds it. A build that fails must leave no page, no table entry and
 * no Created mark, so that the next selection can try again. The registry and the frame table are
 * shared by the whole process, so the fixture empties both before each test. The table is also
 * read from a second thread while it is being filled.
 */
#include "ProbeFrame.h"

#include "core/DeviceTypeNames.h"
#include "core/Resources.h"
#include "frames/DevFrameTable.h"
#include "shell/mainwindow/DevPages.h"
#include "frames/TDevInfos.h"
#include "shell/mainwindow/TPageControl.h"
#include "support/SelectionDouble.h"

#include <QApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

using namespace vek;
using namespace vek::test;

namespace {

// A main window's page control and image list, with an empty registry and
// frame table around each test.
class DevPagesTest : public ::testing::Test {
protected:
    // The host only points at the fixture's page control and image list, so both must stay alive
    // as long as pages are built through it.
    DevPagesTest()
    {
        DevInfos().Clear();
        DevFrameTable().Clear();
        host.PageControl1 = &pages;
        host.ImageList2 = &images;
    }
    // Factories made by Counting hold a pointer to this fixture; clearing the registry drops them
    // before the fixture is gone.
    ~DevPagesTest() override { DevInfos().Clear(); }

    // A factory that counts its frames and keeps the last one.
    DevFrameFactory Counting(int devType)
    {
        // The count goes up before the frame is made, and the owner passed in becomes the frame's
        // parent, so the frame is deleted along with its page.
        return [this, devType](QWidget* owner) -> TfmDev* {
            ++made[devType];
            last = new ProbeFrame(owner, devType);
            return last;
        };
    }

    // Three icons, which is the 3 in the "SetImageList 3" call expected below.
    TImageList images{QIcon(), QIcon(), QIcon()};
    QWidget window;  // the main window the page control sits in
    // Owned by the window as its child, so nothing here deletes it. The window must be declared
    // first because members are initialised in order of declaration.
    TPageControl& pages = *new TPageControl(&window);
    TDevPageHost host;
    std::map<int, int> made;
    ProbeFrame* last = nullptr;
};

}  // namespace

TEST(DevPageName, EnablingCodesOfTheMainWindowsOwnPagesAreDecimal)
{
    // The listed own pages take the code in decimal, the others take two upper-case hex digits: 10
    // gives "Tab10", but 11 gives "TabDev0B" and 87, which is 0x57, gives "TabDev57".
    const std::pair<int, const char*> cases[] = {
        {10, "Tab10"}, {14, "Tab14"}, {16, "Tab16"}, {17, "Tab17"}, {83, "Tab83"},
        {84, "Tab84"}, {85, "Tab85"}, {21, "Tab21"}, {87, "TabDev57"}, {0x4A, "TabDev4A"},
        {0x0A + 1, "TabDev0B"}, {0xA2, "TabDevA2"},
    };
    for (const auto& [code, name] : cases)
        EXPECT_EQ(DevPageName(code).toStdString(), name) << code;
}

TEST(BuiltinFrameCode, ThreeBuiltinPagesAreFoundUnderAnotherKind)
{
    // Only 83, 84 and 85 map to another code (18, 19 and 20); the other codes listed map to
    // themselves.
    const std::pair<int, int> cases[] = {{83, 18}, {84, 19}, {85, 20}, {10, 10}, {14, 14},
                                         {21, 21}, {87, 87}, {23, 23}, {89, 89}, {96, 96},
                                         {97, 97}, {0x4A, 0x4A}};
    for (const auto& [enabling, frameCode] : cases)
        EXPECT_EQ(BuiltinFrameCode(enabling), frameCode) << enabling;
    EXPECT_EQ(BuiltinDevPages().size(), 11u);
}

TEST_F(DevPagesTest, CreateDevPagePreparesTheFrameOnItsOwnPage)
{
    TfmDev* frame = nullptr;
    TTabSheet* page = nullptr;
    CreateDevPage("Some Page", frame, page, host, Counting(0x75));
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(frame, last);
    EXPECT_EQ(frame->parentWidget(), page);
    EXPECT_EQ(page->Caption(), "Some Page");
    EXPECT_EQ(pages.PageCount(), 1);
    // Pins the order of the preparation as well as its content: address first, then captions, then
    // the inactive state, then the images. Port 0 goes with the loopback address until a real unit
    // is set.
    EXPECT_EQ(last->calls, (QStringList{"SetAddress 127.0.0.1:0", "OnAddressChanged 1", "LoadCaptions",
                                        "SetActive 0", "SetImageList 3"}));
    EXPECT_EQ(frame->GetIp(), "127.0.0.1");
    EXPECT_FALSE(pages.isHidden()) << "the page control is shown again";
    EXPECT_EQ(DevFrameTable().Count(), 0) << "CreateDevPage alone enters no frame";

    // The frame fills the page.
    window.resize(400, 300);
    // The geometry is compared only after the window is shown and the pending events have run,
    // because Qt may put off resizing and layout until then.
    pages.resize(400, 300);
    window.show();
    pages.SetActivePage(page);
    QApplication::processEvents();
    EXPECT_EQ(frame->geometry(), page->rect());
}

// On screen the page control is hidden while a page is built, so the
// half-built page never paints; before the window is shown it is left alone.
TEST_F(DevPagesTest, PageControlIsHiddenWhileAPageIsBuiltOnScreen)
{
    // Builds one page and returns whether the page control was visible while the factory ran. The
    // flag starts as true, so a factory that is never called makes the checks below fail instead
    // of passing unnoticed.
    const auto build = [this] {
        bool visibleInFactory = true;
        TfmDev* frame = nullptr;
        TTabSheet* page = nullptr;
        const DevFrameFactory factory = [&](QWidget* owner) -> TfmDev* {
            visibleInFactory = pages.isVisible();
            return new ProbeFrame(owner, 0x75);
        };
        CreateDevPage("Page", frame, page, host, factory);
        return visibleInFactory;
    };

    EXPECT_FALSE(build());
    // isVisible() is false for any child of an unshown window, so isHidden() is used here: it
    // tells whether the control itself was hidden.
    EXPECT_FALSE(pages.isHidden()) << "not hidden by a build before the window is shown";

    window.show();
    ASSERT_TRUE(pages.isVisible());
    EXPECT_FALSE(build()) << "hidden while the frame is made";
    EXPECT_TRUE(pages.isVisible()) << "shown again afterwards";

    pages.hide();
    build();
    EXPECT_TRUE(pages.isHidden()) << "a control hidden before stays hidden";
}

TEST_F(DevPagesTest, FailingFactoryLeavesNoHalfBuiltPage)
{
    TfmDev* frame = nullptr;
    TTabSheet* page = nullptr;
    // The page already exists when the factory runs, being its owner argument, so a throw here
    // must also take that page away.
    const DevFrameFactory throwing = [](QWidget*) -> TfmDev* { throw std::runtime_error("broken"); };
    EXPECT_THROW(CreateDevPage("Broken", frame, page, host, throwing), std::runtime_error);
    EXPECT_EQ(pages.PageCount(), 0);
    EXPECT_FALSE(pages.isHidden());

    // A factory that returns null is treated like one that throws: the caller gets a runtime_error
    // and no page remains.
    const DevFrameFactory empty = [](QWidget*) -> TfmDev* { return nullptr; };
    EXPECT_THROW(CreateDevPage("Empty", frame, page, host, empty), std::runtime_error);
    EXPECT_EQ(pages.PageCount(), 0);

    // A deferred type whose factory fails stays "not created": the next
    // selection tries again.
    RegisterDeviceType(0x93, "Tuner Mux", throwing, true);
    EXPECT_THROW(CreateDeferredDevPage(host, 0x93), std::runtime_error);
    EXPECT_FALSE(FindDevInfo(0x93)->Created);
}

namespace {

// A frame that the factory builds but that fails while it is prepared.
class FailingPrepFrame : public ProbeFrame {
public:
    // failIn names the one preparation step that throws; the other steps go through.
    FailingPrepFrame(QWidget* owner, QString failIn) : ProbeFrame(owner, 0x93), failIn_(std::move(failIn)) {}

    void SetAddress(const std::string& ip, int port) override
    {
        // The check comes before the base call, so a failing step throws without having done its
        // work.
        failIf("SetAddress");
        ProbeFrame::SetAddress(ip, port);
    }
    void LoadCaptions() override { failIf("LoadCaptions"); }
    void SetActive(bool active) override
    {
        failIf("SetActive");
        ProbeFrame::SetActive(active);
    }
    void SetImageList(const TImageList*) override { failIf("SetImageList"); }

private:
    void failIf(const char* step) const
    {
        if (failIn_ == step)
            throw std::runtime_error(step);
    }
    QString failIn_;
};

}  // namespace

TEST_F(DevPagesTest, AFrameFailingItsPreparationLeavesNoPageAndIsTriedAgain)
{
    for (const char* step : {"SetAddress", "LoadCaptions", "SetActive", "SetImageList"}) {
        SCOPED_TRACE(step);
        // The first registration of a code wins, so without this the factory of the previous step
        // would stay in use, along with its references to that round's variables.
        DevInfos().Clear();
        int built = 0;
        // A QPointer turns null when its object is deleted, which lets the test see that the frame
        // was destroyed and not just detached.
        QPointer<TfmDev> lastBuilt;
        RegisterDeviceType(0x93, "Tuner Mux",
                           [&](QWidget* owner) -> TfmDev* {
                               ++built;
                               lastBuilt = new FailingPrepFrame(owner, step);
                               return lastBuilt;
                           },
                           true);
        // The second round shows that the first failure left nothing behind that would block or
        // replace a new attempt.
        for (int selection = 1; selection <= 2; ++selection) {
            EXPECT_THROW(CreateDeferredDevPage(host, 0x93), std::runtime_error);
            EXPECT_EQ(built, selection) << "every selection tries again";
            EXPECT_EQ(pages.PageCount(), 0);
            EXPECT_TRUE(lastBuilt.isNull()) << "the frame went with its page";
            EXPECT_FALSE(pages.isHidden());
            EXPECT_FALSE(FindDevInfo(0x93)->Created);
            EXPECT_EQ(FindDevFrame(0x93), nullptr);
        }
    }
}

TEST_F(DevPagesTest, StartupBuildsTheImmediatePagesHiddenAndDefersTheRest)
{
    // The last argument decides the time of building: false builds at start-up, true waits for the
    // first selection.
    RegisterDeviceType(0x63, "ATSC-T Modulator", Counting(0x63), false);
    RegisterDeviceType(0x65, "new ASI distributor", Counting(0x65), true);
    RegisterDeviceType(0x86, "IPQAM", Counting(0x86), false);

    CreateRegisteredDevPages(host);

    // Comparing the whole map also proves that the factory of 0x65 never ran, since a call would
    // have added an entry for it.
    EXPECT_EQ(made, (std::map<int, int>{{0x63, 1}, {0x86, 1}}));
    EXPECT_TRUE(FindDevInfo(0x63)->Created);
    EXPECT_FALSE(FindDevInfo(0x65)->Created);
    EXPECT_TRUE(FindDevInfo(0x86)->Created);
    ASSERT_EQ(pages.PageCount(), 2);
    for (int i = 0; i < pages.PageCount(); ++i)
        EXPECT_FALSE(pages.Page(i)->TabVisible()) << i;
    // Building pages at start-up must not bring one to the front; with all tabs hidden, no page is
    // active.
    EXPECT_EQ(pages.ActivePage(), nullptr);
    EXPECT_EQ(pages.Page(0)->objectName(), "TabDev63");
    EXPECT_EQ(pages.Page(1)->objectName(), "TabDev86");
    EXPECT_EQ(pages.Page(1)->Caption(), "IPQAM");
    EXPECT_NE(FindDevFrame(0x63), nullptr);
    EXPECT_EQ(FindDevFrame(0x65), nullptr);
}

TEST_F(DevPagesTest, DeferredPageIsBuiltOnceOnFirstSelection)
{
    RegisterDeviceType(0x4A, "QM-17x ", Counting(0x4A), true);
    // Start-up leaves a deferred type alone, so there is no frame for it yet.
    CreateRegisteredDevPages(host);
    EXPECT_EQ(FindDevFrame(0x4A), nullptr);

    // Two devices of the type, and the first one selected again.
    for (int selection = 0; selection < 3; ++selection)
        CreateDeferredDevPage(host, 0x4A);

    // Three selections, one build: once Created is set, later calls leave the existing page as it
    // is.
    EXPECT_EQ(made[0x4A], 1);
    EXPECT_TRUE(FindDevInfo(0x4A)->Created);
    ASSERT_NE(FindDevFrame(0x4A), nullptr);
    EXPECT_EQ(FindDevFrame(0x4A)->GetDevType(), 0x4A);
    EXPECT_EQ(pages.PageCount(), 1);
    EXPECT_EQ(pages.Page(0)->Caption(), "QM-17x ");
    EXPECT_EQ(DevFrameTable().Count(), 1);
}

TEST_F(DevPagesTest, UnknownTypeFindsNothingAndBuildsNothing)
{
    RegisterDeviceType(0x63, "ATSC-T Modulator", Counting(0x63), true);
    EXPECT_EQ(FindDevInfo(0x64), nullptr);
    // A code that was never registered is passed over quietly, with no exception and no empty
    // page.
    CreateDeferredDevPage(host, 0x64);
    EXPECT_EQ(pages.PageCount(), 0);
    EXPECT_EQ(FindDevFrame(0x64), nullptr);
}

TEST_F(DevPagesTest, TypesThisBuildDoesNotEnableGetNoPage)
{
    auto overrides = std::make_shared<ResourceOverrides>();
    overrides->softSet = std::vector<std::uint8_t>{0x63, 0xFF};
    // The override must be set before the type list is loaded, because the list is built from it;
    // the registrations and builds that follow then see only 0x63 as enabled.
    SetResourceOverrides(overrides);
    LoadDevTypeList();

    RegisterDeviceType(0x63, "ATSC-T Modulator", Counting(0x63), false);
    RegisterDeviceType(0x86, "IPQAM", Counting(0x86), false);
    RegisterDeviceType(0x4A, "QM-17x ", Counting(0x4A), true);
    CreateRegisteredDevPages(host);
    EXPECT_EQ(made, (std::map<int, int>{{0x63, 1}}));
    // An immediate type that is not enabled is skipped at start-up without being marked, unlike a
    // deferred one that gets selected, as checked below.
    EXPECT_FALSE(FindDevInfo(0x86)->Created);
    ASSERT_EQ(GetDevCount(), 1) << "only the enabled type is offered";
    EXPECT_EQ(GetDevType(0), 0x63);

    // Selecting a device of a type that is not enabled marks it done, builds
    // nothing, and finds no frame.
    CreateDeferredDevPage(host, 0x4A);
    EXPECT_TRUE(FindDevInfo(0x4A)->Created);
    EXPECT_EQ(FindDevFrame(0x4A), nullptr);
    // A builtin page is held to the same list: with 87 not enabled the call returns null and adds
    // no page.
    EXPECT_EQ(CreateBuiltinDevPage(host, 87, "New 4in1 Encoder", Counting(87)), nullptr);
    EXPECT_EQ(pages.PageCount(), 1);
    EXPECT_EQ(GetDevCount(), 1);

    // The override would outlive this test, so it is removed and the list reloaded without it
    // before the list is freed.
    SetResourceOverrides(nullptr);
    LoadDevTypeList();
    FreeDevTypeList();
}

TEST_F(DevPagesTest, FirstRegistrationOfACodeWins)
{
    RegisterDeviceType(0x70, "first", Counting(0x70), true);
    // The second registration differs in both name and build time; it is ignored as a whole and
    // does not update the first.
    RegisterDeviceType(0x70, "second", Counting(0x70), false);
    ASSERT_NE(FindDevInfo(0x70), nullptr);
    EXPECT_EQ(FindDevInfo(0x70)->DisplayText, "first");
}

TEST_F(DevPagesTest, BuiltinPageIsSelectedByItsTreeKind)
{
    // The DVB-T modulator page is enabled by code 83 and selected by kind 18.
    TfmDev* frame = nullptr;
    TTabSheet* page = nullptr;
    CreateDevPage("DVB-T Modulator", frame, page, host, Counting(18));
    // CreateDevPage neither names the page nor enters the frame, so both steps are done by hand
    // here: the page is named after 83, but the frame is entered under 18.
    page->setObjectName(DevPageName(83));
    ASSERT_TRUE(AddDevFrame(frame, BuiltinFrameCode(83)));
    // By contrast this one call names the page, hides its tab and enters the frame under its code.
    TfmDev* encoder = CreateBuiltinDevPage(host, 87, "New 4in1 Encoder", Counting(87));

    EXPECT_EQ(FindDevFrame(18), frame);
    EXPECT_EQ(FindDevFrame(83), nullptr);
    EXPECT_EQ(FindDevFrame(87), encoder);
    EXPECT_EQ(pages.FindPage("Tab83"), page);
    EXPECT_NE(pages.FindPage("TabDev57"), nullptr);
    EXPECT_FALSE(pages.FindPage("TabDev57")->TabVisible());

    SelectionDouble selection;
    EXPECT_EQ(GetCurDevFrame(), nullptr) << "nothing selected";
    selection.selectUnit(18, "10.0.0.1", 5000);
    EXPECT_EQ(GetCurDevFrame(), frame);
    // 83 enables the page but is not the kind of a unit in the tree, so selecting it finds no
    // frame.
    selection.selectUnit(83, "10.0.0.1", 5000);
    EXPECT_EQ(GetCurDevFrame(), nullptr);
    selection.selectFreqPoint();
    EXPECT_EQ(GetCurDevFrame(), nullptr);
}

TEST(DevFrameTable, The129thFrameIsRefused)
{
    TDevFrameTable table;
    // The table keeps plain pointers, so this vector owns the frames and keeps them alive while
    // the table is in use.
    std::vector<std::unique_ptr<ProbeFrame>> frames;
    for (int i = 0; i < TDevFrameTable::kCapacity; ++i) {
        frames.push_back(std::make_unique<ProbeFrame>(nullptr, i + 1));
        ASSERT_TRUE(table.Add(frames.back().get(), i + 1)) << i;
    }
    ProbeFrame extra(nullptr, 200);
    // A full table refuses the new frame and keeps its earlier entries: the count stays the same,
    // and both the first and the last frame are still found.
    EXPECT_FALSE(table.Add(&extra, 200));
    EXPECT_EQ(table.Count(), TDevFrameTable::kCapacity);
    EXPECT_EQ(table.Find(200), nullptr);
    EXPECT_EQ(table.Find(128), frames.back().get());
    EXPECT_EQ(table.Find(1), frames.front().get());
}

TEST(DevFrameTable, MonitorThreadSeesOnlyWholePairs)
{
    TDevFrameTable table;
    std::vector<std::unique_ptr<ProbeFrame>> frames;
    // Every frame is made before the thread starts, so the table is the only thing that changes
    // while the thread reads.
    for (int i = 0; i < TDevFrameTable::kCapacity; ++i)
        frames.push_back(std::make_unique<ProbeFrame>(nullptr, i));

    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::thread monitor([&] {
        while (!done) {
            // Frames are added in code order from 0, so a count of n promises that codes 0 to n -
            // 1 are complete: with n = 3, codes 0, 1 and 2 must each give a frame of that very
            // type.
            const int n = table.Count();
            for (int code = 0; code < n; ++code) {
                TfmDev* frame = table.Find(code);
                if (!frame || frame->GetDevType() != code)
                    ++torn;
            }
        }
    });
    for (auto& frame : frames)
        table.Add(frame.get(), frame->GetDevType());
    done = true;
    // The thread must have ended before the table and the frames are destroyed, and before the
    // final count is read.
    monitor.join();
    EXPECT_EQ(torn, 0);
}

namespace {

// A frame whose controls fail to build at their first use.
class FailingContentFrame : public TfmDev {
public:
    // While content is deferred the builder is only stored and the constructor succeeds; otherwise
    // it runs at once and its exception leaves the constructor.
    explicit FailingContentFrame(QWidget* owner) : TfmDev(owner)
    {
        DevType = 0x93;
        BuildContent([] { throw std::runtime_error("the controls could not be made"); });
    }
};

}  // namespace

TEST_F(DevPagesTest, AFrameWhoseControlsFailToBuildLeavesAsAFailedStartUpPageDoes)
{
    int built = 0;
    QPointer<TfmDev> lastBuilt;
    RegisterDeviceType(0x93, "Tuner Mux",
                       [&](QWidget* owner) -> TfmDev* {
                           ++built;
                           lastBuilt = new FailingContentFrame(owner);
                           return lastBuilt;
                       },
                       false);
    {
        // With the builder put off, the page is created as if all were well and its frame enters
        // the table; the failure shows only when the controls are needed.
        const DeferContent defer;
        CreateRegisteredDevPages(host);
    }
    // As the main window shows the page of a selected unit.
    TfmDev* frame = FindDevFrame(0x93);
    ASSERT_NE(frame, nullptr);
    // The first call passes on the builder's own exception; the frame remembers the failure, and a
    // further call is refused with ContentBuildFailed.
    EXPECT_THROW(frame->EnsureContent(), std::runtime_error);
    EXPECT_FALSE(frame->ContentBuilt()) << "a failed build is not built";
    EXPECT_THROW(frame->EnsureContent(), ContentBuildFailed) << "never built again over half-made controls";
    // Deletes the page together with its frame, so the local pointer must not be used after this.
    // It also clears the table entry and the Created mark, which lets the type be built again
    // although it was registered as immediate.
    RemoveFailedDevPage(frame, 0x93);
    EXPECT_TRUE(lastBuilt.isNull()) << "the frame went with its page";
    EXPECT_EQ(pages.PageCount(), 0);
    EXPECT_EQ(FindDevFrame(0x93), nullptr);
    EXPECT_FALSE(FindDevInfo(0x93)->Created);

    // The next selection builds a new frame (at once, outside start-up).
    EXPECT_THROW(CreateDeferredDevPage(host, 0x93), std::runtime_error);
    // The factory counts before it constructs, so the second attempt is counted even though the
    // constructor throws.
    EXPECT_EQ(built, 2);
    EXPECT_EQ(pages.PageCount(), 0);
}
