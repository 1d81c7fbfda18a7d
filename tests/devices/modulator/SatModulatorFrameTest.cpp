/*
 * Tests the satellite modulator frame TfmD76 in its two members, 0x76 and 0x4B, against a fake
 * device that records what it is sent. Most tests follow one path: the device is given a block,
 * Get reads it into the controls, and Set or Button2 sends a block whose bytes are compared. The
 * firmware version travels in a separate 47 0F exchange and shapes captions and the output list,
 * so its answer is scripted apart. A rule must be in place before the read that relies on it, and
 * dev.clearReceived comes before a write when earlier ones would be in the way.
 */
#include "devices/modulator/TfmD76.h"
#include "devices/modulator/BissProgramPage.h"

#include "../ModulatorFrameFixture.h"
#include "platform/CatalogText.h"
#include "support/TestWaits.h"
#include "support/emulator/SatModulatorUnits.h"
#include "support/qt/DialogScript.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

using namespace vek;
using namespace vek::test;

namespace {

// TfmD76 takes a member beside its owner; this wrapper fixes the member, so the frame can be built
// from an owner alone as ModulatorFrameTest<D76Frame> and the tests here do.
struct D76Frame : TfmD76 {
    static constexpr int kTreeKind = 0x76;
    static constexpr int kWireType = 0x76;
    explicit D76Frame(QWidget* owner) : TfmD76(owner, kD76Member) {}
};

// The same page class for the 0x4B member, which hides the S2 controls and the BISS tabs.
struct D4BFrame : TfmD76 {
    static constexpr int kTreeKind = 0x4B;
    static constexpr int kWireType = 0x4B;
    explicit D4BFrame(QWidget* owner) : TfmD76(owner, kD4BMember) {}
};

using SatFrameTest = ModulatorFrameTest<D76Frame>;
using DvbSFrameTest = ModulatorFrameTest<D4BFrame>;

// The caller has to make sure that from + n does not exceed b.size(), as the iterators are not
// checked.
Bytes Slice(const Bytes& b, std::size_t from, std::size_t n) { return Bytes(b.begin() + from, b.begin() + from + n); }

// When the text is not in the list, ASSERT_GE leaves only this helper: the list keeps its choice
// and the calling test runs on, marked as failed.
void Choose(QComboBox* combo, const QString& text)
{
    ASSERT_GE(combo->findText(text), 0) << text.toStdString();
    combo->setCurrentIndex(combo->findText(text));
}

// The identity block behind 47 0F with this firmware version.
Bytes IdentityWithVersion(int version)
{
    Bytes id(28, 0);
    id[0] = 1;
    id[4] = 0x76;
    // The version is stored low byte first, so 0x0103 becomes 03 in byte 6 and 01 in byte 7.
    id[6] = static_cast<std::uint8_t>(version & 0xFF);
    id[7] = static_cast<std::uint8_t>(version >> 8);
    return id;
}

}  // namespace

TEST_F(SatFrameTest, GetShowsTheBlockAndSetSendsItBackAsRead)
{
    unitHolds(SatModulatorBlock());
    frame.btnGet->click();
    EXPECT_EQ(frame.cbModulateState->currentText(), "DVB_S2 8PSK");
    EXPECT_EQ(frame.cbModuCodeSel->currentText(), "3/4") << "8PSK list filled before byte 6";
    EXPECT_EQ(frame.cbModuCodeSel->count(), 6);
    EXPECT_EQ(frame.edtSymbolRate->text(), "27.5");
    EXPECT_EQ(frame.edtRF->text(), "1200");
    EXPECT_EQ(frame.edtRF_ATT->text(), "10");
    EXPECT_FALSE(frame.edtRF_ATT->isEnabled());
    EXPECT_EQ(frame.cbModulateOn->currentText(), "modulation");
    EXPECT_EQ(frame.cbucWordMode->currentText(), "Mode 1");
    EXPECT_EQ(frame.edtSWData->text(), "112233445566");
    EXPECT_EQ(frame.edtSWData->echoMode(), QLineEdit::Password);
    EXPECT_EQ(frame.edtInputID->text(), "00000000000000");
    EXPECT_EQ(frame.edtESWData->text(), "0000000000000000");
    EXPECT_FALSE(frame.gbInner->isVisibleTo(&frame));

    frame.btnSet->click();
    // Only the first recorded write is compared, so a further write after it would not fail the
    // test.
    ASSERT_GE(sets().size(), 1u);
    EXPECT_EQ(sets()[0], SatModulatorBlock()) << "the unit's own bytes and the hidden trims go back";
}

