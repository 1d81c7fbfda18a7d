/*
 * Checks how one QAM port group turns the unit's port block into fields and the fields back into a
 * write. The block is a run of 32-bit words: constellation, symbol rate, frequency, bandwidth,
 * roll-off, four output switches, four channel gains and, on the types that have it, a total gain.
 * Holds scripts the unit, btnGetClick reads it, btnSetClick writes it and Writes returns the
 * blocks sent. CheckAnnexMode asks the identity for a mode word that can replace the plain
 * roll-off list with the J.83 annex list. A write needs a good read first, so tests of written
 * values begin with one.
 */
#include "devices/ipqam/QamPortGroup.h"

#include "CardSubPageFixture.h"
#include "platform/Convert.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <optional>

using namespace vek;
using namespace vek::test;

namespace {

class QamPortGroupTest : public CardSubPageTest {
protected:
    std::unique_ptr<QamPortGroup> Group(int typeCode, int card = 1, int group = 1)
    {
        auto page = std::make_unique<QamPortGroup>(IpqamMemberOf(typeCode), nullptr);
        page->SetWiring(Context(typeCode, card), group);
        page->InitPortGroup();
        return page;
    }
    static std::uint8_t T(int typeCode) { return static_cast<std::uint8_t>(typeCode); }
    // Scripts the read and the write of card 1 group 1, the address Group uses by default. A read
    // is answered by the five request bytes echoed and then the block, a write by the echo alone.
    void Holds(int typeCode, const Bytes& block)
    {
        dev.onPrefix(B({0x47, T(typeCode), 0x01, 1, 1}), FakeDevice::EchoHead(5, block));
        dev.onPrefix(B({0x47, T(typeCode), 0x02, 1, 1}), FakeDevice::EchoHead(5));
    }
    // The blocks written to card 1 group 1.
    std::vector<Bytes> Writes(int typeCode) const
    {
        std::vector<Bytes> out;
        // The five head bytes are dropped (0x47, type, command, card, group), which leaves the
        // block.
        for (const Bytes& r : Requests(B({0x47, T(typeCode), 0x02, 1, 1})))
            out.emplace_back(r.begin() + 5, r.end());
        return out;
    }
    // Collects the four channel gains, then the total gain if the group has one. A gain is a line
    // edit on some types and a list on others, and the null checks pick the one that exists.
    static QStringList Gains(const QamPortGroup& g)
    {
        QStringList out;
        for (std::size_t c = 0; c < 4; ++c)
            out << (g.edtout_gain[c] ? g.edtout_gain[c]->text() : g.cbout_gain[c]->currentText());
        if (g.edtAllGain)
            out << g.edtAllGain->text();
        if (g.cbAllGain)
            out << g.cbAllGain->currentText();
        return out;
    }
};

struct GenerationCase {
    int type;
    Bytes block;
    QStringList shown;  // constellation, symbol rate, frequency, bandwidth, roll-off, then the gains
};

// Thirteen words, without the total gain that ends the blocks of the other types below. Gains go
// down half a dB per code: 0, 1, 32 and 5 show as 0, -0.5, -16 and -2.5.
Bytes G1Block() { return Words({3, 6875, 474500, 6000, 1, 1, 0, 1, 0, 0, 1, 32, 5}); }

}  // namespace

