/*
 * Checks the D71 encoder frame against an emulated unit: what Get puts on the four channel pages,
 * what Set sends back, and how the unit's identity, activation and status polls change the pages.
 * The identity decides the range of the audio gain, and that range decides whether a gain that was
 * read can be shown at all, so the order of identity and Get matters throughout. Tables and gains
 * travel beside the main block in commands of their own; one that failed to read must show as
 * unknown and be left out of Set while the rest still goes.
 */
#include "devices/encoder/TfmD71.h"
#include "devices/encoder/TfmEncoderCh.h"

#include "SptsEncoderFixture.h"
#include "support/qt/DialogScript.h"
#include "widgets/LineChart.h"
#include "widgets/RadioGroup.h"
#include "widgets/TExtrScrollBar.h"
#include "widgets/TIPEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

using namespace vek;
using namespace vek::test;

namespace {

// Bytes 16-19 of each record belong to no control: the unit's own values.
UnitProfile WithD71UnownedBytes(UnitProfile p)
{
    // The profile is a copy, so marking its block leaves the caller's untouched. The sixteen marks
    // all differ: channel 2's bytes 128 to 131 hold 0xA4 to 0xA7, so bytes lost or swapped between
    // records would show.
    Bytes& block = p.blocks[0].bytes;
    for (std::size_t n = 0; n < 4; ++n)
        for (std::size_t i = 0; i < 4; ++i)
            block[n * 112 + 16 + i] = static_cast<std::uint8_t>(0xA0 + 4 * n + i);
    return p;
}

class D71Test : public SptsEncoderTest<TfmD71> {
protected:
    // The marks are put in before the base class receives the profile, so the unit holds them from
    // the start.
    D71Test() : SptsEncoderTest(WithD71UnownedBytes(EncoderUnits::D71())) {}
    TfmD71Ch* page(int n) { return frame.ChannelPage(n); }
};

}  // namespace

TEST_F(D71Test, GetShowsTheUnitAndAnUnchangedSetSendsEverythingBackAsRead)
{
    frame.UpdateAudioGainRange();  // the unit's identity opens the gain to 0..16
    const Bytes block = storedBlock();
    frame.btnGet->click();

    TfmD71Ch* ch1 = page(0);
    EXPECT_EQ(ch1->rgVideoInputMode->itemText(ch1->rgVideoInputMode->itemIndex()), "CVBS");
    EXPECT_EQ(ch1->rgResolution->itemText(ch1->rgResolution->itemIndex()), "576I");
    EXPECT_EQ(ch1->cbAudioBitRate->currentText(), "128");
    EXPECT_EQ(ch1->cbAudioLayer->currentText(), "layer2");
    EXPECT_EQ(ch1->scbVideo_stream->GetPosition(), 3500);
    EXPECT_EQ(ch1->edtPMTPID->text(), "100");
    EXPECT_EQ(ch1->edtPCRPID->text(), "101");
    EXPECT_EQ(ch1->edtprogram_name->text(), "Channel 1");
    EXPECT_EQ(ch1->edtprovider_name->text(), "Provider");
    EXPECT_EQ(ch1->edtPort->text(), "1235");
    EXPECT_EQ(ch1->ipEdit->GetIP(), 0xEF010101u);
    EXPECT_TRUE(ch1->chkIp_out_enable->isChecked());
    EXPECT_EQ(ch1->cbH264_profile->currentText(), "HIGH");
    EXPECT_EQ(ch1->cbH264_level->currentText(), "4.0");
    EXPECT_EQ(ch1->edtProgram_number->text(), "1");
    EXPECT_EQ(page(3)->cbH264_level->currentText(), "4.2");
    EXPECT_EQ(page(3)->edtProgram_number->text(), "4");
    EXPECT_EQ(page(1)->scbAudio_gain->GetPosition(), 8);
    // 16 fits only the wider range, which is why the identity was applied before Get.
    EXPECT_EQ(page(3)->scbAudio_gain->GetPosition(), 16);
    EXPECT_EQ(frame.cbAsiNumber->currentText(), "1");
    EXPECT_TRUE(frame.chkFilterNullPkt->isChecked());
    EXPECT_TRUE(frame.btnSet->isEnabled());

    clearRequests();
    frame.btnSet->click();
    // The order is the profile and level table, the program numbers, the block, and then one gain
    // request for each channel.
    EXPECT_EQ(commandsSent(), (std::vector<int>{0x61, 0x63, 0x02, 0x09, 0x09, 0x09, 0x09}));
    EXPECT_EQ(storedBlock(), block) << "the unowned bytes go back as the unit sent them";
    // Four pairs of 32-bit numbers, profile then level: channel 1 is 1, 8, shown above as "HIGH"
    // and "4.0".
    EXPECT_EQ(Slice(requestsOf(0x61).at(0), 3, 32), Le32({1, 8, 2, 9, 0, 5, 1, 10}));
    EXPECT_EQ(Slice(requestsOf(0x63).at(0), 3, 16), Le32({1, 2, 3, 4}));
    const std::vector<Bytes> gains = requestsOf(0x09);
    for (std::size_t n = 0; n < 4; ++n) {
        // The channel in a gain request counts from 1, while the pages count from 0; the gain
        // follows it as a 32-bit number.
        EXPECT_EQ(gains.at(n)[3], n + 1);
        EXPECT_EQ(Slice(gains.at(n), 4, 4), Le32({std::array{3, 8, 0, 16}[n]}));
    }
}

