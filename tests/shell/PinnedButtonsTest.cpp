// What lies above a page's last row of buttons moves into a part that
// scrolls on its own; the page's controls keep what they showed and hid.
#include "shell/mainwindow/PinnedButtons.h"

#include <QApplication>
#include <QCheckBox>
#include <functional>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <vector>

using namespace vek;

namespace {

// A shown page: fields, one of them hidden, over a row of buttons.
struct FieldsOverButtons {
    // The stretch before the caption pushes the caption and button to the right, and the one at
    // the end leaves an empty item after the row, so the row of buttons is the last with controls
    // but not the last item of the layout.
    FieldsOverButtons()
    {
        auto* layout = new QVBoxLayout(&page);
        layout->addWidget(field);
        layout->addWidget(hidden);
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(caption);
        row->addWidget(get);
        layout->addLayout(row);
        layout->addStretch(1);
        hidden->hide();
        page.resize(300, 120);
        page.show();
        QApplication::processEvents();
    }

    // Must stay the first member: members are built in the order of their declaration, and the
    // controls below take its address as their parent. The page also deletes them when the struct
    // goes out of scope.
    QWidget page;
    QLineEdit* field = new QLineEdit(&page);
    QLineEdit* hidden = new QLineEdit(&page);
    QLabel* caption = new QLabel("Timeout", &page);
    QPushButton* get = new QPushButton("Get", &page);
};

// The search goes through all levels below the page and returns null when nothing was pinned. On a
// page with tabs it would find the part of some tab, so ask the tab itself there.
PageBody* BodyOf(const QWidget& page) { return page.findChild<PageBody*>(); }

// A changed size reaches the scroll area through a few posted layout requests.
void Settle()
{
    // Handling one layout request can post the next one to the parent widget, so a single round
    // may stop halfway up.
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
}

}  // namespace

TEST(PinnedButtons, FieldsScrollAboveTheButtonsAndKeepWhatTheyShowed)
{
    FieldsOverButtons f;
    ASSERT_TRUE(PinButtonRows(f.page));
    QApplication::processEvents();

    PageBody* body = BodyOf(f.page);
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->isAncestorOf(f.field));
    EXPECT_TRUE(body->isAncestorOf(f.hidden));
    EXPECT_FALSE(body->isAncestorOf(f.get)) << "the buttons stay under the part that scrolls";
    EXPECT_FALSE(body->isAncestorOf(f.caption));
    EXPECT_TRUE(f.field->isVisible());
    EXPECT_TRUE(f.hidden->isHidden()) << "a hidden control stays hidden";
    EXPECT_GE(f.get->geometry().top(), body->geometry().bottom());

    // However short the page, the buttons stay on it.
    f.page.resize(300, body->minimumSizeHint().height() + f.get->height() + 20);
    // The new height is the least the scrolling part asks for plus the button and 20 pixels for
    // margins and spacing, so the layout has next to nothing to spare when the button's place is
    // checked.
    QApplication::processEvents();
    EXPECT_TRUE(f.page.rect().contains(f.get->geometry()));
    EXPECT_FALSE(PinButtonRows(f.page)) << "a page is done once";
}

TEST(PinnedButtons, TabReachesTheFieldsBeforeTheButtons)
{
    // A page inside a window with a control before it, as in the main window.
    QWidget window;
    auto* outer = new QVBoxLayout(&window);
    auto* before = new QLineEdit(&window);
    auto* page = new QWidget(&window);
    outer->addWidget(before);
    outer->addWidget(page);
    auto* column = new QVBoxLayout(page);
    auto* first = new QLineEdit(page);
    auto* second = new QLineEdit(page);
    auto* get = new QPushButton("Get", page);
    column->addWidget(first);
    column->addWidget(second);
    column->addWidget(get);
    window.show();
    QApplication::processEvents();
    ASSERT_TRUE(PinButtonRows(*page));

    std::vector<QWidget*> order;
    // The focus chain is a ring, so the walk ends when it is back at the control it started from.
    // It also passes the window, the page and the widgets that pinning adds, which is why only the
    // three controls of interest are noted.
    for (QWidget* w = before->nextInFocusChain(); w != before; w = w->nextInFocusChain())
        if (w == first || w == second || w == get)
            order.push_back(w);
    EXPECT_EQ(order, (std::vector<QWidget*>{first, second, get}));
}

