// Reads whose bytes the remux pages send back to the unit take whole replies
// only; a reply that stops short is no reply.
#include "devices/ipqam/FirstGenerationCommands.h"
#include "devices/ipqam/RemuxCommands.h"

#include "support/FakeDevice.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace vek;
using namespace vek::test;

namespace {

// The card and the type code given here must match the header bytes of each case (0x4A second,
// card 1 fourth), or the fake device would not recognise the request.
RemuxTarget WholeReadTarget(const FakeDevice& dev, int typeCode)
{
    RemuxTarget t;
    t.ip = dev.ip();
    t.port = dev.port();
    t.typeCode = typeCode;
    t.card = 1;
    return t;
}

// One read together with the exact request it sends and the number of data bytes a whole reply
// carries.
struct WholeReadCase {
    const char* what;
    Bytes header;     // the request, echoed by the unit
    std::size_t size; // the bytes behind the echo
    // True when the read delivered something.
    std::function<bool(const RemuxTarget&)> read;
};

// The two parameter cases send the same request, 0x0B, and differ in the reading class and the
// block size it demands. Program index 0 in a call travels as 1, the last header byte.
std::vector<WholeReadCase> WholeReadCases()
{
    return {
        {"output program", {0x47, 0x4A, 0x14, 1, 1, 1}, kMuxRecordSize,
         [](const RemuxTarget& t) {
             MuxProgramRecord r;
             // A marker set beforehand, so a read that fails after writing part of the reply into
             // the record is caught.
             r.pmtPid = 0x777;
             const bool ok = RemuxCommands(t).ReadOutputProgram(1, 0, r);
             EXPECT_TRUE(ok || r.pmtPid == 0x777u) << "a failed read leaves the record";
             return ok;
         }},
        {"input program", {0x47, 0x4A, 0x17, 1, 2, 1}, kMuxRecordSize,
         [](const RemuxTarget& t) {
             MuxProgramRecord r;
             return RemuxCommands(t).ReadInputProgram(1, 2, 0, r);
         }},
        {"output parameters", {0x47, 0x4A, 0x0B, 1, 1}, kOutputParamsSize,
         [](const RemuxTarget& t) { return RemuxCommands(t).ReadOutputParams(1).has_value(); }},
        {"first-generation parameters", {0x47, 0x4A, 0x0B, 1, 1}, kFirstGenerationParamsSize,
         [](const RemuxTarget& t) { return FirstGenerationCommands(t).ReadParams(1).has_value(); }},
        {"first-generation PID mapping", {0x47, 0x4A, 0x23, 1, 1}, 1,
         [](const RemuxTarget& t) { return FirstGenerationCommands(t).ReadPidMapping(1).has_value(); }},
        {"slot bindings", {0x47, 0x4A, 0x09, 1, 1}, 3,
         [](const RemuxTarget& t) { return FirstGenerationCommands(t).ReadSlotBindings(1).has_value(); }},
    };
}

}  // namespace

TEST(RemuxWholeReads, AReplyThatStopsShortOfTheDataIsNoReply)
{
    for (const WholeReadCase& r : WholeReadCases()) {
        // Nothing, half, one byte short and whole: a size of 3 gives 0, 1, 2 and 3, while a size
        // of 1 gives 0 three times, then 1.
        for (std::size_t carried : {std::size_t{0}, r.size / 2, r.size - 1, r.size}) {
            SCOPED_TRACE(std::string(r.what) + ", carried " + std::to_string(carried));
            FakeDevice dev;
            // The echoed header is always complete; only the data behind it is cut.
            dev.onPrefix(r.header, FakeDevice::EchoHead(r.header.size(), Bytes(carried, 0x11)));
            EXPECT_EQ(r.read(WholeReadTarget(dev, 0x4A)), carried == r.size);
        }
    }
}
