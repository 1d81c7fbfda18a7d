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
Bytes ReviewSelectionHeld(HeadEndUnit& unit)
{
    const std::uint8_t request[5] = {0x47, 0x4F, 0x26, 1, 1};
    std::array<std::uint8_t, 1024> reply{};
    const int n = UdpRequestBuf(unit.ip(), unit.port(), request, 5, reply.data(), int(reply.size()), kAnsweredWaitMs);
    return n > 5 ? Bytes(reply.begin() + 5, reply.begin() + n) : Bytes{};
}

void ReviewSelectionPut(HeadEndUnit& unit, const std::vector<std::uint8_t>& flags)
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

class ReviewD4FInputSelect : public RemuxPageTest {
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

// A select flag of 2 or FF shows unchecked and an untouched Set writes it as
// 0: the unit stops taking those inputs. The control's flags are 0 and 1.
TEST_F(ReviewD4FInputSelect, AnUntouchedSetLeavesTheUnitsSelectFlagsAsItHeldThem)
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
        ReviewSelectionPut(*unit, c.flags);
        const Bytes before = ReviewSelectionHeld(*unit);
        ASSERT_EQ(before.size(), kInputSelectBlockSize);
        DialogScript dialogs;
        list->btnInputSelectGet->click();
        ASSERT_EQ(list->lstInSelect->count(), 4);
        list->btnInputSelectSet->click();
        if (dialogs.messageTexts().isEmpty()) {
            EXPECT_EQ(ReviewSelectionHeld(*unit), before) << "Set said nothing";
        }
    }
}