TEST_F(SatFrameTest, SetIsRefusedBeforeAGoodGet)
{
    unitSilent();
    DialogScript dialogs;
    frame.btnGet->click();
    EXPECT_FALSE(frame.btnSet->isEnabled());
    EXPECT_FALSE(frame.Button2->isEnabled());
    // A click on a disabled button does nothing, so the handler is called directly to show that it
    // refuses by itself and does not lean on the button's state.
    frame.btnSetClick();
    EXPECT_TRUE(sets().empty());
}

TEST_F(SatFrameTest, StandardDecidesTheModcodListAndByteSix)
{
    struct Case {
        std::uint8_t standard;
        std::uint8_t modcod;
        int items;
        QString shown;
        bool modcodEnabled;
    };
    // Byte 0 picks the list and byte 6 the entry in it. Standard 1 has eleven entries and 9 shows
    // as 5/6; standard 2 has six and 14 shows as 3/4. Standard 0 fills no list, yet the 9 given in
    // byte 6 must still go back.
    const Case cases[] = {
        {1, 9, 11, "5/6", true},
        {2, 14, 6, "3/4", true},
        {0, 9, 0, "", false},  // DVB-S: the list stays as it was, empty here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.standard);
        // The page must be new for each case: the row for standard 0 expects an empty list, which
        // the rows before it would have filled.
        D76Frame fresh(nullptr);
        fresh.SetAddress(dev.ip(), dev.port());
        fresh.LoadCaptions();
        Bytes block = SatModulatorBlock();
        block[0] = c.standard;
        block[6] = c.modcod;
        unitHolds(block);
        fresh.btnGet->click();
        EXPECT_EQ(fresh.cbModuCodeSel->count(), c.items);
        EXPECT_EQ(fresh.cbModuCodeSel->currentText(), c.shown);
        EXPECT_EQ(fresh.cbModuCodeSel->isEnabled(), c.modcodEnabled);
        // Just one of the two lists is open at a time: cbConvRate for standard 0, cbModuCodeSel
        // for 1 and 2.
        EXPECT_EQ(fresh.cbConvRate->isEnabled(), !c.modcodEnabled);
        dev.clearReceived();
        fresh.btnSet->click();
        ASSERT_GE(sets().size(), 1u);
        EXPECT_EQ(sets()[0][6], c.modcod);
    }
}

TEST_F(SatFrameTest, ChoosingAStandardRefillsTheModcodList)
{
    unitHolds(SatModulatorBlock());
    frame.btnGet->click();
    // The block read has standard 2 with 14 in byte 6. Changing to QPSK swaps the six entries for
    // eleven and selects the first, 1/4, so byte 6 goes out as 1 and the old 14 is not carried
    // over.
    Choose(frame.cbModulateState, "DVB_S2 QPSK");
    EXPECT_EQ(frame.cbModuCodeSel->count(), 11);
    EXPECT_EQ(frame.cbModuCodeSel->currentText(), "1/4");
    frame.btnSet->click();
    ASSERT_GE(sets().size(), 1u);
    EXPECT_EQ(sets()[0][0], 1);
    EXPECT_EQ(sets()[0][6], 1);

    dev.clearReceived();
    // Byte 6 last went out as 1, yet 14 is expected now: with DVB-S it comes from the block as
    // read and not from the choice made in the list in between.
    Choose(frame.cbModulateState, "DVB_S");
    frame.btnSet->click();
    ASSERT_GE(sets().size(), 1u);
    EXPECT_EQ(sets()[0][6], 14) << "DVB-S keeps the MODCOD byte as read";
}

