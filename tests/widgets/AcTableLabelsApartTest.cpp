// The AC Table dialog shows every label whole: two labels the unit keeps
// apart never show as one.
#include "widgets/dialogs/TAboutBox10.h"

#include "support/qt/DialogScript.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace vek;
using namespace vek::test;

// A label is its length byte's worth of bytes, a zero among them: "AB 00 CD"
// and "AB 00 EF" show whole, never both as "AB", so the table and every AC
// choice list built from it offer entries the operator can tell apart. The
// control's labels hold no zero.
TEST(AcTableLabelsApart, TwoLabelsTheUnitKeepsApartShowApart)
{
    struct Case {
        const char* what;
        std::string first, second;
    };
    const Case cases[] = {
        {"no zero (control)", "ABCD", "ABEF"},
        {"a zero inside", std::string("AB\0CD", 5), std::string("AB\0EF", 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DialogScript dialogs;
        TAboutBox10 box;
        box.SetRows({{"0", c.first, "11"}, {"1", c.second, "22"}});
        EXPECT_NE(box.ListView1->topLevelItem(0)->text(1), box.ListView1->topLevelItem(1)->text(1));
        EXPECT_EQ(box.Rows(), (std::vector<AcRow>{{"0", c.first, "11"}, {"1", c.second, "22"}})) << "kept as bytes";
    }
}
