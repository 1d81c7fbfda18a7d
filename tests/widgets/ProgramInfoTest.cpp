/*
 * Follows a program record through the dialog and back: ProgramInfoRows turns it into text rows, a
 * scripted answer edits them, and the ShowProgramInfo functions parse the rows into the record
 * again. Rows are addressed by index, so their order is part of what the tests rely on. Most
 * refusals are checked by comparing the record byte for byte with a copy taken before, since a
 * failed edit must leave no partial result. The last part does the same for the conditional access
 * list, where a FakeDevice shows what was sent.
 */
#include "core/CaList.h"
#include "platform/Convert.h"
#include "support/FakeDevice.h"
#include "support/ListedNameCases.h"
#include "support/qt/DialogScript.h"
#include "widgets/ProgramInfo.h"
#include "widgets/dialogs/TAboutBox13.h"
#include "widgets/dialogs/TfrmMoodifyCA.h"

#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cstring>

using namespace vek;
using namespace vek::test;

namespace {

// Gives nine rows with the provider: name at 0, program number at 1, PMT PID at 2, provider at 5,
// the streams at 6 and 7, the ECM PID at 8. Without the provider there are eight, and the streams
// and the ECM PID each move up by one.
ProgramRecord TwoStreamsOneEcm()
{
    ProgramRecord r{};
    std::strcpy(r.name, "News");
    r.programNumber = 0x12;
    r.pmtPid = 0x100;
    r.pcrPid = 0x101;
    r.serviceType = 1;
    std::strcpy(r.serviceProvider, "Prov");
    r.streamCount = 2;
    r.streamTypes[0] = 0x02;
    r.streamPids[0] = 0x101;
    r.streamTypes[1] = 0x1B;
    r.streamPids[1] = 0x102;
    r.ecmPidCount = 1;
    r.ecmPids[0] = 0x1F0;
    return r;
}

// Answers the next program dialog by changing row texts before Confirm.
DialogScript::ModalAnswer EditRows(std::function<void(std::vector<ProgramInfoRow>&)> change, bool confirm = true)
{
    // Both arguments are captured by value, because the answer runs after EditRows has returned.
    // The cast to a reference throws if another kind of dialog opens, so a wrong dialog cannot
    // pass unnoticed.
    return [change, confirm](QDialog& d) {
        auto& box = dynamic_cast<TAboutBox13&>(d);
        std::vector<ProgramInfoRow> rows = box.Rows();
        change(rows);
        box.SetRows(rows);
        return confirm ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
}

}  // namespace

TEST(ProgramInfo, RowsInDialogOrderForEachForm)
{
    const ProgramRecord r = TwoStreamsOneEcm();
    const auto full = ProgramInfoRows(r, ProgramInfoForm::WithProvider);
    ASSERT_EQ(full.size(), 9u);
    EXPECT_EQ(full[0], (ProgramInfoRow{"Program Name", "", "News"}));
    EXPECT_EQ(full[1], (ProgramInfoRow{"Program Num", "", "0012"}));
    EXPECT_EQ(full[5], (ProgramInfoRow{"service provider", "", "Prov"}));
    EXPECT_EQ(full[6], (ProgramInfoRow{"MPEG2 Video", "0002", "0101"}));
    EXPECT_EQ(full[7], (ProgramInfoRow{"H.264 Video", "001B", "0102"}));
    EXPECT_EQ(full[8], (ProgramInfoRow{"ECM PID", "", "01F0"}));

    // Without a provider row the first stream stands at 5 instead of 6. This form also describes
    // streams by kind label, so 0x1B reads type:0x1B and not H.264 Video.
    const auto short3 = ProgramInfoRows(r, ProgramInfoForm::NoProvider);
    ASSERT_EQ(short3.size(), 8u);
    EXPECT_EQ(short3[5].description, "VideoPid");
    EXPECT_EQ(short3[6].description, "type:0x1B");
}

TEST(ProgramInfo, ConfirmedRowsAreReadBackAsHexadecimal)
{
    ProgramRecord r = TwoStreamsOneEcm();
    DialogScript dialogs;
    // ShowProgramInfo3 uses the form without a provider, so row 6 is the second stream and row 7
    // the ECM PID. Lower case and fewer than four digits are accepted: "1ff" becomes 0x1FF.
    dialogs.answerModal(EditRows([](auto& rows) {
        rows[0].value = "Sport";
        rows[2].value = "1ff";
        rows[6].type = "04";
        rows[6].value = "0200";
        rows[7].value = "1E0";
    }));
    EXPECT_TRUE(ShowProgramInfo3(r));
    EXPECT_STREQ(r.name, "Sport");
    EXPECT_EQ(r.pmtPid, 0x1FF);
    EXPECT_EQ(r.streamTypes[1], 0x04);
    EXPECT_EQ(r.streamPids[1], 0x200);
    EXPECT_EQ(r.ecmPids[0], 0x1E0);
    EXPECT_EQ(r.streamCount, 2);
}

TEST(ProgramInfo, CancelOrABadTextLeavesTheRecordUnchanged)
{
    const ProgramRecord before = TwoStreamsOneEcm();
    ProgramRecord r = before;
    DialogScript dialogs;
    // The PMT row is changed before the dialog is rejected, so a record that took it over in spite
    // of Cancel would differ.
    dialogs.answerModal(EditRows([](auto& rows) { rows[2].value = "200"; }, false));
    EXPECT_FALSE(ShowProgramInfo(r));
    EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);