TEST_F(SatFrameTest, SymbolRateIsClampedByStandard)
{
    struct Case {
        const char* standard;
        const char* typed;
        const char* kept;
    };
    // 8PSK keeps the rate between 1 and 30, and DVB-S stops at 45. The 44.5 for QPSK stays as
    // typed, which shows that the limit of 30 does not hold for both S2 standards. 27.5004 loses
    // its last decimals and is kept as 27.5.
    const Case cases[] = {
        {"DVB_S2 8PSK", "50", "30"},   {"DVB_S2 8PSK", "0.5", "1"}, {"DVB_S2 8PSK", "27.5004", "27.5"},
        {"DVB_S", "50", "45"},         {"DVB_S2 QPSK", "44.5", "44.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The standard is chosen before typing because the limit is applied when the field is
        // left, through edtSymbolRateExit.
        Choose(frame.cbModulateState, c.standard);
        type(frame.edtSymbolRate, c.typed, &D76Frame::edtSymbolRateExit, frame);
        EXPECT_EQ(frame.edtSymbolRate->text(), c.kept);
    }
}

TEST_F(SatFrameTest, AttenuationButtonsWriteTheEndsAndReadBack)
{
    struct Case {
        QToolButton* D76Frame::*button;
        Bytes sent;
    };
    // Read low byte first, 3B 01 is 0x013B or 315, which fits the 31.5 at the upper end of the
    // attenuation caption when counted in tenths. The other button goes straight to the lower end,
    // 0, whatever value was read.
    const Case cases[] = {
        {&D76Frame::sbtnRF_ATTUp, B({0x3B, 0x01, 0x00, 0x00})},
        {&D76Frame::sbtnRF_ATTDown, B({0x00, 0x00, 0x00, 0x00})},
    };
    unitHolds(SatModulatorBlock());
    frame.btnGet->click();
    for (const Case& c : cases) {
        dev.clearReceived();
        (frame.*c.button)->click();
        ASSERT_GE(sets().size(), 1u);
        EXPECT_EQ(Slice(sets()[0], 16, 4), c.sent);
        // The last datagram is the one that counts here: the read has to follow the write, so that
        // the page shows what the unit holds afterwards.
        const auto got = dev.received();
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got.back().bytes, getRequest()) << "the block is read again";
    }
}

TEST_F(SatFrameTest, VersionCaptionsTheFrequencyFieldsAndKeepsTheOutput)
{
    struct Case {
        int version;
        QString rf;
        QString att;
    };
    // Both versions have 3 as their low byte, so a page that looked at that byte alone would give
    // the RF captions twice. The trace prints the second one in decimal, as 259.
    const Case cases[] = {
        {3, "RF(950M - 2150M)", "ATT(0.0db - 31.5db)"},
        {0x0103, "IF Frequency(50M - 100M)", "IF Level ATT(0.0db - 31.5db)"},
    };
    unitHolds(SatModulatorBlock());
    frame.btnGet->click();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        dev.onPrefix(B({0x47, 0x0F}), FakeDevice::EchoHead(2, IdentityWithVersion(c.version)));
        frame.RefreshStatus();
        EXPECT_EQ(frame.lblRF->text(), c.rf);
        EXPECT_EQ(frame.lblRF_ATT->text(), c.att);
        EXPECT_EQ(frame.CachedVersion(), c.version);
        EXPECT_EQ(frame.cbModulateOn->currentText(), "modulation") << "the refill keeps the shown output";
    }
}

