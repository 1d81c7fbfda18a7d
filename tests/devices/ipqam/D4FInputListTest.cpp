/*
 * Tests the input list page of an IPQAM card and the codecs under it, with a fake unit that
 * records the requests it gets. The page reads a count (0x2B), then each entry (0x2A) and its
 * programs (0x16), and shows them as tree nodes; add (0x27), modify (0x28) and delete (0x29) are
 * followed by a fresh read of the list. A second path reads the input selection (0x26) and writes
 * it (0x25), and builds its own nodes in the same tree. Both paths share one rule: an unanswered
 * or malformed read must never become data that a later press writes to the unit.
 */
#include "RemuxPageFixture.h"

#include "devices/ipqam/D4FInputList.h"
#include "devices/ipqam/TfmD4FMul.h"
#include "core/DeviceLink.h"
#include "platform/ReplyWait.h"
#include "support/qt/DialogScript.h"
#include "widgets/TIPEdit.h"
#include "widgets/TYesNoShape.h"
#include "widgets/dialogs/IpAddressDialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

using namespace vek;
using namespace vek::test;

namespace {

// Puts a big-endian count before the flags and pads with zeros up to the block size. The count is
// not checked against the flags, and a longer list is not cut, so tests can build blocks that
// contradict themselves.
Bytes SelectBlock(std::uint32_t count, const std::vector<int>& flags)
{
    ByteBuilder b;
    b.u32be(count);
    for (int f : flags)
        b.u8(static_cast<std::uint8_t>(f));
    Bytes block = b.take();
    block.resize(std::max<std::size_t>(block.size(), kInputSelectBlockSize), 0);
    return block;
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace

TEST(D4FInputListCodec, EntryIsNineBigEndianBytes)
{
    const Bytes wire = B({0xEF, 0x01, 0x01, 0x02, 0x00, 0x00, 0x04, 0xD3, 0x01});
    const auto e = DecodeInputListEntry(wire);
    ASSERT_TRUE(e);
    EXPECT_EQ(*e, (InputListEntry{0xEF010102u, 1235, true}));
    const auto encoded = EncodeInputListEntry(*e);
    EXPECT_EQ(Bytes(encoded.begin(), encoded.end()), wire);
    EXPECT_FALSE(DecodeInputListEntry(ReplyBytes(wire).first(8))) << "a short reply is no entry";
}

TEST(D4FInputListCodec, SelectionCountIsBoundedByTheBlockAndTheBytesReceived)
{
    // An empty vector and no value differ here: the first is a valid selection of no inputs, the
    // second a reply that must not be used.
    struct Case {
        const char* what;
        Bytes block;
        std::optional<std::vector<std::uint8_t>> flags;
    };
    // 512 and 513 sit on both sides of the limit. The short blocks are built without SelectBlock
    // because its padding would supply the flags they are meant to lack.
    const std::vector<Case> cases = {
        {"three flags, each byte as given", SelectBlock(3, {1, 2, 0xFF}), std::vector<std::uint8_t>{1, 2, 0xFF}},
        {"all the block's 512 flags", SelectBlock(512, std::vector<int>(512, 1)), std::vector<std::uint8_t>(512, 1)},
        {"a count beyond the block's 512 flags", SelectBlock(513, std::vector<int>(513, 1)), std::nullopt},
        {"a count of no block", SelectBlock(0xFFFFFFFFu, std::vector<int>(600, 1)), std::nullopt},
        {"no inputs", B({0, 0, 0, 0}), std::vector<std::uint8_t>{}},
        {"a count beyond the bytes carried", Concat({B({0, 0, 0, 10}), B({1, 1})}), std::nullopt},
        {"eight inputs, three flags carried", Concat({B({0, 0, 0, 8}), B({1, 0, 1})}), std::nullopt},
        {"no whole count", B({0, 0, 1}), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeInputSelect(c.block), c.flags) << c.what;

    // Encoding caps where decoding refuses: of 600 flags 512 are written, and the count says 512
    // too, so count and flags agree. The last byte is still a flag, not padding.
    const auto written = EncodeInputSelect(std::vector<std::uint8_t>(600, 1));
    EXPECT_EQ(LoadUInt(written.data(), 4, ByteOrder::BigEndian), 512u) << "never more flags than the block holds";
    EXPECT_EQ(written.back(), 1);
}

TEST(D4FInputListCodec, OutputRateIsTheWordAtByteThirteen)
{
    // 13 + 4 = 17 is the shortest reply that holds the whole word; with one byte less there is no
    // rate.
    Bytes reply(17, 0);
    StoreUInt(&reply[13], 38999, 4, ByteOrder::BigEndian);
    EXPECT_EQ(DecodeOutputRate(reply), 38999u);
    reply.pop_back();
    EXPECT_FALSE(DecodeOutputRate(reply));
}

// While one lives, a wait for a request beginning with `lost` ends at once:
// the unit leaves it unanswered.
class D4FLostWaitsEndAtOnce {
public:
    D4FLostWaitsEndAtOnce() { SetReplyWaitHook(&Wait); }
    // Puts the regular wait back, so the shortcut lasts no longer than the object, even when an
    // ASSERT leaves the test early.
    ~D4FLostWaitsEndAtOnce() { InstallReplyWait(); }
    // A copy's destructor would put the regular wait back while the first object still counts on
    // the hook.
    D4FLostWaitsEndAtOnce(const D4FLostWaitsEndAtOnce&) = delete;
    D4FLostWaitsEndAtOnce& operator=(const D4FLostWaitsEndAtOnce&) = delete;

    // Static because the hook is a plain function without an object. The value outlives the object
    // that installed the hook; left empty, it matches no request.
    static inline Bytes lost;

private:
    static int Wait(const ReplyWait& wait)
    {
        // The length is compared before the bytes, since std::equal would otherwise read past the
        // end of a short request. The test for empty comes first because an empty prefix would
        // match every request.
        const bool isLost = !lost.empty() && static_cast<std::size_t>(wait.requestLen) >= lost.size() &&
                            std::equal(lost.begin(), lost.end(), wait.request);
        // 0 is the result of a wait in which nothing arrived, so the page takes its usual timeout
        // path without the delay. Other requests still wait on the socket.
        return isLost ? 0 : PollReadable(wait.handle, wait.timeoutMs);
    }
};

// Opens the page for card type byte 0x4F and reads the tree as a user would see it. Entry numbers
// count from 1 as in the requests, while tree children count from 0.
class D4FInputListPageTest : public RemuxPageTest {
protected:
    void SetUp() override
    {
        Start(0x4F);
        // Borrowed from page, which keeps ownership. The cast gives null for another page type,
        // and the ASSERT then stops the test before the pointer is used.
        list = dynamic_cast<TfmD4FMul*>(page.get());
        ASSERT_TRUE(list);
    }
    QTreeWidgetItem* Root() const { return list->TreeView1->topLevelItem(0); }
    QStringList EntryTexts() const
    {
        QStringList out;
        for (int i = 0; i < Root()->childCount(); ++i)
            out << Root()->child(i)->text(0);
        return out;
    }
    // Entry n is child n - 1. A number past the end gives a null item, which clears the selection.
    void SelectEntry(int n) { list->TreeView1->setCurrentItem(Root()->child(n - 1)); }
    // Sets the count the unit reports without touching its entries; n follows the five bytes
    // repeated from the request.
    void SetListCount(int n) { unit->device().replyTo(B({0x47, 0x4F, 0x2B, 1, 1}), B({0x47, 0x4F, 0x2B, 1, 1, n})); }

    TfmD4FMul* list = nullptr;
};

TEST_F(D4FInputListPageTest, ListEntriesBecomeChannelNodesWithTheirPrograms)
{
    list->btnRefreashInputClick();
    ASSERT_EQ(EntryTexts(), (QStringList{"239.1.1.1:1234", "239.1.1.2:1235"}));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Root()->child(i)->childCount(), 2) << "programs of entry " << i + 1;
        // The argument counts from 0, so the node of entry 1 is found with 0, and an index past
        // the list gives null.
        EXPECT_EQ(list->FindInputListNode(i), Root()->child(i));
    }
    EXPECT_EQ(list->FindInputListNode(2), nullptr);
    // Programs are asked per entry, with the output byte.
    EXPECT_EQ(Sent(0x16), (std::vector<Bytes>{B({0x47, 0x4F, 0x16, 1, 1, 1}), B({0x47, 0x4F, 0x16, 1, 1, 2})}));
    EXPECT_EQ(Sent(0x2A), (std::vector<Bytes>{B({0x47, 0x4F, 0x2A, 1, 1, 1}), B({0x47, 0x4F, 0x2A, 1, 1, 2})}));
}

TEST_F(D4FInputListPageTest, MissingRepliesLeaveNoInventedEntries)
{
    // The count is still answered, so the page knows that two entries exist and keeps a numbered
    // node for each, without an address.
    unit->device().silentTo(B({0x47, 0x4F, 0x2A}));
    list->btnRefreashInputClick();
    EXPECT_EQ(EntryTexts(), (QStringList{"CH1", "CH2"})) << "no 0.0.0.0:0 for an unread entry";

    unit->device().silentTo(B({0x47, 0x4F, 0x2B}));
    DialogScript dialogs;
    list->btnRefreashInputClick();
    EXPECT_EQ(EntryTexts(), QStringList{}) << "without the count no node stands for an entry";
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"getting failure"});
}

