/*
 * Drives the main window and its options dialog as a user or the monitor would, and reads the
 * outcome back from widgets, folder and registry store. The fixture owns what a window points to,
 * and create() builds one on it, so a second create() in a test acts as a restart on whatever the
 * first window left behind. Files, store values and type overrides must be in place before
 * create(), which reads them. A close releases the device list, so LoadDevTypeList() has to run
 * again before such a restart. Dialog answers are queued before the call that opens the dialog.
 */
#include "ShellForms.h"

#include "ProbeFrame.h"
#include "core/PageTimeouts.h"
#include "platform/Convert.h"
#include "shell/app/AppForms.h"
#include "shell/app/DeviceTypeRegistrations.h"
#include "shell/mainwindow/DevPages.h"
#include "shell/tree/DevTreeFile.h"
#include "shell/mainwindow/MainImages.h"
#include "shell/monitor/QueuedMonitorSink.h"
#include "shell/monitor/TLogFile.h"
#include "platform/ReplyWait.h"
#include "support/qt/EventWait.h"
#include "shell/settings/SettingsBlock.h"
#include "shell/users/SignInSession.h"
#include "shell/users/TAboutBox12.h"
#include "shell/app/TAboutBox8.h"
#include "shell/mainwindow/TForm1.h"
#include "shell/mainwindow/TPageControl.h"
#include "shell/app/TfrmOptions.h"
#include "support/qt/DialogScript.h"

#include <QScreen>
#include <QStatusBar>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <stdexcept>
#include <set>
#include <thread>

using namespace vek;
using namespace vek::test;

namespace {

// A registry that can be made to fail, as an inaccessible key does.
class FailingStore : public MemoryRegistryStore {
public:
    // With the flags down the store behaves as its in-memory base. They can be raised in the
    // middle of a test, so a window can start normally and meet the failure only when it closes.
    bool failReads = false;
    bool failWrites = false;
    bool failSync = false;  // written values that never reach the store's file

    // Only integer reads fail here. Binary reads and writeInt go to the base even with the flags
    // up, so a test can still set IsRegistrySave.
    std::optional<int> readInt(const std::string& group, const std::string& name) override
    {
        if (failReads)
            throw std::runtime_error("registry key not accessible");
        return MemoryRegistryStore::readInt(group, name);
    }
    // Throws before the base is called, so a failed write leaves the earlier value in place.
    void writeBinary(const std::string& group, const std::string& name,
                     const std::vector<std::uint8_t>& value) override
    {
        if (failWrites)
            throw std::runtime_error("registry key not accessible");
        MemoryRegistryStore::writeBinary(group, name, value);
    }
    // The values are already in memory when this returns false, so a caller that ignores the
    // result would take the save for a success.
    bool sync() override { return !failSync; }
};

// The settings block's bytes with a title, a logo path and an old device list.
std::vector<std::uint8_t> SettingsFile(const std::string& title, const std::string& logo = {},
                                       const std::vector<LegacyDevice>& devices = {})
{
    // Starts from the block a close would write, then puts the old device list in, which a close
    // leaves out once the tree has its own file.
    SettingsBlock block = SettingsBlockForClose(title, logo);
    std::string ips;
    std::string names;
    block.count = static_cast<std::int32_t>(devices.size());
    for (std::size_t i = 0; i < devices.size(); ++i) {
        // Kinds and ports are stored by device index, but addresses and names are lists of texts
        // that each end in the byte 1.
        block.kinds[i] = devices[i].kind;
        block.ports[i] = devices[i].port;
        // A frequency point adds a name but no address, so the two lists can differ in length: a
        // point followed by two units gives three names and two addresses. A reader has to count
        // addresses over the units alone.
        if (devices[i].kind != SettingsBlock::kFreqPointKind)
            ips += devices[i].ip + '\x01';
        names += devices[i].name + '\x01';
    }
    std::copy(ips.begin(), ips.end(), block.ipArea.begin());
    std::copy(names.begin(), names.end(), block.nameArea.begin());
    const auto image = block.encode();
    return {image.begin(), image.end()};
}

// Member order matters: the session is built from the folder's path, and AboutBox12 in the forms
// refers to the session, so the folder comes first and the forms are destroyed before the session.
class MainWindow : public ::testing::Test {
protected:
    MainWindow()
    {
        // Types are registered before the list is loaded, and the users file is written before the
        // session reads it. Swapping either pair would leave the later step with nothing to read.
        RegisterDeviceTypes();
        LoadDevTypeList();
        // The closing 1 is the index of op, the user the tests find signed in: the status bar
        // names op at the start and the user dialog opens on index 1.
        WriteUsers(dir.path(), {{"admin", "qbold", UserLevel::Admin}, {"op", "op1", UserLevel::Operator}}, 1);
        session.load();
        forms.AboutBox12 = std::make_unique<TAboutBox12>(session);
        forms.AboutBox8 = std::make_unique<TAboutBox8>();
        forms.frmOptions = std::make_unique<TfrmOptions>();
    }

