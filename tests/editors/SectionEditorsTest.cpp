/*
 * Checks the PMT and CAT section dialogs and the descriptor dialog that both open. FormShow builds
 * a tree from the section the dialog holds, and the Edit and Delete buttons act on the current
 * tree node. The PMT dialog changes its descriptors at once, while the CAT dialog keeps changes in
 * the tree until OK stores them. Descriptor dialogs are modal, so a test has to queue its
 * DialogScript answers before the click that opens one.
 */
#include "core/CaDescriptor.h"
#include "core/Crc32Mpeg2.h"
#include "editors/TfrmCA_SectionForm.h"
#include "editors/TfrmEditDesc.h"
#include "editors/TfrmPmtSec.h"
#include "support/qt/DialogScript.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cstring>

using namespace vek;
using vek::test::DialogScript;

namespace {

QStringList TopTexts(const QTreeWidget* tree)
{
    QStringList texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        texts << tree->topLevelItem(i)->text(0);
    return texts;
}

QStringList ChildTexts(const QTreeWidgetItem* node)
{
    QStringList texts;
    for (int i = 0; i < node->childCount(); ++i)
        texts << node->child(i)->text(0);
    return texts;
}

// Takes at most 255 data bytes: the length is a single byte, while the copy runs over the whole
// list.
std::unique_ptr<TTSDescItem> Descriptor(std::uint8_t tag, std::initializer_list<std::uint8_t> data)
{
    auto item = std::make_unique<TTSDescItem>();
    item->tag = tag;
    item->length = static_cast<std::uint8_t>(data.size());
    std::copy(data.begin(), data.end(), item->data);
    return item;
}

// A PMT with a CA descriptor and a language descriptor.
struct PmtFixture : ::testing::Test {
    PmtFixture()
    {
        CPmt& pmt = dialog.Pmt();
        pmt.sectionLength = 0x1D;
        pmt.programNumber = 0x12;
        pmt.pcrPid = 0x100;
        pmt.programInfoLength = 0x0F;
        // The data are the system ID 0x0B00, then 0xE123, whose low 13 bits are the PID 0x123 and
        // whose top three bits are reserved, then two private bytes.
        pmt.descriptors.push_back(Descriptor(0x09, {0x0B, 0x00, 0xE1, 0x23, 0x01, 0x02}));
        pmt.descriptors.push_back(Descriptor(0x0A, {'e', 'n', 'g', 0}));
        // Comes last, because the tree is built from what the PMT holds at this moment.
        dialog.FormShow();
    }

    // Five field nodes come first, so descriptor nodes start at index 5. The number counts the
    // nodes shown, not the PMT's descriptors, as the language descriptor has no node.
    QTreeWidgetItem* DescriptorNode(int n) { return dialog.tvCat->topLevelItem(5 + n); }

    // Answers the descriptor dialog: fills its edits and presses OK.
    static DialogScript::ModalAnswer Enter(QString tag, QString sysId, QString pid, QString priv)
    {
        // The length is left empty because the dialog works it out from the private data. The
        // result is read after the click, so an OK that the dialog refuses is not reported as
        // accepted.
        return [=](QDialog& d) {
            auto& edit = dynamic_cast<TfrmEditDesc&>(d);
            edit.Fill({tag, {}, sysId, pid, priv});
            edit.btnOk->click();
            return d.result();
        };
    }

    TfrmPmtSec dialog;
};

}  // namespace

TEST_F(PmtFixture, ShowsTheFieldsAndOnlyTheCaDescriptors)
{
    EXPECT_EQ(TopTexts(dialog.tvCat),
              (QStringList{"table_id:0x2", "section_length:0x1D", "program_number:0x12", "PCR_PID:0x100",
                           "program_info_length:0xF", "descriptor:"}));
    EXPECT_EQ(ChildTexts(DescriptorNode(0)),
              (QStringList{"descriptor_tag:0x9", "descriptor_length:0x6", "CA_system_ID:0xB00", "CA_PID:0x123",
                           "Private Data Byte:0102"}));
    // The node leads to the PMT's own descriptor, not to a copy.
    EXPECT_EQ(TfrmPmtSec::DescriptorOf(DescriptorNode(0)), dialog.Pmt().descriptors[0].get());

    // A field node, here section_length, is no descriptor and can be neither deleted nor edited.
    dialog.tvCat->setCurrentItem(dialog.tvCat->topLevelItem(1));
    EXPECT_FALSE(dialog.btnDel->isEnabled());
    EXPECT_FALSE(dialog.btnEditDesc->isEnabled());
    dialog.tvCat->setCurrentItem(DescriptorNode(0));
    EXPECT_TRUE(dialog.btnDel->isEnabled());
    EXPECT_TRUE(dialog.btnEditDesc->isEnabled());
}

