#pragma once
// A DS3 QAM modulator frame on its own, talking to the emulated unit that the
// main tree has selected, with its captions loaded and activated.
#include "devices/mux/TfmDs3QamModulator.h"
#include "devices/mux/TransMuxPrograms.h"
#include "devices/mux/TransMuxStreamIds.h"
#include "devices/mux/TransMuxTimeout.h"
#include "support/HeadEndEmulator.h"
#include "support/SelectionDouble.h"
#include "support/emulator/Ds3QamModulatorUnits.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

namespace vek::test {

class Ds3FrameTest : public ::testing::Test {
protected:
    Ds3FrameTest()
    {
        selection.selectUnit(23, unit.ip(), unit.port());
        SetTransMuxTimeout(3000);
        frame.SetAddress(unit.ip(), unit.port());
        frame.LoadCaptions();
        // Answered requests get time to spare on a loaded machine.
        frame.SetParameterTimeout(3000);
        frame.Programs().SetRebuildTimeout(3000);
        frame.SetActive(true);
        unit.device().clearReceived();
    }
    ~Ds3FrameTest() override { frame.SetActive(false); }

    // Requests the unit received that begin with head.
    std::vector<Bytes> requests(const Bytes& head) const
    {
        std::vector<Bytes> out;
        for (const auto& r : const_cast<HeadEndUnit&>(unit).device().received())
            if (r.bytes.size() >= head.size() && std::equal(head.begin(), head.end(), r.bytes.begin()))
                out.push_back(r.bytes);
        return out;
    }
    // Every request, each cut to its first n bytes.
    std::vector<Bytes> heads(std::size_t n) const
    {
        std::vector<Bytes> out;
        for (const auto& r : const_cast<HeadEndUnit&>(unit).device().received())
            out.emplace_back(r.bytes.begin(), r.bytes.begin() + long(std::min(n, r.bytes.size())));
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
        select(frame.Programs().tvInputProgram, channel);
        frame.Programs().btnRefreshInput->click();
    }

    HeadEndUnit unit{Ds3QamModulatorUnit()};
    SelectionDouble selection;
    TfmDs3QamModulator frame{nullptr};
};

}  // namespace vek::test