    // The two texts fail for different reasons: G is no hexadecimal digit, and 10000 is a valid
    // number but needs 17 bits where a PID field holds 16.
    for (const char* bad : {"12G", "10000"}) {
        dialogs.answerModal(EditRows([bad](auto& rows) {
            rows[2].value = "200";  // read before the bad row
            rows[3].value = bad;
        }));
        EXPECT_THROW(ShowProgramInfo(r), ConvertError) << bad;
        // Row 2 was readable and came first, yet pmtPid must still be 0x100: nothing reaches the
        // record until all rows are read.
        EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0) << bad;
    }
}

// A name or provider longer than its field is refused with the field's
// name, never cut; one that fills the field is taken whole.
TEST(ProgramInfo, ANameOrProviderLongerThanItsFieldIsRefused)
{
    struct Case {
        const char* field;
        int row;
        int chars;
        bool taken;
    };
    // Each field is tried at its limit and one character above it, so a limit that is off by one
    // fails in either direction.
    const Case cases[] = {
        {"Program Name", 0, int(kMaxNameChars), true},
        {"Program Name", 0, int(kMaxNameChars) + 1, false},
        {"Provider Name", 5, int(kMaxSentProviderChars), true},
        {"Provider Name", 5, int(kMaxSentProviderChars) + 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.chars));
        ProgramRecord r = TwoStreamsOneEcm();
        const ProgramRecord before = r;
        DialogScript dialogs;
        dialogs.answerModal(EditRows([&c](auto& rows) { rows[std::size_t(c.row)].value = QString(c.chars, 'x'); }));
        if (c.taken) {
            EXPECT_TRUE(ShowProgramInfo(r));
            const char* field = c.row == 0 ? r.name : r.serviceProvider;
            EXPECT_EQ(std::string(field, ::strnlen(field, std::size_t(c.chars) + 1)), std::string(std::size_t(c.chars), 'x'));
            continue;
        }
        // The exception is caught by hand because its message is compared too. Reaching
        // ADD_FAILURE means the long text was accepted.
        try {
            ShowProgramInfo(r);
            ADD_FAILURE() << "taken";
        } catch (const ConvertError& error) {
            EXPECT_EQ(error.message(), QString::fromLatin1(c.field) + " does not fit its field; nothing was stored or sent.");
        }
        EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);
    }
}

// Both names are DVB text: a name in another table shows its characters
// beside the provider, and both go back byte for byte while untouched.
TEST(ProgramInfo, NamesInOtherTablesShowTheirCharactersAndGoBackAsRead)
{
    for (const ListedNameCase& c : ListedNameCases()) {
        SCOPED_TRACE(c.what);
        ProgramRecord r = TwoStreamsOneEcm();
        // The field is cleared first so that no letters of "News" remain behind a shorter name,
        // and the bytes are copied by length because they may contain a zero.
        std::memset(r.name, 0, sizeof r.name);
        std::memcpy(r.name, c.bytes.data(), c.bytes.size());
        std::memset(r.serviceProvider, 0, sizeof r.serviceProvider);
        std::memcpy(r.serviceProvider, c.bytes.data(), c.bytes.size());
        const auto rows = ProgramInfoRows(r, ProgramInfoForm::WithProvider);
        EXPECT_EQ(rows[0].value, c.shown);
        EXPECT_EQ(rows[5].value, c.shown);
        const ProgramRecord before = r;
        DialogScript dialogs;
        // The change is empty, but the rows still go out through Rows and back through SetRows, so
        // the texts make the full trip.
        dialogs.answerModal(EditRows([](auto&) {}));
        ASSERT_TRUE(ShowProgramInfo(r));
        // The whole field is compared, so bytes after the name count as well.
        EXPECT_EQ(std::memcmp(r.name, before.name, sizeof r.name), 0);
        EXPECT_EQ(std::memcmp(r.serviceProvider, before.serviceProvider, sizeof r.serviceProvider), 0);
    }
}