TEST_F(PmtFixture, EditKeepsTheReservedBitsAndTheOtherDescriptors)
{
    DialogScript dialogs;
    dialogs.answerModal([](QDialog& d) {
        auto& edit = dynamic_cast<TfrmEditDesc&>(d);
        EXPECT_EQ(edit.edtDescriptor_tag->text(), "9");
        EXPECT_EQ(edit.edtDescriptor_length->text(), "6");
        EXPECT_EQ(edit.edtCA_system_ID->text(), "B00");
        EXPECT_EQ(edit.edtCA_PID->text(), "123");
        EXPECT_EQ(edit.edtPrivateDataByte->text(), "0102");
        // The PID 0x100 is stored as E1 00, since the three reserved bits of the old E1 23 are
        // kept. The odd digit count of ABC is filled up with a zero on the right, giving AB C0,
        // and the length is 4 + 2 = 6.
        edit.Fill({"9", {}, "4A0", "100", "ABC"});
        edit.btnOk->click();
        return d.result();
    });
    dialog.tvCat->setCurrentItem(DescriptorNode(0));
    dialog.btnEditDesc->click();

    const TTSDescItem& ca = *dialog.Pmt().descriptors[0];
    const std::uint8_t expected[] = {0x04, 0xA0, 0xE1, 0x00, 0xAB, 0xC0};
    EXPECT_EQ(ca.length, 6);
    EXPECT_EQ(0, std::memcmp(ca.data, expected, sizeof expected));
    // The edited node shows the new bytes without another FormShow.
    EXPECT_EQ(ChildTexts(DescriptorNode(0))[4], "Private Data Byte:ABC0");
    ASSERT_EQ(dialog.Pmt().descriptors.size(), 2u);
    // The language descriptor is not in the tree but must keep its place in the PMT.
    EXPECT_EQ(dialog.Pmt().descriptors[1]->tag, 0x0A);
}

namespace {

// Opens the descriptor dialog on the PMT's first descriptor and presses OK
// without a change; the descriptor as it is afterwards.
TTSDescItem EditUntouched(TfrmPmtSec& dialog)
{
    DialogScript dialogs;
    dialogs.answerModal([](QDialog& d) {
        dynamic_cast<TfrmEditDesc&>(d).btnOk->click();
        return d.result();
    });
    // The callers add their descriptor straight to the PMT, so the tree has to be built before a
    // node can be chosen.
    dialog.FormShow();
    dialog.tvCat->setCurrentItem(dialog.tvCat->topLevelItem(5));
    dialog.btnEditDesc->click();
    return *dialog.Pmt().descriptors[0];
}

// Compares the bytes the length covers; what lies behind them in the data array does not count.
bool SameBytes(const TTSDescItem& a, const TTSDescItem& b)
{
    return a.tag == b.tag && a.length == b.length && std::memcmp(a.data, b.data, a.length) == 0;
}

}  // namespace

// A CA descriptor the unit gives, its dialog closed with OK untouched, stays
// the unit's bytes: its length, reserved bits and private data.
TEST(PmtDialog, AnUntouchedCaDescriptorGoesBackAsGiven)
{
    // The last two cases have the reserved bits all set and all clear. A dialog that always wrote
    // them as ones would turn the PID bytes 00 00 into E0 00.
    for (auto data : {std::initializer_list<std::uint8_t>{0x0B, 0x00, 0xE1, 0x23, 0x01, 0x02},
                      {0xFF, 0xFF, 0xFF, 0xFF}, {0x00, 0x00, 0x00, 0x00}}) {
        TfrmPmtSec dialog;
        dialog.Pmt().descriptors.push_back(Descriptor(0x09, data));
        // Copied before the dialog opens, because editing changes the PMT's own descriptor.
        const TTSDescItem given = *dialog.Pmt().descriptors[0];
        EXPECT_TRUE(SameBytes(EditUntouched(dialog), given)) << "length " << int(given.length);
    }
}

