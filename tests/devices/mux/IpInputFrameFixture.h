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

#include <gtest/gtest.h>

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

    // The Set under the pages: before a read it sends nothing and says why;
    // after Get it sends the twelve IP rows as read.
    void ExpectSetSendsOnlyTheIpTableRead(std::uint8_t type)
    {
        frame.btnSet->click();
        QCoreApplication::processEvents();  // the text is told once the press is over
        EXPECT_TRUE(Sent({0x47, type, 0x02}).empty());
        EXPECT_EQ(dialogs.messageTexts(), QStringList{CatalogText(MsgId::ParamsNotReadPressGet)});

        frame.btnGet->click();
        const std::span<const std::uint8_t> table = frame.ipSetting->Table().LastRead();
        const Bytes read(table.begin(), table.end());
        frame.btnSet->click();
        const std::vector<Bytes> rows = Sent({0x47, type, 0x02});
        ASSERT_EQ(rows.size(), 12u);
        for (std::size_t n = 0; n < rows.size(); ++n)
            EXPECT_EQ(Bytes(rows[n].begin() + 4, rows[n].end()), Bytes(read.begin() + 8 * n, read.begin() + 8 * n + 8))
                << "row " << n + 1 << " as read";
        EXPECT_EQ(dialogs.messageTexts().size(), 1);
    }

    HeadEndUnit unit;
    DialogScript dialogs;
    Frame frame{nullptr};
};

}  // namespace vek::test