TEST_F(SatFrameTest, VersionWithoutAnswerKeepsTheCacheAndSetKeepsTheOutput)
{
    unitHolds(SatModulatorBlock());
    frame.btnGet->click();
    dev.onPrefix(B({0x47, 0x0F}), FakeDevice::EchoHead(2, IdentityWithVersion(3)));
    frame.RefreshStatus();
    {
        // The shortened wait ends with this block, so the refreshes outside it run with the usual
        // one.
        IdentityWaitScope shortWait(50);
        dev.silentTo(B({0x47, 0x0F}));
        frame.RefreshStatus();
    }
    EXPECT_EQ(frame.CachedVersion(), 3);
    EXPECT_EQ(frame.lblRF->text(), "RF(950M - 2150M)");
    // The newest rule is asked first, so this answer takes over from the silence set above.
    dev.onPrefix(B({0x47, 0x0F}), FakeDevice::EchoHead(2, IdentityWithVersion(3)));
    frame.RefreshStatus();
    frame.btnSet->click();
    ASSERT_GE(sets().size(), 1u);
    // Byte 40 is the value behind cbModulateOn, and the block gave it as 1, shown as "modulation".
    // Neither the lost answer nor the refreshes around it may change that choice.
    EXPECT_EQ(sets()[0][40], 1) << "never switched to a single tone unasked";
}

