/*
 * Drives the D66 encoder frame against an emulated unit and checks both sides: what Get, the
 * identity reply and the monitor poll put on the controls, and which commands and bytes Set sends
 * back. The Set tests share one path: click Get, edit a control or make a reply fail, click Set,
 * then compare the request log or the stored block. Where the high-definition lists are expected,
 * the identity has to be applied before Get, because the same stored number may have no item in
 * the shorter list. A value that could not be read must show as unknown and stay unwritten.
 */
#include "devices/encoder/EncoderMulPage.h"
#include "devices/encoder/TfmD66Encoder.h"
#include "devices/encoder/TfmD66EncoderCh.h"

#include "SptsEncoderFixture.h"
#include "core/DeviceIdentity.h"
#include "support/emulator/MuxEncoderUnits.h"
#include "support/qt/DialogScript.h"
#include "widgets/RadioGroup.h"
#include "widgets/TExtrScrollBar.h"
#include "widgets/TIPEdit.h"
#include "widgets/TfmMonitor1Out.h"
#include "widgets/TreeHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>

#include <cstring>
#include <optional>

using namespace vek;
using namespace vek::test;

namespace {

// Lies outside the 16-bit versions that identityIs writes, so "no answer" can stand in the same
// list as real versions.
constexpr int kSilent = -1;

// Adds control over the identity reply to the shared fixture. The identity wait is set through a
// free function and not on the frame, so the destructor has to put it back or a shortened wait
// would reach later tests.
class D66Test : public SptsEncoderTest<TfmD66Encoder> {
protected:
    D66Test() : SptsEncoderTest(MuxEncoderUnits::D66()) {}
    ~D66Test() override { SetIdentityTimeoutMs(savedIdentityWait_); }

    TfmD66EncoderCh* page(int n) { return frame.ChannelPage(n); }
    // The caption of the selected item, or an empty string when nothing is selected; the tests
    // compare with "" to mean "unknown".
    static QString shown(const RadioGroup* group)
    {
        return group->itemIndex() < 0 ? QString() : group->itemText(group->itemIndex());
    }

    // The unit's identity from now on: its version and model words 12 and 14,
    // or no answer at all (kSilent).
    void identityIs(int version, std::uint16_t word12 = 0, std::uint16_t word14 = 0)
    {
        // Set in both directions, so a real version after kSilent makes the unit answer again.
        unit.SetSilent(version == kSilent);
        if (version == kSilent) {
            // The wait must run out before the frame can treat the unit as silent; 50 ms keeps
            // such cases quick.
            SetIdentityTimeoutMs(50);
            return;
        }
        SetIdentityTimeoutMs(savedIdentityWait_);
        // Starts from the unit's own reply and overwrites three words, so all other identity bytes
        // stay as the unit gives them.
        Bytes reply = unit.IdentityReply();
        const std::size_t at = 2;  // behind the echo 47 0F
        // The words go low byte first: version 0x2001 puts 0x01 in reply[8] and 0x20 in reply[9].
        reply[at + 6] = static_cast<std::uint8_t>(version);
        reply[at + 7] = static_cast<std::uint8_t>(version >> 8);
        reply[at + 12] = static_cast<std::uint8_t>(word12);
        reply[at + 13] = static_cast<std::uint8_t>(word12 >> 8);
        reply[at + 14] = static_cast<std::uint8_t>(word14);
        reply[at + 15] = static_cast<std::uint8_t>(word14 >> 8);
        unit.AnswerAlso({0x47, kCmdIdentity}, reply);
    }

    bool muxTabShown() { return frame.pgc->isTabVisible(frame.pgc->indexOf(frame.tabMul)); }

    // Read while the fixture is built, before a test body can shorten the wait.
    int savedIdentityWait_ = IdentityTimeoutMs();
};

}  // namespace

