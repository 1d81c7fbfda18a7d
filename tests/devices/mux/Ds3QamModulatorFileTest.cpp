/*
 * Checks what a DS3 QAM modulator frame sends for its NIT, its PID pass lists and its
 * configuration file, and what it leaves on disk. The tests press the page's buttons or call the
 * frame, then compare the requests the emulated unit recorded, clearing that record first where
 * earlier traffic would get in the way. The file tests save a file from one unit and then load it
 * into a second one, lose an echo during the load, or damage its bytes. The last test uses no
 * frame and takes a file image through building and parsing in memory.
 */
#include "Ds3Fixture.h"
#include "core/Ds3ModulatorFile.h"
#include "devices/mux/TfrmDs3QamMulPidPass.h"
#include "editors/TfmNIT.h"
#include "editors/TransparentTransmitList.h"
#include "platform/CatalogText.h"
#include "support/OneAnswerFault.h"
#include "support/qt/DialogScript.h"
#include "widgets/ItemData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <array>
#include <chrono>

using namespace vek;
using namespace vek::test;

namespace {

QStringList Ds3RowTexts(const QTreeWidget* list, int row)
{
    QStringList texts;
    for (int c = 0; c < list->columnCount(); ++c)
        texts << list->topLevelItem(row)->text(c);
    return texts;
}

// A file that cannot be opened gives the same empty result as an empty one, so callers compare
// against bytes they expect to find.
Bytes Ds3ReadBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = file.readAll();
    return Bytes(all.begin(), all.end());
}

// A failed ASSERT leaves only this helper, which is why it returns void; the calling test carries
// on after it.
void Ds3WriteBytes(const QString& path, const Bytes& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
}

// The tables start at byte 24, behind eight bytes of magic and zeros and the 16-byte QAM block.
constexpr std::size_t kDs3TablesAt = 8 + 16;
// Two whole ProgramTable images come next, whatever their program counts, and then one PID pass
// section for each input, a four-byte length followed by its rows.
constexpr std::size_t kDs3SectionsAt = kDs3TablesAt + 2 * sizeof(ProgramTable);

}  // namespace

// --- NIT ----------------------------------------------------------------------------------

TEST_F(Ds3FrameTest, NitGoesOutInFragmentsBehindItsHeader)
{
    // The counter is reset here and again before the local build below, so that both tables carry
    // the same version and can be compared byte for byte.
    TfmNIT::ResetVersionCounter();
    frame.fmNIT1->edtNetworkName->setText("DTV");
    new QTreeWidgetItem(frame.fmNIT1->lvCable, QStringList{"1", "2", "474", "6.875", "64 QAM"});
    frame.fmNIT1->cbReplaceNitTable->click();
    frame.fmNIT1->btnSend->click();
    ASSERT_TRUE(unit.device().waitForRequestsWith(B({0x47, 0x58, 0x0C}), 1, std::chrono::seconds(5)));

    TfmNIT::ResetVersionCounter();
    std::array<std::uint8_t, TfmNIT::kPacketRoom> packets{};
    const int length = frame.fmNIT1->BuildNitPackets(packets);
    ASSERT_GT(length, 0);
    // Six header bytes go ahead of the packets, and only the length bytes that were built are
    // sent, not the whole buffer.
    Bytes expected = B({0x47, 0x58, 0x0C, 0x01, 0x01, 0x01});
    expected.insert(expected.end(), packets.begin(), packets.begin() + length);
    // Matching on 0x47 alone takes in requests of other kinds too, so this also shows that the
    // button sent nothing else.
    EXPECT_EQ(requests(B({0x47})), std::vector<Bytes>{expected});
}

// --- PID pass ----------------------------------------------------------------------------

TEST_F(Ds3FrameTest, PidPassGetShowsTheInputsByName)
{
    auto* pass = frame.fmTransparentTransmit1;
    // This row exists only in the list. It has to be gone after the get, which replaces the rows
    // instead of adding to them.
    pass->AddItem(TTransparentTransmitEntry{2, 0, 0, 0x20, 0x2000});
    EXPECT_EQ(Ds3RowTexts(pass->lvTransparentTransmit, 0), (QStringList{"DS3", "0x0020", "0x2000"}));
    pass->btnGetTransparentTransmitTable->click();
    ASSERT_EQ(pass->lvTransparentTransmit->topLevelItemCount(), 1) << "the list starts over";
    EXPECT_EQ(Ds3RowTexts(pass->lvTransparentTransmit, 0), (QStringList{"ASI", "0x1FFF", "0x0100"}));
    EXPECT_EQ(requests(B({0x47, 0x58, 0x13})),
              (std::vector<Bytes>{B({0x47, 0x58, 0x13, 0x01}), B({0x47, 0x58, 0x13, 0x02})}));
}

