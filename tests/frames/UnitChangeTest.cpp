// A block frame handed another unit: nothing the last unit gave stands as
// the new unit's values until the new unit answers, while a failed read of
// the unit shown keeps its values.
#include "frames/TfmBlockFrame.h"

#include "frames/CodedRows.h"
#include "frames/ItemListBinding.h"
#include "frames/ReadGate.h"
#include "frames/SliceBinding.h"
#include "frames/StatusLamps.h"
#include "frames/TDevMange.h"
#include "platform/Colors.h"
#include "support/FakeDevice.h"
#include "support/TestWaits.h"
#include "support/qt/DialogScript.h"
#include "widgets/ListFill.h"
#include "widgets/TExtrScrollBar.h"
#include "widgets/TIPEdit.h"
#include "widgets/TYesNoShape.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace vek;
using namespace vek::test;

namespace {

constexpr int kType = 0x97;

Bytes Cmd(std::uint8_t cmd) { return B({0x47, kType, cmd}); }

// A 17-byte block of every common kind of row, and one value beside it.
class UnitFrame : public TfmBlockFrame {
public:
    UnitFrame()
        : TfmBlockFrame(nullptr, kType, kType,
                        {.getRequest = Cmd(0x01), .setHeader = Cmd(0x02), .blockSize = 17,
                         .getPort = BlockExchange::Port::Frame, .setPort = BlockExchange::Port::Frame,
                         .getTimeoutMs = kAnsweredWaitMs}),
          edtNumber(new QLineEdit(this)), cbMode(new QComboBox(this)), chkOn(new QCheckBox(this)),
          ipAddress(new TIPEdit(this)), scbLevel(new TExtrScrollBar(this)), edtName(new QLineEdit(this)),
          rbFirst(new QRadioButton(this)), rbSecond(new QRadioButton(this)), cbSide(new QComboBox(this))
    {
        FillCombo(cbMode, {{1, "one"}, {2, "two"}});
        FillCombo(cbSide, {{5, "five"}, {6, "six"}});
        scbLevel->SetMin(0);
        scbLevel->SetMax(100);
        Block().SetFields({
            Integer(0, 2, edtNumber),
            ListValue(2, cbMode),
            Flag(3, chkOn),
            Ipv4(4, ipAddress),
            Bar(8, 2, scbLevel),
            Text(10, 6, edtName),
            RadioCodes(16, 1, {{rbFirst, 1}, {rbSecond, 2}}),
        });
        Side().timeoutMs = kAnsweredWaitMs;
        Side().SetRows({SideBytes(Cmd(0x04), Cmd(0x05), {cbSide})});
    }

    // What each control shows; "" where it shows no value.
    QStringList Shown() const
    {
        const Qt::CheckState check = chkOn->checkState();
        return {edtNumber->text(),
                cbMode->currentText(),
                check == Qt::PartiallyChecked ? "" : check == Qt::Checked ? "on" : "off",
                ipAddress->GetBlank() ? "" : QString::number(ipAddress->GetIP()),
                scbLevel->IsUnknown() ? "" : QString::number(scbLevel->GetPosition()),
                edtName->text(),
                rbFirst->isChecked() ? "first" : rbSecond->isChecked() ? "second" : "",
                cbSide->currentText()};
    }

    QLineEdit* edtNumber;
    QComboBox* cbMode;
    QCheckBox* chkOn;
    TIPEdit* ipAddress;
    TExtrScrollBar* scbLevel;
    QLineEdit* edtName;
    QRadioButton* rbFirst;
    QRadioButton* rbSecond;
    QComboBox* cbSide;
};

void AnswerAsUnitA(FakeDevice& dev)
{
    dev.onPrefix(Cmd(0x01), FakeDevice::EchoHead(3, B({0x34, 0x12, 2, 1, 10, 0, 0, 192, 42, 0, 'N', 'e', 'w', 's',
                                                        0, 0, 2})));
    dev.onPrefix(Cmd(0x04), FakeDevice::EchoHead(3, B({6})));
}

const QStringList kUnitAShows{"4660", "two", "on", "3221225482", "42", "News", "second", "six"};
const QStringList kNothingShown{"", "", "", "", "", "", "", ""};

}  // namespace

