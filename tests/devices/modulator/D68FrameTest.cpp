/*
 * Checks the TfmD68 page against an emulated unit whose firmware version decides at which offsets
 * some block fields lie. D68Bench joins the unit, the selection and the page; a test presses the
 * page's buttons and then looks at the block the unit holds or counts the requests it got. The
 * cases cover the version-dependent layout, a version change between two reads, exact number
 * formats, the network mode rule and the presets. Silent units and lost reads run with a 50 ms
 * timeout, set on the page's exchange before the press.
 */
#include "devices/modulator/TfmD68.h"

#include "support/HeadEndEmulator.h"
#include "support/RequestsSent.h"
#include "support/SelectionDouble.h"
#include "support/emulator/TerrestrialModulatorUnits.h"
#include "support/qt/DialogScript.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace vek;
using namespace vek::test;

namespace {

// Serves as the request to count, as the key of the held block and as the prefix of the reads to
// lose.
const Bytes kD68Get{0x47, 0x68, 0x03};

void D68Choose(QComboBox* combo, const QString& text) { combo->setCurrentIndex(combo->findText(text)); }

// Keeps the display order, so a comparison with the expected list checks the order too.
QStringList D68Items(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// A DTMB_T page on an emulated unit of one firmware version.
struct D68Bench {
    explicit D68Bench(std::uint16_t version) : D68Bench(TerrestrialModulatorUnits::D68(version)) {}
    explicit D68Bench(UnitProfile profile) : unit(std::move(profile))
    {
        // The unit has to be up first, because its port is handed both to the selection and to the
        // page.
        selection.selectUnit(TfmD68::kTreeKind, unit.ip(), unit.port());
        frame.LoadCaptions();
        frame.SetAddress(unit.ip(), unit.port());
    }
    // Asks the emulator itself and not over the wire, so it still works while the unit loses
    // reads.
    Bytes held() const { return unit.BlockOf(kD68Get); }
    std::size_t requestsWith(const Bytes& head)
    {
        // The size test comes first to keep std::equal from reading past the end of a short
        // request; a match adds 1, a miss 0.
        std::size_t n = 0;
        for (const auto& r : unit.device().received())
            n += r.bytes.size() >= head.size() && std::equal(head.begin(), head.end(), r.bytes.begin());
        return n;
    }

    // Members are destroyed in reverse order, so the page goes first, while the selection and the
    // unit it was pointed at still exist.
    HeadEndUnit unit;
    SelectionDouble selection;
    TfmD68 frame{nullptr};
};

}  // namespace

TEST(D68Frame, VersionDecidesWhereTheDependentFieldsAre)
{
    struct Case {
        std::uint16_t version;
        QStringList inputs;
        const char* input;
        const char* rf;
        const char* offset;
        bool offsetSentAsZero;
    };
    // The units hold the same bytes, but version 1 reads ASI2 and 2.5 where version 33 reads ASI4
    // and 3.5, since it looks at other offsets.
    const Case cases[] = {
        {1, {"ASI1", "ASI2", "AUTO"}, "ASI2", "2.5", "0", true},
        {33, {"ASI1", "ASI2", "ASI3", "ASI4"}, "ASI4", "3.5", "-1.5", false},
        {7, {"ASI1", "ASI2", "AUTO"}, "", "", "", false},  // another version leaves them unknown
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        D68Bench bench(c.version);
        bench.frame.btnGet->click();
        EXPECT_EQ(D68Items(bench.frame.cbTS_InputPort), c.inputs);
        EXPECT_EQ(bench.frame.cbTS_InputPort->currentText(), c.input);
        EXPECT_EQ(bench.frame.edtRf->text(), c.rf);
        EXPECT_EQ(bench.frame.edtnRF_LevelOffset->text(), c.offset);
        EXPECT_EQ(bench.frame.edtFreq->text(), "474");
        EXPECT_EQ(bench.frame.edtBDReceiveAddr->text(), "01A2");

        bench.frame.btnSet->click();
        Bytes expected = TerrestrialModulatorUnits::D68Block();
        // Under version 1 the bytes from 44 to the end go out as zero. For versions 33 and 7 an
        // untouched Set returns the block as read, including the fields version 7 shows as empty.
        if (c.offsetSentAsZero)
            std::fill(expected.begin() + 44, expected.end(), 0);
        EXPECT_EQ(bench.held(), expected);
    }
}

TEST(D68Frame, TheTsInputSentIsTheOneShown)
{
    D68Bench bench(33);
    bench.frame.btnGet->click();
    D68Choose(bench.frame.cbTS_InputPort, "ASI2");
    bench.frame.btnSet->click();
    // The codes are not list positions: ASI2 is sent as 1, but ASI4, at index 3, is sent as 4.
    EXPECT_EQ(bench.held()[40], 1);
    EXPECT_EQ(bench.frame.cbTS_InputPort->currentText(), "ASI2") << "the re-read shows the unit's choice";

    D68Choose(bench.frame.cbTS_InputPort, "ASI4");
    bench.frame.btnSet->click();
    EXPECT_EQ(bench.held()[40], 4);

    bench.unit.SetSilent(true);
    bench.frame.Block().Exchange().getTimeoutMs = 50;
    DialogScript dialogs;
    bench.frame.btnGet->click();
    EXPECT_EQ(bench.frame.cbTS_InputPort->currentText(), "ASI4") << "a failed read keeps the shown port";
}

// The unit changes its firmware and then misses the read: the TS input list
// is refilled for the new version and shows the kept block's port there; a
// port the new list lacks shows unknown and goes back as the unit gave it.
TEST(D68Frame, APortTheRefilledListLacksShowsUnknownAndGoesBackAsRead)
{
    struct Case {
        std::uint16_t before;
        std::uint16_t after;
        std::size_t at;  // the TS input's byte under the new version
        std::uint8_t port;
    };
    // In the first case byte 40 holds 3, a code version 33 does not offer; version 1 reads its
    // input from byte 8, so the first Get still shows a port. The second case is the reverse, with
    // 5 in byte 8.
    const Case cases[] = {{1, 33, 40, 3}, {33, 1, 8, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        UnitProfile profile = TerrestrialModulatorUnits::D68(c.before);
        profile.blocks[0].bytes[c.at] = c.port;
        PrefixLoss getLost(kD68Get);  // outlives the unit that asks it
        D68Bench bench(std::move(profile));
        bench.frame.btnGet->click();
        // A port shown here proves that the later -1 comes from the refilled list and not from the
        // first read.
        ASSERT_NE(bench.frame.cbTS_InputPort->currentIndex(), -1);
        const Bytes read = bench.held();

        // The identity still gets through with the new version while the block read is lost, which
        // leaves the page with a new layout and an old block.
        bench.unit.SetIdentityVersion(c.after);
        bench.unit.SetJudge(&getLost);
        bench.frame.Block().Exchange().getTimeoutMs = 50;
        DialogScript dialogs;
        bench.frame.btnGet->click();
        EXPECT_EQ(bench.frame.cbTS_InputPort->currentIndex(), -1);
        EXPECT_EQ(bench.frame.cbTS_InputPort->placeholderText(), "unknown");

        // Counting the sets shows that one went out; otherwise a Set that sent nothing would leave
        // the held block as it was and pass the comparisons below.
        const std::size_t setsBefore = bench.requestsWith({0x47, 0x68, 0x04});
        bench.frame.btnSet->click();
        ASSERT_EQ(bench.requestsWith({0x47, 0x68, 0x04}), setsBefore + 1);
        EXPECT_EQ(bench.held()[c.at], c.port);
        // The block was last read under the old version: none of its fields
        // goes out in the new version's places.
        EXPECT_EQ(bench.held(), read);
    }
}

TEST(D68Frame, FrequencyAndAddressAreExact)
{
    D68Bench bench(1);
    bench.frame.btnGet->click();
    bench.frame.edtFreq->setText("474.25");
    bench.frame.edtBDReceiveAddr->setText("1a2");
    bench.frame.btnSet->click();
    const Bytes held = bench.held();
    EXPECT_EQ(Bytes(held.begin() + 24, held.begin() + 28), B({0x10, 0x7B, 0x44, 0x1C}));
    // Lower case and a missing leading zero are accepted: 1a2 is 0x01A2 and goes out low byte
    // first.
    EXPECT_EQ(Bytes(held.begin() + 20, held.begin() + 22), B({0xA2, 0x01}));
}

TEST(D68Frame, NetworkModeRule)
{
    D68Bench bench(33);
    bench.frame.btnGet->click();
    TfmD68& f = bench.frame;
    const std::vector<QWidget*> modulation = {f.cbMod_State, f.cbTime_Inter_Depth, f.cbDMB_TH_GI, f.cbTrans_mode,
                                              f.cbEXT_CLk_SEL};
    const std::vector<QWidget*> timing = {f.edtMaxDelayOffset, f.edtBDReceiveAddr};
    for (const auto& [mode, sfn] : {std::pair{"SFN", true}, std::pair{"MFN", false}}) {
        SCOPED_TRACE(mode);
        D68Choose(f.cbRunning_State, mode);
        for (QWidget* w : modulation)
            EXPECT_EQ(w->isEnabled(), !sfn) << w->objectName().toStdString();
        for (QWidget* w : timing)
            EXPECT_EQ(w->isEnabled(), sfn) << w->objectName().toStdString();
    }
    D68Choose(f.cbRunning_State, "SFN");
    EXPECT_EQ(f.cbEXT_CLk_SEL->currentText(), "Outer");
    f.btnSet->click();
    // Byte 14 carries the clock the rule picked and byte 0 the mode. Both must be 1 although just
    // the mode was chosen by hand.
    EXPECT_EQ(bench.held()[14], 1);
    EXPECT_EQ(bench.held()[0], 1);
}

TEST(D68Frame, APresetIsSentThenTheBlockRead)
{
    D68Bench bench(33);
    D68Choose(bench.frame.cbRecommend, "M-64QAM-0.6-420");
    bench.frame.btnSubmit->click();
    EXPECT_EQ(bench.requestsWith(B({0x47, 0x68, 0x0E, 0x06})), 1u);
    // Get is not pressed in this test, so both reads belong to Submit: one ahead of the preset,
    // one to show its result.
    EXPECT_EQ(bench.requestsWith(kD68Get), 2u) << "read before and after";
    EXPECT_EQ(bench.frame.edtFreq->text(), "474");
}

TEST(D68Frame, APresetGoesToNoUnitThatDoesNotAnswer)
{
    D68Bench bench(33);
    bench.unit.SetSilent(true);
    bench.frame.Block().Exchange().getTimeoutMs = 50;
    DialogScript dialogs;
    bench.frame.btnSubmit->click();
    // The unanswered read ahead of the preset stops it, and the single message below is the one
    // for that read.
    EXPECT_EQ(bench.requestsWith(B({0x47, 0x68, 0x0E})), 0u);
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"getting failure"});
}