// The input selection's nodes are no list entries: once the list's count
// goes unanswered, none of them stays for "-" to delete as one.
TEST_F(D4FInputListPageTest, WithoutTheCountNoSelectionNodeIsDeletedAsAnEntry)
{
    // Fills the tree from the selection, which gives two nodes that look selectable as entries 1
    // and 2.
    list->BuildSelectedInputTree();
    ASSERT_EQ(EntryTexts(), (QStringList{"CH1  ( IN01 )", "CH2  ( IN02 )"}));
    unit->device().silentTo(B({0x47, 0x4F, 0x2B}));
    const D4FLostWaitsEndAtOnce quick;
    D4FLostWaitsEndAtOnce::lost = B({0x47, 0x4F, 0x2B});
    {
        // Takes the message that the failed read may show, and its own scope keeps it apart from
        // the script used for the delete below.
        DialogScript dialogs;
        list->LoadMuxState();
    }
    D4FLostWaitsEndAtOnce::lost.clear();
    EXPECT_EQ(EntryTexts(), QStringList{});
    // If nodes were left over, the second would now be selected and a delete could go out for it.
    // With none left, the selection is cleared.
    list->TreeView1->setCurrentItem(Root()->childCount() > 1 ? Root()->child(1) : nullptr);
    // Drops the requests recorded so far, so the check below sees only what the two delete presses
    // send.
    Forget();
    DialogScript dialogs;
    list->btnDelIp->click();
    list->muiDelClick();
    EXPECT_TRUE(Sent(0x29).empty());
}