TEST_F(QamPortGroupTest, EachGenerationShowsItsBlockAndWritesItBackUnchanged)
{
    // 0x91 and 0x4D use the half-dB codes for the total too, so 7 shows -3.5. On 0x4C and 0x4F a
    // channel code counts tenths of a dB up from -2, so 33 gives -2 + 3.3 = 1.3, and the total
    // counts half dBs down from +6, so 44 gives 6 - 22 = -16.
    const GenerationCase cases[] = {
        {0x86, G1Block(), {"128QAM", "6.875", "474.5", "6MHz", "0.13", "0", "-0.5", "-16", "-2.5"}},
        {0x91, Words({4, 5361, 858000, 8000, 3, 1, 1, 1, 1, 2, 3, 4, 5, 7}),
         {"256QAM", "5.361", "858", "8MHz", "0.18", "-1", "-1.5", "-2", "-2.5", "-3.5"}},
        {0x4D, Words({0, 1000, 1, 6000, 0, 0, 0, 0, 0, 32, 0, 0, 0, 32}),
         {"16QAM", "1", "0.001", "6MHz", "0.12", "-16", "0", "0", "0", "-16"}},
        {0x4C, Words({2, 6900, 474000, 8000, 2, 1, 1, 0, 0, 0, 19, 40, 33, 44}),
         {"64QAM", "6.9", "474", "8MHz", "0.15", "-2", "-0.1", "2", "1.3", "-16"}},
        {0x4F, Words({1, 6875, 666000, 8000, 2, 0, 1, 0, 1, 20, 21, 1, 39, 0}),
         {"32QAM", "6.875", "666", "8MHz", "0.15", "0", "0.1", "-1.9", "1.9", "6"}},
    };
    for (const GenerationCase& c : cases) {
        SCOPED_TRACE(c.type);
        dev.clearRules();
        dev.clearReceived();
        Holds(c.type, c.block);
        auto g = Group(c.type);
        ASSERT_TRUE(g->btnGetClick());
        const QStringList shown = QStringList{g->cbCons->currentText(), g->edtsymbol_rate->text(),
                                              g->edtfrequency->text(), g->cbbandwith->currentText(),
                                              g->cbsrrc->currentText()} + Gains(*g);
        EXPECT_EQ(shown, c.shown);
        // The switches follow the first five words, in bytes 20 to 35. Words are stored high byte
        // first, so the value of a switch is in the fourth byte of its word.
        ReplyBytes switches(c.block.data() + 20, 16);
        for (std::size_t ch = 0; ch < 4; ++ch)
            EXPECT_EQ(g->chk_output_switch[ch]->isChecked(), switches[4 * ch + 3] == 1) << ch;

        g->btnSetClick();
        const std::vector<Bytes> writes = Writes(c.type);
        ASSERT_FALSE(writes.empty());
        EXPECT_EQ(writes[0], c.block);
        // Only the annex members read the port back after writing it.
        const bool reread = c.type == 0x4F;
        EXPECT_EQ(Requests(B({0x47, T(c.type), 0x01, 1, 1})).size(), reread ? 2u : 1u);
    }
}

TEST_F(QamPortGroupTest, EveryCommandCarriesTheMembersTypeTheCardAndTheGroup)
{
    QuickSilence();
    dev.onAny(FakeDevice::Silent());
    auto g = Group(0x91, 3, 2);
    g->btnGetClick();
    // The bare 0x47 prefix takes in requests of any command, so building the group must send
    // nothing and a silent read must not be repeated. Card 3 and group 2 differ, so swapping them
    // would show.
    EXPECT_EQ(Requests(B({0x47})), (std::vector<Bytes>{B({0x47, 0x91, 0x01, 3, 2})}));
}

// A reply cut short is refused whole: the missing bytes would otherwise read
// as zero, and a zero G3 gain code goes back to the unit as +6 dB total gain.
TEST_F(QamPortGroupTest, AReplyShorterThanEchoAndBlockChangesNothingAndEnablesNoWrite)
{
    for (int type : {0x86, 0x91, 0x4C}) {
        SCOPED_TRACE(type);
        dev.clearRules();
        dev.clearReceived();
        const int size = IpqamMemberOf(type).portGroup.blockSize;
        Bytes block = G1Block();
        // One byte less than the block, whether that cuts G1Block or pads it with zeros, so only a
        // check of the exact length refuses it.
        block.resize(static_cast<std::size_t>(size - 1), 0);
        Holds(type, block);
        auto g = Group(type);
        g->edtsymbol_rate->setText("7");
        EXPECT_FALSE(g->btnGetClick());
        EXPECT_EQ(g->edtsymbol_rate->text(), "7");
        // The list still stands at its first item, although the refused block carries code 3,
        // 128QAM.
        EXPECT_EQ(g->cbCons->currentText(), "16QAM");
        g->btnSetClick();
        EXPECT_TRUE(Writes(type).empty());
    }
}

