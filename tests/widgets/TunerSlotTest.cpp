/*
 * Drives a TunerSlot the way a dialog would: show a record for a tuner type, change the widgets,
 * then read them back into a record. The type selects the visible panel and the fields a read may
 * write; other fields must keep what the record already held. The tests also cover numbers out of
 * range, blanking the slot for another unit, and two kind tables that treat unknown codes
 * differently. Each test runs once for each of the two panel copies.
 */
#include "widgets/TunerSlot.h"

#include "widgets/TunerKindTable.h"

#include "platform/Convert.h"

#include <QComboBox>
#include <QGroupBox>
#include <QProgressBar>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

using namespace vek;

namespace {

// Both copies share show and read; each case runs on both.
class TunerSlotTest : public ::testing::TestWithParam<TunerPanelCopy> {
protected:
    TunerSlotTest() : slot(TunerSlot::Create(&sheet, GetParam())) {}

    // Tells which panel is showing: '-' for none, '?' for more than one. It asks isHidden rather
    // than isVisible because the sheet is never shown, so isVisible would be false for its
    // children whatever the slot did.
    char shown() const
    {
        const std::pair<QWidget*, char> kinds[] = {{slot.dvbc, 'C'}, {slot.dvbs, 'S'}, {slot.dvbt, 'T'}, {slot.asi, 'A'}};
        char out = '-';
        for (const auto& [panel, mark] : kinds)
            if (!panel->isHidden())
                out = out == '-' ? mark : '?';
        return out;
    }

    // Must stay ahead of slot: members are built in this order and Create is handed the sheet's
    // address. They are destroyed in reverse, so the slot goes first.
    QWidget sheet;
    TunerSlot slot;
};

// A record whose numbers differ from one another and from what the tests type, so a field that was
// wrongly written, or filled from another field, shows up.
TunerRecord Marked()
{
    TunerRecord r;
    r.frequency = 11111;
    r.lnbFrequency = 22222;
    r.symbolRate = 33333;
    r.selector12 = 1;
    r.selector13 = 1;
    // No panel has a widget for these bytes, so a read must leave them alone.
    r.spare = {0xE1, 0xE2};
    return r;
}

}  // namespace

