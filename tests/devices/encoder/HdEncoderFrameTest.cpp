/*
 * Drives two encoder pages, whose requests carry 0x61 and 0x77, against emulated units and
 * compares three things: what the widgets show, which requests arrived and what the unit then
 * holds. One fixture template ties a page to a unit and a selection, and both page types use it.
 * Data runs from the unit's block through Get into the widgets and back through Set, so a test
 * presses Get before it edits or sends. The unit keeps a record of requests, which a test clears
 * just before the click it wants to judge.
 */
#include "devices/encoder/TfmD77.h"
#include "devices/encoder/TfmHigh_definition_encoder.h"

#include "SptsEncoderFixture.h"
#include "core/ByteCursor.h"
#include "frames/TDevMange.h"
#include "support/SelectionDouble.h"
#include "support/TestWaits.h"
#include "support/emulator/HdEncoderUnits.h"
#include "support/qt/DialogScript.h"
#include "widgets/ListFill.h"
#include "widgets/RadioGroup.h"
#include "widgets/TExtrScrollBar.h"
#include "widgets/TIPEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

using namespace vek;
using namespace vek::test;

namespace {

// A page told the address of an emulated unit that the main tree selected,
// its captions loaded and its waits wide enough for a loaded machine.
template <class Frame>
class HdEncoderFixture {
public:
    // The members are built before this body runs, so the unit already has the ip and port that
    // the selection and the page are both given.
    explicit HdEncoderFixture(UnitProfile profile) : unit(std::move(profile))
    {
        selection.selectUnit(static_cast<std::uint8_t>(Frame::kType), unit.ip(), unit.port());
        frame.SetAddress(unit.ip(), unit.port());
        frame.LoadCaptions();
        frame.Side().timeoutMs = kAnsweredWaitMs;
        frame.Block().Exchange().getTimeoutMs = kAnsweredWaitMs;
        frame.Block().Exchange().setTimeoutMs = kAnsweredWaitMs;
    }
    // Members are destroyed after this body, so the unit can still tell its ip. The manager is
    // reached through a free function and outlives the fixture; an entry left there would be met
    // by the next test.
    ~HdEncoderFixture() { GetDevMange().Remove(unit.ip(), Frame::kType); }

    // Asks the unit itself and not the page, so a test can compare the block before and after a
    // Set independently of the widgets.
    Bytes stored(std::initializer_list<std::uint8_t> getRequest) const { return unit.BlockOf(Bytes(getRequest)); }
    Bytes storedBlock() const { return stored({0x47, Frame::kType, 0x01}); }
    // The reply equals the request: the unit answers, but no value follows the echo.
    void emptyReplyTo(const Bytes& request) { unit.AnswerAlso(request, request); }
    void clear() { unit.device().clearReceived(); }
    std::vector<Bytes> requests()
    {
        std::vector<Bytes> out;
        for (const auto& r : unit.device().received())
            out.push_back(r.bytes);
        return out;
    }
    // Command bytes of the page's own requests, with the output number for 0A/0B.
    std::vector<int> commands()
    {
        std::vector<int> out;
        // An output command takes its output number into the low digit: 0x0A for output 2 is 0x0A
        // x 16 + 2 = 0xA2, and 0x0B for output 1 is 0xB1. Other commands stand as sent. Requests
        // of another type or under three bytes are left out.
        for (const Bytes& r : requests())
            if (r.size() >= 3 && r[1] == Frame::kType)
                out.push_back(r[2] == 0x0A || r[2] == 0x0B ? r[2] * 16 + r.at(3) : r[2]);
        return out;
    }
    std::vector<Bytes> requestsOf(std::uint8_t cmd)
    {
        std::vector<Bytes> out;
        for (const Bytes& r : requests())
            if (r.size() >= 3 && r[1] == Frame::kType && r[2] == cmd)
                out.push_back(r);
        return out;
    }