TEST_F(D66Test, GetShowsTheUnitAndAnUnchangedSetSendsEverythingBackAsRead)
{
    frame.UpdateModelFeatures();  // high definition: the 14 resolutions
    // Taken before Get and Set, so the comparison at the end is with what the unit held at the
    // start.
    const Bytes block = storedBlock();
    frame.btnGet->click();

    TfmD66EncoderCh* ch1 = page(0);
    EXPECT_EQ(shown(ch1->rgVideoInputMode), "CVBS");
    EXPECT_EQ(shown(ch1->rgResolution), "(1920X1080)I");
    EXPECT_FALSE(ch1->rgResolution->isEnabled()) << "the resolution follows the input";
    EXPECT_EQ(shown(ch1->rgVideoFieldMode), "PAL") << "the rules refill the field mode, the record's stays";
    EXPECT_EQ(shown(page(2)->rgBitrateCtrlMode), "VBR");
    EXPECT_EQ(ch1->cbAudioBitRate->currentText(), "128 Kbps");
    EXPECT_EQ(ch1->cbAudioLayer->currentText(), "layer2");
    EXPECT_EQ(ch1->scbAudio_gain->GetPosition(), 5);
    EXPECT_EQ(ch1->scbVideo_stream->GetPosition(), 3500);
    EXPECT_EQ(ch1->scbVideoContrast->GetPosition(), 120);
    // -1 is a real hue here, held as the signed byte 0xFF, and not a mark for a missing value.
    EXPECT_EQ(page(3)->scbVideoHue->GetPosition(), -1);
    EXPECT_EQ(ch1->edtPMTPID->text(), "100");
    EXPECT_EQ(ch1->edtVideoPID->text(), "101");
    EXPECT_EQ(ch1->edtprogram_name->text(), "Channel 1");
    EXPECT_EQ(ch1->edtprovider_name->text(), "Provider");
    EXPECT_EQ(ch1->edtPrg_number->text(), "1");
    EXPECT_TRUE(ch1->chkMux_flag->isChecked());
    EXPECT_FALSE(page(3)->chkMux_flag->isChecked());
    EXPECT_EQ(ch1->cbOUTresolution->currentText(), "(1920X1080)I");
    EXPECT_EQ(page(3)->cbOUTresolution->currentText(), "320x240");
    EXPECT_EQ(ch1->cbH264_profile->currentText(), "HIGH");
    EXPECT_EQ(ch1->cbH264_level->currentText(), "4.0");
    EXPECT_EQ(page(3)->cbH264_level->currentText(), "4.2");
    // 40000 is above 32767, so reading the field as a signed 16-bit number would show -25536.
    EXPECT_EQ(frame.edtPort->text(), "40000") << "an unsigned port";
    EXPECT_EQ(frame.edtorg_network_id->text(), "1F");
    EXPECT_EQ(frame.edtTrans_stream_id->text(), "2A");
    EXPECT_EQ(frame.ipEdit->GetIP(), 0xEF020304u);
    EXPECT_EQ(frame.scbOutput_stream->GetPosition(), 38000);
    EXPECT_TRUE(frame.chkIp_out_enable->isChecked());
    EXPECT_TRUE(frame.chkSDT_insert->isChecked());
    EXPECT_EQ(frame.CsedtTTL->value(), 64);

    clearRequests();
    frame.btnSet->click();
    // The profile and level table goes first, then the TTL, then the block. Comparing the whole
    // list also proves that nothing else was sent.
    EXPECT_EQ(commandsSent(), (std::vector<int>{0x61, 0x09, 0x02})) << "no Get follows";
    EXPECT_EQ(storedBlock(), block) << "hue -1 as 0xFF, the unowned bytes as the unit sent them";
    // Behind the three-byte head come four pairs of 32-bit numbers, profile then level, one pair
    // for each channel: 1, 8 is channel 1's "HIGH" and "4.0", and the last pair 1, 10 is channel
    // 4's "HIGH" and "4.2".
    EXPECT_EQ(Slice(requestsOf(0x61).at(0), 3, 32), Le32({1, 8, 2, 9, 0, 5, 1, 10}));
    EXPECT_EQ(requestsOf(0x09).at(0), B({0x47, 0x66, 0x09, 64}));
}