TEST_P(TunerSlotTest, EachTypeShowsItsPanelAndReadsOnlyItsFields)
{
    EXPECT_EQ(shown(), 'C') << "DVB-C until the type is known";
    struct Case {
        int type;
        char panel;
        const char* dvbcFreq;
        const char* dvbtFreq;
        TunerRecord expected;
    };
    const TunerRecord marked = Marked();
    // Copies the marked record and replaces the five fields a read can change; the spare bytes
    // stay as marked.
    auto with = [&](std::uint32_t freq, std::uint32_t lnb, std::uint32_t rate, std::uint8_t b12, std::uint8_t b13) {
        TunerRecord r = marked;
        r.frequency = freq;
        r.lnbFrequency = lnb;
        r.symbolRate = rate;
        r.selector12 = b12;
        r.selector13 = b13;
        return r;
    };
    // Scaling differs by type: DVB-C multiplies by 100 (474.25 becomes 47425), DVB-T by 1000
    // (474.5 becomes 474500), and DVB-S takes its numbers as typed.
    const Case cases[] = {
        // DVB-C: 474.25 reads exactly; no constellation selected writes 255; 4 and 13 stay.
        {2, 'C', "474.25", "1", with(47425, 22222, 6875, 255, 1)},
        {3, 'S', "1", "1", with(11750, 10600, 27500, 0, 1)},
        {4, 'S', "1", "1", with(11750, 10600, 27500, 0, 1)},
        // DVB-T: 474.5 reads as kHz; the hidden mode travels in byte 13.
        {5, 'T', "1", "474.5", with(474500, 22222, 33333, 2, 0)},
        {0, 'A', "1", "1", marked},
        {1, '-', "1", "1", marked},  // IP: no panel, record as it was
        {9, '-', "1", "1", marked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Showing comes first, since it fills the widgets from the record and would overwrite the
        // values typed below.
        ShowOutputParams(c.type, slot, marked);
        EXPECT_EQ(shown(), c.panel);
        // The panels are filled in for each type, not just the visible one, so a read that took a
        // value from a hidden panel would show in the comparison.
        slot.dvbc->edtdvbcFreq->setText(c.dvbcFreq);
        slot.dvbc->edtdvbcSymbolRate->setText("6875");
        slot.dvbc->cbdvbcConstellation->setCurrentIndex(-1);
        slot.dvbs->edtdvbsSatFreq->setText("11750");
        slot.dvbs->edtdvbsLNBFreq->setText("10600");
        slot.dvbs->edtdvbsSymbolRate->setText("27500");
        slot.dvbs->cbdvbsVolLNB->setCurrentIndex(0);
        slot.dvbt->edtdvbtFreq->setText(c.dvbtFreq);
        slot.dvbt->cbdvbtBandwidth->setCurrentIndex(2);
        slot.dvbt->cbdvbtTransMode->setCurrentIndex(0);
        // The read starts from the marked record, so a field it does not touch compares equal to
        // the mark.
        TunerRecord read = marked;
        ReadOutputParams(c.type, slot, read);
        EXPECT_EQ(read.frequency, c.expected.frequency);
        EXPECT_EQ(read.lnbFrequency, c.expected.lnbFrequency);
        EXPECT_EQ(read.symbolRate, c.expected.symbolRate);
        EXPECT_EQ(read.selector12, c.expected.selector12);
        EXPECT_EQ(read.selector13, c.expected.selector13);
        EXPECT_EQ(read.spare, marked.spare);
    }
}

TEST_P(TunerSlotTest, ShowWritesAllThreeTunersAndACodeNoItemCarriesShowsNothingAndGoesBackAsRead)
{
    TunerRecord r;
    r.frequency = 47400;
    r.selector12 = 9;
    r.selector13 = 1;
    // Type 5 only decides which panel is visible; the record goes into the DVB-C and DVB-S panels
    // too. The same 47400 appears as 474, 47400 and 47.4, each in its panel's unit.
    ShowOutputParams(5, slot, r);
    EXPECT_EQ(slot.dvbc->edtdvbcFreq->text(), "474") << "no trailing zeros";
    EXPECT_EQ(slot.dvbc->cbdvbcConstellation->currentIndex(), -1);
    TunerRecord back = r;
    // The combo is at -1 because no item carries code 9, not because someone cleared it, so the
    // read gives back 9 instead of 255.
    ReadOutputParams(2, slot, back);
    EXPECT_EQ(back.selector12, 9) << "the unit's constellation, as read";
    EXPECT_EQ(slot.dvbs->edtdvbsSatFreq->text(), "47400");
    EXPECT_EQ(slot.dvbt->edtdvbtFreq->text(), "47.4");
    // The mode is set from selector13 although its combo and label are hidden, so a later read can
    // return it.
    EXPECT_EQ(slot.dvbt->cbdvbtTransMode->currentText(), "8K");
    EXPECT_TRUE(slot.dvbt->cbdvbtTransMode->isHidden());
    EXPECT_TRUE(slot.dvbt->lbldvbtTransMode->isHidden());
    // The second argument is the quality, and it must reach each set of gauges, not just the one
    // on the visible panel.
    slot.SetLevels(70, 40);
    for (TunerLevelGauges* gauges : slot.Gauges())
        EXPECT_EQ(gauges->ggeSignalQuality->value(), 40);
}

// A number its 32-bit field cannot hold once scaled is refused by the
// field's caption, never wrapped; the largest that fit still go.
TEST_P(TunerSlotTest, ANumberItsFieldCannotHoldIsRefusedNamingTheField)
{
    struct Case {
        int type;
        QLineEdit* edit;
        const QLabel* caption;
        const char* typed;
        std::optional<std::uint32_t> taken;  // nullopt: refused
        // A member pointer lets one loop check whichever field a case is about.
        std::uint32_t TunerRecord::*field;
    };
    // The limit of 4294967295 applies after scaling. For DVB-C, 42949672.95 times 100 is exactly
    // that limit, while 42949673 gives 4294967300, five too many. For DVB-T, 4294968 times 1000 is
    // 4294968000, also too large.
    const Case cases[] = {
        {2, slot.dvbc->edtdvbcFreq, slot.dvbc->lbldvbcFreq, "-474", std::nullopt, &TunerRecord::frequency},
        {2, slot.dvbc->edtdvbcFreq, slot.dvbc->lbldvbcFreq, "42949673", std::nullopt, &TunerRecord::frequency},
        {2, slot.dvbc->edtdvbcFreq, slot.dvbc->lbldvbcFreq, "42949672.95", 4294967295u, &TunerRecord::frequency},
        {2, slot.dvbc->edtdvbcSymbolRate, slot.dvbc->lbldvbcSymbolRate, "-6875", std::nullopt, &TunerRecord::symbolRate},
        {3, slot.dvbs->edtdvbsSatFreq, slot.dvbs->lbldvbsSatFreq, "-1", std::nullopt, &TunerRecord::frequency},
        {3, slot.dvbs->edtdvbsLNBFreq, slot.dvbs->lbldvbsLNBFreq, "4294967296", std::nullopt, &TunerRecord::lnbFrequency},
        {3, slot.dvbs->edtdvbsLNBFreq, slot.dvbs->lbldvbsLNBFreq, "4294967295", 4294967295u, &TunerRecord::lnbFrequency},
        {3, slot.dvbs->edtdvbsSymbolRate, slot.dvbs->lbldvbsSymbolRate, "-27500", std::nullopt, &TunerRecord::symbolRate},
        {5, slot.dvbt->edtdvbtFreq, slot.dvbt->lbldvbtFreq, "4294968", std::nullopt, &TunerRecord::frequency},
        {5, slot.dvbt->edtdvbtFreq, slot.dvbt->lbldvbtFreq, "-474", std::nullopt, &TunerRecord::frequency},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.typed);
        // Gives the other fields of the panel valid numbers, so only the text typed next can cause
        // a refusal.
        ShowOutputParams(c.type, slot, Marked());
        c.edit->setText(QString::fromLatin1(c.typed));
        TunerRecord r = Marked();
        try {
            ReadOutputParams(c.type, slot, r);
            // This also fails a case that should have been refused: a value that got through never
            // equals nullopt.
            EXPECT_EQ(std::optional<std::uint32_t>(r.*c.field), c.taken);
        } catch (const ConvertError& error) {
            EXPECT_FALSE(c.taken) << error.message().toStdString();
            EXPECT_TRUE(error.message().startsWith(c.caption->text())) << error.message().toStdString();
            EXPECT_EQ(r.*c.field, Marked().*c.field) << "the field keeps its value";
        }
    }
}