    // The environment carries pointers to the fixture's members, so the window must not outlive
    // the test body. FormCreate() is called by hand, and the window stays hidden until a test
    // shows it.
    std::unique_ptr<TForm1> create()
    {
        TMainWindowEnv env;
        env.Session = &session;
        env.Forms = &forms;
        env.Folder = dir.path();
        env.Store = &store;
        auto window = std::make_unique<TForm1>(env);
        window->FormCreate();
        return window;
    }
    QString file(const char* name) const { return dir.filePath(name); }
    static QStringList pageNames(const TForm1& w)
    {
        QStringList names;
        for (int i = 0; i < w.PageControl1->PageCount(); ++i)
            names << w.PageControl1->Page(i)->objectName();
        return names;
    }
    // Reads the tab's own flag, not the widget's visibility, so it also works while the window is
    // hidden.
    static QStringList visibleTabs(const TForm1& w)
    {
        QStringList names;
        for (int i = 0; i < w.PageControl1->PageCount(); ++i)
            if (w.PageControl1->Page(i)->TabVisible())
                names << w.PageControl1->Page(i)->objectName();
        return names;
    }
    // Lists a parent before its children. Any row with a parent gets the same two spaces, so the
    // texts tell a point from a unit but not deeper levels apart.
    static QStringList treeTexts(const TForm1& w)
    {
        QStringList texts;
        for (QTreeWidgetItemIterator it(w.TreeView1); *it; ++it)
            texts << QString((*it)->parent() ? "  " : "") + (*it)->text(0);
        return texts;
    }
    // Accepts the options dialog with these values.
    void answerOptions(const QString& title, const QString& logo, bool registrySave)
    {
        // The values are captured by copy because the answer runs later, when the dialog opens and
        // the arguments of this call are gone. The cast is unchecked, so the next modal dialog
        // must be the options dialog.
        dialogs.answerModal([=](QDialog& d) {
            auto& options = static_cast<TfrmOptions&>(d);
            options.edtSoftTitle->setText(title);
            options.edtSoftImgFilename->setText(logo);
            options.chkIsRegistrySave->setChecked(registrySave);
            options.OKBtn->click();
            return d.result();
        });
    }
    // A small picture file in the folder.
    QString writePicture(const char* name, int width)
    {
        // The width is the mark by which a test recognises the picture once it is loaded; the
        // height is the same for all.
        QPixmap picture(width, 10);
        picture.fill(Qt::red);
        picture.save(file(name), "PNG");
        return file(name);
    }

    QTemporaryDir dir;
    ProgramGlobals globals;
    FailingStore store;
    SignInSession session{dir.path()};
    TAppForms forms;
    DialogScript dialogs;
};

}  // namespace

