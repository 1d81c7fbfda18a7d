// The modulator frames' check boxes read any non-zero byte as checked: a unit's
// 2 shows checked and goes back as 2 while the box is untouched; a box the
// operator clears goes out as 0.
#include "devices/modulator/TfmAtsc_t_modulatorFrame.h"
#include "devices/modulator/TfmD51.h"
#include "devices/modulator/TfmD94.h"
#include "devices/modulator/TfmDvb_t_china.h"
#include "devices/modulator/TfmDvb_t_euro.h"
#include "devices/modulator/TfmSFN_AdapterFrame.h"
#include "frames/TDevMange.h"

#include "support/FakeDevice.h"
#include "support/SelectionDouble.h"

#include <QCheckBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace vek;
using namespace vek::test;

namespace {

// The offset counts from the start of the block, without the three header bytes; box is the object
// name by which findChild looks up the check box.
struct ModulatorFlagByte {
    std::size_t at;
    const char* box;
};

// The std::function hides which frame type ReadTwoSendBackThenClear was instantiated for, so
// frames of unrelated types fit in one table and one loop.
struct ModulatorFrameFlags {
    const char* frame;
    std::vector<ModulatorFlagByte> flags;
    std::function<void(const std::vector<ModulatorFlagByte>&)> run;
};

// Gives every flag byte of Frame's block as 2, reads, checks the boxes, sends
// the block untouched, then clicks every box clear and sends it again.
template <class Frame>
void ReadTwoSendBackThenClear(const std::vector<ModulatorFlagByte>& flags)
{
    FakeDevice dev;
    SelectionDouble selection;
    selection.selectUnit(static_cast<std::uint8_t>(Frame::kTreeKind), dev.ip(), dev.port());
    Frame frame(nullptr);
    frame.SetAddress(dev.ip(), dev.port());
    frame.LoadCaptions();
    const BlockExchange& exchange = frame.Block().Exchange();
    // Only the flag bytes are set to 2, a value that is neither 0 nor 1, so a box that wrote back
    // a plain 1 for checked would be caught.
    Bytes block(Frame::kBlockSize, 0);
    for (const ModulatorFlagByte& f : flags)
        block[f.at] = 2;
    dev.onPrefix(Bytes(exchange.getRequest.begin(), exchange.getRequest.end()), FakeDevice::EchoHead(3, block));
    const Bytes setHeader(exchange.setHeader.begin(), exchange.setHeader.end());
    dev.onPrefix(setHeader, FakeDevice::EchoHead(3));
    // Returns the block from the last datagram that starts with the set header, without its three
    // header bytes, and empties the record so that the next call sees only later traffic. If
    // nothing was set the result is empty, and the caller's size assertion stops before indexing
    // it.
    const auto lastSet = [&]() -> Bytes {
        Bytes sent;
        for (const auto& r : dev.received())
            if (r.bytes.size() > 3 && std::equal(setHeader.begin(), setHeader.end(), r.bytes.begin()))
                sent.assign(r.bytes.begin() + 3, r.bytes.end());
        dev.clearReceived();
        return sent;
    };
    // A missing box is reported by its name and comes back as null, which the callers skip, so the
    // remaining flags are still checked.
    const auto boxOf = [&](const ModulatorFlagByte& f) {
        auto* box = frame.template findChild<QCheckBox*>(QString::fromLatin1(f.box));
        EXPECT_NE(box, nullptr) << f.box;
        return box;
    };

    frame.btnGet->click();
    for (const ModulatorFlagByte& f : flags) {
        if (auto* box = boxOf(f)) {
            EXPECT_EQ(box->checkState(), Qt::Checked) << f.box << " from 2, never shown unknown";
        }
    }
    frame.btnSet->click();
    Bytes sent = lastSet();
    ASSERT_EQ(sent.size(), Frame::kBlockSize);
    for (const ModulatorFlagByte& f : flags)
        EXPECT_EQ(sent[f.at], 2) << f.box << " untouched";

    // The boxes are all expected to be checked at this point, so a single click clears each of
    // them.
    for (const ModulatorFlagByte& f : flags) {
        if (auto* box = boxOf(f))
            box->click();
    }
    frame.btnSet->click();
    sent = lastSet();
    ASSERT_EQ(sent.size(), Frame::kBlockSize);
    for (const ModulatorFlagByte& f : flags)
        EXPECT_EQ(sent[f.at], 0) << f.box << " cleared";
    // The device manager outlives this function, so the entry for this kind is taken out before
    // the next frame type runs.
    GetDevMange().Remove(dev.ip(), Frame::kTreeKind);
}

}  // namespace

// The same box sits at different offsets: chkInsertNIT is byte 23 for DVB-T, 22 for DTMB and 12
// for the SFN adapter and COFDM. That is why each frame brings its own list of flags.
TEST(ModulatorFlagBytes, ANonZeroByteChecksItsBoxAndGoesBackAsGivenWhileUntouched)
{
    const ModulatorFrameFlags frames[] = {
        {"DVB-T",
         {{12, "chkModu_On"}, {13, "chkSpec_Inv"}, {23, "chkInsertNIT"}, {27, "chkDpd_Enable"},
          {28, "chkDpd_NonLinear"}},
         ReadTwoSendBackThenClear<TfmDvb_t_euro>},
        {"DTMB", {{19, "chkSpec_Inv"}, {20, "chkModu_On"}, {22, "chkInsertNIT"}},
         ReadTwoSendBackThenClear<TfmDvb_t_china>},
        {"SFN adapter", {{12, "chkInsertNIT"}}, ReadTwoSendBackThenClear<TfmSFN_AdapterFrame>},
        {"COFDM",
         {{9, "chkSpec_Inv"}, {10, "chkModu_On"}, {12, "chkInsertNIT"}, {15, "chkDpd_Enable"},
          {16, "chkDpd_NonLinear"}},
         ReadTwoSendBackThenClear<TfmD51>},
        {"ATSC-T", {{7, "chkRF_Spec_Inv"}, {8, "chkRF_Modulation"}},
         ReadTwoSendBackThenClear<TfmAtsc_t_modulatorFrame>},
        {"ATSC-T with input monitor",
         {{4, "chkSpecInvert"}, {5, "chkOutputEnable"}, {6, "chkDPD_Enable"}, {21, "chkInsertTVCTEnable"},
          {22, "chkInsertRRTEnable"}},
         ReadTwoSendBackThenClear<TfmD94>},
    };
    for (const ModulatorFrameFlags& f : frames) {
        // The frames share the template's lines and some box names, so the trace is what tells
        // which frame a failure belongs to.
        SCOPED_TRACE(f.frame);
        f.run(f.flags);
    }
}