TEST(UnitChange, ValuesOfTheLastUnitNeverStandAsTheNextOnes)
{
    struct Case {
        const char* what;
        enum { OtherAddress, OtherPort, SameUnitSilent, SameAddressAgain } next;
        QStringList shown;
    };
    const Case cases[] = {
        {"a silent unit on another address", Case::OtherAddress, kNothingShown},
        {"a silent unit on another port of the address", Case::OtherPort, kNothingShown},
        {"the same unit, silent this once", Case::SameUnitSilent, kUnitAShows},
        {"the same unit handed again (the monitor follows the selection)", Case::SameAddressAgain, kUnitAShows},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDevice a;
        FakeDevice samePort(a.ip());       // answers nothing
        FakeDevice elsewhere("127.0.0.4");  // answers nothing
        AnswerAsUnitA(a);
        UnitFrame frame;
        frame.SetAddress(a.ip(), a.port());
        frame.btnGet->click();
        ASSERT_EQ(frame.Shown(), kUnitAShows);

        switch (c.next) {
        case Case::OtherAddress: frame.SetAddress(elsewhere.ip(), elsewhere.port()); break;
        case Case::OtherPort: frame.SetAddress(samePort.ip(), samePort.port()); break;
        case Case::SameUnitSilent: a.clearRules(); break;
        case Case::SameAddressAgain: frame.SetAddress(a.ip(), a.port()); break;
        }
        EXPECT_EQ(frame.Shown(), c.shown) << "before any read";
        frame.Block().Exchange().getTimeoutMs = 100;
        frame.Side().timeoutMs = 100;
        DialogScript dialogs;
        frame.btnGet->click();
        EXPECT_EQ(frame.Shown(), c.shown) << "after a Get";
        if (c.shown == kNothingShown) {
            EXPECT_FALSE(frame.btnSet->isEnabled()) << "nothing of this unit to send";
        }
    }
}

TEST(UnitChange, TheNextUnitsAnswerShowsAllItsValuesAgain)
{
    // The unknown look gives way to values: a check box shows two states
    // again, a radio choice shows its button.
    FakeDevice a;
    FakeDevice b;
    AnswerAsUnitA(a);
    AnswerAsUnitA(b);
    UnitFrame frame;
    frame.SetAddress(a.ip(), a.port());
    frame.btnGet->click();
    frame.SetAddress(b.ip(), b.port());
    ASSERT_EQ(frame.Shown(), kNothingShown);
    frame.btnGet->click();
    EXPECT_EQ(frame.Shown(), kUnitAShows);
    EXPECT_FALSE(frame.chkOn->isTristate()) << "a click gives checked or clear, never unknown";
}

// Everything the kit shows from a unit blanks with a change of unit, not only
// the frame's own blocks: a block read beside them, a slice, lamps, item
// lists, and what a frame registers itself. The same unit handed again
// blanks nothing.
TEST(UnitChange, EveryKitBindingOfTheUnitBlanksWhenTheUnitChanges)
{
    FakeDevice a;
    FakeDevice b("127.0.0.4");
    a.onPrefix(Cmd(0x10), FakeDevice::EchoHead(3, B({0x12, 0x34})));
    a.onPrefix(B({0x47, kType, 0x01, 0x06}), FakeDevice::EchoHead(5, B({0, 0, 0, 0, 7, 0, 0, 0})));
    a.onPrefix(Cmd(0x20), FakeDevice::EchoHead(3, B({1})));
    a.onPrefix(Cmd(0x30), FakeDevice::EchoHead(4, B({1, 0x11, 0x22})));
    FixedUnitAddress unit{a.ip(), a.port()};
    QLineEdit sideNumber;
    QLineEdit sliceNumber;
    TYesNoShape lamp;
    BlockBinding side(unit, {.getRequest = Cmd(0x10), .setHeader = Cmd(0x11), .blockSize = 2,
                             .getPort = BlockExchange::Port::Frame, .setPort = BlockExchange::Port::Frame,
                             .getTimeoutMs = kAnsweredWaitMs});
    side.SetFields({Integer(0, 2, &sideNumber)});
    SliceBinding slice(unit, TableSlice(kType, 6, 4));
    slice.Exchange().timeoutMs = kAnsweredWaitMs;
    slice.SetFields({Integer(0, 4, &sliceNumber)});
    StatusLamps lamps(unit, {.getRequest = Cmd(0x20), .setHeader = Cmd(0x21), .blockSize = 1,
                             .getPort = BlockExchange::Port::Frame, .getTimeoutMs = kAnsweredWaitMs});
    lamps.SetLamps({{.byte = 0, .bit = 0, .lamp = &lamp}});
    ItemListBinding lists(unit, {.getRequest = Cmd(0x30), .setHeader = Cmd(0x31),
                                 .layout = {.count = {.offset = 0, .width = 1}, .firstItem = 1, .stride = 2,
                                            .maxItems = 8},
                                 .port = BlockExchange::Port::Frame, .getTimeoutMs = kAnsweredWaitMs});
    int ownBlanks = 0;
    const UnitView own = unit.Views().Add([&ownBlanks] { ++ownBlanks; });

    ASSERT_TRUE(side.Get());
    ASSERT_TRUE(slice.Get());
    ASSERT_TRUE(lamps.Poll());
    ASSERT_TRUE(lists.Get(1));
    const QColor lit = lamp.brushColor();
    ASSERT_EQ(sideNumber.text(), "13330");
    ASSERT_EQ(sliceNumber.text(), "7");

    unit.Set(a.ip(), a.port());
    EXPECT_EQ(ownBlanks, 0) << "the same unit handed again";
    EXPECT_EQ(sideNumber.text(), "13330");
    EXPECT_EQ(lamp.brushColor(), lit);
    EXPECT_TRUE(lists.IsRead(1));

    unit.Set(b.ip(), b.port());
    EXPECT_EQ(ownBlanks, 1);
    EXPECT_EQ(sideNumber.text(), "") << "the side block";
    EXPECT_FALSE(side.HasLastRead());
    EXPECT_EQ(sliceNumber.text(), "") << "the slice";
    EXPECT_FALSE(slice.HasLastRead());
    EXPECT_EQ(lamp.brushColor(), BgrColor(LampColours{}.unknown)) << "the lamp";
    EXPECT_FALSE(lists.IsRead(1)) << "the item list, read from the last unit";
    EXPECT_TRUE(lists.ItemsOf(1).empty());

    // What the operator types over a blanked control counts again.
    sideNumber.setText("5");
    EXPECT_EQ(side.Build(B({0x12, 0x34})), B({5, 0}));
}

