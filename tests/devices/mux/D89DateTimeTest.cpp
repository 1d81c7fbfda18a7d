// The ISDB-T remultiplexer's date, time and time zones against its emulated
// unit: shown all or none, written only after such a read.
#include "core/RegionTables.h"
#include "devices/mux/TfmD89.h"
#include "devices/mux/TfmD89DateTime.h"
#include "editors/CountryRegionEditors.h"
#include "support/HeadEndEmulator.h"
#include "support/RequestsSent.h"
#include "support/SelectionDouble.h"
#include "support/TestWaits.h"
#include "support/emulator/IsdbMuxUnits.h"
#include "support/qt/DialogScript.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTimeEdit>

#include <gtest/gtest.h>

namespace vek::test {
namespace {

// Drives the page's Get and Set buttons inside a real frame and checks both the widgets and the
// raw requests the emulated unit received. A Get fills the pickers and enables Set; a Set is then
// judged by its bytes, so tests clear the received requests between the two. Zones are read and
// written under the same command, 0x28, and without that clearing the reads would be counted as
// writes. Scripted replies stand in for unusual records, and the dialog double collects what the
// operator is told.
class D89DateTimeTest : public ::testing::Test {
protected:
    D89DateTimeTest()
    {
        selection.selectUnit(0x89, unit.ip(), unit.port());
        frame.SetAddress(unit.ip(), unit.port());
        frame.LoadCaptions();
        page.timeoutMs = kAnsweredWaitMs;
    }

    std::vector<Bytes> sentWith(const Bytes& head) const { return RequestsSentWith(const_cast<HeadEndUnit&>(unit), head); }
    QString country(int o) const
    {
        // With nothing selected currentData() is invalid and toInt() gives 0, so this would name
        // entry 0; check currentIndex() where the country may be unknown.
        return QString::fromLatin1(CountryTableEntry(page.region[o]->cbCountryCode->currentData().toInt()).alpha3);
    }

