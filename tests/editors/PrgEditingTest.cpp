/*
 * Checks that program records survive the editing dialog. Fill puts a ProgramRecord into the edits
 * and the grid, ReadBack writes the texts into a record, and EditProgram runs the dialog modally
 * with a DialogScript answer acting as the user. A text that cannot be stored throws ConvertError,
 * and the record must then be unchanged as a whole, so the tests compare it with a copy taken
 * beforehand.
 */
#include "editors/TfrmPrgEditing.h"
#include "platform/Convert.h"
#include "support/ListedNameCases.h"
#include "support/qt/DialogScript.h"

#include <QLineEdit>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <optional>

#include <cstring>

using namespace vek;
using namespace vek::test;

namespace {

ProgramRecord ThreeStreams()
{
    // Value-initialised, because later tests compare the whole record with memcmp and the slots
    // past the third stream are not set here.
    ProgramRecord r{};
    r.pcrPid = 0x1FF;
    r.pmtPid = 0x100;
    r.programNumber = 0x2A;
    std::strcpy(r.name, "CCTV");
    r.streamCount = 3;
    const std::uint8_t types[] = {0x02, 0x04, 0x06};
    for (int i = 0; i < 3; ++i) {
        r.streamTypes[i] = types[i];
        r.streamPids[i] = static_cast<std::uint16_t>(0x200 + i);
    }
    return r;
}

// Turns a change to the dialog into a modal answer that ends in OK or Cancel. The lambda keeps its
// own copy of the change, as it runs after this function has returned; the cast to a reference
// throws if another kind of dialog opens.
DialogScript::ModalAnswer Edit(std::function<void(TfrmPrgEditing&)> change, bool ok = true)
{
    return [change, ok](QDialog& d) {
        change(dynamic_cast<TfrmPrgEditing&>(d));
        return ok ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
}

}  // namespace

TEST(PrgEditing, FillsEditsAndOneGridRowPerStream)
{
    TfrmPrgEditing dialog;
    EXPECT_EQ(dialog.windowTitle(), "Edit Program Info");
    dialog.Fill(ThreeStreams());
    EXPECT_EQ(dialog.edtPcr_Pid->text(), "1FF");
    EXPECT_EQ(dialog.edtPmtPid->text(), "100");
    EXPECT_EQ(dialog.edtPrgNum->text(), "2A");
    EXPECT_EQ(dialog.edtPrgName->text(), "CCTV");
    // The first column is a text made from the stream type: 0x02, 0x04 and 0x06 in this order. The
    // second is the PID in hex, 0x200 + 2 for the last row.
    ASSERT_EQ(dialog.sgPids->rowCount(), 3);
    EXPECT_EQ(dialog.sgPids->item(0, 0)->text(), "VideoPid");
    EXPECT_EQ(dialog.sgPids->item(1, 0)->text(), "AudioPid");
    EXPECT_EQ(dialog.sgPids->item(2, 0)->text(), "pes private");
    EXPECT_EQ(dialog.sgPids->item(2, 1)->text(), "202");
}

TEST(PrgEditing, OkReadsEveryValueBackButNotTheStreamKinds)
{
    ProgramRecord r = ThreeStreams();
    DialogScript dialogs;
    dialogs.answerModal(Edit([](TfrmPrgEditing& d) {
        d.edtPmtPid->setText("1e0");
        d.edtPrgName->setText("Sports");
        // The kind is display text: typing another one must leave the stream type at 0x02.
        d.sgPids->item(0, 0)->setText("AudioPid");
        d.sgPids->item(1, 1)->setText("333");
    }));
    EXPECT_TRUE(TfrmPrgEditing::EditProgram(r));
    EXPECT_EQ(r.pmtPid, 0x1E0);
    EXPECT_STREQ(r.name, "Sports");
    EXPECT_EQ(r.streamPids[1], 0x333);
    EXPECT_EQ(r.streamTypes[0], 0x02);
}

TEST(PrgEditing, CancelOrABadTextLeavesTheRecordUnchanged)
{
    const ProgramRecord before = ThreeStreams();
    ProgramRecord r = before;
    DialogScript dialogs;
    // The text is valid here, so nothing but Cancel keeps 0x222 out of the record.
    dialogs.answerModal(Edit([](TfrmPrgEditing& d) { d.edtPmtPid->setText("222"); }, false));
    EXPECT_FALSE(TfrmPrgEditing::EditProgram(r));
    EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);

