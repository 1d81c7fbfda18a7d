// Configuration snapshots of the IP multiplexer 0x79 on its emulated unit:
// what enters the undo history and when, undo and redo uploading the right
// file, the ring of names, failures, and the history kept to one unit.
#include "core/AtomicFile.h"
#include "core/ConfigBlob.h"
#include "core/UndoRedo.h"
#include "devices/mux/FourOutMuxTimeout.h"
#include "devices/mux/TfmD79.h"
#include "editors/TfmNIT.h"
#include "editors/PidPass2OutList.h"
#include "frames/TDevMange.h"
#include "frames/TMainInterface.h"
#include "support/HeadEndEmulator.h"
#include "support/RequestsSent.h"
#include "support/SelectionDouble.h"
#include "support/TestWaits.h"
#include "support/emulator/IpMux79Unit.h"
#include "support/qt/DialogScript.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

namespace vek::test {
namespace {

// Keeps the undo codes in the order they arrive, so a test can check both which notice came and
// that no other did. Address rows and reports are dropped.
class D79NoticeDouble : public TMainInterface {
public:
    void SetAddressRow(const QString&) override {}
    void UndoRedoChanged(TfmDev*, int code) override { notices.push_back(code); }
    void AddReport(int, const QString&, int, const QString&) override {}
    std::vector<int> notices;
};

// The undo history is one for the whole process, so it is emptied before and after each test. The
// frame is not activated here, because activation already takes a snapshot; each test chooses the
// moment itself. The knobs are shared with the emulated unit: a test sets faults on them and reads
// the upload count while the unit runs, and they are declared first because the unit is built from
// them.
class D79SnapshotTest : public ::testing::Test {
protected:
    D79SnapshotTest()
    {
        ProcessUndoRedo().Clear();
        SetFourOutMuxTimeout(kAnsweredWaitMs);
        // Enters the unit in the device list; the destructor takes it out again, so the list
        // carries nothing over to the next test.
        GetDevMange().Add(unit.ip(), 0x79);
        frame.SetMainInterface(&main);
        frame.SetSnapshotTimeout(kAnsweredWaitMs);
        frame.LoadCaptions();
        frame.SetD79ItemTimeouts(kAnsweredWaitMs, kAnsweredWaitMs);
    }
    ~D79SnapshotTest() override
    {
        // The frame goes inactive first, while its unit is still listed and still answers.
        frame.SetActive(false);
        GetDevMange().Remove(unit.ip(), 0x79);
        SetFourOutMuxTimeout(savedTimeout);
        ProcessUndoRedo().Clear();
    }

    void activateOnline(HeadEndUnit& on)
    {
        // Makes the activation below a real change even if the frame is still active on another
        // unit. Address and online state are set before it, because activating downloads the
        // snapshot at once and needs both.
        frame.SetActive(false);
        selection.selectUnit(0x79, on.ip(), on.port());
        frame.SetAddress(on.ip(), on.port());
        frame.SetOnline(true);
        frame.SetActive(true);
    }
    // The operator turns ECM insertion on or off: one change written.
    void changeEcm(bool on)
    {
        // The Get has to come before the box is set, as its reply overwrites the box with the
        // unit's state. The Set that follows counts as a change even if the value is the one the
        // unit already has.
        frame.btnCA_PMT_GET->click();
        frame.chkCA_PMT->setChecked(on);
        frame.btnCA_PMT_SET->click();
    }
    static int count(HeadEndUnit& on, const Bytes& prefix) { return int(RequestsSentWith(on, prefix).size()); }
    const TUndoRedo& history() const { return ProcessUndoRedo(); }

