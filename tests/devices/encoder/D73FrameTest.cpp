/*
 * Drives the D73 encoder page against an emulated unit and compares the recorded requests with the
 * expected bytes. Three values travel in commands of their own, read with 04, 06 and 08 and
 * written with 05, 07 and 09, while the rest goes out as one block with 02. The tests clear the
 * requests between Get and Set, so the comparison sees what Set sent and not the reads before it.
 */
#include "devices/encoder/TfmD73.h"
#include "devices/encoder/TfmEncoderCh.h"

#include "SptsEncoderFixture.h"
#include "support/qt/DialogScript.h"
#include "widgets/LineChart.h"
#include "widgets/RadioGroup.h"
#include "widgets/TExtrScrollBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace vek;
using namespace vek::test;

namespace {

// Bytes 18-19 of each record belong to no control.
UnitProfile WithD73UnownedBytes(UnitProfile p)
{
    Bytes& block = p.blocks[0].bytes;
    for (std::size_t n = 0; n < 4; ++n) {
        // The first mark runs from C0 to C3, so a record written back in another's place would
        // show. The last pair lands at 3 * 112 + 18 = 354 and at 355.
        block[n * 112 + 18] = static_cast<std::uint8_t>(0xC0 + n);
        block[n * 112 + 19] = 0x5A;
    }
    return p;
}

class D73Test : public SptsEncoderTest<TfmD73> {
protected:
    D73Test() : SptsEncoderTest(WithD73UnownedBytes(EncoderUnits::D73())) {}
    TfmD73Ch* page(int n) { return frame.ChannelPage(n); }
};

}  // namespace

TEST_F(D73Test, GetShowsTheUnitAndAnUnchangedSetWritesTheValuesThenTheBlock)
{
    EXPECT_EQ(frame.pgc->currentWidget(), frame.tabCommon);
    EXPECT_FALSE(frame.btnSet->isEnabled());
    const Bytes block = storedBlock();
    frame.btnGet->click();
    EXPECT_EQ(frame.cbAsiNumber->currentText(), "2");
    EXPECT_TRUE(frame.chkFilterNullPkt->isChecked());
    EXPECT_EQ(frame.scbAudio_gain->GetPosition(), 5);
    EXPECT_EQ(page(0)->edtProgram_number->text(), "1");
    EXPECT_EQ(page(3)->edtProgram_number->text(), "4");
    EXPECT_TRUE(page(0)->chkIp_out_enable->isChecked()) << "0 means on";
    EXPECT_EQ(page(0)->rgResolution->itemText(page(0)->rgResolution->itemIndex()), "SIF");

    clearRequests();
    frame.btnSet->click();
    EXPECT_EQ(commandsSent(), (std::vector<int>{0x05, 0x07, 0x09, 0x02}));
    // The ASI list counts from 1: the text 2 goes out as byte 2, and index 2 in the next test goes
    // out as 3.
    EXPECT_EQ(requestsOf(0x05).at(0), B({0x47, 0x73, 0x05, 2}));
    EXPECT_EQ(requestsOf(0x07).at(0), B({0x47, 0x73, 0x07, 1}));
    EXPECT_EQ(requestsOf(0x09).at(0), Join(B({0x47, 0x73, 0x09}), Le32({5})));
    EXPECT_EQ(storedBlock(), block) << "the unowned bytes go back as the unit sent them";
}

TEST_F(D73Test, ValuesThatFailedToReadShowUnknownAndAreNotWritten)
{
    for (std::uint8_t cmd : {0x04, 0x06, 0x08})
        emptyReplyTo(B({0x47, 0x73, cmd}));
    frame.btnGet->click();
    EXPECT_EQ(frame.cbAsiNumber->currentIndex(), -1);
    EXPECT_EQ(frame.chkFilterNullPkt->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(frame.scbAudio_gain->Edit()->text(), "unknown");

    clearRequests();
    frame.btnSet->click();
    EXPECT_EQ(commandsSent(), std::vector<int>{0x02}) << "no -100 reaches the unit";

    // Once the operator gives each control a value, its own command goes out again. A click turns
    // a partly checked box into a checked one, so 07 carries 1, and -7 travels as F9 FF FF FF.
    frame.cbAsiNumber->setCurrentIndex(2);
    frame.chkFilterNullPkt->click();
    frame.scbAudio_gain->SetPosition(-7);
    clearRequests();
    frame.btnSet->click();
    EXPECT_EQ(requestsOf(0x05).at(0), B({0x47, 0x73, 0x05, 3}));
    EXPECT_EQ(requestsOf(0x07).at(0), B({0x47, 0x73, 0x07, 1}));
    EXPECT_EQ(requestsOf(0x09).at(0), Join(B({0x47, 0x73, 0x09}), Le32({-7})));
}

TEST_F(D73Test, UnitValuesOutsideTheListsShowUnknownOrCheckedAndGoBackAsRead)
{
    // The three odd replies take different ways back: FF is kept and sent as read, the flag 2
    // counts as checked and goes out as 1, and the gain of 40 is not written at all.
    unit.AnswerAlso(B({0x47, 0x73, 0x04}), B({0x47, 0x73, 0x04, 0xFF}));
    unit.AnswerAlso(B({0x47, 0x73, 0x06}), B({0x47, 0x73, 0x06, 0x02}));
    unit.AnswerAlso(B({0x47, 0x73, 0x08}), Join(B({0x47, 0x73, 0x08}), Le32({40})));
    frame.btnGet->click();
    EXPECT_EQ(frame.cbAsiNumber->currentIndex(), -1);
    EXPECT_EQ(frame.cbAsiNumber->placeholderText(), "unknown");
    EXPECT_TRUE(frame.chkFilterNullPkt->isChecked());
    EXPECT_EQ(frame.scbAudio_gain->Edit()->text(), "unknown") << "beyond the bar: never its end";
    clearRequests();
    frame.btnSet->click();
    EXPECT_EQ(requestsOf(0x05).at(0), B({0x47, 0x73, 0x05, 0xFF}));
    EXPECT_EQ(requestsOf(0x07).at(0), B({0x47, 0x73, 0x07, 1}));
    EXPECT_TRUE(requestsOf(0x09).empty()) << "the unit keeps its gain of 40";
}

TEST_F(D73Test, AChannelFieldThatDoesNotConvertSendsNoValueEither)
{
    frame.btnGet->click();
    // The channel pages must convert before the first datagram leaves, so a bad field on one of
    // them also holds back the ASI number, the flag and the gain, which belong to no channel.
    page(2)->edtProgram_number->setText("10000");
    clearRequests();
    DialogScript dialogs;
    frame.btnSet->click();
    EXPECT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_TRUE(requests().empty());
}

TEST_F(D73Test, TheMonitorsFifthSeriesIsTheAsiOutput)
{
    frame.RefreshStatus();
    EXPECT_TRUE(requests().empty()) << "nothing but the monitor poll, and only on its tab";
    frame.pgc->setCurrentWidget(frame.tabMonitor);
    frame.RefreshStatus();
    EXPECT_EQ(frame.Series[4]->name(), "ASI ");
    EXPECT_EQ(frame.Series[4]->at(24).y(), 16);
    EXPECT_EQ(frame.lblTotal->text(), "ASI 16Mbps");
    EXPECT_EQ(frame.lblCh[3]->text(), "Channel 4 6Mbps");
}
