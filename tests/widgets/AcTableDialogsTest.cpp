/*
 * Drives the AC table dialog and its entry editor through their button handlers, with a
 * DialogScript standing in for the operator. Answers are queued before the click that opens a
 * dialog and are used up in that order; the texts of message boxes pile up in the script for
 * checking afterwards. Most results are read back through Rows(), whose entries hold a number, a
 * label and the data as hex text. The label tests at the end cover the way from bytes to shown
 * text and back.
 */
#include "widgets/dialogs/TAboutBox10.h"
#include "widgets/dialogs/TAboutBox11.h"

#include "core/AtomicFile.h"
#include "support/qt/DialogScript.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace vek;
using namespace vek::test;

namespace {

// Answers the entry editor as the operator would: types the fields, presses OK.
DialogScript::ModalAnswer TypeEntry(QString acIndex, QString data)
{
    // Captured by copy, since the answer runs only when the dialog opens, after TypeEntry has
    // returned. The reference cast throws if another kind of dialog comes up, so a wrong dialog
    // cannot pass unnoticed.
    return [=](QDialog& d) {
        auto& editor = dynamic_cast<TAboutBox11&>(d);
        editor.Edit2->setText(acIndex);
        editor.Edit3->setText(data);
        editor.BitBtn1->click();
        return editor.result();
    };
}

std::vector<AcRow> FiveRows()
{
    std::vector<AcRow> rows;
    for (int i = 0; i < 5; ++i)
        rows.push_back({std::to_string(i), "AC" + std::to_string(i), "0" + std::to_string(i)});
    return rows;
}

}  // namespace

TEST(AcTableDialog, AddNumbersFromTheRowCountAndEditKeepsTheNumber)
{
    DialogScript dialogs;
    TAboutBox10 box;
    // Two answers serve the adds and the third serves the edit, which turns row 1 from "CD" into
    // "XY" while its number stays 1.
    dialogs.answerModal(TypeEntry("AB", "1122")).answerModal(TypeEntry("CD", "a0")).answerModal(TypeEntry("XY", "ff"));
    box.btnAddClick();
    box.btnAddClick();
    box.btnEditClick();  // none selected: the last row
    EXPECT_EQ(box.Rows(), (std::vector<AcRow>{{"0", "AB", "1122"}, {"1", "XY", "ff"}}));

    // With no rows there is nothing to fall back on, so edit and delete each report it.
    box.SetRows({});
    box.btnEditClick();
    box.btnDeleteClick();
    EXPECT_EQ(dialogs.messageTexts(), (QStringList{"Data Null", "Data Null"}));
}

TEST(AcTableDialog, DeleteRenumbersOrEmptiesWithoutSelection)
{
    TAboutBox10 box;
    box.SetRows(FiveRows());
    box.ListView1->setCurrentItem(box.ListView1->topLevelItem(2));
    box.btnDeleteClick();
    const auto rows = box.Rows();
    ASSERT_EQ(rows.size(), 4u);
    // The old row 3 ("AC3") has moved up and taken number 2, and the old row 4 is now 3: numbers
    // follow the position again after a delete.
    EXPECT_EQ(rows[2], (AcRow{"2", "AC3", "03"}));
    EXPECT_EQ(rows[3].number, "3");

    // Clearing the selection leaves Qt's current item in place, so both are cleared. Delete then
    // empties the whole table, unlike edit, which falls back to the last row.
    box.ListView1->clearSelection();
    box.ListView1->setCurrentItem(nullptr);
    box.btnDeleteClick();
    EXPECT_TRUE(box.Rows().empty());
}