TEST_F(D71Test, SetStaysOffUntilAGoodGetAndAFailedGetSaysSo)
{
    EXPECT_FALSE(frame.btnSet->isEnabled());
    // Calls the handler itself, since click() does nothing on a disabled button. The handler must
    // refuse on its own.
    frame.btnSetClick();
    EXPECT_TRUE(requests().empty()) << "a block of zeros would reach the encoder";

    unit.SetSilent(true);
    // Shortens the wait of this frame's own block exchange, so the silent Get fails soon.
    frame.Block().Exchange().getTimeoutMs = 100;
    DialogScript dialogs;
    frame.btnGet->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"getting failure"});
    EXPECT_FALSE(frame.btnSet->isEnabled());
    EXPECT_EQ(requests().size(), 1u) << "nothing beside the block is asked when the block did not come";
}

TEST_F(D71Test, ASideValueThatFailedToReadShowsUnknownAndIsNotWritten)
{
    frame.UpdateAudioGainRange();  // channel 4's 16 fits the unit's range
    emptyReplyTo(B({0x47, 0x71, 0x60}));
    // The fourth byte names the channel, so only channel 3's gain fails to read.
    emptyReplyTo(B({0x47, 0x71, 0x08, 0x03}));
    frame.btnGet->click();
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(page(n)->cbH264_profile->currentIndex(), -1) << n;
        EXPECT_EQ(page(n)->cbH264_profile->placeholderText(), "unknown");
        EXPECT_EQ(page(n)->cbH264_level->currentIndex(), -1) << n;
    }
    EXPECT_EQ(page(2)->scbAudio_gain->Edit()->text(), "unknown");
    EXPECT_EQ(page(0)->scbAudio_gain->GetPosition(), 3);
    EXPECT_EQ(page(0)->edtProgram_number->text(), "1");

    clearRequests();
    frame.btnSet->click();
    EXPECT_TRUE(requestsOf(0x61).empty()) << "no default profile reaches the unit";
    EXPECT_EQ(requestsOf(0x63).size(), 1u);
    EXPECT_EQ(requestsOf(0x02).size(), 1u);
    std::vector<int> gainChannels;
    for (const Bytes& r : requestsOf(0x09))
        gainChannels.push_back(r[3]);
    // Each gain has its own request, so one unknown gain holds back just its channel, unlike the
    // profile table, which goes whole or not at all.
    EXPECT_EQ(gainChannels, (std::vector<int>{1, 2, 4}));

    // Once the operator has chosen every channel's profile and level, they go.
    for (int n = 0; n < 4; ++n) {
        // A different level on each page makes the pairs below distinct, so a mix-up between
        // channels would show.
        page(n)->cbH264_profile->setCurrentIndex(2);
        page(n)->cbH264_level->setCurrentIndex(n);
    }
    // Moving the bar ends the unknown state, so channel 3's gain is written again and the count
    // rises from three to four.
    page(2)->scbAudio_gain->SetPosition(-4);
    clearRequests();
    frame.btnSet->click();
    ASSERT_EQ(requestsOf(0x61).size(), 1u);
    EXPECT_EQ(Slice(requestsOf(0x61)[0], 3, 32), Le32({2, 0, 2, 1, 2, 2, 2, 3}));
    EXPECT_EQ(requestsOf(0x09).size(), 4u);
}

