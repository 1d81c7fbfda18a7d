/*
 * Exercises the address edit, the scroll bar with its number field, and the tagged tree. Values go
 * in both by calls and by key, focus and input-method events, because the controls limit some text
 * while it is typed and the rest when the field is left. Signal spies check that a change is
 * announced once and that programmatic resets stay quiet. The tree tests build small trees, then
 * check the order of nodes, their tags and numbers, and what selecting reports.
 */
#include "widgets/TExtrScrollBar.h"
#include "widgets/TIPEdit.h"
#include "widgets/TTagTreeView.h"
#include "widgets/ItemData.h"

#include "support/qt/DialogScript.h"
#include "support/qt/Typing.h"

#include <QFocusEvent>
#include <QFrame>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <optional>

using namespace vek;
using vek::test::DialogScript;
using vek::test::TypeText;

namespace {

// Sent straight to the widget, so a field can be left without a shown or active window. sendEvent
// returns after the event is handled, so the result can be checked at once.
void Leave(QWidget* widget)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(widget, &out);
}

QString Shown(const TIPEdit& ip)
{
    QStringList fields;
    for (int i = 0; i < 4; ++i)
        fields << ip.FieldEdit(i)->text();
    return fields.join('.');
}

}  // namespace

TEST(TIPEdit, AddressRoundTripsWithTheFirstFieldHigh)
{
    QFrame panel;
    TIPEdit* ip = TIPEdit::CreateIn(&panel);
    QSignalSpy changes(ip, &TIPEdit::changed);
    EXPECT_EQ(Shown(*ip), "0.0.0.0");
    EXPECT_FALSE(ip->GetBlank());

    // Field 0 is the highest byte: this is 0xC0A8010A. The unsigned literals keep 192 << 24 from
    // overflowing a signed int.
    const std::uint32_t address = 192u << 24 | 168u << 16 | 1u << 8 | 10u;
    ip->SetIP(address);
    EXPECT_EQ(Shown(*ip), "192.168.1.10");
    EXPECT_EQ(ip->GetIP(), address);
    EXPECT_EQ(ip->GetField(0), 192);
    EXPECT_EQ(ip->GetField(3), 10);
    // An index past the last field reads as 0.
    EXPECT_EQ(ip->GetField(4), 0);
    EXPECT_EQ(changes.count(), 1);  // one signal for the whole address

    ip->SetIP(address);  // equal: nothing happens
    ip->SetField(2, 7);
    // Field 2 covers bits 8 to 15, so the address is now 192.168.7.10. The count of 2 below also
    // shows that setting the equal address sent no signal.
    EXPECT_EQ(ip->GetIP(), (address & 0xFFFF00FFu) | 7u << 8);
    EXPECT_EQ(changes.count(), 2);

    ip->Clear();
    EXPECT_TRUE(ip->GetBlank());
    EXPECT_EQ(ip->GetIP(), 0u);
}

TEST(TIPEdit, FieldsKeepToTheirRanges)
{
    TIPEdit ip;
    ip.SetFieldRange(0, TIPEdit::FieldRange(1, 223));
    // A range is packed with its maximum in the high byte and its minimum in the low one: 223 << 8
    // | 1 is 57089.
    EXPECT_EQ(ip.GetFieldRange(0), 223 << 8 | 1);
    ip.SetFieldRange(0, TIPEdit::FieldRange(200, 100));  // max below min: ignored
    EXPECT_EQ(ip.GetFieldRange(0), 223 << 8 | 1);
    ip.SetFieldRange(5, TIPEdit::FieldRange(1, 2));      // no such field

    QSignalSpy fieldChanges(&ip, &TIPEdit::fieldChanged);
    QLineEdit* first = ip.FieldEdit(0);
    first->clear();
    // The third digit makes 224, over the maximum, and the field is corrected without being left.
    QTest::keyClicks(first, "224");
    EXPECT_EQ(first->text(), "223");  // above the maximum: the maximum at once
    first->clear();
    // A number below the minimum may be the start of a longer one, so it can stand until the field
    // is left.
    QTest::keyClicks(first, "0");
    Leave(first);
    EXPECT_EQ(first->text(), "1");    // below the minimum: the minimum on leaving
    EXPECT_EQ(ip.GetField(0), 1);
    // Typing 224 and 0 sent nothing; the one signal came on leaving, with the field's index and
    // then the corrected value.
    ASSERT_EQ(fieldChanges.count(), 1);
    EXPECT_EQ(fieldChanges[0][1].toInt(), 0);
    EXPECT_EQ(fieldChanges[0][2].toInt(), 1);

    QLineEdit* second = ip.FieldEdit(1);
    second->clear();
    QTest::keyClicks(second, "9x-3");  // digits only
    EXPECT_EQ(second->text(), "93");
    // The first 9 makes 939, which becomes 255 at once; the other two find the field full.
    QTest::keyClicks(second, "999");
    EXPECT_EQ(second->text(), "255");  // three characters at most, 255 at most
}