TEST(PinnedButtons, TheRowsOfAGridAboveItsButtonRowMoveWithTheirPlaces)
{
    QWidget page;
    auto* grid = new QGridLayout(&page);
    auto* label = new QLabel("Port", &page);
    auto* edit = new QLineEdit(&page);
    auto* set = new QPushButton("Set", &page);
    grid->addWidget(label, 0, 0);
    grid->addWidget(edit, 0, 1);
    grid->addWidget(set, 1, 1);
    page.show();

    ASSERT_TRUE(PinButtonRows(page));
    QApplication::processEvents();
    PageBody* body = BodyOf(page);
    ASSERT_NE(body, nullptr);
    // The cast gives null for another kind of layout, so this also proves that the moved rows are
    // still held by a grid.
    auto* held = qobject_cast<QGridLayout*>(body->widget()->layout());
    ASSERT_NE(held, nullptr);
    // Starting at -1, which is no real cell, means that row 0 and column 1 can only come from the
    // layout's own answer.
    int row = -1, column = -1, rows = 0, columns = 0;
    held->getItemPosition(held->indexOf(edit), &row, &column, &rows, &columns);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(column, 1);
    EXPECT_FALSE(body->isAncestorOf(set));
}

// A form of labelled fields closed by a button across it, as a tab of
// general parameters with its PSI/SI Editor: the rows move, labels beside
// their fields, the button stays under them in any height.
TEST(PinnedButtons, TheRowsOfAFormAboveItsButtonMoveWithTheirLabels)
{
    QWidget page;
    auto* form = new QFormLayout(&page);
    auto* label = new QLabel("Port", &page);
    auto* edit = new QLineEdit(&page);
    auto* rate = new QLineEdit(&page);
    auto* rateRow = new QHBoxLayout;
    rateRow->addWidget(rate);
    rateRow->addWidget(new QLabel("Mbps", &page));
    auto* flag = new QCheckBox("Enable", &page);
    auto* editor = new QPushButton("Editor", &page);
    // The four rows cover the ways a form holds its content: a label given as a widget, a label
    // made from text beside a nested layout, and two controls without a label that span both
    // columns.
    form->addRow(label, edit);
    form->addRow("Rate", rateRow);
    form->addRow(flag);
    form->addRow(editor);
    page.show();

    ASSERT_TRUE(PinButtonRows(page));
    Settle();
    PageBody* body = BodyOf(page);
    ASSERT_NE(body, nullptr);
    auto* held = qobject_cast<QFormLayout*>(body->widget()->layout());
    ASSERT_NE(held, nullptr);
    // The form knows this pair only if label and field were put into the same row again; moving
    // them as two separate rows would fail here.
    EXPECT_EQ(held->labelForField(edit), label);
    EXPECT_TRUE(body->isAncestorOf(rate));
    EXPECT_TRUE(body->isAncestorOf(flag));
    EXPECT_FALSE(body->isAncestorOf(editor));

    page.resize(300, body->minimumSizeHint().height() + editor->height() + 20);
    Settle();
    EXPECT_TRUE(page.rect().contains(editor->geometry())) << "the button stays on the page";
    EXPECT_GE(editor->geometry().top(), body->geometry().bottom());
}

TEST(PinnedButtons, TheRoomUnderAGridsButtonRowGoesToTheFields)
{
    // Fields over a button row, and an empty row that takes the room left.
    QWidget page;
    auto* grid = new QGridLayout(&page);
    // Fields fill rows 0 to 7, the button sits in row 8, and row 9 holds nothing but has the only
    // stretch, so before pinning it takes all the spare height.
    for (int row = 0; row < 8; ++row)
        grid->addWidget(new QLineEdit(&page), row, 0);
    auto* set = new QPushButton("Set", &page);
    grid->addWidget(set, 8, 0);
    grid->setRowStretch(9, 1);
    page.resize(300, 400);
    page.show();
    QApplication::processEvents();
    // Guards the test's own premise: with fields and button 24 pixels high, 8 * 24 = 192 is below
    // 400 - 48 = 352. On a style with much taller fields the test stops here instead of blaming
    // the pinning.
    const int fieldsHeight = grid->itemAt(0)->widget()->height() * 8;
    ASSERT_LT(fieldsHeight, 400 - 2 * set->height()) << "the page has room for every field";

    ASSERT_TRUE(PinButtonRows(page));
    QApplication::processEvents();
    PageBody* body = BodyOf(page);
    ASSERT_NE(body, nullptr);
    // A viewport lower than the content's least height would mean scrolling although the page has
    // room, as happens if the empty row keeps its stretch and shares the height with the part.
    EXPECT_GE(body->viewport()->height(), body->widget()->minimumSizeHint().height())
        << "the fields are shown whole, not squeezed over an empty row";
    EXPECT_TRUE(page.rect().contains(set->geometry()));
}