TEST_F(D71Test, AProgramTableThatFailedToReadLeavesTheNumbersUnknown)
{
    // Only the program numbers fail to read. They have a table of their own, so Set drops 0x63 and
    // still sends the profile table.
    emptyReplyTo(B({0x47, 0x71, 0x62}));
    frame.btnGet->click();
    EXPECT_EQ(page(1)->edtProgram_number->text(), "");
    EXPECT_EQ(page(1)->edtProgram_number->placeholderText(), "unknown");
    clearRequests();
    frame.btnSet->click();
    EXPECT_TRUE(requestsOf(0x63).empty());
    EXPECT_EQ(requestsOf(0x61).size(), 1u);
}

TEST_F(D71Test, AnyControlThatDoesNotConvertStopsSetBeforeTheFirstDatagram)
{
    frame.btnGet->click();
    struct Case {
        QLineEdit* edit;
        const char* text;
    };
    // The PIDs are read as hexadecimal: "1G" has a digit that does not exist there, and "12345" is
    // 0x12345, above 0xFFFF. The port is decimal, and 70000 is above 65535.
    const Case cases[] = {
        {page(1)->edtPMTPID, "1G"},
        {page(3)->edtVideoPID, "12345"},  // wider than the 16-bit field
        {page(0)->edtPort, "70000"},
        {page(2)->edtTrans_stream_id, "x"},
        {page(3)->edtProgram_number, "12a"},
    };
    for (const Case& c : cases) {
        const QString was = c.edit->text();
        c.edit->setText(QString::fromLatin1(c.text));
        clearRequests();
        // A new script for each case, so the count covers this click alone. One message means that
        // Set stops at the first bad field.
        DialogScript dialogs;
        frame.btnSet->click();
        EXPECT_EQ(dialogs.messageTexts().size(), 1) << c.text;
        EXPECT_TRUE(requests().empty()) << c.text;
        // Puts the good text back, so the next case has exactly one bad field.
        c.edit->setText(was);
    }
}

TEST_F(D71Test, AsiOutputAndFilterBytes)
{
    struct Case {
        std::uint8_t asi, filter;
        const char* shown;
        Qt::CheckState filtering;
        std::uint8_t asiSent, filterSent;
    };
    // No such output: unknown, back as read. The unit reads any non-zero
    // filter byte as on: 2 shows checked and goes back as 2.
    const Case cases[] = {
        {3, 1, "3", Qt::Checked, 3, 1},
        {0, 2, "", Qt::Checked, 0, 2},
        {5, 0, "", Qt::Unchecked, 5, 0},
    };
    for (const Case& c : cases) {
        Bytes block = storedBlock();
        // The four records of 112 bytes end at 448, so the ASI output and the null packet filter
        // are the two bytes right behind them.
        block[448] = c.asi;
        block[449] = c.filter;
        unitHolds(block);
        frame.btnGet->click();
        EXPECT_EQ(frame.cbAsiNumber->currentText(), c.shown) << int(c.asi);
        EXPECT_EQ(frame.chkFilterNullPkt->checkState(), c.filtering) << int(c.filter);
        clearRequests();
        frame.btnSet->click();
        const Bytes sent = requestsOf(0x02).at(0);
        // The request carries a three-byte head before the block, hence the 3 added to each
        // offset.
        EXPECT_EQ(sent[3 + 448], c.asiSent) << int(c.asi);
        EXPECT_EQ(sent[3 + 449], c.filterSent) << int(c.filter);
    }
}