// A CA descriptor shorter than its four fixed bytes stays as it came on OK
// untouched, as the CAT dialog keeps one: never four bytes long with zeros
// the unit never sent.
TEST(PmtDialog, AnUntouchedShortCaDescriptorGoesBackAsGiven)
{
    // Two bytes hold a system ID and no PID; the empty list holds neither.
    for (auto data : {std::initializer_list<std::uint8_t>{0x0B, 0x00}, {}}) {
        TfrmPmtSec dialog;
        dialog.Pmt().descriptors.push_back(Descriptor(0x09, data));
        const TTSDescItem given = *dialog.Pmt().descriptors[0];
        const TTSDescItem after = EditUntouched(dialog);
        EXPECT_EQ(after.length, given.length);
        EXPECT_TRUE(SameBytes(after, given)) << "length " << int(given.length);
    }
}

TEST_F(PmtFixture, AddAppendsAndDeleteRemovesFromThePmt)
{
    DialogScript dialogs;
    // The answers are used up in this order, one for each dialog opened: a cancel, a CA
    // descriptor, then a descriptor with tag 0xA.
    dialogs.rejectModal().answerModal(Enter("9", "1", "100", "")).answerModal(Enter("A", "2", "200", "11"));
    dialog.btnAddDes->click();  // cancelled
    EXPECT_EQ(dialog.Pmt().descriptors.size(), 2u);

    dialog.btnAddDes->click();
    ASSERT_EQ(dialog.Pmt().descriptors.size(), 3u);
    const TTSDescItem& added = *dialog.Pmt().descriptors[2];
    // A new descriptor has no earlier reserved bits to keep, so the PID 0x100 is stored as plain
    // 01 00.
    EXPECT_EQ(added.data[2], 0x01);
    EXPECT_EQ(added.data[3], 0x00);
    EXPECT_EQ(added.length, 4);

    // Another tag shows now, but not once the tree is built again.
    dialog.btnAddDes->click();
    // Five fields, the fixture's CA descriptor and the two added ones make eight nodes. FormShow
    // drops the one with tag 0xA, yet the PMT still holds all four descriptors.
    EXPECT_EQ(dialog.tvCat->topLevelItemCount(), 8);
    dialog.FormShow();
    EXPECT_EQ(dialog.tvCat->topLevelItemCount(), 7);
    EXPECT_EQ(dialog.Pmt().descriptors.size(), 4u);

    dialog.tvCat->setCurrentItem(DescriptorNode(0));
    // Takes out the fixture's CA descriptor, so the language descriptor moves to the front and one
    // descriptor node remains beside the five fields.
    dialog.btnDel->click();
    ASSERT_EQ(dialog.Pmt().descriptors.size(), 3u);
    EXPECT_EQ(dialog.Pmt().descriptors[0]->tag, 0x0A);
    EXPECT_EQ(dialog.tvCat->topLevelItemCount(), 6);
}

TEST_F(PmtFixture, OkRefusesASectionTooLongForItsDatagram)
{
    DialogScript dialogs;
    // 80 digits are 40 private bytes, so each descriptor takes 2 + 4 + 40 = 46 bytes and the four
    // add 184 to the fixture's own.
    for (int i = 0; i < 4; ++i)
        dialogs.answerModal(Enter("9", "1", "100", QString(80, 'A')));
    for (int i = 0; i < 4; ++i)
        dialog.btnAddDes->click();
    dialog.OKBtn->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"The table does not fit one section datagram"});
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Pmt().sectionLength, 0x1D);  // not touched by the check
}

