/*
 * Exercises the helpers that clamp, snap, filter and read the text of a QLineEdit, along with the
 * number-to-text functions and the send prompt beside them. Table-driven tests give each row its
 * own edit, so no row inherits another's text or typed state. Where a handler runs on exit, the
 * test separates text set by the program from text entered with key events, since only the latter
 * is corrected or refused. Most exits are simulated by a focus-out event on an unshown edit; tests
 * that need real focus show a window and wait for it to become active. DialogScript is created
 * before any step that may open a message box, so it can answer and record it.
 */
#include "widgets/EditHelpers.h"
#include "widgets/NumberText.h"
#include "widgets/Prompts.h"

#include "platform/Convert.h"
#include "support/qt/DialogScript.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace vek;
using vek::test::DialogScript;

namespace {

// The edit is never shown or focused here: the helper is called directly and works on the text
// alone.
QString Clamped(const QString& typed, double min, double max, double step)
{
    QLineEdit edit(typed);
    ClampEditFloat(&edit, min, max, step);
    return edit.text();
}

void LeaveEdit(QLineEdit& edit)
{
    // The reason matters: a focus-out with ActiveWindowFocusReason does not count as leaving.
    // sendEvent is synchronous, so the exit handlers have finished when this returns.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(&edit, &out);
}

// The operator's keys replace the edit's text.
void TypeOver(QLineEdit& edit, const QString& text)
{
    // With everything selected, the first key replaces the old text. Key events are used instead
    // of setText because the exit handlers act only on text that was typed.
    edit.selectAll();
    QTest::keyClicks(&edit, text);
}

}  // namespace

TEST(ClampEditFloat, ClampsSnapsAndWritesTheShortestText)
{
    struct Case {
        const char* typed;
        double min, max, step;
        const char* shown;
    };
    // The value is limited to the range and cut to a whole number of steps toward zero. 7.3 / 0.5
    // = 14.6 gives 14 steps, so 7; 7.4999999999 / 0.5 falls short of 15 by only 2e-10 and counts
    // as 15. -1.95 / 0.1 = -19.5 gives -19 steps, so -1.9. Text that is no number ends at 0, which
    // is also the minimum in those rows.
    const Case cases[] = {
        {"7.3", 0, 100, 0.5, "7"},
        {"7.4999999999", 0, 100, 0.5, "7.5"},  // the 1e-8 allowance
        {"120", 0, 100, 0.5, "100"},
        {"abc", 0, 100, 0.5, "0"},
        {"-3", 0, 100, 0.5, "0"},
        {"", 0, 100, 0.5, "0"},
        {"0", 0, 100, 0.5, "0"},
        {"7.3", 0, 100, 0.1, "7.3"},            // 73 x 0.1 shows no binary noise
        {"-1.9", -2, 2, 0.1, "-1.9"},           // a negative value on a step stays
        {"-1.95", -2, 2, 0.1, "-1.9"},          // between steps: toward zero
        {"-2.5", -2.05, 2, 0.1, "-2.05"},       // limits are not snapped
        {"2007.9", 0, 65535, 1, "2007"},
        {"70000", 0, 65535, 1, "65535"},
        {"7.3", 0, 100, 0, "7.3"},              // no step: the value as typed
    };
    for (const Case& c : cases)
        EXPECT_EQ(Clamped(c.typed, c.min, c.max, c.step), c.shown) << '"' << c.typed << '"';
}

TEST(ClampEditHex, LimitsAsFourHexDigitsAndKeepsTextInside)
{
    // 1 lies below 0x20 and 2000 above 0x1FFE, so each is rewritten as the nearer limit, padded to
    // four digits. Text already in range is not reformatted, so the 0x prefix survives. Unreadable
    // or empty text becomes the lower limit.
    const std::pair<const char*, const char*> cases[] = {
        {"1", "0020"}, {"2000", "1FFE"}, {"0100", "0100"}, {"0x100", "0x100"}, {"zz", "0020"}, {"", "0020"},
    };
    for (const auto& [typed, shown] : cases) {
        QLineEdit edit(typed);
        ClampEditHex(&edit, 0x20, 0x1FFE);
        EXPECT_EQ(edit.text(), shown) << '"' << typed << '"';
    }
}