TEST_F(D71Test, TheIdentityWordSetsTheGainRangeOfAllFourPages)
{
    struct Case {
        std::uint16_t identity;
        int min, max;
    };
    // Starting with 4 makes the step to 5 a real change of range; 5 and 0x71 then have to give the
    // same one.
    const Case cases[] = {{4, -11, 11}, {5, 0, 16}, {0x71, 0, 16}};
    for (const Case& c : cases) {
        unit.SetIdentityType(c.identity);
        frame.UpdateAudioGainRange();
        for (int n = 0; n < 4; ++n) {
            EXPECT_EQ(page(n)->scbAudio_gain->GetMin(), c.min) << c.identity;
            EXPECT_EQ(page(n)->scbAudio_gain->GetMax(), c.max) << c.identity;
        }
    }

    // The same word again changes nothing; an activation applies it anew.
    page(0)->scbAudio_gain->SetMin(-3);
    // -3 is the lower end of neither range, so its survival proves that the range was not applied
    // again.
    frame.UpdateAudioGainRange();
    EXPECT_EQ(page(0)->scbAudio_gain->GetMin(), -3);
    // Activation reads only a unit that is listed here, so without this the next line would ask
    // nothing.
    GetDevMange().Add(unit.ip(), TfmD71::kType);
    frame.SetActive(true);
    EXPECT_EQ(page(0)->scbAudio_gain->GetMin(), 0);

    // A gain below the range is unknown: it neither shows nor goes back as the range's end.
    unit.AnswerAlso(B({0x47, 0x71, 0x08, 0x01}), Join(B({0x47, 0x71, 0x08, 0x01}), Le32({-5})));
    // The range is 0..16 by now, so the -5 lies outside it. Clamping would show 0, and Set would
    // then change the unit's gain.
    frame.btnGet->click();
    EXPECT_EQ(page(0)->scbAudio_gain->Edit()->text(), "unknown");
    clearRequests();
    frame.btnSet->click();
    ASSERT_FALSE(requestsOf(0x09).empty());
    EXPECT_EQ(requestsOf(0x09).at(0)[3], 2) << "channel 1's gain is left out";
    frame.SetActive(false);
}

// What the input mode and the identity lay out on a channel page: which
// controls may be used, the field mode's captions, the gain's range.
std::vector<std::string> LayoutOf(const TfmD71Ch& ch)
{
    // The entries are added in a fixed order, so two pages can be compared as plain lists. Names
    // and captions go in beside the states, which lets a failed comparison tell which control
    // differs.
    QStringList looks;
    for (const QWidget* w : std::initializer_list<const QWidget*>{
             ch.lblVideoBrightness, ch.lblVideoContrast, ch.lblVideoSaturation, ch.lblVideoHue, ch.pnlVideoBrightness,
             ch.pnlVideoContrast, ch.pnlVideoSaturation, ch.pnlVideoHue, ch.lblAudioSamplingFreq, ch.lblAudioBitRate,
             ch.lblAudioInputPort, ch.cbAudioSamplingFreq, ch.cbAudioBitRate, ch.cbAudioInputPort, ch.rgResolution,
             ch.rgVideoFieldMode})
        looks << w->objectName() + (w->isEnabled() ? " on" : " off");
    for (int i = 0; i < ch.rgResolution->count(); ++i)
        looks << ch.rgResolution->button(i)->text() + (ch.rgResolution->button(i)->isEnabled() ? " on" : " off");
    looks << ch.rgVideoFieldMode->title();
    for (int i = 0; i < ch.rgVideoFieldMode->count(); ++i)
        looks << ch.rgVideoFieldMode->button(i)->text();
    looks << QStringLiteral("gain %1..%2").arg(ch.scbAudio_gain->GetMin()).arg(ch.scbAudio_gain->GetMax());
    // Converted to std::string so that a failed comparison prints readable text.
    std::vector<std::string> out;
    for (const QString& look : looks)
        out.push_back(look.toStdString());
    return out;
}

TEST_F(D71Test, AnotherUnitLaysOutThePagesAsAFreshStartDoesAndTheSameUnitKeepsThem)
{
    // The reference: a frame that has had the other address from the start and has never read a
    // unit.
    TfmD71 fresh(nullptr);
    fresh.SetAddress("127.0.0.9", unit.port());
    fresh.LoadCaptions();

    frame.UpdateAudioGainRange();  // the unit's identity opens the gain to 0..16
    frame.btnGet->click();         // the unit's input modes set the rules
    TfmD71Ch* ch2 = page(1);
    ch2->rgVideoInputMode->setItemIndex(4);  // HDMI: the field mode reads as a frequency
    ch2->rgVideoInputModeClick();
    // Makes sure that the page has left its starting layout; otherwise the comparison with the
    // fresh frame would prove nothing.
    ASSERT_EQ(ch2->rgVideoFieldMode->title(), "field frequency");
    std::vector<std::vector<std::string>> read;
    for (int n = 0; n < 4; ++n)
        read.push_back(LayoutOf(*page(n)));
    frame.SetAddress(unit.ip(), unit.port());  // the same unit again: the layout stays
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(LayoutOf(*page(n)), read[std::size_t(n)]) << n;

    // Nothing is read from the new address, so the change of address alone must undo the input
    // rules and the gain range.
    frame.SetAddress("127.0.0.9", unit.port());
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(LayoutOf(*page(n)), LayoutOf(*fresh.ChannelPage(n))) << n;
}

