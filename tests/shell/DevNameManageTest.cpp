/*
 * Drives the device-name dialog through its grid, its software-name field and its save and load
 * buttons, with queued answers standing in for the operator at each file dialog. The fixture
 * supplies a fresh dialog and a temporary directory, so what one test saves cannot reach another.
 * The later tests open the dialog from the main window's menu, and check that dialogs made while
 * content is deferred build their controls on first use and not before. Answers must be queued
 * before the click or trigger that opens a dialog, and they are used in that order.
 */
#include "shell/dialogs/TfrmDevNameManage.h"

#include "MainWindowFixture.h"
#include "core/DeviceTypeNames.h"
#include "shell/dialogs/TfrmModifIp.h"
#include "support/qt/DialogScript.h"
#include "platform/DialogGate.h"
#include "widgets/DeferredContent.h"

#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using namespace vek;
using namespace vek::test;

namespace {

using Rows = std::vector<DevNameRow>;

class DevNameManage : public ::testing::Test {
protected:
    // The members are built before this body runs, so the dialog already exists when the names are
    // loaded; they are in place before a test body fills the grid.
    DevNameManage() { LoadDeviceTypeNames(); }

    // Replaces the whole grid. Column 2 gets the marker "old", which is not part of a DevNameRow,
    // so a test can tell whether a load has rewritten that column. The grid takes ownership of the
    // items.
    void SetRows(const Rows& rows)
    {
        QTableWidget* grid = dialog.sgDevNameManage;
        grid->setRowCount(0);
        for (const DevNameRow& row : rows) {
            const int r = grid->rowCount();
            grid->insertRow(r);
            const QString texts[] = {Q(row.id), Q(row.display), "old", Q(row.name)};
            for (int c = 0; c < 4; ++c)
                grid->setItem(r, c, new QTableWidgetItem(texts[c]));
        }
    }
    QString Path(const char* name) const { return dir.filePath(name); }
    std::string Read(const QString& path) const
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll().toStdString();
    }

    QTemporaryDir dir;
    TfrmDevNameManage dialog;
    DialogScript dialogs;
};

}  // namespace

TEST_F(DevNameManage, FillsFromTheTypeNamesAndTheTitle)
{
    dialog.FillFromTypeNames("Network Management System");
    EXPECT_EQ(dialog.windowTitle(), "Gen Dev Name File");
    EXPECT_EQ(dialog.edtSoftwareName->text(), "Network Management System");
    QTableWidget* grid = dialog.sgDevNameManage;
    EXPECT_EQ(grid->horizontalHeaderItem(3)->text(), "New Name");
    // Counts the codes 0 to 254 that have a name, each comparison adding 0 or 1; code 255 is left
    // out.
    int expected = 0;
    for (int code = 0; code <= 254; ++code)
        expected += !DeviceTypeNameRaw(code).empty();
    ASSERT_EQ(grid->rowCount(), expected);
    ASSERT_GT(expected, 0);
    // This search has no upper bound. It ends only because the assertion above has shown that at
    // least one code has a name.
    const int first = [] {
        for (int code = 0;; ++code)
            if (!DeviceTypeNameRaw(code).empty())
                return code;
    }();
    EXPECT_EQ(grid->item(0, 0)->text(), Q(DevNameSectionOf(first)));
    EXPECT_EQ(grid->item(0, 1)->text(), "1");
    EXPECT_EQ(grid->item(0, 2)->text(), Q(DeviceTypeNameRaw(first)));
    // The new name starts out equal to the old one, so an untouched row keeps its name.
    EXPECT_EQ(grid->item(0, 3)->text(), grid->item(0, 2)->text());
}

TEST_F(DevNameManage, SaveAndLoadRoundTrip)
{
    const Rows rows = {{"04", "1", "QM-140"}, {"47", "0", "Mux"}, {"8A", "1", "IPQAM"}};
    SetRows(rows);
    dialog.edtSoftwareName->setText("Head End");
    dialogs.answerFile(Path("names.ini"));
    dialog.Button1->click();
    ASSERT_EQ(dialogs.files().size(), 1u);
    EXPECT_EQ(dialogs.files()[0].kind, FileDialogKind::Save);
    EXPECT_TRUE(dialogs.files()[0].fileName.endsWith(".ini"));

    // Emptying the grid and the name field makes sure that what is read back below came from the
    // file.
    SetRows({});
    dialog.edtSoftwareName->clear();
    dialogs.answerFile(Path("names.ini"));
    dialog.LoadDevNameFile->click();
    EXPECT_EQ(dialog.edtSoftwareName->text(), "Head End");
    EXPECT_EQ(dialog.Rows(), rows);
    EXPECT_EQ(dialog.sgDevNameManage->item(2, 2)->text(), "IPQAM");  // old name = loaded name
}