TEST_F(QamPortGroupTest, CodesNoItemHasShowUnknownAndGoBackAsRead)
{
    // Codes outside the lists: constellation 9, bandwidth 0xFFFFFFFF, roll-off 7, switch 2,
    // channel gain 33 where the last item is 32, and total gain 99. The widgets cannot express
    // them, so the write has to take these words from the block that was read.
    const Bytes odd = Words({9, 6875, 474000, 0xFFFFFFFF, 7, 2, 0, 0, 0, 33, 0, 0, 0, 99});
    Holds(0x91, odd);
    auto g2 = Group(0x91);
    ASSERT_TRUE(g2->btnGetClick());
    for (const QComboBox* list : {g2->cbCons, g2->cbbandwith, g2->cbsrrc, g2->cbout_gain[0], g2->cbAllGain}) {
        EXPECT_EQ(list->currentIndex(), -1) << list->objectName().toStdString();
        EXPECT_EQ(list->placeholderText(), "unknown") << list->objectName().toStdString();
    }
    EXPECT_EQ(g2->chk_output_switch[0]->checkState(), Qt::PartiallyChecked) << "a switch word of 2 is neither";
    g2->btnSetClick();
    const std::vector<Bytes> writes = Writes(0x91);
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes[0], odd) << "every code goes back as the unit gave it";

    // 41 and 45 lie one past the ends of the gain tables, which are 40 for a channel (+2 dB) and
    // 44 for the total (-16 dB).
    const Bytes oddGains = Words({2, 6875, 474000, 8000, 2, 1, 1, 1, 1, 41, 20, 20, 20, 45});
    Holds(0x4C, oddGains);
    auto g3 = Group(0x4C);
    g3->edtout_gain[0]->setText("1.5");
    g3->edtAllGain->setText("-3");
    ASSERT_TRUE(g3->btnGetClick());
    for (const QLineEdit* gain : {g3->edtout_gain[0], g3->edtAllGain}) {
        EXPECT_EQ(gain->text(), "") << "a gain code no entry has, not the text shown before";
        EXPECT_EQ(gain->placeholderText(), "unknown");
    }
    EXPECT_EQ(g3->edtout_gain[1]->text(), "0");
    g3->btnSetClick();
    const std::vector<Bytes> g3Writes = Writes(0x4C);
    ASSERT_FALSE(g3Writes.empty());
    EXPECT_EQ(g3Writes[0], oddGains) << "the gain codes go back as the unit gave them";
}

TEST_F(QamPortGroupTest, TypedValuesAreScaledExactlyAndGainsSnapToTheirTables)
{
    struct Case {
        const char* symbolRate;
        const char* frequency;
        const char* channelGain;
        const char* totalGain;
        std::uint32_t symbols, kHz, channelCode, totalCode;
        const char* channelShown;
        const char* totalShown;
    };
    // Rate and frequency are scaled by 1000, so 128.14 must give exactly 128140, while 0.0005 is
    // half a unit and gives 0. A gain goes up to the next table entry: 1.23 becomes 1.3, code (1.3
    // + 2) * 10 = 33, and 0.3 becomes 0.5, code (6 - 0.5) * 2 = 11. Past the ends it is clamped: a
    // channel gain of 5 becomes 2 and a total of -20 becomes -16.
    const Case cases[] = {
        {"6.875", "474.5", "-1.9", "0.3", 6875, 474500, 1, 11, "-1.9", "0.5"},
        {"5.057", "128.14", "1.23", "7", 5057, 128140, 33, 0, "1.3", "6"},
        {"0.0005", "0", "5", "-20", 0, 0, 40, 44, "2", "-16"},
        {"6.9", "858", "-9", "-16", 6900, 858000, 0, 44, "-2", "-16"},
    };
    Holds(0x4C, Words({2, 6875, 474000, 8000, 2, 1, 1, 1, 1, 20, 20, 20, 20, 12}));
    auto g = Group(0x4C);
    ASSERT_TRUE(g->btnGetClick());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channelGain);
        dev.clearReceived();
        g->edtsymbol_rate->setText(c.symbolRate);
        g->edtfrequency->setText(c.frequency);
        g->edtout_gain[2]->setText(c.channelGain);
        g->edtAllGain->setText(c.totalGain);
        g->btnSetClick();
        ASSERT_EQ(Writes(0x4C).size(), 1u);
        const Bytes sent = Writes(0x4C)[0];
        // Counting from 0, word n starts at byte 4 * n. Symbol rate and frequency are words 1 and
        // 2, the third channel's gain is word 9 + 2 = 11 at byte 44, and the total gain is word 13
        // at byte 52.
        EXPECT_EQ(Bytes(sent.begin() + 4, sent.begin() + 12), Words({c.symbols, c.kHz}));
        EXPECT_EQ(Bytes(sent.begin() + 44, sent.begin() + 48), Words({c.channelCode}));
        EXPECT_EQ(Bytes(sent.begin() + 52, sent.end()), Words({c.totalCode}));
        // The edits are rewritten with the table values, so the operator sees the gain that was
        // sent and not the one typed.
        EXPECT_EQ(g->edtout_gain[2]->text(), c.channelShown);
        EXPECT_EQ(g->edtAllGain->text(), c.totalShown);
    }
}