TEST(SnapEditToTable, TakesTheFirstEntryNotBelowTheNumber)
{
    // Each entry pairs a value with its code. The order is deliberately mixed: the lookup takes
    // the first entry that is not below the number, which is the nearest one above only once the
    // table is sorted.
    std::vector<SnapEntry> table = {{4, 40}, {1, 10}, {2, 20}};
    SortSnapTable(table);
    // 3 moves up to 4, and 9, beyond the last entry, falls back to it. 1.0000000000001 still
    // counts as 1 instead of moving up to 2, so a tiny excess is tolerated.
    const std::tuple<const char*, const char*, int> cases[] = {
        {"3", "4", 40}, {"0.5", "1", 10}, {"9", "4", 40}, {"2", "2", 20}, {"1.0000000000001", "1", 10},
    };
    for (const auto& [typed, shown, code] : cases) {
        QLineEdit edit(typed);
        EXPECT_EQ(SnapEditToTable(&edit, table), code) << typed;
        EXPECT_EQ(edit.text(), shown) << typed;
    }
    // Unlike the clamping helpers, which replace unreadable text with a limit, the lookup has no
    // code to return for it and throws.
    QLineEdit bad("x");
    EXPECT_THROW(SnapEditToTable(&bad, table), ConvertError);
}

TEST(SnapEditToTable, TenthTablesKeepEveryTypedTenth)
{
    std::vector<SnapEntry> gains;
    // TenthsEntry takes the value in tenths, so k = -20 is -2.0 with code 0 and k = 20 is 2.0 with
    // code 40.
    for (int k = -20; k <= 20; ++k)
        gains.push_back(TenthsEntry(k, k + 20));
    SortSnapTable(gains);
    for (int k = -20; k <= 20; ++k) {
        // Most tenths have no exact binary form. If the table value came out slightly below the
        // typed one, -1.9 would move on to -1.8 and the wrong code would be returned.
        const QString typed = FloatToText(k / 10.0);
        QLineEdit edit(typed);
        EXPECT_EQ(SnapEditToTable(&edit, gains), k + 20) << typed.toStdString();
        EXPECT_EQ(edit.text(), typed);
    }
    std::vector<SnapEntry> total;  // +6.0 down to -16.0 in 0.5 steps, code 0 first
    // The values descend while the codes ascend, so sorting must move each code with its value.
    // For i = 43 the value is 60 - 215 = -155 tenths, or -15.5. That is the first entry not below
    // -15.7, since -16.0 lies under it.
    for (int i = 0; i <= 44; ++i)
        total.push_back(TenthsEntry(60 - 5 * i, i));
    SortSnapTable(total);
    QLineEdit edit("-15.7");
    EXPECT_EQ(SnapEditToTable(&edit, total), 43);
    EXPECT_EQ(edit.text(), "-15.5");
}

TEST(EditReaders, ScaleExactlyAndReportBadText)
{
    QLineEdit edit("128.14");
    // The second argument is the number of decimal places to shift. 128.14 has no exact binary
    // form, so cutting off a plain product could lose the last unit.
    EXPECT_EQ(EditScaled(&edit, 2), 12814);
    EXPECT_EQ(EditScaled(&edit, 6), 128140000);
    edit.setText("1FFE");
    EXPECT_EQ(EditHex(&edit), 0x1FFE);
    // The edit still holds 1FFE, which reads as hex but not as a decimal integer.
    EXPECT_THROW(EditInt(&edit), ConvertError);
    // The product may carry binary rounding noise, which must not reach the shown text.
    SetEditFloat(&edit, 6875 * 0.001);
    EXPECT_EQ(edit.text(), "6.875");
}

