#pragma once
// A frame of the IP input family at its emulated unit, the unit's received
// requests sorted by their head, and the dialog gate answered.
#include "core/MessageCatalog.h"
#include "platform/CatalogText.h"
#include "support/HeadEndEmulator.h"
#include "support/TestWaits.h"
#include "support/qt/DialogScript.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <span>
#include <vector>

namespace vek::test {

template <class Frame>
class IpInputFrameFixture : public ::testing::Test {
protected:
    explicit IpInputFrameFixture(UnitProfile profile) : unit(std::move(profile))
    {
        frame.SetAddress(unit.ip(), unit.port());
        frame.LoadCaptions();
        frame.SetTimeoutCap(kAnsweredWaitMs);
        unit.device().clearReceived();
    }

    // The requests the unit received that begin with head, in order.
    std::vector<Bytes> Sent(std::initializer_list<int> head)
    {
        std::vector<Bytes> out;
        for (const auto& r : unit.device().received())
            if (StartsWith(r.bytes, B(head)))
                out.push_back(r.bytes);
        return out;
    }

    // The Set under the pages has nothing to send (each page writes through
    // its own): it is disabled, before a read and after one, and a press
    // sends nothing.
    void ExpectTheSetUnderThePagesIsDisabled(std::uint8_t type)
    {
        EXPECT_FALSE(frame.btnSet->isEnabled());
        frame.btnGet->click();
        EXPECT_FALSE(frame.btnSet->isEnabled());
        // The Get's own datagrams all counted first, on a loaded machine too.
        unit.device().waitUntilTaken(std::chrono::seconds(5));
        const std::size_t before = unit.device().receivedCount();
        QTest::mouseClick(frame.btnSet, Qt::LeftButton);
        QCoreApplication::processEvents();
        unit.device().waitUntilTaken(std::chrono::seconds(5));
        EXPECT_EQ(unit.device().receivedCount(), before);
        EXPECT_TRUE(Sent({0x47, type, 0x02}).empty());
        EXPECT_TRUE(dialogs.messageTexts().isEmpty()) << dialogs.messageTexts().join(" | ").toStdString();
    }

    HeadEndUnit unit;
    DialogScript dialogs;
    Frame frame{nullptr};
};

}  // namespace vek::test
