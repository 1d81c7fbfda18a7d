// The main window's device tree commands, device selection and toolbar
// commands, driven through its own actions with scripted dialogs and units on
// loopback.
#include "MainWindowFixture.h"

#include "core/DeviceTypeNames.h"
#include "core/MessageCatalog.h"
#include "frames/DevFrameTable.h"
#include "frames/TDevInfos.h"

#include "shell/settings/SettingsBlock.h"
#include "shell/tree/DevTreeFile.h"
#include "support/TestWaits.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include <atomic>
#include <cstring>
#include <map>
#include <thread>

using namespace vek;
using namespace vek::test;

namespace {

// Each test opens a main window with create(), fills its device tree through the add dialogs or
// straight through Tree(), and then fires toolbar actions or clicks so that the window's own
// handlers run. An answer to a dialog is queued before the action that opens it, because trigger()
// has run the handler, dialog included, by the time it returns. Outcomes are read from the tree
// model, the tree widget, the info rows, the page control and the bytes that FakeDevice units
// received. SelectNode() moves the selection without refreshing the rows, so tests about pages and
// rows use click(). Two tests create a second window over the same directory to play the next
// start.
class MainWindowDevices : public MainWindowFixture {};

}  // namespace

TEST_F(MainWindowDevices, TreeEditsGoThroughTheDialogs)
{
    create();
    // Nothing selected: "Add Equipment" does not even ask.
    w->SpeedButton6->trigger();
    // An empty title list proves that the handler returned before opening a dialog. No answer was
    // queued for this trigger either, so the action has to stop on the missing selection by
    // itself.
    EXPECT_TRUE(dialogs.modalTitles().empty());

    const DevNodeId head = addFreqPoint("Head end", w->SpeedButton1);
    const DevNodeId backup = addFreqPoint("Backup", w->muiAddMainFreqPoint);
    ASSERT_NE(backup, kNoDevNode);
    EXPECT_EQ(iconOf(head), image(kImageFreqPoint));

    w->SelectNode(head);
    const DevNodeId comm = addUnit(kCommType, "Comm", "10.0.0.1");
    ASSERT_NE(comm, kNoDevNode);
    const auto unit = w->Tree().node(comm);
    EXPECT_EQ(unit->parent, head);
    // No port was passed to addUnit(), so 2007 is what the dialog gives this type. The encoder of
    // type 1 further down gets 1000 the same way, which shows that the default port follows the
    // chosen type.
    EXPECT_EQ(unit->record, DevNodeRecord::Unit(kCommType, "Comm", "10.0.0.1", 2007));
    EXPECT_EQ(iconOf(comm), image(kImageOffline));
    EXPECT_EQ(info(TForm1::kRowType), Q(DeviceTypeName(kCommType)));
    EXPECT_EQ(info(TForm1::kRowAddress), "10.0.0.1");
    EXPECT_EQ(info(TForm1::kRowVersion), Q(VersionText()));

    // The type that is never added is refused, and the operator is told.
    answerNewUnit(6, "Adaptor", "10.0.0.6");
    // newNode() runs the action and yields the node that it added. kNoDevNode therefore means the
    // dialog was confirmed but the tree did not grow.
    EXPECT_EQ(newNode([this] { w->SpeedButton6->trigger(); }), kNoDevNode);
    EXPECT_EQ(dialogs.messageTexts(), QStringList{Q(Msg(MsgId::EquipmentTypeNotInTree))});

    // On a unit, the new unit becomes its last child.
    w->SelectNode(comm);
    const DevNodeId encoder = addUnit(1, "Encoder", "10.0.0.2");
    ASSERT_NE(encoder, kNoDevNode);
    EXPECT_EQ(w->Tree().node(encoder)->parent, comm);
    EXPECT_EQ(w->Tree().node(encoder)->record.port, 1000);
    // The listing indents Encoder by the same two spaces as Comm although it is one level deeper.
    // This line therefore checks only the order, and the parent check above is what proves the
    // nesting.
    EXPECT_EQ(treeTexts(), (QStringList{"Head end", "  Comm", "  Encoder", "Backup"}));
    EXPECT_TRUE(w->ItemOfNode(head)->isExpanded());

    // Renaming a frequency point starts from its name and empties the edit afterwards.
    w->SelectNode(backup);
    // The callback plays the operator while the dialog is open: it sees the prefilled fields,
    // changes them, presses the button and hands back the result. The static_cast is unchecked, so
    // it relies on SpeedButton11 opening TAboutBox when a frequency point is selected. For a unit
    // the same action opens TAboutBox2.
    dialogs.answerModal([](QDialog& d) {
        auto& box = static_cast<TAboutBox&>(d);
        EXPECT_EQ(box.edtFreqPoint->text(), "Backup");
        box.edtFreqPoint->setText("Reserve");
        box.BitBtn1->click();
        return d.result();
    });
    w->SpeedButton11->trigger();
    EXPECT_EQ(w->Tree().node(backup)->record.name, "Reserve");
    EXPECT_EQ(w->ItemOfNode(backup)->text(0), "Reserve");
    EXPECT_TRUE(forms.AboutBox->edtFreqPoint->text().isEmpty());
    // Six dialogs in order: two points added, then Comm, the refused Adaptor and Encoder, then the
    // rename, which reuses the title for adding a point. The first trigger of SpeedButton6 adds no
    // entry.
    EXPECT_EQ(dialogs.modalTitles(),
              (QStringList{"Add Freq Point", "Add Freq Point", "Add Equipment", "Add Equipment", "Add Equipment",
                           "Add Freq Point"}));

    // Once shown, the window names the frequency-point dialog after its own
    // command. (Its monitor then starts: no unit here is on loopback.)
    w->Tree().clear();
    w->show();
    // Before the window was shown this dialog was titled "Add Freq Point", as the list above
    // records. Showing the window replaces both the title and the label, so the order of these
    // checks matters.
    EXPECT_EQ(forms.AboutBox->windowTitle(), "AddFreqPoint");
    EXPECT_EQ(forms.AboutBox->Label1->text(), "FreqPointName");
}