TEST(PinnedButtons, PagesWithoutALastRowOfButtonsStayAsTheyAre)
{
    struct Case {
        const char* what;
        std::function<void(QWidget&)> build;
    };
    // Each page misses one condition: no button at all, a field after the buttons, nothing above
    // the buttons to scroll, a tab widget sharing the buttons' row, or an empty layout.
    const Case cases[] = {
        {"only fields", [](QWidget& page) { (new QVBoxLayout(&page))->addWidget(new QLineEdit(&page)); }},
        {"buttons first",
         [](QWidget& page) {
             auto* layout = new QVBoxLayout(&page);
             layout->addWidget(new QPushButton("Get", &page));
             layout->addWidget(new QLineEdit(&page));
         }},
        {"buttons alone", [](QWidget& page) { (new QVBoxLayout(&page))->addWidget(new QPushButton("Get", &page)); }},
        {"a list beside the buttons",
         [](QWidget& page) {
             auto* layout = new QVBoxLayout(&page);
             layout->addWidget(new QLineEdit(&page));
             auto* row = new QHBoxLayout;
             row->addWidget(new QTabWidget(&page));
             row->addWidget(new QPushButton("Get", &page));
             layout->addLayout(row);
         }},
        {"no controls yet", [](QWidget& page) { new QVBoxLayout(&page); }},
    };
    for (const Case& c : cases) {
        QWidget page;
        c.build(page);
        EXPECT_FALSE(PinButtonRows(page)) << c.what;
        // The return value alone would not show a page that was refused after it had already been
        // changed, so the absence of the scrolling part is checked too.
        EXPECT_EQ(BodyOf(page), nullptr) << c.what;
    }
}

TEST(PinnedButtons, EachTabPageKeepsItsOwnButtons)
{
    QWidget page;
    auto* tabs = new QTabWidget(&page);
    (new QVBoxLayout(&page))->addWidget(tabs);
    // The outer page holds just the tab widget and has no row of buttons of its own, so a true
    // result has to come from the pages inside it, including the second tab, which is not the one
    // shown.
    for (int i = 0; i < 2; ++i) {
        auto* tab = new QWidget;
        auto* layout = new QVBoxLayout(tab);
        layout->addWidget(new QLineEdit(tab));
        layout->addWidget(new QPushButton("Get", tab));
        tabs->addTab(tab, QString::number(i));
    }
    page.show();

    ASSERT_TRUE(PinButtonRows(page));
    for (int i = 0; i < 2; ++i)
        EXPECT_NE(BodyOf(*tabs->widget(i)), nullptr) << "tab " << i;
}

TEST(PinnedButtons, TitledRowsOfButtonsStayWithTheButtonsUnderThem)
{
    // Fields, the page's buttons, then settings each in a titled row with its
    // own Get/Set: all those rows stay in view, only the fields scroll.
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    auto* field = new QLineEdit(&page);
    layout->addWidget(field);
    auto* psi = new QPushButton("PSI/SI Editor", &page);
    layout->addWidget(psi);
    auto* mapping = new QGroupBox("Pid Mapping", &page);
    auto* mappingRow = new QHBoxLayout(mapping);
    // A radio button in the titled row makes it more than a plain row of buttons, yet the row must
    // still count as one, because its choice belongs to the Get beside it.
    mappingRow->addWidget(new QRadioButton("Yes", mapping));
    auto* mappingGet = new QPushButton("Get", mapping);
    mappingRow->addWidget(mappingGet);
    layout->addWidget(mapping);
    layout->addStretch(1);
    page.show();

    ASSERT_TRUE(PinButtonRows(page));
    PageBody* body = BodyOf(page);
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->isAncestorOf(field));
    EXPECT_FALSE(body->isAncestorOf(psi));
    EXPECT_FALSE(body->isAncestorOf(mappingGet));
}