// "+" and the edits against a unit that stops answering: what was read stays,
// nothing is proposed from nothing, and the press says why.
TEST_F(D4FInputListPageTest, AnEditTheUnitLeavesUnansweredKeepsTheListAndSaysSo)
{
    // Add first reads the last entry, to propose from it, and modify first reads the selected one,
    // so both can fail before their dialog opens. Delete needs no entry data and fails only at the
    // write.
    struct Case {
        const char* press;
        Bytes lost;
        // A pointer to member, so one loop can trigger a different menu action in each case.
        QAction* TfmD4FMul::*action;
        bool asks;  // the entry dialog opens
        const char* said;
    };
    const Case cases[] = {
        {"+ without the last entry", B({0x47, 0x4F, 0x2A}), &TfmD4FMul::muiAddIpAndPort, false, "getting failure"},
        {"+ without an answer to the add", B({0x47, 0x4F, 0x27}), &TfmD4FMul::muiAddIpAndPort, true, "Setting failure"},
        {"modify without the entry", B({0x47, 0x4F, 0x2A}), &TfmD4FMul::muiModifIp, false, "getting failure"},
        {"modify without an answer", B({0x47, 0x4F, 0x28}), &TfmD4FMul::muiModifIp, true, "Setting failure"},
        {"delete without an answer", B({0x47, 0x4F, 0x29}), &TfmD4FMul::muiDel, false, "Setting failure"},
    };
    const D4FLostWaitsEndAtOnce quick;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.press);
        list->btnRefreashInputClick();
        SelectEntry(1);
        const QStringList read = EntryTexts();
        ASSERT_EQ(read.size(), 2);
        unit->device().silentTo(c.lost, 1);
        D4FLostWaitsEndAtOnce::lost = c.lost;
        DialogScript dialogs;
        // An answer is prepared only where the dialog is expected: in the other cases the read or
        // the direct delete leaves nothing to ask.
        if (c.asks)
            dialogs.answerModal([](QDialog&) { return int(QDialog::Accepted); });
        (list->*c.action)->trigger();
        EXPECT_EQ(EntryTexts(), read);
        // Exactly one message: a failed read says "getting failure" and a failed write "Setting
        // failure", and the two are not shown together.
        EXPECT_EQ(dialogs.messageTexts(), QStringList{c.said});
    }
}

