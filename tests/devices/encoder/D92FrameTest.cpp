/*
 * Drives the D92 frame against an emulated unit and judges both what the controls show and which
 * 47 92 datagrams reach the unit. A Get reads the stream block (0x18), the parameter block (0x11)
 * and the program list (0x13); a Set writes the two blocks with 0x19 and 0x12 and then reads
 * again. The tests plant answers with unitHolds or readFails, press a button and look at the
 * recorded requests. Because requests pile up, clearRequests has to come before the press whose
 * traffic is judged.
 */
#include "OfferedValueCases.h"
#include "devices/encoder/TfmD92.h"

#include "SptsEncoderFixture.h"
#include "platform/Colors.h"
#include "support/emulator/TranscoderUnitD92.h"
#include "support/qt/DialogScript.h"
#include "widgets/RadioGroup.h"
#include "widgets/TExtrScrollBar.h"
#include "widgets/TIPEdit.h"
#include "widgets/TYesNoShape.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

using namespace vek;
using namespace vek::test;

namespace {

const Bytes kParamGet{0x47, 0x92, 0x11};

// Counts the rows a user can see. rowCount() would not do, since it includes hidden rows.
int ShownGridRows(const QTableWidget& grid)
{
    int shown = 0;
    for (int row = 0; row < grid.rowCount(); ++row)
        shown += grid.isRowHidden(row) ? 0 : 1;
    return shown;
}
const Bytes kStreamGet{0x47, 0x92, 0x18};

class D92Test : public ::testing::Test {
protected:
    // Selection and frame are pointed at the same unit address. Both block exchanges get the
    // test's own wait, so the timeouts do not depend on the frame's defaults.
    D92Test()
    {
        selection.selectUnit(TfmD92::kTreeKind, unit.ip(), unit.port());
        frame.SetAddress(unit.ip(), unit.port());
        frame.LoadCaptions();
        for (BlockBinding* block : {&frame.Block(), &frame.Stream()}) {
            block->Exchange().getTimeoutMs = kAnsweredWaitMs;
            block->Exchange().setTimeoutMs = kAnsweredWaitMs;
        }
    }
    // The manager behind GetDevMange() is not a member of the fixture, so the unit's entry has to
    // be taken out by hand or it could outlast the test.
    ~D92Test() override { GetDevMange().Remove(unit.ip(), TfmD92::kTreeKind); }

    // The unit answers this read with its echo alone: a failed read, at once.
    void readFails(const Bytes& request) { unit.AnswerAlso(request, request); }
    // A reply starts with the echo of its request, so a parameter block travels as 47 92 11
    // followed by its bytes. Tests that change an answer midway rely on a later call for the same
    // request taking over from the earlier one.
    void unitHolds(const Bytes& request, const Bytes& block) { unit.AnswerAlso(request, Join(request, block)); }

    // Keeps only datagrams of at least three bytes for this device type, which is what lets
    // commands() and sent() read r[2] without a check of their own.
    std::vector<Bytes> requests()
    {
        std::vector<Bytes> out;
        for (const auto& r : unit.device().received())
            if (r.bytes.size() >= 3 && r.bytes[1] == 0x92)
                out.push_back(r.bytes);
        return out;
    }
    std::vector<int> commands()
    {
        std::vector<int> out;
        for (const Bytes& r : requests())
            out.push_back(r[2]);
        return out;
    }
    // The block sent behind 47 92 cmd, the latest one.
    Bytes sent(std::uint8_t cmd)
    {
        // Each match overwrites the one before, so the last datagram wins. The result stays empty
        // when no such command was sent, and the tests use that to prove a block was held back.
        Bytes out;
        for (const Bytes& r : requests())
            if (r[2] == cmd)
                out.assign(r.begin() + 3, r.end());
        return out;
    }
    void clearRequests() { unit.device().clearReceived(); }

    // Members are destroyed in reverse order, so the frame goes before the selection and the unit
    // whose address it was given.
    HeadEndUnit unit{TranscoderUnits::D92()};
    SelectionDouble selection;
    TfmD92 frame{nullptr};
};

}  // namespace

