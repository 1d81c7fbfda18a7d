#include "core/LocalTimeOffsetEntryCodec.h"
#include "core/RegionTables.h"
#include "editors/CountryRegionEditors.h"
#include "support/qt/DialogScript.h"
#include "widgets/ListFill.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cstring>

using namespace vek;
using vek::test::DialogScript;

namespace {

int ZoneRow(const char* text)
{
    for (int row = 0; row < TimeZoneCount(); ++row)
        if (std::strcmp(TimeZoneEntry(row).text, text) == 0)
            return row;
    return -1;
}

void SelectZone(TfrmCountry_region& d, const char* text)
{
    d.cbTimeZone->setCurrentIndex(IndexOfValue(d.cbTimeZone, ZoneRow(text)));
}

void SelectCountry(QComboBox* combo, const char* name) { combo->setCurrentIndex(combo->findText(name)); }

}  // namespace

TEST(CountryRegion, RowsCarryPolarityAndBcdOffset)
{
    TfrmCountry_region d;
    struct Case {
        const char* zone;
        std::uint8_t polarity;
        std::uint16_t offset;
    };
    const Case cases[] = {
        {"(GMT+08:00) Taipei", 0, 0x0800},
        {"(GMT-03:30) Newfoundland", 1, 0x0330},
        {"(UTC) Universal Coordinated Time", 1, 0x0000},
    };
    for (const Case& c : cases) {
        SelectZone(d, c.zone);
        d.btnAdd->click();
    }
    ASSERT_EQ(d.lvNit->topLevelItemCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const LocalTimeOffsetRow* row = TfrmCountry_region::RowOf(d.lvNit->topLevelItem(i));
        EXPECT_EQ(d.lvNit->topLevelItem(i)->text(0), cases[i].zone);
        EXPECT_EQ(row->countryRegionId, 1);
        EXPECT_EQ(row->polarity, cases[i].polarity) << cases[i].zone;
        EXPECT_EQ(row->localTimeOffset, cases[i].offset) << cases[i].zone;
    }

    // Modify keeps the position and codes a half-hour zone as Add does.
    d.lvNit->setCurrentItem(d.lvNit->topLevelItem(1));
    d.edtCountry_region_id->setText("9");
    SelectZone(d, "(GMT+05:30) Calcutta, Chennai, Mumbai, New Delhi, India Standard Time");
    d.btnModify->click();
    const LocalTimeOffsetRow* modified = TfrmCountry_region::RowOf(d.lvNit->topLevelItem(1));
    EXPECT_EQ(modified->countryRegionId, 9);
    EXPECT_EQ(modified->polarity, 0);
    EXPECT_EQ(modified->localTimeOffset, 0x0530);

    DialogScript dialogs;
    d.edtCountry_region_id->setText("x");
    d.btnAdd->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Country region id: 'x' is not a valid integer value"});
    EXPECT_EQ(d.lvNit->topLevelItemCount(), 3);
}

TEST(CountryRegion, EditEntrySelectsTheCountryKeepsACodeNoCountryHasAndWritesRowsBack)
{
    TfrmCountry_region d;
    LocalTimeOffsetEntry entry;
    std::memcpy(entry.countryCode, "JPN", 3);
    entry.rowCount = 1;
    entry.rows[0] = MakeLocalTimeOffsetRow(2, ZoneRow("(GMT+09:00) Osaka, Sapporo, Tokyo"));

    DialogScript dialogs;
    dialogs
        .answerModal([](QDialog& dialog) {
            auto& c = dynamic_cast<TfrmCountry_region&>(dialog);
            EXPECT_EQ(c.cbCountryCode->currentText(), "JAPAN");
            EXPECT_EQ(c.lvNit->topLevelItemCount(), 1);
            SelectCountry(c.cbCountryCode, "BRAZIL");
            return int(QDialog::Accepted);
        })
        .answerModal([](QDialog& dialog) {
            auto& c = dynamic_cast<TfrmCountry_region&>(dialog);
            // A code no country has shows unknown.
            EXPECT_EQ(c.cbCountryCode->currentIndex(), -1);
            EXPECT_EQ(c.cbCountryCode->placeholderText(), "unknown");
            c.btnAdd->click();
            return int(QDialog::Accepted);
        });
    ASSERT_TRUE(d.EditEntry(entry));
    EXPECT_EQ(std::memcmp(entry.countryCode, "BRA", 3), 0);
    EXPECT_EQ(entry.rowCount, 1);
    std::memcpy(entry.countryCode, "QQQ", 3);
    ASSERT_TRUE(d.EditEntry(entry));
    EXPECT_EQ(std::memcmp(entry.countryCode, "QQQ", 3), 0) << "as the entry held it";
    ASSERT_EQ(entry.rowCount, 2);
    EXPECT_EQ(entry.rows[0].localTimeOffset, 0x0900);
}