TEST_F(D4FInputListPageTest, AddProposesThePortAfterTheLastEntry)
{
    list->btnRefreashInputClick();
    DialogScript dialogs;
    InputListEntry proposed;
    // Records the proposal before overwriting it, so one run checks both what the page offers and
    // what it sends.
    dialogs.answerModal([&](QDialog& d) {
        auto& dialog = dynamic_cast<TfrmModifyIpAndPort&>(d);
        proposed = {dialog.Address(), dialog.edtIpPort->text().toUInt(), dialog.chkMulticast->isChecked()};
        dialog.SetAddress(0xEF030303u);
        dialog.edtIpPort->setText("4000");
        dialog.chkMulticast->setChecked(false);
        return int(QDialog::Accepted);
    });
    Forget();
    list->btnAddIpAndPort->click();
    EXPECT_EQ(proposed, (InputListEntry{0xEF010102u, 1236, true}));
    // After slot and output come the address, port 4000 as 0x00000FA0 and multicast 0. The new
    // entry then appears in the tree because the list is read again, as the next check shows.
    EXPECT_EQ(Sent(0x27), (std::vector<Bytes>{B({0x47, 0x4F, 0x27, 1, 1, 0xEF, 3, 3, 3, 0, 0, 0x0F, 0xA0, 0})}));
    EXPECT_EQ(EntryTexts(), (QStringList{"239.1.1.1:1234", "239.1.1.2:1235", "239.3.3.3:4000"}));
}

TEST_F(D4FInputListPageTest, AddOnAnEmptyListProposesZeros)
{
    SetListCount(0);
    list->btnRefreashInputClick();
    DialogScript dialogs;
    // Starts with values unlike the expected zeros, so the test fails if the dialog never opens
    // and nothing is recorded.
    InputListEntry proposed{1, 1, true};
    dialogs.answerModal([&](QDialog& d) {
        auto& dialog = dynamic_cast<TfrmModifyIpAndPort&>(d);
        proposed = {dialog.Address(), dialog.edtIpPort->text().toUInt(), dialog.chkMulticast->isChecked()};
        return int(QDialog::Rejected);
    });
    Forget();
    list->muiAddIpAndPort->trigger();
    EXPECT_EQ(proposed, InputListEntry{});
    EXPECT_TRUE(Sent(0x27).empty()) << "Cancel sends nothing";
    EXPECT_EQ(Sent(0x2B).size(), 1u) << "the list is read again after Cancel too";
}

TEST_F(D4FInputListPageTest, ModifySendsTheOldAddressAndPortAsRead)
{
    list->btnRefreashInputClick();
    SelectEntry(2);
    ASSERT_TRUE(list->btnModifIp->isEnabled());
    DialogScript dialogs;
    dialogs.answerModal([](QDialog& d) {
        auto& dialog = dynamic_cast<TfrmModifyIpAndPort&>(d);
        // The dialog has to open with the selected entry's values, as these are also the ones sent
        // as the old address and port.
        EXPECT_EQ(dialog.Address(), 0xEF010102u);
        EXPECT_EQ(dialog.edtIpPort->text(), "1235");
        dialog.SetAddress(0xEF020202u);
        dialog.edtIpPort->setText("5000");
        dialog.chkMulticast->setChecked(false);
        return int(QDialog::Accepted);
    });
    Forget();
    list->btnModifIp->click();
    // The request names the entry by its old address and port (1235 is 0x04D3), not by its number.
    // The new entry follows with port 5000, 0x1388, and its multicast byte; the old part carries
    // no multicast byte.
    EXPECT_EQ(Sent(0x28), (std::vector<Bytes>{B({0x47, 0x4F, 0x28, 1, 1, 0xEF, 1, 1, 2, 0, 0, 0x04, 0xD3,
                                                  0xEF, 2, 2, 2, 0, 0, 0x13, 0x88, 0})}));
    EXPECT_EQ(EntryTexts(), (QStringList{"239.1.1.1:1234", "239.2.2.2:5000"}));
}