TEST(EditDesc, KeysAreHexDigitsInUpperCaseAndTheLengthFollowsThePrivateData)
{
    TfrmEditDesc edit;
    // The g, the dash and the space are dropped and the b is turned into upper case.
    QTest::keyClicks(edit.edtCA_system_ID, "g- b1");
    EXPECT_EQ(edit.edtCA_system_ID->text(), "B1");
    // The paste shortcut must not change the text, whereas Backspace, which is no hex digit
    // either, still has to work.
    QTest::keyClick(edit.edtCA_system_ID, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.edtCA_system_ID->text(), "B1");
    QTest::keyClick(edit.edtCA_system_ID, Qt::Key_Backspace);
    EXPECT_EQ(edit.edtCA_system_ID->text(), "B");

    QTest::keyClicks(edit.edtPrivateDataByte, "abc");
    EXPECT_EQ(edit.edtPrivateDataByte->text(), "ABC");
    // Three digits already count as two bytes, so the length is 4 + 2. The missing digit is filled
    // in when OK is pressed.
    EXPECT_EQ(edit.edtDescriptor_length->text(), "6");
    edit.btnOk->click();
    EXPECT_EQ(edit.edtPrivateDataByte->text(), "ABC0");
    EXPECT_EQ(edit.PrivateData(), (std::vector<std::uint8_t>{0xAB, 0xC0}));

    // At most 251 private bytes fit a descriptor.
    edit.edtPrivateDataByte->clear();
    QTest::keyClicks(edit.edtPrivateDataByte, QString(510, '1'));
    // Typing stops at 502 digits: 251 bytes and the four fixed ones give 255, the most a one-byte
    // length can say.
    EXPECT_EQ(edit.edtPrivateDataByte->text().size(), 502);
    EXPECT_EQ(edit.edtDescriptor_length->text(), "255");
}

namespace {

// A CAT with two CA descriptors, the first with two private bytes and the second with none, so
// that tests can tell them apart by length as well as by system ID.
struct CatFixture : ::testing::Test {
    CatFixture()
    {
        TCA_section& s = dialog.Section();
        s.sectionLength = 0x1F;
        s.sectionNumber = 0;
        s.lastSectionNumber = 0;
        CaDescriptor a;
        a.caSystemId = 0x0B00;
        a.caPid = 0x0101;
        a.privateLength = 2;
        a.privateData[0] = 0x12;
        a.privateData[1] = 0x34;
        CaDescriptor b;
        b.caSystemId = 0x0604;
        b.caPid = 0x0202;
        s.descriptors = {a, b};
        dialog.FormShow();
    }

    TfrmCA_SectionForm dialog;
};

}  // namespace

TEST_F(CatFixture, ShowsFieldsAndOneNodePerDescriptor)
{
    EXPECT_EQ(TopTexts(dialog.tvCat), (QStringList{"table_id:0x1", "section_length:0x1F", "section_number:0x0",
                                                   "last_section_number:0x0", "descriptor:", "descriptor:"}));
    EXPECT_EQ(ChildTexts(dialog.tvCat->topLevelItem(4)),
              (QStringList{"descriptor_tag:0x9", "descriptor_length:0x6", "CA_system_ID:0xB00", "CA_PID:0x101",
                           "Private Data Byte:1234"}));
    // The CAT tree has four field nodes, one fewer than the PMT tree, so its descriptors start at
    // index 4.
    EXPECT_EQ(TfrmCA_SectionForm::ItemOf(dialog.tvCat->topLevelItem(2))->kind, TCatItem::SectionNumber);
    EXPECT_EQ(TfrmCA_SectionForm::DescriptorOf(dialog.tvCat->topLevelItem(5))->caSystemId, 0x0604);
}

TEST_F(CatFixture, DeleteTakesEffectOnOkOnly)
{
    dialog.tvCat->setCurrentItem(dialog.tvCat->topLevelItem(4));
    dialog.btnDel->click();
    // Unlike the PMT dialog, the section still holds both descriptors after the click; the
    // deletion is in the tree alone.
    EXPECT_EQ(dialog.Section().descriptors.size(), 2u);  // Cancel would leave both
    dialog.OKBtn->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(dialog.Section().descriptors.size(), 1u);
    EXPECT_EQ(dialog.Section().descriptors[0].caSystemId, 0x0604);
    // OK stores the shorter descriptor list and leaves sectionLength at the value it had.
    EXPECT_EQ(dialog.Section().sectionLength, 0x1F);
}

