/*
 * Runs the TfmD88 page against an emulated unit and checks three things it exchanges: the
 * parameter block, the list of unselected programs per input, and the filter and NIT tables of its
 * editors. Get fills the page and keeps what the unit gave, Set sends back that data with the
 * operator's changes, and RefreshStatus takes in rates, lamps and the unit's variant. Many cases
 * replace one reply with AnswerAlso or lose one request, to see that unread or unshown data is
 * neither invented nor dropped. The reply wait hook is global state, so a test that shortens it
 * has to restore it.
 */
#include "devices/modulator/TfmD88.h"

#include "devices/modulator/D88PidFilterPage.h"
#include "editors/TfmQamNIT.h"
#include "editors/TfrmNitEditing.h"
#include "editors/TfrPidFilter.h"
#include "support/qt/DialogScript.h"
#include "support/qt/EventWait.h"

#include "core/ByteCursor.h"
#include "core/MessageCatalog.h"
#include "platform/CatalogText.h"
#include "platform/Colors.h"
#include "platform/ReplyWait.h"
#include "support/HeadEndEmulator.h"
#include "support/RequestsSent.h"
#include "support/SelectionDouble.h"
#include "support/emulator/QamModulatorUnits.h"
#include "widgets/RadioGroup.h"
#include "widgets/TYesNoShape.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <optional>

using namespace vek;
using namespace vek::test;