// After each edit the file on disk is compared with an encoding of the live tree. The window stays
// open throughout, so a save that happens only at close cannot make these checks pass.
TEST_F(MainWindowDevices, EveryTreeEditReachesTheFileAtOnce)
{
    create();
    const QString path = dir.filePath("InfoTree.bin");
    // What a kill right now would leave on disk.
    const auto fileMatchesTree = [&] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray bytes = file.readAll();
        const std::vector<std::uint8_t> expected = EncodeDevTree(w->Tree());
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end()) == expected;
    };
    // Opening the window on an empty directory writes nothing. The first match below is therefore
    // owed to the first edit and not to the start.
    EXPECT_FALSE(QFileInfo::exists(path));

    const DevNodeId head = addFreqPoint("Head end", w->SpeedButton1);
    EXPECT_TRUE(fileMatchesTree()) << "frequency point added";
    w->SelectNode(head);
    const DevNodeId comm = addUnit(kCommType, "Comm", "10.0.0.1", "2100");
    EXPECT_TRUE(fileMatchesTree()) << "unit added";
    w->SelectNode(comm);
    addUnit(1, "Encoder", "10.0.0.2");
    EXPECT_TRUE(fileMatchesTree()) << "unit added below a unit";

    w->SelectNode(head);
    dialogs.answerModal([](QDialog& d) {
        auto& box = static_cast<TAboutBox&>(d);
        box.edtFreqPoint->setText("North");
        box.BitBtn1->click();
        return d.result();
    });
    w->SpeedButton11->trigger();
    EXPECT_EQ(w->Tree().node(head)->record.name, "North");
    EXPECT_TRUE(fileMatchesTree()) << "frequency point renamed";

    w->SelectNode(comm);
    dialogs.answerModal([](QDialog& d) {
        auto& box = static_cast<TAboutBox2&>(d);
        box.edtPort->setText("2200");
        box.btnOk->click();
        return d.result();
    });
    w->SpeedButton11->trigger();
    EXPECT_EQ(w->Tree().node(comm)->record.port, 2200);
    EXPECT_TRUE(fileMatchesTree()) << "unit edited";

    w->SelectNode(comm);
    dialogs.answer(QMessageBox::Ok);
    w->SpeedButton2->trigger();
    // Only Comm is looked up here. Encoder was added below it, so the byte comparison that follows
    // is what shows that the file lost the whole branch and kept the point.
    EXPECT_FALSE(w->Tree().contains(comm));
    EXPECT_TRUE(fileMatchesTree()) << "unit deleted with its subtree";
}

