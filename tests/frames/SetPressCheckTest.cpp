// A Set button gated on a read, pressed after its frame moved to a unit it
// never read: nothing is sent, and the operator is told to read first.
#include "frames/ReadGate.h"

#include "core/MessageCatalog.h"
#include "platform/CatalogText.h"
#include "support/qt/DialogScript.h"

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

    // The frame is handed a silent unit; the button still shows enabled.
    unit.Set("192.168.1.21", 5000);
    ASSERT_TRUE(btnSet.isEnabled());
    QTest::mouseClick(&btnSet, Qt::LeftButton);
    EXPECT_EQ(sets, 1) << "the press on a unit not read clicks nothing";
    EXPECT_EQ(dialogs.messageTexts(), QStringList{CatalogText(MsgId::ParamsNotReadPressGet)});
    EXPECT_FALSE(btnSet.isEnabled()) << "until the unit is read";

    gate.Read(unit.GetIp());
    EXPECT_TRUE(btnSet.isEnabled());
}