// An untouched Modify sends the entry back as the unit gave it: a port word
// with bits above the low 16 and a multicast byte of 2 are the unit's own, or
// the press says why it sends nothing.
TEST_F(D4FInputListPageTest, AnUntouchedModifySendsTheEntryAsTheUnitGaveIt)
{
    struct Case {
        const char* what;
        Bytes entry;  // address, port, multicast
    };
    // 0x000104D2 is 66770, and cut to 16 bits it would become 1234, a port the unit does not hold.
    // A multicast byte of 2 would come back as 1 if it passed through a plain yes or no.
    const Case cases[] = {
        {"a plain entry (control)", B({0xEF, 1, 1, 1, 0, 0, 0x04, 0xD2, 1})},
        {"a port word above 16 bits", B({0xEF, 1, 1, 1, 0, 1, 0x04, 0xD2, 1})},
        {"a multicast byte of 2", B({0xEF, 1, 1, 1, 0, 0, 0x04, 0xD2, 2})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Six bytes are repeated because the request for an entry also carries the entry number;
        // the nine entry bytes follow.
        unit->device().onPrefix(B({0x47, 0x4F, 0x2A, 1, 1, 1}), FakeDevice::EchoHead(6, c.entry));
        list->btnRefreashInputClick();
        SelectEntry(1);
        DialogScript dialogs;
        dialogs.acceptModal();
        Forget();
        list->btnModifIp->click();
        const std::vector<Bytes> sent = Sent(0x28);
        // Sending nothing is accepted as long as the operator is told; sending an altered entry is
        // not.
        if (sent.empty()) {
            EXPECT_FALSE(dialogs.messageTexts().isEmpty()) << "nothing sent, and nothing said";
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        // Five header bytes, eight of old address and port, and nine of new entry make 22, which
        // the ranges below rely on.
        ASSERT_EQ(sent[0].size(), 22u);
        EXPECT_EQ(Bytes(sent[0].begin() + 5, sent[0].begin() + 13), Bytes(c.entry.begin(), c.entry.begin() + 8))
            << "the old address and port as read";
        EXPECT_EQ(Bytes(sent[0].begin() + 13, sent[0].end()), c.entry) << "the untouched entry";
    }
}

TEST_F(D4FInputListPageTest, ModifyWithoutTheEntryAsksNothingAndSendsNothing)
{
    list->btnRefreashInputClick();
    SelectEntry(1);
    // The entry was read and shown before, yet modify asks the unit for it again and gives up
    // without an answer; it does not fall back on the node's text.
    unit->device().silentTo(B({0x47, 0x4F, 0x2A}));
    DialogScript dialogs;  // no dialog expected, only the failure
    Forget();
    list->muiModifIp->trigger();
    EXPECT_TRUE(Sent(0x28).empty()) << "no old address made of stale bytes";
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"getting failure"});
}

TEST_F(D4FInputListPageTest, APortThatIsNoNumberStopsTheEdit)
{
    list->btnRefreashInputClick();
    SelectEntry(1);
    DialogScript dialogs;
    dialogs.answerModal([](QDialog& d) {
        // The dialog is accepted with this text, so the conversion happens afterwards and its
        // failure has to stop the edit before the write.
        dynamic_cast<TfrmModifyIpAndPort&>(d).edtIpPort->setText("12a");
        return int(QDialog::Accepted);
    });
    Forget();
    list->btnModifIp->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"'12a' is not a valid integer value"});
    EXPECT_TRUE(Sent(0x28).empty());
}