TEST_F(D66Test, EditsReachTheirBytesAndAFullLengthNameHasNoTerminator)
{
    frame.UpdateModelFeatures();
    frame.btnGet->click();
    TfmD66EncoderCh* ch2 = page(1);
    ch2->edtprogram_name->setText("ABCDEFGHIJKLMNOPQRSTU");  // 21 characters
    ch2->scbVideoHue->SetPosition(-128);
    ch2->scbVideoBrightness->SetPosition(255);
    ch2->chkMux_flag->setChecked(false);
    ch2->cbOUTresolution->setCurrentIndex(-1);
    frame.chkIp_out_enable->setChecked(false);
    frame.edtPort->setText("1234");
    frame.CsedtTTL->setValue(200);

    frame.btnSet->click();
    const Bytes block = storedBlock();
    // Channel records are 104 bytes long, so this is where channel 2's begins. The four records
    // end at 416; the offsets 420, 428 and 440 below count from the start of the block.
    const std::size_t record = 104;
    // The end iterator stops after 21 characters and so leaves out the literal's own terminator.
    // The name fills record bytes 69 to 89.
    EXPECT_EQ(Slice(block, record + 69, 21), Bytes(std::begin("ABCDEFGHIJKLMNOPQRSTU"),
                                                     std::begin("ABCDEFGHIJKLMNOPQRSTU") + 21));
    EXPECT_EQ(block[record + 90], 0x00) << "the next field is the PMT PID, untouched";
    // The hue is stored in two's complement, so -128 becomes 0x80; the brightness is unsigned and
    // 255 becomes 0xFF.
    EXPECT_EQ(block[record + 47], 0x80);
    EXPECT_EQ(block[record + 44], 0xFF);
    EXPECT_EQ(Slice(block, record + 100, 4), Le32({0}));
    EXPECT_EQ(Slice(block, 440, 4), Le32({-1})) << "no output resolution selected";
    // This field is inverted: the unchecked box is stored as 1.
    EXPECT_EQ(Slice(block, 420, 4), Le32({1})) << "IP output off";
    // 1234 is 0x04D2, stored low byte first.
    EXPECT_EQ(Slice(block, 428, 2), B({0xD2, 0x04}));
    EXPECT_EQ(requestsOf(0x09).back(), B({0x47, 0x66, 0x09, 200}));
}

TEST_F(D66Test, AValueBesideTheBlockThatFailedToReadShowsUnknownAndIsNotWritten)
{
    // Only the reads of the profile table (0x60) and the TTL (0x08) fail. The block itself still
    // arrives, so Set stays possible for the block alone.
    emptyReplyTo(B({0x47, 0x66, 0x60}));
    emptyReplyTo(B({0x47, 0x66, 0x08}));
    frame.btnGet->click();
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(page(n)->cbH264_profile->currentIndex(), -1) << "no \"AUTO\" for a missing table";
        EXPECT_EQ(page(n)->cbH264_level->currentIndex(), -1) << "no \"1.2\" for a missing table";
    }
    EXPECT_EQ(frame.CsedtTTL->text(), "unknown");

    clearRequests();
    frame.btnSet->click();
    EXPECT_EQ(commandsSent(), std::vector<int>{0x02}) << "no default profile, level or TTL 0 reaches the unit";

    // One channel chosen by the operator is not the table: it still waits for all four.
    page(0)->cbH264_profile->setCurrentIndex(1);
    page(0)->cbH264_level->setCurrentIndex(1);
    clearRequests();
    frame.btnSet->click();
    // 0x61 carries all four channels in one request, so sending it now would need made-up values
    // for the other three.
    EXPECT_TRUE(requestsOf(0x61).empty());
}

TEST_F(D66Test, AnEditThatDoesNotConvertStopsSetBeforeTheFirstDatagram)
{
    frame.btnGet->click();
    // The bad field belongs to the block, which is sent last. An empty log therefore proves that
    // the fields are converted before the first send, not each just before its own command.
    frame.edtTrans_stream_id->setText("XYZ");
    clearRequests();
    DialogScript dialogs;
    frame.btnSet->click();
    EXPECT_TRUE(requests().empty()) << "the profile table went out before the common tab's error";
}