TEST_F(D92Test, GetShowsBothBlocksAndAnUnchangedSetSendsThemBackThenReads)
{
    EXPECT_FALSE(frame.btnSet->isEnabled());
    frame.btnGet->click();
    EXPECT_EQ(commands(), (std::vector<int>{0x18, 0x11, 0x13})) << "the stream block first, the program list last";
    EXPECT_EQ(frame.edtsrc_port->text(), "1234");
    EXPECT_EQ(frame.edtdest_port->text(), "5000");
    EXPECT_EQ(frame.cbdvbsVolLNB->currentText(), "Horizontal(18V)") << "1 is horizontal on this unit";
    EXPECT_EQ(frame.cbresolution->currentText(), "576I");
    EXPECT_EQ(frame.cbav_seq->currentText(), "3 Sports HD");
    EXPECT_EQ(frame.edtprg_cnt->text(), "12");
    EXPECT_EQ(frame.edthardwareType->text(), "HD");
    EXPECT_EQ(frame.edttunerType->text(), "DVB-S/S2");
    EXPECT_EQ(frame.cbaudioSelect->currentText(), "5");
    EXPECT_EQ(frame.edtdvbtFreq->text(), "586");
    EXPECT_EQ(frame.scbvolume->GetPosition(), 20);
    EXPECT_TRUE(frame.chkenableIPOutput->isChecked());
    EXPECT_TRUE(frame.edtdest_port->isEnabled());
    EXPECT_TRUE(frame.edtdvbsSatFreq->isEnabled()) << "the satellite tuner is in use";
    EXPECT_FALSE(frame.edtdvbcFreq->isEnabled());
    EXPECT_FALSE(frame.edtdvbtFreq->isEnabled());
    EXPECT_EQ(frame.ggeSignalStrenth->value(), 80);
    EXPECT_EQ(frame.shaTsLock->brushColor(), BgrColor(bgr::Green));
    EXPECT_EQ(frame.edtPMTPID->text(), "100");
    EXPECT_EQ(frame.edtStreamId->text(), "2A");
    EXPECT_EQ(frame.edtProgram_Number->text(), "301");
    EXPECT_EQ(frame.cbAudioBitRate->currentText(), "128 Kbps");
    EXPECT_EQ(frame.edtprovider_name->text(), "Provider");
    EXPECT_EQ(frame.edtprogram_name->text(), "Transcoded One");
    EXPECT_EQ(frame.scbVideo_stream->GetPosition(), 8000);

    clearRequests();
    frame.btnSet->click();
    // Set writes the parameter block before the stream block, then runs the same three reads as a
    // Get, in the same order.
    EXPECT_EQ(commands(), (std::vector<int>{0x12, 0x19, 0x18, 0x11, 0x13}));
    Bytes param = TranscoderUnits::D92ParamBlock();
    param[92] = param[93] = 0;  // the gauges' bytes go out as 0
    EXPECT_EQ(sent(0x12), param) << "the counters and the unit's own bytes go back as read";
    EXPECT_EQ(sent(0x19), TranscoderUnits::D92StreamBlock());
}

TEST_F(D92Test, SetWritesTheEditedControls)
{
    frame.btnGet->click();
    frame.cbdvbsVolLNB->setCurrentIndex(frame.cbdvbsVolLNB->findText("Vertical(13V)"));
    // The frequency goes out in thousandths as a little-endian 32-bit number: 586.5 becomes
    // 586500, or 0x08F304, which is sent as 04 F3 08 00 in bytes 40 to 43.
    frame.edtdvbtFreq->setText("586.5");
    frame.edtPMTPID->setText("0x1FF");
    frame.edtprogram_name->setText("ABCDEFGHIJKLMNOPQRST");
    frame.rgBitrateCtrlMode->setItemIndex(0);
    clearRequests();
    frame.btnSet->click();
    const Bytes param = sent(0x12);
    const Bytes stream = sent(0x19);
    ASSERT_EQ(param.size(), TfmD92::kParamSize);
    ASSERT_EQ(stream.size(), TfmD92::kStreamSize);
    EXPECT_EQ(param[44], 0);
    EXPECT_EQ(Slice(param, 40, 4), Le32({586500}));
    EXPECT_EQ(Slice(stream, 4, 2), B({0xFF, 0x01}));
    EXPECT_EQ(stream[18], 0) << "CBR";
    EXPECT_EQ(stream[42], 0x42) << "the byte before the name is the unit's";
    // The name field covers bytes 43 to 62, and the 20 letters typed above fill it exactly, so
    // reading it back has to stop at the field's end and not at a zero.
    const Bytes name = Slice(stream, 43, 20);
    EXPECT_EQ(std::string(name.begin(), name.end()), "ABCDEFGHIJKLMNOPQRST") << "no room for a terminator";

    // The name comes back whole.
    unitHolds(kStreamGet, stream);
    // Emptied first, so the text checked below has to come from the reply and not from what was
    // typed.
    frame.edtprogram_name->clear();
    frame.btnGet->click();
    EXPECT_EQ(frame.edtprogram_name->text(), "ABCDEFGHIJKLMNOPQRST");
}

