// The IP gateway multiplexer page (type 0x69) against its emulated unit: the
// program selection through the per-input tables, the program edit, the
// output block, the PID mapping, the PID pass lists and the NIT.
#include "core/ProgramListCodecs.h"
#include "devices/mux/GatewayMuxMul.h"
#include "devices/mux/GatewayMuxRemotePage.h"
#include "devices/mux/GatewayMuxReplies.h"
#include "devices/mux/IpInputPages.h"
#include "devices/mux/TfmD69.h"
#include "editors/TfmNIT.h"
#include "editors/TransparentTransmitDialogs.h"
#include "editors/TransparentTransmitList.h"
#include "IpInputFrameFixture.h"
#include "support/RequestsSent.h"
#include "support/ScopedLanguage.h"
#include "support/emulator/GatewayMuxUnit.h"
#include "support/qt/DialogScript.h"
#include "widgets/TreeHelpers.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace vek::test {
namespace {

// The base fixture supplies the emulated unit, the page, the scripted dialogs and Sent(), which
// returns the received requests that begin with the given bytes. The helpers here drive the page
// through its trees and buttons, as an operator would, instead of calling its methods. Inputs and
// outputs are numbered from 1, program positions in the tree from 0.
class GatewayMuxFrameTest : public IpInputFrameFixture<TfmD69> {
protected:
    GatewayMuxFrameTest() : IpInputFrameFixture(GatewayMuxUnit()) {}

    // The button acts on the current tree item, so the channel has to be made current first.
    void RefreshInputChannel(int n)
    {
        frame.tvInputProgram->setCurrentItem(GetChannelNode(frame.tvInputProgram, n));
        frame.btnRefreshInput->click();
    }

    // Selects program position of input n through the page.
    void SelectInputProgram(int n, int position)
    {
        // The program nodes come from the list read, so the input is refreshed before a position
        // in it can be looked up.
        RefreshInputChannel(n);
        frame.tvInputProgram->setCurrentItem(GetProgramNode(frame.tvInputProgram, n, position));
        frame.btnSelectPrg->click();
    }

    // Delivers the focus event straight to the tree, so the result does not depend on a window
    // being active on the test machine. Modify looks at which tree had the focus last.
    static void Focus(QWidget* tree)
    {
        QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
        QApplication::sendEvent(tree, &in);
    }

