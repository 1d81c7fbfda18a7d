/*
 * Checks the free functions that tell which device is selected, and the two sources they read. The
 * functions without a parameter follow the unit shown by the pages if one is registered, and
 * otherwise the main selection; those with a parameter read the selection they are given. Both
 * sources are process-wide pointers, so a test that sets one affects the next.
 */
#include "core/Selection.h"

#include "support/SelectionDouble.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vek;
using namespace vek::test;

TEST(Selection, AccessorsFollowTheSelectedNode)
{
    struct Case {
        const char* what;
        std::function<void(SelectionDouble&)> select;
        std::string ip;
        unsigned kind;
        int port;
        int selectedKind;
    };
    // A frequency point has a kind, 100, but no address, and its port reads -1. With nothing
    // selected the two kind functions differ: one gives 0, the other -1.
    const std::vector<Case> cases = {
        {"nothing", [](SelectionDouble& s) { s.clear(); }, "", 0, -1, -1},
        {"frequency point", [](SelectionDouble& s) { s.selectFreqPoint(); }, "", 100, -1, 100},
        {"unit", [](SelectionDouble& s) { s.selectUnit(0x4A, "10.0.0.7", 5000); }, "10.0.0.7", 0x4A, 5000, 0x4A},
        {"sibling after a delete", [](SelectionDouble& s) { s.selectUnit(0x91, "10.0.0.8", 6000); }, "10.0.0.8", 0x91, 6000, 0x91},
    };
    // One object serves all cases, so each selection has to replace what the previous one left.
    SelectionDouble selection;
    for (const auto& c : cases) {
        c.select(selection);
        EXPECT_EQ(GetDevIp(&selection), c.ip) << c.what;
        EXPECT_EQ(GetCurDevIp(), c.ip) << c.what;
        EXPECT_EQ(GetDevKind(&selection), c.kind) << c.what;
        EXPECT_EQ(GetCurDevPort(), c.port) << c.what;
        EXPECT_EQ(GetSelectedKind(&selection), c.selectedKind) << c.what;
    }
}

TEST(Selection, NoMainWindowMeansNothingSelected)
{
    SetMainSelection(nullptr);
    EXPECT_EQ(GetCurDevPort(), -1);
    EXPECT_EQ(GetCurDevIp(), "");
    EXPECT_EQ(GetSelectedKind(nullptr), -1);
    EXPECT_EQ(GetDevKind(nullptr), 0u);
}

TEST(Selection, PagesReadTheShownUnitWhileTheTreeCommandsReadTheTree)
{
    struct Shown : DeviceSelection {
        SelectedNode node;
        SelectedNode Selected() const override { return node; }
    } shown;
    SelectionDouble tree;
    tree.selectUnit(0x4A, "10.0.0.7", 5000);  // the key moved on; the page still shows another unit
    shown.node = {true, 0x70, "10.0.0.8", 6000};
    SetShownUnit(&shown);
    EXPECT_EQ(ShownUnitSource(), &shown);
    EXPECT_EQ(GetCurDevIp(), "10.0.0.8");
    EXPECT_EQ(GetCurDevPort(), 6000);
    EXPECT_EQ(GetDevKind(MainSelection()), 0x4Au);
    EXPECT_EQ(GetDevIp(MainSelection()), "10.0.0.7");

    // The shown node has no port, yet the tree's 5000 isn't used instead: a registered source
    // decides even when it has no unit to offer.
    shown.node = {true, kFreqPointKind, {}, -1};
    EXPECT_EQ(GetCurDevPort(), -1);
    EXPECT_EQ(GetCurDevIp(), "");

    // The registered pointer refers to a local object, so it must be cleared before the test ends.
    SetShownUnit(nullptr);  // no window shows pages: the selection is the unit
    EXPECT_EQ(GetCurDevPort(), 5000);
}