TEST_F(MainWindow, CleanStartUsesTheDefaults)
{
    auto w = create();
    // The store gives an optional, and an empty one does not equal 0, so this also proves that the
    // start wrote the default into an empty registry.
    EXPECT_EQ(store.readInt("", "IsRegistrySave"), 0);
    EXPECT_EQ(store.readInt("", "g_4outmux_timeout"), 10000);
    EXPECT_EQ(w->windowTitle(), "Network Management Software");
    EXPECT_EQ(w->Image1->pixmap().size(), BuiltinLogo().size());
    EXPECT_FALSE(BuiltinLogo().isNull());
    EXPECT_EQ(w->TreeView1->topLevelItemCount(), 0);
    EXPECT_EQ(w->PanelText(TForm1::kPanelUser), "User Name: op");
    EXPECT_EQ(w->PanelText(TForm1::kPanelLevel), "User's Authority: Operator");
    EXPECT_EQ(w->PanelText(TForm1::kPanelAutoSignIn), "Auto Register: No");
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(MainWindow, BuildsItsPagesInOrderWithOnlyTheFreqPointTabShown)
{
    auto w = create();
    QStringList expected = {"tabFreqPoint", "tabPlaceholder", "Tab10", "Tab14", "Tab17", "Tab16", "Tab83", "Tab84", "Tab85",
                            "Tab21", "TabDev57", "TabDev17", "TabDev59", "TabDev60", "TabDev61"};
    // Types marked Deferred have no page after the start, so they are left out. The others follow
    // the fixed pages in list order.
    for (int i = 0; i < DevInfos().Count(); ++i) {
        if (!DevInfos().At(i).Deferred)
            expected << DevPageName(DevInfos().At(i).DevType);
    }
    EXPECT_EQ(pageNames(*w), expected);
    EXPECT_EQ(visibleTabs(*w), QStringList{"tabFreqPoint"});
    EXPECT_EQ(w->PageControl1->ActivePage(), w->tabFreqPoint);
    EXPECT_EQ(w->PageControl1->FindPage("Tab83")->Caption(), "DVB-T Modulator");
    EXPECT_EQ(w->PageControl1->FindPage("Tab17")->Caption(), "E1 Adapter ");

    // Three pages are found under the tree kind that selects them.
    EXPECT_NE(FindDevFrame(18), nullptr);
    // Tab83 exists, as the list above shows, yet no frame is found under 83: the number in a
    // page's name is not always the key of its frame.
    EXPECT_EQ(FindDevFrame(83), nullptr);
    // The frames the window holds itself are not in the table.
    EXPECT_NE(w->fmE1Adapter, nullptr);
    EXPECT_NE(w->fmQpskToTransMux, nullptr);
    // Tab17 and Tab16 do have pages, but their frames are reached through the window's own
    // members, so a lookup by type must be ready for null.
    EXPECT_EQ(FindDevFrame(17), nullptr);
    EXPECT_EQ(FindDevFrame(16), nullptr);
    ASSERT_EQ(w->StartUpFrames.size(), 1u);
    EXPECT_EQ(w->StartUpFrames[0], FindDevFrame(10));
    // Every frame built at creation waits for a device.
    EXPECT_EQ(w->fmE1Adapter->GetIp(), "127.0.0.1");
    EXPECT_FALSE(FindDevFrame(0x63)->IsActive());
}

TEST_F(MainWindow, TypesOutsideTheEnabledSetGetNoPage)
{
    auto overrides = std::make_shared<ResourceOverrides>();
    // Page names mix two notations: types 10 and 83 give Tab10 and Tab83, while 0x63 gives
    // TabDev63. The entry 0xFF gives no page.
    overrides->softSet = std::vector<std::uint8_t>{10, 83, 0x63, 0xFF};
    SetResourceOverrides(overrides);
    // The fixture has already loaded the list with the full set, so it is loaded again for the
    // override to count.
    LoadDevTypeList();
    auto w = create();
    EXPECT_EQ(pageNames(*w), (QStringList{"tabFreqPoint", "tabPlaceholder", "Tab10", "Tab83", "TabDev63"}));
    EXPECT_EQ(w->fmE1Adapter, nullptr);
    EXPECT_EQ(FindDevFrame(0x62), nullptr);
}

TEST_F(MainWindow, UnreadableSettingsShowErrorAndBuildNoPage)
{
    // The throw comes from an integer read during creation. It must end in one message and not
    // leave create(), and the frequency point page, which needs no settings, is still there.
    store.failReads = true;
    auto w = create();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Error"});
    EXPECT_EQ(pageNames(*w), QStringList{"tabFreqPoint"});
    EXPECT_EQ(DevFrameTable().Count(), 0);
}

TEST_F(MainWindow, TitleAndTreeComeFromTheSettingsFileWithoutATreeFile)
{
    // No InfoTree.bin exists in the new folder, so the tree is built from this list: the entry of
    // kind 100 becomes a top row and the units after it become its children.
    WriteAll(file("Info.bin"),
             SettingsFile("Head-end A", file("missing.png").toStdString(),
                          {{100, "", "Point 1", 0}, {1, "192.168.1.10", "Encoder", 1000}, {0x75, "10.0.0.2", "Comm", 2007}}));
    auto w = create();
    EXPECT_EQ(w->windowTitle(), "Head-end A");
    EXPECT_EQ(w->Image1->pixmap().size(), BuiltinLogo().size());  // the named logo does not exist
    EXPECT_EQ(treeTexts(*w), (QStringList{"Point 1", "  Encoder", "  Comm"}));
    EXPECT_TRUE(w->TreeView1->topLevelItem(0)->isExpanded());
}

TEST_F(MainWindow, LogoFileIsLoadedWhenItIsAPicture)
{
    const QString picture = writePicture("logo.png", 37);
    WriteAll(file("notapicture.png"), {'n', 'o'});
    struct Case {
        QString path;
        int width;
    };
    const Case cases[] = {{picture, 37}, {file("notapicture.png"), BuiltinLogo().width()}};
    for (const Case& c : cases) {
        WriteAll(file("Info.bin"), SettingsFile("T", c.path.toStdString()));
        auto w = create();
        EXPECT_EQ(w->Image1->pixmap().width(), c.width) << c.path.toStdString();
        EXPECT_TRUE(dialogs.messages().empty());  // a file that is no picture costs no page
        // More than one page shows that creation ran on past the logo. A start that breaks off, as
        // with unreadable settings, leaves only the frequency point page.
        EXPECT_GT(w->PageControl1->PageCount(), 1);
    }
}

TEST_F(MainWindow, ClosingSavesTreeAndSettingsIntoTheFolder)
{
    WriteAll(file("Info.bin"), SettingsFile("Site", "", {{100, "P", "P", 0}, {9, "10.1.1.1", "Enc4", 1000}}));
    {
        auto w = create();
        // Added through the model and not through the old list, so it can come back after the
        // restart only by way of the tree file.
        w->Tree().addFreqPoint("Added");
        w->close();
        EXPECT_EQ(GetDevCount(), 0);  // the equipment dialogs' list is released
    }
    const SettingsBlock written = SettingsBlockFromFile(ReadAll(file("Info.bin")));
    EXPECT_EQ(written.title, "Site");
    // Once the tree is in its own file the old list is written empty, so the two cannot disagree
    // at the next start.
    EXPECT_EQ(written.deviceCount(), 0u);
    ASSERT_TRUE(QFileInfo::exists(file("InfoTree.bin")));
    // The exact list also proves that saving leaves no temporary file behind.
    EXPECT_EQ(FilesIn(dir.path()), (QStringList{"Info.bin", "Info1.bin", "InfoTree.bin", OperationLogName()}));

    LoadDevTypeList();
    auto again = create();
    EXPECT_EQ(treeTexts(*again), (QStringList{"P", "  Enc4", "Added"}));
    // The first child of the first top row, which is Enc4 under P. Address and port must survive
    // the move from the settings list to the tree file.
    const auto unit = again->Tree().node(again->Tree().children(again->Tree().topLevel()[0])[0]);
    EXPECT_EQ(unit->record.ip, "10.1.1.1");
    EXPECT_EQ(unit->record.port, 1000);
}

TEST_F(MainWindow, AFailedSaveAtCloseIsReportedAndTheRestStillRuns)
{
    store.writeInt("", "IsRegistrySave", 1);
    auto w = create();
    // A new title, so that the close has something to write.
    w->Settings().applyOptions("Head-end B", "", true);
    // Raised only after create(), because a start with registry saving on writes a block itself
    // when the store holds none.
    store.failWrites = true;
    w->close();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Close Error"});
    // The settings failed to save, yet the tree file is written and the list released: one failing
    // step of the close must not stop the others.
    EXPECT_TRUE(QFileInfo::exists(file("InfoTree.bin")));
    EXPECT_EQ(GetDevCount(), 0);
}

TEST_F(MainWindow, ARegistryThatCannotBeWrittenAtCloseIsReported)
{
    store.writeInt("", "IsRegistrySave", 1);
    auto w = create();
    // Writes succeed here and only the final flush fails. The close has to look at the result of
    // sync(), as no exception tells it.
    store.failSync = true;
    w->close();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Close Error"});
}

TEST_F(MainWindow, AFailedTreeSaveKeepsTheOldDeviceList)
{
    // No tree file yet: the tree comes from the settings block's list.
    WriteAll(file("Info.bin"), SettingsFile("Site", "", {{100, "P", "P", 0}, {9, "10.1.1.1", "Enc4", 1000}}));
    {
        auto w = create();
        // Made after create(), so that the start finds no tree file. A folder of that name then
        // stands in the way of the save.
        ASSERT_TRUE(QDir(dir.path()).mkdir("InfoTree.bin"));  // the tree file cannot be written
        w->close();
        EXPECT_EQ(dialogs.messageTexts(), QStringList{"Close Error"});
    }
    const SettingsBlock written = SettingsBlockFromFile(ReadAll(file("Info.bin")));
    EXPECT_EQ(written.title, "Site");
    // Both entries are kept, because with the tree unsaved this list is the only copy of the
    // devices. Emptying it would lose them at the next start.
    EXPECT_EQ(written.deviceCount(), 2u);

    ASSERT_TRUE(QDir(file("InfoTree.bin")).removeRecursively());
    LoadDevTypeList();
    auto again = create();
    EXPECT_EQ(treeTexts(*again), (QStringList{"P", "  Enc4"}));
}

TEST_F(MainWindow, AFileThatCannotBeReplacedAtCloseIsReported)
{
    // A folder standing where the file goes: the file cannot be replaced.
    for (const char* blocked : {"InfoTree.bin", "Info.bin"}) {
        SCOPED_TRACE(blocked);
        // The first pass can leave an Info.bin from its close. It has to go, or mkdir could not
        // make a folder of that name in the second pass.
        QFile::remove(file(blocked));
        // Messages pile up over the passes, so only those after this count belong to the current
        // one.
        const qsizetype before = dialogs.messageTexts().size();
        auto w = create();
        ASSERT_TRUE(QDir(dir.path()).mkdir(blocked));
        w->close();
        EXPECT_EQ(dialogs.messageTexts().mid(before), QStringList{"Close Error"});
        EXPECT_EQ(GetDevCount(), 0) << "the lists are released all the same";
        w.reset();
        ASSERT_TRUE(QDir(file(blocked)).removeRecursively());
        LoadDevTypeList();
    }
}

TEST_F(MainWindow, ShowingFillsCaptionsColumnsAndRows)
{
    auto w = create();
    w->show();
    const auto header = [](QTreeWidget* list) {
        QStringList texts;
        for (int i = 0; i < list->columnCount(); ++i)
            texts << list->headerItem()->text(i);
        return texts;
    };
    EXPECT_EQ(header(w->ListView2), (QStringList{"Equipment Name", "IP Address", "Equipment Type",
                                                 "ErrorInformations", "SystemTime"}));
    EXPECT_EQ(header(w->ListView3), (QStringList{"Name", "Info"}));
    QStringList rows;
    for (int i = 0; i < w->ListView3->topLevelItemCount(); ++i)
        rows << w->ListView3->topLevelItem(i)->text(0);
    EXPECT_EQ(rows, (QStringList{"Equipment Type", "IP Address", "Version", "HardWare Version",
                                 "SoftWare Version"}));
    EXPECT_EQ(w->SpeedButton1->text(), "AddFreqPoint");
    EXPECT_EQ(w->Tree1->text(), "AddFreqPoint");
    EXPECT_EQ(w->TreeView1->toolTip(), "Equipment Tree");
    EXPECT_EQ(w->PageControl1->toolTip(), "Equipment operation area");

    w->SetAddressRow("192.168.1.7");
    // The constant must keep pointing at the "IP Address" row, the second in the list checked
    // above. Moving rows without it would put addresses on the wrong line.
    EXPECT_EQ(w->ListView3->topLevelItem(TForm1::kRowAddress)->text(1), "192.168.1.7");
}

TEST_F(MainWindow, SystemSettingTakesTheOptionsOnOkOnly)
{
    WriteAll(file("Info.bin"), SettingsFile("Old"));
    auto w = create();
    // The key stays the same as long as the pixmap is not replaced, so comparing it shows that the
    // old picture was kept and not loaded anew.
    const qint64 logo = w->Image1->pixmap().cacheKey();

    dialogs.rejectModal();
    w->SystemSetting1Click();
    EXPECT_EQ(w->windowTitle(), "Old");

    // A longer title than the field holds is cut; a missing logo keeps the picture.
    answerOptions(QString(600, 'T'), file("missing.png"), false);
    w->SystemSetting1Click();
    // The title holds 511 bytes. With plain letters that is 511 characters, so 600 are cut to 511.
    EXPECT_EQ(w->windowTitle(), QString(511, 'T'));
    EXPECT_EQ(w->Image1->pixmap().cacheKey(), logo);

    answerOptions(QString(511, 'T'), writePicture("new.png", 21), false);
    w->SystemSetting1Click();
    EXPECT_EQ(w->Image1->pixmap().width(), 21);
    EXPECT_EQ(dialogs.modalTitles(), (QStringList{"Options", "Options", "Options"}));
    w->close();

    // The 511 characters survive a close and a start.
    LoadDevTypeList();
    EXPECT_EQ(create()->windowTitle(), QString(511, 'T'));
}

TEST_F(MainWindow, ATitleOfWideCharactersIsCutBetweenCharacters)
{
    auto w = create();
    answerOptions(QString(300, QChar(0x4E2D)), "", false);  // three bytes each
    w->SystemSetting1Click();
    // 300 characters of three bytes make 900 bytes. 511 / 3 is 170 with one byte over, so 170
    // characters (510 bytes) stay, and the spare byte must not take a part of the next one.
    EXPECT_EQ(w->windowTitle(), QString(170, QChar(0x4E2D)));
    w->close();
    const std::string title = SettingsBlockFromFile(ReadAll(file("Info.bin"))).title;
    EXPECT_EQ(QString::fromStdString(title), QString(170, QChar(0x4E2D)));
}

TEST(OptionsDialog, BrowseFillsTheLogoPathUnlessCancelled)
{
    DialogScript dialogs;
    TfrmOptions options;
    EXPECT_EQ(options.windowTitle(), "Options");
    options.edtSoftImgFilename->setText("old.bmp");
    // An empty file name stands for a cancelled file dialog, and the old path must stay.
    dialogs.answerFile("");
    options.SpeedButton1->click();
    EXPECT_EQ(options.edtSoftImgFilename->text(), "old.bmp");
    dialogs.answerFile("/pictures/new.png");
    options.SpeedButton1->click();
    EXPECT_EQ(options.edtSoftImgFilename->text(), "/pictures/new.png");
    EXPECT_EQ(dialogs.files().at(0).kind, FileDialogKind::Open);
}

TEST_F(MainWindow, WithRegistrySaveTheOptionsGoBackToTheRegistryValue)
{
    store.writeInt("", "IsRegistrySave", 1);
    auto w = create();
    EXPECT_TRUE(store.readBinary("", "Info"));  // a zero block was written and used
    EXPECT_EQ(w->windowTitle(), "Network Management Software");
    answerOptions("From Options", "", true);
    w->SystemSetting1Click();
    w->close();
    const auto value = store.readBinary("", "Info");
    ASSERT_TRUE(value);
    EXPECT_EQ(SettingsBlock::decode(*value).title, "From Options");
    // With registry saving on, the settings go to the store alone. A file written as well would
    // leave two copies that can drift apart.
    EXPECT_FALSE(QFileInfo::exists(file("Info.bin")));
}

TEST_F(MainWindow, UserSettingFillsTheDialogAndConfirmUpdatesTheStatusBar)
{
    auto w = create();
    // The checks in here run while the dialog is open, as its fields have to be read before the
    // confirm click closes it.
    dialogs.answerModal([](QDialog& d) {
        auto& users = static_cast<TAboutBox12&>(d);
        EXPECT_EQ(users.Edit5->text(), "op");
        EXPECT_EQ(users.ComboBox1->count(), 2);
        EXPECT_EQ(users.ComboBox1->currentIndex(), 1);
        users.Edit2->setText("op1");
        users.CheckBox1->click();
        users.CheckBox2->click();
        users.BitBtn1->click();
        return d.result();
    });
    w->N31Click();
    EXPECT_EQ(dialogs.modalTitles(), QStringList{"User Setting"});
    // The texts after a confirm differ from those at the start: " User Name  op" here, "User Name:
    // op" there. They are compared exactly, so a change of one form does not cover the other.
    EXPECT_EQ(w->PanelText(TForm1::kPanelUser), " User Name  op");
    EXPECT_EQ(w->PanelText(TForm1::kPanelLevel), "User's Authority  Operator");
    EXPECT_EQ(w->PanelText(TForm1::kPanelAutoSignIn), "Auto Register  Yes");
    // Read from the users file, so the choice is known to be saved and not only shown.
    EXPECT_EQ(ReadUsers(dir.path()).autoSignIn, 1);
}

TEST_F(MainWindow, AboutShowsNameAndVersion)
{
    auto w = create();
    dialogs.answerModal([](QDialog& d) {
        auto& about = static_cast<TAboutBox8&>(d);
        EXPECT_EQ(about.Label2->text(), "Network Management System");
        EXPECT_EQ(about.lbVersion->text(), "Version:" + QString::fromStdString(VersionText()));
        about.OKButton->click();
        return d.result();
    });
    w->N34Click();
    EXPECT_EQ(dialogs.modalTitles(), QStringList{"About"});
}

TEST_F(MainWindow, TwoOutputMuxTimeoutEditIsInSeconds)
{
    auto w = create();
    // Spaces around the number are accepted and seconds become milliseconds: 12 gives 12000. A
    // text that is no number throws before the setting is touched.
    w->edtOut2MuxTimeoutChange(" 12 ");
    EXPECT_EQ(w->Settings().out2MuxTimeoutMs(), 12000);
    EXPECT_THROW(w->edtOut2MuxTimeoutChange("12a"), ConvertError);
    EXPECT_EQ(w->Settings().out2MuxTimeoutMs(), 12000);
}

TEST_F(MainWindow, TheMultiplexerPagesTimeoutEditIsTheWindowsSetting)
{
    auto w = create();
    w->Page(FirstGenPage::Multiplexer);
    auto* edit = w->findChild<QLineEdit*>("edtOut2MuxTimeout");
    ASSERT_NE(edit, nullptr);
    // The count of one message at the end covers this step too, so emptying the edit must not
    // bring up a message of its own.
    edit->clear();
    QTest::keyClicks(edit, "7");
    EXPECT_EQ(w->Settings().out2MuxTimeoutMs(), 7000);
    // The value has to reach the running pages at once, not only the window's settings: 7 gives
    // 7000 in both.
    EXPECT_EQ(RunningPageTimeouts().out2MuxTimeoutMs, 7000);
    // A typed non-number changes nothing and tells the operator.
    QTest::keyClicks(edit, "x");
    EXPECT_EQ(w->Settings().out2MuxTimeoutMs(), 7000);
    EXPECT_EQ(dialogs.messages().size(), 1u);
}

TEST_F(MainWindow, TreeWidgetFollowsTheModelAlsoFromOtherThreads)
{
    auto w = create();
    DeviceTreeModel& tree = w->Tree();
    const DevNodeId point = tree.addFreqPoint("P");
    const DevNodeId a = tree.addUnit(point, 0x75, "A", "10.0.0.1", 2007).id;
    const DevNodeId b = tree.addUnit(point, 0x75, "B", "10.0.0.2", 2007).id;
    EXPECT_EQ(treeTexts(*w), (QStringList{"P", "  A", "  B"}));
    const auto iconOf = [&](DevNodeId id) { return w->ItemOfNode(id)->icon(0).cacheKey(); };
    EXPECT_EQ(iconOf(a), w->ImageList2[kImageOffline].cacheKey());

    // The join makes the next check certain: the model has changed by then, but the widget is
    // updated by an event that the UI thread has not handled yet.
    std::thread monitor([&] { tree.applyIfPresent(a, {.kind = std::nullopt, .image = kImageOnline}); });
    monitor.join();
    EXPECT_EQ(iconOf(a), w->ImageList2[kImageOffline].cacheKey());  // not touched off the UI thread
    QCoreApplication::processEvents();
    EXPECT_EQ(iconOf(a), w->ImageList2[kImageOnline].cacheKey());

    // Deleting the selected node: widget and model select the same neighbour.
    w->SelectNode(b);
    EXPECT_EQ(GetDevIp(MainSelection()), "10.0.0.2");
    const DevNodeId next = tree.remove(b);
    // remove() returns the node that is selected next. With b gone that is its sibling a, and the
    // widget must move to the same one.
    EXPECT_EQ(next, a);
    EXPECT_EQ(w->ItemOfNode(b), nullptr);
    EXPECT_EQ(w->NodeOfItem(w->TreeView1->currentItem()), tree.selected());

    // A change queued for a node deleted meanwhile is dropped.
    std::thread late([&] { tree.applyIfPresent(a, {.kind = std::nullopt, .image = kImageStatus49}); });
    late.join();
    // The change was queued while a still existed. When the event is handled the node is gone, so
    // the update has to look it up again and cope with finding nothing.
    tree.remove(a);
    QCoreApplication::processEvents();
    EXPECT_EQ(treeTexts(*w), QStringList{"P"});
}

TEST_F(MainWindow, ReportsGoToTheAlarmList)
{
    // A type code without a name.
    auto overrides = std::make_shared<ResourceOverrides>();
    overrides->texts[kResDeviceTypeNameBase + 0xFE] = "";
    SetResourceOverrides(overrides);
    // The names were loaded before the override was set, so they are loaded again for the blank
    // one to count.
    LoadDeviceTypeNames();
    auto w = create();
    w->AddReport(kImageFreqPoint, "10.0.0.9", 0xFE, "Offline");
    w->AddReport(kImageFreqPoint, "10.0.0.8", 0x75, "Online");
    w->AddReport(kImageFreqPoint, "10.0.0.7", 0x75, "Alarm");
    QTreeWidgetItem* first = w->ListView2->topLevelItem(0);
    // A type without a name is shown as D and its code in hex, so 0xFE becomes DFE in both the
    // name and the type column.
    EXPECT_EQ(first->text(0), "DFE");
    EXPECT_EQ(first->text(1), "10.0.0.9");
    EXPECT_EQ(first->text(2), "DFE");
    EXPECT_EQ(first->text(3), "Offline");
    EXPECT_FALSE(first->text(4).isEmpty());

    w->N29Click();  // nothing selected: the last row goes
    EXPECT_EQ(w->ListView2->topLevelItemCount(), 2);
    // Of Offline, Online and Alarm the last was removed. With the first row selected, the next
    // call takes Offline and leaves Online.
    EXPECT_EQ(w->ListView2->topLevelItem(1)->text(3), "Online");
    w->ListView2->setCurrentItem(first);
    w->N29Click();
    ASSERT_EQ(w->ListView2->topLevelItemCount(), 1);
    EXPECT_EQ(w->ListView2->topLevelItem(0)->text(3), "Online");
    w->N36Click();
    EXPECT_EQ(w->ListView2->topLevelItemCount(), 0);
    w->N29Click();  // an empty list stays empty
}

TEST_F(MainWindow, AMonitorReportHeldBackShowsTheTimeItWasMade)
{
    auto w = create();
    // Built from local time, and shown as local time below, so the expected text does not depend
    // on the machine's time zone.
    const ReportClock::time_point made =
        ReportClock::from_time_t(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)).toSecsSinceEpoch());
    // The sink gets its clock from the test. A time taken at delivery would be today's and would
    // not match the fixed one.
    QueuedMonitorSink toUi(w.get(), *w, [made] { return made; });
    {
        // A page waiting for its unit holds the monitor's reports back.
        ModalHoldScope hold;
        // After the join the report has already been handed over, so the empty list below is due
        // to the hold and not to a slow thread.
        std::thread monitor([&] { toUi.ReportAlarm({0, "10.0.0.9", 0x75, "Offline"}); });
        monitor.join();
        QCoreApplication::processEvents();
        EXPECT_EQ(w->ListView2->topLevelItemCount(), 0);
    }
    ASSERT_TRUE(ProcessEventsUntil([&] { return w->ListView2->topLevelItemCount() == 1; }));
    EXPECT_EQ(w->ListView2->topLevelItem(0)->text(4), "2026-03-04 05:06:07");
    const std::vector<std::uint8_t> log = ReadAll(QString::fromStdString(OperationLog().Path()));
    const std::string text(log.begin(), log.end());
    // The log line must carry the time of the report as well, not the time at which the hold
    // ended.
    EXPECT_TRUE(text.ends_with("\tOffline\t2026-03-04 05:06:07\r\n")) << text;
}