    GatewayMuxRemotePage& Remote() { return *frame.remote; }
};

// --- program selection -------------------------------------------------------------

TEST_F(GatewayMuxFrameTest, TreesNameTheThirteenInputsAndTwelveOutputs)
{
    // Both trees have one root with the channels below it. The thirteenth input is the ASI one,
    // which is why requests for it carry 0x0D.
    QTreeWidgetItem* inputs = frame.tvInputProgram->topLevelItem(0);
    QTreeWidgetItem* outputs = frame.tvOut1Program->topLevelItem(0);
    ASSERT_EQ(inputs->childCount(), 13);
    EXPECT_EQ(inputs->child(0)->text(0), "IP CH1");
    EXPECT_EQ(inputs->child(12)->text(0), "ASI CH1");
    ASSERT_EQ(outputs->childCount(), 12);
    EXPECT_EQ(outputs->child(11)->text(0), "CH12");

    // The root selected: nothing asked; a program of the ASI input: input 13 rescanned.
    frame.tvInputProgram->setCurrentItem(inputs);
    frame.btnRefreshInput->click();
    EXPECT_TRUE(Sent({0x47, 0x69}).empty());
    RefreshInputChannel(13);
    frame.tvInputProgram->setCurrentItem(GetProgramNode(frame.tvInputProgram, 13, 1));
    // Drops the requests of the first refresh, so the single 0x03 request below is the one made
    // with a program, not its channel, selected.
    unit.device().clearReceived();
    frame.btnRefreshInput->click();
    EXPECT_EQ(Sent({0x47, 0x69, 0x03}), std::vector<Bytes>{B({0x47, 0x69, 0x03, 0x0D})});
    EXPECT_EQ(GetChannelNode(frame.tvInputProgram, 13)->text(0), "CH13 Program Count3");
}

TEST_F(GatewayMuxFrameTest, SelectingPositionZeroOfTheAsiInputWritesItsWholeTable)
{
    // The change is read, modify, write. The page asks for the table of input 13 with 0x13, sets
    // the byte of the chosen position and sends the table back with 0x14: input 0x0D, count 3,
    // then 1, 0, 0. Sending the whole table keeps the choices of the other programs.
    SelectInputProgram(13, 0);

    EXPECT_EQ(Sent({0x47, 0x69, 0x13}), std::vector<Bytes>{B({0x47, 0x69, 0x13, 0x0D})});
    EXPECT_EQ(Sent({0x47, 0x69, 0x14}), std::vector<Bytes>{B({0x47, 0x69, 0x14, 0x0D, 3, 1, 0, 0})});
    // Thirteen requests: one for output 13 with a last byte of 1, then outputs 1 to 12 in order
    // with a last byte of 0.
    const std::vector<Bytes> outputs = Sent({0x47, 0x69, 0x06});
    ASSERT_EQ(outputs.size(), 13u);
    EXPECT_EQ(outputs[0], B({0x47, 0x69, 0x06, 0x0D, 0x01})) << "the changed output first";
    for (int n = 1; n <= 12; ++n)
        EXPECT_EQ(outputs[std::size_t(n)], B({0x47, 0x69, 0x06, n, 0x00}));
    // The last list request is for the changed input, whose program must then show the output it
    // goes to.
    EXPECT_EQ(Sent({0x47, 0x69, 0x04}).back(), B({0x47, 0x69, 0x04, 0x0D}));
    EXPECT_EQ(GetProgramNode(frame.tvInputProgram, 13, 0)->text(0), "Program 1 GW13-1 --> 1");
    // Output 1 shows only the selected program of input 1; output 2 none.
    EXPECT_EQ(GetChannelNode(frame.tvOut1Program, 1)->text(0), "CH1 Program Count1");
    EXPECT_EQ(GetProgramNode(frame.tvOut1Program, 1, 0)->text(0), "Program 1 GW1-1");
    EXPECT_EQ(GetChannelNode(frame.tvOut1Program, 2)->text(0), "CH2 Program Count0");
}

TEST_F(GatewayMuxFrameTest, UnselectClearsTheByteOfTheSourceTheUnitNames)
{
    // Puts a program on output 2, so there is a node to unselect.
    SelectInputProgram(2, 0);
    frame.tvOut1Program->setCurrentItem(GetProgramNode(frame.tvOut1Program, 2, 0));
    // The unit names input 7, position 5 as the source, although the selection above was made from
    // input 2. A page that relied on its own trees instead of asking with 0x15 would write the
    // wrong table.
    unit.AnswerAlso(B({0x47, 0x69, 0x15}), B({0x47, 0x69, 0x15, 0x02, 0x01, 0x07, 0x05}));
    unit.AnswerAlso(B({0x47, 0x69, 0x13, 0x07}), B({0x47, 0x69, 0x13, 0x07, 6, 1, 1, 1, 1, 1, 1}));
    unit.device().clearReceived();
    frame.btnUnSelect->click();

    EXPECT_EQ(Sent({0x47, 0x69, 0x15}), std::vector<Bytes>{B({0x47, 0x69, 0x15, 0x02, 0x01})});
    // Positions in the 0x15 reply count from 1, so position 5 clears the fifth of the six bytes
    // and the other five stay set.
    EXPECT_EQ(Sent({0x47, 0x69, 0x14}), std::vector<Bytes>{B({0x47, 0x69, 0x14, 0x07, 6, 1, 1, 1, 1, 0, 1})});
    EXPECT_EQ(Sent({0x47, 0x69, 0x04}).back(), B({0x47, 0x69, 0x04, 0x07}));
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(GatewayMuxFrameTest, SelectionChangeThatCannotHoldTheProgramWritesNothing)
{
    // The flag unselect picks the button that is pressed. The replies replace the unit's normal
    // answers to requests that begin with the given head, silentTable leaves the table read
    // without an answer, and a null told means that just the number of messages is checked.
    struct Case {
        const char* what;
        bool unselect;
        std::vector<std::pair<Bytes, Bytes>> replies;  // request head -> reply
        bool silentTable;
        const char* told = nullptr;  // in Chinese, where the case checks the text
    };
    // Selecting uses tree position 2, the third program, so a table with a count of 2 has no byte
    // for it, and a count of 9 followed by three bytes is refused as well. Unselecting needs a
    // source input up to 13 and a position from 1 up to the count of its table.
    const Case cases[] = {
        {"table read without reply", false, {}, true, "无法读取输入3的选择表"},
        {"position beyond the count", false, {{B({0x47, 0x69, 0x13}), B({0x47, 0x69, 0x13, 0x03, 2, 0, 0})}}, false,
         "输入3没有节目3"},
        {"count beyond the bytes sent", false, {{B({0x47, 0x69, 0x13}), B({0x47, 0x69, 0x13, 0x03, 9, 0, 0, 0})}}, false},
        {"source input 14", true, {{B({0x47, 0x69, 0x15}), B({0x47, 0x69, 0x15, 0x01, 0x01, 0x0E, 0x01})}}, false},
        {"source position byte 0", true, {{B({0x47, 0x69, 0x15}), B({0x47, 0x69, 0x15, 0x01, 0x01, 0x01, 0x00})}}, false},
        {"source reply cut short", true, {{B({0x47, 0x69, 0x15}), B({0x47, 0x69, 0x15, 0x01, 0x01, 0x01})}}, false,
         "设备未告知输出1的节目来自何处"},
        {"source position beyond the count", true, {{B({0x47, 0x69, 0x15}), B({0x47, 0x69, 0x15, 0x01, 0x01, 0x01, 0x04})}}, false},
    };
    // The refusals are catalog texts: they follow the operator's language.
    ScopedLanguage chinese(kLanguageChinese);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new unit per case, so the altered replies of one case do not reach the next.
        HeadEndUnit own(GatewayMuxUnit());
        frame.SetAddress(own.ip(), own.port());
        // Only the silent table read waits its time out; answers may come late under load.
        frame.SetTimeoutCap(c.silentTable ? 50 : 2000);
        // A script per case, so the count of messages below starts at zero.
        DialogScript told;
        if (c.unselect) {
            // The trees are filled while the unit still answers normally. The altered replies are
            // installed afterwards and meet just the button press under test.
            frame.btnRefreshOut->click();
            frame.tvOut1Program->setCurrentItem(GetProgramNode(frame.tvOut1Program, 1, 0));
        } else {
            RefreshInputChannel(3);
            frame.tvInputProgram->setCurrentItem(GetProgramNode(frame.tvInputProgram, 3, 2));
        }
        for (const auto& [head, reply] : c.replies)
            own.AnswerAlso(head, reply);
        if (c.silentTable)
            own.device().silentTo(B({0x47, 0x69, 0x13}));
        own.device().clearReceived();
        (c.unselect ? frame.btnUnSelect : frame.btnSelectPrg)->click();
        // Neither a table write (0x14) nor the output refresh that follows a successful change
        // (0x06) may go out.
        for (const auto& r : own.device().received()) {
            EXPECT_FALSE(StartsWith(r.bytes, B({0x47, 0x69, 0x14})));
            EXPECT_FALSE(StartsWith(r.bytes, B({0x47, 0x69, 0x06})));
        }
        EXPECT_EQ(told.messages().size(), 1u) << "the operator is told";
        if (c.told) {
            EXPECT_EQ(told.messageTexts(), QStringList{QString::fromUtf8(c.told)});
        }
    }
}

TEST_F(GatewayMuxFrameTest, AnotherUnitsProgramsAreNotOfferedForSelection)
{
    // Fills both trees from the first unit, so there is something to drop when the address
    // changes.
    RefreshInputChannel(3);
    frame.btnRefreshOut->click();
    HeadEndUnit other(GatewayMuxUnit());
    frame.SetAddress(other.ip(), other.port());
    EXPECT_EQ(GetChannelNode(frame.tvInputProgram, 3)->childCount(), 0);
    EXPECT_EQ(GetChannelNode(frame.tvOut1Program, 1)->childCount(), 0);
    // The channel is back to its plain name; the program count that the refresh had put there
    // belonged to the other unit.
    EXPECT_EQ(GetChannelNode(frame.tvInputProgram, 3)->text(0), "IP CH3");
}

// --- program edit --------------------------------------------------------------------

TEST(GatewayMuxModify, DatagramCarriesLengthAndPositionBigEndianBeforeTheTlv)
{
    // One stream whose PID is also the PCR PID, and a name of 18 characters: small enough to count
    // by hand, and packed to 40 bytes.
    ProgramRecord record{};
    record.programNumber = 7;
    record.pmtPid = 0x100;
    record.pcrPid = 0x101;
    record.streamCount = 1;
    record.streamTypes[0] = 2;
    record.streamPids[0] = 0x101;
    std::memcpy(record.name, "EIGHTEEN-CHARS-ABC", 18);
    std::array<std::uint8_t, ProgramTlv::kMaxSize> tlv{};
    const int length = PackProgramTlvCa2(record, tlv);
    ASSERT_EQ(length, 40);

    // The 48 bytes are an 8-byte head and the 40-byte TLV. The length field holds 0x002A, or 42,
    // because it also counts the two position bytes that follow it. Position 0 goes out as 1.
    const Bytes datagram = ModifyProgramDatagram(3, 0, record);
    ASSERT_EQ(datagram.size(), 48u);
    EXPECT_EQ(Bytes(datagram.begin(), datagram.begin() + 8), B({0x47, 0x69, 0x05, 0x03, 0x00, 0x2A, 0x00, 0x01}));
    EXPECT_EQ(Bytes(datagram.begin() + 8, datagram.end()), Bytes(tlv.begin(), tlv.begin() + length));
    // Index 299 becomes 300, which is 0x012C; a value above 255 is needed to tell the byte order.
    EXPECT_EQ(ModifyProgramDatagram(2, 299, record)[6], 0x01) << "position 300, most significant byte first";
    EXPECT_EQ(ModifyProgramDatagram(2, 299, record)[7], 0x2C);
    // An output number out of range gives an empty datagram instead of a malformed one.
    EXPECT_TRUE(ModifyProgramDatagram(14, 0, record).empty());
}

TEST_F(GatewayMuxFrameTest, ModifyNeedsTheOutputTreeFocusThenSendsAndRereads)
{
    frame.btnRefreshOut->click();
    frame.tvOut1Program->setCurrentItem(GetProgramNode(frame.tvOut1Program, 1, 0));
    // A program of the output tree is current, yet the last focus went to the input tree, so
    // Modify must refuse and send nothing.
    Focus(frame.tvInputProgram);
    unit.device().clearReceived();
    frame.btnModifPrg->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Please Select Program Number"});
    EXPECT_TRUE(Sent({0x47, 0x69}).empty());

    Focus(frame.tvOut1Program);
    // The answer is queued before the click, because the modal dialog opens and closes inside it.
    dialogs.acceptModal();
    frame.btnModifPrg->click();
    const std::vector<Bytes> edits = Sent({0x47, 0x69, 0x05, 0x01});
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(Bytes(edits[0].begin() + 6, edits[0].begin() + 8), B({0x00, 0x01}));
    // The length field covers what comes after it: the whole datagram less the four head bytes and
    // the two bytes of the field itself.
    EXPECT_EQ(int(edits[0][4] << 8 | edits[0][5]), int(edits[0].size()) - 6);
    EXPECT_EQ(Sent({0x47, 0x69, 0x06}), std::vector<Bytes>{B({0x47, 0x69, 0x06, 0x01, 0x01})});
    EXPECT_EQ(GetChannelNode(frame.tvOut1Program, 1)->text(0), "CH1 Program Count3") << "every record of the re-read";
}

// A list whose read failed keeps what its channel shows, but is told, and
// none of its programs is selected, unselected or edited from it until it
// is read whole again: a press on one sends nothing and tells it again.
TEST_F(GatewayMuxFrameTest, AProgramOfAListWhoseReadFailedIsNeitherSelectedNorEdited)
{
    // Both lists are read well once, so the trees hold programs that a later failed read leaves
    // standing.
    RefreshInputChannel(2);
    frame.btnRefreshOut->click();
    frame.SetTimeoutCap(50);  // only the lost requests wait
    // The lost round comes first and the control second on the same page, which also shows that
    // one good read lifts the block.
    for (bool lost : {true, false}) {
        SCOPED_TRACE(lost ? "lists lost" : "lists read whole again (control)");
        const qsizetype before = dialogs.messageTexts().size();
        // The judge is handed over by pointer, so it is taken off again before this local object
        // goes out of scope.
        PrefixLoss inputLoss(B({0x47, 0x69, 0x03, 0x02}));
        unit.SetJudge(lost ? &inputLoss : nullptr);
        RefreshInputChannel(2);
        PrefixLoss outputLoss(B({0x47, 0x69, 0x06, 0x01}));
        unit.SetJudge(lost ? &outputLoss : nullptr);
        frame.btnRefreshOut->click();
        unit.SetJudge(nullptr);
        const QStringList failure = lost ? QStringList{"getting failure"} : QStringList{};
        // One message for the input refresh and one for the output refresh; in the control round
        // both parts are empty.
        EXPECT_EQ(dialogs.messageTexts().mid(before), failure + failure) << "each refresh tells its failure";
        // Even after the lost read the nodes must still be there, or the presses below would be
        // refused for want of a selection instead of for the failed read.
        ASSERT_NE(GetProgramNode(frame.tvOut1Program, 1, 0), nullptr);
        ASSERT_NE(GetProgramNode(frame.tvInputProgram, 2, 0), nullptr);

        const qsizetype told = dialogs.messageTexts().size();
        unit.device().clearReceived();
        frame.tvOut1Program->setCurrentItem(GetProgramNode(frame.tvOut1Program, 1, 0));
        Focus(frame.tvOut1Program);
        // The edit dialog opens just in the control round, so an answer is queued for that round
        // alone.
        if (!lost)
            dialogs.acceptModal();
        frame.btnModifPrg->click();
        EXPECT_EQ(Sent({0x47, 0x69, 0x05}).size(), lost ? 0u : 1u) << "an edit from a list whose read failed";
        // The control's edit reads the output again, so the node is looked up anew instead of
        // being kept from before.
        frame.tvOut1Program->setCurrentItem(GetProgramNode(frame.tvOut1Program, 1, 0));
        frame.btnUnSelect->click();
        EXPECT_EQ(Sent({0x47, 0x69, 0x15}).size(), lost ? 0u : 1u) << "an unselect from a list whose read failed";
        // The selection is checked on a clean log, because the control's unselect asks for a table
        // with 0x13 too.
        unit.device().clearReceived();
        frame.tvInputProgram->setCurrentItem(GetProgramNode(frame.tvInputProgram, 2, 0));
        frame.btnSelectPrg->click();
        EXPECT_EQ(Sent({0x47, 0x69, 0x13}).size(), lost ? 0u : 1u) << "a selection from a list whose read failed";
        if (lost) {
            // Three presses, three messages: edit, unselect and select each report the failed
            // read.
            EXPECT_EQ(dialogs.messageTexts().mid(told), failure + failure + failure);
        }
    }
}

// An output refresh ends at the first silent output: the outputs after it
// were not read either, and none of their programs is edited or unselected
// until they are read whole again.
TEST_F(GatewayMuxFrameTest, AProgramOfAnOutputAfterTheSilentOneIsNeitherEditedNorUnselected)
{
    // Gives output 3 a program, which stays in the tree when a later refresh stops at output 2.
    SelectInputProgram(3, 0);
    ASSERT_NE(GetProgramNode(frame.tvOut1Program, 3, 0), nullptr);
    frame.SetTimeoutCap(50);  // only the lost requests wait
    // The same steps run for both buttons; sent is the head of the request that the control round
    // must produce exactly once.
    struct Case {
        const char* what;
        QPushButton* press;
        std::initializer_list<int> sent;  // the request the press makes on a list read whole
        bool dialog;                      // the press opens the program dialog first
    };
    const Case cases[] = {
        {"modify", frame.btnModifPrg, {0x47, 0x69, 0x05, 0x03}, true},
        {"unselect", frame.btnUnSelect, {0x47, 0x69, 0x15, 0x03}, false},
    };
    for (const Case& c : cases) {
        for (bool lost : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (lost ? ", output 2 lost" : ", outputs read whole (control)"));
            const qsizetype before = dialogs.messageTexts().size();
            // Just the request for output 2 is lost. Output 3 would have answered, but the refresh
            // stops before asking it.
            PrefixLoss loss(B({0x47, 0x69, 0x06, 0x02}));
            unit.SetJudge(lost ? &loss : nullptr);
            frame.btnRefreshOut->click();
            unit.SetJudge(nullptr);
            unit.device().clearReceived();
            frame.tvOut1Program->setCurrentItem(GetProgramNode(frame.tvOut1Program, 3, 0));
            Focus(frame.tvOut1Program);
            if (!lost && c.dialog)
                dialogs.acceptModal();
            c.press->click();
            if (lost)
                EXPECT_TRUE(Sent({0x47, 0x69}).empty()) << "a change from a list not read";
            else
                EXPECT_EQ(Sent(c.sent).size(), 1u);
            const QStringList failure = lost ? QStringList{"getting failure"} : QStringList{};
            // When output 2 is lost there are two messages, one from the refresh and one from the
            // press; the control round has none.
            EXPECT_EQ(dialogs.messageTexts().mid(before), failure + failure);
        }
    }
}