    HeadEndUnit unit{IsdbMuxUnit()};
    SelectionDouble selection;
    DialogScript dialogs;
    TfmD89 frame{nullptr};
    // Bound through frame while the members are initialised, so it must stay declared after it.
    TfmD89DateTime& page = *frame.fmD89DateTime1;
};

TEST_F(D89DateTimeTest, GetShowsTheDateAndBothZones)
{
    EXPECT_FALSE(page.btnTotSet->isEnabled());
    page.btnTotGet->click();
    EXPECT_EQ(page.region[0]->dtpDate->date(), QDate(2009, 7, 15));
    EXPECT_EQ(page.region[0]->dtpTime->time(), QTime(14, 3, 27));
    EXPECT_EQ(country(0), "JPN");
    EXPECT_EQ(page.region[0]->cbTimeZone->currentData().toInt(), 540);
    EXPECT_EQ(country(1), "USA");
    EXPECT_EQ(page.region[1]->cbTimeZone->currentData().toInt(), -300);
    EXPECT_TRUE(page.btnTotSet->isEnabled());
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(D89DateTimeTest, SetWritesTheDateAndEachZoneWithTheReadCommand)
{
    page.btnTotGet->click();
    unit.device().clearReceived();
    page.region[0]->dtpDate->setDate(QDate(2010, 1, 2));
    page.region[0]->dtpTime->setTime(QTime(23, 59, 58));
    page.region[0]->cbTimeZone->setCurrentIndex(page.region[0]->cbTimeZone->findData(0));
    page.btnTotSet->click();
    // Seconds, minutes and hours come first, then day 2, with month 1 and year 10 (2010 less 2000)
    // further on, all in plain binary. Both outputs share this one write, taken from region[0].
    EXPECT_EQ(sentWith(B({0x47, 0x89, 0x27})), std::vector<Bytes>{B({0x47, 0x89, 0x27, 58, 59, 23, 2, 0, 1, 10, 0})});
    // The offset is in seconds, low byte first, behind a polarity byte: -300 minutes is 18000
    // seconds, 0x4650, sent as 1, 0x50, 0x46. The chosen zero offset also goes out with polarity
    // 1.
    EXPECT_EQ(sentWith(B({0x47, 0x89, 0x28})),
              (std::vector<Bytes>{B({0x47, 0x89, 0x28, 0, 0, 0, 'J', 'P', 'N', 1, 0, 0, 0, 0}),
                                  B({0x47, 0x89, 0x28, 1, 0, 0, 'U', 'S', 'A', 1, 0x50, 0x46, 0, 0})}));
    EXPECT_TRUE(dialogs.messages().empty());
    // What the unit took is read back.
    page.btnTotGet->click();
    EXPECT_EQ(page.region[0]->dtpDate->date(), QDate(2010, 1, 2));
}

TEST_F(D89DateTimeTest, AnotherUnitShowsThePickersAsAFreshPage)
{
    page.btnTotGet->click();
    ASSERT_EQ(page.region[0]->dtpDate->date(), QDate(2009, 7, 15));
    // The port alone makes it another unit. No Get follows, so nothing has to answer there.
    frame.SetAddress(unit.ip(), unit.port() + 1);
    TfmD89 fresh{nullptr};
    fresh.LoadCaptions();
    const TfmD89DateTime& built = *fresh.fmD89DateTime1;
    for (int o = 0; o < 2; ++o) {
        EXPECT_EQ(page.region[o]->dtpDate->date(), built.region[o]->dtpDate->date()) << "output " << o;
        EXPECT_EQ(page.region[o]->dtpTime->time(), built.region[o]->dtpTime->time()) << "output " << o;
    }
    EXPECT_FALSE(page.btnTotSet->isEnabled()) << "nothing of this unit was read";
}

// A country and an offset the hidden lists lack show unknown, and Set
// writes the zone back as the unit gave it.
TEST_F(D89DateTimeTest, AZoneTheListsLackShowsUnknownAndGoesBackAsRead)
{
    const Bytes head = B({0x47, 0x89, 0x28, 0, 0, 0});
    Bytes reply = head;
    // 0x01A4 is 420 seconds.
    const Bytes zone = B({'Q', 'Q', 'Q', 0, 0xA4, 0x01, 0, 0});  // +7 minutes
    reply.insert(reply.end(), zone.begin(), zone.end());
    // Replaces the answer for output 0 alone; output 1 still reads as the emulator's USA.
    unit.AnswerAlso(head, reply);
    page.btnTotGet->click();
    EXPECT_EQ(page.region[0]->cbCountryCode->currentIndex(), -1);
    EXPECT_EQ(page.region[0]->cbTimeZone->currentIndex(), -1);
    EXPECT_EQ(page.region[0]->cbTimeZone->placeholderText(), "unknown");
    EXPECT_EQ(country(1), "USA");

    unit.device().clearReceived();
    page.btnTotSet->click();
    const std::vector<Bytes> sent = sentWith(B({0x47, 0x89, 0x28}));
    ASSERT_EQ(sent.size(), 2u);
    // Read reply and write share the same six-byte head, so an unchanged record makes the two
    // messages equal.
    EXPECT_EQ(sent[0], reply);
    EXPECT_TRUE(dialogs.messages().empty());
}

// An untouched Set writes each zone record as the unit gave it, also where
// its offset is no whole number of minutes, or its polarity or last bytes
// are not those the page would write for the offset it shows.
TEST_F(D89DateTimeTest, AnUntouchedZoneGoesBackByteForByte)
{
    const Bytes head = B({0x47, 0x89, 0x28, 0, 0, 0});
    const Bytes cases[] = {
        B({'J', 'P', 'N', 0, 0x90, 0x7E, 0, 0}),  // +540 minutes, as the page writes it
        B({'J', 'P', 'N', 0, 0x9F, 0x7E, 0, 0}),  // +540 minutes and 15 seconds
        B({0xFF, 0xFF, 0xFF, 0, 0xFF, 0xFF, 0, 0}),  // the widest offset
        B({'G', 'B', 'R', 0, 0, 0, 0, 0}),        // zero, polarity 0
        B({'J', 'P', 'N', 0, 0x90, 0x7E, 0x12, 0x34}),
    };
    for (std::size_t c = 0; c < std::size(cases); ++c) {
        const Bytes& zone = cases[c];
        Bytes reply = head;
        reply.insert(reply.end(), zone.begin(), zone.end());
        unit.AnswerAlso(head, reply);
        page.btnTotGet->click();
        // Drops the Get's own 0x28 requests, leaving the two writes to count.
        unit.device().clearReceived();
        page.btnTotSet->click();
        const std::vector<Bytes> sent = sentWith(B({0x47, 0x89, 0x28}));
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0], reply) << "case " << c;
    }
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(D89DateTimeTest, ADateThatDoesNotExistKeepsThePickersAndSaysSo)
{
    // A date set by hand, so the check below can tell kept pickers from ones the failed Get
    // overwrote.
    page.region[0]->dtpDate->setDate(QDate(2020, 2, 2));
    // Day 0 and month 0 form no calendar date, though the reply itself arrives at full length.
    unit.AnswerAlso(B({0x47, 0x89, 0x26}), B({0x47, 0x89, 0x26, 0, 0, 0, 0, 0, 0, 0, 0}));
    page.btnTotGet->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"getting failure"});
    EXPECT_EQ(page.region[0]->dtpDate->date(), QDate(2020, 2, 2));
    EXPECT_FALSE(page.btnTotSet->isEnabled());
}

}  // namespace
}  // namespace vek::test