TEST(PortCheck, LeavingAPortEditClampsIt)
{
    QLineEdit port;
    GetPortCheckTarget().Attach(&port);
    TypeOver(port, "70000");
    LeaveEdit(port);
    EXPECT_EQ(port.text(), "65535");
    // x is no number, so it would turn into 0 if the window switch ran the check; half-typed input
    // has to survive a look at another window.
    TypeOver(port, "x");
    QFocusEvent windowSwitch(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(&port, &windowSwitch);
    EXPECT_EQ(port.text(), "x");  // switching windows is not leaving the edit
    LeaveEdit(port);
    EXPECT_EQ(port.text(), "0");
}

TEST(SetEditTextWithin, AStoredLongTextStaysWholeButTypingIsBounded)
{
    QLineEdit edit;
    // The stored text is longer than the limit of 20, as a value saved elsewhere may be; cutting
    // it on display would lose data nobody touched.
    const QString stored(29, 'n');
    SetEditTextWithin(&edit, stored, 20);
    EXPECT_EQ(edit.text(), stored) << "untouched, the whole text";

    // The cursor goes to the end without selecting, so Backspace removes one character and leaves
    // 28. That is still over 20, so the insert finds no room: an overlong text can shrink but not
    // grow back.
    edit.end(false);
    edit.backspace();
    edit.insert("abc");
    EXPECT_EQ(edit.text(), QString(28, 'n')) << "no room beyond what was stored";

    // Once the long text is gone the ordinary limit applies, and 20 of the 40 characters are
    // taken.
    edit.clear();
    edit.insert(QString(40, 'x'));
    EXPECT_EQ(edit.text(), QString(20, 'x')) << "a new text within the limit";

    // The allowance for the earlier long text must not linger: five characters are present, so
    // only 15 of the 40 fit.
    SetEditTextWithin(&edit, "short", 20);  // the edit reused for another value
    edit.insert(QString(40, 'y'));
    EXPECT_EQ(edit.text().size(), 20);
}

TEST(ConnectExit, ExitHandlerErrorsAreShownNotThrown)
{
    DialogScript dialogs;
    QLineEdit edit;
    // EditInt throws before the assignment, so -1 at the end proves the handler stopped there.
    int value = -1;
    ConnectExit(&edit, [&] { value = EditInt(&edit); });
    TypeOver(edit, "12a");
    // Qt does not support exceptions passing through its event dispatch, so the wrapper has to
    // catch the error and show its text in a message box.
    LeaveEdit(edit);
    EXPECT_EQ(value, -1);
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"'12a' is not a valid integer value"});
}