// Rows count as repeated when label and data match; the number plays no part, as rows 1 and 2 of
// the refused case show. Equal rows further up pass, and so does data that differs only in letter
// case.
TEST(AcTableDialog, ConfirmComparesOnlyTheLastRowWithTheEarlierOnes)
{
    struct Case {
        const char* what;
        std::vector<AcRow> rows;
        bool confirmed;
    };
    const Case cases[] = {
        {"empty table", {}, true},
        {"last repeats row 1", {{"0", "A", "11"}, {"1", "B", "22"}, {"2", "B", "22"}}, false},
        {"two equal earlier rows", {{"0", "A", "11"}, {"1", "A", "11"}, {"2", "B", "22"}}, true},
        {"case differs", {{"0", "A", "aa"}, {"1", "A", "AA"}}, true},
    };
    for (const Case& c : cases) {
        DialogScript dialogs;
        TAboutBox10 box;
        box.SetRows(c.rows);
        box.btnConfirmClick();
        EXPECT_EQ(box.Confirmed(), c.confirmed) << c.what;
        if (!c.confirmed) {
            EXPECT_EQ(dialogs.messageTexts(), QStringList{"AC Data basic property"}) << c.what;
            // The earlier row that was matched becomes current, not the last row that repeats it.
            EXPECT_EQ(box.ListView1->currentItem(), box.ListView1->topLevelItem(1)) << c.what;
        }
    }
}

TEST(AcTableDialog, EditorRefusesEmptyOrOddDataAndTakesOnlyWholeBytes)
{
    struct Case {
        QString acIndex;
        QString data;
        const char* message;  // nullptr: accepted
    };
    for (const Case& c : {Case{"", "11", "Please Input Value"}, Case{"A", "", "Please Input Value"},
                          Case{"A", "112", "The Length Of Data Can Not Be Odd"}, Case{"A", "11", nullptr}}) {
        DialogScript dialogs;
        TAboutBox11 editor;
        editor.Edit2->setText(c.acIndex);
        editor.Edit3->setText(c.data);
        editor.BitBtn1->click();
        if (c.message) {
            EXPECT_EQ(dialogs.messageTexts(), QStringList{c.message}) << c.data.toStdString();
        }
        // The editor closes as accepted only in the case without a message; after a refusal its
        // result is not Accepted.
        EXPECT_EQ(editor.result() == QDialog::Accepted, c.message == nullptr) << c.data.toStdString();
    }

    TAboutBox11 editor;
    editor.Edit3->setFocus();
    // The g, Z and minus are dropped one by one as typed, and the remaining letters keep their
    // case.
    QTest::keyClicks(editor.Edit3, "1g2Z-aF");
    EXPECT_EQ(editor.Edit3->text(), "12aF") << "hex digits only";
    editor.Edit3->setText("11\r\n22");
    EXPECT_EQ(editor.Edit3->text(), "1122") << "pasted line ends are removed";
    // Two digits make a byte, so 510 digits are 255 bytes, the most that one length byte can
    // count.
    editor.Edit3->setText(QString(600, 'A'));
    EXPECT_EQ(editor.Edit3->text().size(), 510) << "256 bytes would wrap the one-byte length";
    EXPECT_FALSE(editor.Edit1->isEnabled());
}

TEST(AcTableDialog, SaveAndOpenKeepNumbersAndADamagedFileLeavesTheTable)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("table.act");
    // The 7 is out of sequence on purpose: if opening numbered the rows afresh, the second would
    // come back as 1.
    const std::vector<AcRow> rows = {{"0", "AB", "1122"}, {"7", "Gold", "a0b1"}};
    {
        DialogScript dialogs;
        dialogs.answerFile(path);
        TAboutBox10 box;
        box.SetRows(rows);
        box.btnSaveClick();
    }
    {
        // A new dialog opens the file, so the rows can only have come from what was saved.
        DialogScript dialogs;
        dialogs.answerFile(path);
        TAboutBox10 box;
        box.btnOpenClick();
        EXPECT_EQ(box.Rows(), rows);
    }

    const QString damaged = dir.filePath("damaged.act");
    const std::uint8_t junk[] = {6, 0, 0, 0, 'x'};
    ASSERT_TRUE(WriteFileReplacing(damaged.toStdString(), junk, sizeof junk));
    DialogScript dialogs;
    // The second path was never created: a file that is there but malformed and a file that cannot
    // be opened give different messages.
    dialogs.answerFile(damaged).answerFile(dir.filePath("missing.act"));
    TAboutBox10 box;
    box.SetRows(rows);
    box.btnOpenClick();
    box.btnOpenClick();
    EXPECT_EQ(dialogs.messageTexts(), (QStringList{"File Error", "Open File Error"}));
    EXPECT_EQ(box.Rows(), rows) << "a failed open keeps the table";

    box.SetRows({});
    box.btnSaveClick();
    // The script still holds the two earlier messages, so only the last one is looked at.
    EXPECT_EQ(dialogs.messageTexts().last(), "No Data To Save");
}