TEST_F(D4FInputListPageTest, DeleteSendsTheEntryNumberAndReadsTheListAgain)
{
    list->btnRefreashInputClick();
    SelectEntry(2);
    Forget();
    list->btnDelIp->click();
    // The last byte is the entry number counted from 1, so the second node sends 2.
    EXPECT_EQ(Sent(0x29), (std::vector<Bytes>{B({0x47, 0x4F, 0x29, 1, 1, 2})}));
    EXPECT_EQ(EntryTexts(), QStringList{"239.1.1.1:1234"});
}

TEST_F(D4FInputListPageTest, EntryButtonsAndMenuFollowTheSelectedLevel)
{
    list->btnRefreashInputClick();
    // A fresh list has no entry selected, so there is nothing to delete yet.
    EXPECT_FALSE(list->btnDelIp->isEnabled());
    struct Case {
        QTreeWidgetItem* node;
        bool enabled;
    };
    // Entries alternate with the root and a program node, so a button state left over from the
    // previous node would be caught. Only nodes directly below the root stand for entries.
    for (const Case& c : {Case{Root()->child(0), true}, Case{Root(), false}, Case{Root()->child(1)->child(0), false},
                          Case{Root()->child(1), true}}) {
        list->TreeView1->setCurrentItem(c.node);
        EXPECT_EQ(list->btnDelIp->isEnabled(), c.enabled) << c.node->text(0).toStdString();
        EXPECT_EQ(list->btnModifIp->isEnabled(), c.enabled);
        // Opens the menu for the current node. Delete and modify are hidden away from entries,
        // while add needs no selection and stays.
        list->TreeView1MouseDown(QPoint(5, 5));
        EXPECT_EQ(list->muiDel->isVisible(), c.enabled);
        EXPECT_EQ(list->muiModifIp->isVisible(), c.enabled);
        EXPECT_TRUE(list->muiAddIpAndPort->isVisible());
        // Closed again, so the next visibility check depends on the menu opened for its own node.
        list->PopupMenu2->hide();
    }
}

TEST_F(D4FInputListPageTest, StatusShowsEachEntrysRatesTheirSumsAndTheOutputRate)
{
    list->btnRefreashInputClick();
    list->RefreshInputListStatus();
    EXPECT_EQ(EntryTexts(), (QStringList{"IP1 239.1.1.1:1234 15.00/16.50Mbps", "IP2 239.1.1.2:1235 30.00/33.00Mbps"}));
    // The root adds up the entries: 15.00 + 30.00 and 16.50 + 33.00.
    EXPECT_EQ(Root()->text(0), "Input Program Information 45.00/49.50Mbps");
    EXPECT_EQ(list->lblOutTotal->text(), "38 Mbps") << "38999 / 1000 drops the remainder";

    // The two losses are treated differently: an entry without an answer drops to 0.00, padded to
    // five characters, while the output rate keeps its last value.
    unit->device().silentTo(B({0x47, 0x4F, 0x2D, 1, 1, 2}));
    unit->device().silentTo(B({0x47, 0x4F, 0x22}));
    list->RefreshInputListStatus();
    EXPECT_EQ(Root()->child(1)->text(0), "IP2 239.1.1.2:1235  0.00/ 0.00Mbps");
    EXPECT_EQ(list->lblOutTotal->text(), "38 Mbps") << "a missing rate keeps the last one shown";
}