TEST(ConnectExit, AShownTextPassesUntouchedWhileATypedOneIsClampedOrRefused)
{
    // Static storage lets the lambda below use the table without capturing it. It is written in
    // ascending order, as the lookup needs.
    static const SnapEntry kTable[] = {{1, 10}, {2, 20}, {4, 40}};
    struct Case {
        const char* what;
        std::function<void(QLineEdit*)> attach;
        const char* shown;  // a unit's value beyond what may be typed
        const char* typed;
        const char* left;  // the typed text after leaving
        int messages;      // shown when the typed text is left
    };
    // In the first four rows the shown and typed texts are the same, so only the way the text
    // arrived decides the outcome. In the last row the empty text would fail EditInt, yet passing
    // through gives no message; the typed 12a stays for correction and gives one.
    const Case cases[] = {
        {"number clamped", [](QLineEdit* e) { ConnectExit(e, [e] { ClampEditFloat(e, 0, 16, 0.5); }); }, "25.5",
         "25.5", "16", 0},
        {"port", [](QLineEdit* e) { GetPortCheckTarget().Attach(e); }, "-1", "-1", "0", 0},
        {"hex clamped", [](QLineEdit* e) { ConnectExit(e, [e] { ClampEditHex(e, 0x20, 0x1FFE); }); }, "FFFF", "FFFF",
         "1FFE", 0},
        {"snapped to a table", [](QLineEdit* e) { ConnectExit(e, [e] { SnapEditToTable(e, kTable); }); }, "3", "3",
         "4", 0},
        {"refused with a word", [](QLineEdit* e) { ConnectExit(e, [e] { (void)EditInt(e); }); }, "", "12a", "12a",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new script for each case starts the message count at zero.
        DialogScript dialogs;
        QLineEdit edit;
        c.attach(&edit);
        edit.setText(QString::fromLatin1(c.shown));
        LeaveEdit(edit);
        EXPECT_EQ(edit.text(), c.shown) << "focus passing through";

        TypeOver(edit, QString::fromLatin1(c.typed));
        LeaveEdit(edit);
        EXPECT_EQ(edit.text(), c.left) << "typed";
        EXPECT_EQ(dialogs.messageTexts().size(), c.messages);

        // Setting the text from the program must end the typed state left by the keys. The message
        // count stays the same, so the refusal is not repeated.
        edit.setText(QString::fromLatin1(c.shown));  // shown again: untouched once more
        LeaveEdit(edit);
        EXPECT_EQ(edit.text(), c.shown) << "shown again";
        EXPECT_EQ(dialogs.messageTexts().size(), c.messages);
    }
}

namespace {

// A shown, active window: an edit on a page, and a second edit beside the page.
struct FocusWindow {
    FocusWindow()
    {
        // The member initialisers have already created the page and both edits, so the body only
        // arranges them.
        auto* layout = new QVBoxLayout(&window);
        new QVBoxLayout(page);
        page->layout()->addWidget(edit);
        layout->addWidget(page);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        // The result is kept for the test to assert, because a fatal gtest assertion cannot be
        // used in a constructor. The wait comes before setFocus since an edit holds keyboard focus
        // only in an active window.
        ready = QTest::qWaitForWindowActive(&window);
        edit->setFocus(Qt::MouseFocusReason);
    }

    // Declared first because the widgets below name it as parent while they are initialised. The
    // window deletes its remaining children; one deleted earlier removes itself from its parent,
    // so the cases may delete the edit or page themselves.
    QWidget window;
    QWidget* page = new QWidget(&window);
    QLineEdit* edit = new QLineEdit(page);
    QLineEdit* other = new QLineEdit(&window);
    bool ready = false;
};

}  // namespace

TEST(ConnectExit, RunsWhenTheOperatorLeavesNotWhenTheEditIsDestroyed)
{
    struct Case {
        const char* what;
        void (*act)(FocusWindow&);
        int runs;
    };
    // Destroying a widget that has focus also takes the focus away. That must not run the handler,
    // which would then work on an edit that is being torn down.
    const Case cases[] = {
        {"focus moved to the other edit", [](FocusWindow& f) { f.other->setFocus(Qt::TabFocusReason); }, 1},
        {"edit deleted", [](FocusWindow& f) { delete f.edit; }, 0},
        {"page around the edit deleted", [](FocusWindow& f) { delete f.page; }, 0},
    };
    for (const Case& c : cases) {
        FocusWindow f;
        ASSERT_TRUE(f.ready);
        ASSERT_TRUE(f.edit->hasFocus()) << c.what;
        int runs = 0;
        ConnectExit(f.edit, [&runs] { ++runs; });
        QTest::keyClicks(f.edit, "1");  // typed: leaving it counts
        // After this call the edit may no longer exist, so only the counter is read.
        c.act(f);
        EXPECT_EQ(runs, c.runs) << c.what;
    }
}

TEST(KeyFilter, HexEditsTakeHexDigitsAndControlKeysOnly)
{
    QLineEdit edit;
    TKeyPress_Value16_Limit::Attach(&edit);
    // G, the minus sign and x are dropped one by one while the keys around them still arrive, and
    // the letter keeps its case. Backspace must pass as well, though it is no hex digit.
    QTest::keyClicks(&edit, "1fG-x9");
    EXPECT_EQ(edit.text(), "1f9");
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), "1f");
}

