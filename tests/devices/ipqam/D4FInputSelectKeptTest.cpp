// The 0x4F page's input selection judged by the block the emulated unit
// holds before and after an untouched Set.
#include "RemuxPageFixture.h"

#include "core/DeviceLink.h"
#include "devices/ipqam/D4FInputList.h"
#include "devices/ipqam/TfmD4FMul.h"

#include <QListWidget>
#include <QPushButton>

#include <array>

using namespace vek;
using namespace vek::test;

namespace {

// Output 1 of card 1's selection block as the unit answers 47 4F 26.
Bytes D4FKeptSelectionHeld(HeadEndUnit& unit)
{
    const std::uint8_t request[5] = {0x47, 0x4F, 0x26, 1, 1};
    std::array<std::uint8_t, 1024> reply{};
    const int n = UdpRequestBuf(unit.ip(), unit.port(), request, 5, reply.data(), int(reply.size()), kAnsweredWaitMs);
    return n > 5 ? Bytes(reply.begin() + 5, reply.begin() + n) : Bytes{};
}

void D4FKeptSelectionPut(HeadEndUnit& unit, const std::vector<std::uint8_t>& flags)
{
    Bytes request{0x47, 0x4F, 0x25, 1, 1};
    Bytes block(kInputSelectBlockSize, 0);
    block[3] = static_cast<std::uint8_t>(flags.size());
    std::copy(flags.begin(), flags.end(), block.begin() + 4);
    request.insert(request.end(), block.begin(), block.end());
    std::array<std::uint8_t, 64> reply{};
    ASSERT_GE(UdpRequestBuf(unit.ip(), unit.port(), request.data(), int(request.size()), reply.data(),
                            int(reply.size()), kAnsweredWaitMs),
              5);
}

class D4FInputSelectKept : public RemuxPageTest {
protected:
    void SetUp() override
    {
        Start(0x4F);
        list = dynamic_cast<TfmD4FMul*>(page.get());
        ASSERT_TRUE(list);
    }
    TfmD4FMul* list = nullptr;
};

}  // namespace

// A select flag of 2 or FF shows partly checked and an untouched Set gives it
// back as the unit holds it. The control's flags are 0 and 1.
TEST_F(D4FInputSelectKept, AnUntouchedSetLeavesTheUnitsSelectFlagsAsItHeldThem)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> flags;
    };
    const Case cases[] = {
        {"0 and 1 (control)", {1, 0, 1, 0}},
        {"2 and FF", {1, 2, 0xFF, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        D4FKeptSelectionPut(*unit, c.flags);
        const Bytes before = D4FKeptSelectionHeld(*unit);
        ASSERT_EQ(before.size(), kInputSelectBlockSize);
        DialogScript dialogs;
        list->btnInputSelectGet->click();
        ASSERT_EQ(list->lstInSelect->count(), 4);
        list->btnInputSelectSet->click();
        if (dialogs.messageTexts().isEmpty()) {
            EXPECT_EQ(D4FKeptSelectionHeld(*unit), before) << "Set said nothing";
        }
    }
}

// Marks the operator sets go out as 1 and 0; the others as the unit gave them.
TEST_F(D4FInputSelectKept, OnlyTheMarksTheOperatorSetAreWritten)
{
    D4FKeptSelectionPut(*unit, {2, 0xFF, 2, 1});
    list->btnInputSelectGet->click();
    ASSERT_EQ(list->lstInSelect->count(), 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list->lstInSelect->item(i)->checkState(), Qt::PartiallyChecked) << i;
    list->lstInSelect->item(0)->setCheckState(Qt::Checked);
    list->lstInSelect->item(1)->setCheckState(Qt::Unchecked);
    list->btnInputSelectSet->click();
    const Bytes held = D4FKeptSelectionHeld(*unit);
    ASSERT_EQ(held.size(), kInputSelectBlockSize);
    EXPECT_EQ(Bytes(held.begin() + 4, held.begin() + 8), (Bytes{1, 0, 2, 1}));
}