// --- output block and PID mapping --------------------------------------------------------

TEST_F(GatewayMuxFrameTest, OutputBitrateRoundTripsItsDecimalText)
{
    // The rate is sent in thousandths, lowest byte first: 7F 94 00 00 is 0x947F, or 38015, and
    // shows as 38.015.
    GatewayMuxRemotePage& page = Remote();
    page.btnGetStreamId->click();
    EXPECT_EQ(page.edtOutput_stream->text(), "38.015");
    EXPECT_EQ(page.edtStreamId->text(), "1");
    EXPECT_TRUE(page.rbSDT_Insert->isChecked());
    EXPECT_TRUE(page.rbCh_NitInsertDi->isChecked());

    // The head and sixteen bytes of block. With nothing edited, the text on the page must turn
    // back into exactly these bytes, so a rounding slip in the rate would show as a changed first
    // byte.
    const Bytes asRead = B({0x47, 0x69, 0x0D, 0x7F, 0x94, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0});
    // Every Set sends the whole block.
    for (QPushButton* set : {page.btnSetOutputStream, page.btnSetStreamId, page.btnSdtInsertSet, page.btnNitInsertSet}) {
        SCOPED_TRACE(set->objectName().toStdString());
        unit.device().clearReceived();
        set->click();
        EXPECT_EQ(Sent({0x47, 0x69, 0x0D}), std::vector<Bytes>{asRead});
    }
    // A whole number without decimals is scaled as well: 38 becomes 38000, which is 0x9470.
    page.edtOutput_stream->setText("38");
    unit.device().clearReceived();
    page.btnSetOutputStream->click();
    const std::vector<Bytes> whole = Sent({0x47, 0x69, 0x0D});
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(Bytes(whole[0].begin() + 3, whole[0].begin() + 7), B({0x70, 0x94, 0x00, 0x00}));
}