// A control shown unknown is never built into a block: its bytes go back as
// the unit gave them, whatever the control was left at.
// A read mark goes with its view: another unit drops it, and coming back to
// the unit it was read from finds none; the same unit selected again keeps it.
TEST(UnitChange, AReadMarkDiesWithItsViewAndComingBackFindsNone)
{
    struct Case {
        const char* way;
        std::vector<std::pair<const char*, int>> selections;  // after the read at 127.0.0.2:5000
        bool held;
    };
    const Case cases[] = {
        {"the same unit again", {{"127.0.0.2", 5000}}, true},
        {"another address and back", {{"127.0.0.3", 5000}, {"127.0.0.2", 5000}}, false},
        {"another port and back", {{"127.0.0.2", 5001}, {"127.0.0.2", 5000}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        FixedUnitAddress unit{"127.0.0.2", 5000};
        ReadMark mark;
        int blanked = 0;
        const UnitView view = unit.Views().Add([&] { ++blanked; }, {&mark});
        ReadGate gate(unit);
        QPushButton set;
        gate.SetButton(&set);
        mark.Note(unit.GetIp(), unit.GetPort());
        gate.Read(unit.GetIp());
        ASSERT_TRUE(set.isEnabled());
        for (const auto& [ip, port] : c.selections)
            unit.Set(ip, port);
        EXPECT_EQ(mark.Is(unit.GetIp(), unit.GetPort()), c.held);
        EXPECT_EQ(gate.Held(), c.held);
        EXPECT_EQ(set.isEnabled(), c.held);
        EXPECT_EQ(blanked, c.held ? 0 : 2);
    }
}

TEST(UnitChange, AControlShownUnknownSendsItsBytesAsRead)
{
    FixedUnitAddress unit{"127.0.0.1", 9};
    QLineEdit number;
    QComboBox mode;
    QCheckBox on;
    FillCombo(&mode, {{1, "one"}, {2, "two"}});
    BlockBinding block(unit, {.getRequest = Cmd(0x01), .setHeader = Cmd(0x02), .blockSize = 4});
    block.SetFields({Integer(0, 2, &number), ListValue(2, &mode).NoneWrites(0xFF), Flag(3, &on)});
    block.ShowUnknown();
    EXPECT_EQ(block.Build(B({0x34, 0x12, 2, 1})), B({0x34, 0x12, 2, 1}));

    mode.setCurrentIndex(0);
    on.setChecked(false);
    number.setText("9");
    EXPECT_EQ(block.Build(B({0x34, 0x12, 2, 1})), B({9, 0, 1, 0})) << "values given after count";
}

// A frame counting the times its unit is seen going online.
class OnlineCounter : public TfmDev {
public:
    OnlineCounter() : TfmDev(nullptr) { DevType = kType; }
    void OnOnline() override { ++wentOnline; }
    int wentOnline = 0;
};

TEST(UnitChange, TheNextUnitGoesOnlineAtItsFirstPollAsInAFreshFrame)
{
    const std::string a = "127.0.0.61";
    const std::string b = "127.0.0.62";
    GetDevMange().Add(a, kType);
    GetDevMange().Add(b, kType);
    OnlineCounter frame;
    frame.SetAddress(a, 5000);
    frame.Timer1Timer();
    ASSERT_EQ(frame.wentOnline, 1);
    // What a unit does on going online (a read, the state shown) is its
    // own: another unit that is online too goes online for the frame anew.
    frame.SetAddress(b, 5000);
    frame.Timer1Timer();
    EXPECT_EQ(frame.wentOnline, 2);
    frame.Timer1Timer();
    EXPECT_EQ(frame.wentOnline, 2) << "only the edge counts";
    GetDevMange().Remove(a, kType);
    GetDevMange().Remove(b, kType);
}
