// The stand-alone scrambler's scrambling masks, one byte a program by its
// position in the list, a bit a stream: an untouched Confirm sends every
// mask byte as the unit holds it, the bits of streams the list does not
// show now and the masks of programs past the list included.
#include "devices/scrambler/D70ProgramTree.h"
#include "pages/StandAloneScramblerConfig.h"
#include "pages/StandAloneScramblerPrograms.h"
#include "pages/TfmStandAloneScramblerPage.h"

#include "PageHostDouble.h"
#include "support/HeadEndEmulator.h"
#include "support/SelectionDouble.h"
#include "support/TestWaits.h"
#include "support/emulator/StandAloneScramblerUnit.h"
#include "support/qt/DialogScript.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

using namespace vek;
using namespace vek::test;

namespace scrambler_masks_kept {

constexpr std::size_t kMaskAt = StandAloneScramblerConfig::kMasksAt;  // in the block
constexpr std::size_t kShownMasks = 8;

// The emulated unit, its block's first masks replaced; the block it keeps
// after a write is kept in held.
UnitProfile UnitWithMasks(const Bytes& masks, std::shared_ptr<Bytes> held)
{
    UnitProfile p = StandAloneScramblerUnit();
    *held = StandAloneScramblerBlock();
    std::copy(masks.begin(), masks.end(), held->begin() + static_cast<std::ptrdiff_t>(kMaskAt));
    p.responders.insert(p.responders.begin(), [held](const Bytes& r) -> std::optional<std::vector<FakeDevice::Reply>> {
        if (r == Bytes{0x47, 0x40, 0x03, 0x00} || r == Bytes{0x47, 0x40, 0x03}) {
            Bytes out{0x47, 0x40, 0x03};
            out.insert(out.end(), held->begin(), held->end());
            return std::vector<FakeDevice::Reply>{{out, {}, {}}};
        }
        if (r.size() == 3 + held->size() && r[0] == 0x47 && r[1] == 0x40 && r[2] == 0x04) {
            held->assign(r.begin() + 3, r.end());
            return std::vector<FakeDevice::Reply>{{Bytes(r.begin(), r.begin() + 3), {}, {}}};
        }
        return std::nullopt;
    });
    return p;
}

TEST(ScramblerMasksKept, AnUntouchedConfirmKeepsEveryMaskTheUnitHolds)
{
    struct Case {
        const char* what;
        Bytes masks;  // programs 1 to 8; the list shows CCTV-1 (3 streams), News (3), Radio (1)
    };
    const Case cases[] = {
        {"the masks of the streams listed (control)", {0x07, 0x06, 0x00, 0, 0, 0, 0, 0}},
        {"News scrambling a fourth stream the list does not show now", {0x07, 0x0E, 0x00, 0, 0, 0, 0, 0}},
        {"a fifth program the list does not show now, scrambled", {0x07, 0x06, 0x00, 0, 0x03, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto held = std::make_shared<Bytes>();
        HeadEndUnit unit(UnitWithMasks(c.masks, held));
        SelectionDouble selection;
        selection.selectUnit(8, unit.ip(), unit.port());
        PageHostDouble host;
        host.node = {true, 8, unit.ip(), unit.port()};
        TfmStandAloneScramblerPage page;
        page.SetHost(&host);
        page.Config()->Block().Exchange().getTimeoutMs = kAnsweredWaitMs;
        page.Config()->Versions().timeoutMs = kAnsweredWaitMs;
        page.Programs()->listTimeoutMs = kAnsweredWaitMs;
        page.Programs()->sectionTimeoutMs = kAnsweredWaitMs;
        page.statusTimeoutMs = kAnsweredWaitMs;
        page.RunHook(PageHook::ResetScramblerPage, {});
        page.StopWorkers();
        ASSERT_EQ(page.Programs()->Tree().ProgramCount(), 3);
        const Bytes before = *held;

        DialogScript dialogs;
        unit.device().clearReceived();
        page.BitBtn21->click();
        ASSERT_TRUE(unit.device().waitForRequestsWith({0x47, 0x40, 0x04}, 1, std::chrono::seconds(5)));
        const Bytes shown(before.begin() + kMaskAt, before.begin() + kMaskAt + kShownMasks);
        const Bytes after(held->begin() + kMaskAt, held->begin() + kMaskAt + kShownMasks);
        EXPECT_EQ(after, shown) << "the unit's masks after an untouched Confirm";
        EXPECT_TRUE(*held == before) << "the unit's whole block changed on an untouched Confirm";
    }
}

}  // namespace scrambler_masks_kept