TEST(TIPEdit, AnInputMethodsTextKeepsToDigitsAsTypedKeysDo)
{
    TIPEdit ip;
    // An input method commits text without key presses, so a filter on keys alone would let it
    // through. The last case is a digit to Unicode (Arabic-Indic three) but not one of 0 to 9, so
    // it is refused.
    const struct {
        const char* commit;
        const char* shown;
    } cases[] = {{"12", "12"}, {"1a2", "12"}, {"x", ""}, {"٣", ""}};
    for (const auto& c : cases) {
        QLineEdit* field = ip.FieldEdit(2);
        field->clear();
        QInputMethodEvent commit;
        commit.setCommitString(QString::fromUtf8(c.commit));
        QCoreApplication::sendEvent(field, &commit);
        EXPECT_EQ(field->text().toStdString(), c.shown) << "committed \"" << c.commit << "\"";
    }
}

TEST(TExtrScrollBar, EnterClampsToTheRangeAndShowsTheResult)
{
    QWidget panel;
    panel.resize(300, 24);
    auto* bar = new TExtrScrollBar;
    bar->resize(50, 10);
    bar->SetMin(0);
    bar->SetMax(31);
    // Checked before SetParent, which stretches the bar over its panel.
    EXPECT_EQ(bar->size(), QSize(50, 10));  // no parent: keeps its size
    bar->SetParent(&panel);
    EXPECT_EQ(bar->size(), panel.size());
    EXPECT_EQ(bar->MinLabel()->text(), "0");
    EXPECT_EQ(bar->MaxLabel()->text(), "31");
    EXPECT_GE(bar->Edit()->width(), bar->MaxLabel()->width() + 8);
    // QRect::right() is the last column inside, so a panel 300 wide gives 299: the edit ends flush
    // with the panel.
    EXPECT_EQ(bar->Edit()->geometry().right(), panel.width() - 1);

    QSignalSpy changes(bar, &TExtrScrollBar::changed);
    // setText alone commits nothing; Return does. 40 is clamped to 31, and the edit is rewritten
    // to match the bar.
    bar->Edit()->setText("40");
    QTest::keyClick(bar->Edit(), Qt::Key_Return);
    EXPECT_EQ(bar->GetPosition(), 31);
    EXPECT_EQ(bar->Edit()->text(), "31");
    EXPECT_EQ(changes.count(), 1);

    // Two steps take 31 to 29 and send one signal each, which brings the count from 1 to 3.
    bar->ScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);  // the operator's arrow
    bar->ScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(bar->Edit()->text(), "29");
    EXPECT_EQ(changes.count(), 3);

    TypeText(bar->Edit(), "7");
    Leave(bar->Edit());
    EXPECT_EQ(bar->GetPosition(), 7);
}

