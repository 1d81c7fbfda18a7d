#pragma once
// A modulator frame on its own, told the address of a scripted unit that the
// main tree has selected, with its captions and lists loaded.
#include "frames/TDevMange.h"
#include "support/FakeDevice.h"
#include "support/SelectionDouble.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace vek::test {

template <class Frame>
class ModulatorFrameTest : public ::testing::Test {
protected:
    ModulatorFrameTest()
    {
        selection.selectUnit(static_cast<std::uint8_t>(Frame::kTreeKind), dev.ip(), dev.port());
        frame.SetAddress(dev.ip(), dev.port());
        frame.LoadCaptions();
        dev.onPrefix(setHeader(), FakeDevice::EchoHead(3));
    }
    ~ModulatorFrameTest() override { GetDevMange().Remove(dev.ip(), Frame::kTreeKind); }

    Bytes getRequest() const { return B({0x47, Frame::kWireType, 0x03}); }
    Bytes setHeader() const { return B({0x47, Frame::kWireType, 0x04}); }
    void unitHolds(const Bytes& block) { dev.onPrefix(getRequest(), FakeDevice::EchoHead(3, block)); }
    void unitSilent()
    {
        dev.silentTo(getRequest());
        frame.Block().Exchange().getTimeoutMs = 50;
    }
    // The blocks the unit received with a Set, in order.
    std::vector<Bytes> sets() const
    {
        std::vector<Bytes> out;
        const Bytes head = setHeader();
        for (const auto& r : dev.received())
            if (r.bytes.size() >= 3 && std::equal(head.begin(), head.end(), r.bytes.begin()))
                out.emplace_back(r.bytes.begin() + 3, r.bytes.end());
        return out;
    }
    // Typing into an edit and leaving it.
    static void type(QLineEdit* edit, const QString& text, void (Frame::*exit)(), Frame& f)
    {
        edit->setText(text);
        (f.*exit)();
    }

    FakeDevice dev;
    SelectionDouble selection;
    Frame frame{nullptr};
};

}  // namespace vek::test