TEST_F(MainWindow, AlarmRowsShowTheirFamilysImageAndTheirWholeText)
{
    auto w = create();
    // The state rows' image, then the images of families 0x40 to 0x46.
    const int images[] = {0, 7, 11, 4, 2, 3, 1, 9};
    const std::string longText(300, 'e');
    for (int image : images)
        w->AddReport(image, "10.0.0.9", 0x40, QString::fromStdString(longText));
    // Equal icons share a cache key, so the set grows only with distinct images: eight reports
    // must leave eight keys.
    std::set<qint64> seen;
    for (int row = 0; row < w->ListView2->topLevelItemCount(); ++row) {
        SCOPED_TRACE(row);
        const QTreeWidgetItem* item = w->ListView2->topLevelItem(row);
        EXPECT_FALSE(item->icon(0).isNull());
        seen.insert(item->icon(0).cacheKey());
        EXPECT_EQ(item->toolTip(3), QString::fromStdString(longText));
    }
    EXPECT_EQ(seen.size(), std::size(images)) << "each family its own image";
    // Not the status bar's muted speaker.
    EXPECT_FALSE(seen.contains(w->ImageList2[kImageSoundOff].cacheKey()));
    EXPECT_TRUE(w->ListView2->header()->stretchLastSection());
    const int textWidth = w->ListView2->fontMetrics().horizontalAdvance(QString::fromStdString(longText));
    EXPECT_GE(w->ListView2->header()->sectionSize(3), textWidth) << "a column as wide as its longest text";
}

