// The SDI encoder page (0x62) and the IP encoder page (kind 21, wire 0x56)
// against their emulated units: what Get shows, what Set writes back, the
// row encodings the blocks use, and the IP encoder's gain item.
#include "devices/encoder/TfmIp_Encoder.h"
#include "devices/encoder/TfmSDI_Encoder.h"

#include "SptsEncoderFixture.h"
#include "frames/BlockBinding.h"
#include "frames/TDevMange.h"
#include "support/SelectionDouble.h"
#include "support/TestWaits.h"
#include "support/emulator/SingleEncoderUnits.h"
#include "support/qt/DialogScript.h"
#include "widgets/TExtrScrollBar.h"
#include "widgets/TIPEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

using namespace vek;
using namespace vek::test;

namespace {

// Here a unit's kind and the type byte in its requests may differ: the IP encoder is kind 21 and
// 0x56 on the wire. Selection and device manager go by the kind, while commands() and
// storedBlock() go by the wire type.
template <class Frame>
class SingleEncoderFixture {
public:
    SingleEncoderFixture(UnitProfile profile, int wireType) : unit(std::move(profile)), wire_(wireType)
    {
        selection.selectUnit(static_cast<std::uint8_t>(unit.kind()), unit.ip(), unit.port());
        frame.SetAddress(unit.ip(), unit.port());
        frame.LoadCaptions();
        frame.Side().timeoutMs = kAnsweredWaitMs;
        // Each side row has a wait of its own besides the common one. Rows() gives them out as
        // const, so the cast is needed to widen them.
        for (const SideRow& row : frame.Side().Rows())
            const_cast<SideRow&>(row).timeoutMs = kAnsweredWaitMs;
        frame.Block().Exchange().getTimeoutMs = kAnsweredWaitMs;
        frame.Block().Exchange().setTimeoutMs = kAnsweredWaitMs;
    }
    // Runs before the members are destroyed, so the unit's ip and kind can still be read.
    ~SingleEncoderFixture() { GetDevMange().Remove(unit.ip(), unit.kind()); }

    Bytes storedBlock() const { return unit.BlockOf({0x47, static_cast<std::uint8_t>(wire_), 0x03}); }
    std::vector<Bytes> requests()
    {
        std::vector<Bytes> out;
        for (const auto& r : unit.device().received())
            out.push_back(r.bytes);
        return out;
    }
    // Keeps only the command byte, in order of arrival, of requests that carry this page's wire
    // type.
    std::vector<int> commands()
    {
        std::vector<int> out;
        for (const Bytes& r : requests())
            if (r.size() >= 3 && r[1] == wire_)
                out.push_back(r[2]);
        return out;
    }
    void clear() { unit.device().clearReceived(); }

    // Built before the page and destroyed after it, so the page never outlives the unit it talks
    // to.
    HeadEndUnit unit;
    SelectionDouble selection;
    Frame frame{nullptr};

private:
    int wire_;
};

class SdiEncoderPageTest : public ::testing::Test, public SingleEncoderFixture<TfmSDI_Encoder> {
protected:
    SdiEncoderPageTest() : SingleEncoderFixture(SingleEncoderUnits::Sdi(), 0x62) {}
};

class IpEncoderPageTest : public ::testing::Test, public SingleEncoderFixture<TfmIp_Encoder> {
protected:
    IpEncoderPageTest() : SingleEncoderFixture(SingleEncoderUnits::IpEncoder(), 0x56) {}
    // The gain is not part of the block; it is an item with its own request, so it needs its own
    // look into the unit.
    Bytes storedGain() const { return unit.BlockOf({0x47, 0x56, 0x05, 0x01, 0x00}); }
};

// Takes its block by value, so the caller's copy stays as read. An offset past the end throws
// instead of writing outside the block.
Bytes WithBytes(Bytes b, std::initializer_list<std::pair<std::size_t, std::uint8_t>> bytes)
{
    for (const auto& [at, value] : bytes)
        b.at(at) = value;
    return b;
}

// A box whose field any non-zero value checks: the unit's value goes back as
// given while the box is untouched; a changed box writes 1 or 0.
void ExpectNonZeroChecks(BlockBinding& block, const Bytes& read, std::size_t at, std::size_t width, QCheckBox* box)
{
    // Little-endian; a one-byte field takes the low byte.
    for (const std::uint32_t value : {1u, 0u, 2u, 0xFFu, 0x80000000u, 0xFFFFFFFFu}) {
        // The box and the value are named because several fields run through these same lines.
        SCOPED_TRACE(testing::Message() << box->objectName().toStdString() << " " << value);
        Bytes given = read;
        for (std::size_t i = 0; i < width; ++i)
            given.at(at + i) = std::uint8_t(value >> (8 * i));
        const Bytes field = Slice(given, at, width);
        // Judged from the bytes really placed and not from the value: 0x80000000 in a one-byte
        // field leaves just its low byte, 0, and the box must then be off.
        const bool nonZero = std::ranges::any_of(field, [](std::uint8_t b) { return b != 0; });
        // Show and Build work on bytes alone, so these cases need no exchange with the unit.
        block.Show(given);
        EXPECT_EQ(box->isChecked(), nonZero);
        // Must come before the click, which gives up the unit's own value for good.
        EXPECT_EQ(Slice(block.Build(given), at, width), field) << "untouched";
        box->click();
        Bytes changed(width, 0);
        // A box that was on writes all zeros, even over 0xFFFFFFFF; one that was off writes 1 in
        // the low byte and zeros above it.
        changed[0] = nonZero ? 0 : 1;
        EXPECT_EQ(Slice(block.Build(given), at, width), changed) << "changed";
    }
}

}  // namespace