// The edit is wide enough for each of its texts: scrolled to show its last
// letter, it still shows its first.
TEST(TExtrScrollBar, TheEditShowsUnknownAndEitherLimitWhole)
{
    struct Case {
        int min;
        int max;
        std::optional<int> position;  // none: unknown
    };
    // With the range 0 to 254 the limits have three characters and "unknown" has seven, so an edit
    // sized by its limits alone would cut the word.
    const Case cases[] = {
        {0, 254, std::nullopt}, {-128, 127, std::nullopt}, {0, 99999, std::nullopt}, {-128, 127, -128}, {0, 99999, 99999},
    };
    for (const Case& c : cases) {
        QWidget panel;
        panel.resize(300, 24);
        auto* bar = new TExtrScrollBar(&panel);
        bar->SetMin(c.min);
        bar->SetMax(c.max);
        if (c.position)
            bar->SetPosition(*c.position);
        else
            bar->SetUnknown();
        panel.show();
        QLineEdit* edit = bar->Edit();
        const QString text = edit->text();
        SCOPED_TRACE(text.toStdString() + " in " + std::to_string(c.min) + ".." + std::to_string(c.max));
        // The edit scrolls its text as it paints.
        const auto cursorAt = [edit](int position) {
            edit->setCursorPosition(position);
            // grab() makes the edit paint, so the cursor rectangle asked for next reflects any
            // scrolling.
            edit->grab();
            return edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        };
        // Both cursor places are measured within the edit. If it does not scroll, they lie the
        // full width of the text apart; if it scrolls, they come closer together.
        const int first = cursorAt(0);
        const int last = cursorAt(static_cast<int>(text.size()));
        EXPECT_EQ(last - first, edit->fontMetrics().horizontalAdvance(text)) << "the edit scrolled: the text is cut";
    }
}

TEST(TExtrScrollBar, TextThatIsNoIntegerIsReportedAndTheBarStays)
{
    DialogScript dialogs;
    QWidget panel;
    auto* bar = new TExtrScrollBar(&panel);
    bar->SetMax(100);
    bar->SetPosition(12);
    TypeText(bar->Edit(), "1x");
    // Return reports the text but leaves it in the edit, so leaving the field afterwards reports
    // it a second time.
    QTest::keyClick(bar->Edit(), Qt::Key_Return);
    Leave(bar->Edit());
    EXPECT_EQ(bar->GetPosition(), 12);
    EXPECT_EQ(dialogs.messageTexts(),
              (QStringList{"'1x' is not a valid integer value", "'1x' is not a valid integer value"}));
}

// An unknown value leaves nothing of the last one: the handle rests where a
// new bar of the range rests, quietly, until a value comes.
TEST(TExtrScrollBar, AnUnknownValueMovesTheHandleWhereANewBarRests)
{
    struct Range {
        int min, max, rest;
    };
    // A bar rests at 0 when its range includes 0, otherwise at its minimum: 10 to 40 rests at 10.
    for (const Range range : {Range{0, 255, 0}, Range{-128, 127, 0}, Range{10, 40, 10}}) {
        QWidget panel;
        TExtrScrollBar* bar = TExtrScrollBar::CreateIn(&panel, "scbLevel", range.min, range.max);
        ASSERT_EQ(bar->GetPosition(), range.rest) << range.min;
        // One below the maximum is not the resting place in any of the three ranges, so the move
        // made by SetUnknown shows.
        bar->SetPosition(range.max - 1);
        QSignalSpy changes(bar, &TExtrScrollBar::changed);
        bar->SetUnknown();
        EXPECT_TRUE(bar->IsUnknown());
        EXPECT_EQ(bar->GetPosition(), range.rest) << range.min;
        EXPECT_EQ(bar->Edit()->text(), "unknown");
        EXPECT_EQ(changes.count(), 0) << "no value of the operator's";
        bar->SetPosition(range.min + 1);
        EXPECT_FALSE(bar->IsUnknown());
        EXPECT_EQ(bar->Edit()->text(), QString::number(range.min + 1));
    }
}

// A range changed while the value is unknown (a page shown for another
// unit): the handle rests where a new bar of the new range rests.
TEST(TExtrScrollBar, AnUnknownValueRestsWhereANewBarOfTheNewRangeRests)
{
    QWidget panel;
    TExtrScrollBar* bar = TExtrScrollBar::CreateIn(&panel, "scbVideo_stream", 800, 40000);
    bar->SetPosition(38000);
    bar->SetUnknown();
    ASSERT_EQ(bar->GetPosition(), 800);
    QSignalSpy changes(bar, &TExtrScrollBar::changed);
    // 800 to 40000 excludes 0 and rested at 800; 0 to 20000 includes it, so the handle moves to 0
    // while the value stays unknown and no signal is sent.
    bar->SetMin(0);
    bar->SetMax(20000);
    EXPECT_EQ(bar->GetPosition(), 0);
    EXPECT_TRUE(bar->IsUnknown());
    EXPECT_EQ(bar->Edit()->text(), "unknown");
    EXPECT_EQ(changes.count(), 0);

    bar->SetPosition(15000);
    // 15000 lies within 800 to 20000. Only an unknown value moves to the resting place when the
    // range changes.
    bar->SetMin(800);
    EXPECT_EQ(bar->GetPosition(), 15000) << "a known value stays";
}