TEST_F(MainWindowDevices, AnUnreadableTreeFileIsKeptAsideAndNeverWrittenOver)
{
    const QString treePath = dir.filePath("InfoTree.bin");
    DeviceTreeModel before;
    before.addUnit(before.addFreqPoint("Site"), 1, "Enc", "10.0.0.9", 1000);
    std::vector<std::uint8_t> damaged = EncodeDevTree(before);
    // XOR with 1 flips the lowest bit, so the byte is sure to change whatever value it had, while
    // the file keeps its length.
    damaged[3] ^= 0x01;  // one byte of the header
    WriteAll(treePath, damaged);
    // An old device list: the only other copy of the installation.
    SettingsBlock settings = SettingsBlockForClose("Site", "");
    // The block describes the same installation as the damaged tree, Site and Enc, with one
    // address for the unit. It is a readable second source, so the empty tree expected below also
    // shows that the window does not fill itself from this list after a failed read.
    settings.count = 2;
    settings.kinds = {100, 1};
    std::memcpy(settings.ipArea.data(), "10.0.0.9\x01", 9);
    // Each text ends with a 0x01 byte: 4 + 1 + 3 + 1 gives the 9 bytes copied. The literal is
    // split after \x01 because a hex escape takes every hex digit that follows, and the E of Enc
    // is one.
    std::memcpy(settings.nameArea.data(), "Site\x01" "Enc\x01", 9);
    const auto image = settings.encode();
    const std::vector<std::uint8_t> settingsFile(image.begin(), image.end());
    WriteAll(dir.filePath("Info.bin"), settingsFile);

    create();
    // The end of the kept file's name is not fixed, so it is found by pattern. Exactly one match
    // is required, as the message and the later byte comparisons use that name.
    const QStringList aside = QDir(dir.path()).entryList({"InfoTree.bin.unreadable-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    const QString asidePath = dir.filePath(aside[0]);
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList{"The device tree file " + treePath + " could not be read whole. It was kept unchanged as " +
                          asidePath + "; the device tree holds only what could be read from it."});
    EXPECT_TRUE(w->Tree().empty());
    EXPECT_EQ(ReadAll(asidePath), damaged);
    EXPECT_FALSE(QFileInfo::exists(treePath));

    // The first edit and the close write a new tree file beside the one kept.
    addFreqPoint("New", w->SpeedButton1);
    // The tree path was free after the damaged file had been moved aside, so this edit creates a
    // new file there. The kept copy is compared again after the close, because closing saves too.
    EXPECT_EQ(ReadAll(treePath), EncodeDevTree(w->Tree()));
    w->close();
    EXPECT_EQ(ReadAll(asidePath), damaged);
    EXPECT_EQ(ReadAll(dir.filePath("Info.bin")), settingsFile) << "the old device list is kept";

    LoadDevTypeList();
    // This window plays the next start over the same directory. It has to read the new file
    // without complaint, so the message count stays at the one report from the first start.
    create();
    EXPECT_EQ(treeTexts(), QStringList{"New"});
    EXPECT_EQ(dialogs.messageTexts().size(), 1) << "a tree file read whole is not reported";
}

TEST_F(MainWindowDevices, AnUnchangedLongNameIsKeptWhole)
{
    create();
    // The name goes straight into the model, so the dialog's edit has no chance to shorten it
    // first. Pressing the button without touching the edit must then give back all 29 characters
    // and not what the edit would hold.
    const std::string longName(29, 'n');
    const DevNodeId point = w->Tree().addFreqPoint(longName);
    w->SelectNode(point);
    dialogs.answerModal([](QDialog& d) {
        static_cast<TAboutBox&>(d).BitBtn1->click();
        return d.result();
    });
    w->SpeedButton11->trigger();
    EXPECT_EQ(w->Tree().node(point)->record.name, longName);

    // A new name is bounded by the edit again.
    dialogs.answerModal([](QDialog& d) {
        auto& box = static_cast<TAboutBox&>(d);
        box.edtFreqPoint->clear();
        // insert() adds at the cursor to whatever the edit holds, hence the clear() before it. Of
        // the 40 characters offered, kMaxNameChars remain, so a name that was really changed does
        // obey the limit.
        box.edtFreqPoint->insert(QString(40, 'x'));
        box.BitBtn1->click();
        return d.result();
    });
    w->SpeedButton11->trigger();
    EXPECT_EQ(w->Tree().node(point)->record.name, std::string(TAboutBox::kMaxNameChars, 'x'));
}

TEST_F(MainWindowDevices, DeletingSelectsTheNextSiblingElseThePreviousOne)
{
    create();
    // The names are keys into the ids map that is rebuilt for each case. A null selected name
    // becomes kNoDevNode: when a point loses its only unit, the selection does not climb to the
    // point.
    struct Case {
        const char* what;
        const char* deleted;
        const char* selected;  // nullptr: nothing
    };
    const Case cases[] = {
        {"a middle unit", "B", "C"},
        {"the last unit", "C", "B"},
        {"the only unit of a point", "D", nullptr},
        {"a point with its units", "P1", "P2"},
        {"the last point", "P2", "P1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceTreeModel& tree = w->Tree();
        // Each case starts from the same tree, P1 with A, B and C followed by P2 with D, so a
        // deletion in one case cannot change the siblings seen by the next. The ids are new each
        // time and have to be taken from the map again.
        tree.clear();
        std::map<std::string, DevNodeId> ids;
        ids["P1"] = tree.addFreqPoint("P1");
        for (const char* name : {"A", "B", "C"})
            ids[name] = tree.addUnit(ids["P1"], kCommType, name, std::string("10.0.0.") + name, 2007).id;
        ids["P2"] = tree.addFreqPoint("P2");
        ids["D"] = tree.addUnit(ids["P2"], kCommType, "D", "10.0.0.D", 2008).id;
        w->SelectNode(ids[c.deleted]);

        // Cancel comes first and must leave the node in place. The node is not selected again
        // before the second trigger, so the OK pass also shows that a cancelled question keeps the
        // selection.
        dialogs.answer(QMessageBox::Cancel);
        w->SpeedButton2->trigger();
        EXPECT_TRUE(tree.contains(ids[c.deleted]));

        dialogs.answer(QMessageBox::Ok);
        w->SpeedButton2->trigger();
        EXPECT_FALSE(tree.contains(ids[c.deleted]));
        EXPECT_EQ(w->ItemOfNode(ids[c.deleted]), nullptr);
        const DevNodeId expected = c.selected ? ids[c.selected] : kNoDevNode;
        EXPECT_EQ(tree.selected(), expected);
        EXPECT_EQ(w->NodeOfItem(w->TreeView1->currentItem()), expected);
        // Everything that asks for the selected unit is told about the sibling.
        const auto node = tree.node(expected);
        const bool unit = node && !node->record.isFreqPoint();
        EXPECT_EQ(GetDevIp(MainSelection()), unit ? node->record.ip : "");
        EXPECT_EQ(GetCurDevPort(), unit ? node->record.port : -1);
        EXPECT_EQ(GetSelectedKind(MainSelection()), node ? node->record.kind : -1);
    }
    const auto& asked = dialogs.messages();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked[0].title, "Delete");
    EXPECT_EQ(asked[0].text, "Are you sure?");
    EXPECT_EQ(asked[0].buttons, QMessageBox::Ok | QMessageBox::Cancel);
}

TEST_F(MainWindowDevices, TheUnitSelectedAfterADeletionIsAskedWithTheMonitorGateOpen)
{
    create();
    FakeDevice dev;
    // The value -1 means that the unit was never asked, 0 that the gate was open during the
    // request, and 1 that it was held. Starting at -1 keeps a missing request from passing as an
    // open gate. It is atomic because the device's handler writes it while the window is waiting
    // for the answer.
    std::atomic<int> gateHeld{-1};
    dev.onPrefix(B({0x47, 0x97}), [&](const Bytes&) {
        // The monitor enters this gate after each unit; it must not wait for our request.
        const bool open = w->DeleteGate().try_lock();
        if (open)
            w->DeleteGate().unlock();
        gateHeld = open ? 0 : 1;
        FakeDevice::Reply version;
        version.bytes = B({0x47, 0x97, 0x12, 0x01, 0x05, 0x01, 0x02, 0x00, 0x00});
        return std::vector<FakeDevice::Reply>{version};
    });
    const DevNodeId point = w->Tree().addFreqPoint("P");
    const DevNodeId doomed = w->Tree().addUnit(point, kCommType, "gone", "10.0.0.9", 2007).id;
    // The unit is added right after the doomed one, so it is the next sibling that the deletion
    // selects. It is online because an offline unit is not asked for its version, and then the
    // handler would never run.
    const DevNodeId next = unitOn(dev, kProbeType, point, true);
    w->SelectNode(doomed);

    dialogs.answer(QMessageBox::Ok);
    w->SpeedButton2->trigger();
    EXPECT_EQ(w->Tree().selected(), next);
    EXPECT_EQ(gateHeld.load(), 0) << "asked: " << (gateHeld.load() >= 0);
}

TEST_F(MainWindowDevices, AFrameWithManyControlsBuildsThemWhenItsUnitIsFirstSelected)
{
    constexpr int kIpqam = 0x90;  // its page is made with the window
    create();
    TfmDev* frame = FindDevFrame(kIpqam);
    ASSERT_NE(frame, nullptr);
    // The frame object already exists and can be found by type, but its controls do not. Code that
    // reaches a frame through FindDevFrame() cannot count on its child widgets until the unit has
    // been selected once.
    EXPECT_FALSE(frame->ContentBuilt());
    EXPECT_FALSE(FindDevFrame(0x63)->ContentBuilt()) << "the plain pages wait as well";

    FakeDevice dev;
    // Its port groups ask for the mode word on activation: no mode.
    dev.onPrefix(B({0x47, 0x0F}), FakeDevice::EchoHead(2, Bytes(28, 0)));
    const DevNodeId point = w->Tree().addFreqPoint("P");
    // The last argument makes the unit offline. The content has to be built all the same, so
    // building depends on the selection and not on whether the unit is reachable.
    click(unitOn(dev, kIpqam, point, false));
    EXPECT_TRUE(frame->ContentBuilt());
    EXPECT_NE(frame->findChild<QWidget*>("fmD90Param1"), nullptr);
    EXPECT_EQ(w->PageControl1->ActivePage(), frame->parentWidget());
}

TEST_F(MainWindowDevices, AWidePageScrollsAndTheTreeKeepsItsWidth)
{
    constexpr int kTwoOutputMux = 0x60;  // its page is wider than the window
    create();
    w->show();
    QCoreApplication::processEvents();
    const int treeWidth = w->TreeView1->width();
    // Widths are meaningful only after the events above have let the layout run. This lower bound
    // keeps the later equality from comparing two widths of a tree that was never laid out.
    ASSERT_GT(treeWidth, 100);

    FakeDevice dev;
    const DevNodeId point = w->Tree().addFreqPoint("P");
    click(unitOn(dev, kTwoOutputMux, point));
    QCoreApplication::processEvents();

    EXPECT_EQ(w->TreeView1->width(), treeWidth);
    QWidget* page = w->PageControl1->ActivePage();
    ASSERT_NE(page, nullptr);
    auto* scroll = w->findChild<QScrollArea*>("PageScroll");
    ASSERT_NE(scroll, nullptr);
    // Its fields keep their own width and scroll, in the page area or in the
    // page's own part above its buttons.
    std::vector<QScrollArea*> areas{scroll};
    for (QScrollArea* part : page->findChildren<QScrollArea*>("PageBody"))
        areas.push_back(part);
    // An area counts only when its content is wider than its viewport, and the scroll bar's
    // maximum is then the overhang: content of 1200 in a viewport of 900 gives 300. One such area
    // is enough. If the page had been squeezed to fit, the result would stay 0.
    int scrolledBy = 0;
    for (QScrollArea* area : areas)
        if (area->widget()->width() > area->viewport()->width())
            scrolledBy = std::max(scrolledBy, area->horizontalScrollBar()->maximum());
    EXPECT_GT(scrolledBy, 0) << "the page keeps its own width and scrolls";
}

TEST_F(MainWindowDevices, SelectingARegisteredUnitShowsItsFrameOnce)
{
    create();
    FakeDevice dev;
    // After the two command bytes, 0x12 is shown as hardware 1.2, and 0x01 with 0x05 as software
    // 1.05. The next two bytes form the date number with the low byte first: 0x01, 0x02 is 0x0201,
    // which is 513.
    dev.replyTo(B({0x47, 0x97}), B({0x47, 0x97, 0x12, 0x01, 0x05, 0x01, 0x02, 0x00, 0x00}));
    const DevNodeId point = w->Tree().addFreqPoint("P");
    const DevNodeId unit = unitOn(dev, kProbeType, point, true);

    click(unit);
    ASSERT_NE(probe, nullptr);
    TTabSheet* page = w->PageControl1->FindPage("TabDevE1");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(visibleTabs(), QStringList{"TabDevE1"});
    EXPECT_EQ(w->PageControl1->ActivePage(), page);
    EXPECT_EQ(page->Caption(), Q(DeviceTypeName(kProbeType)));
    const QStringList calls = probe->take();
    const QString address = QString("SetAddress %1:%2").arg(Q(dev.ip())).arg(dev.port());
    ASSERT_GE(calls.size(), 3);
    // Calls made while the frame is being built may come first, so only the last three are fixed.
    // The address has to be set before the frame is told of the change and activated, or it would
    // start work on a unit it does not know yet.
    EXPECT_EQ(calls.mid(calls.size() - 3), (QStringList{address, "OnAddressChanged 1", "SetActive 1"}));
    EXPECT_EQ(probe->MainInterface(), w.get());
    EXPECT_EQ(Sent(dev), std::vector<Bytes>{B({0x47, 0x97})});

    EXPECT_EQ(info(TForm1::kRowType), Q(DeviceTypeName(kProbeType)));
    EXPECT_EQ(info(TForm1::kRowAddress), Q(dev.ip()));
    EXPECT_EQ(w->ListView3->topLevelItem(TForm1::kRowVersion)->text(0), "VEK Version");
    EXPECT_EQ(info(TForm1::kRowVersion), "VEK " + Q(VersionText()));
    EXPECT_EQ(info(TForm1::kRowHardware), "1.2");
    EXPECT_EQ(info(TForm1::kRowSoftware), "1.05");
    EXPECT_EQ(w->PanelText(TForm1::kPanelVersionDate), "  VersionDate  513");
    for (QAction* on : {w->SpeedButton3, w->SpeedButton4, w->SpeedButton8, w->SpeedButton7, w->btnSaveDevCfg,
                        w->btnLoadDevCfg})
        EXPECT_TRUE(on->isEnabled()) << on->objectName().toStdString();
    EXPECT_FALSE(w->btnUndo->isEnabled());

    // The same device again changes nothing and asks nothing.
    click(unit);
    // The probe's record was emptied by the earlier take(), so an empty list here means that no
    // call at all reached the frame. The request count of 1 is still the one from the first click.
    EXPECT_TRUE(probe->take().isEmpty());
    EXPECT_EQ(dev.receivedCount(), 1u);

    // The frequency point: the frame rests, the point's page and empty rows.
    click(point);
    EXPECT_EQ(probe->take(), QStringList{"SetActive 0"});
    EXPECT_EQ(visibleTabs(), QStringList{"tabFreqPoint"});
    for (int row : {TForm1::kRowAddress, TForm1::kRowHardware, TForm1::kRowSoftware})
        EXPECT_TRUE(info(row).isEmpty()) << row;
    for (QAction* off : {w->SpeedButton3, w->SpeedButton4, w->SpeedButton8, w->SpeedButton7, w->btnSaveDevCfg,
                         w->mnuOpen, w->mnuFactorySetting})
        EXPECT_FALSE(off->isEnabled()) << off->objectName().toStdString();
    EXPECT_TRUE(w->mnuAddEquipment->isEnabled());

    // Back to the unit: its page is built only once.
    const ToolbarProbe* first = probe;
    click(unit);
    EXPECT_EQ(probe, first);
    int pages = 0;
    for (int i = 0; i < w->PageControl1->PageCount(); ++i)
        pages += w->PageControl1->Page(i)->objectName() == "TabDevE1";
    EXPECT_EQ(pages, 1);
    // Shown again, it forgets what it read of the unit before.
    EXPECT_EQ(probe->take(), (QStringList{"OnAddressChanged 1", address, "SetActive 1"}));
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(MainWindowDevices, VersionRowsAreAskedOnlyOfAnOnlineUnit)
{
    create();
    struct Case {
        const char* what;
        bool online;
        Bytes reply;  // empty: silent
        std::size_t sent;
        QString hardware, software, date;
    };
    // In the first case 0xAB gives hardware A.B. Only the low half of 0x3C is used, so software is
    // C.FE, and 0x02, 0x01 is 0x0102, which is 258. The short reply ends after the hardware byte,
    // so the other two fields stay empty. The offline unit has a reply scripted but must not be
    // asked for it.
    const Case cases[] = {
        {"online", true, B({0x47, 0x97, 0xAB, 0x3C, 0xFE, 0x02, 0x01, 0x00, 0x00}), 1, "A.B", "C.FE",
         "  VersionDate  258"},
        {"online, short reply", true, B({0x47, 0x97, 0x20}), 1, "2.0", "", ""},
        {"online, silent", true, {}, 1, "", "", ""},
        {"offline", false, B({0x47, 0x97, 0x12, 0x01, 0x05}), 0, "", "", ""},
    };
    const DevNodeId point = w->Tree().addFreqPoint("P");
    // Each unit follows one that gave all its versions: what it shows is its
    // own, as in a window that opened it first.
    FakeDevice dated;
    dated.replyTo(B({0x47, 0x97}), B({0x47, 0x97, 0x12, 0x01, 0x05, 0x01, 0x02, 0x00, 0x00}));
    const DevNodeId datedUnit = unitOn(dated, kProbeType, point, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDevice dev;
        // An empty reply in the table means that the unit takes the request and never answers. The
        // request still counts as sent, which sets this case apart from the offline one.
        if (c.reply.empty())
            dev.silentTo(B({0x47, 0x97}));
        else
            dev.replyTo(B({0x47, 0x97}), c.reply);
        const DevNodeId unit = unitOn(dev, kProbeType, point, c.online);
        click(point);
        click(datedUnit);
        // This proves that the panel holds the other unit's date just before the switch. Without
        // it, an empty panel in the silent and offline cases could not be told from one that was
        // never filled.
        ASSERT_EQ(w->PanelText(TForm1::kPanelVersionDate), "  VersionDate  513");
        click(unit);
        EXPECT_EQ(dev.receivedCount(), c.sent);
        EXPECT_EQ(info(TForm1::kRowHardware), c.hardware);
        EXPECT_EQ(info(TForm1::kRowSoftware), c.software);
        EXPECT_EQ(w->PanelText(TForm1::kPanelVersionDate).toStdString(), c.date.toStdString());
        click(point);
        EXPECT_EQ(w->PanelText(TForm1::kPanelVersionDate).toStdString(), "");
    }
}

TEST_F(MainWindowDevices, FirstGenerationKindsAreProbedBeforeTheirPageIsShown)
{
    create();
    // Bytes 8 to 11 hold 78 56 34 12 and are read with the low byte first, which gives the word
    // 0x12345678 expected at the end of the test.
    Bytes identity(28, 0);
    identity[8] = 0x78;
    identity[9] = 0x56;
    identity[10] = 0x34;
    identity[11] = 0x12;
    const Bytes teletext = B({0x47, 0x43, 0x01});
    const Bytes isdb = B({0x47, 0x53, 0x03});
    struct Case {
        const char* what;
        int kind;
        Bytes probe, reply;
        int type;
        std::vector<Bytes> sent;
        QString page;
    };
    // The probe's reply decides the type. Kind 2 answered with 47 43 00 stays 2, while an answer
    // equal to the probe turns it into 12. Kind 83 becomes 81 because 47 53 04 is not the echo of
    // 47 53 03. A first selection sends the probe twice, and only the type 12 page adds the 47 0F
    // request.
    const Case cases[] = {
        {"multiplexer", 2, teletext, B({0x47, 0x43, 0x00}), 2, {teletext, teletext}, "tabMux"},
        {"multiplexer answering as teletext", 2, teletext, teletext, 12,
         {teletext, teletext, B({0x47, 0x0F})}, "tabMulTelet"},
        {"ISDB answering otherwise", 83, isdb, B({0x47, 0x53, 0x04}), 81, {isdb, isdb}, "TabDev51"},
        {"kind 7 has no page", 7, {}, {}, 7, {}, ""},
    };
    const DevNodeId point = w->Tree().addFreqPoint("P");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDevice dev;
        if (!c.probe.empty())
            dev.replyTo(c.probe, c.reply);
        // The identity is scripted for every case, not just the one that needs it. The exact
        // comparison of sent requests can then show that the other pages do not ask for it.
        dev.onPrefix(B({0x47, 0x0F}), FakeDevice::Echo(identity));
        click(point);
        const DevNodeId unit = unitOn(dev, c.kind, point);
        click(unit);
        EXPECT_EQ(Sent(dev), c.sent);
        EXPECT_EQ(w->SelectionTracker().LastType(), c.type);
        EXPECT_EQ(visibleTabs(), c.page.isEmpty() ? QStringList{} : QStringList{c.page});
        if (!c.page.isEmpty()) {
            EXPECT_EQ(w->PageControl1->FindPage(c.page)->Caption(), Q(DeviceTypeName(c.type)));
        }
        const QString row0 = c.page.isEmpty() ? "DVB-T Modulator" : Q(DeviceTypeName(c.type));
        EXPECT_EQ(info(TForm1::kRowType), row0);

        // Clicking it again probes once and changes nothing.
        dev.clearReceived();
        click(unit);
        EXPECT_EQ(Sent(dev), c.probe.empty() ? std::vector<Bytes>{} : std::vector<Bytes>{c.probe});
    }
    // The word was read in the second case, and two other units have been selected since. Its
    // value here shows that later selections leave it alone.
    EXPECT_EQ(w->TeleTextIdentityWord(), 0x12345678u);
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(MainWindowDevices, FirstGenerationSelectionSetsMenusAndAddCommands)
{
    create();
    const DevNodeId point = w->Tree().addFreqPoint("P");
    // No scripted unit stands behind these addresses, so the menu states checked below have to
    // follow from the kind of node selected and cannot depend on an answer.
    const DevNodeId mux = w->Tree().addUnit(point, 2, "mux", "127.0.0.9", 9).id;
    const DevNodeId encoder = w->Tree().addUnit(point, 1, "enc", "127.0.0.9", 9).id;
    click(mux);
    EXPECT_TRUE(w->mnuReadData->isVisible());
    EXPECT_FALSE(w->mnuSaveAs->isEnabled());
    EXPECT_FALSE(w->mnuAddEquipment->isEnabled());
    EXPECT_FALSE(w->Tree1->isEnabled());
    EXPECT_FALSE(w->SpeedButton7->isEnabled());
    click(encoder);
    EXPECT_FALSE(w->mnuReadData->isVisible());
    EXPECT_TRUE(w->mnuSaveAs->isEnabled());
    // A multiplexer takes away the add commands and the tree menu. Selecting the point has to
    // bring them back, or nothing more could be added after a multiplexer had been visited.
    click(point);
    EXPECT_TRUE(w->mnuAddEquipment->isEnabled());
    EXPECT_TRUE(w->Tree1->isEnabled());
}

TEST_F(MainWindowDevices, AFrameThatCannotBeBuiltShowsChooseError)
{
    create();
    const DevNodeId point = w->Tree().addFreqPoint("P");
    click(w->Tree().addUnit(point, kFailingType, "x", "10.0.0.1", 2007).id);
    // The operator gets exactly one message. Neither a page nor a current frame may remain, since
    // later commands would otherwise be sent to a frame that does not exist.
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Choose Error"});
    EXPECT_EQ(w->PageControl1->FindPage("TabDevE2"), nullptr);
    EXPECT_EQ(w->SelectionTracker().CurrentFrame(), nullptr);
}

TEST_F(MainWindowDevices, AFrameFailingAfterItsFactoryLeavesNoStrayPage)
{
    // The factory builds the frame; the frame fails while it is prepared.
    class FailingCaptions : public ProbeFrame {
    public:
        using ProbeFrame::ProbeFrame;
        // The constructor has already succeeded when this throws, so the frame exists and may
        // already sit on a page. The window then has to undo both, which a failure inside the
        // factory would not require.
        void LoadCaptions() override { throw std::runtime_error("no captions"); }
    };
    constexpr int kHalfType = 0xE3;
    int built = 0;
    RegisterDeviceType(kHalfType, "Half",
                       [&built](QWidget* owner) -> TfmDev* {
                           ++built;
                           return new FailingCaptions(owner, kHalfType);
                       },
                       true);
    create();
    // The window brings pages of its own, so the count is taken after create() and compared as a
    // whole. That catches a leftover page even if it never got its name.
    const int pagesBefore = w->PageControl1->PageCount();
    const DevNodeId point = w->Tree().addFreqPoint("P");
    const DevNodeId first = w->Tree().addUnit(point, kHalfType, "a", "10.0.0.1", 2007).id;
    const DevNodeId second = w->Tree().addUnit(point, kHalfType, "b", "10.0.0.2", 2007).id;

    click(first);
    // Going back to the point makes the click on the second unit a fresh selection. The factory
    // must then run again, which brings the count to 2: one failure does not bar the type for
    // good.
    click(point);
    click(second);

    EXPECT_EQ(dialogs.messageTexts(), (QStringList{"Choose Error", "Choose Error"}));
    EXPECT_EQ(built, 2) << "the second selection tries again";
    EXPECT_EQ(w->PageControl1->PageCount(), pagesBefore);
    EXPECT_EQ(w->PageControl1->FindPage("TabDevE3"), nullptr);
    EXPECT_FALSE(w->PageControl1->isHidden());
    // The type must still count as not created and must have no registered frame. A flag left set
    // would make the next selection look for a frame that is gone.
    EXPECT_FALSE(FindDevInfo(kHalfType)->Created);
    EXPECT_EQ(FindDevFrame(kHalfType), nullptr);
}

TEST_F(MainWindowDevices, FactorySettingAndRestartAskFirst)
{
    create();
    FakeDevice dev;
    dev.replyTo(B({0x47, 0x15}), B({0x47, 0x15}));
    const DevNodeId point = w->Tree().addFreqPoint("P");

    // Nothing selected: remote load says so.
    w->SpeedButton3->trigger();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Please Choose Equipment"});

    click(unitOn(dev, kProbeType, point));
    // The calls made by the selection are discarded here, so the first Cancel case can expect an
    // empty list.
    probe->take();
    // Each row gives the action, the answer to its question, the bytes the unit must receive, the
    // waits requested and the calls that reach the frame. Cancel leaves the last three empty.
    // Factory setting asks for one wait of 5000, while a restart asks for none.
    struct Case {
        QAction* action;
        const char* caption;
        QMessageBox::StandardButton answer;
        std::vector<Bytes> sent;
        std::vector<int> waits;
        QStringList frameCalls;
    };
    const Case cases[] = {
        {w->SpeedButton8, "Factory Setting", QMessageBox::Cancel, {}, {}, {}},
        // The frame forgets what it read and is shown afresh before its own step.
        {w->SpeedButton8, "Factory Setting", QMessageBox::Ok, {B({0x47, 0x0B})}, {5000},
         {"OnAddressChanged 1", "SetActive 1", "AfterFactorySetting"}},
        {w->mnuFactorySetting, "Factory Setting", QMessageBox::Ok, {B({0x47, 0x0B})}, {5000},
         {"OnAddressChanged 1", "SetActive 1", "AfterFactorySetting"}},
        {w->SpeedButton7, "Restart", QMessageBox::Cancel, {}, {}, {}},
        // The unit comes back with its saved configuration: the frame forgets
        // what it read, and reads nothing of a unit on its way down.
        {w->SpeedButton7, "Restart", QMessageBox::Ok, {B({0x47, 0x15})}, {}, {"OnAddressChanged 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.caption) + (c.answer == QMessageBox::Ok ? " OK" : " Cancel"));
        // A script of its own for each case keeps messages() down to that case's question, so a
        // size of 1 proves that the operator was asked exactly once.
        DialogScript script;
        dev.clearReceived();
        waits.clear();
        script.answer(c.answer);
        c.action->trigger();
        ASSERT_EQ(script.messages().size(), 1u);
        EXPECT_EQ(script.messages()[0].title, c.caption);
        EXPECT_EQ(script.messages()[0].text, "Are you sure?");
        // A request may reach the unit a little after trigger() returns, so it gets up to 300 ms.
        // The result is not checked here, because the exact comparison on the next line reports a
        // request that is missing or extra.
        dev.waitForRequests(c.sent.size(), std::chrono::milliseconds(300));
        EXPECT_EQ(Sent(dev), c.sent);
        EXPECT_EQ(waits, c.waits);
        EXPECT_EQ(probe->take(), c.frameCalls);
    }

    // The encoder's factory setting is its page's defaults, sent by Confirm
    // (once: the unit shows offline), never the 47 0B command.
    FakeDevice encoder;
    click(unitOn(encoder, 1, point));
    // Selecting the unit may itself send requests. They are dropped so that the single request
    // counted below belongs to the factory setting.
    encoder.clearReceived();
    DialogScript script;
    script.answer(QMessageBox::Ok);
    w->SpeedButton8->trigger();
    ASSERT_TRUE(encoder.waitForRequestsWith(B({0x06}), 1, std::chrono::milliseconds(kAnsweredWaitMs)));
    const std::vector<Bytes> sent = Sent(encoder);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].size(), 113u);
}

TEST_F(MainWindowDevices, EditTakesTheNodesOwnAddressAndANewPortReachesTheFrame)
{
    create();
    const DevNodeId point = w->Tree().addFreqPoint("P");
    const DevNodeId a = w->Tree().addUnit(point, kProbeType, "A", "10.0.0.1", 2007).id;
    const DevNodeId b = w->Tree().addUnit(point, kProbeType, "B", "10.0.0.2", 2007).id;
    click(a);
    ASSERT_EQ(info(TForm1::kRowAddress), "10.0.0.1");

    // The selection moves without a click: the row still shows A, the dialog B's own address.
    w->SelectNode(b);
    // The inner callback holds its own copies of both texts and runs when SpeedButton11 opens the
    // dialog. It checks name, address and type before it changes the port, so each call also
    // proves that the dialog was filled from node B.
    const auto editPort = [this](const QString& expectedAddress, const QString& port) {
        dialogs.answerModal([=](QDialog& d) {
            auto& dialog = static_cast<TAboutBox2&>(d);
            EXPECT_EQ(dialog.Edit1->text(), "B");
            EXPECT_EQ(dialog.Edit2->text(), expectedAddress);
            EXPECT_EQ(dialog.SelectedType(), kProbeType);
            dialog.edtPort->setText(port);
            dialog.btnOk->click();
            return d.result();
        });
        w->SpeedButton11->trigger();
    };
    editPort("10.0.0.2", "3000");
    EXPECT_EQ(w->Tree().node(b)->record, DevNodeRecord::Unit(kProbeType, "B", "10.0.0.2", 3000));
    EXPECT_EQ(probe->GetIp(), "10.0.0.2");
    EXPECT_EQ(probe->GetPort(), 3000);

    // Only the port changes: the same device stays shown, its frame follows the port.
    editPort("10.0.0.2", "3001");
    EXPECT_EQ(probe->GetPort(), 3001);
    EXPECT_EQ(GetCurDevPort(), 3001);
    EXPECT_EQ(info(TForm1::kRowType), Q(DeviceTypeName(kProbeType)));
}

TEST_F(MainWindowDevices, TreeBuiltThroughTheWindowSurvivesCloseAndStart)
{
    create();
    const DevNodeId head = addFreqPoint("Head end", w->SpeedButton1);
    w->SelectNode(head);
    const DevNodeId comm = addUnit(kCommType, "Comm", "10.0.0.1", "2100");
    addUnit(1, "Encoder", "10.0.0.2");
    w->SelectNode(addFreqPoint("Backup", w->SpeedButton1));
    addUnit(9, "4in1", "10.0.0.3");
    // Comm is marked online without touching its kind. The records compare equal after the restart
    // although the icon is offline again, so the online mark is not restored and a unit has to
    // prove itself anew.
    w->Tree().applyIfPresent(comm, {.kind = std::nullopt, .image = kImageOnline});
    const std::vector<DevNodeRecord> built = w->Tree().preorderRecords();
    const QStringList texts = treeTexts();
    w->close();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("InfoTree.bin")));

    LoadDevTypeList();
    create();
    EXPECT_EQ(w->Tree().preorderRecords(), built);
    EXPECT_EQ(treeTexts(), texts);
    for (DevNodeId id : w->Tree().preorder()) {
        const auto node = w->Tree().node(id);
        EXPECT_EQ(iconOf(id), image(node->record.isFreqPoint() ? kImageFreqPoint : kImageOffline));
    }
}