TEST_F(D71Test, AGainTheBarCannotHoldIsUnknownWhicheverComesFirstRangeOrGain)
{
    // The identity reply lost at activation: the bar keeps -11..11 and the
    // unit's 16 on channel 4 would show, and be set, as 11.
    GetDevMange().Add(unit.ip(), TfmD71::kType);
    {
        IdentityWaitScope shortWait(100);
        // Drops the reply to one identity request only; the next poll is answered again. The short
        // wait ends with this block for the same reason.
        unit.device().silentTo(B({0x47, 0x0F}), 1);
        frame.SetActive(true);
    }
    ASSERT_EQ(page(3)->scbAudio_gain->GetMax(), 11);
    EXPECT_EQ(page(3)->scbAudio_gain->Edit()->text(), "unknown");
    EXPECT_EQ(page(1)->scbAudio_gain->GetPosition(), 8);
    // Clears the log first, so the channels returned, in the order sent, come from this one click
    // on Set.
    const auto gainChannelsSet = [this] {
        clearRequests();
        frame.btnSet->click();
        std::vector<int> channels;
        for (const Bytes& r : requestsOf(0x09))
            channels.push_back(r[3]);
        return channels;
    };
    EXPECT_EQ(gainChannelsSet(), (std::vector<int>{1, 2, 3}));

    // The identity on the next poll opens the range; the gain waits for a read.
    frame.RefreshStatus();
    // Opening the range does not bring the 16 back: the bar never held it, so the gain stays
    // unknown and unwritten until Get reads it.
    EXPECT_EQ(page(3)->scbAudio_gain->GetMax(), 16);
    EXPECT_EQ(page(3)->scbAudio_gain->Edit()->text(), "unknown");
    frame.btnGet->click();
    EXPECT_EQ(page(3)->scbAudio_gain->GetPosition(), 16);
    EXPECT_EQ(gainChannelsSet(), (std::vector<int>{1, 2, 3, 4}));
    frame.SetActive(false);
}

TEST_F(D71Test, ALostIdentityReplyKeepsTheGainRangeAndANarrowerRangeLeavesOutsideGainsUnwritten)
{
    frame.UpdateAudioGainRange();
    frame.btnGet->click();
    ASSERT_EQ(page(3)->scbAudio_gain->GetPosition(), 16);

    // One reply lost on a poll: no identity, so no narrower range that
    // would clamp 16 to 11 and write it.
    {
        IdentityWaitScope shortWait(100);
        unit.device().silentTo(B({0x47, 0x0F}), 1);
        frame.RefreshStatus();
    }
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(page(n)->scbAudio_gain->GetMax(), 16) << n;
    EXPECT_EQ(page(3)->scbAudio_gain->GetPosition(), 16);
    clearRequests();
    frame.btnSet->click();
    // All four gains still go, and the fourth carries 16, so the lost reply changed neither the
    // range nor the value.
    ASSERT_EQ(requestsOf(0x09).size(), 4u);
    EXPECT_EQ(Slice(requestsOf(0x09)[3], 4, 4), Le32({16}));

    // A unit that truly reports the narrow range: a gain it cannot hold is
    // unknown and stays as the unit has it; the others still go.
    unit.SetIdentityType(4);
    // No Get comes between, so the new range alone has to judge the gains already shown: 16 is
    // above 11 and becomes unknown, while 8 fits and stays.
    frame.RefreshStatus();
    EXPECT_EQ(page(3)->scbAudio_gain->GetMax(), 11);
    EXPECT_EQ(page(3)->scbAudio_gain->Edit()->text(), "unknown");
    EXPECT_EQ(page(1)->scbAudio_gain->GetPosition(), 8);
    clearRequests();
    frame.btnSet->click();
    std::vector<int> gainChannels;
    for (const Bytes& r : requestsOf(0x09))
        gainChannels.push_back(r[3]);
    EXPECT_EQ(gainChannels, (std::vector<int>{1, 2, 3}));
}