TEST_F(D4FInputListPageTest, OverflowLampFollowsTheOutputsRecordOfTheCardStatus)
{
    // Record r (from 1) of the card's list status overflows when r is in overflowing.
    auto answerList = [this](std::vector<int> overflowing) {
        unit->device().onPrefix(B({0x47, 0x4F, 0x2D, 1}), [overflowing](const Bytes& q) {
            // The prefix also matches the six-byte status request of a single entry; only the
            // five-byte form, which ends in the first record's number, gets the card's list.
            if (q.size() != 5)
                return std::vector<FakeDevice::Reply>{};
            ByteBuilder b;
            b.bytes(q.data(), q.size());
            // One reply carries 16 records from the requested number on, each of seven big-endian
            // words with the overflow flag in the third.
            for (int r = q[4]; r < q[4] + 16; ++r) {
                const bool over = std::find(overflowing.begin(), overflowing.end(), r) != overflowing.end();
                const std::uint32_t rec[7] = {1, 1, over ? 1u : 0u, 0, 0, 0, 0};
                for (std::uint32_t w : rec)
                    b.u32be(w);
            }
            return std::vector<FakeDevice::Reply>{{b.take(), {}, {}}};
        });
    };
    list->SetOutput(2);
    struct Case {
        std::vector<int> overflowing;
        QColor lamp;
    };
    // With output 2 chosen, record 2 alone lights the lamp. Records 1 and 3 overflowing must leave
    // it grey, which catches an index off by one in either direction.
    for (const Case& c : {Case{{2}, Qt::red}, Case{{1, 3}, QColor(0xC0, 0xC0, 0xC0)}}) {
        answerList(c.overflowing);
        list->RefreshStatus();
        EXPECT_EQ(list->shpOverflow->brushColor(), c.lamp);
    }
    answerList({2});
    // The list is read in parts, and the part from record 17 on now fails. Record 2 overflows in
    // the part that did arrive, but an incomplete list must not change the lamp.
    unit->device().silentTo(B({0x47, 0x4F, 0x2D, 1, 17}));
    list->RefreshStatus();
    EXPECT_EQ(list->shpOverflow->brushColor(), QColor(0xC0, 0xC0, 0xC0)) << "an unread list keeps the lamp";
}

TEST_F(D4FInputListPageTest, InputSelectionIsReadClampedAndWritten)
{
    const int tab = list->pgcMul->indexOf(list->tabInputSelect);
    EXPECT_FALSE(list->pgcMul->isTabVisible(tab));

    list->btnInputSelectGet->click();
    ASSERT_EQ(list->lstInSelect->count(), 8);
    EXPECT_EQ(list->lstInSelect->item(0)->text(), "IN01");
    EXPECT_EQ(list->lstInSelect->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(list->lstInSelect->item(2)->checkState(), Qt::Unchecked);

    // Moves the second choice from IN02 to IN05, leaving two inputs chosen with a gap between
    // them.
    list->lstInSelect->item(1)->setCheckState(Qt::Unchecked);
    list->lstInSelect->item(4)->setCheckState(Qt::Checked);
    Forget();
    list->btnInputSelectSet->click();
    const auto written = Sent(0x25);
    ASSERT_EQ(written.size(), 1u);
    // The whole block is written, count and padding included, not just the changed flags.
    EXPECT_EQ(written[0], Concat({B({0x47, 0x4F, 0x25, 1, 1}), SelectBlock(8, {1, 0, 0, 0, 1, 0, 0, 0})}));
    // The tree follows what the unit now holds.
    EXPECT_EQ(EntryTexts(), (QStringList{"CH1  ( IN01 )", "CH2  ( IN05 )"}));
    // In this tree the argument is the input's index, not the node's position: 4 stands for IN05,
    // which is the second node.
    EXPECT_EQ(list->FindInputListNode(4), Root()->child(1));

    // The largest count the block can hold; the flags after the first two come from the padding.
    unit->device().replyTo(B({0x47, 0x4F, 0x26, 1, 1}),
                           Concat({B({0x47, 0x4F, 0x26, 1, 1}), SelectBlock(512, {0, 1})}));
    list->btnInputSelectGet->click();
    EXPECT_EQ(list->lstInSelect->count(), 512) << "the block holds 512 flags";
    EXPECT_EQ(list->lstInSelect->item(511)->text(), "IN512");

    // No reply is no selection of no inputs: the list stays as read, and a Set waits for a read.
    unit->device().silentTo(B({0x47, 0x4F, 0x26}));
    DialogScript dialogs;
    list->btnInputSelectGet->click();
    EXPECT_EQ(list->lstInSelect->count(), 512);
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"getting failure"});
    EXPECT_FALSE(list->btnInputSelectSet->isEnabled());
    Forget();
    // Calls the handler past the disabled button, to show that it refuses by itself after a failed
    // read.
    list->btnInputSelectSetClick();
    EXPECT_TRUE(Sent(0x25).empty());
}

