/*
 * Puts a type 0x4A frame on an emulated unit and checks what goes out when the operator picks
 * another output on the second card's page. The frame gets its address, captions and device
 * manager entry before it is activated, and the received log is cleared just before the tab
 * change, so earlier reads cannot satisfy the checks. Cards and outputs travel counted from one:
 * CardPage(1) with tab index 2 is sent as 2, 3.
 */
#include "devices/ipqam/IpqamFrame.h"
#include "devices/ipqam/IpqamRemuxPage.h"
#include "frames/TDevMange.h"
#include "support/emulator/IpqamUnits.h"

#include <QLabel>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace vek;
using namespace vek::test;

TEST(RemuxOnTheCardPage, AnOutputChangeWhileOnlineReadsThatOutputOfThatCard)
{
    HeadEndUnit unit(IpqamUnit(0x4A));
    std::unique_ptr<IpqamFrame> frame(static_cast<IpqamFrame*>(CreateIpqamFrame(0x4A, nullptr)));
    frame->SetAddress(unit.ip(), unit.port());
    frame->LoadCaptions();
    GetDevMange().Add(unit.ip(), 0x4A);
    frame->SetActive(true);
    // Stopped so that no tick adds requests during the test.
    frame->Timer1->stop();

    IpqamCardPage& card2 = *frame->CardPage(1);
    auto* remux = dynamic_cast<IpqamRemuxPage*>(card2.remuxPage);
    ASSERT_NE(remux, nullptr);
    unit.device().clearReceived();
    card2.TabSet1->setCurrentIndex(2);
    EXPECT_EQ(remux->Output(), 3);
    EXPECT_EQ(remux->Card(), 2);

    std::vector<Bytes> sent;
    for (const auto& r : unit.device().received())
        sent.push_back(r.bytes);
    // Looks for a whole request anywhere in the log, so neither order nor further requests matter.
    auto has = [&sent](const Bytes& request) { return std::find(sent.begin(), sent.end(), request) != sent.end(); };
    EXPECT_TRUE(has(B({0x47, 0x4A, 0x23, 2, 3}))) << "PID mapping";
    EXPECT_TRUE(has(B({0x47, 0x4A, 0x13, 2, 3}))) << "output programs";
    EXPECT_TRUE(has(B({0x47, 0x4A, 0x16, 2, 12}))) << "input programs";
    EXPECT_TRUE(has(B({0x47, 0x4A, 0x0B, 2, 3}))) << "output parameters";
    EXPECT_TRUE(has(B({0x47, 0x4A, 0x10, 2, 3, 12}))) << "PID pass entries";
    EXPECT_EQ(remux->TreeView1->topLevelItem(0)->child(0)->child(0)->text(0),
              "Program 2011 CH1 Program 1 ->288,289,289,290");
    EXPECT_EQ(remux->lblTotal->text(), "Total:0");
    GetDevMange().Remove(unit.ip(), 0x4A);
}
