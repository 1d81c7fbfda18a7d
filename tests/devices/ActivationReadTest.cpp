// The pages that read their unit when they are shown: they read it when the
// monitor lists it online, whether or not their own poll has seen it yet,
// and a unit that comes online while its page is shown is read then.
#include "core/UndoRedo.h"
#include "devices/modulator/TfmD94.h"
#include "devices/mux/FourOutMuxTimeout.h"
#include "devices/mux/MuxRegistrations.h"
#include "devices/mux/TfmD67.h"
#include "devices/mux/TfmD69.h"
#include "devices/mux/TfmD79.h"
#include "devices/mux/TfmD93.h"
#include "frames/TDevMange.h"
#include "support/HeadEndEmulator.h"
#include "support/SelectionDouble.h"
#include "support/TestWaits.h"
#include "support/emulator/GatewayMuxUnit.h"
#include "support/emulator/IpDecoderUnits.h"
#include "support/emulator/IpMux79Unit.h"
#include "support/emulator/Mul12In2OutUnit.h"
#include "support/emulator/TerrestrialModulatorUnits.h"
#include "support/emulator/TunerMuxUnit.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vek::test {
// Named, so the unity build keeps these apart from other tests' helpers.
namespace activation_read {

struct ReadingPage {
    const char* name;
    int kind;
    std::function<TfmDev*()> create;
    std::function<UnitProfile()> unit;
};

const ReadingPage kPages[] = {
    {"twelve-input multiplexer", 0x60, [] { return CreateMul12In2OutFrame(nullptr); }, [] { return Mul12In2OutUnit(); }},
    {"IP multiplexer", 0x79, [] { return new TfmD79(nullptr); }, [] { return IpMux79Unit(); }},
    {"tuner multiplexer", 0x93, [] { return CreateD93Frame(nullptr); }, [] { return TunerMuxUnit(); }},
    {"ATSC-T modulator", 0x94, [] { return CreateD94Frame(nullptr); }, [] { return TerrestrialModulatorUnits::D94(); }},
    {"IP decoder", 0x59, [] { return CreateIpDecoderFrame(nullptr); }, [] { return IpDecoderUnit(); }},
    {"IP gateway receiver", 0x67, [] { return new TfmD67(nullptr); }, [] { return GatewayRxUnit(); }},
    {"IP gateway multiplexer", 0x69, [] { return CreateD69Frame(nullptr); }, [] { return GatewayMuxUnit(); }},
};

// How the unit is online or not around the page's showing.
enum class Way {
    OnlineWhenShown,       // listed by the monitor, not yet seen by the page's poll
    OnlineAfterAnother,    // the same, shown after a unit that was online
    ComesOnlineWhileShown, // listed only after the page showed; the monitor wakes the page
    StaysOffline,          // never listed; woken all the same
};

struct Case {
    const char* what;
    Way way;
    bool read;
};

const Case kCases[] = {
    {"listed online when shown", Way::OnlineWhenShown, true},
    {"listed online, shown after another online unit", Way::OnlineAfterAnother, true},
    {"coming online while shown", Way::ComesOnlineWhileShown, true},
    {"never online", Way::StaysOffline, false},
};

class ActivationRead : public ::testing::Test {
protected:
    ActivationRead() { SetFourOutMuxTimeout(kAnsweredWaitMs); }
    ~ActivationRead() override
    {
        SetFourOutMuxTimeout(savedTimeout_);
        ProcessUndoRedo().Clear();
    }

    int savedTimeout_ = FourOutMuxTimeout();
    SelectionDouble selection_;
};

TEST_F(ActivationRead, APageReadsItsUnitWhenTheMonitorListsItOnline)
{
    for (const ReadingPage& page : kPages)
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(page.name) + ", " + c.what);
            ProcessUndoRedo().Clear();
            std::unique_ptr<TfmDev> frame(page.create());
            frame->LoadCaptions();
            HeadEndUnit unit(page.unit());
            HeadEndUnit other(page.unit());
            if (c.way == Way::OnlineAfterAnother) {
                GetDevMange().Add(other.ip(), page.kind);
                selection_.selectUnit(std::uint8_t(page.kind), other.ip(), other.port());
                frame->SetAddress(other.ip(), other.port());
                frame->SetOnline(true);
                frame->SetActive(true);
                frame->SetActive(false);
                GetDevMange().Remove(other.ip(), page.kind);
            }
            const bool listedFirst = c.way == Way::OnlineWhenShown || c.way == Way::OnlineAfterAnother;
            if (listedFirst)
                GetDevMange().Add(unit.ip(), page.kind);
            selection_.selectUnit(std::uint8_t(page.kind), unit.ip(), unit.port());
            frame->SetAddress(unit.ip(), unit.port());
            frame->SetActive(true);
            if (c.way == Way::ComesOnlineWhileShown) {
                EXPECT_EQ(unit.device().receivedCount(), 0u) << "read while offline";
                GetDevMange().Add(unit.ip(), page.kind);
            }
            frame->SetActive(true);  // the monitor's wake of the page shown
            unit.device().waitUntilTaken(std::chrono::milliseconds(2000));
            EXPECT_EQ(unit.device().receivedCount() > 0, c.read);
            if (page.kind == 0x79) {
                EXPECT_EQ(ProcessUndoRedo().Paths().size(), c.read ? 1u : 0u)
                    << "a snapshot on the showing, so the first change can be undone";
            }
            frame->SetActive(false);
            GetDevMange().Remove(unit.ip(), page.kind);
        }
}

}  // namespace activation_read
}  // namespace vek::test