TEST_F(DevNameManage, CancelledFileDialogsChangeNothing)
{
    SetRows({{"04", "1", "A"}});
    dialog.edtSoftwareName->setText("S");
    // One empty answer for each button: an empty file name counts as a cancelled dialog.
    dialogs.answerFile("").answerFile("");
    dialog.Button1->click();
    dialog.LoadDevNameFile->click();
    EXPECT_EQ(dialog.Rows(), (Rows{{"04", "1", "A"}}));
    EXPECT_EQ(dialog.edtSoftwareName->text(), "S");
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(DevNameManage, LoadingAFileWithoutSoftwareNameShowsVek)
{
    QFile file(Path("plain.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Only [05] becomes a row: [5] is not taken although it has a name, and [06] has no NAME. The
    // missing DISPLAY of [05] reads as "1".
    file.write("[5]\nNAME=five\n[05]\nNAME=zero five\n[06]\nDISPLAY=0\n");
    file.close();
    dialogs.answerFile(Path("plain.ini"));
    dialog.LoadDevNameFile->click();
    EXPECT_EQ(dialog.edtSoftwareName->text(), "VEK");
    EXPECT_EQ(dialog.Rows(), (Rows{{"05", "1", "zero five"}}));
}

TEST_F(DevNameManage, SaveFailureIsReported)
{
    SetRows({{"04", "1", "A"}});
    // The directory "missing" is never created, so the file cannot be opened for writing.
    dialogs.answerFile(Path("missing/names.ini"));
    dialog.Button1->click();
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_TRUE(dialogs.messageTexts()[0].startsWith("Cannot write"));
}

// --- the main window's menu commands ---------------------------------------------

class MainWindowSettingsMenu : public MainWindowFixture {};

TEST_F(MainWindowSettingsMenu, OpensTheIpSettingsAndDeviceNameDialogs)
{
    create();
    QString software;
    int rows = 0;
    dialogs.answerModal([](QDialog& d) {
        EXPECT_NE(dynamic_cast<TfrmModifIp*>(&d), nullptr);
        return int(QDialog::Rejected);
    });
    dialogs.answerModal([&](QDialog& d) {
        // A cast to a reference throws if another dialog opens here, so the two answers must match
        // the order of the triggers below.
        auto& manage = dynamic_cast<TfrmDevNameManage&>(d);
        software = manage.edtSoftwareName->text();
        rows = manage.sgDevNameManage->rowCount();
        return int(QDialog::Rejected);
    });
    w->mnuModifIp->trigger();
    w->mnuDevNameManage->trigger();
    EXPECT_EQ(dialogs.modalTitles(), (QStringList{"Modif Ip", "Gen Dev Name File"}));
    EXPECT_EQ(software, w->windowTitle());
    EXPECT_GT(rows, 0);
}

TEST(StartUpDialogs, MadeAtStartUpTheyBuildTheirControlsWhenFirstOpened)
{
    LoadDeviceTypeNames();
    std::unique_ptr<TfrmModifIp> modifIp;
    std::unique_ptr<TfrmDevNameManage> names;
    {
        // Content is deferred only while this object lives; both dialogs must be constructed
        // inside the block.
        const DeferContent startUp;
        modifIp = std::make_unique<TfrmModifIp>();
        names = std::make_unique<TfrmDevNameManage>();
    }
    EXPECT_EQ(modifIp->findChild<QWidget*>("edtVekPort"), nullptr);
    EXPECT_EQ(names->findChild<QWidget*>("sgDevNameManage"), nullptr);
    EXPECT_EQ(modifIp->windowTitle(), "Modif Ip") << "the window itself is there";

    // Filling before the dialog is shown builds it first.
    names->FillFromTypeNames("Title");
    EXPECT_EQ(names->edtSoftwareName->text(), "Title");
    EXPECT_GT(names->sgDevNameManage->rowCount(), 0);

    DialogScript dialogs;
    QString port;
    dialogs.answerModal([&](QDialog&) {
        // Read while the dialog is open, since its controls are first built on the way to being
        // shown.
        port = modifIp->edtVekPort->text();
        return int(QDialog::Rejected);
    });
    RunModal(*modifIp);
    EXPECT_EQ(port, "2007");
    EXPECT_FALSE(modifIp->Timer1->isActive()) << "its probe stops when it closes";
}

TEST(StartUpDialogs, TheEventLoopAloneBuildsNothing)
{
    std::unique_ptr<TfrmModifIp> dialog;
    {
        const DeferContent startUp;
        dialog = std::make_unique<TfrmModifIp>();
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialog->ContentBuilt());
    dialog->show();
    // No events are processed between show() and this check, so the controls must be built within
    // show() itself.
    EXPECT_TRUE(dialog->ContentBuilt());
    EXPECT_TRUE(dialog->edtVekPort->isVisible());
    dialog->hide();
}
