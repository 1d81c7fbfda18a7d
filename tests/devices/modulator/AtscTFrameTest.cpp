/*
 * Drives the ATSC-T modulator frame through its buttons, edits and config-file calls against an
 * emulated unit. The fixture gives the frame that unit's address, and the tests compare what the
 * page shows with the blocks the unit received or now holds. A Get has to be answered before a
 * save is allowed, while a Set or an accepted load sends a whole block. A refused save must leave
 * the file on disk alone, and a refused load must send nothing.
 */
#include "devices/modulator/TfmAtsc_t_modulatorFrame.h"

#include "core/AtomicFile.h"
#include "support/HeadEndEmulator.h"
#include "support/SelectionDouble.h"
#include "support/qt/DialogScript.h"
#include "support/emulator/TerrestrialModulatorUnits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vek;
using namespace vek::test;

namespace {

// The Get request; a Set shares its first two bytes and has 0x02 as the third.
const Bytes kAtscGet{0x47, 0x63, 0x01};

// A frame told the address of an emulated ATSC-T unit that the tree selects.
class AtscTFrameTest : public ::testing::Test {
protected:
    AtscTFrameTest()
    {
        selection.selectUnit(TfmAtsc_t_modulatorFrame::kTreeKind, unit.ip(), unit.port());
        frame.LoadCaptions();
        frame.SetAddress(unit.ip(), unit.port());
    }
    // Picks the Set requests out of all the traffic and strips their three header bytes, so that a
    // result compares directly with a block.
    std::vector<Bytes> sets()
    {
        std::vector<Bytes> out;
        for (const auto& r : unit.device().received())
            if (r.bytes.size() >= 3 && r.bytes[0] == 0x47 && r.bytes[1] == 0x63 && r.bytes[2] == 0x02)
                out.emplace_back(r.bytes.begin() + 3, r.bytes.end());
        return out;
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Returns void because ASSERT_TRUE needs it; a failed write is recorded as a fatal failure but
    // leaves only this helper, not the calling test.
    void writeFile(const char* name, const Bytes& bytes) const
    {
        ASSERT_TRUE(WriteFileReplacing(path(name).toStdString(), bytes.data(), bytes.size()));
    }

    // Members are destroyed in reverse order, so the frame goes before the unit and the selection
    // it was set up with.
    HeadEndUnit unit{TerrestrialModulatorUnits::AtscT()};
    SelectionDouble selection;
    TfmAtsc_t_modulatorFrame frame{nullptr};
    QTemporaryDir dir;
};

// Puts the first four characters of magic in front of the block; magic must have at least four,
// and its terminator is not written.
Bytes AtscFile(const char* magic, const Bytes& block)
{
    Bytes file(magic, magic + 4);
    file.insert(file.end(), block.begin(), block.end());
    return file;
}

}  // namespace

TEST_F(AtscTFrameTest, GetShowsFixedDecimalsAndSetSendsTheBlockBack)
{
    frame.btnGet->click();
    EXPECT_EQ(frame.cbTS_Input_Port->currentText(), "ASI");
    EXPECT_EQ(frame.cbEXT_CLK->currentText(), "External");
    EXPECT_EQ(frame.edtRF_Frequency->text(), "500.059024");
    EXPECT_EQ(frame.edtRF_ATT->text(), "3.5");
    EXPECT_FALSE(frame.chkRF_Spec_Inv->isChecked());
    EXPECT_TRUE(frame.chkRF_Modulation->isChecked());

    frame.cbTS_Input_Port->setCurrentIndex(-1);  // nothing chosen goes out as 255
    frame.btnSet->click();
    ASSERT_EQ(sets().size(), 1u);
    // Apart from byte 0 the block must come back byte for byte, so a field that lost precision on
    // the page would fail here.
    Bytes expected = TerrestrialModulatorUnits::AtscBlock();
    expected[0] = 255;
    EXPECT_EQ(sets()[0], expected);
}

TEST_F(AtscTFrameTest, EditsAreClampedOnLeaving)
{
    struct Case {
        QLineEdit* edit;
        void (TfmAtsc_t_modulatorFrame::*exit)();
        const char* typed;
        const char* kept;
    };
    const Case cases[] = {
        {frame.edtRF_Frequency, &TfmAtsc_t_modulatorFrame::edtRF_FrequencyExit, "57", "110"},
        {frame.edtRF_Frequency, &TfmAtsc_t_modulatorFrame::edtRF_FrequencyExit, "900", "870"},
        {frame.edtRF_ATT, &TfmAtsc_t_modulatorFrame::edtRF_ATTExit, "17", "16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // setText does not move the focus, so the exit handler is called by hand; 57 is then
        // raised to 110 and 900 lowered to 870.
        c.edit->setText(c.typed);
        (frame.*c.exit)();
        EXPECT_EQ(c.edit->text(), c.kept);
    }
}

TEST_F(AtscTFrameTest, ASavedFileLoadsIntoAFreshPageAndIsSentAtOnce)
{
    ASSERT_TRUE(dir.isValid());
    frame.btnGet->click();
    ASSERT_EQ(frame.SaveConfigFile(path("atsc.dat")), ConfigFileResult::Done);

    // Moves the unit away from the saved state, so that the match at the end can come only from
    // the load.
    frame.edtRF_ATT->setText("10.0");
    frame.btnSet->click();
    ASSERT_NE(unit.BlockOf(kAtscGet), TerrestrialModulatorUnits::AtscBlock());

    TfmAtsc_t_modulatorFrame fresh(nullptr);
    fresh.LoadCaptions();
    fresh.SetAddress(unit.ip(), unit.port());
    EXPECT_EQ(fresh.LoadConfigFile(path("atsc.dat")), ConfigFileResult::Done);
    EXPECT_EQ(unit.BlockOf(kAtscGet), TerrestrialModulatorUnits::AtscBlock());
    EXPECT_EQ(fresh.edtRF_Frequency->text(), "500.059024");
}

TEST_F(AtscTFrameTest, ASaveOfAUnitNotReadWritesNothing)
{
    DialogScript dialogs;  // the unanswered Get is told
    HeadEndUnit other{TerrestrialModulatorUnits::AtscT()};
    struct Case {
        const char* what;
        std::function<void(TfmAtsc_t_modulatorFrame&)> before;
    };
    const std::vector<Case> cases = {
        {"never read", [](TfmAtsc_t_modulatorFrame&) {}},
        {"its Get unanswered",
         [&](TfmAtsc_t_modulatorFrame& page) {
             unit.device().silentTo(kAtscGet, 1);
             page.btnGet->click();
         }},
        {"read, then another unit selected",
         [&](TfmAtsc_t_modulatorFrame& page) {
             page.btnGet->click();
             page.SetAddress(other.ip(), other.port());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new page for each case, so that a read done in one does not count for the next.
        TfmAtsc_t_modulatorFrame page(nullptr);
        page.LoadCaptions();
        page.SetAddress(unit.ip(), unit.port());
        c.before(page);
        // With known content already there, a file that was overwritten or merely emptied would
        // show.
        writeFile("atsc.dat", {1, 2, 3});
        EXPECT_EQ(page.SaveConfigFile(path("atsc.dat")), ConfigFileResult::NotRead);
        std::vector<std::uint8_t> kept;
        ASSERT_TRUE(ReadWholeFile(path("atsc.dat").toStdString(), 100, kept));
        EXPECT_EQ(kept, Bytes({1, 2, 3}));
    }
}

TEST_F(AtscTFrameTest, AForeignFileChangesNothingAndSendsNothing)
{
    ASSERT_TRUE(dir.isValid());
    const Bytes other{1, 2, 0x10, 0x7B, 0x44, 0x1C, 99, 1, 0};
    struct Case {
        const char* name;
        Bytes file;
    };
    // The nine block bytes make 13 with the magic; the short case keeps the first 8 and the longer
    // one has 14.
    const Bytes whole = AtscFile("ENC5", other);
    Bytes longer = whole;
    longer.push_back(0);
    const Case cases[] = {
        {"other-magic", AtscFile("ENC4", other)},
        {"short", Bytes(whole.begin(), whole.begin() + 8)},
        {"longer", longer},
    };
    // Gives the page values to lose: a refused load that still touched the attenuation would no
    // longer show 3.5.
    frame.btnGet->click();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(c.name, c.file);
        EXPECT_EQ(frame.LoadConfigFile(path(c.name)), ConfigFileResult::FileError);
        EXPECT_EQ(frame.edtRF_ATT->text(), "3.5");
        EXPECT_TRUE(sets().empty());
    }
    EXPECT_EQ(frame.LoadConfigFile(path("missing")), ConfigFileResult::FileError);
}