TEST_F(D66Test, TheIdentityVersionPicksTheLayoutOnlyWhenItChanges)
{
    struct Case {
        const char* name;
        std::vector<int> versions;  // identity answers in turn; the block is read after the first
        int resolutions;
        bool outResolutionEnabled;
        int gainMax;
        int rateMin;
        int rateMax;
        const char* resolutionShown;  // the unit's 1 is no item of the standard-definition list: unknown
    };
    // "Repeated" and "unanswered" must keep the resolution that Get showed, since laying the page
    // out again would lose the selection. "Changed" must drop it: the list shrinks from 14 items
    // to 2. Version 0x0300 shows that the output resolution does not depend on the long list,
    // being enabled with just 2 resolutions.
    const Case cases[] = {
        {"standard definition", {0x0001}, 2, false, 16, 0, 20000, ""},
        {"high definition", {0x2001}, 14, true, 31, 800, 40000, "(1920X1080)I"},
        {"another version", {0x0300}, 2, true, 16, 0, 20000, ""},
        {"repeated", {0x2001, 0x2001}, 14, true, 31, 800, 40000, "(1920X1080)I"},
        {"unanswered", {0x2001, kSilent, 0x2001}, 14, true, 31, 800, 40000, "(1920X1080)I"},
        {"changed", {0x2001, 0x0001}, 2, false, 16, 0, 20000, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame.LoadCaptions();  // every page back to its first layout
        for (std::size_t i = 0; i < c.versions.size(); ++i) {
            identityIs(c.versions[i]);
            frame.UpdateModelFeatures();
            // The block is read once, under the first version, so whatever shows at the end has
            // lived through the later identity answers.
            if (i == 0)
                frame.btnGet->click();
        }
        unit.SetSilent(false);
        TfmD66EncoderCh* ch1 = page(0);
        EXPECT_EQ(ch1->rgResolution->count(), c.resolutions);
        EXPECT_EQ(ch1->cbOUTresolution->isEnabled(), c.outResolutionEnabled);
        EXPECT_EQ(ch1->scbAudio_gain->GetMax(), c.gainMax);
        EXPECT_EQ(ch1->scbVideo_stream->GetMin(), c.rateMin);
        EXPECT_EQ(ch1->scbVideo_stream->GetMax(), c.rateMax);
        EXPECT_EQ(shown(ch1->rgResolution), c.resolutionShown);
    }
}

TEST_F(D66Test, AnotherUnitShowsNoLayoutOfTheLastUnitsVersionOrInputMode)
{
    identityIs(0x2001);
    frame.UpdateModelFeatures();
    frame.btnGet->click();
    // Without the long list and the locked resolution in place first, the checks after the address
    // change would pass without proving a reset.
    ASSERT_EQ(page(0)->rgResolution->count(), 14);
    ASSERT_FALSE(page(0)->rgResolution->isEnabled()) << "the input mode the unit gave sets the resolution";
    frame.SetAddress(unit.ip(), unit.port());  // the same unit: nothing changes
    EXPECT_EQ(page(0)->rgResolution->count(), 14);

    // The reference: a frame that has had the new address from the start and has never read a
    // unit.
    TfmD66Encoder fresh(nullptr);
    fresh.SetAddress("127.0.0.9", unit.port());
    fresh.LoadCaptions();
    frame.SetAddress("127.0.0.9", unit.port());
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        TfmD66EncoderCh* ch = page(n);
        // Pointers to members let one loop compare the same bar on both frames.
        for (auto bar : {&TfmD66EncoderCh::scbVideo_stream, &TfmD66EncoderCh::scbAudio_gain})
            EXPECT_EQ((ch->*bar)->GetPosition(), (fresh.ChannelPage(n)->*bar)->GetPosition())
                << (ch->*bar)->objectName().toStdString() << " rests as in a fresh frame";
        EXPECT_EQ(ch->rgResolution->count(), 2);
        // The list has two items and yet none is selected; falling back to the first would look
        // like a value read from the unit.
        EXPECT_EQ(shown(ch->rgResolution), "") << "no resolution of the last unit, no first item";
        EXPECT_TRUE(ch->rgResolution->isEnabled());
        EXPECT_EQ(ch->scbAudio_gain->GetMax(), 16);
        EXPECT_EQ(ch->scbVideo_stream->GetMin(), 0);
        EXPECT_EQ(ch->scbVideo_stream->GetMax(), 20000);
        EXPECT_EQ(ch->cbOUTresolution->count(), 0);
    }
}