    int savedTimeout = FourOutMuxTimeout();
    std::shared_ptr<IpMux79Knobs> knobs = std::make_shared<IpMux79Knobs>();
    HeadEndUnit unit{IpMux79Unit(knobs)};
    SelectionDouble selection;
    DialogScript dialogs;
    D79NoticeDouble main;
    TfmD79 frame{nullptr};
};

// Activation first downloads the unit's configuration and only then reads the page. The first
// entry therefore holds the state before anything the operator does, and the very first request
// must be the start of that download.
TEST_F(D79SnapshotTest, ActivationSnapshotsBeforeReadingAndOffersNoUndoYet)
{
    activateOnline(unit);
    const auto sent = unit.device().received();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front().bytes, (Bytes{0x47, 0xB0, 0x00, 0x00}));
    ASSERT_EQ(history().Paths().size(), 1u);
    std::vector<std::uint8_t> file;
    EXPECT_TRUE(ReadWholeFile(history().Paths()[0], 1 << 20, file));
    EXPECT_FALSE(file.empty());
    EXPECT_EQ(main.notices, (std::vector<int>{kUndoSnapshotPushed}));
    // The single entry is the state the unit is in now. An Undo needs a second one, so that there
    // is an earlier entry to go back to.
    EXPECT_FALSE(frame.CanUndo());
    EXPECT_FALSE(frame.CanRedo());
    // The page was read after the snapshot: the ECM flag as the unit has it.
    EXPECT_FALSE(frame.chkCA_PMT->isChecked());
    EXPECT_TRUE(frame.chkCh[11]->isChecked());
}

// The history holds two entries, the activation with ECM off and the change with ECM on. Undo
// uploads the first and Redo the second; only the cursor moves, and the page is read again after
// each.
TEST_F(D79SnapshotTest, UndoRestoresTheActivationStateAndRedoTheChange)
{
    activateOnline(unit);
    changeEcm(true);
    ASSERT_EQ(history().Paths().size(), 2u);
    EXPECT_TRUE(frame.CanUndo());
    EXPECT_FALSE(frame.CanRedo());

    frame.Undo();
    EXPECT_EQ(knobs->uploads, 1);
    EXPECT_FALSE(frame.chkCA_PMT->isChecked());  // re-read from the restored unit
    EXPECT_FALSE(frame.CanUndo());
    EXPECT_TRUE(frame.CanRedo());
    EXPECT_EQ(main.notices.back(), kUndoSnapshotUndone);

    frame.Redo();
    EXPECT_EQ(knobs->uploads, 2);
    EXPECT_TRUE(frame.chkCA_PMT->isChecked());
    EXPECT_TRUE(frame.CanUndo());
    EXPECT_FALSE(frame.CanRedo());
    EXPECT_EQ(main.notices.back(), kUndoSnapshotRedone);
    // Neither took a snapshot.
    EXPECT_EQ(history().Paths().size(), 2u);
    EXPECT_TRUE(dialogs.messages().empty());
}

// Runs through the page's ways to write to the unit. PID pass sends one request per input and a
// route goes out in two datagrams, yet each is one change and must give one entry, or an Undo
// would stop halfway.
TEST_F(D79SnapshotTest, EveryChangeWrittenThroughThePageTakesOneSnapshot)
{
    activateOnline(unit);
    frame.fmNIT1->cbReplaceNitTable->click();
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const std::vector<Case> cases = {
        {"ECM", [&] { changeEcm(true); }},
        {"network ID A",
         [&] {
             frame.networkId[0].get->click();
             frame.networkId[0].set->click();
         }},
        {"EIT", [&] { frame.btnMulSet->click(); }},
        {"bitrate A", [&] { frame.output[0].btnSet_Output_stream->click(); }},
        {"PID mapping",
         [&] {
             frame.btnPidMappingGet->click();
             frame.btnPidMappingSet->click();
         }},
        {"IP outputs", [&] { frame.btnSet->click(); }},
        {"PID pass", [&] { frame.fmPidPass->btnSetTransparentTransmitTable->click(); }},
        {"route",
         [&] {
             QTreeWidgetItem* ch1 = frame.tvInputProgram->topLevelItem(0)->child(0);
             frame.tvInputProgram->setCurrentItem(ch1);
             frame.btnRefreshInput->click();
             frame.tvInputProgram->setCurrentItem(ch1->child(2));
             frame.btnSelectChaPrg->click();
         }},
        {"NIT", [&] { frame.fmNIT1->btnSend->click(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // With an empty history and no notices, the one entry and the one notice below can only
        // come from this case.
        ProcessUndoRedo().Clear();
        main.notices.clear();
        c.change();
        EXPECT_EQ(history().Paths().size(), 1u);
        EXPECT_EQ(main.notices, (std::vector<int>{kUndoSnapshotPushed}));
    }
    EXPECT_TRUE(dialogs.messages().empty());
}

// The history holds ten entries: the activation and nine changes fill it. The eleventh drops the
// oldest and reuses its file name, so the number of files stays bounded.
TEST_F(D79SnapshotTest, TheEleventhSnapshotTakesTheDroppedEntrysNameAndKeepsTheOthers)
{
    activateOnline(unit);
    for (int k = 0; k < 9; ++k)
        changeEcm(k % 2 == 0);
    ASSERT_EQ(history().Paths().size(), 10u);
    const std::string oldest = history().Paths().front();
    // ECM is already on here, as the loop's last round, k = 8, turned it on. Writing the same
    // value again still takes a snapshot.
    changeEcm(true);
    ASSERT_EQ(history().Paths().size(), 10u);
    EXPECT_EQ(history().Paths().back(), oldest);
    const std::set<std::string> distinct(history().Paths().begin(), history().Paths().end());
    // A name used twice would mean two entries sharing one file, and the older one would restore
    // the wrong state.
    EXPECT_EQ(distinct.size(), 10u);
}

// Five entries less two Undos leave three up to the cursor. The new snapshot replaces the two
// undone ones, so it may take over one of their names but none of the three still kept.
TEST_F(D79SnapshotTest, ANewSnapshotAfterUndoNeverOverwritesAKeptEntrysFile)
{
    activateOnline(unit);
    for (int k = 0; k < 4; ++k)
        changeEcm(k % 2 == 0);
    frame.Undo();
    frame.Undo();
    // Cursor() counts the entries up to and including the present state, so this range is what
    // Undo can still reach. It is copied before the next change alters the history.
    const std::vector<std::string> kept(history().Paths().begin(),
                                        history().Paths().begin() + long(history().Cursor()));
    changeEcm(false);
    for (const std::string& path : kept)
        EXPECT_NE(history().Paths().back(), path);
}

TEST_F(D79SnapshotTest, AFailedDownloadEntersNothing)
{
    activateOnline(unit);
    main.notices.clear();
    knobs->refuseDownloads = true;
    // A refused download costs the whole wait, so it is cut to 50 ms.
    frame.SetSnapshotTimeout(50);
    changeEcm(true);
    // Nothing of the failed snapshot is kept; the base before the change is
    // cut off too, so no later Undo can take this change back unseen.
    EXPECT_TRUE(history().Paths().empty());
    EXPECT_FALSE(frame.CanUndo());
    // The code is the one for a pushed snapshot although none was kept: it also tells the main
    // window that the history was cut.
    EXPECT_EQ(main.notices, (std::vector<int>{kUndoSnapshotPushed}));
    EXPECT_TRUE(dialogs.messages().empty()) << "no Undo or Redo was on offer";
}

// Change A is recorded and change B is not. If the old entries stayed, the next Undo would upload
// the state before A and take back both changes at once. The history is cut instead, and because
// an Undo was on offer, the operator is told.
TEST_F(D79SnapshotTest, AChangeWithoutSnapshotCutsTheHistoryAndNoUndoSpansTwoChanges)
{
    activateOnline(unit);
    changeEcm(true);  // change A, recorded
    ASSERT_TRUE(frame.CanUndo());
    knobs->refuseDownloads = true;
    frame.SetSnapshotTimeout(50);
    frame.btnMulGet->click();
    // Box 1 was on, so this changes an item other than A's. The end of the test can then tell
    // whether B survived the Undo.
    frame.chkCh[0]->setChecked(false);
    frame.btnMulSet->click();  // change B, not recorded
    EXPECT_FALSE(frame.CanUndo());
    EXPECT_FALSE(frame.CanRedo());
    EXPECT_EQ(main.notices.back(), kUndoSnapshotPushed);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    frame.Undo();
    EXPECT_EQ(count(unit, {0x47, 0xB1}), 0) << "the snapshot before A would take back A and B";

    // Told once: a second change without snapshot cuts nothing more.
    changeEcm(false);
    EXPECT_EQ(dialogs.messages().size(), 1u);

    // Snapshots work again: the next change starts a new history from its own state.
    knobs->refuseDownloads = false;
    frame.SetSnapshotTimeout(kAnsweredWaitMs);
    // This is the first entry after the cut, so there is nothing to go back to yet. The next
    // change adds the second, and Undo then uploads this one: ECM on and box 1 still off.
    changeEcm(true);
    EXPECT_FALSE(frame.CanUndo());
    changeEcm(false);
    frame.Undo();
    // The count is 1 in all, which also shows that the Undo after the cut uploaded nothing.
    EXPECT_EQ(knobs->uploads, 1);
    EXPECT_TRUE(frame.chkCA_PMT->isChecked()) << "one step back: the state after the change before";
    EXPECT_FALSE(frame.chkCh[0]->isChecked()) << "change B stays";
}

// Each entry has to know its own file's contents: a file that differs from what was saved is
// refused before the first upload request, and the cursor stays where it was.
TEST_F(D79SnapshotTest, ASnapshotFileChangedBehindTheHistoryIsNotUploaded)
{
    activateOnline(unit);
    changeEcm(true);
    changeEcm(false);
    // There are three entries and the cursor is at 3, so the next Undo would upload the second,
    // index 1.
    const std::string target = history().Paths()[1];
    std::vector<std::uint8_t> good;
    std::vector<std::uint8_t> first;
    ASSERT_TRUE(ReadWholeFile(target, 1 << 20, good));
    ASSERT_TRUE(ReadWholeFile(history().Paths()[0], 1 << 20, first));
    // If both files were equal, the third case below would change nothing and its Undo would
    // rightly go through.
    ASSERT_NE(first, good);
    struct Case {
        const char* what;
        std::function<Bytes(const Bytes&)> change;
    };
    // The first case changes the size. The second flips one bit and keeps the size. The third is a
    // complete snapshot of the same unit from another moment, so being well formed is not enough
    // to pass.
    const std::vector<Case> cases = {
        {"cut short", [](const Bytes& b) { return Bytes(b.begin(), b.end() - 1); }},
        {"one byte changed", [](Bytes b) { b[b.size() / 2] ^= 0x01; return b; }},
        {"another snapshot's bytes", [&](const Bytes&) { return first; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes changed = c.change(good);
        ASSERT_TRUE(WriteFileReplacing(target, changed.data(), changed.size()));
        const std::size_t told = dialogs.messages().size();
        frame.Undo();
        EXPECT_EQ(count(unit, {0x47, 0xB1}), 0);
        EXPECT_EQ(history().Cursor(), 3u);
        EXPECT_EQ(dialogs.messages().size(), told + 1);
    }
    // With the right bytes back the same Undo works, so the refused attempts left the entry in the
    // history.
    ASSERT_TRUE(WriteFileReplacing(target, good.data(), good.size()));
    frame.Undo();
    EXPECT_EQ(knobs->uploads, 1);
}

// The guard for Undo and Redo: whatever the unit does wrong with the
// snapshot after a change or with the upload of a restore, the unit ends in
// the state before or after one step, never two steps away.
TEST_F(D79SnapshotTest, NoUndoOrRedoChangesMoreThanOneStepWhateverTheUnitDoes)
{
    using F = Mux79TransferFault;
    // The number is the index of the reply the fault hits, counted from 0: for a snapshot 0 is the
    // start, 1 the block and 2 the end marker.
    struct Case {
        const char* what;
        bool onRestore;  // the fault hits the upload of Undo and Redo, else the snapshot of the last change
        F fault;
        int at;
    };
    // Replies of a snapshot: start, block 0, end marker; of a restore: start, the answer to block 0.
    const Case cases[] = {
        {"snapshot, no fault", false, F::None, 0},
        {"snapshot, start reply dropped", false, F::Drop, 0},
        {"snapshot, block dropped", false, F::Drop, 1},
        {"snapshot, end marker dropped", false, F::Drop, 2},
        {"snapshot, start reply twice", false, F::Twice, 0},
        {"snapshot, block twice", false, F::Twice, 1},
        {"snapshot, block late", false, F::Late, 1},
        {"restore, start reply dropped", true, F::Drop, 0},
        {"restore, answer to the last block dropped", true, F::Drop, 1},
        {"restore, start reply late", true, F::Late, 0},
        {"restore, last block asked again", true, F::AskAgain, 1},
    };
    // Downloads the configuration straight from the unit, past the frame, so the checks compare
    // what the unit really holds and not what the page shows.
    const auto held = [](HeadEndUnit& on) {
        std::vector<std::uint8_t> blob;
        EXPECT_TRUE(FetchConfigBlob(on.ip(), on.port(), blob, kAnsweredWaitMs));
        return blob;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto k = std::make_shared<IpMux79Knobs>();
        // Longer than the snapshot timeout of 1000 set below, so a late reply arrives after the
        // frame has stopped waiting for it.
        k->lateMs = 1500;
        HeadEndUnit on{IpMux79Unit(k)};
        GetDevMange().Add(on.ip(), 0x79);
        frame.SetSnapshotTimeout(1000);
        activateOnline(on);
        const auto before = held(on);
        changeEcm(true);
        const auto first = held(on);
        // The fault is set only now, after the first change has its snapshot, so the history is
        // sound up to that point.
        k->faultAt = c.at;
        (c.onRestore ? k->uploadFault : k->downloadFault) = c.fault;
        // The second change is to another item than the first, so each of the two leaves its own
        // mark in the configuration.
        frame.btnMulGet->click();
        frame.chkCh[0]->setChecked(false);
        frame.btnMulSet->click();
        const auto second = held(on);
        // The states have to differ, or a jump of two steps back to the activation state could not
        // be told from a jump of one.
        ASSERT_NE(first, second);
        ASSERT_NE(before, first);

        frame.Undo();
        const auto undone = held(on);
        EXPECT_TRUE(undone == second || undone == first) << "Undo takes back the last change, or nothing";
        // Set anew, so the upload of Redo meets the fault as well as that of Undo.
        if (c.onRestore)
            k->uploadFault = c.fault;
        frame.Redo();
        const auto redone = held(on);
        EXPECT_TRUE(redone == undone || (undone == first && redone == second)) << "Redo brings back that change, or nothing";
        // Doing nothing would pass the checks above every time. With no fault, or with a block
        // merely asked for again, the Undo must therefore really arrive at the state before.
        if (c.fault == F::None || c.fault == F::AskAgain) {
            EXPECT_EQ(undone, first);
        }
        // The frame outlives this round's unit, so it is closed before the unit is destroyed.
        frame.SetActive(false);
        GetDevMange().Remove(on.ip(), 0x79);
    }
}

// Loading a file replaces the whole configuration. With its snapshot taken, one Undo returns to
// the state just before the load. Without it, the history is cut, since an Undo would otherwise
// also take back the change made before the load.
TEST_F(D79SnapshotTest, ALocalLoadIsOneStepOfTheHistoryOrCutsItAndSays)
{
    const struct {
        const char* what;
        bool snapshotFails;
    } cases[] = {{"its snapshot taken", false}, {"its snapshot failing", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto k = std::make_shared<IpMux79Knobs>();
        HeadEndUnit on{IpMux79Unit(k)};
        GetDevMange().Add(on.ip(), 0x79);
        frame.SetConfigFileTimeout(kAnsweredWaitMs);
        frame.SetSnapshotTimeout(kAnsweredWaitMs);
        activateOnline(on);
        // The file: the unit as activated, ECM off and EIT of input 1 on.
        std::vector<std::uint8_t> file;
        ASSERT_TRUE(FetchConfigBlob(on.ip(), on.port(), file, kAnsweredWaitMs));
        const std::string path = ::testing::TempDir() + "d79-local-load.cfg";
        ASSERT_TRUE(WriteFileReplacing(path, file.data(), file.size()));
        // Box 1 goes off and ECM on, both the opposite of the file. The load turns both back, so
        // the page shows afterwards whether the load or the state before it is in force.
        frame.btnMulGet->click();
        frame.chkCh[0]->setChecked(false);
        frame.btnMulSet->click();
        changeEcm(true);  // the change just before the load
        ASSERT_TRUE(frame.CanUndo());
        const std::size_t told = dialogs.messages().size();

        k->refuseDownloads = c.snapshotFails;
        if (c.snapshotFails)
            frame.SetSnapshotTimeout(50);
        // The load counts as done in both cases: the configuration reached the unit, and only the
        // snapshot after it may have failed.
        EXPECT_EQ(frame.LoadConfigFile(QString::fromStdString(path)), ConfigFileResult::Done);
        // Downloads work again before the Undo, so an Undo that does nothing is due to the cut and
        // not to the refusal.
        k->refuseDownloads = false;
        frame.Undo();
        if (c.snapshotFails) {
            EXPECT_EQ(k->uploads, 1) << "the load only: no Undo spans it";
            EXPECT_FALSE(frame.CanUndo());
            EXPECT_EQ(dialogs.messages().size(), told + 1) << "the history cut is told";
        } else {
            // One upload is the load itself, the other the Undo.
            EXPECT_EQ(k->uploads, 2);
            EXPECT_TRUE(frame.chkCA_PMT->isChecked()) << "Undo takes back the load, not the change before it";
            EXPECT_FALSE(frame.chkCh[0]->isChecked());
            EXPECT_EQ(dialogs.messages().size(), told);
        }
        std::remove(path.c_str());
        frame.SetActive(false);
        GetDevMange().Remove(on.ip(), 0x79);
    }
}

// The frame stays active but is offline, and its unit is no longer in the device list. The write
// still goes out, while the download that would record it does not.
TEST_F(D79SnapshotTest, AnOfflineSetTakesNoSnapshot)
{
    activateOnline(unit);
    main.notices.clear();
    frame.SetOnline(false);
    GetDevMange().Remove(unit.ip(), 0x79);
    unit.device().clearReceived();
    changeEcm(true);
    EXPECT_EQ(count(unit, {0x47, 0x79, 0x02, 0x16}), 1);  // the change itself went out
    EXPECT_EQ(count(unit, {0x47, 0xB0}), 0);
    // The unit may have taken the change: the history before it is cut.
    EXPECT_TRUE(history().Paths().empty());
    // One notice only, for the cut; the one from the activation was cleared above.
    EXPECT_EQ(main.notices, (std::vector<int>{kUndoSnapshotPushed}));
    frame.Undo();
    EXPECT_EQ(count(unit, {0x47, 0xB1}), 0);
}

// The history is shared by all units, so activating another one has to empty it. Otherwise Undo
// would upload the first unit's configuration to the second.
TEST_F(D79SnapshotTest, AnotherUnitStartsItsOwnHistory)
{
    activateOnline(unit);
    changeEcm(true);
    ASSERT_TRUE(frame.CanUndo());

    HeadEndUnit other(IpMux79Unit());
    GetDevMange().Add(other.ip(), 0x79);
    activateOnline(other);
    EXPECT_EQ(history().Paths().size(), 1u);  // the other unit's activation snapshot only
    EXPECT_FALSE(frame.CanUndo());
    frame.Undo();
    EXPECT_EQ(count(other, {0x47, 0xB1}), 0);
    // The second unit is local to this test and is gone before the fixture's destructor runs, so
    // the frame is closed while it still exists.
    frame.SetActive(false);
}

// The file is deleted while its entry stays in the history. Undo has to read it before it contacts
// the unit: no upload starts, the cursor stays at 2 and one message appears.
TEST_F(D79SnapshotTest, AnUnreadableSnapshotKeepsTheCursorAndIsTold)
{
    activateOnline(unit);
    changeEcm(true);
    std::remove(history().Paths().front().c_str());
    frame.Undo();
    EXPECT_EQ(history().Cursor(), 2u);
    EXPECT_EQ(knobs->uploads, 0);
    EXPECT_EQ(count(unit, {0x47, 0xB1}), 0);
    EXPECT_EQ(dialogs.messages().size(), 1u);
}

}  // namespace
}  // namespace vek::test