TEST_F(GatewayMuxFrameTest, OutputBlockNotReadKeepsTheControlsAndSendsNothing)
{
    GatewayMuxRemotePage& page = Remote();
    frame.SetTimeoutCap(50);
    // A short reply and a silent unit alike.
    unit.AnswerAlso(B({0x47, 0x69, 0x0C}), B({0x47, 0x69, 0x0C, 0x7F, 0x94}));
    // Nothing of this unit's is shown yet: no preset stands as its value.
    const QString shown = page.edtOutput_stream->text();
    page.btnGetOutputStream->click();
    EXPECT_EQ(page.edtOutput_stream->text(), shown);
    // A device that gives no answer. Changing the address to it also means that a block read
    // earlier could not be used for it.
    FakeDevice silent;
    frame.SetAddress(silent.ip(), silent.port());
    page.btnNitInsertGet->click();
    EXPECT_EQ(page.edtOutput_stream->text(), shown);
    for (QPushButton* set : {page.btnSetOutputStream, page.btnSetStreamId, page.btnSdtInsertSet, page.btnNitInsertSet})
        set->click();
    // The first unit is checked through Sent(), the silent one through its own count: a single
    // request, the Get, so none of the four Set presses reached it.
    EXPECT_TRUE(Sent({0x47, 0x69, 0x0D}).empty());
    EXPECT_EQ(silent.receivedCount(), 1u) << "its read only";
}