TEST_F(CatFixture, AddAndEditGoThroughTheDescriptorDialog)
{
    DialogScript dialogs;
    // Three dialogs open in turn: an Add that is cancelled, an Add that is accepted and an Edit of
    // the first descriptor.
    dialogs.rejectModal()
        .answerModal([](QDialog& d) {
            auto& edit = dynamic_cast<TfrmEditDesc&>(d);
            // A new descriptor starts with the CA descriptor tag already filled in.
            EXPECT_EQ(edit.edtDescriptor_tag->text(), "9");
            edit.Fill({"9", {}, "1234", "1FF", "ABC"});
            edit.btnOk->click();
            return d.result();
        })
        .answerModal([](QDialog& d) {
            auto& edit = dynamic_cast<TfrmEditDesc&>(d);
            EXPECT_EQ(edit.edtDescriptor_length->text(), "6");
            EXPECT_EQ(edit.edtPrivateDataByte->text(), "1234");
            edit.Fill({"9", {}, "B01", "101", ""});
            edit.btnOk->click();
            return d.result();
        });
    dialog.btnAddDes->click();
    EXPECT_EQ(dialog.tvCat->topLevelItemCount(), 6);
    dialog.btnAddDes->click();
    ASSERT_EQ(dialog.tvCat->topLevelItemCount(), 7);
    EXPECT_EQ(ChildTexts(dialog.tvCat->topLevelItem(6))[1], "descriptor_length:0x6");
    dialog.tvCat->setCurrentItem(dialog.tvCat->topLevelItem(4));
    dialog.btnEditDesc->click();
    // With the private data emptied, the length falls from 6 to the four fixed bytes.
    EXPECT_EQ(ChildTexts(dialog.tvCat->topLevelItem(4))[1], "descriptor_length:0x4");

    dialog.OKBtn->click();
    const auto& d = dialog.Section().descriptors;
    // The edited descriptor keeps its place at the front, the untouched one stays second and the
    // added one goes to the end.
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0].caSystemId, 0x0B01);
    EXPECT_EQ(d[0].privateLength, 0);
    EXPECT_EQ(d[2].caSystemId, 0x1234);
    EXPECT_EQ(d[2].caPid, 0x01FF);
    ASSERT_EQ(d[2].privateLength, 2);
    EXPECT_EQ(d[2].privateData[0], 0xAB);
    EXPECT_EQ(d[2].privateData[1], 0xC0);
}

// A typed tag, CA_system_ID or CA_PID too large for its field is refused
// with the field's name: cut to its bits it went out as another value. The
// descriptor edited keeps its values; the largest values that fit are taken.
TEST_F(CatFixture, FieldsTooLargeForTheirBitsAreRefusedByName)
{
    struct Case {
        const char* tag;
        const char* caSystemId;
        const char* caPid;
        const char* refused;  // the message's field and value; nullptr: taken
    };
    // The fields have 8, 16 and 13 bits. Cut to those, 0x109 would become 0x09, 0x10B00 would
    // become 0x0B00 and 0x2101 would become 0x0101, which are the fixture's own values, so the
    // mistake would not show in the tree.
    const Case cases[] = {
        {"109", "B00", "101", "descriptor_tag 109"},
        {"9", "10B00", "101", "CA_system_ID 10B00"},
        {"9", "B00", "2101", "CA_PID 2101"},
        {"9", "B00", "FFFFFFFF", "CA_PID FFFFFFFF"},
        {"FF", "FFFF", "1FFF", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused ? c.refused : "largest");
        // Add and Edit must refuse and accept the same values.
        for (const bool add : {true, false}) {
            DialogScript dialogs;
            dialogs.answerModal([&c](QDialog& d) {
                auto& edit = dynamic_cast<TfrmEditDesc&>(d);
                edit.Fill({c.tag, {}, c.caSystemId, c.caPid, "12"});
                edit.btnOk->click();
                return d.result();
            });
            // Rebuilds the tree from the section, which is unchanged because OK of the section
            // dialog is never pressed here. This clears nodes added or edited in the previous
            // round, so the counts and indexes below hold each time.
            dialog.FormShow();
            dialog.tvCat->setCurrentItem(dialog.tvCat->topLevelItem(4));
            (add ? dialog.btnAddDes : dialog.btnEditDesc)->click();
            if (c.refused) {
                EXPECT_EQ(dialogs.messageTexts(), QStringList{QString::fromLatin1(c.refused) +
                                                              " does not fit its field; nothing was stored or sent."});
                EXPECT_EQ(dialog.tvCat->topLevelItemCount(), 6) << "nothing added";
                EXPECT_EQ(ChildTexts(dialog.tvCat->topLevelItem(4)),
                          (QStringList{"descriptor_tag:0x9", "descriptor_length:0x6", "CA_system_ID:0xB00",
                                       "CA_PID:0x101", "Private Data Byte:1234"}));
            } else {
                EXPECT_TRUE(dialogs.messageTexts().isEmpty());
                const QTreeWidgetItem* node = dialog.tvCat->topLevelItem(add ? 6 : 4);
                // Stops before ChildTexts would read through a null node if nothing was added.
                ASSERT_TRUE(node);
                // The length is the four fixed bytes and the one private byte 0x12; the private
                // data line itself is left out of the comparison.
                EXPECT_EQ(ChildTexts(node).mid(0, 4), (QStringList{"descriptor_tag:0xFF", "descriptor_length:0x5",
                                                                   "CA_system_ID:0xFFFF", "CA_PID:0x1FFF"}));
            }
        }
    }
}

