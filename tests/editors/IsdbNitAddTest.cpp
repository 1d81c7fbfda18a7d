/*
 * Runs the ISDB NIT entry dialogs through EditEntry and checks what they show, refuse and write
 * back. A test copies an entry, queues answers on a DialogScript and then calls EditEntry, during
 * which the queued answer acts on the open dialog in the operator's place. The answers must be
 * queued first, and they are used up in order, one for each EditEntry. Afterwards the return
 * value, the entry and the collected message texts tell what happened: a refusal or Cancel must
 * return false and leave the entry as it was.
 */
#include "core/IsdbNitBlock.h"
#include "editors/IsdbNitAddDialog.h"
#include "support/qt/DialogScript.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cstring>

using namespace vek;
using vek::test::DialogScript;

namespace {

IsdbNitTsEntry Fixture()
{
    IsdbNitTsEntry e;
    e.transportStreamId = 0x7FE0;
    e.originalNetworkId = 0x12;
    std::strcpy(e.tsName, "ISDB");
    e.keyId = 3;
    e.transmissionTypeInfo = 15;
    e.xyCount = 2;
    e.xy[0] = -5;
    e.xy[1] = 300;
    e.terrestrialDeliveryUsed = 1;
    // The dialog offers no item for 7, so a plain read of the combo box could not give this code
    // back.
    e.guardInterval = 7;
    e.areaCode = 0xABC;
    e.transmissionMode = 2;
    e.frequencyCount = 2;
    e.frequenciesHz[0] = 177000000;
    // In MHz this needs all six decimals, 473.142857, so a text with fewer digits would not come
    // back to the same Hz.
    e.frequenciesHz[1] = 473142857;
    return e;
}

QStringList Rows(const QTreeWidget* list)
{
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows << list->topLevelItem(i)->text(0);
    return rows;
}

// Clicks the dialog's own OK button instead of returning Accepted, so the checks behind OK run and
// may refuse. The action is captured by value because the answer runs later, inside EditEntry,
// when the parameter is gone.
DialogScript::ModalAnswer PressOk(std::function<void(IsdbNitAddDialog&)> act = {})
{
    return [act](QDialog& d) {
        auto& dialog = dynamic_cast<IsdbNitAddDialog&>(d);
        // Calling an empty std::function throws, so the default argument has to be skipped here.
        if (act)
            act(dialog);
        dialog.OKBtn->click();
        return d.result();
    };
}

}  // namespace

TEST(IsdbNitAdd, ShowsTheEntryAndWritesItBackWithACodeNoItemOffersKept)
{
    TfrmD89NitAdd dialog;
    IsdbNitTsEntry entry = Fixture();
    DialogScript dialogs;
    dialogs.answerModal(PressOk([](IsdbNitAddDialog& d) {
        EXPECT_EQ(d.edtTransport_stream_id->text(), "7FE0");
        EXPECT_EQ(d.edtTSName->text(), "ISDB");
        EXPECT_EQ(d.edtKeyID->text(), "3");
        EXPECT_EQ(d.edtAreaCode->text(), "ABC");
        EXPECT_TRUE(d.chkTerrDelSysDes_Use->isChecked());
        // Index -1 is Qt's "nothing selected". The placeholder then stands in for the text, and OK
        // has to keep the held code instead of taking one from the index.
        EXPECT_EQ(d.cbGuard_interval->currentIndex(), -1) << "code 7 is no item";
        EXPECT_EQ(d.cbGuard_interval->placeholderText(), "unknown");
        EXPECT_EQ(d.cbTransmissionMode->currentText(), "Mod3");
        EXPECT_EQ(Rows(d.lvXY), (QStringList{"-5", "300"}));
        EXPECT_EQ(Rows(d.lvFrequency), (QStringList{"177", "473.142857"}));
        // Half a hertz: 0.0000005 MHz times 1000000 is 0.5, and the stored value checked below is
        // 0, not 1.
        d.edtFrequency->setText("0.0000005");
        d.btnFrequencyAdd->click();
    }));
    ASSERT_TRUE(dialog.EditEntry(entry));
    EXPECT_EQ(entry.transportStreamId, 0x7FE0);
    EXPECT_STREQ(entry.tsName, "ISDB");
    EXPECT_EQ(entry.guardInterval, 7) << "as the entry held it";
    EXPECT_EQ(entry.transmissionMode, 2);
    EXPECT_EQ(entry.xyCount, 2);
    EXPECT_EQ(entry.xy[0], -5);
    ASSERT_EQ(entry.frequencyCount, 3);
    EXPECT_EQ(entry.frequenciesHz[0], 177000000u);
    EXPECT_EQ(entry.frequenciesHz[1], 473142857u);
    EXPECT_EQ(entry.frequenciesHz[2], 0u);
}