TEST(CountryRegion, RowsStopAtWhatTheEntryHolds)
{
    TfrmCountry_region d;
    DialogScript dialogs;
    for (int i = 0; i < kMaxLocalTimeOffsetRows + 1; ++i)
        d.btnAdd->click();
    EXPECT_EQ(d.lvNit->topLevelItemCount(), kMaxLocalTimeOffsetRows);
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"The list is full"});
}

namespace {

// An entry the unit listed with one row in the given time zone row, its
// dialog closed with OK untouched: the row's caption as shown, and whether
// every byte of the entry came back.
struct Untouched {
    QString caption;
    bool sameBytes = false;
};
Untouched EditUntouched(std::int32_t timeZone)
{
    LocalTimeOffsetEntry given;
    std::memcpy(given.countryCode, "JPN", 3);
    given.rowCount = 1;
    given.rows[0] = {0x3F, 1, 0x9999, timeZone};
    LocalTimeOffsetEntry entry = given;
    Untouched seen;
    TfrmCountry_region d;
    DialogScript dialogs;
    dialogs.answerModal([&seen](QDialog& dialog) {
        auto& c = dynamic_cast<TfrmCountry_region&>(dialog);
        if (c.lvNit->topLevelItemCount() == 1)
            seen.caption = c.lvNit->topLevelItem(0)->text(0);
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(d.EditEntry(entry));
    seen.sameBytes = EncodeLocalTimeOffsetEntry(entry) == EncodeLocalTimeOffsetEntry(given);
    return seen;
}

}  // namespace

// A row's time zone is the unit's 32-bit row number: one the table has shows
// its text, and the row goes back as the unit gave it.
TEST(CountryRegion, AnUntouchedRowInAKnownZoneGoesBackAsGiven)
{
    for (int zone : {0, TimeZoneCount() - 1}) {
        const Untouched seen = EditUntouched(zone);
        EXPECT_EQ(seen.caption, QString::fromLatin1(TimeZoneEntry(zone).text));
        EXPECT_TRUE(seen.sameBytes) << zone;
    }
}

// A zone row number the table does not have (all bits set, one past the
// last row, the largest) names no zone: the row shows unknown and goes back
// as the unit gave it.
TEST(CountryRegion, AnUntouchedRowInAZoneNoRowHasShowsUnknownAndGoesBackAsGiven)
{
    for (std::int32_t zone : {-1, TimeZoneCount(), 0x7FFFFFFF}) {
        const Untouched seen = EditUntouched(zone);
        EXPECT_EQ(seen.caption, "unknown") << zone;
        EXPECT_TRUE(seen.sameBytes) << zone;
    }
}

// country_region_id has 6 bits in the descriptor and one byte in the entry:
// a typed id beyond them is refused naming the field, never cut to another
// region.
TEST(CountryRegion, ARegionIdBeyondSixBitsIsRefused)
{
    TfrmCountry_region d;
    DialogScript dialogs;
    d.edtCountry_region_id->setText("63");
    d.btnAdd->click();
    ASSERT_EQ(d.lvNit->topLevelItemCount(), 1);
    EXPECT_EQ(TfrmCountry_region::RowOf(d.lvNit->topLevelItem(0))->countryRegionId, 63);
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());
    const char* beyond[] = {"64", "300", "-1"};
    for (const char* typed : beyond) {
        d.edtCountry_region_id->setText(QString::fromLatin1(typed));
        d.btnAdd->click();
        EXPECT_EQ(d.lvNit->topLevelItemCount(), 1) << typed << " went in as "
            << int(TfrmCountry_region::RowOf(d.lvNit->topLevelItem(d.lvNit->topLevelItemCount() - 1))->countryRegionId);
    }
    ASSERT_EQ(dialogs.messageTexts().size(), qsizetype(std::size(beyond)));
    for (const QString& message : dialogs.messageTexts())
        EXPECT_TRUE(message.startsWith("Country region id")) << message.toStdString();
}

TEST(RegionAndDateTime, ListsAreSortedAndZonesCarryTheirOffsets)
{
    TfmRegionAndDateTime frame;
    frame.FillLists();
    ASSERT_EQ(frame.cbCountryCode->count(), 240);
    ASSERT_EQ(frame.cbTimeZone->count(), 78);
    EXPECT_EQ(frame.cbCountryCode->currentIndex(), 0);
    EXPECT_EQ(frame.cbCountryCode->itemText(0), "AALAND ISLANDS");
    for (int i = 1; i < frame.cbCountryCode->count(); ++i)
        EXPECT_LE(frame.cbCountryCode->itemText(i - 1).compare(frame.cbCountryCode->itemText(i), Qt::CaseInsensitive), 0);
    SelectCountry(frame.cbCountryCode, "ZAMBIA");
    EXPECT_EQ(ItemValue(frame.cbCountryCode), 239);
    frame.cbTimeZone->setCurrentIndex(frame.cbTimeZone->findText("(GMT+09:00) Osaka, Sapporo, Tokyo"));
    EXPECT_EQ(ItemValue(frame.cbTimeZone), 540);
}
