/*
 * Each test gets a fresh emulated scrambler and a frame pointed at it, and can look at both ends
 * of the wire. The test drives the frame's widgets, then asks the unit which datagrams arrived or
 * what block it now stores. The state object is shared between the test and the unit's responders,
 * so a change made there shows in the next answer, and access to it takes its mutex.
 */
#pragma once
// The stand-alone scrambler frame on its own, told the address of an
// emulated unit that the main tree has selected, with its captions loaded
// and waits that a loaded machine cannot outrun.
#include "devices/scrambler/D70ChannelPage.h"
#include "devices/scrambler/TfmD70.h"

#include "frames/TDevMange.h"
#include "support/HeadEndEmulator.h"
#include "support/SelectionDouble.h"
#include "support/TestWaits.h"
#include "support/emulator/ScramblerUnits.h"
#include "support/qt/RunUntilClosed.h"

#include <QDialog>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

namespace vek::test {

// Reads width bytes, lowest first: 0x34, 0x12 with width 2 gives 0x1234. A width above 4 does not
// fit the result, and at() throws when the buffer is too short.
inline std::uint32_t LeAt(const Bytes& b, std::size_t at, std::size_t width)
{
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < width; ++i)
        v |= static_cast<std::uint32_t>(b.at(at + i)) << (8 * i);
    return v;
}

// The unit answers the block read without one of its fragments.
inline UnitProfile LosingFragment(std::shared_ptr<ScramblerState> state, std::size_t lost)
{
    UnitProfile p = ScramblerUnit(std::move(state));
    UnitResponder whole = p.responders.at(0);
    // Placed first so that it sees the block read before the normal responder does. The lambda
    // keeps its own copy of that responder, so calling it does not come back here.
    p.responders.insert(p.responders.begin(),
                        [whole, lost](const Bytes& request) -> std::optional<std::vector<FakeDevice::Reply>> {
                            if (request != B({0x47, 0x70, 0x03}))
                                return std::nullopt;
                            std::vector<FakeDevice::Reply> fragments = *whole(request);
                            // The index counts from 0: lost = 1 drops the second fragment.
                            fragments.erase(fragments.begin() + static_cast<std::ptrdiff_t>(lost));
                            return fragments;
                        });
    return p;
}

class D70Test : public ::testing::Test {
protected:
    // The same pointer goes to the fixture and to the profile, so both work on one state.
    explicit D70Test(std::shared_ptr<ScramblerState> s = ScramblerState::Plausible())
        : D70Test(s, ScramblerUnit(s))
    {
    }
    D70Test(std::shared_ptr<ScramblerState> s, UnitProfile profile) : state(std::move(s)), unit(std::move(profile))
    {
        selection.selectUnit(TfmD70::kType, unit.ip(), unit.port());
        frame.SetAddress(unit.ip(), unit.port());
        frame.LoadCaptions();
        frame.Block().Exchange().getTimeoutMs = kAnsweredWaitMs;
        frame.Side().timeoutMs = kAnsweredWaitMs;
        frame.tableTimeoutMs = kAnsweredWaitMs;
        frame.statusTimeoutMs = kAnsweredWaitMs;
        frame.listTimeoutMs = kAnsweredWaitMs;
    }
    // The device list is global and would carry a unit added by one test into the next.
    ~D70Test() override { GetDevMange().Remove(unit.ip(), TfmD70::kType); }

    D70ChannelPage* ch(int n) { return frame.Channel(n); }
    std::vector<Bytes> requests()
    {
        std::vector<Bytes> out;
        for (const auto& r : unit.device().received())
            out.push_back(r.bytes);
        return out;
    }
    std::vector<Bytes> requestsOf(std::uint8_t cmd)
    {
        std::vector<Bytes> out;
        for (const Bytes& r : requests())
            if (r.size() >= 3 && r[2] == cmd)
                out.push_back(r);
        return out;
    }
    Bytes storedBlock()
    {
        const std::lock_guard lock(state->mutex);
        return state->block;
    }
    void clearRequests() { unit.device().clearReceived(); }

    // Members are destroyed in reverse order, so the frame goes before the unit and the selection
    // it was set up with.
    std::shared_ptr<ScramblerState> state;
    HeadEndUnit unit;
    SelectionDouble selection;
    TfmD70 frame{nullptr};
};

}  // namespace vek::test
