#pragma once
// A four-channel SPTS encoder frame on its own, told the address of an
// emulated unit that the main tree has selected, with its captions loaded
// and waits that a loaded machine cannot outrun.
#include "core/ByteCursor.h"
#include "frames/TDevMange.h"
#include "support/SelectionDouble.h"
#include "support/TestWaits.h"
#include "support/emulator/EncoderUnits.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vek::test {

template <class Frame>
class SptsEncoderTest : public ::testing::Test {
protected:
    explicit SptsEncoderTest(UnitProfile profile) : original(profile), unit(std::move(profile))
    {
        selection.selectUnit(static_cast<std::uint8_t>(Frame::kType), unit.ip(), unit.port());
        frame.SetAddress(unit.ip(), unit.port());
        frame.LoadCaptions();
        // The emulated unit answers everything, at once or with a bare echo.
        frame.Side().timeoutMs = kAnsweredWaitMs;
        frame.monitorTimeoutMs = kAnsweredWaitMs;
        frame.Block().Exchange().getTimeoutMs = kAnsweredWaitMs;
        frame.Block().Exchange().setTimeoutMs = kAnsweredWaitMs;
    }
    ~SptsEncoderTest() override { GetDevMange().Remove(unit.ip(), Frame::kType); }

    Bytes blockRequest() const { return B({0x47, Frame::kType, 0x01}); }
    Bytes storedBlock() const { return unit.BlockOf(blockRequest()); }
    // The unit answers Get with this block from now on.
    void unitHolds(const Bytes& block)
    {
        Bytes reply = blockRequest();
        reply.insert(reply.end(), block.begin(), block.end());
        unit.AnswerAlso(blockRequest(), reply);
    }
    // The unit answers this request with its echo alone, carrying no value.
    void emptyReplyTo(const Bytes& request) { unit.AnswerAlso(request, request); }

    // The requests the unit received since the last clear, whole.
    std::vector<Bytes> requests()
    {
        std::vector<Bytes> out;
        for (const auto& r : unit.device().received())
            out.push_back(r.bytes);
        return out;
    }
    // Those that begin with the command bytes 47 T cmd.
    std::vector<Bytes> requestsOf(std::uint8_t cmd)
    {
        std::vector<Bytes> out;
        for (const Bytes& r : requests())
            if (r.size() >= 3 && r[0] == 0x47 && r[1] == Frame::kType && r[2] == cmd)
                out.push_back(r);
        return out;
    }
    // The 3-byte commands (and channel byte for 4-byte headers) in order.
    std::vector<int> commandsSent()
    {
        std::vector<int> out;
        for (const Bytes& r : requests())
            if (r.size() >= 3)
                out.push_back(r[1] == Frame::kType ? r[2] : 0x100 + r[1]);
        return out;
    }
    void clearRequests() { unit.device().clearReceived(); }

    UnitProfile original;
    HeadEndUnit unit;
    SelectionDouble selection;
    Frame frame{nullptr};
};

inline Bytes Slice(const Bytes& bytes, std::size_t from, std::size_t n)
{
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                 bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), from + n)));
}

inline Bytes Join(const Bytes& a, const Bytes& b)
{
    Bytes out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

inline Bytes Le32(std::initializer_list<std::int32_t> values)
{
    ByteBuilder b;
    for (std::int32_t v : values)
        b.u32le(static_cast<std::uint32_t>(v));
    return b.take();
}

}  // namespace vek::test