TEST_F(Ds3FrameTest, PidPassSetSendsBothInputsAndRefusesOtherChannels)
{
    auto* pass = frame.fmTransparentTransmit1;
    pass->btnGetTransparentTransmitTable->click();
    pass->btnClearClick();
    unit.device().clearReceived();
    pass->btnSetTransparentTransmitTable->click();
    // The fifth byte is the number of rows. An empty list still goes out to both inputs with a
    // count of 0, which empties the lists in the unit.
    EXPECT_EQ(requests(B({0x47, 0x58, 0x12})),
              (std::vector<Bytes>{B({0x47, 0x58, 0x12, 0x01, 0x00}), B({0x47, 0x58, 0x12, 0x02, 0x00})}));

    // A row of channel 3 would be lost: nothing goes out.
    pass->btnGetTransparentTransmitTable->click();
    // The empty lists were just written to the unit, so the get above brought no rows back and
    // this one stands alone; hence the count of 1 further down.
    pass->AddItem(TTransparentTransmitEntry{3, 0, 0, 0x30, 0x31});
    unit.device().clearReceived();
    DialogScript dialogs;
    pass->btnSetTransparentTransmitTable->click();
    EXPECT_EQ(dialogs.messages().size(), 1u);
    EXPECT_TRUE(requests(B({0x47, 0x58, 0x12})).empty());
    EXPECT_EQ(pass->lvTransparentTransmit->topLevelItemCount(), 1) << "nothing dropped";

    // Sixty-five rows for one input are refused the same way.
    pass->btnClearClick();
    // An input takes 64 rows at most, so this is one too many. The PIDs run from 0 to 64, which
    // keeps the rows distinct.
    for (int i = 0; i < 65; ++i)
        pass->AddItem(TTransparentTransmitEntry{2, 0, 0, std::uint16_t(i), std::uint16_t(i)});
    pass->btnSetTransparentTransmitTable->click();
    EXPECT_EQ(dialogs.messages().size(), 2u);
    EXPECT_TRUE(requests(B({0x47, 0x58, 0x12})).empty());
}

