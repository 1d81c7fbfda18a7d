#pragma once
// The main window over a temporary current folder, driven through its own
// actions with scripted dialogs, for the tests of its device tree, device
// selection, toolbar and monitor.
#include "ShellForms.h"

#include "ProbeFrame.h"
#include "shell/app/AppForms.h"
#include "frames/DevFrameTable.h"
#include "frames/TDevInfos.h"
#include "frames/TfmDev.h"
#include "shell/app/DeviceTypeRegistrations.h"
#include "shell/mainwindow/DevPages.h"
#include "shell/tree/EquipmentDialogs.h"
#include "shell/mainwindow/TForm1.h"
#include "shell/mainwindow/TPageControl.h"
#include "support/FakeDevice.h"
#include "support/TestWaits.h"
#include "support/qt/DialogScript.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

namespace vek::test {

constexpr int kProbeType = 0xE1;    // a registered type whose frame records its calls
constexpr int kFailingType = 0xE2;  // a registered type whose frame cannot be built
constexpr int kCommType = 0x75;     // a registered type with a plain frame, built at start

inline QString Q(const std::string& text) { return QString::fromStdString(text); }

// A device frame that also records the toolbar's factory setting.
class ToolbarProbe : public ProbeFrame {
public:
    using ProbeFrame::ProbeFrame;
    int AfterFactorySetting() override
    {
        calls << "AfterFactorySetting";
        return 0;
    }
};

inline std::vector<Bytes> Sent(const FakeDevice& dev)
{
    std::vector<Bytes> out;
    for (const auto& r : dev.received())
        out.push_back(r.bytes);
    return out;
}

// The main window over a temporary current folder, with the equipment
// dialogs and two test types registered after the program's own.
class MainWindowFixture : public ::testing::Test {
protected:
    MainWindowFixture() : previousFolder_(QDir::currentPath())
    {
        QDir::setCurrent(dir.path());
        RegisterDeviceTypes();
        RegisterDeviceType(kProbeType, "Probe",
                           [this](QWidget* owner) {
                               probe = new ToolbarProbe(owner, kProbeType);
                               return probe;
                           },
                           true);
        RegisterDeviceType(kFailingType, "Failing",
                           [](QWidget*) -> TfmDev* { throw std::runtime_error("no frame today"); }, true);
        LoadDevTypeList();

        env.Folder = dir.path();  // also the current folder; keeps the operation log here
        env.Forms = &forms;
        env.Store = &store;
        env.CommandTimings = {.replyTimeoutMs = kAnsweredWaitMs, .remoteSaveWaitMs = 1000, .factorySettingWaitMs = 5000,
                              .ds3ReloadWaitMs = 500, .configFileTimeoutMs = kAnsweredWaitMs};
        env.CommandWait = [this](int ms) { waits.push_back(ms); };
    }
    ~MainWindowFixture() override
    {
        w.reset();
        QDir::setCurrent(previousFolder_);
    }

    // A window made with env; the fixture fills env with short waits first.
    void create()
    {
        w.reset();
        w = std::make_unique<TForm1>(env);
        w->FormCreate();
        // The dialogs come after the window, whose pages complete the type list.
        forms.AboutBox2 = std::make_unique<TAboutBox2>();
        forms.AboutBox = std::make_unique<TAboutBox>();
        forms.AboutBox1XX = std::make_unique<TAboutBox1XX>();
    }