// The frequency fields' captions follow the firmware version. An identity
// answer lost before the first Get is no version: the Get asks it again, and
// the captions follow what the unit then tells; told nothing, they keep
// their plain texts and the operator is told why.
TEST_F(SatFrameTest, GetAsksTheVersionAThatWasLostBeforeAgain)
{
    struct Case {
        const char* what;
        int versionsLost;  // the identity answers lost, the first asking's on
        QString rf;
        QStringList told;
    };
    // With one answer lost, RefreshStatus goes without and the Get asks again and learns version
    // 3. With two lost, the Get's own question fails as well, so the caption stays "RF" and one
    // message is expected.
    const Case cases[] = {
        {"answered at once", 0, "RF(950M - 2150M)", {}},
        {"the first answer lost", 1, "RF(950M - 2150M)", {}},
        {"both answers lost", 2, "RF", {CatalogText(MsgId::VersionUnknownPlainCaptions)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        D76Frame fresh(nullptr);
        fresh.SetAddress(dev.ip(), dev.port());
        fresh.LoadCaptions();
        IdentityWaitScope shortWait(50);
        // The cases share the fixture's device, so the rules of the previous row are dropped
        // before new ones are set.
        dev.clearRules();
        unitHolds(SatModulatorBlock());
        dev.onPrefix(B({0x47, 0x0F}), FakeDevice::EchoHead(2, IdentityWithVersion(3)));
        if (c.versionsLost > 0)
            dev.silentTo(B({0x47, 0x0F}), c.versionsLost);  // asked first: the newest rule
        fresh.RefreshStatus();
        // Created after RefreshStatus, so the texts compared below are those raised during the
        // Get.
        DialogScript dialogs;
        fresh.btnGet->click();
        EXPECT_EQ(fresh.lblRF->text(), c.rf);
        EXPECT_EQ(dialogs.messageTexts(), c.told);
        EXPECT_EQ(fresh.edtRF->text(), "1200") << "the block read all the same";
    }
}

// Merely selecting an online unit reads it, the version twice when its
// first answer is lost. A version still untold is said on the page's read
// line, never in a box that would take the operator's next input; the
// operator's own Get then tells it in a box as well. Both satellite members.
TEST_F(SatFrameTest, ASelectionWhoseVersionWasLostTellsItOnThePageNotInABox)
{
    struct Case {
        const char* what;
        const SatModulatorMember* member;
        int versionsLost;  // the identity answers lost, the first asking's on
        QString rf;
        QString line;
    };
    const QString untold = CatalogText(MsgId::VersionUnknownPlainCaptions);
    const Case cases[] = {
        {"0x76 answered at once", &kD76Member, 0, "RF(950M - 2150M)", ""},
        {"0x76 the first answer lost", &kD76Member, 1, "RF(950M - 2150M)", ""},
        {"0x76 both answers lost", &kD76Member, 2, "RF", untold},
        {"0x4B both answers lost", &kD4BMember, 2, "RF", untold},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built from TfmD76 itself and not from D76Frame, because the member changes from row to
        // row.
        TfmD76 page(nullptr, *c.member);
        selection.selectUnit(static_cast<std::uint8_t>(c.member->typeCode), dev.ip(), dev.port());
        GetDevMange().Add(dev.ip(), c.member->typeCode);
        page.SetAddress(dev.ip(), dev.port());
        page.LoadCaptions();
        IdentityWaitScope shortWait(50);
        dev.clearRules();
        const auto type = static_cast<std::uint8_t>(c.member->typeCode);
        // The get request carries the member's type code, so the rule is written out here: the
        // fixture's own request is the one for 0x76 and would not match the 0x4B row.
        dev.onPrefix(B({0x47, type, 0x03}), FakeDevice::EchoHead(3, SatModulatorBlock()));
        dev.onPrefix(B({0x47, 0x0F}), FakeDevice::EchoHead(2, IdentityWithVersion(3)));
        if (c.versionsLost > 0)
            dev.silentTo(B({0x47, 0x0F}), c.versionsLost);
        // May be null if the page has no such label; the check below then compares a text that no
        // row expects, which gives a readable failure instead of a crash.
        const auto* line = page.findChild<QLabel*>(QStringLiteral("lblReadState"));
        {
            // This script ends before the operator's Get, so boxes from the selection and from the
            // Get are counted apart.
            DialogScript dialogs;
            page.SetActive(true);
            EXPECT_EQ(dialogs.messageTexts(), QStringList{}) << "no box on a mere selection";
            EXPECT_EQ(page.lblRF->text(), c.rf);
            EXPECT_EQ(page.edtRF->text(), "1200") << "the block read all the same";
            EXPECT_EQ(line ? line->text() : QStringLiteral("(no read line)"), c.line);
        }
        // The operator's own Get, with the version still lost: told in a box.
        dev.silentTo(B({0x47, 0x0F}), 2);
        DialogScript dialogs;
        page.btnGet->click();
        // In the rows that learned the version during the selection it is already cached, so the
        // new silence raises no box. Only where both answers were lost does the Get have to ask
        // again and report that it got none.
        EXPECT_EQ(dialogs.messageTexts(), c.versionsLost == 2 ? QStringList{untold} : QStringList{});
        page.SetActive(false);
        // The next row adds the same address again, possibly under another type code, so this
        // entry must not stay behind.
        GetDevMange().Remove(dev.ip(), c.member->typeCode);
    }
    // The last row leaves 0x4B selected, so the fixture's own 0x76 unit is selected again.
    selection.selectUnit(static_cast<std::uint8_t>(D76Frame::kTreeKind), dev.ip(), dev.port());
}

TEST_F(SatFrameTest, WordModeEnablesTheKeyFields)
{
    struct Case {
        const char* mode;
        const char* source;
        bool esw, sw, inputId, selectId;
    };
    // edtInputID needs both Mode E and the Input source: Mode E with Device leaves it off, and so
    // does Input with Mode 0.
    const Case cases[] = {
        {"Mode 1", "Device", false, true, false, false},
        {"Mode E", "Device", true, false, false, true},
        {"Mode E", "Input", true, false, true, true},
        {"Mode 0", "Input", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.source);
        // Between the second and third rows only the source changes, and choosing the same mode
        // again emits no index change. The rule therefore has to run on a change of cbSelectID as
        // well as on one of the word mode.
        Choose(frame.cbSelectID, c.source);
        Choose(frame.cbucWordMode, c.mode);
        EXPECT_EQ(frame.edtESWData->isEnabled(), c.esw);
        EXPECT_EQ(frame.lblESWData->isEnabled(), c.esw);
        EXPECT_EQ(frame.edtSWData->isEnabled(), c.sw);
        EXPECT_EQ(frame.edtInputID->isEnabled(), c.inputId);
        EXPECT_EQ(frame.cbSelectID->isEnabled(), c.selectId);
    }
}

// The rows that run more once shown (the standard fills the MODCOD list,
// the word mode applies its rule, a new version refills the output list)
// take a value no item carries as every list row does: unknown, and back to
// the unit as it gave it.
TEST_F(SatFrameTest, AStandardModeOrOutputNoItemCarriesShowsUnknownAndIsWrittenBackAsRead)
{
    struct Case {
        const char* what;
        std::size_t at;
        QComboBox* TfmD76::*list;
        std::uint8_t value;
    };
    const Case cases[] = {
        {"standard", 0, &TfmD76::cbModulateState, 0x77},
        {"word mode", 45, &TfmD76::cbucWordMode, 7},
        {"output", 40, &TfmD76::cbModulateOn, 9},
    };
    // Alternates between 3 and 0x0103, so each row's refresh brings a version other than the
    // cached one and the output list really is refilled: the rows use 0x0103, 3 and 0x0103.
    int version = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes block = SatModulatorBlock();
        block[c.at] = c.value;
        // Only one byte differs from the usual block in each row, so an unknown value in one list
        // is tested while the other two show known ones.
        unitHolds(block);
        frame.btnGet->click();
        EXPECT_EQ((frame.*c.list)->currentIndex(), -1);
        EXPECT_EQ((frame.*c.list)->placeholderText(), "unknown");
        // Another version: the output list is filled again.
        version = version == 3 ? 0x0103 : 3;
        dev.onPrefix(B({0x47, 0x0F}), FakeDevice::EchoHead(2, IdentityWithVersion(version)));
        frame.RefreshStatus();
        ASSERT_EQ(frame.CachedVersion(), version);
        // A refill that selected a default entry would show up here, and the write below would
        // then send that entry's value in place of the unit's.
        EXPECT_EQ((frame.*c.list)->currentIndex(), -1) << "after the refill";
        dev.clearReceived();
        frame.Button2->click();
        ASSERT_GE(sets().size(), 1u);
        EXPECT_EQ(sets()[0][c.at], c.value);
    }
}

// The standard, word mode and version shape the page; another unit shows
// it as a page that opened that unit first.
TEST_F(SatFrameTest, AnotherUnitShowsTheModesAndVersionCaptionsAsAFreshPage)
{
    // Gathers what the standard, the word mode and the version decide on the page: two choices,
    // two captions and whether the eight key controls are enabled.
    auto looks = [](const D76Frame& f) {
        std::vector<QString> out = {f.cbModulateState->currentText(), f.cbucWordMode->currentText(), f.lblRF->text(),
                                    f.lblRF_ATT->text()};
        for (QWidget* row : std::initializer_list<QWidget*>{f.lblESWData, f.edtESWData, f.lblSWData, f.edtSWData,
                                                            f.lblInputID, f.edtInputID, f.lblSelectID, f.cbSelectID})
            out.push_back(row->isEnabled() ? "offered" : "not offered");
        return out;
    };
    // A second address with no rules set for it, so neither page can learn a mode or a version
    // there.
    FakeDevice silent("127.0.0.3");
    D76Frame fresh(nullptr);
    fresh.SetAddress(silent.ip(), silent.port());
    fresh.LoadCaptions();

    Bytes block = SatModulatorBlock();
    block[0] = 2;   // DVB-S2 8PSK
    block[45] = 1;  // mode 1
    unitHolds(block);
    frame.btnGet->click();
    dev.onPrefix(B({0x47, 0x0F}), FakeDevice::EchoHead(2, IdentityWithVersion(3)));
    frame.RefreshStatus();
    // Makes sure the first unit has changed the page; otherwise the equality after the switch
    // would prove nothing.
    ASSERT_NE(looks(frame), looks(fresh));

    frame.SetAddress(silent.ip(), silent.port());
    EXPECT_EQ(looks(frame), looks(fresh));
    EXPECT_EQ(frame.CachedVersion(), TfmD76::kNoVersion) << "the next unit's version is asked again";
}

TEST_F(SatFrameTest, KeyTextsFillTheirWholeField)
{
    struct Case {
        QLineEdit* D76Frame::*edit;
        std::size_t offset;
        const char* text;
        Bytes sent;
    };
    // Two digits make one byte, from the left. The eleven digits 0a1b2c3d4e5 end in a lone 5,
    // which becomes the high half of its byte, 0x50. A key shorter than its eight-byte field is
    // followed by zeros: two after the six bytes of edtSWData, one after the seven of edtInputID.
    const Case cases[] = {
        {&D76Frame::edtSWData, 64, "0A1B2C3D4E5F", B({0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F, 0, 0})},
        {&D76Frame::edtSWData, 64, "0a1b2c3d4e5", B({0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x50, 0, 0})},
        {&D76Frame::edtSWData, 64, "", B({0, 0, 0, 0, 0, 0, 0, 0})},
        {&D76Frame::edtInputID, 56, "01020304050607", B({1, 2, 3, 4, 5, 6, 7, 0})},
        {&D76Frame::edtESWData, 48, "FFEEDDCCBBAA9988", B({0xFF, 0xEE, 0xDD, 0xCC, 0xBB, 0xAA, 0x99, 0x88})},
    };
    unitHolds(SatModulatorBlock());
    frame.btnGet->click();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        dev.clearReceived();
        (frame.*c.edit)->setText(c.text);
        frame.Button2->click();
        ASSERT_GE(sets().size(), 1u);
        // The whole eight-byte field is compared, so bytes left over from the key read before
        // would be noticed.
        EXPECT_EQ(Slice(sets()[0], c.offset, 8), c.sent);
    }
}