TEST(AcTableDialog, EditTableKeepsChangesAlsoWhenCancelled)
{
    std::vector<AcRow> table = {{"0", "AB", "11"}};
    DialogScript dialogs;
    // Deleting with no current row empties the table, and the dialog is then cancelled.
    dialogs.answerModal([](QDialog& d) {
        auto& box = dynamic_cast<TAboutBox10&>(d);
        box.ListView1->setCurrentItem(nullptr);
        box.btnDeleteClick();
        return int(QDialog::Rejected);
    });
    // False says only that the table was not confirmed. A caller must not take it to mean that its
    // rows are unchanged.
    EXPECT_FALSE(TAboutBox10::EditTable(table, nullptr));
    EXPECT_TRUE(table.empty());
}

// A unit's labels are bytes of whatever code page it was given: shown one
// byte a character, they go back as those bytes while the operator leaves
// them alone, whatever else of the row changes.
TEST(AcTableDialog, ALabelLeftAloneGoesBackAsItsBytes)
{
    struct Case {
        const char* what;
        std::string label;
        QString shown;
    };
    // Each byte shows as the character of the same code, so the four double-byte code page bytes
    // show as four characters. The 30 letters would come back cut if the label were read from the
    // editor after an edit that left it alone.
    const Case cases[] = {
        {"ASCII", "AC1", "AC1"},
        {"ISO 8859-1", "Caf\xE9", QStringLiteral(u"Caf\u00E9")},
        {"a double-byte code page", "\xD6\xD0\xCE\xC4", QStringLiteral(u"\u00D6\u00D0\u00CE\u00C4")},
        {"longer than the editor takes", std::string(30, 'L'), QString(30, 'L')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DialogScript dialogs;
        TAboutBox10 box;
        box.SetRows({{"1", c.label, "11"}});
        EXPECT_EQ(box.ListView1->topLevelItem(0)->text(1), c.shown);
        EXPECT_EQ(box.Rows(), (std::vector<AcRow>{{"1", c.label, "11"}})) << "untouched";
        // Only the data field is touched, so the label must come back from the row and not from
        // what the editor shows.
        dialogs.answerModal([](QDialog& d) {
            auto& editor = dynamic_cast<TAboutBox11&>(d);
            editor.Edit3->setText("22");
            editor.BitBtn1->click();
            return editor.result();
        });
        box.btnEditClick();
        EXPECT_EQ(box.Rows(), (std::vector<AcRow>{{"1", c.label, "22"}})) << "only the data changed";
        EXPECT_TRUE(dialogs.messageTexts().empty());
    }
}

TEST(AcTableDialog, ATypedLabelGoesOutOneByteACharacterOrIsRefusedNamingTheRow)
{
    struct Case {
        QString typed;
        std::string label;  // empty: refused, the row as it was
    };
    // U+00E9 fits one byte, E9. In the last case the A would fit but U+20AC does not, and the
    // label is refused as a whole.
    const Case cases[] = {
        {"AB", "AB"},
        {QStringLiteral(u"Caf\u00E9"), "Caf\xE9"},
        {QStringLiteral(u"\u4E2D\u6587"), ""},
        {QStringLiteral(u"A\u20AC"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        DialogScript dialogs;
        TAboutBox10 box;
        box.SetRows({{"3", "Old", "11"}});
        dialogs.answerModal(TypeEntry(c.typed, "22"));
        box.btnEditClick();
        if (!c.label.empty()) {
            EXPECT_EQ(box.Rows(), (std::vector<AcRow>{{"3", c.label, "22"}}));
            EXPECT_TRUE(dialogs.messageTexts().empty());
        } else {
            // The typed data "22" is dropped along with the label: a refused edit changes nothing
            // in the row.
            EXPECT_EQ(box.Rows(), (std::vector<AcRow>{{"3", "Old", "11"}}));
            // The message names the row by its own number, 3, though it is the first in the table.
            EXPECT_EQ(dialogs.messageTexts(),
                      QStringList{"The AC Index of row 3 holds a character above U+00FF, which a label of one byte a "
                                  "character cannot hold; the row was not changed."});
        }
    }
}