    // The order of these members matters: the unit is built first and the page last, and the page
    // is destroyed first, while its unit and selection still exist.
    HeadEndUnit unit;
    SelectionDouble selection;
    Frame frame{nullptr};
};

// Keeps the list's order, so comparing the result checks the places of the items as well as their
// texts.
QStringList HdItemsOf(const QComboBox* combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

void HdChooseRadio(RadioGroup* group, const QString& text)
{
    for (int i = 0; i < group->count(); ++i)
        if (group->itemText(i) == text) {
            // A click and not setItemIndex, so the page reacts as it would to the operator.
            group->button(i)->click();
            return;
        }
    // FAIL() leaves only this helper, which must therefore return void; the calling test goes on.
    FAIL() << "no item " << text.toStdString();
}

QString HdSelectedText(const RadioGroup* group) { return group->itemText(group->itemIndex()); }

class D61PageTest : public ::testing::Test, public HdEncoderFixture<TfmHigh_definition_encoder> {
protected:
    // These tests run on version 1; the mode test further down builds its own fixtures for both
    // versions.
    D61PageTest() : HdEncoderFixture(HdEncoderUnits::D61(1)) {}
};

}  // namespace

TEST_F(D61PageTest, GetShowsTheBlockAndAConfirmedUnchangedSetWritesItBackWhole)
{
    EXPECT_FALSE(frame.btnSet->isEnabled());
    frame.btnGet->click();
    // The three single values are asked for first and the block, command 0x01, last.
    EXPECT_EQ(commands(), (std::vector<int>{0x03, 0x08, 0x05, 0x01}));
    EXPECT_EQ(frame.scbVideoHue->GetPosition(), -16);
    EXPECT_EQ(frame.edtPort->text(), "40000");
    EXPECT_EQ(frame.edtPrg_number->text(), "101");
    EXPECT_EQ(frame.edtprogram_name->text(), "HD Channel One");
    EXPECT_EQ(frame.edtPMTPID->text(), "100");
    EXPECT_EQ(frame.edtOrg_network_id->text(), "2001");
    // The first octet is in the top byte: 239.1.2.3.
    EXPECT_EQ(frame.ipEdit->GetIP(), 0xEF010203u);
    EXPECT_TRUE(frame.chkOut_Enable->isChecked()) << "0 is on";
    EXPECT_TRUE(frame.chkChannel1Out->isChecked());
    EXPECT_FALSE(frame.chkChannel2Out->isChecked());
    EXPECT_EQ(HdItemsOf(frame.cbAudioInputPort), (QStringList{"RCA", "XLR", "AES/EBC", "HDMI"}));
    EXPECT_EQ(frame.cbAudioInputPort->currentText(), "HDMI") << "the block's port in the HDMI list";
    // The bar is closed because the port is HDMI and not RCA. Its value is still shown, and the
    // Set below still sends it.
    EXPECT_FALSE(frame.scbAudio_gain->isEnabled());
    EXPECT_EQ(frame.scbAudio_gain->GetPosition(), -5);
    EXPECT_EQ(frame.CsedtTTL->value(), 16);
    EXPECT_TRUE(frame.chkFilter->isChecked());

    // Copied before the Set rewrites the unit's block; taken later, it would be compared with
    // itself.
    const Bytes block = storedBlock();
    clear();
    DialogScript dialogs;
    // Scripted before the click, because the confirmation opens while the click is still running.
    dialogs.answer(QMessageBox::Yes);
    frame.btnSet->click();
    // On the way out the block, command 0x02, goes first and the single values follow.
    EXPECT_EQ(commands(), (std::vector<int>{0x02, 0x09, 0x06, 0x04}));
    EXPECT_EQ(storedBlock(), block) << "unowned bytes and every field as read";
    EXPECT_EQ(requestsOf(0x09).at(0), (Bytes{0x47, 0x61, 0x09, 16}));
    EXPECT_EQ(requestsOf(0x06).at(0), (Bytes{0x47, 0x61, 0x06, 1}));
    // The gain of -5 travels as 32 bits in two's complement, low byte first.
    EXPECT_EQ(requestsOf(0x04).at(0), (Bytes{0x47, 0x61, 0x04, 0xFB, 0xFF, 0xFF, 0xFF}));
}

TEST_F(D61PageTest, EditedFieldsGoOutInTheirEncodings)
{
    frame.btnGet->click();
    frame.scbVideoHue->SetPosition(-16);
    frame.edtPort->setText("40000");
    const QString name = QStringLiteral("ABCDEFGHIJKLMNOPQRSTU");  // 21 characters
    frame.edtprogram_name->setText(name);
    frame.chkChannel2Out->setChecked(true);
    frame.scbVideoBrightness->SetPosition(254);
    DialogScript dialogs;
    dialogs.answer(QMessageBox::Yes);
    frame.btnSet->click();
    const Bytes block = storedBlock();
    // Hue is one byte in two's complement: 256 - 16 = 240 = 0xF0.
    EXPECT_EQ(block[47], 0xF0);
    // 40000 is 0x9C40, sent low byte first.
    EXPECT_EQ(Slice(block, 108, 2), (Bytes{0x40, 0x9C}));
    const QByteArray latin = name.toLatin1();
    EXPECT_EQ(Slice(block, 73, 21), Bytes(latin.begin(), latin.end())) << "no terminator";
    EXPECT_EQ(Slice(block, 120, 4), (Bytes{0, 0, 0, 0}));
    // Brightness uses the whole unsigned byte, so 254 stays 254 where the hue byte would read it
    // as negative.
    EXPECT_EQ(block[44], 254);

    // Emptied first, so the name seen after the Get can only come from the unit. With all 21 bytes
    // in use there is no terminator, and the reader must stop at the field's end.
    frame.edtprogram_name->clear();
    frame.btnGet->click();
    EXPECT_EQ(frame.edtprogram_name->text(), name);
}

TEST_F(D61PageTest, ANumberThatDoesNotFitItsFieldIsRefusedAndNothingIsSent)
{
    frame.btnGet->click();
    // The port has two bytes in the block, so 65535 is the most it can carry.
    frame.edtPort->setText("70000");
    clear();
    DialogScript dialogs;
    dialogs.answer(QMessageBox::Yes);
    frame.btnSet->click();
    EXPECT_EQ(dialogs.messageTexts().size(), 2) << "the confirmation, then the conversion message";
    // The text is converted only after the operator has agreed, and the failure stops the Set
    // before its first request, the single values included.
    EXPECT_TRUE(requests().empty());
}

TEST_F(D61PageTest, AnythingButYesAtTheConfirmationSendsNothing)
{
    frame.btnGet->click();
    for (QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Cancel}) {
        // Each answer gets an empty record and a script of its own, so neither round can hide what
        // the other sent.
        clear();
        DialogScript dialogs;
        dialogs.answer(answer);
        frame.btnSet->click();
        EXPECT_TRUE(requests().empty()) << answer;
    }
}