TEST_F(D71Test, ActivationReadsOnlyAnOnlineUnit)
{
    // The unit has not been added to the device list yet, so activation must send nothing, not
    // even the identity request.
    frame.SetActive(true);
    EXPECT_TRUE(requests().empty()) << "the monitor has not seen the unit";
    frame.SetActive(false);

    GetDevMange().Add(unit.ip(), TfmD71::kType);
    frame.SetActive(true);
    EXPECT_TRUE(frame.Timer1->isActive());
    EXPECT_EQ(page(0)->edtprogram_name->text(), "Channel 1");
    EXPECT_EQ(page(3)->scbAudio_gain->GetPosition(), 16) << "the range came before the gains";
    frame.SetActive(false);

    page(0)->edtprogram_name->setText("x");
    // Reads the unit again even though the frame is inactive, and the edited name gives way to the
    // unit's own.
    EXPECT_EQ(frame.AfterFactorySetting(), 0);
    EXPECT_EQ(page(0)->edtprogram_name->text(), "Channel 1");
}

TEST_F(D71Test, AReactivationKeepsWhatTheOperatorEdits)
{
    GetDevMange().Add(unit.ip(), TfmD71::kType);
    frame.SetActive(true);
    page(0)->edtprogram_name->setText("edited");
    page(1)->cbH264_level->setCurrentIndex(0);

    clearRequests();
    // There is no SetActive(false) in between, so the frame is still active and must not read the
    // block.
    frame.SetActive(true);  // the monitor saw some unit come online
    EXPECT_EQ(page(0)->edtprogram_name->text(), "edited");
    EXPECT_EQ(page(1)->cbH264_level->currentText(), "1.2");
    EXPECT_TRUE(requestsOf(0x01).empty()) << "a fresh read would overwrite the edits";

    // Leaving the page ends the protection: the next activation is a real change from inactive to
    // active and reads the unit, dropping the edits.
    frame.SetActive(false);
    frame.SetActive(true);  // the operator comes back to the unit
    EXPECT_EQ(page(0)->edtprogram_name->text(), "Channel 1");
    frame.SetActive(false);
}

TEST_F(D71Test, TheMonitorPlotsEachAnsweredPollAndSkipsAMissingOne)
{
    frame.RefreshStatus();
    EXPECT_TRUE(requestsOf(0x03).empty()) << "only while the monitor tab is shown";
    ASSERT_EQ(requests().size(), 1u);
    EXPECT_EQ(requests()[0], B({0x47, 0x0F})) << "the identity is asked on every tick";

    frame.pgc->setCurrentWidget(frame.tabMonitor);
    // Before any poll the series already have their full number of points, and the point checked
    // here holds -100, a bitrate that no unit can report.
    for (ChartSeries* series : frame.Series) {
        ASSERT_EQ(series->count(), TfmD71::kMonitorPoints);
        EXPECT_EQ(series->at(24).y(), -100);
    }
    frame.RefreshStatus();
    // A poll must not make the series grow, so the count stays the same.
    EXPECT_EQ(frame.Series[0]->count(), TfmD71::kMonitorPoints);
    EXPECT_EQ(frame.Series[0]->at(24), QPointF(25, 3.5));
    // The fifth series is the total and matches the 16 Mbps in lblTotal; the channels have the
    // series before it.
    EXPECT_EQ(frame.Series[4]->at(24), QPointF(25, 16));
    EXPECT_EQ(frame.lblCh[0]->text(), "Channel 1 3.5Mbps");
    EXPECT_EQ(frame.lblCh[2]->text(), "Channel 3 2.5Mbps");
    EXPECT_EQ(frame.lblTotal->text(), "Total 16Mbps");

    // From here the monitor request gets an empty reply. The label must keep the 3.5 of the last
    // answered poll and not fall to 0.
    emptyReplyTo(B({0x47, 0x71, 0x03}));
    frame.RefreshStatus();
    EXPECT_EQ(frame.Series[0]->at(24).x(), 25) << "no reply is no bitrate of 0";
    EXPECT_EQ(frame.lblCh[0]->text(), "Channel 1 3.5Mbps");
}