    // --- the tree through the dialogs -------------------------------------
    DevNodeId addFreqPoint(const QString& name, QAction* via)
    {
        dialogs.answerModal([name](QDialog& d) {
            auto& box = static_cast<TAboutBox&>(d);
            box.edtFreqPoint->setText(name);
            box.BitBtn1->click();
            return d.result();
        });
        return newNode([via] { via->trigger(); });
    }
    void answerNewUnit(int kind, const QString& name, const QString& ip, const QString& port = {})
    {
        dialogs.answerModal([=](QDialog& d) {
            auto& dialog = static_cast<TAboutBox1XX&>(d);
            dialog.ComboBox1->setCurrentIndex(dialog.IndexOfType(kind));
            emit dialog.ComboBox1->activated(dialog.ComboBox1->currentIndex());
            dialog.Edit1->setText(name);
            dialog.Edit2->setText(ip);
            if (!port.isEmpty())
                dialog.edtPort->setText(port);
            dialog.btnOk->click();
            return d.result();
        });
    }
    // "Add Equipment" from the tree's pop-up menu, which every selection leaves on.
    DevNodeId addUnit(int kind, const QString& name, const QString& ip, const QString& port = {})
    {
        answerNewUnit(kind, name, ip, port);
        return newNode([this] { w->pmiAddEquipment->trigger(); });
    }
    template <class F>
    DevNodeId newNode(F act)
    {
        const std::vector<DevNodeId> before = w->Tree().preorder();
        act();
        for (DevNodeId id : w->Tree().preorder())
            if (std::find(before.begin(), before.end(), id) == before.end())
                return id;
        return kNoDevNode;
    }

    // --- the selection ------------------------------------------------------
    void click(DevNodeId id)
    {
        QTreeWidgetItem* item = w->ItemOfNode(id);
        ASSERT_NE(item, nullptr);
        w->TreeView1->setCurrentItem(item);
        emit w->TreeView1->itemClicked(item, 0);
    }
    // A unit of the kind "Add Equipment" refuses reaches the tree only from
    // a tree file; it is put there as loading puts it.
    DevNodeId unitOn(FakeDevice& dev, int kind, DevNodeId point, bool online = false)
    {
        const DevNodeId id =
            kind == DeviceTreeModel::kRefusedUnitType
                ? w->Tree().append(point, DevNodeRecord::Unit(static_cast<std::uint8_t>(kind), "unit", dev.ip(), dev.port()),
                                   kImageOffline)
                : w->Tree().addUnit(point, static_cast<std::uint8_t>(kind), "unit", dev.ip(), dev.port()).id;
        if (online)
            w->Tree().applyIfPresent(id, {.kind = std::nullopt, .image = kImageOnline});
        return id;
    }
    // Selects a unit whose frame then keeps still: its status poll's reads
    // are not what a walk over the frames judges.
    TfmDev* selectStill(DevNodeId node)
    {
        click(node);
        QApplication::processEvents();
        TfmDev* frame = GetCurDevFrame();
        if (frame && frame->Timer1)
            frame->Timer1->stop();
        return frame;
    }
    // Every type the main window can show a frame for, the test doubles aside.
    static std::set<int> FrameTypes()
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
    QString info(int row) const { return w->ListView3->topLevelItem(row)->text(1); }
    QStringList visibleTabs() const
    {
        QStringList names;
        for (int i = 0; i < w->PageControl1->PageCount(); ++i)
            if (w->PageControl1->Page(i)->TabVisible())
                names << w->PageControl1->Page(i)->objectName();
        return names;
    }
    QStringList treeTexts() const
    {
        QStringList texts;
        for (QTreeWidgetItemIterator it(w->TreeView1); *it; ++it)
            texts << QString((*it)->parent() ? "  " : "") + (*it)->text(0);
        return texts;
    }
    qint64 iconOf(DevNodeId id) const { return w->ItemOfNode(id)->icon(0).cacheKey(); }
    qint64 image(int index) const { return w->ImageList2[index].cacheKey(); }

    QTemporaryDir dir;
    ProgramGlobals globals;
    MemoryRegistryStore store;
    DialogScript dialogs;
    TAppForms forms;
    TMainWindowEnv env;
    std::unique_ptr<TForm1> w;
    std::vector<int> waits;
    ToolbarProbe* probe = nullptr;

private:
    QString previousFolder_;
};

}  // namespace vek::test