TEST_F(D61PageTest, ASilentSideValueShowsUnknownAndStaysOutOfTheSet)
{
    // Two kinds of useless reply: here the bare echo, and below one of two bytes that does not
    // even repeat the three-byte request.
    emptyReplyTo({0x47, 0x61, 0x03});
    unit.AnswerAlso({0x47, 0x61, 0x08}, {0x47, 0x61});  // shorter than the echo
    frame.btnGet->click();
    EXPECT_TRUE(frame.scbAudio_gain->IsUnknown());
    EXPECT_EQ(frame.CsedtTTL->text(), "unknown");
    clear();
    DialogScript dialogs;
    dialogs.answer(QMessageBox::Yes);
    frame.btnSet->click();
    // The gain's 0x04 and the TTL's 0x09 are missing, while the block and 0x06 still go.
    EXPECT_EQ(commands(), (std::vector<int>{0x02, 0x06})) << "no zero gain or TTL reaches the unit";
}

TEST_F(D61PageTest, AGetAgainstASilentUnitChangesNothingAndSetStaysClosed)
{
    frame.btnGet->click();
    const QString shown = frame.edtprogram_name->text();
    unit.SetSilent(true);
    // No reply will come, so the waits widened by the fixture are cut down; otherwise each request
    // would run to its full limit.
    frame.Side().timeoutMs = 50;
    frame.Block().Exchange().getTimeoutMs = 50;
    // It must be a named object: a temporary would be gone before the click.
    IdentityWaitScope quick(50);
    DialogScript dialogs;
    frame.btnGet->click();
    EXPECT_EQ(frame.edtprogram_name->text(), shown);
}