    // A ReadBack that stored each value as it was parsed would leave 0x222 in pcrPid before the
    // last cell throws.
    dialogs.answerModal(Edit([](TfrmPrgEditing& d) {
        d.edtPcr_Pid->setText("222");  // read before the bad cell
        d.sgPids->item(2, 1)->setText("zz");
    }));
    EXPECT_THROW(TfrmPrgEditing::EditProgram(r), ConvertError);
    EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);
}

// The name goes into its 32 bytes in the table it came in (the default one,
// which writes an accented letter as accent and letter), NUL-padded, or the
// record is left as it was and the refusal names the field.
TEST(PrgEditing, TheNameGoesBackAsTypedOrIsRefused)
{
    struct Case {
        QString typed;
        std::optional<std::string> stored;  // nothing: refused
    };
    // The literal with accents is split after each \xC2, since the letter e is also a hex digit
    // and would be read as part of the escape.
    const Case cases[] = {
        {QString(32, 'a'), std::string(32, 'a')},
        {QString::fromUtf8("Télé"), std::string("T\xC2" "el\xC2" "e")},
        {QString(33, 'a'), std::nullopt},
        {QString::fromUtf8("Новости"), std::nullopt},
        {QString::fromUtf8("新闻"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        ProgramRecord r = ThreeStreams();
        // With no zero left in the field, a missing terminator shows up as trailing Z letters in
        // the comparison.
        std::memset(r.name, 'Z', sizeof r.name);
        const ProgramRecord before = r;
        TfrmPrgEditing dialog;
        dialog.Fill(r);
        // QLineEdit cuts a text to its maximum length, so the limit is raised to let the 33-letter
        // name reach ReadBack whole.
        dialog.edtPrgName->setMaxLength(64);
        dialog.edtPrgName->setText(c.typed);
        if (!c.stored) {
            EXPECT_THROW(dialog.ReadBack(r), ConvertError);
            EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);
            continue;
        }
        dialog.ReadBack(r);
        EXPECT_EQ(std::string(r.name), *c.stored);
        // Index 32 is the byte after the 32 of the name, so even a name that fills them stays
        // terminated.
        EXPECT_EQ(r.name[32], '\0');
    }
}

// A listed name is DVB text: one in another table shows its characters and,
// untouched, goes back byte for byte, zero bytes inside and all.
TEST(PrgEditing, ANameInAnotherTableShowsItsCharactersAndGoesBackAsRead)
{
    std::vector<ListedNameCase> cases = ListedNameCases();
    // Has no zero among its 32 bytes, so its end must come from the size of the field.
    cases.push_back({"filling the field", std::string(32, 'n'), QString(32, 'n')});
    for (const ListedNameCase& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRecord r = ThreeStreams();
        std::memset(r.name, 0, sizeof r.name);
        // Copied by size, as strcpy would stop at a zero byte inside the name.
        std::memcpy(r.name, c.bytes.data(), c.bytes.size());
        const ProgramRecord before = r;
        TfrmPrgEditing dialog;
        dialog.Fill(r);
        EXPECT_EQ(dialog.edtPrgName->text(), c.shown);
        dialog.ReadBack(r);
        EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);
    }
}

// A record holding less than the unit listed goes back only with a name
// typed in place of the cut one; what else would go back cut is refused.
TEST(PrgEditing, ARecordHoldingLessThanListedIsRefusedUntilRetyped)
{
    struct Case {
        const char* what;
        std::uint8_t beyond;
        std::optional<QString> typed;  // nothing: untouched
        bool taken;
    };
    // A new name makes up for a cut name but not for streams the record could not hold, so the
    // last case is refused although its name is retyped.
    const Case cases[] = {
        {"a record that holds all", 0, std::nullopt, true},
        {"a cut name untouched", kNameBeyondRecord, std::nullopt, false},
        {"a cut name retyped", kNameBeyondRecord, QStringLiteral("Short"), true},
        {"more streams than held", kStreamsBeyondRecord, QStringLiteral("Short"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRecord r = ThreeStreams();
        r.listedBeyond = c.beyond;
        const ProgramRecord before = r;
        TfrmPrgEditing dialog;
        dialog.Fill(r);
        if (c.typed)
            dialog.edtPrgName->setText(*c.typed);
        if (!c.taken) {
            EXPECT_THROW(dialog.ReadBack(r), ConvertError);
            EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);
            continue;
        }
        dialog.ReadBack(r);
        // In the retyped case the flag was set before, so a successful ReadBack has to clear it.
        EXPECT_EQ(r.listedBeyond, 0);
    }
}