TEST(PinnedButtons, AGroupOfFieldsUnderTheButtonsKeepsThePageAsItIs)
{
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    layout->addWidget(new QLineEdit(&page));
    layout->addWidget(new QPushButton("Get", &page));
    // Unlike the titled row of the test before, this group holds a field and no button, so the
    // page's last controls are not buttons and nothing may move.
    auto* group = new QGroupBox("Addresses", &page);
    (new QVBoxLayout(group))->addWidget(new QLineEdit(group));
    layout->addWidget(group);
    page.show();

    EXPECT_FALSE(PinButtonRows(page));
    EXPECT_EQ(BodyOf(page), nullptr);
}

TEST(PinnedButtons, AGridOfSwitchesWithItsGetAndSetStaysWithTheButtons)
{
    enum class Cell { Switch, Field, Number };
    struct Case {
        const char* what;
        Cell cell;          // check boxes, fields the group's buttons write, or number boxes
        bool buttonRowUnder;  // Get and Set in a row under the grid, not in its last column
        bool pinned;        // the group stays under the fields with the page's buttons
    };
    // The kind of control decides, not the title or the number of cells: check boxes and number
    // boxes stay beside their Get and Set, while the same grid of line edits counts as a form and
    // leaves the whole page unpinned.
    const Case cases[] = {
        {"a box per channel", Cell::Switch, false, true},
        {"a form of fields", Cell::Field, false, false},
        {"an interval per table and output over their Get and Set", Cell::Number, true, true},
    };
    for (const Case& c : cases) {
        QWidget page;
        auto* layout = new QVBoxLayout(&page);
        auto* field = new QLineEdit(&page);
        layout->addWidget(field);
        layout->addWidget(new QPushButton("PSI/SI Editor", &page));
        auto* group = new QGroupBox("EIT Multiplexing Enable", &page);
        auto* grid = new QGridLayout(group);
        // Twelve controls fill two rows of six: n = 7 lands in row 1, column 1. Row 2 and column 6
        // stay free for the buttons.
        for (int n = 0; n < 12; ++n) {
            // The casts give the branches a common type; the conditional operator cannot find one
            // by itself between pointers to two sibling widget classes.
            QWidget* control = c.cell == Cell::Switch ? static_cast<QWidget*>(new QCheckBox(QString("CH%1").arg(n + 1), group))
                               : c.cell == Cell::Field ? static_cast<QWidget*>(new QLineEdit(group))
                                                       : new QSpinBox(group);
            grid->addWidget(control, n / 6, n % 6);
        }
        auto* get = new QPushButton("Get", group);
        auto* set = new QPushButton("Set", group);
        if (c.buttonRowUnder) {
            auto* row = new QHBoxLayout;
            row->addStretch(1);
            row->addWidget(get);
            row->addWidget(set);
            grid->addLayout(row, 2, 0, 1, 6);
        } else {
            grid->addWidget(get, 0, 6);
            grid->addWidget(set, 1, 6);
        }
        layout->addWidget(group);
        page.show();

        EXPECT_EQ(PinButtonRows(page), c.pinned) << c.what;
        PageBody* body = BodyOf(page);
        EXPECT_EQ(body != nullptr, c.pinned) << c.what;
        // There is no scrolling part in the case that expects none, so where the controls went is
        // checked only for pinned pages.
        if (body) {
            EXPECT_TRUE(body->isAncestorOf(field)) << c.what;
            EXPECT_FALSE(body->isAncestorOf(get)) << c.what;
        }
    }
}

// Fields that narrow while their page is hidden (another tab shown) fit the
// part again once it shows: no stale width pushes the row past its edge.
TEST(PinnedButtons, FieldsNarrowedWhileHiddenFitThePartWhenShown)
{
    FieldsOverButtons f;
    ASSERT_TRUE(PinButtonRows(f.page));
    Settle();
    PageBody* body = BodyOf(f.page);
    ASSERT_NE(body, nullptr);
    f.field->setMinimumWidth(2000);
    Settle();
    // Makes sure the part really was stretched past its viewport first; without that, the equal
    // widths at the end would prove nothing.
    ASSERT_GT(body->widget()->width(), body->viewport()->width()) << "the wide field scrolls";

    f.page.hide();
    f.field->setMinimumWidth(0);
    // Activating the layout now uses up the pending change while the page is still hidden, so
    // showing it brings no layout request from the field, and the part has to fit its width again
    // by itself.
    body->widget()->layout()->activate();  // as a size asked of the page does
    Settle();
    f.page.show();
    Settle();
    EXPECT_EQ(body->widget()->width(), body->viewport()->width());
    // A maximum of 0 means there is nothing left to scroll sideways.
    EXPECT_EQ(body->horizontalScrollBar()->maximum(), 0);
}
