// The guard over every name field: on the page of every emulated unit (the
// main window's own pages and the device frames alike), each line edit whose
// name says it holds a name, or that shows words a write is seen to carry
// as typed whatever its label (found by walking the page and the dialogs its
// write buttons open), is typed names in Latin-1, Cyrillic, Greek and
// Chinese characters, and names of each script grown to the length the
// field holds and one character past it. Each write button is pressed on
// its own; one kept disabled until its list holds a row is given a row
// through the page's Add first.
//
// A press that carries a name must carry it as typed: bytes that a decoder
// written apart from vek reads back as the same text (DVB text behind its
// table selector), or the name one byte a character (a unit's own record
// text). Otherwise the operator must be told and nothing sent. A lossy form
// ("?" for a character the table lacked, UTF-8 behind no selector) is a
// fault wherever it appears. A button whose write never carries a plain
// ASCII name writes no name field and is passed over.
#include "MainWindowFixture.h"
#include "PageWalk.h"
#include "WrittenNameForms.h"

#include "frames/TDevMange.h"
#include "frames/TfmDev.h"
#include "platform/DialogGate.h"
#include "support/HeadEndEmulator.h"
#include "support/IndependentDvbText.h"
#include "support/qt/RunUntilClosed.h"
#include "widgets/progress/TimedProgressDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <chrono>
#include <iomanip>
#include <map>
#include <optional>
#include <set>
#include <sstream>

// Apart from the names of the sources compiled in its batch.
namespace vek::test::written_names {
namespace {

bool HoldsAName(const QLineEdit& edit)
{
    static const QRegularExpression name(QStringLiteral("name|provider"), QRegularExpression::CaseInsensitiveOption);
    return edit.objectName().contains(name) && edit.isEnabled() && !edit.isReadOnly();
}

const QString& ProbeName();

// What a press types into the name fields it meets (the page's, then its
// dialogs' edits and rows, counted in that order): the name into every one,
// or into field `only` alone and a plain probe into the others, so that
// each field is judged on its own.
struct Typing {
    QString name;
    int only = -1;  // -1: every field
    int seen = 0;   // the name fields met so far
    // Fields whose name does not say so but whose typed text a write was
    // seen to carry (a network name labelled "Descriptor").
    const std::set<const QLineEdit*>* carried = nullptr;

    bool isName(const QLineEdit& edit) const
    {
        return HoldsAName(edit) ||
               (carried && carried->count(&edit) && edit.isEnabled() && !edit.isReadOnly());
    }