// A reply that counts eight inputs but carries three flags is no read: the
// list does not shrink to three, and Set sends nothing over the unit's eight.
TEST_F(D4FInputListPageTest, ASelectionCutShortIsNoRead)
{
    list->btnInputSelectGet->click();
    ASSERT_EQ(list->lstInSelect->count(), 8);
    ASSERT_TRUE(list->btnInputSelectSet->isEnabled());
    // Five header bytes, a count of 8 and then just three flags.
    unit->device().replyTo(B({0x47, 0x4F, 0x26, 1, 1}), B({0x47, 0x4F, 0x26, 1, 1, 0, 0, 0, 8, 1, 1, 0}));
    DialogScript dialogs;
    list->btnInputSelectGet->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"getting failure"});
    EXPECT_EQ(list->lstInSelect->count(), 8);
    EXPECT_FALSE(list->btnInputSelectSet->isEnabled());
    Forget();
    list->btnInputSelectSetClick();
    EXPECT_TRUE(Sent(0x25).empty());
}

// A count beyond the block's 512 flags is no selection the block can carry:
// shown as its first 512, Set would write the count back as 512.
TEST_F(D4FInputListPageTest, ASelectionCountBeyondTheBlockIsNoRead)
{
    // 513 is the first count refused. 0xFFFFFFFF is the extreme: adding the four count bytes in 32
    // bits would wrap round to 3 and seem to fit.
    for (std::uint32_t count : {513u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(count);
        list->btnInputSelectGet->click();
        ASSERT_EQ(list->lstInSelect->count(), 8);
        ASSERT_TRUE(list->btnInputSelectSet->isEnabled());
        unit->device().replyTo(B({0x47, 0x4F, 0x26, 1, 1}),
                               Concat({B({0x47, 0x4F, 0x26, 1, 1}), SelectBlock(count, {0, 1})}));
        DialogScript dialogs;
        list->btnInputSelectGet->click();
        EXPECT_EQ(dialogs.messageTexts(), QStringList{"getting failure"});
        EXPECT_EQ(list->lstInSelect->count(), 8);
        EXPECT_FALSE(list->btnInputSelectSet->isEnabled());
        Forget();
        list->btnInputSelectSetClick();
        EXPECT_TRUE(Sent(0x25).empty());
        // Answers properly again, so the next round starts from a good read with Set enabled.
        unit->device().replyTo(B({0x47, 0x4F, 0x26, 1, 1}),
                               Concat({B({0x47, 0x4F, 0x26, 1, 1}), SelectBlock(8, {0, 1})}));
    }
}

TEST_F(D4FInputListPageTest, AThirtyThirdCheckIsUndone)
{
    // Forty inputs, none chosen: the padding supplies the zero flags, so the count is covered by
    // the bytes received.
    unit->device().replyTo(B({0x47, 0x4F, 0x26, 1, 1}), Concat({B({0x47, 0x4F, 0x26, 1, 1}), SelectBlock(40, {})}));
    list->btnInputSelectGet->click();
    ASSERT_EQ(list->lstInSelect->count(), 40);
    // The 33 checks are set one by one. The first 32 stay, and the last, at index 32, is taken
    // back as soon as it exceeds the limit.
    for (int i = 0; i < 33; ++i)
        list->lstInSelect->item(i)->setCheckState(Qt::Checked);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(list->lstInSelect->item(i)->checkState(), Qt::Checked) << i;
    EXPECT_EQ(list->lstInSelect->item(32)->checkState(), Qt::Unchecked);
}

TEST_F(D4FInputListPageTest, OutputChangeBuildsTheSelectionThenTheListReplacesIt)
{
    // Both calls fill the same tree. The selection gives provisional CH nodes, and LoadMuxState
    // must replace them with the list's entries, not append to them.
    list->BuildSelectedInputTree();
    EXPECT_EQ(EntryTexts(), (QStringList{"CH1  ( IN01 )", "CH2  ( IN02 )"}));
    list->LoadMuxState();
    EXPECT_EQ(EntryTexts(), (QStringList{"239.1.1.1:1234", "239.1.1.2:1235"}));
}
