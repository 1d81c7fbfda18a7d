/*
 * Checks the path from a selected device to the plan for showing it: a probe refines the device's
 * kind, the tracker decides whether the result is a new selection, and PlanSelection turns kind,
 * address and online state into toolbar, menu, info-row and hook settings. The wire exchanges run
 * against a scripted FakeDevice whose recorded requests are compared with the expected bytes,
 * while two tracker tests inject a lambda as the probe and need no device. The version and
 * identity readers are tested with complete, truncated and foreign replies. Table-driven tests
 * name the failing case through SCOPED_TRACE.
 */
#include "shell/tree/DeviceProbe.h"
#include "shell/mainwindow/DeviceSelectionPlan.h"

#include "ProbeFrame.h"
#include "core/DeviceTypeNames.h"
#include "core/MessageCatalog.h"
#include "support/FakeDevice.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace vek;
using namespace vek::test;

namespace {

constexpr int kShortMs = 100;
// A reply that must come gets this long, so that a loaded machine cannot turn
// it into a silence; only an expected silence waits kShortMs.
constexpr int kReplyMs = 5000;

// Keeps just the bytes of each recorded request, in order, so one vector comparison checks the
// number, order and content of the requests together.
std::vector<Bytes> Requests(const FakeDevice& dev)
{
    std::vector<Bytes> out;
    for (const auto& r : dev.received())
        out.push_back(r.bytes);
    return out;
}

}  // namespace