namespace {

// Counts how often the list measures a cell.
class CountingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        ++measured;
        return QStyledItemDelegate::sizeHint(option, index);
    }
    // Mutable because sizeHint() is const in the base class and still has to count.
    mutable int measured = 0;
};

}  // namespace

TEST_F(MainWindow, ANewAlarmRowIsMeasuredAloneNotTheWholeList)
{
    // A long run keeps every row; measuring them all at each new row made
    // the window stall longer with every report.
    auto w = create();
    w->show();
    // The list does not take ownership of a delegate, so the list is made its parent and deletes
    // it.
    auto* counting = new CountingDelegate(w->ListView2);
    w->ListView2->setItemDelegate(counting);
    constexpr int kRows = 200;
    for (int row = 0; row < kRows; ++row) {
        w->AddReport(kImageFreqPoint, QString("10.0.%1.%2").arg(row / 250).arg(row % 250), 0x40, "Online");
        // Lets the list lay out after every row, as in a long run. Adding all rows first would
        // merge the layouts and hide the cost being measured.
        QCoreApplication::processEvents();
    }
    // The limit is 200 rows of 5 cells at 4 measures each, or 4000. Measuring the whole list at
    // each new row would take 5 * (1 + 2 + ... + 200), or 100500.
    EXPECT_LT(counting->measured, kRows * 5 * 4) << "measures grow with the rows, not with their square";
    EXPECT_GE(w->ListView2->header()->sectionSize(1),
              w->ListView2->fontMetrics().horizontalAdvance("10.0.0.199"));
}