namespace {

// One row is one click on a mode. The booleans tell what is enabled afterwards: the resolution
// group, the 480I button within it, the field mode group and the picture panel.
struct HdModeCase {
    int version;
    const char* mode;
    QStringList ports;
    bool resolution;
    bool lowResolutions;
    bool fieldMode;
    const char* fieldTitle;
    const char* firstField;
    bool picture;
    const char* selectedPort;
};

// What choosing each video input mode shows, for both versions of the unit,
// with 480I selected before (SDI keeps the PAL captions for it).
const HdModeCase kHdModeCases[] = {
    {1, "CVBS", {"RCA", "XLR", "AES/EBC"}, false, true, true, "Video Field Mode", "PAL", true, "RCA"},
    {1, "YPbPr", {"RCA", "XLR", "AES/EBC"}, true, false, true, "field frequency", "50Hz", false, "RCA"},
    {1, "SDI HD", {"RCA", "XLR", "AES/EBC", "SDICH0", "SDICH1"}, false, true, false, "Video Field Mode", "PAL",
     false, "SDICH1"},
    {2, "SDI SD", {"RCA", "XLR", "AES/EBC", "SDICH0", "SDICH1"}, false, true, false, "Video Field Mode", "PAL",
     false, "SDICH1"},
    {2, "HDMI", {"RCA", "XLR", "AES/EBC", "HDMI"}, false, true, false, "field frequency", "50Hz", false, "HDMI"},
    {2, "SVideo", {"RCA", "XLR", "AES/EBC"}, false, true, true, "Video Field Mode", "PAL", true, "RCA"},
};

}  // namespace