namespace {

// Counts the key presses that get past the filter to the edit.
class KeysReaching : public QObject {
public:
    // Returning false lets the event continue to the edit, so counting does not change what the
    // key does.
    bool eventFilter(QObject*, QEvent* event) override
    {
        passed += event->type() == QEvent::KeyPress ? 1 : 0;
        return false;
    }
    int passed = 0;
};

}  // namespace

TEST(KeyFilter, FiltersTypedCharactersAndLetsMovingAndEditingKeysThrough)
{
    const auto digits = [](QChar c) { return c >= u'0' && c <= u'9'; };
    // Backspace, Ctrl+C and Ctrl+V arrive as key text with the control characters 8, 3 and 22, so
    // a predicate can admit them explicitly.
    const auto digitsAndEditKeys = [](QChar c) {
        return (c >= u'0' && c <= u'9') || c == QChar(8) || c == QChar(3) || c == QChar(22);
    };
    const std::function<bool(QChar)> kinds[] = {digits, digitsAndEditKeys, IsHexKey};
    struct Case {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
        bool passes[3];  // digits, digits with Backspace/copy/paste, hex
    };
    // Backspace, copy and paste follow the predicate, so the plain digit filter stops them. Tab,
    // Delete, Ctrl+A, Enter and Escape pass every filter although their text also holds a control
    // character; otherwise a digit box would trap the focus or block editing.
    const Case cases[] = {
        {"digit", Qt::Key_5, Qt::NoModifier, "5", {true, true, true}},
        {"hex letter", Qt::Key_A, Qt::NoModifier, "a", {false, false, true}},
        {"other letter", Qt::Key_X, Qt::NoModifier, "x", {false, false, false}},
        {"point", Qt::Key_Period, Qt::NoModifier, ".", {false, false, false}},
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier, "\b", {false, true, true}},
        {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, "\x03", {false, true, true}},
        {"Ctrl+V", Qt::Key_V, Qt::ControlModifier, "\x16", {false, true, true}},
        {"Tab", Qt::Key_Tab, Qt::NoModifier, "\t", {true, true, true}},
        {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, "", {true, true, true}},
        {"Delete", Qt::Key_Delete, Qt::NoModifier, "\x7f", {true, true, true}},
        {"Ctrl+A", Qt::Key_A, Qt::ControlModifier, "\x01", {true, true, true}},
        {"Home", Qt::Key_Home, Qt::NoModifier, "", {true, true, true}},
        {"End", Qt::Key_End, Qt::NoModifier, "", {true, true, true}},
        {"Left", Qt::Key_Left, Qt::NoModifier, "", {true, true, true}},
        {"Right", Qt::Key_Right, Qt::NoModifier, "", {true, true, true}},
        {"Enter", Qt::Key_Return, Qt::NoModifier, "\r", {true, true, true}},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, "\r", {true, true, true}},
        {"Escape", Qt::Key_Escape, Qt::NoModifier, "\x1b", {true, true, true}},
    };
    for (std::size_t k = 0; k < std::size(kinds); ++k) {
        for (const Case& c : cases) {
            QLineEdit edit;
            KeysReaching reached;
            // Qt calls the filter installed last first. The counter therefore has to go in before
            // the key filter, or it would also count refused keys.
            edit.installEventFilter(&reached);
            InstallKeyFilter(&edit, kinds[k]);  // sees each key before the counter
            // Building the event by hand fixes the exact text sent with each key.
            QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, QString::fromLatin1(c.text));
            QCoreApplication::sendEvent(&edit, &press);
            EXPECT_EQ(reached.passed == 1, c.passes[k]) << c.what << ", filter kind " << k;
        }
    }
}

TEST(KeyFilter, TabDeleteAndSelectAllWorkInADigitBox)
{
    QWidget form;
    auto* box = new QLineEdit(&form);
    // Created after the box, so it follows the box in Qt's default tab order.
    auto* next = new QLineEdit(&form);
    auto* layout = new QVBoxLayout(&form);
    layout->addWidget(box);
    layout->addWidget(next);
    InstallKeyFilter(box, [](QChar c) { return c >= u'0' && c <= u'9'; });
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    box->setFocus();

    QTest::keyClicks(box, "12x34");
    EXPECT_EQ(box->text(), "1234");
    // Home puts the cursor before the 1, so Delete removes that digit and 234 remains.
    QTest::keyClick(box, Qt::Key_Home);
    QTest::keyClick(box, Qt::Key_Delete);
    EXPECT_EQ(box->text(), "234");
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(box->selectedText(), "234");
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_TRUE(next->hasFocus()) << "Tab leaves the box";
}

