// A Set button gated on a read, pressed after its frame moved to a unit it
// never read: nothing is sent, and the operator is told to read first.
#include "frames/ReadGate.h"
#include "frames/SetPressCheck.h"

#include "core/MessageCatalog.h"
#include "platform/CatalogText.h"
#include "support/qt/DialogScript.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace vek;
using namespace vek::test;

TEST(SetPressCheck, ASetPressedOnAUnitNotReadSaysSoAndSendsNothing)
{
    FixedUnitAddress unit{"192.168.1.20", 5000};
    QPushButton btnSet;
    int sets = 0;
    QObject::connect(&btnSet, &QPushButton::clicked, [&] { ++sets; });
    ReadGate gate(unit);
    gate.SetButton(&btnSet);
    gate.Read(unit.GetIp());
    ASSERT_TRUE(btnSet.isEnabled());

    // Read here, Set works without a word.
    DialogScript dialogs;
    QTest::mouseClick(&btnSet, Qt::LeftButton);
    EXPECT_EQ(sets, 1);
    EXPECT_TRUE(dialogs.messages().empty());

    // The frame is handed a silent unit: the button goes off with the reading;
    // one that other code enables again still sends nothing unread.
    unit.Set("192.168.1.21", 5000);
    EXPECT_FALSE(btnSet.isEnabled());
    btnSet.setEnabled(true);
    QTest::mouseClick(&btnSet, Qt::LeftButton);
    EXPECT_EQ(sets, 1) << "the press on a unit not read clicks nothing";
    EXPECT_EQ(dialogs.messageTexts(), QStringList{CatalogText(MsgId::ParamsNotReadPressGet)});
    EXPECT_FALSE(btnSet.isEnabled()) << "until the unit is read";

    gate.Read(unit.GetIp());
    EXPECT_TRUE(btnSet.isEnabled());
}

// However many bindings of one press refuse, the operator reads one text; a
// page's own text naming what it left out stands instead of the common one.
TEST(SetPressCheck, APressTellsOnceAndAPagesOwnTextStandsForTheCommonOne)
{
    struct Case {
        const char* what;
        int refusals;          // bindings that sent nothing unread
        QString pageText;      // the page's own words, empty: none
        QStringList told;
    };
    const QString common = CatalogText(MsgId::ParamsNotReadPressGet);
    const Case cases[] = {
        {"one binding", 1, {}, {common}},
        {"three bindings of one press", 3, {}, {common}},
        {"a page naming the layer left out", 2, "Layer B was not read", {"Layer B was not read"}},
        {"nothing refused", 0, {}, {}},
    };
    {
        const DialogScript earlier;  // what earlier tests of the program left to tell
        QCoreApplication::processEvents();
    }
    for (const Case& c : cases) {
        DialogScript dialogs;
        QPushButton btnSet;
        QObject::connect(&btnSet, &QPushButton::clicked, [&] {
            for (int i = 0; i < c.refusals; ++i)
                TellNotRead(&btnSet);
            if (!c.pageText.isEmpty())
                TellNotRead(c.pageText, &btnSet);
        });
        QTest::mouseClick(&btnSet, Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_EQ(dialogs.messageTexts(), c.told) << c.what;

        // The next press tells again.
        QTest::mouseClick(&btnSet, Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_EQ(dialogs.messageTexts().size(), 2 * c.told.size()) << c.what << ", pressed again";
    }
}