// A page replaced (by a menu command or a timer) while the operator types in
// one of its controls: the controls go without acting on what was typed.
TEST(Controls, PageDestroyedWhileAControlHasTheFocusStaysQuiet)
{
    DialogScript dialogs;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    window.resize(320, 80);
    window.show();
    window.activateWindow();
    // Qt gives a widget the focus only in an active window, and the test rests on the edit really
    // having it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    for (const bool typingInBar : {true, false}) {
        auto* page = new QFrame;
        layout->addWidget(page);
        auto* barPanel = new QFrame(page);
        barPanel->resize(300, 24);
        auto* bar = new TExtrScrollBar(barPanel);
        bar->SetMax(100);
        TIPEdit* ip = TIPEdit::CreateIn(new QFrame(page));
        QSignalSpy barChanges(bar, &TExtrScrollBar::changed);
        QSignalSpy ipExits(ip, &TIPEdit::exited);
        QLineEdit* typing = typingInBar ? bar->Edit() : ip->FieldEdit(2);
        typing->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(typing->hasFocus());
        typing->setText(typingInBar ? "4x" : "4");  // "4x": leaving the bar's edit would complain

        // Deleting the page takes the focus from the edit, the same event that otherwise commits
        // its text. The spies outlive the controls, so a signal sent during destruction would
        // still be counted.
        delete page;
        EXPECT_EQ(barChanges.count(), 0) << typingInBar;
        EXPECT_EQ(ipExits.count(), 0) << typingInBar;
        EXPECT_TRUE(dialogs.messageTexts().isEmpty()) << dialogs.messageTexts().join('|').toStdString();
    }
}

namespace {

class CountingTree : public TTagTreeView {
public:
    QList<int> seen;  // tags handed to Change

protected:
    // No node is noted as -2, since -1 is already the tag of a node that was never given one.
    void Change(TTagTreeNode* node) override { seen << (node ? node->tag : -2); }
};

}  // namespace

TEST(TTagTreeView, NodesCarryTagsAndChangeSeesTheTypedNode)
{
    CountingTree tree;
    TTagTreeNodes& nodes = tree.Items();
    TTagTreeNode* root = nodes.AddChild(nullptr, "NIT");
    TTagTreeNode* section = nodes.AddChild(root, "section");
    TTagTreeNode* streams = nodes.AddChild(section, "transport_streams");
    TTagTreeNode* id = nodes.AddChildFirst(section, "Network_id");
    // Insert places the new node before the given sibling, so the section's children end up as id,
    // loop, streams.
    TTagTreeNode* loop = nodes.Insert(streams, "network_descriptors");
    EXPECT_EQ(root->tag, -1);
    section->tag = 100003;
    streams->tag = 100002;
    id->SetText("network_id: 0x0001");
    EXPECT_EQ(id->CaptionCopy(), "network_id: 0x0001");

    EXPECT_EQ(section->getFirstChild(), id);
    EXPECT_EQ(id->getNextSibling(), loop);
    EXPECT_EQ(section->GetLastChild(), streams);
    EXPECT_EQ(streams->getPrevSibling(), loop);
    EXPECT_EQ(section->GetNextChild(loop), streams);
    // GetNext and GetPrev walk parents before children: root, section, id, loop, streams. This
    // makes loop index 3 and leaves nothing after streams.
    EXPECT_EQ(root->GetNext(), section);
    EXPECT_EQ(streams->GetNext(), nullptr);
    EXPECT_EQ(streams->GetPrev(), loop);
    EXPECT_EQ(nodes.GetNodeFromIndex(3), loop);
    EXPECT_EQ(nodes.Count(), 5);

    QList<int> signalled;
    // A wrong sender would be noted as 0, so the one expected tag proves both sender and node.
    QObject::connect(&tree, &TTagTreeView::changed,
                     [&](TTagTreeView* sender, TTagTreeNode* node) { signalled << (sender == &tree ? node->tag : 0); });
    tree.SetSelected(streams);
    EXPECT_EQ(tree.GetSelected(), streams);
    EXPECT_EQ(signalled, QList<int>{100002});
    EXPECT_EQ(tree.seen, QList<int>{100002});

    CountingTree copy;
    // The number is set before copying, so the check on the copy shows that numbers travel along
    // with tags and captions.
    SetNodeValue(id, 0x1234);
    copy.SetTreeNodes(tree);
    TTagTreeNode* copiedSection = copy.Items().GetFirstNode()->getFirstChild();
    EXPECT_EQ(copiedSection->tag, 100003);
    EXPECT_EQ(NodeValue(copiedSection->getFirstChild()), 0x1234);
    EXPECT_EQ(copy.Items().Count(), 5);
}