TEST_F(SdiEncoderPageTest, GetShowsTheBlockAndAnUnchangedSetWritesItBackWhole)
{
    EXPECT_FALSE(frame.btnSet->isEnabled()) << "nothing to write before a read";
    frame.btnGet->click();
    // This page reads everything with one request and has no side values to ask for.
    EXPECT_EQ(commands(), std::vector<int>{0x03});
    EXPECT_EQ(frame.edtPMTPID->text(), "100");
    EXPECT_EQ(frame.edtVideoPID->text(), "101");
    EXPECT_EQ(frame.cbVideoFieldMode->currentText(), "PAL50Hz");
    EXPECT_EQ(frame.cbAudioESMode->currentText(), "Joint Stereo");
    EXPECT_EQ(frame.cbAudioSamplingFreq->currentText(), "44.1K");
    EXPECT_EQ(frame.cbAudioBitRate->currentText(), "256");
    EXPECT_EQ(frame.cbAudioLayer->currentText(), "Layer2");
    EXPECT_EQ(frame.cbResolution->currentText(), "480*576");
    EXPECT_EQ(frame.cbVideoInputMode->currentText(), "YPbPr");
    EXPECT_EQ(frame.edtSystemBitRate->text(), "6000");
    EXPECT_EQ(frame.edtPort->text(), "1234");
    EXPECT_EQ(frame.edtprogram_name->text(), "SD Channel");
    EXPECT_EQ(frame.scbVideoHue->GetPosition(), 200) << "Pr saturation, unsigned";
    EXPECT_TRUE(frame.chkOut_Enable->isChecked());
    EXPECT_TRUE(frame.rbVBR->isChecked());
    EXPECT_EQ(frame.ipEdit->GetIP(), 0xEF030201u);
    EXPECT_EQ(frame.scbOutput_stream->GetPosition(), 5500);
    EXPECT_EQ(frame.edtorg_network_id->text(), "2002");
    EXPECT_EQ(frame.edtPrg_number->text(), "50000");
    EXPECT_EQ(frame.edtTrans_stream_id->text(), "31");

    const Bytes block = storedBlock();
    clear();
    DialogScript dialogs;
    frame.btnSet->click();
    EXPECT_EQ(commands(), std::vector<int>{0x04});
    EXPECT_EQ(storedBlock(), block) << "unowned bytes 187, 202 and 203 and every field as read";
    // No confirmation is asked here, so a Set with nothing wrong runs without any dialog.
    EXPECT_TRUE(dialogs.messageTexts().empty());
}