TEST_F(QamPortGroupTest, AnEditThatIsNoNumberStopsTheWriteBeforeAnythingIsSent)
{
    Holds(0x4C, Words({2, 6875, 474000, 8000, 2, 1, 1, 1, 1, 20, 20, 20, 20, 12}));
    auto g = Group(0x4C);
    // Without a good read the empty list of writes would prove only that an unread group sends
    // nothing.
    ASSERT_TRUE(g->btnGetClick());
    g->edtout_gain[3]->setText("loud");
    // The bad text sits behind fields that convert well, so conversion has to finish before the
    // request goes out. The exception reaches the caller.
    EXPECT_THROW(g->btnSetClick(), ConvertError);
    EXPECT_TRUE(Writes(0x4C).empty());
}

TEST_F(QamPortGroupTest, TheModeWordFromTheIdentityChoosesPlainOrAnnexLists)
{
    struct Case {
        int type;
        std::uint8_t byte6, byte7;
        bool annexShown;
        bool rollOffShown;
    };
    // The two bytes form the mode word. Annex mode shows for 4 on 0x90 and for 6 on 0x4A; the
    // other words tried keep the plain roll-off list.
    const Case cases[] = {
        {0x90, 0x00, 0x04, true, false},   // 0x90 reads the word high byte first
        {0x90, 0x04, 0x00, false, true},   // 0x0400: no mode of this page, as initialised
        {0x90, 0x00, 0x01, false, true},
        {0x4A, 0x06, 0x00, true, false},   // 0x4A takes it as stored
        {0x4A, 0x01, 0x00, false, true},
        {0x4F, 0x04, 0x00, false, true},   // never probed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        dev.clearRules();
        dev.clearReceived();
        AnswerIdentity(c.byte6, c.byte7);
        auto g = Group(c.type);
        g->CheckAnnexMode();
        // isHidden tells what the group set on the widget itself; isVisible would be false here in
        // any case, as the group is never shown.
        EXPECT_EQ(!g->cbItu_t_j_83_->isHidden(), c.annexShown);
        EXPECT_EQ(!g->lblItu_t_j_83_->isHidden(), c.annexShown);
        EXPECT_EQ(!g->cbsrrc->isHidden(), c.rollOffShown);
        EXPECT_EQ(Requests(B({0x47, 0x0F})).size(), c.type == 0x4F ? 0u : 1u);
    }
}

TEST_F(QamPortGroupTest, InAnnexModeTheReadFollowsTheRollOffAndTheWriteCarriesTheAnnex)
{
    AnswerIdentity(0x06, 0x00);
    // Roll-off 3 selects J.83 B, which has its own constellation codes, 5 for 64QAM and 6 for
    // 256QAM. The rate of 5000 differs on purpose from the 5057 that choosing 64QAM in annex B
    // fills in, so a list overwriting the reply's rate would be noticed.
    Holds(0x4A, Words({5, 5000, 474000, 6000, 3, 1, 1, 1, 1, 20, 20, 20, 20, 12}));
    auto g = Group(0x4A);
    g->CheckAnnexMode();
    ASSERT_TRUE(g->btnGetClick());
    EXPECT_EQ(g->cbItu_t_j_83_->currentText(), "J.83 B");
    EXPECT_EQ(g->cbCons->count(), 2);
    EXPECT_EQ(g->cbCons->currentText(), "64QAM");
    EXPECT_EQ(g->cbbandwith->count(), 1);
    EXPECT_EQ(g->cbbandwith->currentText(), "6MHz");
    EXPECT_EQ(g->edtsymbol_rate->text(), "5") << "the reply's rate, not the annex default";

    struct Case {
        const char* annex;
        const char* constellation;
        std::uint32_t consCode, rollOff;
    };
    // In annex B the roll-off also depends on the constellation: 0 with 256QAM, 3 with 64QAM.
    // Annexes C and A send 1 and 2 and keep the plain constellation codes, 2 for 64QAM and 3 for
    // 128QAM.
    const Case cases[] = {
        {"J.83 B", "256QAM", 6, 0},
        {"J.83 B", "64QAM", 5, 3},
        {"J.83 C", "64QAM", 2, 1},
        {"J.83 A (DVB-C)", "128QAM", 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.annex);
        dev.clearReceived();
        // The annex goes first because choosing it refills the constellation list, in which the
        // next line looks up its text.
        g->cbItu_t_j_83_->setCurrentIndex(g->cbItu_t_j_83_->findText(c.annex));
        g->cbCons->setCurrentIndex(g->cbCons->findText(c.constellation));
        g->btnSetClick();
        ASSERT_EQ(Writes(0x4A).size(), 1u);
        const Bytes sent = Writes(0x4A)[0];
        EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 4), Words({c.consCode}));
        EXPECT_EQ(Bytes(sent.begin() + 16, sent.begin() + 20), Words({c.rollOff}));
        EXPECT_EQ(Requests(B({0x47, 0x4A, 0x01, 1, 1})).size(), 1u) << "read back after the write";
    }
}