namespace {

// Also the head of the reply: the tests build a Get reply by putting these three bytes before a
// block.
const Bytes kD88Get{0x47, 0x88, 0x03};

// A silent unit's wait, kept short; an answering unit replies well within it.
int D88QuickWait(const ReplyWait& wait) { return PollReadable(wait.handle, std::min(wait.timeoutMs, 300)); }
// Swaps in the short wait for the life of the object. The destructor restores the normal one even
// when a failed ASSERT leaves the test early, so later tests do not inherit the cut.
class D88QuickWaits {
public:
    D88QuickWaits() { SetReplyWaitHook(&D88QuickWait); }
    ~D88QuickWaits() { InstallReplyWait(); }
};

// A unit that leaves these requests unanswered.
UnitProfile D88Deaf(std::uint16_t variant, std::vector<Bytes> unanswered)
{
    UnitProfile p = QamModulatorUnits::D88(variant);
    // Placed in front so that it is asked before the profile's own responders. An empty reply list
    // means the request is taken and left unanswered, while nullopt hands it on to them.
    p.responders.insert(p.responders.begin(),
                        [unanswered](const Bytes& request) -> std::optional<std::vector<FakeDevice::Reply>> {
                            for (const Bytes& head : unanswered)
                                if (request.size() >= head.size() && std::equal(head.begin(), head.end(), request.begin()))
                                    return std::vector<FakeDevice::Reply>{};
                            return std::nullopt;
                        });
    return p;
}

// Lets an expected message be written as head plus one entry per input, the way it is laid out on
// the wire.
Bytes Joined(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// One page connected to one emulated unit. The unit is declared first and so destroyed last, after
// the page that talks to it. A derived fixture changes the profile or the address through the
// constructor, since both must be fixed before the page gets its address.
class D88FrameTest : public ::testing::Test {
protected:
    explicit D88FrameTest(UnitProfile profile = QamModulatorUnits::D88(1), std::string ip = "127.0.0.1")
        : unit(std::move(profile), std::move(ip))
    {
        // Both calls are needed: Set goes to the unit in the selection, while reads go to the
        // address given to the page.
        selection.selectUnit(TfmD88::kTreeKind, unit.ip(), unit.port());
        frame.LoadCaptions();
        frame.SetAddress(unit.ip(), unit.port());
    }
    // Returns whole requests, in the order received, that begin with the given head. A test
    // interested in one press clears the device's log before it.
    std::vector<Bytes> sent(const Bytes& head)
    {
        std::vector<Bytes> out;
        for (const auto& r : unit.device().received())
            if (r.bytes.size() >= head.size() && std::equal(head.begin(), head.end(), r.bytes.begin()))
                out.push_back(r.bytes);
        return out;
    }
    // "text:checked" of input i's program list, as its panels show it.
    std::vector<std::string> programsOf(std::size_t i) const
    {
        // A check state that is neither checked nor unchecked is reported as unknown; the page
        // uses it when it could not read the unit's selection.
        std::vector<std::string> out;
        const QStandardItemModel* model = frame.programs[i];
        for (int row = 0; row < model->rowCount(); ++row)
            out.push_back(model->item(row)->text().toStdString() +
                          (model->item(row)->checkState() == Qt::Checked     ? ":on"
                           : model->item(row)->checkState() == Qt::Unchecked ? ":off"
                                                                             : ":unknown"));
        return out;
    }
    // Writes the frequency plan as text, such as "CH1+ CH2- gap- ": the label of each position, or
    // gap where it is empty, then + if its picture equals that of Image7 and - if not. Five
    // positions hold four outputs and one gap.
    std::string plan() const
    {
        std::string out;
        for (std::size_t k = 0; k < 5; ++k) {
            const bool on = frame.Image[k]->pixmap().toImage() == frame.Image7->pixmap().toImage();
            out += (frame.lblPos[k]->text().isEmpty() ? std::string("gap") : frame.lblPos[k]->text().toStdString()) +
                   (on ? "+ " : "- ");
        }
        return out;
    }

    HeadEndUnit unit;
    SelectionDouble selection;
    TfmD88 frame{nullptr};
};

class D88Variant4Test : public D88FrameTest {
protected:
    // The variant decides which lists and controls the page offers, so it is set in the profile
    // before the page first asks the unit.
    D88Variant4Test() : D88FrameTest(QamModulatorUnits::D88(4)) {}
};

// A unit that takes no NIT for its first output.
class D88NitTest : public D88FrameTest {
protected:
    // The third byte of a NIT request is the output counted from 1, so the second output still
    // answers and one test can see both outcomes.
    D88NitTest() : D88FrameTest(D88Deaf(1, {{0x47, 0x04, 0x01}})) {}
};

// The emulated unit on an address no other test uses, for its fixed filter port.
class D88FilterPortTest : public D88FrameTest {
protected:
    D88FilterPortTest() : D88FrameTest(QamModulatorUnits::D88(1), "127.0.0.58") {}
};

}  // namespace

TEST_F(D88FrameTest, GetShowsTheBlockAndSetSendsBackEveryByteItDoesNotOwn)
{
    frame.btnGet->click();
    EXPECT_EQ(frame.edtfrequency->text(), "800");
    EXPECT_EQ(frame.edtsymbol_rate->text(), "6.875");
    EXPECT_EQ(frame.cbbandwith->currentText(), "8MHz");
    EXPECT_EQ(frame.cbCons->currentText(), "64QAM");
    EXPECT_EQ(frame.cbOut_attenuation->currentText(), "-1");
    EXPECT_EQ(frame.cbout_gain[3]->currentText(), "-16");
    EXPECT_EQ(frame.cbRf_level_offset->currentText(), "0");
    EXPECT_EQ(frame.rgFreqSet->itemIndex(), 2);
    EXPECT_TRUE(frame.cbPort[0][0]->isChecked());
    EXPECT_FALSE(frame.cbPort[1][0]->isChecked());
    EXPECT_FALSE(frame.chk_output_switch[1]->isChecked());
    // isVisibleTo asks whether the panel would show if its tab did; isVisible would be false here,
    // as the page itself is not on screen.
    EXPECT_TRUE(frame.tuners[1].dvbs->isVisibleTo(frame.tabChannel[1]));
    EXPECT_EQ(frame.tuners[0].dvbc->edtdvbcFreq->text(), "474.25");
    EXPECT_EQ(frame.tuners[2].dvbt->edtdvbtFreq->text(), "474");
    EXPECT_EQ(frame.tuners[2].dvbt->cbdvbtTransMode->currentText(), "8K");
    EXPECT_EQ(frame.lblFreq[4]->text(), "832M");

    frame.btnSet->click();
    // An untouched Set must hand the unit back the block it gave, byte for byte.
    EXPECT_EQ(unit.BlockOf(kD88Get), QamModulatorUnits::D88Block());
    ASSERT_EQ(sent({0x47, 0x88, 0x17}).size(), 1u);
    // Behind the head comes one entry per input: its index from 0, a count, then the unselected
    // programs. Here input 0 holds back one program, number 1, and inputs 1 to 3 hold back none.
    EXPECT_EQ(sent({0x47, 0x88, 0x17})[0], B({0x47, 0x88, 0x17, 0, 1, 1, 1, 0, 2, 0, 3, 0}));
}

// An untouched Set sends each input's unselected programs as the unit gave
// them (input 1: {0, 1, 1}), whatever the input's type: an IP input or one of
// a type no panel shows keeps the unit's entry, which the operator could
// neither see nor change.
TEST_F(D88FrameTest, AnUntouchedSetKeepsTheSelectionOfAnInputOfAnUnknownType)
{
    // Offset of the first input's type in the block; the cases overwrite just this byte before the
    // unit starts.
    constexpr std::size_t kInput1Type = 184;
    struct Case {
        const char* what;
        std::uint8_t type;
        Bytes selection;
    };
    const Case cases[] = {
        {"DVB-C", 2, {0x47, 0x88, 0x17, 0, 1, 1, 1, 0, 2, 0, 3, 0}},
        {"IP", 1, {0x47, 0x88, 0x17, 0, 1, 1, 1, 0, 2, 0, 3, 0}},
        {"type 6", 6, {0x47, 0x88, 0x17, 0, 1, 1, 1, 0, 2, 0, 3, 0}},
        {"type 0xFF", 0xFF, {0x47, 0x88, 0x17, 0, 1, 1, 1, 0, 2, 0, 3, 0}},
    };
    for (const Case& c : cases) {
        UnitProfile profile = QamModulatorUnits::D88(1);
        profile.blocks[0].bytes[kInput1Type] = c.type;
        HeadEndUnit typed(std::move(profile));
        // The page stays the same while the unit changes, so the selection and the address both
        // have to move, or Set would still go to the last unit.
        selection.selectUnit(TfmD88::kTreeKind, typed.ip(), typed.port());
        frame.SetAddress(typed.ip(), typed.port());
        frame.btnGet->click();
        frame.btnSet->click();
        std::vector<Bytes> sent;
        // The first three bytes of the expected selection serve as the head to look for, so the
        // block sets are left out.
        for (const auto& r : typed.device().received())
            if (r.bytes.size() >= 3 && std::equal(r.bytes.begin(), r.bytes.begin() + 3, c.selection.begin()))
                sent.push_back(r.bytes);
        EXPECT_EQ(sent, std::vector<Bytes>{c.selection}) << c.what;
    }
}

TEST_F(D88FrameTest, SetWritesTheShownInputKindsAndNothingSelectedAsAllOnes)
{
    frame.btnGet->click();
    // No choice in a combo is index -1 and is sent as all ones across the field: two bytes for the
    // level, four for the bandwidth.
    frame.cbOut_attenuation->setCurrentIndex(-1);
    frame.cbbandwith->setCurrentIndex(-1);
    frame.tuners[0].dvbc->edtdvbcFreq->setText("474.5");
    // The fourth input is ASI, so what is typed into its hidden DVB-C panel must not reach the
    // block.
    frame.tuners[3].dvbc->edtdvbcFreq->setText("999");  // ASI: its record stays
    frame.chk_output_switch[1]->setChecked(true);
    frame.btnSet->click();

    Bytes expected = QamModulatorUnits::D88Block();
    expected[12] = expected[13] = 0xFF;
    for (int i = 4; i < 8; ++i)
        expected[static_cast<std::size_t>(i)] = 0xFF;
    // The frequency counts in steps of 10 kHz, low byte first: 474.25 was 47425 = 0xB941, so just
    // the low byte really changes.
    expected[120] = 0x5A;  // 47450 = 0xB95A
    expected[121] = 0xB9;
    expected[45] = 1;
    EXPECT_EQ(unit.BlockOf(kD88Get), expected);
}

TEST_F(D88FrameTest, ProgramListsShowUnselectedEntriesAndAnOverlongOneAsItHoldsThemBack)
{
    frame.btnGet->click();
    EXPECT_EQ(programsOf(0), (std::vector<std::string>{"0 CCTV-1:on", "1 BTV:off", "2 News:on"}));
    EXPECT_EQ(programsOf(3), (std::vector<std::string>{"0 ASI-1:on", "1 ASI-2:on"}));
    // The model pointers are compared, not the contents: a mark set on one panel shows on the
    // others because they share the model.
    EXPECT_EQ(frame.tuners[0].dvbt->chkbPrgSel->model(), frame.tuners[0].asi->chkbPrgSel->model())
        << "one list per input, shown by its four panels";

    // Three indices for an input of two programs: both are held back.
    unit.AnswerAlso({0x47, 0x88, 0x16}, {0x47, 0x88, 0x16, 0, 0, 1, 0, 2, 0, 3, 3, 0, 1, 1});
    frame.btnGet->click();
    EXPECT_EQ(programsOf(3), (std::vector<std::string>{"0 ASI-1:off", "1 ASI-2:off"}));
}

// The unit's entries behind 47 88 16 (input 1 of three programs, input 4 of
// two), a Get, the operator's marks, and Set: marks that say what the unit
// gave send its entries byte for byte, the ones it holds beyond the shown
// list too; changed marks keep the entries of programs not shown.
TEST_F(D88FrameTest, SetSendsTheUnitsEntriesAsGivenUntilTheMarksChange)
{
    // The inputs are counted from 0 in marks and on the wire, but from 1 in the field names:
    // input1 is index 0 and input4 is index 3.
    struct Case {
        const char* what;
        Bytes input1, input4;  // the entries' indices as the unit gives them
        std::vector<std::pair<std::size_t, int>> marks;  // {input, row}: toggled in order
        std::vector<std::string> shown1, shown4;
        Bytes sent1, sent4;
    };
    // With changed marks the entry is rebuilt: shown programs in list order, then those past the
    // list as given. So {1, 7} with row 0 taken off gives {0, 1, 7}, and {7, 1, 7} with row 1 let
    // through gives {7, 7}. For {0, 1, 1} one mark changed leaves {1}, as a shown program is
    // listed once. Toggling twice counts as unchanged and keeps even the order {7, 2, 0}.
    const Case cases[] = {
        {"as listed", {1}, {}, {}, {"0 CCTV-1:on", "1 BTV:off", "2 News:on"}, {"0 ASI-1:on", "1 ASI-2:on"}, {1}, {}},
        {"three for two", {1}, {0, 1, 1}, {}, {"0 CCTV-1:on", "1 BTV:off", "2 News:on"},
         {"0 ASI-1:off", "1 ASI-2:off"}, {1}, {0, 1, 1}},
        {"a program past the list", {1, 7}, {}, {}, {"0 CCTV-1:on", "1 BTV:off", "2 News:on"},
         {"0 ASI-1:on", "1 ASI-2:on"}, {1, 7}, {}},
        {"unordered, toggled and back", {7, 2, 0}, {}, {{0, 2}, {0, 2}},
         {"0 CCTV-1:off", "1 BTV:on", "2 News:off"}, {"0 ASI-1:on", "1 ASI-2:on"}, {7, 2, 0}, {}},
        {"one taken off beside a program past the list", {1, 7}, {}, {{0, 0}},
         {"0 CCTV-1:off", "1 BTV:off", "2 News:on"}, {"0 ASI-1:on", "1 ASI-2:on"}, {0, 1, 7}, {}},
        {"one let through beside a program past the list", {7, 1, 7}, {}, {{0, 1}},
         {"0 CCTV-1:on", "1 BTV:on", "2 News:on"}, {"0 ASI-1:on", "1 ASI-2:on"}, {7, 7}, {}},
        {"three for two, one let through", {1}, {0, 1, 1}, {{3, 0}}, {"0 CCTV-1:on", "1 BTV:off", "2 News:on"},
         {"0 ASI-1:on", "1 ASI-2:off"}, {1}, {1}},
    };
    // The count goes in one byte, so the index lists used here must stay within 255.
    const auto entry = [](std::uint8_t input, const Bytes& indices) {
        Bytes out{input, static_cast<std::uint8_t>(indices.size())};
        out.insert(out.end(), indices.begin(), indices.end());
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        unit.AnswerAlso({0x47, 0x88, 0x16}, Joined({{0x47, 0x88, 0x16}, entry(0, c.input1), {1, 0, 2, 0}, entry(3, c.input4)}));
        frame.btnGet->click();
        // Toggled by the item's present state, so naming a row twice puts its mark back as it was.
        for (const auto& [input, row] : c.marks) {
            QStandardItem* item = frame.programs[input]->item(row);
            item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        }
        EXPECT_EQ(programsOf(0), c.shown1);
        EXPECT_EQ(programsOf(3), c.shown4);
        // The log still holds the sets of earlier cases; without this the comparison would see
        // more than one.
        unit.device().clearReceived();
        frame.btnSet->click();
        EXPECT_EQ(sent({0x47, 0x88, 0x17}),
                  std::vector<Bytes>{Joined({{0x47, 0x88, 0x17}, entry(0, c.sent1), {1, 0, 2, 0}, entry(3, c.sent4)})});
    }
}

// An entry holds at most 255 programs: an edit that would hold back more is
// refused before anything goes out; one that fits is sent.
TEST_F(D88FrameTest, AnEditHoldingBackMoreProgramsThanAnEntryTakesSendsNothing)
{
    struct Case {
        const char* what;
        std::size_t pastTheList;  // entries of a program the list does not show
        bool sends;
    };
    // Taking one shown program off adds 1 to the entry: 254 + 1 = 255 still fits the count byte,
    // while 255 + 1 = 256 would wrap to 0 there and read as nothing held back.
    const Case cases[] = {
        {"255 after the edit", 254, true},
        {"256 after the edit", 255, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes reply{0x47, 0x88, 0x16, 0, static_cast<std::uint8_t>(c.pastTheList)};
        // Program 9 is not among the three shown, so the marks all read as on although the entry
        // is almost full.
        reply.insert(reply.end(), c.pastTheList, 9);
        reply.insert(reply.end(), {1, 0, 2, 0, 3, 0});
        unit.AnswerAlso({0x47, 0x88, 0x16}, reply);
        frame.btnGet->click();
        ASSERT_EQ(programsOf(0), (std::vector<std::string>{"0 CCTV-1:on", "1 BTV:on", "2 News:on"}));
        frame.programs[0]->item(1)->setCheckState(Qt::Unchecked);
        unit.device().clearReceived();
        DialogScript dialogs;
        frame.btnSet->click();
        // Lets a message queued by the press arrive before the texts are compared.
        QCoreApplication::processEvents();
        if (c.sends) {
            Bytes expected{0x47, 0x88, 0x17, 0, 255, 1};
            expected.insert(expected.end(), c.pastTheList, 9);
            expected.insert(expected.end(), {1, 0, 2, 0, 3, 0});
            EXPECT_EQ(sent({0x47, 0x88, 0x17}), std::vector<Bytes>{expected});
            EXPECT_EQ(dialogs.messageTexts(), QStringList{});
        } else {
            EXPECT_EQ(sent({0x47, 0x88, 0x17}), std::vector<Bytes>{}) << "no selection";
            // The check has to come before the block goes out, or the unit would be left with new
            // parameters and its old selection.
            EXPECT_EQ(sent({0x47, 0x88, 0x04}), std::vector<Bytes>{}) << "no block";
            EXPECT_EQ(dialogs.messageTexts(), QStringList{CatalogFormat(MsgId::FmtQamInputHoldsBackTooMany, 1)});
        }
    }
}

TEST_F(D88FrameTest, StatusPollShowsRatesLampsAndGauges)
{
    frame.btnGet->click();
    // The poll is called by hand, after a Get, so the test does not depend on a timer.
    frame.RefreshStatus();
    EXPECT_EQ(frame.lblRate[0]->text(), "12.5Mbps");
    EXPECT_EQ(frame.lblRate[2]->text(), "8Mbps");
    EXPECT_EQ(frame.shaTsLocked[0]->brushColor(), BgrColor(bgr::Green));
    EXPECT_EQ(frame.shaTsLocked[1]->brushColor(), BgrColor(bgr::Silver));
    EXPECT_EQ(frame.shaOverflow[1]->brushColor(), BgrColor(bgr::Red));
    // This input shows its DVB-S panel, yet the gauges of its DVB-T and DVB-C panels are filled
    // too.
    EXPECT_EQ(frame.tuners[1].dvbt->ggeSignalStrenth->value(), 70);
    EXPECT_EQ(frame.tuners[1].dvbc->ggeSignalQuality->value(), 50);
}

TEST_F(D88FrameTest, ThePlanShowsTheGapAtItsModeAndEachOutputsSwitch)
{
    frame.btnGet->click();
    // The block's mode is 2, which puts the gap at position 2 and shifts the later outputs by one.
    // A gap counts as off, and a change of switch or mode redraws the plan without a Set.
    EXPECT_EQ(plan(), "CH1+ CH2- gap- CH3+ CH4+ ");
    frame.chk_output_switch[0]->setChecked(false);
    frame.chk_output_switch[1]->setChecked(true);
    frame.chk_output_switch[2]->setChecked(false);
    EXPECT_EQ(plan(), "CH1- CH2+ gap- CH3- CH4+ ");
    frame.rgFreqSet->setItemIndex(0);
    EXPECT_EQ(plan(), "gap- CH1- CH2+ CH3- CH4+ ");
}

// A level the list of the new variant does not offer (7 is no step of 5)
// shows unknown and goes back as the unit gave it, not as "nothing chosen".
TEST_F(D88FrameTest, AKeptValueTheNewVariantsListLacksShowsUnknownAndGoesBackAsRead)
{
    // This unit is there just to lend its identity reply: the unit under test then claims variant
    // 2 at the next poll.
    const HeadEndUnit variant2(QamModulatorUnits::D88(2));
    unit.AnswerAlso({0x47, 0x0F}, variant2.IdentityReply());
    frame.RefreshStatus();
    Bytes block = QamModulatorUnits::D88Block();
    // Bytes 12 and 13 are the level, low byte first, so this is 7, which the variant 2 list
    // offers.
    block[12] = 7;
    block[13] = 0;
    Bytes reply = kD88Get;
    reply.insert(reply.end(), block.begin(), block.end());
    unit.AnswerAlso(kD88Get, reply);
    frame.btnGet->click();
    // Makes sure the level was a real choice before the list changes; otherwise the -1 below would
    // prove nothing.
    ASSERT_EQ(frame.cbOut_attenuation->currentData().toInt(), 7);

    const HeadEndUnit variant1(QamModulatorUnits::D88(1));
    unit.AnswerAlso({0x47, 0x0F}, variant1.IdentityReply());
    frame.RefreshStatus();
    ASSERT_EQ(frame.cbOut_attenuation->count(), 64);
    EXPECT_EQ(frame.cbOut_attenuation->currentIndex(), -1);
    EXPECT_EQ(frame.cbOut_attenuation->placeholderText(), "unknown");
    unit.device().clearReceived();
    frame.btnSet->click();
    const std::vector<Bytes> sets = sent({0x47, 0x88, 0x04});
    ASSERT_FALSE(sets.empty());
    // The set carries its three head bytes before the block, so the level lies at 3 + 12. It must
    // still be 7 and not the 0xFFFF that an empty choice made by the operator sends.
    EXPECT_EQ(Bytes(sets[0].begin() + 3 + 12, sets[0].begin() + 3 + 14), (Bytes{7, 0}));
}

TEST_F(D88FrameTest, AVariantChangeReselectsTheKeptValues)
{
    frame.btnGet->click();
    // The unit now says variant 2: the level list is refilled in dBm.
    const HeadEndUnit variant2(QamModulatorUnits::D88(2));
    // Only the identity reply changes; the page learns of it through RefreshStatus, not through a
    // new Get.
    unit.AnswerAlso({0x47, 0x0F}, variant2.IdentityReply());
    frame.RefreshStatus();
    EXPECT_EQ(frame.lblOut_attenuation->text(), "Out gain(dBm)");
    // 221 entries from 6 down to -16 are steps of 0.1 dB, and the item data counts those steps
    // from 0. The kept level 10 was shown as -1 under variant 1 and now stands for another text,
    // but its data is the same.
    ASSERT_EQ(frame.cbOut_attenuation->count(), 221);
    EXPECT_EQ(frame.cbOut_attenuation->itemText(0), "6");
    EXPECT_EQ(frame.cbOut_attenuation->itemData(0).toInt(), 0);
    EXPECT_EQ(frame.cbOut_attenuation->itemText(220), "-16");
    EXPECT_EQ(frame.cbOut_attenuation->itemData(220).toInt(), 220);
    EXPECT_EQ(frame.cbOut_attenuation->currentData().toInt(), 10) << "the kept level, not 0xFFFF";

    unit.SetSilent(true);
    {
        // The scope ends the short wait before the unit answers again, so Set runs with the normal
        // one.
        const D88QuickWaits quick;
        frame.RefreshStatus();
    }
    EXPECT_EQ(frame.Variant(), 2) << "no answer keeps the cached variant";
    unit.SetSilent(false);
    frame.btnSet->click();
    // Refilling the list must not count as an edit: the level and the rest of the block go back as
    // first read.
    EXPECT_EQ(unit.BlockOf(kD88Get), QamModulatorUnits::D88Block());
}

TEST_F(D88Variant4Test, AnnexBWith256QamSetsItsSymbolRateAndTheSixMegahertzChannel)
{
    frame.btnGet->click();
    EXPECT_FALSE(frame.cbItu_t_j_83_->isHidden());
    EXPECT_TRUE(frame.cbsrrc->isHidden());
    EXPECT_EQ(frame.cbItu_t_j_83_->currentText(), "J.83 A (DVB-C)") << "8 MHz read back";

    // Entries are chosen by their data and not by position or text, so the test does not depend on
    // the order of the lists.
    frame.cbItu_t_j_83_->setCurrentIndex(frame.cbItu_t_j_83_->findData(2));
    frame.cbCons->setCurrentIndex(frame.cbCons->findData(6));
    EXPECT_EQ(frame.edtsymbol_rate->text(), "5.361");
    // The bandwidth list itself is cut down to the single 6 MHz entry, so no other channel width
    // can be chosen next to this combination.
    ASSERT_EQ(frame.cbbandwith->count(), 1);
    EXPECT_EQ(frame.cbbandwith->currentData().toInt(), 6000);
    EXPECT_EQ(frame.cbbandwith->currentText(), "6MHz");
}

TEST_F(D88FrameTest, MissingProgramRepliesAreAFailedReadAndSetSendsNoSelection)
{
    const D88QuickWaits quick;
    // Just the reply with the unselected programs is missing; the block itself can still be read,
    // which is why Set may send it.
    UnitProfile deaf = D88Deaf(1, {{0x47, 0x88, 0x16}});
    HeadEndUnit other(deaf);
    selection.selectUnit(TfmD88::kTreeKind, other.ip(), other.port());
    frame.SetAddress(other.ip(), other.port());
    frame.btnGet->click();
    EXPECT_FALSE(frame.HasProgramSelection());
    frame.btnSet->click();
    // Requests under three bytes have no command byte and are skipped before index 2 is looked at.
    for (const auto& r : other.device().received())
        EXPECT_TRUE(r.bytes.size() < 3 || r.bytes[2] != 0x17) << "an empty entry would pass every program";
    EXPECT_EQ(other.BlockOf(kD88Get), QamModulatorUnits::D88Block()) << "the block still goes";
}

namespace {

// Waits for a request of the lost head end at once; others as D88QuickWait.
Bytes& D88LostHead()
{
    // The wait hook gets nothing but the wait, so the head to lose reaches it through this static.
    // A test has to clear it again after use.
    static Bytes head;
    return head;
}
int D88LosingWait(const ReplyWait& wait)
{
    const Bytes& lost = D88LostHead();
    // An empty head means that no request is lost; without that check it would match each request.
    // A returned 0 stands for a wait that ended with no reply, here without spending the time.
    if (!lost.empty() && static_cast<std::size_t>(wait.requestLen) >= lost.size() && std::equal(lost.begin(), lost.end(), wait.request))
        return 0;
    return D88QuickWait(wait);
}

}  // namespace

// A second Get that loses part of the selection: a list shown is the unit's
// whole answer and its edit goes out, or the page shows the marks unknown
// and Set tells that the selection stayed out.
TEST_F(D88FrameTest, AnEditOfASelectionReadOnlyInPartIsSentOrTold)
{
    // selectionSent and told belong together: an edit either goes out or is reported, so one of
    // the two is set in each case.
    struct Case {
        const char* what;
        Bytes lost;
        std::vector<std::string> input1;  // as shown after the second Get
        std::vector<std::string> input4;
        std::vector<Bytes> selectionSent;
        bool told;
    };
    const Case cases[] = {
        {"the unselected lists lost",
         {0x47, 0x88, 0x16},
         {"0 CCTV-1:unknown", "1 BTV:unknown", "2 News:unknown"},
         {"0 ASI-1:unknown", "1 ASI-2:unknown"},
         {},
         true},
        {"input 4's program list lost",
         {0x47, 0x88, 0x18, 0x04},
         {"0 CCTV-1:on", "1 BTV:off", "2 News:on"},
         {},
         // Input 1 as edited, input 4 as the unit gave it.
         {B({0x47, 0x88, 0x17, 0, 2, 0, 1, 1, 0, 2, 0, 3, 1, 1})},
         false},
    };
    SetReplyWaitHook(&D88LosingWait);
    for (const Case& c : cases) {
        // Takes the messages of the two reads. It is reset before the next script starts, so that
        // a failed read is not mistaken for what Set has to tell.
        std::optional<DialogScript> reads(std::in_place);
        unit.AnswerAlso({0x47, 0x88, 0x16}, {0x47, 0x88, 0x16, 0, 1, 1, 1, 0, 2, 0, 3, 1, 1});
        frame.btnGet->click();
        ASSERT_EQ(programsOf(3), (std::vector<std::string>{"0 ASI-1:on", "1 ASI-2:off"})) << c.what;
        // The judge makes the unit lose the request and the static makes the page stop waiting for
        // it at once. Both are taken back right after the Get, before loss goes out of scope.
        PrefixLoss loss(c.lost);
        unit.SetJudge(&loss);
        D88LostHead() = c.lost;
        frame.btnGet->click();
        unit.SetJudge(nullptr);
        D88LostHead().clear();
        EXPECT_EQ(programsOf(0), c.input1) << c.what;
        EXPECT_EQ(programsOf(3), c.input4) << c.what;
        // Queued messages of the reads must arrive while their own script is still there to take
        // them.
        QCoreApplication::processEvents();
        reads.reset();

        DialogScript dialogs;
        // Adds program 0 to input 1's entry {1}, so the selection sent is {0, 1}. With the marks
        // unknown, this single mark must not be taken for a whole selection.
        frame.programs[0]->item(0)->setCheckState(Qt::Unchecked);  // the operator takes CCTV-1 off
        unit.device().clearReceived();
        frame.btnSet->click();
        // The press tells once its waits are over.
        ProcessEventsUntil([&] { return !c.told || !dialogs.messages().empty(); });
        QCoreApplication::processEvents();
        EXPECT_EQ(sent({0x47, 0x88, 0x17}), c.selectionSent) << c.what;
        EXPECT_EQ(dialogs.messageTexts(),
                  c.told ? QStringList{CatalogText(MsgId::ParamsNotReadPressGet)} : QStringList{})
            << c.what;
        EXPECT_EQ(unit.BlockOf(kD88Get), QamModulatorUnits::D88Block()) << c.what << ": the block still goes";
    }
    InstallReplyWait();
}

TEST(D88RollOff, DerivedFromConstellationAndBandwidth)
{
    // At 6000 the constellation decides, while the cases with 8000 and 0 give 2. Constellation 2
    // shows both: 1 at 6000, but 2 at 0.
    const std::tuple<int, int, int> cases[] = {{6, 6000, 0}, {5, 6000, 3}, {2, 6000, 1}, {4, 8000, 2}, {2, 0, 2}};
    for (const auto& [constellation, bandwidth, expected] : cases)
        EXPECT_EQ(TfmD88::RollOffOf(constellation, bandwidth), expected) << constellation << " " << bandwidth;
}

TEST(D88PidMap, BitIOfByteKStandsForPid8kPlusI)
{
    std::vector<bool> checked(kPidFilterPids, false);
    checked[0x11] = true;
    const auto map = PackPidMap(checked);
    ASSERT_EQ(map.size(), kPidFilterMapBytes);
    // 0x11 is 17 = 8 * 2 + 1, so PID 17 is bit 1 of byte 2, value 0x02. The loop also shows that
    // no neighbouring byte is touched.
    for (std::size_t k = 0; k < map.size(); ++k)
        EXPECT_EQ(map[k], k == 2 ? 0x02 : 0x00) << k;
    EXPECT_EQ(UnpackPidMap(map), checked);
}

TEST_F(D88FrameTest, PidFilterGetWriteAndItsFailures)
{
    const D88QuickWaits quick;
    FakeDevice filterPort;
    // The filter has a port of its own, apart from the unit's. Pointing the page at this fake
    // device lets the test drop its answers while the unit goes on working.
    frame.pidFilter->pidPort = filterPort.port();
    TfrPidFilter& ch2 = *frame.pidFilter->filters[1];
    DialogScript dialogs;

    // An empty list packed as a map would block each PID, so Write must refuse until a read has
    // filled the list.
    ch2.btnWritePidFilterTable->click();
    EXPECT_EQ(filterPort.receivedCount(), 0u) << "no list read: nothing to write";

    Bytes map(kPidFilterMapBytes, 0);
    map[1] = 0x01;  // PID 8
    // The reply repeats the four bytes of the request, the last being the input counted from 1,
    // and then carries the map. Writes have no rule here, so they stay unanswered.
    filterPort.onPrefix({0x47, 0x88, 0x05, 2}, FakeDevice::EchoHead(4, map));
    ch2.btnGetPidFilterTable->click();
    ASSERT_EQ(ch2.cklbPidFilter->count(), kPidFilterPids);
    EXPECT_EQ(ch2.cklbPidFilter->item(0x1FFF)->text(), "PID:0x1FFF");
    EXPECT_EQ(ch2.cklbPidFilter->item(8)->checkState(), Qt::Checked);

    ch2.cklbPidFilter->item(8)->setCheckState(Qt::Unchecked);
    ch2.cklbPidFilter->item(0x11)->setCheckState(Qt::Checked);
    ch2.btnWritePidFilterTable->click();
    // The read is the first request and the write the second; waiting for both avoids looking at
    // the log too early.
    ASSERT_TRUE(filterPort.waitForRequests(2, std::chrono::seconds(5)));
    const Bytes write = filterPort.received().back().bytes;
    ASSERT_EQ(write.size(), 4 + kPidFilterMapBytes);
    EXPECT_EQ(Bytes(write.begin(), write.begin() + 4), B({0x47, 0x88, 0x06, 2}));
    EXPECT_EQ(write[4 + 2], 0x02);
    // One byte differs from 0, that of PID 0x11, so the bit of PID 8 was cleared again.
    EXPECT_EQ(std::count(write.begin() + 4, write.end(), 0), static_cast<long>(kPidFilterMapBytes) - 1);

    filterPort.clearRules();
    ch2.btnGetPidFilterTable->click();
    EXPECT_EQ(ch2.cklbPidFilter->item(0x11)->checkState(), Qt::Checked) << "no reply keeps the list";
    // The refused write, the write the unit left unanswered and the failed read.
    EXPECT_EQ(dialogs.messageTexts().join(" | ").toStdString(),
              (QStringList{CatalogText(MsgId::ReadTableFirst), CatalogText(MsgId::SettingFailure),
                           CatalogText(MsgId::GettingFailure)})
                  .join(" | ")
                  .toStdString());
}

// The filter lists are the unit's own: after a change of unit Write sends
// nothing and says why until this unit's filter is read, also when its read
// fails; once read, this unit's own filter goes.
TEST_F(D88FrameTest, AFilterReadFromAnotherUnitIsNeverWrittenToThisOne)
{
    const D88QuickWaits quick;
    FakeDevice filterOfA;
    frame.pidFilter->pidPort = filterOfA.port();
    filterOfA.onPrefix({0x47, 0x88, 0x05, 1}, FakeDevice::EchoHead(4, Bytes(kPidFilterMapBytes, 0x11)));
    TfrPidFilter& ch1 = *frame.pidFilter->filters[0];
    DialogScript dialogs;
    ch1.btnGetPidFilterTable->click();
    ASSERT_EQ(ch1.cklbPidFilter->count(), kPidFilterPids);

    // The page has one filter port setting, so the second device has to use the same port number
    // on another loopback address.
    FakeDevice filterOfB("127.0.0.2", filterOfA.port());
    selection.selectUnit(TfmD88::kTreeKind, filterOfB.ip(), unit.port());
    frame.SetAddress(filterOfB.ip(), unit.port());
    // The change of address alone empties the list; with no rows left, the last unit's filter
    // cannot be written.
    EXPECT_EQ(ch1.cklbPidFilter->count(), 0) << "the last unit's filter is not this one's";
    const std::size_t toldBefore = dialogs.messages().size();
    // The first pass gives one message, for the refused write; the second gives two, for the
    // failed read and its refused write. That makes the three counted below.
    for (bool readFirst : {false, true}) {
        SCOPED_TRACE(readFirst ? "after a failed read" : "without a read");
        if (readFirst)
            ch1.btnGetPidFilterTable->click();  // B does not answer
        ch1.btnWritePidFilterTable->click();
    }
    EXPECT_EQ(dialogs.messages().size(), toldBefore + 3) << "the failed read and both refused writes are told";
    EXPECT_TRUE(dialogs.messageTexts().contains(CatalogText(MsgId::ReadTableFirst)));

    const Bytes mapOfB(kPidFilterMapBytes, 0x22);
    filterOfB.onPrefix({0x47, 0x88, 0x05, 1}, FakeDevice::EchoHead(4, mapOfB));
    ch1.btnGetPidFilterTable->click();
    ch1.btnWritePidFilterTable->click();
    // Waits for a write in particular, as the reads sent to this device before would satisfy a
    // plain count.
    ASSERT_TRUE(filterOfB.waitForRequestsWith({0x47, 0x88, 0x06}, 1, std::chrono::seconds(5)));
    std::vector<Bytes> writes;
    for (const auto& r : filterOfB.received())
        if (StartsWith(r.bytes, {0x47, 0x88, 0x06}))
            writes.push_back(Bytes(r.bytes.begin() + 4, r.bytes.end()));
    // The maps are 0x11 and 0x22 throughout, so a leftover of the first unit's filter would show
    // in any byte.
    EXPECT_EQ(writes, std::vector<Bytes>{mapOfB}) << "only the filter read from this unit";
}

TEST_F(D88FilterPortTest, TheEmulatedUnitKeepsEachInputsFilterOnItsOwnPort)
{
    DialogScript dialogs;
    TfrPidFilter& ch2 = *frame.pidFilter->filters[1];
    ch2.btnGetPidFilterTable->click();
    ASSERT_EQ(ch2.cklbPidFilter->count(), kPidFilterPids);
    std::vector<int> passed;
    for (int pid = 0; pid < kPidFilterPids; ++pid)
        if (ch2.cklbPidFilter->item(pid)->checkState() == Qt::Checked)
            passed.push_back(pid);
    EXPECT_EQ(passed, (std::vector<int>{0x00, 0x10, 0x11, 0x12, 0x14, 0x200, 0x201, 0x202}));

    ch2.cklbPidFilter->item(0x201)->setCheckState(Qt::Unchecked);
    ch2.btnWritePidFilterTable->click();
    // Emptied by hand, so that the marks checked next can come just from the new read and not from
    // the edit.
    ch2.cklbPidFilter->clear();
    ch2.btnGetPidFilterTable->click();
    ASSERT_EQ(ch2.cklbPidFilter->count(), kPidFilterPids);
    EXPECT_EQ(ch2.cklbPidFilter->item(0x201)->checkState(), Qt::Unchecked) << "the unit kept the written filter";
    EXPECT_EQ(ch2.cklbPidFilter->item(0x202)->checkState(), Qt::Checked);

    TfrPidFilter& ch1 = *frame.pidFilter->filters[0];
    ch1.btnGetPidFilterTable->click();
    ASSERT_EQ(ch1.cklbPidFilter->count(), kPidFilterPids);
    // 0x121 is passed by input 1 and 0x201 is not, the reverse of what input 2 first had, so the
    // two filters cannot be one shared table.
    EXPECT_EQ(ch1.cklbPidFilter->item(0x121)->checkState(), Qt::Checked) << "input 1's own filter";
    EXPECT_EQ(ch1.cklbPidFilter->item(0x201)->checkState(), Qt::Unchecked);
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());
}

// 474000 typed in kHz into the MHz field is refused at its row: cut to its
// BCD digits it went out as 4000 MHz with "NIT Table send success".
TEST_F(D88NitTest, AFrequencyBeyondItsDigitsIsRefusedAndNothingIsSent)
{
    DialogScript dialogs;
    frame.fmQamNIT1->cbReplaceNitTable->click();
    // Registered before the button is pressed, because the press opens a modal dialog and does not
    // return until it is answered. The cast relies on that dialog being the NIT row editor.
    dialogs.answerModal([](QDialog& dialog) {
        auto& d = static_cast<TfrmNitEditing&>(dialog);
        d.edtTs_Id->setText("7");
        d.edtOriginal_Network_Id->setText("2");
        d.edtFreq->setText("474000");
        d.edtSymbol_rate->setText("6.875");
        return int(QDialog::Accepted);
    });
    frame.fmQamNIT1->btnQam_Add->click();
    // The dialog accepts the row as typed; the range is checked when the table is sent.
    ASSERT_EQ(frame.fmQamNIT1->lvCable->topLevelItemCount(), 1);
    // The second output, which does answer, so the empty log is due to the refusal.
    frame.cbNitSendTo->setCurrentIndex(1);
    frame.fmQamNIT1->btnSend->click();
    EXPECT_TRUE(sent({0x47, 0x04, 0x02}).empty());
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"TS_Stream_ID 0x7: the frequency must be below 10000 MHz and the "
                                                  "symbol rate below 1000 Msymbol/s. The NIT was not sent."});
}