TEST_F(D66Test, TheModelWordsHideTheMuxTabAndTheOutputBitrate)
{
    struct Case {
        const char* name;
        int version;
        std::uint16_t word12;
        std::uint16_t word14;
        bool muxShown;
    };
    // Both words have to match before the tab is hidden: 0x0020 with 0x0081 hides it, 0x0020 with
    // 0x0080 does not.
    const Case cases[] = {
        {"no multiplexing", 0x2001, 0x0020, 0x0081, false},
        {"one word differs", 0x2001, 0x0020, 0x0080, true},
        {"no answer", kSilent, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round first hides the tab, so the cases that expect it shown prove that it comes
        // back. A silent unit brings it back too, although silence leaves the version's layout
        // alone.
        identityIs(0x2001, 0x0020, 0x0081);
        frame.UpdateModelFeatures();
        identityIs(c.version, c.word12, c.word14);
        frame.UpdateModelFeatures();
        EXPECT_EQ(muxTabShown(), c.muxShown);
        EXPECT_EQ(frame.scbOutput_stream->isEnabled(), c.muxShown);
        EXPECT_EQ(frame.lblOutput_stream->isEnabled(), c.muxShown);
    }
}

TEST_F(D66Test, TheMonitorShowsThePacketRateInKbpsAndZeroWithoutAReply)
{
    frame.PollMonitor();
    EXPECT_EQ(frame.fmMonitor->edtCurPrgCount->text().trimmed().right(1), "2");
    EXPECT_TRUE(frame.fmMonitor->edtCurStream->text().contains("7.068")) << frame.fmMonitor->edtCurStream->text().toStdString();

    // This poll follows a good one, so 0.000 shows that the old 7.068 is replaced and not left
    // standing.
    unit.AnswerAlso(B({0x47, 0x66, 0x03}), B({0x47, 0x66, 0x03, 5, 0x12}));  // the rate cut off
    frame.PollMonitor();
    EXPECT_TRUE(frame.fmMonitor->edtCurStream->text().contains("0.000"))
        << frame.fmMonitor->edtCurStream->text().toStdString();
}

TEST_F(D66Test, InputModeClicksResetTheFieldModeToAuto)
{
    frame.UpdateModelFeatures();
    frame.btnGet->click();
    TfmD66EncoderCh* ch1 = page(0);
    // Changing the selection is enough to run the input rules; the field mode showed "PAL" after
    // the same Get in the first test.
    ch1->rgVideoInputMode->setItemIndex(1);  // SDI
    EXPECT_EQ(shown(ch1->rgVideoFieldMode), "AUTO");
    EXPECT_FALSE(ch1->rgResolution->isEnabled());
}

TEST_F(D66Test, AProgramSelectedOnTheMuxTabReachesTheOutputAndAModifyRereadsTheBlock)
{
    EncoderMulPage* mux = frame.mux;
    mux->edtTimeout->setText("2");
    QTreeWidgetItem* ch3 = GetChannelNode(mux->tvInputProgram, 3);
    mux->tvInputProgram->setCurrentItem(ch3);
    mux->btnRefreshInput->click();
    // Stops the test here if the refresh brought no programs, as child(1) would then be null.
    ASSERT_EQ(ch3->childCount(), 2);

    mux->tvInputProgram->setCurrentItem(ch3->child(1));
    mux->btnSelectPrg->click();
    QTreeWidgetItem* out3 = GetChannelNode(mux->tvOut1Program, 3);
    ASSERT_EQ(out3->childCount(), 1);
    EXPECT_TRUE(out3->child(0)->text(0).contains("Enc3-2")) << out3->child(0)->text(0).toStdString();

    // Takes the place of the operator's edit: it changes the record in place, and returning true
    // accepts it.
    mux->Helper().SetProgramEditor([](ProgramRecord& r) {
        std::strcpy(r.name, "Renamed");
        return true;
    });
    mux->tvOut1Program->setCurrentItem(out3->child(0));
    clearRequests();
    mux->btnModifPrg->click();
    // The node is looked up again because the edit may rebuild the tree, after which out3 could
    // not be relied on.
    EXPECT_TRUE(GetChannelNode(mux->tvOut1Program, 3)->child(0)->text(0).contains("Renamed"));
    const std::vector<int> sent = commandsSent();
    EXPECT_EQ(sent.front(), 0x57);
    // Only the two ends of the sequence are pinned: the edit command first, and the block, profile
    // table and TTL reads last.
    EXPECT_EQ(std::vector<int>(sent.end() - 3, sent.end()), (std::vector<int>{0x01, 0x60, 0x08}))
        << "the block is read again after the edit";
}