// In annex mode the write takes its roll-off from the annex shown; a roll-off
// code no annex stands for selects none, so an untouched write carries the
// unit's code, not the annex of the lists' first item or of the unit read
// before.
TEST_F(QamPortGroupTest, InAnnexModeAnUntouchedWriteCarriesTheUnitsRollOff)
{
    struct Case {
        const char* what;
        std::optional<Bytes> before;  // a unit read first
        Bytes block;
    };
    const Bytes annexC = Words({2, 6875, 474000, 6000, 1, 1, 1, 1, 1, 20, 20, 20, 20, 12});
    // Roll-off 7 names no annex, so the written word has to come from the block read. In the last
    // case a list still standing on annex C would send 1 instead.
    const Bytes noAnnex = Words({5, 6875, 474000, 6000, 7, 1, 1, 1, 1, 20, 20, 20, 20, 12});
    const Case cases[] = {
        {"annex B, 64QAM (control)", std::nullopt, Words({5, 5057, 474000, 6000, 3, 1, 1, 1, 1, 20, 20, 20, 20, 12})},
        {"annex C, 64QAM (control)", std::nullopt, annexC},
        {"a roll-off no annex has", std::nullopt, noAnnex},
        {"a roll-off no annex has, after a unit in annex C", annexC, noAnnex},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dev.clearRules();
        AnswerIdentity(0x06, 0x00);
        auto g = Group(0x4A);
        g->CheckAnnexMode();
        ASSERT_FALSE(g->cbItu_t_j_83_->isHidden()) << "annex mode";
        // The same group reads both units, so a selection left over from the first would show in
        // the write to the second.
        if (c.before) {
            Holds(0x4A, *c.before);
            ASSERT_TRUE(g->btnGetClick());
            dev.clearRules();
            AnswerIdentity(0x06, 0x00);
        }
        Holds(0x4A, c.block);
        ASSERT_TRUE(g->btnGetClick());
        dev.clearReceived();
        g->btnSetClick();
        ASSERT_EQ(Writes(0x4A).size(), 1u);
        EXPECT_EQ(Writes(0x4A)[0], c.block);
    }
}

TEST_F(QamPortGroupTest, TheOperatorsAnnexAndConstellationChoicesRefillTheLists)
{
    AnswerIdentity(0x00, 0x04);
    Holds(0x90, Words({2, 6875, 474000, 8000, 2, 1, 1, 1, 1, 20, 20, 20, 20, 12}));
    auto g = Group(0x90);
    g->CheckAnnexMode();
    ASSERT_TRUE(g->btnGetClick());
    EXPECT_EQ(g->cbItu_t_j_83_->currentText(), "J.83 A (DVB-C)");
    EXPECT_EQ(g->cbCons->count(), 5);
    EXPECT_EQ(g->cbbandwith->currentText(), "8MHz");

    g->cbItu_t_j_83_->setCurrentIndex(g->cbItu_t_j_83_->findText("J.83 B"));
    EXPECT_EQ(g->cbCons->currentText(), "64QAM");
    EXPECT_EQ(g->cbCons->count(), 2);
    EXPECT_EQ(g->cbbandwith->currentText(), "6MHz");
    EXPECT_EQ(g->edtsymbol_rate->text(), "6.875") << "the annex alone leaves the rate";
    // Index 1 comes first because the list already stands at 0, and setting the current index
    // again would change nothing.
    g->cbCons->setCurrentIndex(1);
    EXPECT_EQ(g->edtsymbol_rate->text(), "5.361");
    g->cbCons->setCurrentIndex(0);
    EXPECT_EQ(g->edtsymbol_rate->text(), "5.057");

    g->cbItu_t_j_83_->setCurrentIndex(g->cbItu_t_j_83_->findText("J.83 C"));
    // The rate shown is still the 5.057 of annex B, so a change to 5.361 here would mean that
    // annex B's rates were applied to annex C.
    g->cbCons->setCurrentIndex(1);
    EXPECT_EQ(g->cbCons->currentText(), "256QAM");
    EXPECT_EQ(g->edtsymbol_rate->text(), "5.057") << "annex C has no fixed rate";
}