TEST_F(MainWindow, SoundIconSwitchesTheAlarmSound)
{
    auto w = create();
    EXPECT_TRUE(w->AlarmSoundOn());
    w->StatusBar1Sound->click();
    EXPECT_FALSE(w->AlarmSoundOn());
    EXPECT_EQ(w->StatusBar1Sound->icon().cacheKey(), w->ImageList2[kImageSoundOff].cacheKey());
    w->StatusBar1Sound->click();
    EXPECT_TRUE(w->AlarmSoundOn());
}

TEST_F(MainWindow, UndoAndRedoFollowTheFramesSnapshotNotices)
{
    class UndoFrame : public ProbeFrame {
    public:
        bool undo = true;
        bool redo = false;
        bool CanUndo() override { return undo; }
        bool CanRedo() override { return redo; }
    } frame;
    auto w = create();
    // The frame could undo at this point, so a button that stays disabled shows that the code was
    // ignored and not that there was nothing to undo.
    w->UndoRedoChanged(&frame, 12345);  // not a snapshot notice
    EXPECT_FALSE(w->btnUndo->isEnabled());
    for (int code : {kUndoSnapshotPushed, kUndoSnapshotUndone, kUndoSnapshotRedone}) {
        // A push gives undo only, an undo gives redo only, and a redo gives both, so the two
        // buttons are seen to follow the frame separately.
        frame.undo = code != kUndoSnapshotUndone;
        frame.redo = code != kUndoSnapshotPushed;
        w->UndoRedoChanged(&frame, code);
        EXPECT_EQ(w->btnUndo->isEnabled(), frame.undo) << code;
        EXPECT_EQ(w->btnRedo->isEnabled(), frame.redo) << code;
    }
}

TEST_F(MainWindow, OnASmallScreenTheWholeWindowWithItsStatusBarIsOnIt)
{
    auto w = create();
    // A window larger than the offscreen screen.
    const QRect free = w->screen()->availableGeometry();
    // 200 pixels too large each way and set before the window is shown, so showing it has to bring
    // the size down.
    w->resize(free.size() + QSize(200, 200));
    w->show();
    EXPECT_TRUE(free.contains(w->frameGeometry())) << "frame " << w->frameGeometry().height() << " on "
                                                   << free.height();
    QStatusBar* bar = w->statusBar();
    // Fitting the screen is not enough: the height must not be won by squeezing the status bar or
    // pushing it out of the window.
    EXPECT_GE(bar->height(), bar->sizeHint().height()) << "the status bar shows whole";
    EXPECT_TRUE(w->rect().contains(bar->geometry()));
}