TEST_F(SdiEncoderPageTest, FieldsGoOutInTheirEncodings)
{
    frame.btnGet->click();
    const Bytes read = storedBlock();
    struct Case {
        const char* what;
        std::function<void()> edit;
        std::size_t offset;
        Bytes sent;
    };
    // PIDs are typed in hex: 100 is 0x100 and goes out as 00 01 00 00. The program number is
    // decimal: 50000 is 0xC350 and goes out as 50 C3. An emptied list sends -1 in the width of its
    // field, which is 255 in one byte.
    const Case cases[] = {
        {"PMT PID as 32 bits", [&] { frame.edtPMTPID->setText("100"); }, 0, {0x00, 0x01, 0x00, 0x00}},
        {"Layer1 is 3", [&] { frame.cbAudioLayer->setCurrentIndex(0); }, 36, {3, 0, 0, 0}},
        {"no input mode is 255", [&] { frame.cbVideoInputMode->setCurrentIndex(-1); }, 180, {0xFF}},
        {"no field mode is -1", [&] { frame.cbVideoFieldMode->setCurrentIndex(-1); }, 16, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"CBR is 0", [&] { frame.rbCBR->click(); }, 186, {0}},
        {"program number", [&] { frame.edtPrg_number->setText("50000"); }, 198, {0x50, 0xC3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts every widget back to the block as read, so the edits of earlier cases do not pile
        // up.
        frame.Block().Show(read);
        c.edit();
        const Bytes built = frame.Block().Build(read);
        EXPECT_EQ(Slice(built, c.offset, c.sent.size()), c.sent);
    }
}

TEST_F(SdiEncoderPageTest, ValuesNotInAListShowUnknownAndSetWritesThemBackAsRead)
{
    frame.btnGet->click();
    // 22050 is 0x5622, low byte first in bytes 28 to 31.
    const Bytes odd = WithBytes(storedBlock(), {{28, 0x22}, {29, 0x56}, {30, 0}, {31, 0}, {180, 0x10}});  // 22050 Hz
    frame.Block().Show(odd);
    for (const QComboBox* list : {frame.cbAudioSamplingFreq, frame.cbVideoInputMode}) {
        EXPECT_EQ(list->currentIndex(), -1) << list->objectName().toStdString();
        EXPECT_EQ(list->placeholderText(), "unknown") << list->objectName().toStdString();
    }
    // An index of -1 has no value to send, so the bytes come from the block that was read. That
    // differs from a list the operator emptied, which sends 255 for the input mode.
    const Bytes built = frame.Block().Build(odd);
    EXPECT_EQ(Slice(built, 28, 4), Le32({22050}));
    EXPECT_EQ(built.at(180), 0x10);
}

// Video multiplexing (bytes 24-27) and IP out (byte 185) are on for any
// non-zero value.
TEST_F(SdiEncoderPageTest, BoxesOnForAnyNonZeroValueSendTheUnitsValueBackUntouched)
{
    frame.btnGet->click();
    ExpectNonZeroChecks(frame.Block(), storedBlock(), 24, 4, frame.chkBroadcast);
    ExpectNonZeroChecks(frame.Block(), storedBlock(), 185, 1, frame.chkOut_Enable);
}

TEST_F(SdiEncoderPageTest, ASixtyFourCharacterNameGoesOutWithoutTerminatorAndReadsBack)
{
    frame.btnGet->click();
    const QString name(64, QLatin1Char('N'));
    frame.edtprogram_name->setText(name);
    DialogScript dialogs;
    frame.btnSet->click();
    // The name fills bytes 116 to 179, and the video input mode follows at 180. A terminator after
    // the 64th character would overwrite it.
    EXPECT_EQ(Slice(storedBlock(), 116, 64), Bytes(64, 'N'));
    // Emptied first, so the text found after the Get must have come from the unit.
    frame.edtprogram_name->clear();
    frame.btnGet->click();
    EXPECT_EQ(frame.edtprogram_name->text(), name);
}

TEST_F(SdiEncoderPageTest, ANumberThatDoesNotFitIsRefusedAndNothingIsSent)
{
    frame.btnGet->click();
    // 70000 is too large for the number's two bytes, and x1 is no number at all.
    for (const char* text : {"70000", "x1"}) {
        SCOPED_TRACE(text);
        frame.edtPrg_number->setText(QString::fromLatin1(text));
        clear();
        // A new script for each text, so that one message is the full count every time.
        DialogScript dialogs;
        frame.btnSet->click();
        EXPECT_EQ(dialogs.messageTexts().size(), 1) << "the conversion message";
        EXPECT_TRUE(requests().empty());
    }
}

TEST_F(IpEncoderPageTest, GetShowsBlockAndGainAndSetWritesTheBlockThenTheGain)
{
    frame.btnGet->click();
    EXPECT_EQ(frame.scbAudio_gain->GetPosition(), -3);
    EXPECT_EQ(frame.scbVideoHue->GetPosition(), -5) << "0x85";
    EXPECT_FALSE(frame.chkChannel1Out->isChecked());
    EXPECT_TRUE(frame.chkChannel2Out->isChecked());
    EXPECT_FALSE(frame.chkChannel3Out->isChecked());
    EXPECT_TRUE(frame.chkChannel4Out->isChecked());
    EXPECT_EQ(frame.edtPrg_number->text(), "40000");
    EXPECT_EQ(frame.cbVideoInputMode->currentText(), "SVideo");
    EXPECT_EQ(frame.cbAudioInputPort->currentText(), "RCA");
    EXPECT_EQ(frame.cbAudioBitRate->currentText(), "128");
    EXPECT_EQ(frame.cbAspect_ratio->currentText(), "16:9");
    EXPECT_TRUE(frame.chkEnableInsertNIT->isChecked());
    EXPECT_TRUE(frame.rbCBR->isChecked());
    EXPECT_EQ(frame.ipEdit->GetIP(), 0xEF040506u);
    EXPECT_EQ(frame.chkBroadcast->text(), "Radio Server");

    const Bytes block = storedBlock();
    // Only the gain is changed. It travels outside the block, so the block must still come back
    // identical.
    frame.scbAudio_gain->SetPosition(-11);
    clear();
    DialogScript dialogs;
    frame.btnSet->click();
    // The block goes first and the gain follows in its own command.
    EXPECT_EQ(commands(), (std::vector<int>{0x04, 0x06}));
    EXPECT_EQ(storedBlock(), block) << "unowned bytes 208 and 209 and every field as read";
    // The last four bytes are -11 in two's complement, low byte first: 0xF5 is 256 - 11.
    EXPECT_EQ(requests().back(), (Bytes{0x47, 0x56, 0x06, 0x01, 0x00, 0x01, 0x00, 0x04, 0x00, 0xF5, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Slice(storedGain(), 4, 4), Le32({-11}));
}

TEST_F(IpEncoderPageTest, OnlyAGainReplyCarryingTheValueCounts)
{
    struct Case {
        const char* what;
        std::optional<Bytes> reply;  // none: the unit keeps silent about the gain
        std::optional<int> shown;
    };
    const Bytes echo = {0x47, 0x56, 0x05, 0x01, 0x00};
    // The echo takes 5 bytes and the item 8 more, its value in the last four, so 13 bytes are
    // needed. The 12-byte reply already holds F5 FF FF but lacks the value's top byte, and it must
    // count as no gain and not as a partly read number.
    const Case cases[] = {
        {"13 bytes", Join(echo, {0x01, 0x00, 0x04, 0x00, 0xF5, 0xFF, 0xFF, 0xFF}), -11},
        {"6 bytes", Join(echo, {0x01}), std::nullopt},
        {"12 bytes", Join(echo, {0x01, 0x00, 0x04, 0x00, 0xF5, 0xFF, 0xFF}), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case gets its own unit, so one altered reply does not reach the next case.
        HeadEndUnit odd(SingleEncoderUnits::IpEncoder());
        odd.AnswerAlso(echo, *c.reply);
        // The page and the selection are both moved to the new unit, so that they keep naming the
        // same one.
        frame.SetAddress(odd.ip(), odd.port());
        selection.selectUnit(21, odd.ip(), odd.port());
        frame.btnGet->click();
        if (c.shown) {
            EXPECT_EQ(frame.scbAudio_gain->GetPosition(), *c.shown);
        } else {
            EXPECT_TRUE(frame.scbAudio_gain->IsUnknown());
            // Drops the requests of the Get, so that only the Set is left to look at.
            odd.device().clearReceived();
            DialogScript dialogs;
            frame.btnSet->click();
            std::vector<int> sent;
            // Read from this unit directly, because the fixture's commands() looks at the
            // fixture's own unit.
            for (const auto& r : odd.device().received())
                sent.push_back(r.bytes.at(2));
            EXPECT_EQ(sent, std::vector<int>{0x04}) << "the gain stays out of the Set";
        }
    }
}

// Broadcast (bytes 24-27), output (186) and NIT insertion (206) are on for
// any non-zero value.
TEST_F(IpEncoderPageTest, BoxesOnForAnyNonZeroValueSendTheUnitsValueBackUntouched)
{
    frame.btnGet->click();
    // The helper is run on a four-byte field and then on one-byte fields, since the large values
    // shrink to their low byte in the latter.
    ExpectNonZeroChecks(frame.Block(), storedBlock(), 24, 4, frame.chkBroadcast);
    ExpectNonZeroChecks(frame.Block(), storedBlock(), 186, 1, frame.chkOut_Enable);
    ExpectNonZeroChecks(frame.Block(), storedBlock(), 206, 1, frame.chkEnableInsertNIT);
}

TEST_F(IpEncoderPageTest, HueAndOutputBitsInTheirEncodings)
{
    frame.btnGet->click();
    const Bytes read = storedBlock();
    struct HueCase {
        std::uint8_t byte;
        const char* shown;
        std::uint8_t sent;
    };
    // 128 is beyond the bar: unknown, and it goes back as read.
    for (const HueCase& c : {HueCase{0x85, "-5", 0x85}, HueCase{0x00, "0", 0x00}, HueCase{0x7F, "127", 0x7F},
                             HueCase{0x80, "unknown", 0x80}, HueCase{0xFF, "-127", 0xFF}}) {
        SCOPED_TRACE(int(c.byte));
        // Byte 185 holds the hue as sign and magnitude: 0x85 is the sign bit and 5, and 0xFF is
        // the sign bit and 127.
        const Bytes odd = WithBytes(read, {{185, c.byte}});
        frame.Block().Show(odd);
        EXPECT_EQ(frame.scbVideoHue->Edit()->text(), c.shown);
        EXPECT_EQ(frame.Block().Build(odd).at(185), c.sent);
    }
    // A size of 128 does not fit in seven bits; the byte built is then 0x00 and not the 0x85 that
    // was read.
    frame.scbVideoHue->SetPosition(-128);
    EXPECT_EQ(frame.Block().Build(read).at(185), 0x00);

    // The four E1 outputs are bits 0-3 of the word at 196; its other bits are
    // the unit's and go back as it gave them, whether or not a box changes.
    const std::array<QCheckBox*, 4> boxes = {frame.chkChannel1Out, frame.chkChannel2Out, frame.chkChannel3Out,
                                             frame.chkChannel4Out};
    struct Case {
        std::uint32_t given;
        std::array<bool, 4> shown;
        // Out3 is bit 2, so a click changes the word by 4 and nothing else: 0x0A becomes 0x0E, and
        // 0xFFFFFFFF becomes 0xFFFFFFFB.
        std::uint32_t outThreeFlipped;  // the word after a click on Out3
    };
    // 0x0A is 1010 in binary, so bits 1 and 3 are set and the second and fourth boxes are on. In
    // 0x12F0 the low four bits are 0, so no box is on although the word is not zero.
    const Case cases[] = {
        {0x0000000A, {false, true, false, true}, 0x0000000E},  // outputs only
        {0x000012F0, {false, false, false, false}, 0x000012F4},
        {0xFFFFFFFF, {true, true, true, true}, 0xFFFFFFFB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.given);
        Bytes given = read;
        for (std::size_t i = 0; i < 4; ++i)
            given.at(196 + i) = std::uint8_t(c.given >> (8 * i));
        // Also takes back the click of the case before, so Out3 starts from the given word.
        frame.Block().Show(given);
        for (std::size_t i = 0; i < boxes.size(); ++i)
            EXPECT_EQ(boxes[i]->isChecked(), c.shown[i]) << i;
        EXPECT_EQ(Slice(frame.Block().Build(given), 196, 4), Slice(given, 196, 4)) << "untouched";
        frame.chkChannel3Out->click();
        // Le32 is given signed numbers; the cast keeps the bit pattern, so 0xFFFFFFFB goes in as
        // -5 and gives the same four bytes.
        EXPECT_EQ(Slice(frame.Block().Build(given), 196, 4), Le32({std::int32_t(c.outThreeFlipped)})) << "Out3 clicked";
    }
}