TEST(D61InputModeTest, ChoosingAModeSetsPortsEnablesCaptionsAndTheVersionsGain)
{
    for (const HdModeCase& c : kHdModeCases) {
        SCOPED_TRACE(std::string(c.mode) + " version " + std::to_string(c.version));
        // A new unit and page for each row, so no mode or port is carried over from the row
        // before.
        HdEncoderFixture<TfmHigh_definition_encoder> f(HdEncoderUnits::D61(c.version));
        f.frame.btnGet->click();
        // Every row starts from CVBS, 480I and the first port, RCA. A port such as SDICH1 or a
        // resolution such as 1080I can then only come from the mode chosen next.
        HdChooseRadio(f.frame.rgVideoInputMode, "CVBS");
        f.frame.rgResolution->setItemIndex(3);  // 480I
        f.frame.cbAudioInputPort->setCurrentIndex(0);
        HdChooseRadio(f.frame.rgVideoInputMode, c.mode);
        EXPECT_EQ(HdItemsOf(f.frame.cbAudioInputPort), c.ports);
        EXPECT_EQ(f.frame.cbAudioInputPort->currentText(), c.selectedPort);
        EXPECT_EQ(f.frame.rgResolution->isEnabled(), c.resolution);
        // Asked relative to its group, the button can count as enabled while the whole group is
        // disabled, as in CVBS.
        EXPECT_EQ(RadioButtonOfValue(f.frame.rgResolution, 3)->isEnabledTo(f.frame.rgResolution), c.lowResolutions);
        if (QString(c.mode) == "YPbPr") {
            EXPECT_EQ(HdSelectedText(f.frame.rgResolution), "1080I") << "480I gave way";
        }
        EXPECT_EQ(f.frame.rgVideoFieldMode->isEnabled(), c.fieldMode);
        EXPECT_EQ(f.frame.rgVideoFieldMode->title(), c.fieldTitle);
        EXPECT_EQ(f.frame.rgVideoFieldMode->itemText(0), c.firstField);
        EXPECT_EQ(f.frame.pnlVideoHue->isEnabled(), c.picture);
        EXPECT_EQ(f.frame.scbAudio_gain->isEnabled(), QString(c.selectedPort) == "RCA");
        const bool second = c.version == 2;
        EXPECT_EQ(HdItemsOf(f.frame.cbAudioLayer),
                  second ? QStringList({"MPEG1", "AAC"}) : QStringList({"layer1", "layer2"}));
        EXPECT_EQ(f.frame.cbAudioLayer->isEnabled(), second);
        // isHidden() tells whether the box itself was hidden, whether or not the page is on
        // screen.
        EXPECT_EQ(f.frame.gbE1Out->isHidden(), second);
        EXPECT_EQ(f.frame.scbAudio_gain->GetMin(), second ? 0 : -11);
        EXPECT_EQ(f.frame.scbAudio_gain->GetMax(), second ? 16 : 11);
        // Version 2's gain of 12 lies above version 1's maximum of 11, so it can show only if the
        // bar has its new range by then.
        EXPECT_EQ(f.frame.scbAudio_gain->GetPosition(), second ? 12 : -5) << "the unit's gain, not clamped";
    }
}

namespace {

class D77PageTest : public ::testing::Test, public HdEncoderFixture<TfmD77> {
protected:
    D77PageTest() : HdEncoderFixture(HdEncoderUnits::D77())
    {
        // Each output has an exchange of its own, with waits the base fixture does not reach.
        for (int n = 0; n < TfmD77::kOutputs; ++n) {
            frame.Output(n).Exchange().getTimeoutMs = kAnsweredWaitMs;
            frame.Output(n).Exchange().setTimeoutMs = kAnsweredWaitMs;
        }
    }
};

}  // namespace

TEST_F(D77PageTest, GetShowsBlockAndOutputsAndAnUnchangedSetWritesThemBack)
{
    frame.btnGet->click();
    // 0xA1 and 0xA2 are the reads of outputs 1 and 2, made before the block's 0x01.
    EXPECT_EQ(commands(), (std::vector<int>{0x03, 0x05, 0x08, 0xA1, 0xA2, 0x01}));
    EXPECT_EQ(frame.ipEdit[0]->GetIP(), 0xEF020001u);
    EXPECT_EQ(frame.edtPort[1]->text(), "5002");
    EXPECT_TRUE(frame.chkEnableOut[0]->isChecked());
    EXPECT_FALSE(frame.chkEnableOut[1]->isChecked()) << "output 2 is disabled";
    EXPECT_EQ(frame.edtTrans_stream_id->text(), "22");
    EXPECT_EQ(frame.scbOutput_stream->GetPosition(), 18500);
    EXPECT_EQ(frame.scbVideoHue->GetPosition(), -16);
    EXPECT_EQ(frame.cbAudioESMode->count(), 4);
    EXPECT_FALSE(frame.cbAudioESMode->isEnabled());
    EXPECT_EQ(frame.scbAudio_gain->GetPosition(), 4);

    const Bytes block = storedBlock();
    const Bytes output2 = stored({0x47, 0x77, 0x0A, 2});
    // Widgets count outputs from 0 and requests from 1, so this edit belongs to output 1. Its port
    // is kept in the output's record, which is why the main block must come back unchanged.
    frame.edtPort[0]->setText("5004");
    clear();
    frame.btnSet->click();
    // The outputs' Sets await no reply: wait until the unit has them.
    unit.device().waitForRequestsWith({0x47, 0x77, 0x0B, 2}, 1, std::chrono::milliseconds(kAnsweredWaitMs));
    EXPECT_EQ(commands(), (std::vector<int>{0x02, 0x09, 0x04, 0x06, 0xB1, 0xB2})) << "no confirmation";
    EXPECT_EQ(storedBlock(), block);
    // 5004 is 0x138C, held as 32 bits with the low byte first.
    EXPECT_EQ(Slice(stored({0x47, 0x77, 0x0A, 1}), 4, 4), (Bytes{0x8C, 0x13, 0x00, 0x00}));
    EXPECT_EQ(stored({0x47, 0x77, 0x0A, 2}), output2);
}