    // The text for the next field met.
    const QString& next()
    {
        const int field = seen++;
        return only < 0 || field == only ? name : ProbeName();
    }
};

// Types into every name field below root; false when a field took less of
// it than typed (its own limit of characters).
bool TypeInto(QWidget& root, Typing& typing)
{
    bool whole = true;
    for (QLineEdit* edit : root.findChildren<QLineEdit*>())
        if (typing.isName(*edit)) {
            const QString& text = typing.next();
            edit->setText(text);
            whole = whole && edit->text() == text;
        }
    return whole;
}

// The buttons that read the unit: Get, Read, Refresh.
bool ReadsTheUnit(const QAbstractButton& button)
{
    static const QRegularExpression reads(QStringLiteral("get|read|refresh"), QRegularExpression::CaseInsensitiveOption);
    const QString says = button.objectName() + QLatin1Char(' ') + button.text();
    return says.contains(reads) && !SaysItWrites(button);
}

// Buttons that write, or that open the editor of a row whose OK writes it
// (a program's Edit).
bool WritesOrEdits(const QAbstractButton& button)
{
    static const QRegularExpression edits(QStringLiteral("edit"), QRegularExpression::CaseInsensitiveOption);
    const QString says = button.objectName() + QLatin1Char(' ') + button.text();
    return SaysItWrites(button) || (says.contains(edits) && !ReadsTheUnit(button));
}

// The button that closes a dialog with its values taken: its OK.
QAbstractButton* OkOf(QDialog& dialog)
{
    static const QRegularExpression ok(QStringLiteral("^&?ok$"), QRegularExpression::CaseInsensitiveOption);
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        if (button->isVisible() && button->isEnabled() &&
            (button->text().trimmed().contains(ok) || button->objectName().endsWith(QLatin1String("ok"), Qt::CaseInsensitive)))
            return button;
    return nullptr;
}

// The unchecked check boxes of page whose check enables a write button it
// keeps disabled (a list editor's "Replace" switch) are checked, as the
// operator checks them before writing; the others are left as they were.
void CheckWhatEnablesWrites(QWidget& page)
{
    auto disabledWrites = [&page] {
        std::set<QAbstractButton*> off;
        for (QAbstractButton* button : page.findChildren<QAbstractButton*>())
            if (!button->isCheckable() && !button->isEnabled() && WritesOrEdits(*button))
                off.insert(button);
        return off;
    };
    for (QCheckBox* box : page.findChildren<QCheckBox*>()) {
        if (box->isChecked() || !box->isEnabled())
            continue;
        const std::set<QAbstractButton*> off = disabledWrites();
        if (off.empty())
            return;
        box->click();
        QApplication::processEvents();
        const std::set<QAbstractButton*> still = disabledWrites();
        if (still.size() == off.size() && box->isChecked()) {
            box->click();
            QApplication::processEvents();
        }
    }
}

// A write button kept disabled until its list holds a row (a NIT list's
// Send) is enabled as the operator does it: a row added through the page's
// Add, whose dialog the answerer fills and accepts.
void AddWhatEnablesWrites(QWidget& page)
{
    static const QRegularExpression add(QStringLiteral("^&?add$"), QRegularExpression::CaseInsensitiveOption);
    auto anyDisabledWrite = [&page] {
        const auto buttons = page.findChildren<QAbstractButton*>();
        return std::any_of(buttons.begin(), buttons.end(), [](const QAbstractButton* b) {
            return !b->isCheckable() && !b->isEnabled() && SaysItWrites(*b);
        });
    };
    std::vector<QPointer<QAbstractButton>> buttons;
    for (QAbstractButton* button : page.findChildren<QAbstractButton*>())
        buttons.emplace_back(button);
    for (const QPointer<QAbstractButton>& button : buttons) {
        if (!anyDisabledWrite())
            return;
        if (!button || !button->isEnabled() || button->isCheckable() || !button->text().trimmed().contains(add))
            continue;
        button->click();
        QApplication::processEvents();
    }
}

// A field showing words, not a number (a hexadecimal one included): one that
// may hold a name whatever its own name says.
bool ShowsWords(const QLineEdit& edit)
{
    static const QRegularExpression letter(QStringLiteral("[^\\W\\d_]"));
    static const QRegularExpression number(QStringLiteral("^\\s*(0x)?[0-9a-f.]*\\s*$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return edit.isEnabled() && !edit.isReadOnly() && edit.text().contains(letter) && !edit.text().contains(number);
}

// Answers boxes Yes or OK and counts them; types the name into every
// dialog's name fields and accepts it; lets a progress dialog run its job.
class NamingAnswerer : public DialogAnswerer {
public:
    explicit NamingAnswerer(Typing& typing) : typing_(typing), previous_(CurrentDialogAnswerer())
    {
        SetDialogAnswerer(this);
    }
    ~NamingAnswerer() override { SetDialogAnswerer(previous_); }
    NamingAnswerer(const NamingAnswerer&) = delete;
    NamingAnswerer& operator=(const NamingAnswerer&) = delete;

    QMessageBox::StandardButton answerMessage(const MessageRequest& request) override
    {
        ++told;
        for (QMessageBox::StandardButton b : {QMessageBox::Yes, QMessageBox::Ok})
            if (request.buttons & b)
                return b;
        return QMessageBox::Cancel;
    }
    int answerModal(QDialog& dialog) override
    {
        if (qobject_cast<TimedProgressDialog*>(&dialog))
            return RunUntilClosed(dialog);
        // An empty field of a dialog (an entry's numbers to add) is given a
        // small number the operator would type, so that its OK takes it.
        for (QLineEdit* edit : dialog.findChildren<QLineEdit*>())
            if (edit->text().isEmpty() && edit->isEnabled() && !edit->isReadOnly() && !typing_.isName(*edit))
                edit->setText(QStringLiteral("1"));
        typedWhole = TypeInto(dialog, typing_) && typedWhole;
        typedWhole = TypeIntoNameRows(dialog) && typedWhole;
        // The operator closes it with its OK, which may check the values.
        if (QAbstractButton* ok = OkOf(dialog)) {
            ok->click();
            QApplication::processEvents();
            if (!dialog.isVisible())
                return dialog.result();
        }
        return QDialog::Accepted;
    }
    QString answerFile(const FileDialogRequest&) override { return {}; }

    int told = 0;
    bool typedWhole = true;

private:
    // A dialog of Description / Type / Value rows: each row whose
    // description says it holds a name is chosen, its value typed and
    // taken with Modify, as the operator does.
    bool TypeIntoNameRows(QDialog& dialog)
    {
        static const QRegularExpression name(QStringLiteral("name|provider"), QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression modify(QStringLiteral("modif"), QRegularExpression::CaseInsensitiveOption);
        QLineEdit* value = dialog.findChild<QLineEdit*>(QStringLiteral("edtValue"));
        QAbstractButton* take = nullptr;
        for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
            if (button->text().contains(modify))
                take = button;
        bool whole = true;
        if (!value || !take)
            return whole;
        for (QTreeWidget* rows : dialog.findChildren<QTreeWidget*>())
            for (QTreeWidgetItemIterator it(rows); *it; ++it) {
                if (!(*it)->text(0).contains(name))
                    continue;
                rows->setCurrentItem(*it);
                const QString& text = typing_.next();
                value->setText(text);
                whole = whole && value->text() == text;
                take->click();
            }
        return whole;
    }

    Typing& typing_;
    DialogAnswerer* previous_;
};

// A name of length characters, the script's sample repeated.
QString OfLength(const QString& sample, int length)
{
    QString name;
    while (name.size() < length)
        name += sample;
    name.truncate(length);
    return name.trimmed() == name ? name : name.left(length - 1) + sample.front();
}

// A row of a tree by its place: a press that reads its list again rebuilds
// the rows, and the place finds the new one.
struct RowPlace {
    QPointer<QTreeWidget> tree;
    std::vector<int> path;  // child index from the top level down

    QTreeWidgetItem* row() const
    {
        QTreeWidgetItem* row = nullptr;
        if (!tree)
            return row;
        for (int index : path) {
            row = row ? row->child(index) : tree->topLevelItem(index);
            if (!row)
                return nullptr;
        }
        return row;
    }
};

RowPlace PlaceOf(QTreeWidgetItem& row)
{
    RowPlace place{row.treeWidget(), {}};
    for (QTreeWidgetItem* at = &row; at; at = at->parent())
        place.path.insert(place.path.begin(),
                          at->parent() ? at->parent()->indexOfChild(at) : row.treeWidget()->indexOfTopLevelItem(at));
    return place;
}

// The first rows of every tree on page, a bounded number of each.
std::vector<RowPlace> RowsOf(QWidget& page)
{
    constexpr int kRowsTried = 12;
    std::vector<RowPlace> rows;
    for (QTreeWidget* tree : page.findChildren<QTreeWidget*>()) {
        int taken = 0;
        for (QTreeWidgetItemIterator it(tree); *it && taken < kRowsTried; ++it, ++taken)
            rows.push_back(PlaceOf(**it));
    }
    return rows;
}

const QString& ProbeName()
{
    static const QString probe = QStringLiteral("Qzx");
    return probe;
}

// The scripts typed: Latin-1, Cyrillic, Greek, Chinese.
const std::vector<QString>& Samples()
{
    static const std::vector<QString> samples = {QString::fromUtf8("Télé Sud"), QString::fromUtf8("Новости"),
                                                 QString::fromUtf8("Αθήνα"), QString::fromUtf8("中央电视台")};
    return samples;
}

constexpr int kLongestTried = 300;  // beyond every field: a DVB text holds 255 bytes

std::string KindName(int kind)
{
    std::ostringstream out;
    out << "Kind" << std::hex << std::uppercase << std::setw(2) << std::setfill('0') << kind;
    return out.str();
}

class NameFieldGuard : public MainWindowFixture, public ::testing::WithParamInterface<int> {
protected:
    enum class Outcome { AsTyped, Refused, Other };

    struct Press {
        Outcome outcome = Outcome::Other;
        bool silent = false;             // nothing sent and nothing told
        std::vector<std::string> lines;  // what went wrong, for the report
        int told = 0;
        bool dvbText = false;        // a write carried the name as DVB text
        bool tableSelected = false;  // ... behind a table selector: the field holds DVB text
        int fields = 0;              // the name fields the press met
        std::vector<Bytes> writes;   // what reached the unit (and the packets' payloads)
    };

    // A press whose write went out but was told as failed may have met a
    // reply that came after its wait on a loaded machine, and one that sent
    // nothing within its wait may have been slow to send: either is made
    // again, a few times, before it counts. A page that never sends stays
    // silent on every try.
    Press press(QWidget& page, QAbstractButton& button, const QString& name, int only = -1)
    {
        constexpr int kAttempts = 3;
        Press result = pressOnce(page, button, name, only);
        for (int attempt = 1;
             attempt < kAttempts && result.outcome == Outcome::Other && (result.told > 0 || result.silent); ++attempt)
            result = pressOnce(page, button, name, only);
        return result;
    }

    // Types name into the page and the dialogs the press opens (into their
    // name field only alone, if given), presses button and judges what
    // reached the unit.
    Press pressOnce(QWidget& page, QAbstractButton& button, const QString& name, int only = -1)
    {
        chooseAgain();
        Typing typing{name, only};
        typing.carried = &carried_;
        NamingAnswerer answers(typing);
        const bool typedWhole = TypeInto(page, typing);
        const std::size_t before = unit_->device().receivedCount();
        button.click();
        QApplication::processEvents();
        unit_->device().waitUntilTaken(std::chrono::seconds(5));
        const auto received = unit_->device().received();
        std::vector<Bytes> writes;
        for (std::size_t i = before; i < received.size(); ++i) {
            const Bytes& bytes = received[i].bytes;
            if (!reads_.count(bytes) && bytes.size() > kLongestBareRead) {
                writes.push_back(bytes);
                if (std::optional<Bytes> payloads = TsPayloads(bytes))
                    writes.push_back(std::move(*payloads));
            }
        }
        Press result;
        result.writes = writes;
        result.told = answers.told;
        result.fields = typing.seen;
        for (const Bytes& write : writes)
            if (CarriesLossy(write, name))
                result.lines.push_back("sent in a form no reader turns back into the name: [" + HexBytes(write) + "]");
        const bool carried =
            std::any_of(writes.begin(), writes.end(), [&](const Bytes& w) { return CarriesAsTyped(w, name); });
        result.dvbText =
            std::any_of(writes.begin(), writes.end(), [&](const Bytes& w) { return CarriesAsDvbText(w, name); });
        result.tableSelected =
            std::any_of(writes.begin(), writes.end(), [&](const Bytes& w) { return CarriesAsDvbText(w, name, true); });
        if (carried)
            result.outcome = Outcome::AsTyped;
        else if (!typedWhole || !answers.typedWhole || (answers.told > 0 && writes.empty()))
            result.outcome = Outcome::Refused;  // a field that takes no more characters refuses them as typed
        else if (writes.empty()) {
            result.silent = true;
            result.lines.push_back("nothing sent and nothing told");
        }
        else
            result.lines.push_back("neither sent as typed nor refused (" + std::to_string(answers.told) +
                                   " boxes): [" + HexBytes(writes.front()) + "]");
        return result;
    }

    // The longest name of sample's script that button sends as typed, the
    // one past it refused; the presses on the way are judged too.
    void growToLimit(QWidget& page, QPointer<QAbstractButton>& button, const QString& sample,
                     std::vector<std::string>& caught, const std::string& where)
    {
        auto judged = [&](int length) -> std::optional<bool> {
            if (!button)
                return std::nullopt;
            const QString name = OfLength(sample, length);
            const Press p = press(page, *button, name);
            for (const std::string& line : p.lines)
                caught.push_back(where + " " + std::to_string(length) + " characters of \"" + sample.toStdString() +
                                 "\": " + line);
            if (p.outcome == Outcome::AsTyped)
                return true;
            if (p.outcome == Outcome::Refused)
                return false;
            return std::nullopt;
        };
        int sent = 0;
        int refused = 0;
        for (int length = 1; length <= kLongestTried && !refused; length *= 2) {
            const std::optional<bool> asTyped = judged(length);
            if (!asTyped)
                return;
            (*asTyped ? sent : refused) = length;
        }
        if (!refused)
            return;  // no limit up to the longest tried
        while (refused - sent > 1) {
            const int middle = (sent + refused) / 2;
            const std::optional<bool> asTyped = judged(middle);
            if (!asTyped)
                return;
            (*asTyped ? sent : refused) = middle;
        }
    }

    // The row a write needs chosen, clicked again before each press: a write
    // that reads its list again afterwards rebuilds the row it chose.
    void chooseAgain()
    {
        QTreeWidgetItem* row = chosen_ ? chosen_->row() : nullptr;
        if (!row)
            return;
        QTreeWidget& tree = *row->treeWidget();
        if (tree.currentItem() != row || !tree.hasFocus()) {
            // A click on a window that lost the activation (to a dialog
            // since closed) activates it again first.
            QWidget* window = tree.window();
            if (window->isVisible() && !window->isActiveWindow()) {
                window->activateWindow();
                (void)QTest::qWaitForWindowActive(window);
            }
            ClickTreeRow(tree, *row);
            QApplication::processEvents();
        }
    }

    // The fields of page, beside those whose name says so, whose typed
    // marker button's write carries: each field showing words is given it
    // alone and the button pressed.
    void findCarriedFields(QWidget& page, QPointer<QAbstractButton>& button)
    {
        static const QString marker = QStringLiteral("Wqv");
        for (const QPointer<QLineEdit> edit : page.findChildren<QLineEdit*>()) {
            if (!button)
                return;
            if (!edit || !ShowsWords(*edit) || HoldsAName(*edit) || carried_.count(edit))
                continue;
            const QString shown = edit->text();
            edit->setText(marker);
            const Press p = pressOnce(page, *button, ProbeName());
            if (std::any_of(p.writes.begin(), p.writes.end(), [](const Bytes& w) { return CarriesAsTyped(w, marker); }))
                carried_.insert(edit);
            else if (edit)
                edit->setText(shown);
        }
    }

    std::unique_ptr<HeadEndUnit> unit_;
    std::set<const QLineEdit*> carried_;
    std::set<Bytes> reads_;
    std::optional<RowPlace> chosen_;
};

}  // namespace

TEST_P(NameFieldGuard, EveryNameFieldSendsTheNameAsTypedOrIsRefused)
{
    const int kind = GetParam();
    create();
    // The operator clicks in the active window: a clicked tree takes the
    // focus, which a write that acts on the focused tree's row asks for.
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    const ShortWaitScope shortWaits(kGuardWaitMs);
    const std::map<int, UnitProfile> emulated = EmulatedProfilesByKind();
    const DevNodeId point = w->Tree().addFreqPoint("guard");
    unit_ = std::make_unique<HeadEndUnit>(emulated.at(kind));
    GetDevMange().Add(unit_->ip(), kind);
    TfmDev* frame = selectStill(unitOn(unit_->device(), kind, point, true));
    QWidget* page = frame ? frame : ShownPageOn(w->PageControl1->ActivePage());
    if (!page) {
        GetDevMange().Remove(unit_->ip(), kind);
        GTEST_SKIP() << KindName(kind) << " shows no page";
    }

    std::vector<QPointer<QAbstractButton>> buttons;
    {
        Typing probe{ProbeName()};
        NamingAnswerer answers(probe);
        for (QAbstractButton* button : page->findChildren<QAbstractButton*>())
            buttons.emplace_back(button);
        for (const QPointer<QAbstractButton>& button : buttons)
            if (button && ReadsTheUnit(*button) && button->isEnabled()) {
                button->click();
                QApplication::processEvents();
            }
        // The encoder pages' Refresh and Confirm are the window's own.
        if (!w->BitBtn1->isHidden() && w->BitBtn1->isEnabled()) {
            w->BitBtn1->click();
            QApplication::processEvents();
        }
        if (!w->BitBtn2->isHidden())
            buttons.emplace_back(w->BitBtn2);
        CheckWhatEnablesWrites(*page);
        AddWhatEnablesWrites(*page);
    }
    for (const auto& r : unit_->device().received())
        reads_.insert(r.bytes);

    std::vector<std::string> caught;
    int nameWrites = 0;
    std::string nameWriters;  // their names, to tell which a change reaches
    for (QPointer<QAbstractButton>& button : buttons) {
        if (!button || !WritesOrEdits(*button) || !button->isEnabled())
            continue;
        const std::string where = button->objectName().toStdString();
        chosen_.reset();
        findCarriedFields(*page, button);
        if (!button)
            continue;
        // A button whose write never carries a plain name writes no name field.
        const Press first = press(*page, *button, ProbeName());
        Outcome probe = first.outcome;
        int fields = first.fields;
        // Refused, or passed over without a word, for want of a chosen row
        // (a program to edit): the rows of the page's trees are clicked in
        // turn until one takes the name.
        if (probe == Outcome::Refused || first.silent)
            for (const RowPlace& row : RowsOf(*page)) {
                if (!button || probe == Outcome::AsTyped)
                    break;
                chosen_ = row;
                const Press again = press(*page, *button, ProbeName());
                probe = again.outcome;
                fields = again.fields;
            }
        if (!button || probe != Outcome::AsTyped) {
            chosen_.reset();
            continue;
        }
        ++nameWrites;
        nameWriters += (nameWriters.empty() ? "" : " ") + where;
        // Each name field on its own (the others given the probe): a field
        // that sends one script behind a table selector holds DVB text, and
        // every name must then reach it as DVB text, a Latin-1 name too (its
        // bytes behind no selector read as another table's).
        for (int field = 0; field < std::max(fields, 1) && button; ++field) {
            const int only = fields > 1 ? field : -1;
            // A field whose own plain name the write does not carry is not
            // written by this button (a name shown beside the ones it sends).
            static const QString marker = QStringLiteral("Wqv");
            if (only >= 0 && press(*page, *button, marker, only).outcome != Outcome::AsTyped)
                continue;
            std::vector<std::pair<QString, Press>> sent;
            for (const QString& name : Samples()) {
                if (!button)
                    break;
                Press p = press(*page, *button, name, only);
                if (only >= p.fields)
                    continue;  // the press met fewer fields this time
                for (const std::string& line : p.lines)
                    caught.push_back(where + " \"" + name.toStdString() + "\": " + line);
                sent.emplace_back(name, std::move(p));
            }
            const bool holdsDvbText =
                std::any_of(sent.begin(), sent.end(), [](const auto& s) { return s.second.tableSelected; });
            for (const auto& [name, p] : sent)
                if (holdsDvbText && p.outcome == Outcome::AsTyped && !p.dvbText)
                    caught.push_back(where + " \"" + name.toStdString() +
                                     "\": a DVB text field sent the name's bytes behind no table selector");
        }
        for (const QString& sample : Samples())
            growToLimit(*page, button, sample, caught, where);
    }
    GetDevMange().Remove(unit_->ip(), kind);
    click(point);

    RecordProperty("nameWrites", nameWrites);
    RecordProperty("nameWriters", nameWriters);
    std::string report;
    for (const std::string& line : caught)
        report += "\n  " + line;
    EXPECT_TRUE(caught.empty()) << KindName(kind) << ": names not sent as typed nor refused with a word:" << report;
}

// The guard's own reading of a write: a lossy form is seen wherever it
// stands, a table-selected form is not taken for one.
TEST(NameGuardForms, ALossyFormIsSeenAndADvbFormIsNot)
{
    const QString name = QString::fromUtf8("Новости");
    const QByteArray utf8 = name.toUtf8();
    const Bytes plainUtf8 = [&] {
        Bytes b{0x40, std::uint8_t(utf8.size())};
        b.insert(b.end(), utf8.begin(), utf8.end());
        return b;
    }();
    Bytes selectedUtf8{0x40, std::uint8_t(utf8.size() + 1), 0x15};
    selectedUtf8.insert(selectedUtf8.end(), utf8.begin(), utf8.end());
    const Bytes questionMarks{0x40, 0x07, '?', '?', '?', '?', '?', '?', '?'};
    const Bytes iso5{0x40, 0x08, 0x01, 0xBD, 0xDE, 0xD2, 0xDE, 0xE1, 0xE2, 0xD8};
    struct Case {
        const char* what;
        Bytes write;
        bool lossy;
        bool asTyped;
    };
    const Case cases[] = {
        {"UTF-8 behind no selector", plainUtf8, true, false},
        {"question marks", questionMarks, true, false},
        {"UTF-8 behind its selector", selectedUtf8, false, true},
        {"ISO 8859-5 behind its selector", iso5, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CarriesLossy(c.write, name), c.lossy);
        EXPECT_EQ(CarriesAsTyped(c.write, name), c.asTyped);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryEmulatedNameField, NameFieldGuard, ::testing::ValuesIn(EmulatedUdpKinds()),
                         [](const ::testing::TestParamInfo<int>& info) { return KindName(info.param); });

}  // namespace vek::test::written_names