TEST(IsdbNitAdd, CancelAndBadTextsLeaveTheEntry)
{
    TfrmD78NitAdd dialog;
    const IsdbNitTsEntry before = Fixture();
    IsdbNitTsEntry entry = before;
    DialogScript dialogs;
    // Three answers for the three EditEntry calls below: a Cancel after a change, an OK with an
    // empty number, and an OK with a frequency row that is too large.
    dialogs
        .answerModal([](QDialog& d) {
            dynamic_cast<IsdbNitAddDialog&>(d).edtKeyID->setText("9");
            return int(QDialog::Rejected);
        })
        .answerModal(PressOk([](IsdbNitAddDialog& d) {
            // A valid change made along with the bad one: if OK stored field by field, this 1
            // would reach the entry before the key id is refused.
            d.edtTransport_stream_id->setText("1");
            d.edtKeyID->clear();  // an empty key id is no number
        }))
        .answerModal(PressOk([](IsdbNitAddDialog& d) {
            // 5000 MHz is 5000000000 Hz, above the 4294967295 that 32 bits hold. Add lists the
            // text without a message, and it is OK that refuses it.
            d.edtFrequency->setText("5000");  // beyond 32 bits of Hz
            d.btnFrequencyAdd->click();
        }));
    EXPECT_FALSE(dialog.EditEntry(entry));
    EXPECT_FALSE(dialog.EditEntry(entry));
    EXPECT_FALSE(dialog.EditEntry(entry));
    EXPECT_EQ(dialogs.messageTexts(),
              (QStringList{"'' is not a valid integer value", "'5000' is not a valid floating point value"}));
    EXPECT_EQ(0, std::memcmp(&entry, &before, sizeof entry));
}

TEST(IsdbNitAdd, ListsStopAtWhatTheEntryHolds)
{
    TfrmD89NitAdd dialog;
    IsdbNitTsEntry entry;
    DialogScript dialogs;
    dialogs.answerModal(PressOk([](IsdbNitAddDialog& d) {
        // OK refuses an empty key id, so a number is typed to let the entry be stored.
        d.edtKeyID->setText("1");
        d.edtTransTypeInfo->setText("1");
        d.edtXy->setText("12");
        // One click more than the entry has room for: the last one must add no row and bring one
        // message. The frequency list below does the same, hence two messages in all.
        for (int i = 0; i < kMaxIsdbXyValues + 1; ++i)
            d.btnXyAdd->click();
        d.edtFrequency->setText("500");
        for (int i = 0; i < kMaxIsdbFrequencies + 1; ++i)
            d.btnFrequencyAdd->click();
        EXPECT_EQ(d.lvXY->topLevelItemCount(), kMaxIsdbXyValues);
        EXPECT_EQ(d.lvFrequency->topLevelItemCount(), kMaxIsdbFrequencies);
    }));
    ASSERT_TRUE(dialog.EditEntry(entry));
    EXPECT_EQ(dialogs.messageTexts(), (QStringList{"The list is full", "The list is full"}));
    EXPECT_EQ(entry.xyCount, kMaxIsdbXyValues);
    EXPECT_EQ(entry.xy[31], 12);
    EXPECT_EQ(entry.frequencyCount, kMaxIsdbFrequencies);
    EXPECT_EQ(entry.frequenciesHz[15], 500000000u);
}

TEST(IsdbNitAdd, RowButtonsAndDigitOnlyEdits)
{
    TfrmD89NitAdd dialog;
    // Key presses are filtered one by one, so the letter is dropped and the digits around it stay.
    QTest::keyClicks(dialog.edtKeyID, "1a2");
    EXPECT_EQ(dialog.edtKeyID->text(), "12");
    dialog.edtXy->setText("1");
    dialog.btnXyAdd->click();
    dialog.edtXy->setText("2");
    dialog.btnXyAdd->click();
    dialog.btnXyModify->click();  // nothing selected
    EXPECT_EQ(Rows(dialog.lvXY), (QStringList{"1", "2"}));
    dialog.lvXY->setCurrentItem(dialog.lvXY->topLevelItem(0));
    dialog.edtXy->setText("7");
    dialog.btnXyModify->click();
    EXPECT_EQ(Rows(dialog.lvXY), (QStringList{"7", "2"}));
    // The modified row is still the current one, so Del takes "7" and leaves "2".
    dialog.btnXyDel->click();
    EXPECT_EQ(Rows(dialog.lvXY), (QStringList{"2"}));
}