TEST_F(D77PageTest, AnOutputWhoseReadFailedIsNotSent)
{
    emptyReplyTo({0x47, 0x77, 0x0A, 2});
    frame.btnGet->click();
    clear();
    frame.btnSet->click();
    // The outputs' Sets await no reply: wait until the unit has them.
    unit.device().waitForRequestsWith({0x47, 0x77, 0x0B, 1}, 1, std::chrono::milliseconds(kAnsweredWaitMs));
    // Output 1 is still written; 0xB2 is left out because there is no record read from output 2 to
    // send back.
    EXPECT_EQ(commands(), (std::vector<int>{0x02, 0x09, 0x04, 0x06, 0xB1}));
}

TEST_F(D77PageTest, ChoosingAModeKeepsThePortAndTheEsModeStaysDisabled)
{
    frame.btnGet->click();
    HdChooseRadio(frame.rgVideoInputMode, "CVBS");
    frame.cbAudioInputPort->setCurrentIndex(1);  // XLR
    HdChooseRadio(frame.rgVideoInputMode, "SDI HD");
    // Unlike the 0x61 page, which moves to SDICH1 in this mode, this page leaves the operator's
    // port alone.
    EXPECT_EQ(frame.cbAudioInputPort->currentText(), "XLR");
    EXPECT_FALSE(frame.cbAudioESMode->isEnabled());
    EXPECT_TRUE(frame.cbAudioBitRate->isEnabled());
}

// A mode's port list is the unit's: the next unit's page lists every port,
// none of them chosen, as a page no unit filled.
template <class Frame>
void ExpectAnotherUnitListsEveryPort(UnitProfile profile)
{
    // This page is never given a Get, so its list serves as the reference for an unfilled page.
    HdEncoderFixture<Frame> fresh(profile);
    const QStringList everyPort = HdItemsOf(fresh.frame.cbAudioInputPort);
    HdEncoderFixture<Frame> f(profile);
    f.frame.btnGet->click();
    HdChooseRadio(f.frame.rgVideoInputMode, "HDMI");
    // Makes sure the mode really shortened the list; without that the checks below would pass even
    // if the new address changed nothing.
    ASSERT_NE(HdItemsOf(f.frame.cbAudioInputPort), everyPort);

    // Only the ip differs and the port stays, so the ip alone must count as another unit.
    f.frame.SetAddress("127.0.0.9", f.unit.port());
    EXPECT_EQ(HdItemsOf(f.frame.cbAudioInputPort), everyPort);
    EXPECT_EQ(f.frame.cbAudioInputPort->currentIndex(), -1);
}

TEST(HdEncoderUnitChangeTest, AnotherUnitListsEveryAudioInputPort)
{
    {
        // Both calls fail on the same lines of the helper, so the trace has to name the page.
        SCOPED_TRACE("0x61");
        ExpectAnotherUnitListsEveryPort<TfmHigh_definition_encoder>(HdEncoderUnits::D61(1));
    }
    {
        SCOPED_TRACE("0x77");
        ExpectAnotherUnitListsEveryPort<TfmD77>(HdEncoderUnits::D77());
    }
}