TEST(SetEditNumeric, TypedAndPastedTextKeepsDigitsOnly)
{
    QLineEdit edit;
    SetEditNumeric(&edit);
    QTest::keyClicks(&edit, "1a2-3 .4");
    EXPECT_EQ(edit.text(), "1234");

    edit.clear();
    // A text with one bad character is refused whole, not stripped to 12. Typed keys are checked
    // one at a time, which is why the digits among them survived above.
    edit.insert("12x");  // a paste goes through the same check
    EXPECT_EQ(edit.text(), "");
    // The content remains text, so the leading zero is kept.
    edit.insert("0815");
    EXPECT_EQ(edit.text(), "0815");
}

TEST(IpTextToInt, StoresTheFirstFieldInTheLowestByte)
{
    const std::pair<const char*, std::array<std::uint8_t, 4>> cases[] = {
        {"192.168.1.10", {0xC0, 0xA8, 0x01, 0x0A}},
        {"10.1", {0x0A, 0x01, 0x00, 0x00}},
        {"300.1x.-1. 7", {0x2C, 0x01, 0xFF, 0x07}},
        {"1.2.3.4.5", {1, 2, 3, 4}},
        {"", {0, 0, 0, 0}},
        {"99999999999999999999.0.0.0", {0xFF, 0, 0, 0}},  // 10^20 - 1 modulo 256
    };
    for (const auto& [text, bytes] : cases) {
        const std::uint32_t word = IpTextToInt(text);
        std::array<std::uint8_t, 4> memory;
        std::memcpy(memory.data(), &word, 4);
        EXPECT_EQ(memory, bytes) << text;
    }
}

TEST(NumberText, BitFieldsAndListsRoundTrip)
{
    // A byte has only 256 values, so the round trip is checked for all of them.
    for (int x = 0; x < 256; ++x) {
        const auto f = Split2BitFields(std::uint8_t(x));
        EXPECT_EQ(Join2BitFields(f[0], f[1], f[2], f[3]), x);
    }
    // 7 becomes 3 and 5 becomes 1, giving the bits 11 00 00 01: the first field takes the top two
    // bits and the last the lowest two.
    EXPECT_EQ(Join2BitFields(7, 0, 0, 5), 0xC1);  // each field modulo 4
    // 4294967295 is the largest 32-bit unsigned value and would print as -1 if it were treated as
    // signed.
    const std::uint32_t values[] = {1, 4294967295u, 0};
    EXPECT_EQ(IntListToText(values), "1,4294967295,0");
    EXPECT_EQ(IntListToText({}), "");
    EXPECT_TRUE(IsReplyOk(2, 0));
    EXPECT_FALSE(IsReplyOk(1, 0));
    EXPECT_FALSE(IsReplyOk(8, -1));
}

TEST(ConfirmSend, TrueOnlyForYes)
{
    DialogScript dialogs;
    // The answers are used up in the order they are queued, one for each prompt.
    dialogs.answer(QMessageBox::Yes).answer(QMessageBox::No).answer(QMessageBox::Cancel);
    EXPECT_TRUE(ConfirmSend());
    EXPECT_FALSE(ConfirmSend());
    EXPECT_FALSE(ConfirmSend());
    // This assertion is fatal so that the indexing below never reaches into an empty list.
    ASSERT_EQ(dialogs.messages().size(), 3u);
    EXPECT_EQ(dialogs.messages()[0].title, "VEK");
    EXPECT_EQ(dialogs.messages()[0].text, "Do you want to send");
    EXPECT_EQ(dialogs.messages()[0].buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
}