// --- File "Exit" and Edit "Delete All" ---------------------------------------------

TEST_F(MainWindowDevices, DeleteAllEmptiesTheTreeOnOkAndShowsTheFreqPointPage)
{
    create();
    EXPECT_EQ(w->N14->shortcut(), QKeySequence("Ctrl+H"));
    // The second pass starts from the tree that the first one emptied. The question is asked there
    // too, and the frequency-point page is shown again.
    for (const bool filled : {true, false}) {
        SCOPED_TRACE(filled);
        if (filled) {
            const DevNodeId point = w->Tree().addFreqPoint("P");
            w->Tree().addUnit(point, kCommType, "gone", "10.0.0.9", 2007);
            w->SelectNode(point);
        }
        dialogs.answer(QMessageBox::Ok);
        w->N14->trigger();
        EXPECT_TRUE(w->Tree().empty());
        EXPECT_EQ(w->TreeView1->topLevelItemCount(), 0);
        EXPECT_EQ(w->PageControl1->ActivePage(), w->tabFreqPoint);
    }
    EXPECT_EQ(dialogs.messages().size(), 2u) << "asked once each time";

    // The emptied tree is what the window keeps at close.
    w->Tree().addFreqPoint("Q");
    dialogs.answer(QMessageBox::Ok);
    w->N14->trigger();
    EXPECT_EQ(w->N6->shortcut(), QKeySequence("Ctrl+X"));
    w->N6->trigger();
    EXPECT_FALSE(w->isVisible());
    DeviceTreeModel reread;
    LoadDevTree(reread, DevTreeFilePath(dir.path()));
    EXPECT_TRUE(reread.empty());
}

