// A unit value that no item of a list, radio group or check box carries:
// the control shows unknown, and a Set that changes another field sends
// that value exactly as the unit gave it, in every kind of binding that
// shows a value through items.
#include "frames/TfmBlockFrame.h"

#include "frames/CodedRows.h"
#include "frames/SideValues.h"
#include "frames/SliceBinding.h"
#include "support/FakeDevice.h"
#include "support/TestWaits.h"
#include "support/qt/DialogScript.h"
#include "widgets/ListFill.h"
#include "widgets/RadioGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <functional>

using namespace vek;
using namespace vek::test;

namespace {

constexpr int kListType = 0x96;

Bytes ListCmd(std::uint8_t cmd) { return B({0x47, kListType, cmd}); }

Bytes ListJoined(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// What a list shows: its item's text, or "unknown" with no item chosen.
QString ListShown(const QComboBox* combo)
{
    return combo->currentIndex() < 0 ? combo->placeholderText() : combo->currentText();
}

// A 9-byte block: a number the operator edits, then one row of each kind
// that shows a value through items; one list value beside the block.
//   0-1 number | 2 list | 3 radio group | 4-5 list of pairs (low, high)
//   6 list by index | 7 box of 1 or 0 | 8 radio codes      side 04/05: list
class ListsFrame : public TfmBlockFrame {
public:
    ListsFrame()
        : TfmBlockFrame(nullptr, kListType, kListType,
                        {.getRequest = ListCmd(0x01), .setHeader = ListCmd(0x02), .blockSize = 9,
                         .getPort = BlockExchange::Port::Frame, .setPort = BlockExchange::Port::Frame,
                         .getTimeoutMs = kAnsweredWaitMs, .setTimeoutMs = kAnsweredWaitMs}),
          edtNumber(new QLineEdit(this)), cbMode(new QComboBox(this)), rgMode(new RadioGroup(this)),
          cbPair(new QComboBox(this)), cbIndex(new QComboBox(this)), chkExact(new QCheckBox(this)),
          rbFirst(new QRadioButton(this)), rbSecond(new QRadioButton(this)), cbSide(new QComboBox(this))
    {
        FillCombo(cbMode, {{1, "one"}, {2, "two"}});
        FillRadioGroup(rgMode, {{1, "one"}, {2, "two"}});
        FillCombo(cbPair, {{0x00030002, "2 of 3"}, {0x00040002, "2 of 4"}});
        FillCombo(cbIndex, {{0, "first"}, {0, "second"}, {0, "third"}});
        FillCombo(cbSide, {{5, "five"}, {6, "six"}});
        Block().SetFields({
            Integer(0, 2, edtNumber),
            ListValue(2, cbMode),
            ListValue(3, rgMode),
            ListPair(4, 5, 1, cbPair),
            ListIndex(6, cbIndex),
            ExactFlag(7, chkExact),
            RadioCodes(8, 1, {{rbFirst, 1}, {rbSecond, 2}}),
        });
        Side().timeoutMs = kAnsweredWaitMs;
        Side().SetRows({SideBytes(ListCmd(0x04), ListCmd(0x05), {cbSide})});
    }

    QLineEdit* edtNumber;
    QComboBox* cbMode;
    RadioGroup* rgMode;
    QComboBox* cbPair;
    QComboBox* cbIndex;
    QCheckBox* chkExact;
    QRadioButton* rbFirst;
    QRadioButton* rbSecond;
    QComboBox* cbSide;
};

// Every row on one of its items.
const Bytes kBlockInItems = B({0x34, 0x12, 2, 1, 2, 4, 1, 1, 2});
constexpr std::uint8_t kSideInItems = 6;

}  // namespace

TEST(ValueOutsideList, ShowsUnknownAndGoesBackAsTheUnitGaveIt)
{
    struct Case {
        const char* what;
        std::size_t at;  // block byte; past the block: the side value
        std::uint8_t outside;
        std::function<QString(const ListsFrame&)> shown;
    };
    const auto radioGroup = [](const ListsFrame& f) {
        return f.rgMode->itemIndex() < 0 ? QString("unknown") : f.rgMode->itemText(f.rgMode->itemIndex());
    };
    const auto box = [](const ListsFrame& f) {
        const Qt::CheckState state = f.chkExact->checkState();
        return state == Qt::PartiallyChecked ? QString("unknown") : state == Qt::Checked ? QString("on") : "off";
    };
    const auto radios = [](const ListsFrame& f) {
        return f.rbFirst->isChecked() ? QString("first") : f.rbSecond->isChecked() ? QString("second") : "unknown";
    };
    const Case cases[] = {
        {"a list's value", 2, 7, [](const ListsFrame& f) { return ListShown(f.cbMode); }},
        {"a radio group's value", 3, 7, radioGroup},
        {"the low half of a pair", 4, 9, [](const ListsFrame& f) { return ListShown(f.cbPair); }},
        {"the high half of a pair", 5, 9, [](const ListsFrame& f) { return ListShown(f.cbPair); }},
        {"an index past the list", 6, 3, [](const ListsFrame& f) { return ListShown(f.cbIndex); }},
        {"a box of 1 or 0", 7, 2, box},
        {"a code of no radio button", 8, 3, radios},
        {"a list beside the block", 9, 7, [](const ListsFrame& f) { return ListShown(f.cbSide); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes block = kBlockInItems;
        std::uint8_t side = kSideInItems;
        (c.at < block.size() ? block[c.at] : side) = c.outside;
        FakeDevice dev;
        dev.onPrefix(ListCmd(0x02), FakeDevice::EchoHead(3));
        dev.onPrefix(ListCmd(0x05), FakeDevice::EchoHead(3));
        const auto unitHolds = [&dev](const Bytes& b, std::uint8_t s) {
            dev.onPrefix(ListCmd(0x01), FakeDevice::EchoHead(3, b));
            dev.onPrefix(ListCmd(0x04), FakeDevice::EchoHead(3, B({s})));
        };
        DialogScript dialogs;
        ListsFrame frame;
        frame.SetAddress(dev.ip(), dev.port());
        // First a value of the items, then the unit's own.
        unitHolds(kBlockInItems, kSideInItems);
        frame.btnGet->click();
        ASSERT_NE(c.shown(frame), "unknown");
        unitHolds(block, side);
        frame.btnGet->click();
        EXPECT_EQ(c.shown(frame), "unknown");
        EXPECT_EQ(ListShown(frame.cbMode), c.at == 2 ? "unknown" : "two") << "the other rows show their items";

        // The operator changes only the number.
        frame.edtNumber->setText("99");
        dev.clearReceived();
        frame.btnSet->click();
        Bytes written = block;
        written[0] = 99;
        written[1] = 0;
        std::vector<Bytes> sent;
        for (const auto& r : dev.received())
            sent.push_back(r.bytes);
        EXPECT_EQ(sent, (std::vector<Bytes>{ListJoined(ListCmd(0x05), B({side})), ListJoined(ListCmd(0x02), written)}));
        EXPECT_TRUE(dialogs.messageTexts().empty());
    }
}

// A list row of a slice reads and writes through the block rows: the same
// holds there.
TEST(ValueOutsideList, ASliceListRowShowsUnknownAndWritesTheUnitsValue)
{
    FakeDevice dev;
    const Bytes readRequest = B({0x47, kListType, 0x0A, 0x00});
    dev.onPrefix(readRequest, FakeDevice::EchoHead(4, B({7})));
    dev.onPrefix(B({0x47, kListType, 0x0A, 0x01}), FakeDevice::EchoHead(4));
    FixedUnitAddress unit{dev.ip(), dev.port()};
    QComboBox mode;
    FillCombo(&mode, {{0, "off"}, {1, "on"}});
    SliceBinding slice(unit, UnitFlag(kListType, 0x0A));
    slice.Exchange().timeoutMs = kAnsweredWaitMs;
    slice.SetFields({ListValue(0, &mode)});
    ASSERT_TRUE(slice.Get());
    EXPECT_EQ(ListShown(&mode), "unknown");
    dev.clearReceived();
    EXPECT_EQ(slice.Set(), SliceBinding::SetResult::Sent);
    ASSERT_EQ(dev.received().size(), 1u);
    EXPECT_EQ(dev.received()[0].bytes, B({0x47, kListType, 0x0A, 0x01, 7}));

    // The operator's pick goes out.
    mode.setCurrentIndex(1);
    dev.clearReceived();
    static_cast<void>(slice.Set());
    ASSERT_EQ(dev.received().size(), 1u);
    EXPECT_EQ(dev.received()[0].bytes, B({0x47, kListType, 0x0A, 0x01, 1}));
}

// A page may show a list row's value itself, after the block: a poll's value,
// or the read value again once the list was refilled. A value the list lacks
// then shows unknown, and Set writes it exactly as the unit gave it, never
// the list's first item or the value read before.
TEST(ValueOutsideList, AListRowShownItsUnitsValueByThePageWritesThatValue)
{
    struct Case {
        const char* what;
        std::uint8_t read;  // the list row's byte in the block
        std::function<void(ListsFrame&)> page;
    };
    const auto poll = [](ListsFrame& f) { ShowValue(f.cbMode, 7); };
    const auto refill = [](ListsFrame& f) {
        f.cbMode->clear();
        for (int v : {1, 2, 3})
            AddItemValue(f.cbMode, QString::number(v), v);
        ShowValue(f.cbMode, 7);
    };
    const Case cases[] = {{"a poll's value", 2, poll}, {"the read value after a refill", 7, refill}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDevice dev;
        Bytes block = kBlockInItems;
        block[2] = c.read;
        dev.onPrefix(ListCmd(0x01), FakeDevice::EchoHead(3, block));
        dev.onPrefix(ListCmd(0x02), FakeDevice::EchoHead(3));
        dev.onPrefix(ListCmd(0x04), FakeDevice::EchoHead(3, B({kSideInItems})));
        dev.onPrefix(ListCmd(0x05), FakeDevice::EchoHead(3));
        DialogScript dialogs;
        ListsFrame frame;
        frame.SetAddress(dev.ip(), dev.port());
        frame.btnGet->click();
        c.page(frame);
        EXPECT_EQ(ListShown(frame.cbMode), "unknown");

        const auto blockSet = [&dev, &frame] {
            dev.clearReceived();
            frame.btnSet->click();
            std::vector<Bytes> sent;
            for (const auto& r : dev.received())
                if (StartsWith(r.bytes, ListCmd(0x02)))
                    sent.push_back(r.bytes);
            return sent;
        };
        Bytes written = block;
        written[2] = 7;
        EXPECT_EQ(blockSet(), std::vector<Bytes>{ListJoined(ListCmd(0x02), written)});

        // The operator's pick replaces it.
        frame.cbMode->setCurrentIndex(1);
        written[2] = 2;
        EXPECT_EQ(blockSet(), std::vector<Bytes>{ListJoined(ListCmd(0x02), written)});
    }
}