// Kinds 2 and 12 are asked 47 43 01, kinds 18, 81 and 83 are asked 47 53 03. A reply that starts
// with the bytes asked confirms the refined kind even with more bytes behind it: 47 43 01 00 turns
// 2 into 12. Any other reply here falls back to the base kind, 2 or 81, and silence leaves the
// kind as it was. Kind 18 is special: a match keeps it at 18 instead of making it 83.
TEST(ProbeDevType, RefinesTheFirstGenerationKinds)
{
    const Bytes teletextProbe = B({0x47, 0x43, 0x01});
    const Bytes isdbProbe = B({0x47, 0x53, 0x03});
    struct Case {
        const char* what;
        int kind;
        Bytes reply;  // empty: silent
        int result;
        Bytes sent;   // empty: nothing sent
    };
    const Case cases[] = {
        {"2 answering 47 43 01", 2, B({0x47, 0x43, 0x01, 0x00}), 12, teletextProbe},
        {"2 answering otherwise", 2, B({0x47, 0x43, 0x02}), 2, teletextProbe},
        {"12 answering otherwise", 12, B({0x47}), 2, teletextProbe},
        {"12 silent", 12, {}, 12, teletextProbe},
        {"83 answering 47 53 03", 83, B({0x47, 0x53, 0x03}), 83, isdbProbe},
        {"81 answering 47 53 03", 81, B({0x47, 0x53, 0x03}), 83, isdbProbe},
        {"18 answering 47 53 03", 18, B({0x47, 0x53, 0x03, 0x09}), 18, isdbProbe},
        {"83 answering otherwise", 83, B({0x47, 0x53, 0x04}), 81, isdbProbe},
        {"18 answering otherwise", 18, B({0x00}), 81, isdbProbe},
        {"83 silent", 83, {}, 83, isdbProbe},
        {"other kinds are not probed", 3, B({0x47, 0x43, 0x01}), 3, {}},
        {"frequency point", 100, B({0x47, 0x43, 0x01}), 100, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDevice dev;
        if (c.reply.empty())
            dev.onAny(FakeDevice::Silent());
        else
            dev.onAny(FakeDevice::Fixed(c.reply));
        const int timeoutMs = c.reply.empty() ? kShortMs : kReplyMs;
        EXPECT_EQ(ProbeDevType(dev.ip(), dev.port(), c.kind, timeoutMs), c.result);
        // An empty expectation means the kind must come back without any traffic, even though the
        // fake would have answered: kind 3 stays 3 although the scripted reply would turn a 2 into
        // 12.
        if (c.sent.empty()) {
            EXPECT_EQ(dev.receivedCount(), 0u);
        } else {
            // Waits until the request is on record, so the comparison below does not depend on
            // that having happened by the time the probe returned.
            EXPECT_TRUE(dev.waitForRequests(1, std::chrono::milliseconds(kReplyMs)));
            EXPECT_EQ(Requests(dev), std::vector<Bytes>{c.sent});
        }
    }
}

TEST(DeviceSelectionTracker, KindTwoIsProbedTwiceThenOnce)
{
    FakeDevice dev;
    // The last byte differs from the one asked, 00 instead of 01, so the probe is answered and the
    // kind stays 2.
    dev.replyTo(B({0x47, 0x43, 0x01}), B({0x47, 0x43, 0x00}));
    DeviceSelectionTracker tracker([](const std::string& ip, int port, int kind) {
        return ProbeDevType(ip, port, kind, kShortMs);
    });
    const SelectedNode node{true, 2, dev.ip(), dev.port()};

    auto change = tracker.Begin(node);
    ASSERT_TRUE(change);
    // No selection came before this one, and the tracker reports that as type 0.
    EXPECT_EQ(change->previousType, 0);
    EXPECT_EQ(tracker.Reprobe(*change), 2);
    // One probe came from Begin and one from Reprobe. The next Begin sends a third even though it
    // reports no change, because the comparison is made on the probed type.
    EXPECT_EQ(dev.receivedCount(), 2u);

    // The same device again: one probe, then nothing changes.
    EXPECT_FALSE(tracker.Begin(node));
    EXPECT_EQ(dev.receivedCount(), 3u);

    // A unit that answers 47 43 01 is the teletext multiplexer.
    FakeDevice teletext;
    teletext.replyTo(B({0x47, 0x43, 0x01}), B({0x47, 0x43, 0x01}));
    change = tracker.Begin({true, 2, teletext.ip(), teletext.port()});
    ASSERT_TRUE(change);
    EXPECT_EQ(change->previousType, 2);
    // Begin already carries the refined type: the node says 2, its own probe makes it 12, and
    // Reprobe then confirms 12.
    EXPECT_EQ(change->type, 12);
    EXPECT_EQ(tracker.Reprobe(*change), 12);
}

TEST(DeviceSelectionTracker, AnotherTypeOrPortOnTheSameAddressIsANewSelection)
{
    std::vector<int> probed;
    // Returns the kind unchanged, so the outcomes below depend on type, address and port alone.
    // The recorded kinds show whether a probe took place.
    DeviceSelectionTracker tracker([&](const std::string&, int, int kind) {
        probed.push_back(kind);
        return kind;
    });
    EXPECT_FALSE(tracker.Begin({}));  // nothing selected
    EXPECT_TRUE(probed.empty());
    ASSERT_TRUE(tracker.Begin({true, 0x90, "10.0.0.1", 2007}));
    EXPECT_FALSE(tracker.Begin({true, 0x90, "10.0.0.1", 2007}));
    // Another port on the same address is another unit of the type.
    auto other = tracker.Begin({true, 0x90, "10.0.0.1", 2008});
    ASSERT_TRUE(other);
    EXPECT_EQ(other->port, 2008);
    // Back to port 2007, but with another type. The comparison is with the last accepted
    // selection, 0x90 on port 2008, which is also where previousType comes from.
    auto change = tracker.Begin({true, 0x86, "10.0.0.1", 2007});
    ASSERT_TRUE(change);
    EXPECT_EQ(change->previousType, 0x90);
    EXPECT_EQ(tracker.LastType(), 0x86);
    EXPECT_EQ(tracker.LastIp(), "10.0.0.1");
    // The shown node is rebuilt from what the tracker stored, so it must carry the type and port
    // of the latest change and not those of an earlier one.
    const SelectedNode shown = tracker.Shown().Selected();
    EXPECT_TRUE(shown.present);
    EXPECT_EQ(shown.kind, 0x86);
    EXPECT_EQ(shown.port, 2007);
}

TEST(DeviceSelectionTracker, SwitchingFramesDeactivatesTheOldOne)
{
    // Declared before the tracker, which is handed plain pointers to them, so both frames outlive
    // it.
    ProbeFrame a(nullptr, 0x90), b(nullptr, 0x86);
    DeviceSelectionTracker tracker([](const std::string&, int, int kind) { return kind; });
    tracker.SwitchFrame(&a);
    tracker.SwitchFrame(&a);  // the same frame stays active
    EXPECT_TRUE(a.take().empty());
    tracker.SwitchFrame(&b);
    EXPECT_EQ(a.take(), QStringList{"SetActive 0"});
    tracker.SwitchFrame(nullptr);  // a first-generation page has no frame
    // The log of b holds nothing but the deactivation: SwitchFrame tells the frame being left and
    // sends no SetActive to the one being entered.
    EXPECT_EQ(b.take(), QStringList{"SetActive 0"});
    EXPECT_EQ(tracker.CurrentFrame(), nullptr);
}

// Byte 2 gives the hardware version by nibbles, 0x12 becoming 1.2. The software version is the low
// nibble of byte 3 and then byte 4 as two hex digits, so 3C FE becomes C.FE and 01 00 becomes
// 1.00. Bytes 5 to 8 are an unsigned little-endian number: 01 02 00 00 is 1 + 2 * 256 = 513. A row
// whose bytes are not all there stays empty, while the rows before it are kept.
TEST(VersionRows, FromTheNineByteReply)
{
    struct Case {
        const char* what;
        Bytes reply;
        std::optional<std::string> hardware, software, date;
    };
    const Case cases[] = {
        {"full", B({0x47, 0x97, 0x12, 0x01, 0x05, 0x01, 0x02, 0x00, 0x00}), "1.2", "1.05",
         "  VersionDate  513"},
        {"hexadecimal digits", B({0x47, 0x97, 0xAB, 0x3C, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF}), "A.B", "C.FE",
         "  VersionDate  4294967295"},
        {"stops after the hardware byte", B({0x47, 0x97, 0x20}), "2.0", std::nullopt, std::nullopt},
        {"stops inside the software bytes", B({0x47, 0x97, 0x20, 0x01}), "2.0", std::nullopt,
         std::nullopt},
        {"stops inside the date", B({0x47, 0x97, 0x20, 0x01, 0x00, 0x01}), "2.0", "1.00", std::nullopt},
        {"echo only", B({0x47, 0x97}), std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DevVersionRows rows = VersionRowsFromReply(c.reply.data(), static_cast<int>(c.reply.size()));
        EXPECT_EQ(rows.hardware, c.hardware);
        EXPECT_EQ(rows.software, c.software);
        EXPECT_EQ(rows.date, c.date);
    }
}

TEST(VersionRows, QueryAsksFortySevenNinetySeven)
{
    FakeDevice dev;
    dev.replyTo(B({0x47, 0x97}), B({0x47, 0x97, 0x12, 0x01, 0x05, 0x00, 0x00, 0x00, 0x00}));
    const auto rows = QueryDevVersion(dev.ip(), dev.port(), kShortMs);
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->hardware, "1.2");
    EXPECT_EQ(rows->software, "1.05");
    // Exactly one request of two bytes: a query that is answered is not repeated.
    EXPECT_EQ(Requests(dev), std::vector<Bytes>{B({0x47, 0x97})});

    // Silent, or a reply longer than the 9-byte buffer: no rows.
    dev.clearRules();
    dev.silentTo(B({0x47, 0x97}));
    EXPECT_FALSE(QueryDevVersion(dev.ip(), dev.port(), kShortMs));
    dev.clearRules();
    dev.replyTo(B({0x47, 0x97}), Bytes(10, 0x11));
    EXPECT_FALSE(QueryDevVersion(dev.ip(), dev.port(), kShortMs));
}

// The offset counts within the block handed to Echo. The word is little-endian, so 78 56 34 12
// reads as 0x12345678.
TEST(TeleTextIdentity, WordAtOffsetEight)
{
    FakeDevice dev;
    Bytes block(28, 0);
    block[8] = 0x78;
    block[9] = 0x56;
    block[10] = 0x34;
    block[11] = 0x12;
    // Matches on the first two bytes only, which leaves open what the request carries after them.
    dev.onPrefix(B({0x47, 0x0F}), FakeDevice::Echo(block));
    EXPECT_EQ(ReadTeleTextIdentityWord(dev.ip(), dev.port()), 0x12345678u);

    dev.clearRules();
    // Ten bytes end after the first two of the four that make up the word, and a partial word must
    // not be returned.
    dev.onPrefix(B({0x47, 0x0F}), FakeDevice::Echo(B({0, 0, 0, 0, 0, 0, 0, 0, 1, 2})));  // too short
    EXPECT_FALSE(ReadTeleTextIdentityWord(dev.ip(), dev.port()));

    // Another unit's reply of full length is no identity: the page keeps its format.
    dev.clearRules();
    Bytes foreign{0x47, 0x10};
    // The block still holds the valid word, but it follows 47 10 where the request began with 47
    // 0F. The differing opening bytes are what must get the reply refused.
    foreign.insert(foreign.end(), block.begin(), block.end());
    dev.onPrefix(B({0x47, 0x0F}), [foreign](const Bytes&) { return std::vector<FakeDevice::Reply>{{foreign, {}, {}}}; });
    EXPECT_FALSE(ReadTeleTextIdentityWord(dev.ip(), dev.port()));
}

TEST(SelectionPlan, ToolbarFollowsTheKindAndTheOnlineState)
{
    LoadDeviceTypeNames();
    // Three states: on and off set a button, while keep is an empty optional and means the plan
    // leaves the button as it is.
    const std::optional<bool> on = true, off = false, keep;
    struct Case {
        const char* what;
        int type;
        bool online;
        std::optional<bool> fs, rs, rl, restart, localFiles;
    };
    // The online state matters for some kinds only. QPSK offline leaves three buttons alone,
    // whereas the super encoder offline switches the same three off; remote load stays on for
    // both.
    const Case cases[] = {
        {"encoder", 1, false, on, on, on, off, on},
        {"QAM keeps Restart", 3, true, on, on, on, keep, on},
        {"QPSK online", 4, true, on, on, on, on, on},
        {"QPSK offline keeps", 4, false, keep, keep, on, keep, on},
        {"DS3", 5, false, off, on, on, off, on},
        {"kind 7", 7, true, keep, keep, on, keep, on},
        {"super encoder online", 13, true, on, on, on, on, on},
        {"super encoder offline", 13, false, off, off, on, off, on},
        {"E1 adapter", 17, true, off, off, on, off, on},
        {"frequency point", 100, false, off, off, off, off, off},
        {"registered frame", 0x90, false, on, on, on, on, on},
        {"type without local files", 117, true, on, on, on, on, off},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SelectionPlan plan = PlanSelection(c.type, "10.0.0.1", c.online);
        EXPECT_EQ(plan.toolbar.factorySetting, c.fs);
        EXPECT_EQ(plan.toolbar.remoteSave, c.rs);
        EXPECT_EQ(plan.toolbar.remoteLoad, c.rl);
        EXPECT_EQ(plan.toolbar.restart, c.restart);
        EXPECT_EQ(plan.toolbar.localSave, c.localFiles);
        EXPECT_EQ(plan.toolbar.localLoad, c.localFiles);
        EXPECT_EQ(plan.undoRedoFromFrame, false);
    }
    // Kind 121 takes undo and redo from its frame, unlike the kinds in the table above.
    EXPECT_TRUE(PlanSelection(121, "10.0.0.1", true).undoRedoFromFrame);
}

// The menu never offers the factory setting the toolbar withholds from the
// kind shown: it would send 47 0B where the toolbar says the unit takes none.
TEST(SelectionPlan, TheMenuOffersNoFactorySettingTheToolbarWithholds)
{
    // Here keep leaves the menu entry untouched, which is how kind 7 stays in step with its
    // toolbar button.
    const std::optional<bool> on = true, off = false, keep;
    struct Case {
        const char* what;
        int type;
        bool online;
        std::optional<bool> menu;
    };
    const Case cases[] = {
        {"E1 adapter", 17, true, off},
        {"super encoder offline", 13, false, off},
        {"DS3", 5, true, off},
        {"encoder", 1, false, on},
        {"kind 7 keeps", 7, true, keep},
        {"transmux keeps", 16, true, keep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PlanSelection(c.type, "10.0.0.1", c.online).menus.factorySetting, c.menu);
    }
}

// Nor the remote save ("Save", "Save As") the toolbar withholds: the menu
// would send 47 09 where the toolbar says the unit takes none.
TEST(SelectionPlan, TheMenuOffersNoRemoteSaveTheToolbarWithholds)
{
    // Save and Save As need separate columns because DS3 splits them: Save is on while Save As is
    // off.
    const std::optional<bool> on = true, off = false, keep;
    struct Case {
        const char* what;
        int type;
        bool online;
        std::optional<bool> save;
        std::optional<bool> saveAs;
    };
    const Case cases[] = {
        {"E1 adapter", 17, true, off, off},
        {"super encoder offline", 13, false, off, off},
        {"encoder", 1, false, on, on},
        {"DS3", 5, true, on, off},
        {"transmux keeps", 16, true, keep, keep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SelectionPlan plan = PlanSelection(c.type, "10.0.0.1", c.online);
        EXPECT_EQ(plan.menus.save, c.save);
        EXPECT_EQ(plan.menus.saveAs, c.saveAs);
    }
}

TEST(SelectionPlan, PagesRowsAndHooks)
{
    LoadDeviceTypeNames();
    using H = PageHook;
    {
        const SelectionPlan plan = PlanSelection(2, "10.0.0.2", true);
        // Stops the test here if there is no entry, since the next line dereferences the pointer.
        ASSERT_TRUE(plan.firstGen);
        EXPECT_EQ(plan.firstGen->page, FirstGenPage::Multiplexer);
        // The hooks are compared as an ordered list, so a change in their sequence fails just as a
        // missing hook does.
        EXPECT_EQ(plan.hooks, (std::vector<H>{H::MuxLayersToLayer1, H::ReadMuxOutputs, H::QueryVersion}));
        EXPECT_EQ(plan.menus.readSaveDataVisible, true);
        EXPECT_EQ(plan.menus.addCommandsEnabled, false);
        EXPECT_EQ(plan.menus.saveAs, false);
        EXPECT_EQ(plan.treeHeight, kTreeHeightShort);
        EXPECT_TRUE(plan.stopWorkers);
        EXPECT_EQ(plan.pageCaption, DeviceTypeName(2));
        EXPECT_EQ(plan.rows[1], "10.0.0.2");
        EXPECT_EQ(plan.row2Caption, "VEK Version");
        EXPECT_EQ(plan.rows[2], "VEK " + VersionText());
        EXPECT_EQ(plan.rows[3], "");
        EXPECT_EQ(plan.rows[4], "");
        // Asks whether a value is present at all. Row 0 is left unset, which differs from rows 3
        // and 4, whose value is an empty string.
        EXPECT_FALSE(plan.rows[0]);
    }
    // Offline, the multiplexer loses both ReadMuxOutputs and QueryVersion. That is decided per
    // kind: kind 9 below still queries the version while offline.
    EXPECT_EQ(PlanSelection(2, "ip", false).hooks, std::vector<H>{H::MuxLayersToLayer1});
    EXPECT_EQ(PlanSelection(4, "ip", false).hooks, (std::vector<H>{H::SetQpskAddress, H::QpskOffline}));
    EXPECT_EQ(PlanSelection(13, "ip", false).hooks,
              (std::vector<H>{H::SetSuperEncoderAddress, H::SuperEncoderOffline}));
    EXPECT_EQ(PlanSelection(9, "ip", false).hooks, (std::vector<H>{H::ResetEnc4in1Page, H::QueryVersion}));
    // The address comes first and the activation last, with the version query between them.
    EXPECT_EQ(PlanSelection(16, "ip", true).hooks,
              (std::vector<H>{H::BuiltinFrameSetAddress, H::QueryVersion, H::BuiltinFrameActivate}));
    {
        const SelectionPlan plan = PlanSelection(1, "ip", true);
        EXPECT_TRUE(plan.showRefreshConfirm);
        EXPECT_FALSE(plan.treeHeight);
        EXPECT_EQ(plan.menus.readSaveDataVisible, false);
    }
    {
        const SelectionPlan plan = PlanSelection(7, "ip", true);
        // Kind 7 has an entry but no page of its own: the plan still names it in row 0, and it
        // does not stop the workers.
        EXPECT_EQ(plan.firstGen->page, FirstGenPage::None);
        EXPECT_EQ(plan.rows[0], "DVB-T Modulator");
        EXPECT_FALSE(plan.stopWorkers);
        EXPECT_FALSE(plan.menus.addCommandsEnabled);
    }
    {
        const SelectionPlan plan = PlanSelection(100, "", false);
        EXPECT_EQ(plan.firstGen->page, FirstGenPage::FreqPoint);
        // Starts at 1 because row 0 is not part of this expectation; the rows after it must be set
        // to an empty string, not left unset.
        for (int row = 1; row < kInfoRowCount; ++row)
            EXPECT_EQ(plan.rows[static_cast<std::size_t>(row)], "") << row;
        EXPECT_EQ(plan.menus.addCommandsEnabled, true);
        EXPECT_EQ(plan.menus.open, false);
        EXPECT_TRUE(plan.hooks.empty());
    }
    {
        const SelectionPlan plan = PlanSelection(0x90, "ip", true);
        // A type shown through a registered frame has no first-generation entry, so code that uses
        // firstGen must check it for null.
        EXPECT_EQ(plan.firstGen, nullptr);
        EXPECT_TRUE(plan.hooks.empty());
        EXPECT_FALSE(plan.menus.open);
    }
    // Kinds 10 and 14 are shown through their frames.
    EXPECT_EQ(FindFirstGenKind(10), nullptr);
    EXPECT_EQ(FindFirstGenKind(14), nullptr);
}