TEST_P(TunerSlotTest, ATextThatIsNoNumberStopsTheReadAfterTheFieldsBeforeIt)
{
    slot.dvbs->edtdvbsSatFreq->setText("12000");
    slot.dvbs->edtdvbsLNBFreq->setText("x");
    TunerRecord r = Marked();
    // Fields are written one by one as they are parsed, so a throw leaves the record half updated:
    // the frequency is new, the LNB frequency still old. A caller that needs all or nothing should
    // read into a copy.
    EXPECT_THROW(ReadOutputParams(3, slot, r), ConvertError);
    EXPECT_EQ(r.frequency, 12000u);
    EXPECT_EQ(r.lnbFrequency, 22222u);
}

// Blanked for another unit, each type's panel shows nothing and sends its
// fields as read; a value the operator then gives goes out.
TEST_P(TunerSlotTest, ABlankedPanelShowsNothingAndKeepsTheRecordUntilGivenAValue)
{
    ShowOutputParams(2, slot, Marked());
    // A record was shown just before, so the empty fields below are the work of ShowUnknown and
    // not of a fresh slot.
    slot.ShowUnknown();
    EXPECT_EQ(slot.dvbc->edtdvbcFreq->text(), "");
    EXPECT_EQ(slot.dvbs->edtdvbsLNBFreq->text(), "");
    EXPECT_EQ(slot.dvbt->cbdvbtBandwidth->currentIndex(), -1);
    // One type for each tuner panel; type 4 uses the DVB-S panel, as 3 does.
    for (int type : {2, 3, 5}) {
        SCOPED_TRACE(type);
        TunerRecord r = Marked();
        ReadOutputParams(type, slot, r);
        EXPECT_EQ(r.frequency, 11111u);
        EXPECT_EQ(r.lnbFrequency, 22222u);
        EXPECT_EQ(r.symbolRate, 33333u);
        EXPECT_EQ(r.selector12, 1);
        EXPECT_EQ(r.selector13, 1);
    }

    slot.dvbc->edtdvbcFreq->setText("474");
    TunerRecord r = Marked();
    // Blankness is judged per field: 474 goes out as 47400, while the untouched constellation
    // keeps the record's 1.
    ReadOutputParams(2, slot, r);
    EXPECT_EQ(r.frequency, 47400u);
    EXPECT_EQ(r.selector12, 1) << "the constellation still blank";

    // Showing a record ends the blanked state. The same index of -1 that kept the 1 above now
    // counts as a choice and writes 255.
    ShowOutputParams(2, slot, Marked());
    slot.dvbc->cbdvbcConstellation->setCurrentIndex(-1);
    ReadOutputParams(2, slot, r);
    EXPECT_EQ(r.selector12, 255) << "a record shown: nothing chosen is the operator's";
}