TEST_F(Ds3FrameTest, PidPassDialogConvertsBothPidsBeforeStoring)
{
    // Index 0 of the channel box stands for channel 1 and index 1 for channel 2; -1 means nothing
    // is picked. PIDs are typed in hexadecimal, blanks around them are ignored and an empty edit
    // counts as 0.
    const struct {
        std::uint8_t channel;
        const char* shownChannel;
        int chooseIndex;
        const char* oldPid;
        const char* newPid;
        bool stored;
        TTransparentTransmitEntry after;
    } cases[] = {
        {3, "", 1, "0100", "2000", true, {2, 0, 0, 0x0100, 0x2000}},      // a channel the list lacks shows unknown
        {3, "", -1, "0100", "0200", true, {3, 0, 0, 0x0100, 0x0200}},     // and, unpicked, stays
        {2, "DS3", 0, "1FFF", " 12 ", true, {1, 0, 0, 0x1FFF, 0x0012}},
        {1, "ASI", 1, "0100", "XYZ", false, {1, 0, 0, 0x0005, 0x0006}},   // bad text: nothing changes
        {1, "ASI", 1, "", "", true, {2, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        // The starting PIDs 5 and 6 are typed in none of the cases, so a value that was not stored
        // can be told from one that was.
        TTransparentTransmitEntry entry{c.channel, 0, 0, 0x0005, 0x0006};
        DialogScript dialogs;
        dialogs.answerModal([&](QDialog& d) {
            // The cast is to a reference, so any other dialog opening here throws std::bad_cast
            // instead of being filled in by mistake.
            auto& dialog = dynamic_cast<TfrmDs3QamMulPidPass&>(d);
            EXPECT_EQ(dialog.cbInputCh->currentText(), c.shownChannel) << c.newPid;
            EXPECT_EQ(dialog.edtOldPid->text(), "0005");
            dialog.cbInputCh->setCurrentIndex(c.chooseIndex);
            dialog.edtOldPid->setText(c.oldPid);
            dialog.edtNewPid->setText(c.newPid);
            return int(QDialog::Accepted);
        });
        EXPECT_EQ(frame.EditPidPassEntry(entry), c.stored) << c.newPid;
        // With XYZ as the new PID, the channel and the valid old PID 0100 are thrown away too: the
        // entry keeps 1, 5 and 6.
        EXPECT_EQ(int(entry.inputChannel), int(c.after.inputChannel)) << c.newPid;
        EXPECT_EQ(int(entry.oldPid), int(c.after.oldPid)) << c.newPid;
        EXPECT_EQ(int(entry.newPid), int(c.after.newPid)) << c.newPid;
    }
}

// --- configuration file ------------------------------------------------------------------------

TEST_F(Ds3FrameTest, AFileSavedFromOneUnitLoadsIntoAnother)
{
    // Program 1 of the ASI input goes to its output as well.
    refreshInput(2);
    select(frame.Programs().tvInputProgram, 2, 1);
    frame.Programs().btnSelectPrg->click();
    frame.btnGetInput->click();

    QTemporaryDir dir;
    const QString path = dir.filePath("ds3.cfg");
    ASSERT_EQ(frame.SaveConfigFile(path), ConfigFileResult::Done);
    const Bytes saved = Ds3ReadBytes(path);
    // The last 12 bytes are the two sections: a length of 4 with one row for the ASI input, then a
    // length of 0 for the DS3 input.
    ASSERT_EQ(saved.size(), kDs3SectionsAt + 4 + 4 + 4);
    EXPECT_EQ(Bytes(saved.begin(), saved.begin() + 8), B({'M', 'O', 'D', 'X', 0, 0, 0, 0}));
    EXPECT_EQ(Bytes(saved.begin() + 8, saved.begin() + 24), Ds3QamBlock());
    EXPECT_EQ(Bytes(saved.begin() + long(kDs3SectionsAt), saved.end()),
              B({4, 0, 0, 0, 0x1F, 0xFF, 0x01, 0x00, 0, 0, 0, 0}));

    HeadEndUnit other{Ds3QamModulatorUnit(), "127.0.0.4"};
    selection.selectUnit(23, other.ip(), other.port());
    frame.SetAddress(other.ip(), other.port());
    // Switching the page off and on makes it read the second unit. That traffic is cleared, so the
    // list below holds the load alone.
    frame.SetActive(false);
    frame.SetActive(true);
    other.device().clearReceived();
    ASSERT_EQ(frame.LoadConfigFile(path), ConfigFileResult::Done);

    std::vector<Bytes> heads;
    for (const auto& r : other.device().received())
        heads.emplace_back(r.bytes.begin(), r.bytes.begin() + long(std::min<std::size_t>(5, r.bytes.size())));
    const std::vector<Bytes> expected = {
        B({0x47, 0x58, 0x04, 0x28, 0xB9}),       // the block
        B({0x47, 0x58, 0x07, 0x01, 0x00}),       B({0x47, 0x58, 0x07, 0x02, 0x00}),
        B({0x47, 0x58, 0x02, 0x02, 0x00}),       // the selection the file's tables carry
        B({0x47, 0x58, 0x09, 0x01, 0x01}),       B({0x47, 0x58, 0x09, 0x02, 0x01}),
        // every record of both output tables, routed or not
        B({0x47, 0x58, 0x08, 0x01}),             B({0x47, 0x58, 0x08, 0x01}),  B({0x47, 0x58, 0x08, 0x01}),
        B({0x47, 0x58, 0x08, 0x02}),             B({0x47, 0x58, 0x08, 0x02}),
        B({0x47, 0x58, 0x09, 0x01, 0x00}),       B({0x47, 0x58, 0x09, 0x02, 0x00}),
        B({0x47, 0x58, 0x12, 0x01, 0x01}),       B({0x47, 0x58, 0x12, 0x02, 0x00}),
        B({0x47, 0x58, 0x13, 0x01}),             B({0x47, 0x58, 0x13, 0x02}),
    };
    // The loop below indexes expected by the position in heads, so a different number of requests
    // has to end the test here.
    ASSERT_EQ(heads.size(), expected.size());
    for (std::size_t i = 0; i < heads.size(); ++i)
        EXPECT_EQ(Bytes(heads[i].begin(), heads[i].begin() + long(std::min(heads[i].size(), expected[i].size()))),
                  expected[i])
            << i;
    // Request 3 is the selection write. This local hides the fixture's selection double for the
    // rest of the test.
    const Bytes selection = other.device().received()[3].bytes;
    ASSERT_EQ(selection.size(), 265u);
    EXPECT_EQ(selection[9], 1);
    // Behind nine header bytes lie two rows of 128 flags, one row per input. Program 1 of input 2
    // is therefore at 9 + 128 + 1 = 138.
    EXPECT_EQ(selection[9 + 128 + 1], 1);
    EXPECT_EQ(selection[9 + 128], 0);
    // Image 4 marks a program that is selected and image 6 one that is not.
    EXPECT_EQ(NodeImage(frame.Programs().tvInputProgram->topLevelItem(0)->child(1)->child(1)), 4);
    EXPECT_EQ(NodeImage(frame.Programs().tvInputProgram->topLevelItem(0)->child(1)->child(0)), 6);
    EXPECT_EQ(frame.edtFreq->text(), "474");
}

// A load is a sequence of writes: a program the unit did not echo stops it
// there, so the unit is not handed the rest of the file's programs and its
// PID pass lists around a hole, and the step not taken is named.
TEST_F(Ds3FrameTest, ALoadStopsAtTheFirstProgramTheUnitDidNotEchoAndNamesIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ds3.cfg");
    ASSERT_EQ(frame.SaveConfigFile(path), ConfigFileResult::Done);
    struct Case {
        const char* what;
        bool lost;
        ConfigFileResult result;
        std::size_t programWrites;
        std::size_t pidPassWrites;
    };
    // A full load writes five programs, three for output 1 and two for output 2, and then two PID
    // pass lists.
    const Case cases[] = {
        {"every write echoed", false, ConfigFileResult::Done, 5, 2},
        {"the first program's echo lost", true, ConfigFileResult::DeviceFailed, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetTransMuxTimeout(500);
        // The good case repeats the answer instead of losing it, so the judge acts in both cases
        // and a doubled echo must not disturb the load.
        OneAnswerFault judge(B({0x47, 0x58, 0x08}), 1, c.lost ? AnswerFault::Lost : AnswerFault::Repeated);
        unit.SetJudge(&judge);
        unit.device().clearReceived();
        DialogScript dialogs;
        EXPECT_EQ(frame.LoadConfigFile(path), c.result);
        // The judge lives only for this round of the loop, so the unit has to let go of it before
        // the round ends.
        unit.SetJudge(nullptr);
        SetTransMuxTimeout(3000);
        EXPECT_TRUE(judge.Met());
        EXPECT_EQ(requests(B({0x47, 0x58, 0x08})).size(), c.programWrites) << "programs written past one not taken";
        EXPECT_EQ(requests(B({0x47, 0x58, 0x12})).size(), c.pidPassWrites) << "PID pass lists written past it";
        if (c.lost) {
            EXPECT_EQ(dialogs.messageTexts(),
                      QStringList{CatalogFormat(MsgId::FmtUnitDidNotAnswer, CatalogFormat(MsgId::FmtReplayProgramStep, 1, 1))})
                << "the step not taken goes unnamed";
        }
    }
}

TEST_F(Ds3FrameTest, DamagedFilesAreRefusedBeforeAnyRequest)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ds3.cfg");
    ASSERT_EQ(frame.SaveConfigFile(path), ConfigFileResult::Done);
    const Bytes good = Ds3ReadBytes(path);

    // Works on a copy and writes the value low byte first: 260 goes in as 04 01 00 00.
    const auto u32At = [](Bytes b, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
        return b;
    };
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"another letter in the magic", [&] { Bytes b = good; b[3] = 'Y'; return b; }()},
        {"lower-case magic", [&] { Bytes b = good; b[0] = 'm'; return b; }()},
        {"cut in the tables", Bytes(good.begin(), good.begin() + 1000)},
        {"cut in a section", Bytes(good.begin(), good.end() - 6)},
        {"one byte more", [&] { Bytes b = good; b.push_back(0); return b; }()},
        {"129 programs", u32At(good, kDs3TablesAt, 129)},
        {"a section of 6 bytes", [&] { Bytes b = u32At(good, kDs3SectionsAt, 6); b.insert(b.begin() + long(kDs3SectionsAt) + 8, {0, 0}); return b; }()},
        {"a section of 65 items", [&] {
             Bytes b = u32At(good, kDs3SectionsAt, 260);
             b.insert(b.begin() + long(kDs3SectionsAt) + 8, 256, 0);
             return b;
         }()},
    };
    for (const auto& c : cases) {
        Ds3WriteBytes(path, c.bytes);
        unit.device().clearReceived();
        EXPECT_EQ(frame.LoadConfigFile(path), ConfigFileResult::FileError) << c.what;
        EXPECT_TRUE(unit.device().received().empty()) << c.what;
    }
    EXPECT_EQ(frame.LoadConfigFile(dir.filePath("missing.cfg")), ConfigFileResult::FileError);
}

