// Clicks on the main window through the window system's path (its QWindow,
// as a real click arrives) around a page that waits for a silent unit.
#include "support/qt/EventWait.h"
#include "MainWindowFixture.h"

#include "core/DeviceLink.h"
#include "platform/ReplyWait.h"

#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

using namespace vek;
using namespace vek::test;

namespace {

constexpr int kAskingType = 0xE3;
const Bytes kRead = B({0x47, 0x4A, 0x01});  // the unit never answers it
const Bytes kGet = B({0x47, 0x4A, 0x03});

int Ask(const FakeDevice& dev, const Bytes& request, int timeoutMs)
{
    u8 buf[64] = {};
    std::copy(request.begin(), request.end(), buf);
    return UdpRequest(dev.ip(), dev.port(), buf, sizeof buf, static_cast<int>(request.size()), timeoutMs);
}

// A page that reads its unit when it is activated, and a Get button.
class ReadingFrame : public ProbeFrame {
public:
    ReadingFrame(QWidget* owner, const FakeDevice& dev) : ProbeFrame(owner, kAskingType), dev_(dev)
    {
        btnGet = new QPushButton("Get", this);
        btnWait = new QPushButton("Wait", this);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(btnGet);
        layout->addWidget(btnWait);
        QObject::connect(btnGet, &QPushButton::clicked, [this] { Ask(dev_, kGet, 1000); });
        QObject::connect(btnWait, &QPushButton::clicked, [this] { Ask(dev_, kRead, 250); });
    }
    void SetActive(bool active) override
    {
        ProbeFrame::SetActive(active);
        if (active)
            Ask(dev_, kRead, 250);
    }
    QPushButton* btnGet;
    QPushButton* btnWait;

private:
    const FakeDevice& dev_;
};

class MainWindowClicks : public MainWindowFixture {
protected:
    MainWindowClicks()
    {
        dev.silentTo(kRead);
        dev.onPrefix(kGet, FakeDevice::Echo({0x01}));
        RegisterDeviceType(kAskingType, "Asking",
                           [this](QWidget* owner) {
                               frame = new ReadingFrame(owner, dev);
                               return frame;
                           },
                           true);
        LoadDevTypeList();
        SetReplyIndicatorDelayMs(50);
    }
    ~MainWindowClicks() override { SetReplyIndicatorDelayMs(kReplyIndicatorDelayMs); }

    void showWindow()
    {
        create();
        w->resize(900, 700);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
    QPoint inWindow(QWidget* widget, QPoint at) const { return widget->mapTo(w.get(), at); }
    void clickAt(QPoint at) { QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, at); }
    void clickGet()
    {
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(frame->btnGet->isVisible());
        dev.clearReceived();
        clickAt(inWindow(frame->btnGet, frame->btnGet->rect().center()));
        EXPECT_EQ(Sent(dev), std::vector<Bytes>{kGet}) << "Get asks its unit";
    }

    FakeDevice dev;
    ReadingFrame* frame = nullptr;
};

}  // namespace

TEST_F(MainWindowClicks, AfterTheTreeClickThatWaitedGetStillWorks)
{
    showWindow();
    const DevNodeId point = w->Tree().addFreqPoint("P");
    const DevNodeId unit = unitOn(dev, kAskingType, point, true);
    QTreeWidgetItem* item = w->ItemOfNode(unit);
    ASSERT_NE(item, nullptr);
    w->TreeView1->scrollToItem(item);
    const QPoint at = inWindow(w->TreeView1->viewport(), w->TreeView1->visualItemRect(item).center());

    clickAt(at);
    EXPECT_TRUE(ProcessEventsUntil([&] { return frame && frame->isVisible() && !ReplyWaitActive(); }));
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(Sent(dev).empty()) << "the page read its unit";
    clickGet();

    // A button whose handler waits leaves the next click working too.
    clickAt(inWindow(frame->btnWait, frame->btnWait->rect().center()));
    clickGet();

    // And the report list: its rows answer a click after the waits.
    const QPoint row = inWindow(w->ListView3->viewport(), w->ListView3->visualItemRect(w->ListView3->topLevelItem(1)).center());
    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, row);
    EXPECT_EQ(w->ListView3->currentItem(), w->ListView3->topLevelItem(1));
    EXPECT_EQ(QGuiApplication::modalWindow(), nullptr);
    EXPECT_EQ(NestedReplyWaits(), 0);
}

// The operator moves from a multiplexer (whose File menu shows "Read Data"
// and "Save Data") to a teletext multiplexer with an arrow key, opens File
// and clicks "Factory Setting" in the upper part of its row while the
// selection probes the new unit (which of the two multiplexers it is) and
// waits. The selection then hides "Read Data" and "Save Data", before the
// click is handed on: the entries below move up, and at the click's point
// now lies "Exit". The click still runs "Factory Setting", which asks first.
TEST_F(MainWindowClicks, AMenuClickKeptWhileASelectionChangesTheMenuRunsTheEntryClicked)
{
    showWindow();
    FakeDevice mux;
    FakeDevice teletextMux;
    const DevNodeId point = w->Tree().addFreqPoint("P");
    const DevNodeId first = unitOn(mux, 2, point, true);
    const DevNodeId second = unitOn(teletextMux, 12, point, true);
    {
        const WaitTimeScope silentUnitsTakeNoTime([](int) {});
        click(first);
        QApplication::processEvents();
    }
    ASSERT_TRUE(w->mnuReadData->isVisible());
    std::vector<std::string> ran;
    for (QAction* entry : {w->mnuFactorySetting, w->N6, w->mnuSaveData, w->mnuReadData})
        QObject::connect(entry, &QAction::triggered, w.get(),
                         [&ran, entry] { ran.push_back(entry->objectName().toStdString()); });

    w->TreeView1->setFocus();
    QTest::keyClick(w->windowHandle(), Qt::Key_Down);
    ASSERT_EQ(w->TreeView1->currentItem(), w->ItemOfNode(second));
    QMenuBar* bar = w->menuBar();
    clickAt(bar->mapTo(w.get(), bar->actionGeometry(w->mnuFile->menuAction()).center()));
    ASSERT_TRUE(w->mnuFile->isVisible());
    const QRect factory = w->mnuFile->actionGeometry(w->mnuFactorySetting);
    const QPoint upperPart(factory.center().x(), factory.top() + 2);

    dialogs.answer(QMessageBox::Cancel);  // "Are you sure?"
    int waits = 0;
    {
        const WaitTimeScope selection([&](int) {
            if (++waits == 1 && w->mnuFile->isVisible())
                QTest::mouseClick(w->mnuFile->windowHandle(), Qt::LeftButton, {}, upperPart);
        });
        EXPECT_TRUE(ProcessEventsUntil([&] { return waits > 0 && !ReplyWaitActive() && !ran.empty(); }));
    }
    QApplication::processEvents();

    EXPECT_FALSE(w->mnuReadData->isVisible()) << "the new selection hid the multiplexer's entries";
    EXPECT_EQ(ran, std::vector<std::string>{"mnuFactorySetting"});
    EXPECT_TRUE(w->isVisible()) << "the window is still open";
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Are you sure?"}) << "Factory Setting asked first";
}