// A typed number wider than its field is refused naming the field by its
// label; the dialog stays open with what was typed and the entry is left.
// The values at the fields' ends are taken.
TEST(IsdbNitAdd, ANumberWiderThanItsFieldIsRefused)
{
    struct Case {
        const char* what;
        // A pointer to a member that is itself a QLineEdit*. It lets the table name an edit before
        // any dialog exists, and d.*c.edit then picks that edit in the dialog being answered.
        QLineEdit* IsdbNitAddDialog::*edit;
        const char* typed;
        const char* refusal;  // "" when the value fits
    };
    // The fields marked 0x are read as hexadecimal: 12345 would fit 16 bits as a decimal number,
    // but as hexadecimal it is 74565. Key id and transmission type are decimal and end at 255.
    const Case cases[] = {
        {"TS id FFFF", &IsdbNitAddDialog::edtTransport_stream_id, "FFFF", ""},
        {"TS id 12345", &IsdbNitAddDialog::edtTransport_stream_id, "12345", "transport_stream_id(0x) 12345"},
        {"network id 1FFFF", &IsdbNitAddDialog::edtOriginal_network_id, "1FFFF", "original_network_id(0x) 1FFFF"},
        {"area code 10000", &IsdbNitAddDialog::edtAreaCode, "10000", "Area Code(0x) 10000"},
        {"key id 255", &IsdbNitAddDialog::edtKeyID, "255", ""},
        {"key id 300", &IsdbNitAddDialog::edtKeyID, "300", "Remote Key ID 300"},
        {"transmission type 256", &IsdbNitAddDialog::edtTransTypeInfo, "256", "Transmission Type Info 256"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool fits = *c.refusal == 0;
        TfrmD89NitAdd dialog;
        const IsdbNitTsEntry before = Fixture();
        IsdbNitTsEntry entry = before;
        DialogScript dialogs;
        dialogs.answerModal([&c, fits](QDialog& answered) {
            auto& d = dynamic_cast<IsdbNitAddDialog&>(answered);
            (d.*c.edit)->setText(c.typed);
            d.OKBtn->click();
            // Asked straight after the click, while the answer still runs; once it returns, the
            // modal call ends in either case.
            EXPECT_EQ(d.isVisible(), !fits) << "a refusal keeps the dialog open";
            EXPECT_EQ((d.*c.edit)->text(), c.typed) << "with what was typed";
            return d.result();
        });
        const bool stored = dialog.EditEntry(entry);
        EXPECT_EQ(stored, fits);
        if (fits)
            continue;
        EXPECT_EQ(0, std::memcmp(&entry, &before, sizeof entry)) << "the entry as it was";
        EXPECT_EQ(dialogs.messageTexts(),
                  QStringList{QString(c.refusal) + " does not fit its field; nothing was stored or sent."});
    }
}

// An XY value is signed 16 bits: one beyond is refused naming the list, the
// values at its ends are taken.
TEST(IsdbNitAdd, AnXyValueWiderThanItsFieldIsRefused)
{
    struct Case {
        const char* typed;
        bool fits;
    };
    // Both ends of the range and a value beyond each. Cut to 16 bits, 40000 would come back as
    // -25536.
    for (const Case c : {Case{"-32768", true}, Case{"32767", true}, Case{"40000", false}, Case{"-32769", false}}) {
        SCOPED_TRACE(c.typed);
        TfrmD89NitAdd dialog;
        const IsdbNitTsEntry before = Fixture();
        IsdbNitTsEntry entry = before;
        DialogScript dialogs;
        dialogs.answerModal([&c](QDialog& answered) {
            auto& d = dynamic_cast<IsdbNitAddDialog&>(answered);
            d.edtXy->setText(c.typed);
            d.btnXyAdd->click();
            d.OKBtn->click();
            EXPECT_EQ(d.isVisible(), !c.fits) << "a refusal keeps the dialog open";
            return d.result();
        });
        EXPECT_EQ(dialog.EditEntry(entry), c.fits);
        if (c.fits) {
            // Add appends behind the fixture's two values, so the new one is the last, at index 2
            // with a count of 3.
            EXPECT_EQ(entry.xy[entry.xyCount - 1], QString(c.typed).toInt());
            continue;
        }
        EXPECT_EQ(0, std::memcmp(&entry, &before, sizeof entry)) << "the entry as it was";
        EXPECT_EQ(dialogs.messageTexts(),
                  QStringList{QStringLiteral("XY ") + c.typed + " does not fit its field; nothing was stored or sent."});
    }
}

namespace {

// An entry the unit listed, its dialog closed with OK untouched: every byte
// of it stays as the unit gave it.
void ExpectAnUntouchedEntryBack(const IsdbNitTsEntry& given)
{
    TfrmD89NitAdd dialog;
    IsdbNitTsEntry entry = given;
    DialogScript dialogs;
    dialogs.answerModal(PressOk());
    ASSERT_TRUE(dialog.EditEntry(entry));
    // The encoded bytes are compared, which covers the whole name field. The name is printed in
    // hexadecimal because it may hold zeros or bytes that are no text.
    EXPECT_EQ(EncodeIsdbNitTsEntry(entry), EncodeIsdbNitTsEntry(given))
        << "name " << QByteArray(entry.tsName, sizeof entry.tsName).toHex(' ').toStdString();
}

// Takes bytes instead of a C string so that a name may contain zeros. The list must not be longer
// than tsName, as the copy does not check it.
IsdbNitTsEntry WithName(std::initializer_list<unsigned char> name)
{
    IsdbNitTsEntry e = Fixture();
    // Without this a three-byte name would keep the last letter of the fixture's "ISDB" behind it.
    std::memset(e.tsName, 0, sizeof e.tsName);
    std::copy(name.begin(), name.end(), e.tsName);
    return e;
}

}  // namespace

TEST(IsdbNitAdd, AnUntouchedEntryAtItsEdgesGoesBackAsGiven)
{
    IsdbNitTsEntry full = Fixture();
    std::memset(full.tsName, 0xE9, sizeof full.tsName);  // 64 bytes, no end
    // The largest 32-bit value has to survive being shown in MHz, as 4294.967295, and read back.
    full.frequenciesHz[1] = 0xFFFFFFFFu;
    full.xy[0] = INT16_MIN;
    for (const IsdbNitTsEntry& e : {Fixture(), full, WithName({0x15, 0xE6, 0x96, 0xB0})})
        ExpectAnUntouchedEntryBack(e);
}

// A name with a zero byte inside (ISO 8859-5 behind 10 00 05) goes back
// whole while untouched, not as the one byte before its zero.
TEST(IsdbNitAdd, AnUntouchedNameWithAZeroByteInsideGoesBackAsGiven)
{
    ExpectAnUntouchedEntryBack(WithName({0x10, 0x00, 0x05, 0xBD, 0xDE, 0xD2, 0xDE}));

    // Typed over, the name goes out as typed, the rest of its field zeros.
    TfrmD89NitAdd dialog;
    // Seven bytes before, three typed: the four left over must not stay in the field.
    IsdbNitTsEntry entry = WithName({0x10, 0x00, 0x05, 0xBD, 0xDE, 0xD2, 0xDE});
    DialogScript dialogs;
    dialogs.answerModal(PressOk([](IsdbNitAddDialog& d) { d.edtTSName->setText("NHK"); }));
    ASSERT_TRUE(dialog.EditEntry(entry));
    EXPECT_EQ(EncodeIsdbNitTsEntry(entry), EncodeIsdbNitTsEntry(WithName({'N', 'H', 'K'})));
}

// The used flag is a whole byte of the unit's entry: 0 and 1 go back as
// given (the fixture has 1).
TEST(IsdbNitAdd, AnUntouchedUsedFlagOfZeroOrOneGoesBackAsGiven)
{
    IsdbNitTsEntry unused = Fixture();
    unused.terrestrialDeliveryUsed = 0;
    for (const IsdbNitTsEntry& e : {Fixture(), unused})
        ExpectAnUntouchedEntryBack(e);
}

// Any other value of the byte (all bits set among them) shows unknown and
// goes back as given on OK untouched, never as 1.
TEST(IsdbNitAdd, AnUntouchedUsedFlagOfAnotherValueGoesBackAsGiven)
{
    // A check box read as on or off gives only 1 or 0, so these values come back only if the
    // dialog keeps the byte it was given.
    for (std::uint8_t flag : {std::uint8_t{2}, std::uint8_t{0xFF}}) {
        // Cast to int because a uint8_t would be streamed as a character.
        SCOPED_TRACE(int(flag));
        IsdbNitTsEntry e = Fixture();
        e.terrestrialDeliveryUsed = flag;
        ExpectAnUntouchedEntryBack(e);
    }
}