TEST_F(Ds3FrameTest, ASaveWithoutTheOutputListsWritesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ds3.cfg");
    Ds3WriteBytes(path, B({1, 2, 3}));
    // Output 1 still answers and only the second list is lost, so the save has to hold both before
    // it opens the file for writing.
    unit.device().silentTo(B({0x47, 0x58, 0x09, 0x02}));
    SetTransMuxTimeout(200);
    DialogScript dialogs;
    EXPECT_EQ(frame.SaveConfigFile(path), ConfigFileResult::DeviceFailed);
    EXPECT_FALSE(dialogs.messages().empty());
    EXPECT_EQ(Ds3ReadBytes(path), B({1, 2, 3})) << "the old file stays";
    SetTransMuxTimeout(3000);
}

TEST_F(Ds3FrameTest, ASaveOfAUnitNotReadWritesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ds3.cfg");
    HeadEndUnit other(Ds3QamModulatorUnit());
    struct Case {
        const char* what;
        std::function<void(TfmDs3QamModulator&)> before;
    };
    // This page is never activated, so its content is ensured by hand and the block is read
    // through the button. The ASSERT ends only the lambda.
    const auto read = [](TfmDs3QamModulator& page) {
        page.EnsureContent();
        page.btnGetInput->click();
        ASSERT_TRUE(page.QamBlock().HasLastRead());
    };
    // A read counts only while both the page's address and the tree's selection still name the
    // unit it came from. The cases change the two in either order, and then the selection alone.
    const std::vector<Case> cases = {
        {"never read", [](TfmDs3QamModulator&) {}},
        {"read, then another unit handed in before the tree selects it",
         [&](TfmDs3QamModulator& page) {
             read(page);
             page.SetAddress(other.ip(), other.port());
             selection.selectUnit(23, other.ip(), other.port());
         }},
        {"read, then another unit selected and handed in",
         [&](TfmDs3QamModulator& page) {
             read(page);
             selection.selectUnit(23, other.ip(), other.port());
             page.SetAddress(other.ip(), other.port());
         }},
        {"read, then the tree selects another unit",
         [&](TfmDs3QamModulator& page) {
             read(page);
             selection.selectUnit(23, other.ip(), other.port());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before may have left the other unit selected, and a new page is made so that no
        // earlier read is carried over.
        selection.selectUnit(23, unit.ip(), unit.port());
        TfmDs3QamModulator page(nullptr);
        page.SetAddress(unit.ip(), unit.port());
        page.LoadCaptions();
        page.SetParameterTimeout(3000);
        page.Programs().SetRebuildTimeout(3000);
        c.before(page);
        Ds3WriteBytes(path, B({1, 2, 3}));
        other.device().clearReceived();
        unit.device().clearReceived();
        EXPECT_EQ(page.SaveConfigFile(path), ConfigFileResult::NotRead);
        EXPECT_EQ(Ds3ReadBytes(path), B({1, 2, 3}));
        EXPECT_TRUE(other.device().received().empty());
    }
}

TEST(Ds3ModulatorFile, ReadsWhatItWrites)
{
    Ds3ModulatorFile file;
    file.qamBlock[0] = 0x28;
    // The sizes sit on their limits: 128 programs with the last slot, 127, in use, and 256 bytes
    // of PID pass, which is 64 rows of four bytes.
    file.outputs[1].programCount = 128;
    file.outputs[1].programs[127].outputSelection = 1;
    file.pidPass[0] = Bytes(256, 0x11);
    const Bytes bytes = BuildDs3ModulatorFile(file);
    // The second PID pass section is empty, so the image is one full section of 256 bytes short of
    // the largest file.
    EXPECT_EQ(bytes.size(), kDs3FileMaxSize - 256);
    const auto read = ParseDs3ModulatorFile(bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->qamBlock, file.qamBlock);
    EXPECT_EQ(read->outputs[1].programs[127].outputSelection, 1);
    EXPECT_EQ(read->pidPass[0], file.pidPass[0]);
    EXPECT_TRUE(read->pidPass[1].empty());
}