// The AddChild forms take the parent, while the AddObject and Insert forms take a sibling. Under
// root the order grows from a, b to a, b, c; "first" then goes to the front, and the two inserted
// nodes go right before c and a.
TEST(TTagTreeView, ObjectFormsPlaceTheNodeAndKeepItsNumber)
{
    TTagTreeView tree;
    TTagTreeNodes& nodes = tree.Items();
    TTagTreeNode* root = nodes.AddChildObject(nullptr, "root", 1);
    TTagTreeNode* b = nodes.AddChildObject(root, "b", 20);
    TTagTreeNode* a = nodes.AddChildObjectFirst(root, "a", 10);
    TTagTreeNode* c = nodes.AddObject(a, "c", 30);
    TTagTreeNode* first = nodes.AddObjectFirst(b, "first", 5);
    TTagTreeNode* beforeC = nodes.InsertObject(c, "before c", 25);
    auto* made = new TTagTreeNode2;
    // InsertNode takes a node made by the caller and returns that same node. It is given no
    // number, so its value reads 0.
    TTagTreeNode* beforeA = nodes.InsertNode(made, a, "before a");
    // Without a sibling the node is appended at the top level, after root.
    TTagTreeNode* top = nodes.InsertNode(new TTagTreeNode2, nullptr, "top");

    QStringList order;
    QList<int> values;
    for (TTagTreeNode* n = root->getFirstChild(); n; n = n->getNextSibling()) {
        order << n->GetText();
        values << NodeValue(n);
    }
    EXPECT_EQ(order, (QStringList{"first", "before a", "a", "b", "before c", "c"}));
    EXPECT_EQ(values, (QList<int>{5, 0, 10, 20, 25, 30}));
    EXPECT_EQ(beforeA, made);
    EXPECT_EQ(beforeC->GetParent(), root);
    EXPECT_EQ(first->CaptionCopy(), "first");
    EXPECT_EQ(tree.topLevelItem(1), top);
    EXPECT_EQ(NodeValue(root), 1);

    tree.expandAll();
    EXPECT_EQ(nodes.GetNode(tree.indexFromItem(c)), c);
    EXPECT_EQ(nodes.GetNode(QModelIndex()), nullptr);
}

TEST(TTagTreeView, RightPressLeavesTheSelection)
{
    TTagTreeView tree;
    tree.resize(200, 200);
    TTagTreeNode* a = tree.Items().AddChild(nullptr, "a");
    TTagTreeNode* b = tree.Items().AddChild(nullptr, "b");
    tree.SetSelected(a);
    QSignalSpy presses(&tree, &TTagTreeView::mouseDown);
    // visualItemRect is in viewport coordinates, so the presses go to the viewport and not to the
    // tree itself.
    const QPoint onB = tree.visualItemRect(b).center();
    QTest::mousePress(tree.viewport(), Qt::RightButton, {}, onB);
    EXPECT_EQ(tree.GetSelected(), a);
    QTest::mousePress(tree.viewport(), Qt::LeftButton, {}, onB);
    EXPECT_EQ(tree.GetSelected(), b);
    // Both presses are announced, including the right one that left the selection alone.
    EXPECT_EQ(presses.count(), 2);
}