TEST_F(MainWindowDevices, DeleteAllWaitsForTheMonitorBetweenTwoUnits)
{
    create();
    const DevNodeId point = w->Tree().addFreqPoint("P");
    w->Tree().addUnit(point, kCommType, "walked", "10.0.0.9", 2007);
    // The first two flags form a handshake: holding says that the gate is taken, started says that
    // the deletion is about to begin. The third keeps what the monitor saw, so the check itself
    // can be made on the test's own thread.
    std::atomic<bool> holding{false};
    std::atomic<bool> started{false};
    std::atomic<bool> emptiedWhileHeld{false};
    // The monitor holds the gate while it walks one unit.
    std::thread monitor([&] {
        const std::lock_guard gate(w->DeleteGate());
        holding = true;
        while (!started)
            std::this_thread::yield();
        // The repeated looks give a deletion that ignores the gate time to show itself while the
        // gate is still held. The gate is released when the function ends, and only then may the
        // deletion go on.
        for (int i = 0; i < 20000; ++i)
            if (w->Tree().empty())
                emptiedWhileHeld = true;
    });
    while (!holding)
        std::this_thread::yield();
    // This has to be set before trigger(), which waits for the gate. The monitor gives the gate up
    // only after it has seen this flag, so setting it afterwards would leave the two threads
    // waiting for each other.
    started = true;
    dialogs.answer(QMessageBox::Ok);
    w->N14->trigger();
    monitor.join();
    EXPECT_FALSE(emptiedWhileHeld);
    EXPECT_TRUE(w->Tree().empty());
}