// The status poll asks the identity for the mode word. A lost answer is no
// word: the group must stay in the annex mode it knows, so the operator's
// annex choice still picks the roll-off the write carries.
TEST_F(QamPortGroupTest, ALostIdentityAnswerKeepsTheGroupInAnnexMode)
{
    const Bytes annexB = Words({5, 5057, 474000, 6000, 3, 1, 1, 1, 1, 20, 20, 20, 20, 12});
    // Both runs must send the same write. The answered one shows that a poll by itself does not
    // undo the operator's choice.
    for (const bool lost : {false, true}) {
        SCOPED_TRACE(lost ? "identity answer lost" : "identity answered");
        dev.clearRules();
        AnswerIdentity(0x06, 0x00);
        Holds(0x4A, annexB);
        auto g = Group(0x4A);
        g->CheckAnnexMode();
        ASSERT_TRUE(g->btnGetClick());
        g->cbItu_t_j_83_->setCurrentIndex(g->cbItu_t_j_83_->findText("J.83 C"));
        g->cbCons->setCurrentIndex(g->cbCons->findText("64QAM"));

        if (lost) {
            // Clearing the rules drops the identity answer too; only the port answers are put
            // back, so the next probe goes unanswered.
            dev.clearRules();
            Holds(0x4A, annexB);
            QuickSilence();
        }
        g->CheckAnnexMode();  // as the status poll does
        device.SetTimeoutCap(0);
        EXPECT_FALSE(g->cbItu_t_j_83_->isHidden());
        dev.clearReceived();
        g->btnSetClick();
        ASSERT_EQ(Writes(0x4A).size(), 1u);
        const Bytes sent = Writes(0x4A)[0];
        // The block read had constellation 5 and roll-off 3, both of annex B, so 2 and 1 can only
        // come from the operator's choice of annex C.
        EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 4), Words({2})) << "64QAM of annex C";
        EXPECT_EQ(Bytes(sent.begin() + 16, sent.begin() + 20), Words({1}))
            << "the roll-off of the annex the operator chose, not the one read";
    }
}

TEST_F(QamPortGroupTest, CaptionsFollowTheGeneration)
{
    dev.onAny(FakeDevice::Silent());
    // Each temporary group lives to the end of its full expression, long enough for the label's
    // text to be read.
    EXPECT_EQ(Group(0x86)->lblsrrc->text(), "Roll off factor");
    EXPECT_EQ(Group(0x91)->lblsrrc->text(), "Roll off");
    EXPECT_EQ(Group(0x91)->lblGainTitle->text(), "Out gain(dB)");
    auto g3 = Group(0x4C);
    EXPECT_EQ(g3->lblGainTitle->text(), "Out gain (-2db ~ +2db)");
    EXPECT_EQ(g3->lblAllGainTitle->text(), "(-16.0db ~ +6.0db)");
    EXPECT_EQ(g3->cbItu_t_j_83_, nullptr) << "0x4C has no annex selector";
    EXPECT_EQ(g3->cbCons->count(), 5);
    // Codes 0 to 32 in half-dB steps make 33 items, from 0 down to -16 dB. 0x86 has no total gain,
    // and Gains relies on the null pointer to leave it out.
    EXPECT_EQ(Group(0x86)->cbout_gain[0]->count(), 33);
    EXPECT_EQ(Group(0x86)->cbAllGain, nullptr);
}