TEST_P(TunerSlotTest, TheCopiesDifferInTheAsiLabelAndTheProgramRow)
{
    const bool programs = GetParam() == TunerPanelCopy::ProgramSelect;
    // The ASI label and the program row exclude each other: a copy has one or the other, and the
    // missing widgets are null pointers. Test for null before using them, as the branches here do.
    EXPECT_EQ(slot.asi->lblAsi == nullptr, programs);
    if (!programs) {
        EXPECT_EQ(slot.asi->lblAsi->text(), "ASI");
        EXPECT_EQ(slot.asi->lblAsi->font().pixelSize(), 32);
        EXPECT_EQ(slot.asi->lblAsi->alignment(), Qt::AlignCenter);
    }
    for (TunerProgramRow* row : slot.ProgramRows()) {
        EXPECT_EQ(row->chkbPrgSel != nullptr, programs);
        if (programs) {
            EXPECT_EQ(row->lblPrgSel->text(), "Program Select");
            EXPECT_EQ(row->btnPsiParser->text(), "Psi Parser");
        }
    }
    // Type 4 shares the DVB-S row with type 3, and type 1 has no panel and so no row. The cast
    // makes both sides the same pointer type.
    EXPECT_EQ(slot.ProgramRowOf(4), static_cast<TunerProgramRow*>(slot.dvbs));
    EXPECT_EQ(slot.ProgramRowOf(1), nullptr);
    // The unit labels are looked up by object name, so renaming one makes findChild return null
    // here.
    EXPECT_EQ(slot.dvbc->findChild<QLabel*>("lbldvbcSymbolRateUnit")->text(), "K");
    EXPECT_EQ(slot.dvbt->findChild<QLabel*>("lbldvbtFreqUnit")->text(), "M");
    EXPECT_EQ(slot.dvbs->gbDVBS->title(), "DVB-S/S2");
}