TEST_F(D92Test, EachBlockIsSentOnlyAfterItsOwnGoodRead)
{
    readFails(kStreamGet);
    frame.edtprogram_name->setText("kept");
    frame.btnGet->click();
    EXPECT_EQ(frame.edtsrc_port->text(), "1234");
    EXPECT_EQ(frame.edtprogram_name->text(), "kept") << "no stream block came";
    EXPECT_TRUE(frame.btnSet->isEnabled()) << "the parameter block gates Set";
    clearRequests();
    frame.btnSet->click();
    EXPECT_FALSE(sent(0x12).empty());
    EXPECT_TRUE(sent(0x19).empty()) << "a stream block never read would carry the controls over zeros";

    // Without the parameter block nothing is shown and nothing can be set.
    TfmD92 other(nullptr);
    // A second frame is needed because the fixture's frame has already read a parameter block,
    // which leaves its Set enabled. The stream answer is restored below, so here the parameter
    // read is the one that fails.
    other.SetAddress(unit.ip(), unit.port());
    other.LoadCaptions();
    readFails(kParamGet);
    unit.AnswerAlso(kStreamGet, Join(kStreamGet, TranscoderUnits::D92StreamBlock()));
    DialogScript dialogs;
    other.btnGet->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"getting failure"});
    EXPECT_TRUE(other.edtprogram_name->text().isEmpty()) << "the stream block waits for the parameter block";
    EXPECT_FALSE(other.btnSet->isEnabled());
}

// Unit B on a lossy line after unit A: one Get misses B's stream block, the
// next misses its parameter block. A's stream values are never shown as
// B's, and Set sends B nothing of A's.
TEST_F(D92Test, AnotherUnitsStreamBlockNeitherStandsNorGoesOutAsThisOnes)
{
    frame.btnGet->click();
    ASSERT_EQ(frame.edtprogram_name->text(), "Transcoded One");

    Bytes streamB = TranscoderUnits::D92StreamBlock();
    // Everything from the name onwards is zeroed before the six letters go in. The name then ends
    // at a zero, and no tail of "Transcoded One" remains in B's block.
    std::fill(streamB.begin() + 43, streamB.end(), std::uint8_t{0});
    std::copy_n("Unit B", 6, streamB.begin() + 43);
    HeadEndUnit b(TranscoderUnits::D92(), "127.0.0.5");
    SelectionDouble onB;
    onB.selectUnit(TfmD92::kTreeKind, b.ip(), b.port());
    frame.SetAddress(b.ip(), b.port());
    EXPECT_EQ(frame.edtprogram_name->text(), "") << "before B answers";
    EXPECT_EQ(frame.edtPMTPID->text(), "");
    EXPECT_TRUE(frame.scbVideo_stream->IsUnknown());

    DialogScript dialogs;
    // The two Gets fail in turn: the first brings B's parameters without its stream block, the
    // second its stream block without parameters. No single Get delivers both.
    b.AnswerAlso(kStreamGet, kStreamGet);
    frame.btnGet->click();
    EXPECT_EQ(frame.edtprogram_name->text(), "") << "B's stream block did not come";
    b.AnswerAlso(kStreamGet, Join(kStreamGet, streamB));
    b.AnswerAlso(kParamGet, kParamGet);
    frame.btnGet->click();

    b.device().clearReceived();
    frame.btnSet->click();
    for (const auto& r : b.device().received()) {
        // The size and command pick out stream block writes. A Set that sends no stream block
        // passes as well; what fails is a block with bytes that B did not give.
        if (r.bytes.size() == 3 + TfmD92::kStreamSize && r.bytes[2] == 0x19) {
            EXPECT_EQ(Bytes(r.bytes.begin() + 3, r.bytes.end()), streamB) << "only what B said goes out";
        }
    }
}

