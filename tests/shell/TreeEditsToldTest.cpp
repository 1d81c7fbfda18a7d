// The tree edits that lose or refuse something say so: the kind "Add
// Equipment" offers but never adds is refused with a word, and "Delete All"
// (Ctrl+H) asks first, as "Delete" does.
#include "MainWindowFixture.h"

#include "core/MessageCatalog.h"
#include "platform/CatalogText.h"
#include "shell/tree/DevTreeFile.h"

using namespace vek;
using namespace vek::test;

namespace {

class TreeEditsTold : public MainWindowFixture {};

// Each kind the dialog offers is added, or refused with a word: the
// QPSK-to-QAM adapter (kind 6) never enters the tree.
TEST_F(TreeEditsTold, AddingAKindTheTreeRefusesSaysSo)
{
    create();
    const DevNodeId point = w->Tree().addFreqPoint("P");
    struct Case {
        const char* name;
        int kind;
        bool added;
    };
    const Case cases[] = {
        {"multiplexer", 2, true},
        {"QPSK-to-QAM adapter", DeviceTreeModel::kRefusedUnitType, false},
        {"teletext multiplexer", 12, true},
    };
    for (QAction* via : {w->pmiAddEquipment, w->mnuAddEquipment}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(via->objectName().toStdString() + " " + c.name);
            w->SelectNode(point);
            const std::vector<DevNodeRecord> before = w->Tree().preorderRecords();
            const std::size_t told = dialogs.messages().size();
            answerNewUnit(c.kind, "unit", "10.0.0.5");
            const DevNodeId added = newNode([via] { via->trigger(); });
            EXPECT_EQ(added != kNoDevNode, c.added);
            if (c.added) {
                EXPECT_EQ(dialogs.messages().size(), told);
                continue;
            }
            EXPECT_EQ(w->Tree().preorderRecords(), before);
            ASSERT_EQ(dialogs.messages().size(), told + 1) << "refused without a word";
            EXPECT_EQ(dialogs.messages().back().text, CatalogText(MsgId::EquipmentTypeNotInTree));
            DeviceTreeModel reread;
            LoadDevTree(reread, DevTreeFilePath(dir.path()));
            EXPECT_EQ(reread.preorderRecords(), before) << "the file holds what the tree holds";
        }
    }
}

// "Delete" and "Delete All" ask first; Cancel keeps the tree and its file as
// they were, OK deletes.
TEST_F(TreeEditsTold, DeleteAndDeleteAllAskFirst)
{
    create();
    struct Case {
        QAction* TForm1::*action;
        const char* caption;
        QMessageBox::StandardButton answer;
        bool kept;
    };
    const Case cases[] = {
        {&TForm1::pmiDelete, "Delete", QMessageBox::Cancel, true},
        {&TForm1::N14, "Delete All", QMessageBox::Cancel, true},
        {&TForm1::N14, "Delete All", QMessageBox::Ok, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.caption) + (c.kept ? " Cancel" : " OK"));
        const DevNodeId point = addFreqPoint("P", w->SpeedButton1);
        w->SelectNode(point);
        addUnit(2, "kept", "10.0.0.9");
        w->SelectNode(point);
        const std::vector<DevNodeRecord> before = w->Tree().preorderRecords();
        const std::size_t asked = dialogs.messages().size();
        dialogs.answer(c.answer);
        (w.get()->*c.action)->trigger();
        ASSERT_EQ(dialogs.messages().size(), asked + 1) << "not asked";
        EXPECT_EQ(dialogs.messages().back().title, c.caption);
        EXPECT_EQ(dialogs.messages().back().text, CatalogText(MsgId::AreYouSure));
        DeviceTreeModel reread;
        LoadDevTree(reread, DevTreeFilePath(dir.path()));
        if (c.kept) {
            EXPECT_EQ(w->Tree().preorderRecords(), before);
            EXPECT_EQ(reread.preorderRecords(), before);
        } else {
            EXPECT_TRUE(w->Tree().empty());
            EXPECT_EQ(w->PageControl1->ActivePage(), w->tabFreqPoint);
        }
        w->Tree().clear();
    }
}

}  // namespace