TEST_P(TunerSlotTest, TheTunerMuxTableAddsIsdbTAndKeepsThePanelForUnknownCodes)
{
    struct Case {
        int code;
        char panel;       // after the codes before it
        bool modesOn;     // DVB-T bandwidth and mode take input
        bool readsDvbT;   // a read writes the DVB-T fields
    };
    // The order matters, because an unknown code keeps what the code before it left. Code 1
    // follows 6 and so keeps the DVB-T panel with its modes disabled, and 9 follows 0 and keeps
    // ASI. The last 5 checks that the modes are enabled again after other panels were shown.
    const Case cases[] = {
        {5, 'T', true, true}, {6, 'T', false, true}, {1, 'T', false, false},  // unknown: ISDB-T panel stays
        {0, 'A', false, false}, {9, 'A', false, false}, {2, 'C', false, false},
        {4, 'S', false, false}, {5, 'T', true, true},
    };
    // Codes 2 and 4 read these fields, so they need numbers. A 1 is read as 100 for DVB-C and as 1
    // for DVB-S, neither of which can pass for the 602000 looked for below.
    for (QLineEdit* edit : {slot.dvbc->edtdvbcFreq, slot.dvbc->edtdvbcSymbolRate, slot.dvbs->edtdvbsSatFreq,
                            slot.dvbs->edtdvbsLNBFreq, slot.dvbs->edtdvbsSymbolRate})
        edit->setText("1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ShowTunerPanel(TunerMuxKinds(), c.code, slot);
        EXPECT_EQ(shown(), c.panel);
        EXPECT_EQ(slot.dvbt->cbdvbtBandwidth->isEnabled(), c.modesOn);
        EXPECT_EQ(slot.dvbt->cbdvbtTransMode->isEnabled(), c.modesOn);
        EXPECT_EQ(slot.dvbt->lbldvbtBandwidth->isEnabled(), c.modesOn);
        slot.dvbt->edtdvbtFreq->setText("602");
        TunerRecord r = Marked();
        ReadOutputParams(TunerMuxKinds(), c.code, slot, r);
        // 602 times 1000 is 602000, and the marked record starts at 11111, so this value appears
        // only if the DVB-T field was really read. For code 1 the panel is visible, yet nothing
        // may be written.
        EXPECT_EQ(r.frequency == 602000u, c.readsDvbT);
    }
    // The common table hides every panel for a code it does not know.
    ShowTunerPanel(CommonTunerKinds(), 6, slot);
    // The loop ended on code 5 with the DVB-T panel visible, so this also proves that the old
    // panel is taken away.
    EXPECT_EQ(shown(), '-');
}

// Blanked for another unit, a slot looks as built whatever the last unit
// reported: the DVB-C panel, every DVB-T row offered, the gauges at 0.
TEST_P(TunerSlotTest, ABlankedSlotShowsNoKindOrLevelOfTheLastUnit)
{
    struct Case {
        const char* reported;
        // Stored as a function so that it runs inside the loop, right before the blanking, and not
        // while the table is being built.
        std::function<void()> report;
    };
    const Case cases[] = {
        {"an ISDB-T input", [this] { ShowTunerPanel(TunerMuxKinds(), 6, slot); }},
        {"a DVB-S input", [this] { ShowTunerPanel(CommonTunerKinds(), 3, slot); }},
        {"an ASI input", [this] { ShowOutputParams(0, slot, Marked()); }},
        {"an IP input", [this] { ShowTunerPanel(CommonTunerKinds(), 1, slot); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reported);
        c.report();
        // Levels other than zero, so that the zeros expected below can only come from ShowUnknown.
        slot.SetLevels(64, 34);
        slot.ShowUnknown();
        EXPECT_EQ(shown(), 'C');
        // The ISDB-T case disables these rows, and blanking has to enable them again; otherwise
        // the next unit would start with them locked.
        for (QWidget* row : slot.TerrestrialModeRows())
            EXPECT_TRUE(row->isEnabled()) << row->objectName().toStdString();
        for (TunerLevelGauges* gauges : slot.Gauges()) {
            EXPECT_EQ(gauges->ggeSignalStrenth->value(), 0);
            EXPECT_EQ(gauges->ggeSignalQuality->value(), 0);
        }
    }
}

// Without this the TEST_P bodies have no parameters to run with. The function at the end turns
// each parameter into a readable suffix for the test name; the suffixes must be unique and may not
// contain spaces or dashes.
INSTANTIATE_TEST_SUITE_P(BothCopies, TunerSlotTest,
                         ::testing::Values(TunerPanelCopy::Plain, TunerPanelCopy::ProgramSelect),
                         [](const auto& info) {
                             return info.param == TunerPanelCopy::Plain ? std::string("Plain")
                                                                        : std::string("ProgramSelect");
                         });