TEST_F(D92Test, ResetAndSearchWriteTheUnitsBlocksBackWithOneCounterRaised)
{
    struct Case {
        const char* what;
        void (*press)(TfmD92&);
        std::size_t counter;
    };
    const Case cases[] = {
        {"reset", [](TfmD92& f) { f.btnreset->click(); }, TfmD92::kResetCounter},
        {"search", [](TfmD92& f) { f.btnsearch->click(); }, TfmD92::kSearchCounter},
    };
    frame.searchPauseMs = 0;
    frame.searchPollTimeoutMs = kAnsweredWaitMs;
    frame.searchTotalPauseMs = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DialogScript dialogs;
        // The unit holds 1234, so 999 serves as a marker. It would turn up in the written block if
        // the press applied the controls, and would vanish from the field if the press displayed
        // what it read.
        frame.edtsrc_port->setText("999");
        clearRequests();
        c.press(frame);
        std::vector<int> sentCommands = commands();
        // The search's status reads follow; no Get does.
        std::erase(sentCommands, 0x17);
        // Both blocks are read before either is written, so what goes out is the unit's present
        // content with one byte changed. The reads run stream first, the writes parameter first.
        EXPECT_EQ(sentCommands, (std::vector<int>{0x18, 0x11, 0x12, 0x19}));
        Bytes param = TranscoderUnits::D92ParamBlock();
        // The sum is an int, and the cast brings it back to one byte, so a counter at 255 would be
        // expected to go on to 0.
        param[c.counter] = static_cast<std::uint8_t>(param[c.counter] + 1);
        EXPECT_EQ(sent(0x12), param) << "no control is applied";
        EXPECT_EQ(sent(0x19), TranscoderUnits::D92StreamBlock());
        EXPECT_EQ(frame.edtsrc_port->text(), "999") << "nothing is shown";
        // The emulated unit keeps the raised counter: put it back for the next case.
        unit.AnswerAlso(kParamGet, Join(kParamGet, TranscoderUnits::D92ParamBlock()));
    }
}

TEST_F(D92Test, ResetAndSearchWriteNothingWhenEitherReadFails)
{
    for (const Bytes& failing : {kStreamGet, kParamGet}) {
        // Each pass has its own unit and frame, so the answer spoiled for one read cannot affect
        // the pass that spoils the other.
        HeadEndUnit lone(TranscoderUnits::D92());
        TfmD92 f(nullptr);
        f.SetAddress(lone.ip(), lone.port());
        f.LoadCaptions();
        SelectionDouble own;
        own.selectUnit(TfmD92::kTreeKind, lone.ip(), lone.port());
        lone.AnswerAlso(failing, failing);
        f.btnreset->click();
        f.btnsearch->click();
        for (const auto& r : lone.device().received()) {
            ASSERT_GE(r.bytes.size(), 3u);
            EXPECT_TRUE(r.bytes[2] == 0x18 || r.bytes[2] == 0x11) << "sent 47 92 " << int(r.bytes[2]);
        }
    }
}

TEST_F(D92Test, EachStatusReadUpdatesTheGaugesTheCountAndTheLamp)
{
    Bytes block = TranscoderUnits::D92ParamBlock();
    // Byte 92 drives the strength gauge, 93 the quality gauge, 12 the program count and 48 the
    // tuner type, where 2 shows DVB-T. The four values differ, so swapped offsets would be
    // noticed. RefreshStatus gets them from the same request as the parameter block, without a Get
    // before it.
    block[92] = 40;
    block[93] = 99;
    block[12] = 7;
    block[48] = 2;
    unitHolds(kParamGet, block);
    frame.RefreshStatus();
    EXPECT_EQ(frame.ggeSignalStrenth->value(), 40);
    EXPECT_EQ(frame.ggeSignalQuality->value(), 99);
    EXPECT_EQ(frame.shaTsLock->brushColor(), BgrColor(bgr::Red)) << "locked only at 100";
    EXPECT_EQ(frame.edtprg_cnt->text(), "7");
    EXPECT_EQ(frame.edttunerType->text(), "DVB-T");

    // A lost reply changes nothing.
    readFails(kParamGet);
    frame.RefreshStatus();
    EXPECT_EQ(frame.ggeSignalStrenth->value(), 40);
    EXPECT_EQ(frame.edtprg_cnt->text(), "7");
}