TEST_F(CatFixture, OkRefusesASectionTooLongAndKeepsTheSection)
{
    DialogScript dialogs;
    dialogs.answerModal([](QDialog& d) {
        auto& edit = dynamic_cast<TfrmEditDesc&>(d);
        // 400 digits are 200 private bytes, a descriptor of 206 bytes in all.
        edit.Fill({"9", {}, "1", "2", QString(400, 'F')});
        edit.btnOk->click();
        return d.result();
    });
    dialog.btnAddDes->click();
    dialog.OKBtn->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"The table does not fit one section datagram"});
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // The tree has a third descriptor by now, but a refused OK must not store it.
    EXPECT_EQ(dialog.Section().descriptors.size(), 2u);
}

TEST(CatDialog, DescriptorsReadGoBackAsTheyCameThroughEditAndOk)
{
    // A private descriptor of 2 bytes, a CA descriptor, an empty descriptor.
    std::vector<std::uint8_t> bytes = {0x01, 0xB0, 0x00, 0xFF, 0xFF, 0xC3, 0x00, 0x00, 0x80, 0x02, 0x11, 0x22,
                                       0x09, 0x06, 0x06, 0x02, 0xE1, 0x00, 0xAB, 0xCD, 0x81, 0x00};
    // The length counts what follows the first three bytes, including the four CRC bytes still to
    // come: 22 - 3 + 4 = 23. It has to be set before the CRC is computed, as the CRC covers it.
    bytes[2] = static_cast<std::uint8_t>(bytes.size() - 3 + 4);
    const std::uint32_t crc = Crc32Mpeg2(bytes);
    // Appends the CRC with its highest byte first.
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<std::uint8_t>(crc >> shift));

    TfrmCA_SectionForm dialog;
    ASSERT_TRUE(ParseCatSection(dialog.Section(), bytes));
    dialog.FormShow();
    EXPECT_EQ(ChildTexts(dialog.tvCat->topLevelItem(4))[1], "descriptor_length:0x2");
    DialogScript dialogs;
    dialogs.answerModal([](QDialog& d) {
        dynamic_cast<TfrmEditDesc&>(d).btnOk->click();
        return d.result();
    });
    // This is the private descriptor with tag 0x80, whose two bytes are too few for a system ID
    // and a PID; OK must not lengthen it to four.
    dialog.tvCat->setCurrentItem(dialog.tvCat->topLevelItem(4));
    dialog.btnEditDesc->click();  // OK without a change
    dialog.OKBtn->click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    std::uint8_t out[1024];
    const int n = BuildCatSection(dialog.Section(), out);
    // Without a positive length, the range from out to out + n below would not be valid.
    ASSERT_GT(n, 0);
    // Compares the whole section, so the reserved bits, the version byte, the empty descriptor and
    // the CRC must all come out as they went in.
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + n), bytes);
}