TEST_F(GatewayMuxFrameTest, PidMappingShowsTheSwitchAndSendsOnlyAfterARead)
{
    GatewayMuxRemotePage& page = Remote();
    frame.SetTimeoutCap(50);
    // No Get has been made yet, so there is no switch value to send and the press must stay
    // without effect.
    page.btnPidMappingSet->click();
    EXPECT_TRUE(Sent({0x47, 0x69, 0x08}).empty());

    // The switch is the byte behind the echo: a reply without it is no
    // answer and shows neither radio, and an untouched Set sends only a
    // switch the unit gave.
    struct Case {
        const char* what;
        Bytes reply;  // empty: no answer
        std::optional<bool> mapOn;  // none: neither radio checked
        Bytes setSends;  // empty: nothing
    };
    // Order matters here: the two cases without a switch follow one that checks a radio, so a
    // choice left over from the unit before would be seen.
    const Case cases[] = {
        {"switch 0", B({0x47, 0x69, 0x07, 0x00}), false, B({0x47, 0x69, 0x08, 0x00})},
        {"no reply shows neither radio", {}, std::nullopt, {}},
        {"an echo without the switch shows neither either", B({0x47, 0x69, 0x07}), std::nullopt, {}},
        {"switch 1", B({0x47, 0x69, 0x07, 0x01}), true, B({0x47, 0x69, 0x08, 0x01})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Another unit, and so another address, for each case; the page has to forget the last
        // reading by itself.
        HeadEndUnit own(GatewayMuxUnit());
        if (c.reply.empty())
            own.device().silentTo(B({0x47, 0x69, 0x07}));
        else
            own.AnswerAlso(B({0x47, 0x69, 0x07}), c.reply);
        frame.SetAddress(own.ip(), own.port());
        page.btnPidMappingGet->click();
        // With no value both expectations are false, so neither radio may be checked.
        EXPECT_EQ(page.rbPidMap->isChecked(), c.mapOn.value_or(false));
        EXPECT_EQ(page.rbPidNotMap->isChecked(), c.mapOn.has_value() && !*c.mapOn);
        page.btnPidMappingSet->click();
        // Gathered from this case's own unit, because Sent() looks at the unit of the fixture.
        std::vector<Bytes> sets;
        for (const auto& r : own.device().received())
            if (r.bytes.size() >= 3 && r.bytes[2] == 0x08)
                sets.push_back(r.bytes);
        EXPECT_EQ(sets, c.setSends.empty() ? std::vector<Bytes>{} : std::vector<Bytes>{c.setSends});
    }
    // Sets a radio by hand before moving back to the fixture's unit; after a new Get, the choice
    // made on top of that reading is what Set sends.
    page.rbPidNotMap->setChecked(true);
    unit.device().clearReceived();
    frame.SetAddress(unit.ip(), unit.port());
    page.btnPidMappingGet->click();
    page.rbPidNotMap->setChecked(true);
    page.btnPidMappingSet->click();
    EXPECT_EQ(Sent({0x47, 0x69, 0x08}), std::vector<Bytes>{B({0x47, 0x69, 0x08, 0x00})});
}

// An untouched Set sends the switch byte as the unit gave it, one neither
// radio stands for too (shown on "No"); a click on a radio sends its value.
TEST_F(GatewayMuxFrameTest, AnUntouchedPidMappingSetSendsTheUnitsByteAsGiven)
{
    GatewayMuxRemotePage& page = Remote();
    // Values 0x02 and 0xFF have no radio of their own. Rebuilding the byte from the radios would
    // turn both into 0x00, so the page has to keep the byte it read.
    for (const std::uint8_t given : {0x00, 0x01, 0x02, 0xFF}) {
        SCOPED_TRACE(int(given));
        unit.AnswerAlso(B({0x47, 0x69, 0x07}), B({0x47, 0x69, 0x07, given}));
        page.btnPidMappingGet->click();
        EXPECT_EQ(page.rbPidMap->isChecked(), given == 1);
        unit.device().clearReceived();
        page.btnPidMappingSet->click();
        EXPECT_EQ(Sent({0x47, 0x69, 0x08}), std::vector<Bytes>{B({0x47, 0x69, 0x08, given})});
    }
    // The last byte read was 0xFF and "No" was already showing; the click still has to replace the
    // kept byte with 0.
    page.rbPidNotMap->click();
    unit.device().clearReceived();
    page.btnPidMappingSet->click();
    EXPECT_EQ(Sent({0x47, 0x69, 0x08}), std::vector<Bytes>{B({0x47, 0x69, 0x08, 0x00})});
}

// The switch one unit gave is no reading of another: on a unit whose Get
// brings no switch (no reply, or the echo alone), the radios must not go on
// showing the switch of the unit shown before. Control: a unit that answers
// shows its own switch.
class PidMappingOfAnotherUnit : public GatewayMuxFrameTest {
protected:
    // Reads switch 0 from the fixture's unit, then moves to a second unit
    // answering Get with reply (empty: silent) and presses Get there.
    void GetOnSecondUnit(const Bytes& reply)
    {
        GatewayMuxRemotePage& page = Remote();
        frame.SetTimeoutCap(50);
        // Switch 0 is used because it checks a radio: a leftover from the first unit is then
        // visible, unlike an unchecked page.
        unit.AnswerAlso(B({0x47, 0x69, 0x07}), B({0x47, 0x69, 0x07, 0x00}));
        frame.SetAddress(unit.ip(), unit.port());
        page.btnPidMappingGet->click();
        // A failed assertion leaves this helper alone, not the calling test, and the second unit
        // is then not set up.
        ASSERT_TRUE(page.rbPidNotMap->isChecked());
        // When called again, this destroys the second unit of the previous call. The page has been
        // moved back to the fixture's unit by then.
        second_ = std::make_unique<HeadEndUnit>(GatewayMuxUnit());
        if (reply.empty())
            second_->device().silentTo(B({0x47, 0x69, 0x07}));
        else
            second_->AnswerAlso(B({0x47, 0x69, 0x07}), reply);
        frame.SetAddress(second_->ip(), second_->port());
        page.btnPidMappingGet->click();
    }

    // Held by the fixture so that the unit is still running when the test checks the page after
    // the helper returns.
    std::unique_ptr<HeadEndUnit> second_;
};

TEST_F(PidMappingOfAnotherUnit, AnAnsweringUnitShowsItsOwnSwitch)
{
    GetOnSecondUnit(B({0x47, 0x69, 0x07, 0x01}));
    EXPECT_TRUE(Remote().rbPidMap->isChecked());
    EXPECT_FALSE(Remote().rbPidNotMap->isChecked());
}

TEST_F(PidMappingOfAnotherUnit, AUnitWithoutASwitchDoesNotShowTheUnitBeforesSwitch)
{
    // An empty reply stands for a silent unit; the other is the echo with the switch byte missing.
    for (const Bytes& reply : {Bytes{}, B({0x47, 0x69, 0x07})}) {
        SCOPED_TRACE(reply.size());
        GetOnSecondUnit(reply);
        EXPECT_FALSE(Remote().rbPidNotMap->isChecked()) << "the first unit's switch 0 shows for the second";
    }
}

TEST_F(GatewayMuxFrameTest, ARemoteSetTheUnitDoesNotAnswerSaysSo)
{
    GatewayMuxRemotePage& page = Remote();
    // Both values are read first, because a Set without a read sends nothing and so could not go
    // unanswered.
    page.btnGetStreamId->click();
    page.btnPidMappingGet->click();
    frame.SetTimeoutCap(50);  // only the lost requests wait
    const struct {
        const char* what;
        int command;
        QPushButton* set;
    } cases[] = {
        {"output block", 0x0D, page.btnSetOutputStream},
        {"PID mapping", 0x08, page.btnPidMappingSet},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Loses requests with the command of this Set alone, so the message can be put down to the
        // button pressed.
        PrefixLoss judge(B({0x47, 0x69, c.command}));
        unit.SetJudge(&judge);
        // Hides the fixture's script of the same name, so each case sees just its own messages.
        DialogScript dialogs;
        c.set->click();
        unit.SetJudge(nullptr);
        EXPECT_EQ(dialogs.messageTexts(), QStringList{"Setting failure"});
    }
}

// --- PID pass ------------------------------------------------------------------------------

TEST_F(GatewayMuxFrameTest, PidPassListsShowAndGoBackPerInput)
{
    TfmTransparentTransmit* list = Remote().fmTransparentTransmit1;
    list->btnGetTransparentTransmitTable->click();
    // The lists are kept per input on the unit, so Get asks thirteen times and joins the answers
    // into one table of three rows.
    EXPECT_EQ(Sent({0x47, 0x69, 0x10}).size(), 13u);
    const std::vector<TTransparentTransmitEntry*> rows = list->Entries();
    ASSERT_EQ(rows.size(), 3u);
    QTreeWidgetItem* last = list->lvTransparentTransmit->topLevelItem(2);
    EXPECT_EQ(last->text(0), "13") << "the input in decimal";
    EXPECT_EQ(last->text(1), "0x0030");
    EXPECT_EQ(rows[0]->outputChoice, 1);

    unit.device().clearReceived();
    list->btnSetTransparentTransmitTable->click();
    const std::vector<Bytes> sets = Sent({0x47, 0x69, 0x09});
    ASSERT_EQ(sets.size(), 13u);
    // Index 4 is input 5. After the count of 2 come five bytes per entry: the output choice and
    // two PIDs, high byte first, so 1, 01 00, 02 00 is output 1 with 0x0100 and 0x0200.
    EXPECT_EQ(sets[4], B({0x47, 0x69, 0x09, 0x05, 0x02, 1, 0x01, 0x00, 0x02, 0x00, 1, 0x01, 0x01, 0x02, 0x01}));
    EXPECT_EQ(sets[12], B({0x47, 0x69, 0x09, 0x0D, 0x01, 1, 0x00, 0x30, 0x00, 0x31}));

    // An emptied list: every input goes out with count 0.
    list->btnClear->click();
    unit.device().clearReceived();
    list->btnSetTransparentTransmitTable->click();
    const std::vector<Bytes> empties = Sent({0x47, 0x69, 0x09});
    ASSERT_EQ(empties.size(), 13u);
    for (int c = 1; c <= 13; ++c)
        EXPECT_EQ(empties[std::size_t(c - 1)], B({0x47, 0x69, 0x09, c, 0x00}));
}

TEST_F(GatewayMuxFrameTest, PidPassEntryNoListCanHoldIsRefusedBeforeAnythingGoesOut)
{
    TfmTransparentTransmit* list = Remote().fmTransparentTransmit1;
    list->btnGetTransparentTransmitTable->click();
    struct Case {
        const char* what;
        int channel;
        int rows;
    };
    // Inputs run from 1 to 13 and one input holds at most 64 entries, so these are the values just
    // outside on either side and the first entry too many.
    const Case cases[] = {{"input 14", 14, 1}, {"input 0", 0, 1}, {"a 65th of input 2", 2, 65}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list->btnClearClick();
        // AddItem() puts rows in without the dialog and its checks, so what is tested is the check
        // that Set makes itself.
        for (int i = 0; i < c.rows; ++i)
            list->AddItem(TTransparentTransmitEntry{std::uint8_t(c.channel), 0, 1, 0x100, 0x200});
        DialogScript told;
        unit.device().clearReceived();
        list->btnSetTransparentTransmitTable->click();
        // Nothing goes out for the other inputs either: the whole table is checked before the
        // first request, so the unit is not left half written.
        EXPECT_TRUE(Sent({0x47, 0x69, 0x09}).empty());
        EXPECT_EQ(told.messages().size(), 1u);
    }

    // The dialog refuses them too.
    list->btnClearClick();
    // Fills input 2 up to its limit, so that one more entry for it is refused while the list
    // itself is still valid.
    for (int i = 0; i < 64; ++i)
        list->AddItem(TTransparentTransmitEntry{2, 0, 1, 0x100, 0x200});
    for (const char* typed : {"14", "2"}) {
        SCOPED_TRACE(typed);
        DialogScript told;
        // The callback runs while the modal dialog is open. The cast to a reference throws if a
        // dialog of another type appears, so a wrong dialog cannot pass unnoticed.
        told.answerModal([typed](QDialog& d) {
            auto& entry = dynamic_cast<TfrmTransparentTransmitTpl&>(d);
            EXPECT_FALSE(entry.edtOutChId->isEnabled());
            EXPECT_EQ(entry.lblInChIdRange->text(), "1..13");
            entry.edtInChId->setText(QString::fromLatin1(typed));
            return int(QDialog::Accepted);
        });
        list->btnAdd->click();
        // Accepting the dialog is not enough to add the row: the count stays at 64 and one message
        // explains why, for the input out of range and for the full one.
        EXPECT_EQ(list->Entries().size(), 64u);
        EXPECT_EQ(told.messages().size(), 1u);
    }
}

// --- NIT -------------------------------------------------------------------------------------

TEST(GatewayMuxNit, PacketsGoOutAsOneDatagramOfAtMostTenPackets)
{
    // Four head bytes and three packets of 188 bytes make 568; the fourth byte is the number of
    // packets.
    const Bytes three = GatewayMuxNitDatagram(Bytes(3 * 188, 0xAB));
    ASSERT_EQ(three.size(), 568u);
    EXPECT_EQ(Bytes(three.begin(), three.begin() + 4), B({0x47, 0x69, 0x0E, 0x03}));
    EXPECT_EQ(GatewayMuxNitDatagram(Bytes(10 * 188, 0)).size(), 4u + 1880u);
    // Eleven packets are over the limit and 187 bytes are not a whole packet; both give an empty
    // datagram, so there is nothing to send.
    EXPECT_TRUE(GatewayMuxNitDatagram(Bytes(11 * 188, 0)).empty());
    EXPECT_TRUE(GatewayMuxNitDatagram(Bytes(187, 0)).empty());
}

TEST_F(GatewayMuxFrameTest, NitSendIsOneDatagramToTheFramesUnit)
{
    // The version counter is reset here and again before the expected packets are built. Otherwise
    // the second build could carry another version number and differ from what was sent.
    TfmNIT::ResetVersionCounter();
    frame.fmNIT1->edtNetworkName->setText("DTV");
    // The list is passed as parent, so it takes ownership of the row.
    new QTreeWidgetItem(frame.fmNIT1->lvCable, QStringList{"1", "2", "474", "6.875", "64 QAM"});
    frame.fmNIT1->cbReplaceNitTable->click();
    frame.fmNIT1->btnSend->click();

    TfmNIT::ResetVersionCounter();
    std::array<std::uint8_t, TfmNIT::kPacketRoom> packets{};
    const int length = frame.fmNIT1->BuildNitPackets(packets);
    ASSERT_GT(length, 0);
    // The packet count is worked out from the built length, so the expected head follows the size
    // of the table instead of a fixed number.
    Bytes expected = B({0x47, 0x69, 0x0E, length / 188});
    expected.insert(expected.end(), packets.begin(), packets.begin() + length);
    EXPECT_EQ(Sent({0x47, 0x69, 0x0E}), std::vector<Bytes>{expected});
}

TEST_F(GatewayMuxFrameTest, MonitorAsksNothingWhileTheUnitIsOffline)
{
    // The Monitor tab is in front, so the poll would have a reason to ask for the bitrate; even so
    // no 0x12 request may go out.
    frame.pgcIpDecoder->setCurrentWidget(frame.tabMonitor);
    frame.RefreshStatus();
    EXPECT_TRUE(Sent({0x47, 0x69, 0x12}).empty());
}

}  // namespace
}  // namespace vek::test