TEST_F(D92Test, TheProgramListFillsTheSelectionAndTheCardGrid)
{
    frame.btnGet->click();
    ASSERT_EQ(frame.cbav_seq->count(), 3);
    const QStringList texts = {frame.cbav_seq->itemText(0), frame.cbav_seq->itemText(1), frame.cbav_seq->itemText(2)};
    EXPECT_EQ(texts, (QStringList{"1 News", "1", "3 Sports HD"})) << "a blank name shows its zero-based index";
    // The item data is the one-based program number, while the text of a nameless entry is its
    // zero-based index. The second entry therefore shows "1" but carries 2, and a selection has to
    // go by the data.
    EXPECT_EQ(frame.cbav_seq->itemData(1).toInt(), 2);
    EXPECT_EQ(frame.cbav_seq->currentText(), "3 Sports HD") << "byte 14 selects by value";
    EXPECT_EQ(frame.DrawGrid1->item(0, 1)->text(), "No");
    EXPECT_EQ(frame.DrawGrid1->item(1, 1)->text(), "Yes");
    EXPECT_EQ(frame.DrawGrid1->item(2, 2)->text(), "Sports HD");
    EXPECT_EQ(ShownGridRows(*frame.DrawGrid1), 3);
    EXPECT_EQ(frame.CardOf(0), 1);
    EXPECT_EQ(frame.CardOf(1), 2);
    EXPECT_EQ(frame.CardOf(2), 0);

    // Clicks outside the card columns change nothing; a card column selects.
    frame.DrawGrid1Click(2, 1);
    EXPECT_EQ(frame.CardOf(2), 0);
    frame.DrawGrid1Click(2, 5);
    EXPECT_EQ(frame.CardOf(2), 2);
    clearRequests();
    frame.btnSet->click();
    // Each program has two bits, the first program in the highest pair. Cards 1, 2 and 2 with an
    // empty fourth place give 01 10 10 00, which is 0x68.
    EXPECT_EQ(Slice(sent(0x12), 56, 2), B({0x68, 0x00}));
}

// Before any program list came the card grid shows no rows: a grid of
// numbered rows would pass for a list the unit never gave. A list shows its
// own rows only.
TEST_F(D92Test, TheCardGridShowsRowsOnlyForAProgramListThatCame)
{
    EXPECT_EQ(ShownGridRows(*frame.DrawGrid1), 0) << "nothing read";
    readFails(Bytes{0x47, 0x92, 0x13});
    frame.btnGet->click();
    EXPECT_EQ(ShownGridRows(*frame.DrawGrid1), 0) << "the list's read failed";
}

TEST_F(D92Test, AFailedProgramListKeepsTheListAndSendsTheCardsAsRead)
{
    frame.btnGet->click();
    // Column 4 picks card 1 for program 3. Written from the grid, byte 56 would be 01 10 01 00, or
    // 0x64. After the failed list read the block's own bytes have to go out instead, although the
    // grid still shows the pick.
    frame.DrawGrid1Click(2, 4);
    Bytes block = TranscoderUnits::D92ParamBlock();
    block[57] = 0x9C;  // cards of programs 5-8, beyond the shown list
    unitHolds(kParamGet, block);
    readFails(Bytes{0x47, 0x92, 0x13});
    frame.btnGet->click();
    EXPECT_EQ(frame.cbav_seq->count(), 3) << "the list stays";
    EXPECT_EQ(frame.CardOf(2), 1) << "the grid stays";
    clearRequests();
    frame.btnSet->click();
    EXPECT_EQ(Slice(sent(0x12), 56, 2), Slice(block, 56, 2)) << "not code 0 for every program";
}

// A code no column offers (3) shows no card and goes back as the unit gave
// it, as do the codes past the list; a card picked beside it is written.
TEST_F(D92Test, ACardCodeNoColumnOffersGoesBackAsTheUnitGaveIt)
{
    Bytes block = TranscoderUnits::D92ParamBlock();
    block[56] = 0xC8;  // program 1 code 3, program 3 card B
    block[57] = 0x9C;  // cards of programs 5-8, beyond the shown list
    unitHolds(kParamGet, block);
    frame.btnGet->click();
    EXPECT_EQ(frame.CardOf(0), std::nullopt);
    clearRequests();
    frame.btnSet->click();
    EXPECT_EQ(Slice(sent(0x12), 56, 2), B({0xC8, 0x9C}));

    // Only the second pair of bits may change: 11 00 10 00 (0xC8) becomes 11 01 10 00 (0xD8), and
    // the code 3 of program 1 survives the edit beside it.
    frame.DrawGrid1Click(1, 4);
    clearRequests();
    frame.btnSet->click();
    EXPECT_EQ(Slice(sent(0x12), 56, 2), B({0xD8, 0x9C})) << "program 2 card A";
}

