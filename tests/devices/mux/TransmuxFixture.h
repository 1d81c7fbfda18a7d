#pragma once
// A transmux frame on its own, talking to the emulated unit that the main
// tree has selected, with its captions loaded and activated.
#include "devices/mux/TfmD85.h"
#include "devices/mux/TransMuxTimeout.h"
#include "support/HeadEndEmulator.h"
#include "support/SelectionDouble.h"
#include "support/emulator/TransmuxUnits.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

namespace vek::test {

class TransmuxFrameTest : public ::testing::Test {
protected:
    TransmuxFrameTest()
    {
        selection.selectUnit(0x85, unit.ip(), unit.port());
        SetTransMuxTimeout(3000);
        frame.SetAddress(unit.ip(), unit.port());
        frame.LoadCaptions();
        frame.SetActive(true);
        frame.SetRebuildTimeout(3000);
        // Answered requests get time to spare on a loaded machine.
        frame.SetParameterTimeout(3000);
        unit.device().clearReceived();
    }
    ~TransmuxFrameTest() override { frame.SetActive(false); }

    // Requests the unit received that begin with head.
    std::vector<Bytes> requests(const Bytes& head) const
    {
        std::vector<Bytes> out;
        for (const auto& r : const_cast<HeadEndUnit&>(unit).device().received())
            if (r.bytes.size() >= head.size() && std::equal(head.begin(), head.end(), r.bytes.begin()))
                out.push_back(r.bytes);
        return out;
    }
    // Selects a channel (program < 0) or program node of a tree.
    static void select(QTreeWidget* tree, int channel, int program = -1)
    {
        QTreeWidgetItem* node = tree->topLevelItem(0)->child(channel - 1);
        if (program >= 0)
            node = node->child(program);
        tree->setCurrentItem(node);
    }
    void refreshInput(int channel)
    {
        select(frame.tvInputProgram, channel);
        frame.btnRefreshInput->click();
    }

    HeadEndUnit unit{TransmuxUnit()};
    SelectionDouble selection;
    TfmD85 frame{nullptr};
};

}  // namespace vek::test