TEST_F(D88NitTest, NitSendGoesToTheChosenOutputAndSaysWhetherTheUnitTookIt)
{
    DialogScript dialogs;
    frame.fmQamNIT1->cbReplaceNitTable->click();  // the editor's lists and buttons open
    frame.fmQamNIT1->edtNetworkId->setText("1");
    frame.fmQamNIT1->edtNetworkName->setText("net");
    frame.cbNitSendTo->setCurrentIndex(1);
    frame.fmQamNIT1->btnSend->click();
    const auto sends = sent({0x47, 0x04, 0x02});
    ASSERT_EQ(sends.size(), 1u);
    // 3 head bytes and 7 trailing zeros make the 10 taken off; what is left must divide into
    // transport stream packets of 188 bytes.
    EXPECT_EQ((sends[0].size() - 10) % 188, 0u) << "whole packets behind the head";
    EXPECT_EQ(Bytes(sends[0].end() - 7, sends[0].end()), Bytes(7, 0));

    frame.cbNitSendTo->setCurrentIndex(0);  // the unit does not answer for CH 1
    {
        // Cuts short the wait for the output that does not answer.
        const D88QuickWaits quick;
        frame.fmQamNIT1->btnSend->click();
    }
    EXPECT_EQ(dialogs.messageTexts(), (QStringList{"NIT Table send success", "NIT Table send failure"}));
}