TEST_F(D92Test, ProgramListsAreCappedAndOnlyTheFirst128CarryCards)
{
    std::vector<Bytes> entries;
    for (int i = 0; i < 300; ++i)
        entries.push_back(TranscoderUnits::D92ProgramEntry("P" + std::to_string(i), false));
    unit.device().onPrefix(Bytes{0x47, 0x92, 0x13},
                           [entries](const Bytes&) { return TranscoderUnits::D92ListFragments(entries); });
    Bytes block = TranscoderUnits::D92ParamBlock();
    // The card codes fill bytes 56 to 87. These 32 bytes hold four programs each, 128 in all, and
    // 0x55 is 01 four times over.
    std::fill(block.begin() + 56, block.begin() + 88, std::uint8_t{0x55});  // every program card A
    unitHolds(kParamGet, block);
    frame.btnGet->click();
    EXPECT_EQ(frame.ProgramCount(), 256);
    EXPECT_EQ(frame.cbav_seq->count(), 256);
    EXPECT_EQ(frame.CardOf(127), 1);
    EXPECT_EQ(frame.CardOf(128), std::nullopt) << "the 129th program has no code";
    // Row 200 is on the shown list but has no bits in the block, so the click must not spill into
    // the bytes behind the card codes or alter a code inside them.
    frame.DrawGrid1Click(200, 5);
    clearRequests();
    frame.btnSet->click();
    EXPECT_EQ(Slice(sent(0x12), 56, 32), Bytes(32, 0x55)) << "programs past 128 are not sent";
}

TEST_F(D92Test, SearchRunsToItsTotalAndShowsTheCount)
{
    frame.searchPauseMs = 0;
    frame.searchPollTimeoutMs = kAnsweredWaitMs;
    frame.searchTotalPauseMs = 0;
    DialogScript dialogs;
    frame.btnsearch->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Total: 12 Program"});
    const std::vector<int> sentCommands = commands();
    EXPECT_EQ(std::count(sentCommands.begin(), sentCommands.end(), 0x17), 3) << "states 1, 2, then 3 ends it";
    EXPECT_EQ(std::count(sentCommands.begin(), sentCommands.end(), 0x11), 1) << "no Get after";
    EXPECT_EQ(sent(0x12)[TfmD92::kSearchCounter], 4);
    EXPECT_EQ(frame.edtprg_cnt->text(), "12");
    // The gauge shows 75 here and not the 80 that a Get shows, so the value comes from the
    // search's status replies.
    EXPECT_EQ(frame.ggeSignalStrenth->value(), 75);
    EXPECT_TRUE(frame.btnsearch->isEnabled());
    EXPECT_TRUE(frame.shpLine->isHidden());
}

TEST_F(D92Test, ASearchThatWasNotSentDoesNotPoll)
{
    frame.searchPauseMs = 0;
    frame.searchPollTimeoutMs = kAnsweredWaitMs;
    // The counter sits in the parameter block, yet a failed stream read alone has to stop the
    // search, because the two blocks are written back together.
    readFails(kStreamGet);
    frame.btnsearch->click();
    const std::vector<int> sentCommands = commands();
    EXPECT_EQ(std::count(sentCommands.begin(), sentCommands.end(), 0x17), 0) << "it would report an old search";
    EXPECT_EQ(std::count(sentCommands.begin(), sentCommands.end(), 0x12), 0);
}

TEST_F(D92Test, AValueTheListsDoNotOfferShowsUnknownAndGoesBackAsTheUnitGaveIt)
{
    for (const OfferedValueCase& c : kValuesNoItemOffers) {
        SCOPED_TRACE(c.Trace());
        Bytes read = TranscoderUnits::D92ParamBlock();
        const Bytes odd = c.Into(read);
        // The odd value arrives by one of two routes. Normally the Get itself reads it; for a
        // fromPoll case the Get reads the ordinary block, and a later status read brings the odd
        // one. Both have to show as unknown, and neither may change what Set sends beyond what
        // SentBack allows.
        unitHolds(kParamGet, c.fromPoll ? read : odd);
        frame.btnGet->click();
        if (c.fromPoll) {
            unitHolds(kParamGet, odd);
            frame.RefreshStatus();
        }
        c.ExpectShownUnknown(frame);

        clearRequests();
        frame.btnSet->click();
        EXPECT_EQ(sent(0x12), c.SentBack(read));
        unitHolds(kParamGet, read);
    }
}
