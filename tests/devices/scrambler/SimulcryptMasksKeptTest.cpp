// The IPQAM scrambler's scrambling masks, a 32-bit word a program, a bit a
// stream: an untouched Confirm sends each word as the unit holds it, the
// bits of streams its program does not list now included.
#include "devices/ipqam/IpqamMembers.h"
#include "devices/scrambler/SimulcryptProgramTree.h"
#include "devices/scrambler/TfmD91Scrambler.h"

#include "core/ByteCursor.h"
#include "frames/TfmDev.h"
#include "support/HeadEndEmulator.h"
#include "support/TestWaits.h"
#include "support/emulator/IpqamRemux.h"
#include "support/qt/DialogScript.h"
#include "widgets/dialogs/TAboutBox10.h"

#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace vek;
using namespace vek::test;

namespace simulcrypt_masks_kept {

class OwnerFrame : public TfmDev {
public:
    explicit OwnerFrame(int typeCode) : TfmDev(nullptr) { DevType = typeCode; }
};

TEST(SimulcryptMasksKept, AnUntouchedConfirmKeepsTheMaskBitsOfStreamsNotListed)
{
    constexpr std::size_t kMaskAt = TfmD91Scrambler::kMaskOffset;
    struct Case {
        const char* what;
        std::uint32_t mask;  // of program 1, which lists two streams
    };
    // The two listed streams own bits 0 and 1. In 0x05 bit 2 belongs to a third stream with no
    // line in the tree, so a mask built from the boxes alone would send 0x01.
    const Case cases[] = {
        {"both listed streams scrambled (control)", 0x03},
        {"a third stream the program does not list now, scrambled", 0x05},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The AC table is shared between pages, so it is emptied before each case and after the
        // last.
        SharedAcTable().clear();
        UnitProfile profile = HeadEndUnit::Newer(0x91);
        AddIpqamRemux(profile);
        HeadEndUnit unit(profile);
        OwnerFrame frame(0x91);
        frame.SetAddress(unit.ip(), unit.port());
        std::unique_ptr<TfmD91Scrambler> page(
            dynamic_cast<TfmD91Scrambler*>(CreateRemuxScrambler(IpqamMemberOf(0x91), nullptr)));
        ASSERT_TRUE(page);
        page->LoadCaptions();
        page->SetOwnerFrame(&frame);
        page->SetCard(1);
        page->SetOutput(1);
        page->Block().Exchange().getTimeoutMs = kAnsweredWaitMs;
        page->Block().Exchange().setTimeoutMs = kAnsweredWaitMs;
        page->statusTimeoutMs = page->programTimeoutMs = page->acPieceTimeoutMs = kAnsweredWaitMs;
        // This first read fetches a complete block from the unit, which is then edited so that
        // only the mask differs.
        page->btnRefresh->click();
        ASSERT_TRUE(page->Block().HasLastRead());
        // Three fixed lines and two streams make five children.
        ASSERT_EQ(page->Programs().Program(0)->childCount(), 5) << "program 1 lists two streams";

        // The unit holds the case's mask for program 1.
        Bytes block(page->Block().LastRead().begin(), page->Block().LastRead().end());
        // Program 1's word is the first of the masks, four bytes with the high byte first: 0x05 is
        // stored as 00 00 00 05.
        StoreUInt(block.data() + kMaskAt, c.mask, 4, ByteOrder::BigEndian);
        Bytes reply{0x47, 0x91, 0x1C, 1, 1};
        reply.insert(reply.end(), block.begin(), block.end());
        // From here the unit answers the block request with the edited copy behind the same five
        // header bytes; the Refresh that follows makes it the page's last read.
        unit.AnswerAlso({0x47, 0x91, 0x1C, 1, 1}, reply);
        page->btnRefresh->click();

        DialogScript dialogs;
        // Forgets the requests of the reads, so the loop below sees only what Confirm sent.
        unit.device().clearReceived();
        page->btnConfirm->click();
        Bytes written;
        for (const auto& r : unit.device().received())
            if (r.bytes.size() > 5 && r.bytes[0] == 0x47 && r.bytes[1] == 0x91 && r.bytes[2] == 0x1D)
                written.assign(r.bytes.begin() + 5, r.bytes.end());
        // Stays empty if no 0x1D request went out. The check must stop the test here, as the load
        // below would otherwise read past the end.
        ASSERT_EQ(written.size(), block.size());
        EXPECT_EQ(LoadUInt(written.data() + kMaskAt, 4, ByteOrder::BigEndian), c.mask)
            << "program 1's mask after an untouched Confirm";
        page.reset();
    }
    SharedAcTable().clear();
}

// Program 1 lists two streams; the unit's word for it has bits past them.
// The boxes change the bits of the streams listed, and only those.
TEST(SimulcryptMasksKept, TheBoxesChangeOnlyTheBitsOfTheStreamsListed)
{
    struct Case {
        const char* what;
        std::uint32_t held;
        std::function<void(QTreeWidgetItem* program)> mark;  // nullptr: untouched
        std::uint32_t built;
    };
    // Only bits 0 and 1 have boxes. Clearing the program takes 0x80000007 to 0x80000004, checking
    // it takes 0xFFFFFFFC to 0xFFFFFFFF, and child 4, the second stream after three fixed lines,
    // adds 0x02 to 0x04.
    const Case cases[] = {
        {"untouched", 0x80000005, nullptr, 0x80000005},
        {"the program's box cleared", 0x80000007, [](QTreeWidgetItem* p) { p->setCheckState(0, Qt::Unchecked); },
         0x80000004},
        {"the program's box checked", 0xFFFFFFFC, [](QTreeWidgetItem* p) { p->setCheckState(0, Qt::Checked); },
         0xFFFFFFFF},
        {"the second stream's box checked", 0x04,
         [](QTreeWidgetItem* p) { p->child(4)->setCheckState(0, Qt::Checked); }, 0x06},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTreeWidget widget;
        SimulcryptProgramTree tree(&widget, false);
        MuxProgramRecord two;
        two.streamCount = 2;
        two.streams[0] = {0x100, 2};
        two.streams[1] = {0x101, 4};
        tree.Fill({two});
        SimulcryptProgramTree::Masks32 held{};
        held[0] = c.held;
        held[1] = 0x0F;  // a program the output does not list now
        // Sets the boxes from the held words, so it has to come before the mark, which it would
        // otherwise overwrite.
        tree.ApplyMasks(held);
        if (c.mark)
            c.mark(tree.Program(0));
        // The held words go in a second time as the base: the boxes decide the listed bits, and
        // the rest, including the whole word of a program without a line, comes from here.
        const SimulcryptProgramTree::Masks32 built = tree.Masks(held);
        EXPECT_EQ(built[0], c.built) << std::hex << built[0];
        EXPECT_EQ(built[1], 0x0Fu);
    }
}

}  // namespace simulcrypt_masks_kept