// A unit may list up to 255 provider bytes, more than a program edit can
// send: the dialog shows them all, and untouched they are refused naming the
// field rather than sent cut.
TEST(ProgramInfo, AListedProviderTooLongToSendIsRefusedEvenUntouched)
{
    // The longest provider that can be sent, one character more, and the longest a unit may list.
    // All three must be shown in full, though the first alone can be confirmed.
    for (const std::size_t listed : {kMaxSentProviderChars, kMaxSentProviderChars + 1, std::size_t(255)}) {
        SCOPED_TRACE(listed);
        ProgramRecord r = TwoStreamsOneEcm();
        std::memset(r.serviceProvider, 'p', listed);
        EXPECT_EQ(ProgramInfoRows(r, ProgramInfoForm::WithProvider)[5].value, QString(qsizetype(listed), 'p'));
        const ProgramRecord before = r;
        DialogScript dialogs;
        dialogs.answerModal(EditRows([](auto&) {}));
        if (listed <= kMaxSentProviderChars) {
            EXPECT_TRUE(ShowProgramInfo(r));
        } else {
            try {
                ShowProgramInfo(r);
                ADD_FAILURE() << "taken";
            } catch (const ConvertError& error) {
                EXPECT_EQ(error.message(), "Provider Name does not fit its field; nothing was stored or sent.");
            }
        }
        // This holds on both paths: an accepted dialog with untouched texts writes back the same
        // bytes, and a refused one writes nothing.
        EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);
    }
}

// A record that holds less than the unit listed is shown as far as it holds;
// Confirm takes a name typed in place of the cut one, and refuses, naming it,
// what would go back cut.
TEST(ProgramInfo, ARecordHoldingLessThanListedIsRefusedUntilRetyped)
{
    struct Case {
        const char* what;
        std::uint8_t beyond;
        const char* typedName;  // nullptr: untouched
        const char* refusal;    // nullptr: taken
    };
    // Retyping the name cures a cut name, as the typed text is complete. It cannot cure missing
    // streams, so that case is refused even with a new name.
    const Case cases[] = {
        {"a record that holds all", 0, nullptr, nullptr},
        {"a cut name untouched", kNameBeyondRecord, nullptr,
         "Program Name does not fit its field; nothing was stored or sent."},
        {"a cut name retyped", kNameBeyondRecord, "Short", nullptr},
        {"more streams than held", kStreamsBeyondRecord, "Short",
         "The unit lists more streams than a program edit can send back; nothing was stored or sent."},
        {"more ECM PIDs than held", kEcmPidsBeyondRecord, nullptr,
         "The unit lists more ECM PIDs than a program edit can send back; nothing was stored or sent."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRecord r = TwoStreamsOneEcm();
        // The mark is set by hand on a record that otherwise fits, so the refusal can come from
        // listedBeyond alone and not from the contents.
        r.listedBeyond = c.beyond;
        const ProgramRecord before = r;
        DialogScript dialogs;
        dialogs.answerModal(EditRows([&c](auto& rows) {
            if (c.typedName)
                rows[0].value = QString::fromLatin1(c.typedName);
        }));
        if (!c.refusal) {
            EXPECT_TRUE(ShowProgramInfo(r));
            // An accepted edit leaves no mark behind. For the retyped name this means
            // kNameBeyondRecord has been cleared.
            EXPECT_EQ(r.listedBeyond, 0);
            continue;
        }
        try {
            ShowProgramInfo(r);
            ADD_FAILURE() << "taken";
        } catch (const ConvertError& error) {
            EXPECT_EQ(error.message(), QString::fromLatin1(c.refusal));
        }
        EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);
    }
}

// The ISDB name field holds 34 characters without a terminator: such a name
// shows and goes back whole; a longer one is refused, not cut.
TEST(ProgramInfo, IsdbRecordNameFillsItsFieldOrIsRefused)
{
    // sizeof does not evaluate its operand, so no record is built here, and the test follows the
    // size of the field if it changes.
    constexpr int kField = int(sizeof IsdbProgramRecord{}.name);
    IsdbProgramRecord full{};
    std::memset(full.name, 'N', sizeof full.name);
    EXPECT_EQ(ProgramInfoRows(full)[0].value, QString(kField, 'N'));

    // Around a field of 34 characters these are 33, 34, 35 and 40: one that leaves room, one that
    // fills it, and two that must be refused.
    for (int typed : {kField - 1, kField, kField + 1, 40}) {
        SCOPED_TRACE(typed);
        IsdbProgramRecord r{};
        std::strcpy(r.name, "Isdb");
        std::strcpy(r.serviceProvider, "P");
        const IsdbProgramRecord before = r;
        DialogScript dialogs;
        dialogs.answerModal(EditRows([typed](auto& rows) { rows[0].value = QString(typed, 'x'); }));
        if (typed <= kField) {
            EXPECT_TRUE(ShowProgramInfo2(r));
            // The search for the end is bounded by the field, because a name of 34 characters
            // leaves no room for a terminator.
            EXPECT_EQ(std::string(r.name, ::strnlen(r.name, sizeof r.name)), std::string(std::size_t(typed), 'x'));
            continue;
        }
        try {
            ShowProgramInfo2(r);
            ADD_FAILURE() << "taken";
        } catch (const ConvertError& error) {
            EXPECT_EQ(error.message(), "Program Name does not fit its field; nothing was stored or sent.");
        }
        EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);
    }
}