TEST_F(SatFrameTest, BadKeyTextIsRefusedAndNothingSent)
{
    unitHolds(SatModulatorBlock());
    frame.btnGet->click();
    // One text for each kind of refusal: seventeen digits, one more than eight bytes can hold,
    // then a letter outside the hexadecimal digits, then a space between digits.
    for (const char* text : {"0123456789ABCDEF0", "12G4", "12 34"}) {
        SCOPED_TRACE(text);
        // A new script for each text, so the single message expected below belongs to this text
        // alone.
        DialogScript dialogs;
        dev.clearReceived();
        frame.edtSWData->setText(text);
        frame.Button2->click();
        EXPECT_TRUE(sets().empty());
        // Has to be an ASSERT, because the next line takes the first element of the list.
        ASSERT_EQ(dialogs.messageTexts().size(), 1);
        EXPECT_TRUE(dialogs.messageTexts()[0].contains("not a valid hexadecimal key"));
    }
}

TEST_F(DvbSFrameTest, HidesTheS2ControlsAndTabsYetCarriesTheirFields)
{
    EXPECT_FALSE(frame.cbModulateState->isVisibleTo(&frame));
    EXPECT_FALSE(frame.cbModuCodeSel->isVisibleTo(&frame));
    EXPECT_FALSE(frame.chkPilotInsert->isVisibleTo(&frame));
    // The tabs are hidden but still part of pcPages, so indexOf finds them on this member as well.
    EXPECT_FALSE(frame.pcPages->isTabVisible(frame.pcPages->indexOf(frame.tabBiss)));
    EXPECT_FALSE(frame.pcPages->isTabVisible(frame.pcPages->indexOf(frame.tabBissPrgSel)));
    EXPECT_EQ(frame.lblModulateOn->text(), "IF Output");

    unitHolds(SatModulatorBlock());
    frame.btnGet->click();
    // The hidden list is still filled from the block. Together with the whole-block comparison
    // below, this shows that hiding a control does not drop its field from what is sent.
    EXPECT_EQ(frame.cbModuCodeSel->currentText(), "3/4");
    frame.btnSet->click();
    ASSERT_GE(sets().size(), 1u);
    EXPECT_EQ(sets()[0], SatModulatorBlock());
}

TEST(SatModulatorEmulator, AnswersVersionsAndBlock)
{
    // Checks the emulated units themselves, without a page: they report the same two versions that
    // the frame tests script by hand, 3 for type 0x76 and 0x0103 for 0x4B, and each gives its own
    // type code.
    for (int type : {0x76, 0x4B}) {
        HeadEndUnit unit(SatModulatorUnit(type));
        EXPECT_EQ(GetDeviceVersion(unit.ip(), unit.port()), type == 0x76 ? 3 : 0x0103);
        EXPECT_EQ(GetDeviceType(unit.ip(), unit.port()), type);
    }
}