namespace {

// The view starts with one row, so a test can tell a redrawn list from an untouched one. The
// device answers requests that begin with the same three bytes the tests pass to EditCaList.
struct CaListEdit : ::testing::Test {
    CaListEdit()
    {
        new QTreeWidgetItem(&view, QStringList{"01F0", "0B00"});
        dev.onPrefix({0x47, 0x43, 0x07}, FakeDevice::EchoHead(4));
    }
    // Puts the given rows into the dialog and accepts it without touching its edits or buttons, so
    // texts reach EditCaList that the edits might not let through. The rows are copied into the
    // answer because it runs later.
    static DialogScript::ModalAnswer SetCaRows(std::vector<CaEntryText> rows)
    {
        return [rows](QDialog& d) {
            dynamic_cast<TfrmMoodifyCA&>(d).SetRows(rows);
            return int(QDialog::Accepted);
        };
    }
    FakeDevice dev;
    QTreeWidget view;
    CaSystemList list{};
};

}  // namespace

TEST_F(CaListEdit, ConfirmedRowsAreStoredSentAndShown)
{
    DialogScript dialogs;
    // The second row is typed short and in lower case, and must arrive as 0x1F1 and 0x4AEB.
    dialogs.answerModal(SetCaRows({{"01F0", "0B00"}, {"1F1", "4aeb"}}));
    EXPECT_TRUE(EditCaList(0x47, 0x43, 0x07, dev.ip(), dev.port(), 2, &view, list));
    EXPECT_EQ(list.count, 2);
    EXPECT_EQ(list.caPid[1], 0x1F1);
    EXPECT_EQ(list.caSystemId[1], 0x4AEB);
    ASSERT_EQ(dev.receivedCount(), 1u);
    // 0x000A matches the ten bytes after it, and 0x08 the two entries of four bytes each. In an
    // entry the system id comes before the PID, high byte first, although the dialog rows have
    // them the other way round.
    EXPECT_EQ(dev.received()[0].bytes,
              (Bytes{0x47, 0x43, 0x07, 0x02, 0x00, 0x0A, 0xA4, 0x08, 0x0B, 0x00, 0x01, 0xF0, 0x4A, 0xEB, 0x01, 0xF1}));
    EXPECT_EQ(view.topLevelItemCount(), 2);
}

TEST_F(CaListEdit, ChannelZeroDoesNothing)
{
    DialogScript dialogs;
    EXPECT_FALSE(EditCaList(0x47, 0x43, 0x07, dev.ip(), dev.port(), 0, &view, list));
    // No answer was prepared, and the empty title list shows that no dialog was opened at all.
    EXPECT_TRUE(dialogs.modalTitles().isEmpty());
}

TEST_F(CaListEdit, MoreRowsThanTheUnitTakesAndBadTextsSendNothing)
{
    // One row more than the 63 the message allows. This is refused with a message and a false
    // result, while an unreadable text throws.
    std::vector<CaEntryText> tooMany(64, CaEntryText{"0100", "0B00"});
    const struct {
        const char* what;
        std::vector<CaEntryText> rows;
        bool throws;
    } cases[] = {
        {"64 rows", tooMany, false},
        {"not hexadecimal", {{"01F0", "0B00"}, {"xyz", "0B00"}}, true},
    };
    for (const auto& c : cases) {
        // The list is reset to a count of one in each round, so a write of 64 or 2 entries before
        // the refusal would be seen.
        list = CaSystemList{};
        list.count = 1;
        DialogScript dialogs;
        dialogs.answerModal(SetCaRows(c.rows));
        if (c.throws)
            EXPECT_THROW(EditCaList(0x47, 0x43, 0x07, dev.ip(), dev.port(), 1, &view, list), ConvertError);
        else
            EXPECT_FALSE(EditCaList(0x47, 0x43, 0x07, dev.ip(), dev.port(), 1, &view, list));
        EXPECT_EQ(list.count, 1) << c.what;
        // The device is shared by both rounds, so zero here means that neither of them has sent
        // anything.
        EXPECT_EQ(dev.receivedCount(), 0u) << c.what;
        EXPECT_EQ(view.topLevelItemCount(), 1) << c.what;
        if (!c.throws) {
            EXPECT_EQ(dialogs.messageTexts(), QStringList{"At most 63 CA entries"});
        }
    }
}
