// The decoders of single replies: the link's value readers and the unit
// replies decoded apart from their sockets. Rules: a refusal leaves the
// caller's output untouched; every value comes from the bytes the reply
// carried (a view into it, or zero where it stopped short), never from
// beyond it.
#include "FuzzSupport.h"
#include "core/CommonCommands.h"
#include "core/ConfigBlob.h"
#include "core/DeviceIdentity.h"
#include "core/DeviceLink.h"
#include "core/PsiDevice.h"
#include "core/Transfers.h"

#include <algorithm>
#include <vector>

using namespace vek;

namespace {

// Filler put into an output before each call, so a decoder that refuses and still writes shows up.
constexpr u8 kUntouched = 0xA5;

// Byte i of the reply, or 0 past its end.
int At(ReplyBytes reply, std::size_t i) { return i < reply.size() ? reply[i] : 0; }

// The size test comes first because std::equal reads as many reply bytes as the request has. An
// empty request counts as echoed by any reply, even an empty one.
bool Echoes(ReplyBytes reply, ReplyBytes request)
{
    return reply.size() >= request.size() && std::equal(request.begin(), request.end(), reply.begin());
}

// A view a decoder returns lies inside the reply, at the given offset.
bool ViewOf(ReplyBytes view, ReplyBytes reply, std::size_t offset, std::size_t length)
{
    // Comparing pointers, not contents, means a copy holding the same bytes fails the check.
    return view.data() == reply.data() + offset && view.size() == length && offset + length <= reply.size();
}

void LinkReaders(fuzz::FuzzInput& in)
{
    const auto request = in.take(in.u8() % 8);
    // Drawn independently of the reply's size, so pos may fall inside the request's bytes or past
    // the reply's end.
    const int outLen = in.u8() % 40;
    const int pos = in.u8() % 40;
    const auto reply = in.rest();
    const int len = static_cast<int>(request.size());

    std::vector<u8> out(static_cast<std::size_t>(outLen), kUntouched);
    // The echo alone decides acceptance; a short body is filled with zeros. With a 3-byte request,
    // a 5-byte reply and outLen 4, out becomes reply[3], reply[4], 0, 0.
    if (DecodeQueryReply(reply, request, out.data(), outLen)) {
        FUZZ_CHECK(Echoes(reply, request));
        for (std::size_t i = 0; i < out.size(); ++i)
            FUZZ_CHECK(out[i] == At(reply, request.size() + i));
    } else {
        FUZZ_CHECK(!Echoes(reply, request));
        FUZZ_CHECK(std::all_of(out.begin(), out.end(), [](u8 b) { return b == kUntouched; }));
    }

    // Unlike the query reader, this one needs the whole body: after a 3-byte request with outLen
    // 4, six bytes are refused and seven accepted.
    if (const auto data = DecodeDataReply(reply, request, outLen))
        FUZZ_CHECK(Echoes(reply, request) && ViewOf(*data, reply, request.size(), static_cast<std::size_t>(outLen)));
    else
        FUZZ_CHECK(!Echoes(reply, request) || reply.size() < request.size() + static_cast<std::size_t>(outLen));

    // The query reader may have filled out, so the filler is restored before the next untouched
    // check.
    std::fill(out.begin(), out.end(), kUntouched);
    // No echo is checked here, and the result counts the bytes after the request whatever pos and
    // outLen are. With len 2, pos 5, outLen 4 and 7 reply bytes it returns 5, and out holds
    // reply[5], reply[6], 0, 0.
    const int copied = DecodeCopyAtReply(reply, len, pos, outLen, out.data());
    if (reply.size() > request.size()) {
        FUZZ_CHECK(copied == static_cast<int>(reply.size()) - len);
        for (std::size_t i = 0; i < out.size(); ++i)
            FUZZ_CHECK(out[i] == At(reply, static_cast<std::size_t>(pos) + i));
    } else {
        FUZZ_CHECK(copied == 0);
        FUZZ_CHECK(std::all_of(out.begin(), out.end(), [](u8 b) { return b == kUntouched; }));
    }

    const std::size_t n = request.size();
    // High byte first, and one byte is enough: a lone 0x12 after the request gives 0x1200.
    const int word = DecodeWordReply(reply, len);
    FUZZ_CHECK(word == (reply.size() > n ? At(reply, n) << 8 | At(reply, n + 1) : 0));

    u8 dword[4] = {kUntouched, kUntouched, kUntouched, kUntouched};
    // All or nothing, but a refusal clears the four bytes instead of leaving them; the filler
    // proves that the zeros were written.
    const bool carried = DecodeDwordReply(reply, len, dword);
    FUZZ_CHECK(carried == (reply.size() >= n + 4));
    for (std::size_t i = 0; i < 4; ++i)
        FUZZ_CHECK(dword[i] == (carried ? reply[n + i] : 0));

    // The sense is inverted: a zero byte gives 1, while a nonzero or absent byte gives 0.
    FUZZ_CHECK(DecodeFlagReply(reply, len) == (reply.size() > n && reply[n] == 0 ? 1 : 0));

    // Low byte first, after skipping four bytes. The top byte is shifted as unsigned to stay clear
    // of int's sign bit: 01 00 00 80 gives 0x80000001, compared below as a negative int.
    const std::uint32_t value = reply.size() >= n + 8
        ? static_cast<std::uint32_t>(reply[n + 4] | reply[n + 5] << 8 | reply[n + 6] << 16) |
              static_cast<std::uint32_t>(reply[n + 7]) << 24
        : 0u;
    FUZZ_CHECK(DecodeIntReply(reply, len) == static_cast<int>(value));
}

void UnitReplies(fuzz::FuzzInput& in)
{
    const auto request = in.take(in.u8() % 8);
    const int len = in.u16() % 600;
    const auto reply = in.rest();

    // The block starts at offset 4 whatever the request's length, which here varies.
    if (const auto block = DecodeBlock194Reply(reply, request))
        FUZZ_CHECK(Echoes(reply, request) && ViewOf(*block, reply, 4, kBlock194Size));
    else
        FUZZ_CHECK(!Echoes(reply, request) || reply.size() < 4 + kBlock194Size);

    // The size must match exactly: for len 188 only a 197-byte reply is accepted, not a longer
    // one.
    const auto slice = DecodeTableSliceReply(reply, len);
    FUZZ_CHECK(slice.has_value() == (reply.size() == static_cast<std::size_t>(len) + 9));
    if (slice)
        FUZZ_CHECK(ViewOf(*slice, reply, 9, static_cast<std::size_t>(len)));

    // Starts nonzero so that success must be seen to reset it. An empty reply also yields 0, so
    // only the returned optional tells success from refusal.
    int refusal = 1;
    if (const auto section = DecodeSectionReply(reply, refusal)) {
        FUZZ_CHECK(refusal == 0 && reply[0] == 0x47);
        FUZZ_CHECK(std::equal(section->header.begin(), section->header.end(), reply.begin()));
        FUZZ_CHECK(ViewOf(section->section, reply, kSectionHeaderSize, reply.size() - kSectionHeaderSize));
    } else {
        FUZZ_CHECK(refusal == (reply.empty() ? 0 : reply[0] != 0x47 ? kSectionNotTs : kSectionMalformed));
    }

    // Two echoed bytes suffice, and fields past the end read as zero: a 7-byte reply gives
    // typeCode reply[6] and version 0.
    if (const auto id = DecodeIdentityReply(reply)) {
        FUZZ_CHECK(reply.size() >= 2 && reply[0] == 0x47 && reply[1] == 0x0F);
        FUZZ_CHECK(id->typeCode == (At(reply, 6) | At(reply, 7) << 8));
        FUZZ_CHECK(id->version == (At(reply, 8) | At(reply, 9) << 8));
        FUZZ_CHECK(id->stateA == At(reply, 26) && id->stateB == At(reply, 27));
    } else {
        FUZZ_CHECK(reply.size() < 2 || reply[0] != 0x47 || reply[1] != 0x0F);
    }

    // There is no refusal here: an empty reply gives zero in each field checked.
    const VersionInfo version = DecodeVersionReply(reply);
    FUZZ_CHECK(version.hardware == At(reply, 2) && version.software == At(reply, 3));
    FUZZ_CHECK(version.softwareRevision == At(reply, 4));
    FUZZ_CHECK(version.date == (static_cast<std::uint32_t>(At(reply, 5) | At(reply, 6) << 8 | At(reply, 7) << 16) |
                                static_cast<std::uint32_t>(At(reply, 8)) << 24));

    const StreamStatus status = DecodeStreamStatus(reply);
    FUZZ_CHECK(status.status == At(reply, 0));
    // Both rate bytes must be present, otherwise the rate is 0 and not a partial value. Bytes 01
    // 00 give 256 * 188 / 128 = 376.
    FUZZ_CHECK(status.bitrate == (reply.size() >= 3 ? (reply[1] << 8 | reply[2]) * 188 / 128 : 0));

    const auto upload = DecodeUploadReply(reply);
    FUZZ_CHECK(upload.has_value() == (reply.size() >= 6));
    if (upload)
        FUZZ_CHECK(upload->block == (reply[0] << 8 | reply[1]) &&
                   std::equal(upload->transfer.begin(), upload->transfer.end(), reply.begin() + 2));

    // The size is high byte first, so 00 00 01 00 means 256; a size equal to kMaxConfigBlobSize is
    // still accepted.
    if (const auto start = DecodeDownloadStart(reply)) {
        FUZZ_CHECK(reply.size() >= 9 && start->size <= kMaxConfigBlobSize);
        FUZZ_CHECK(std::equal(start->transfer.begin(), start->transfer.end(), reply.begin() + 1));
        FUZZ_CHECK(start->size == (static_cast<std::uint32_t>(reply[5]) << 24 |
                                   static_cast<std::uint32_t>(reply[6] << 16 | reply[7] << 8 | reply[8])));
    } else {
        // The length test must stay first, since it keeps the size bytes from being indexed in a
        // short reply.
        FUZZ_CHECK(reply.size() < 9 || (static_cast<std::uint32_t>(reply[5]) << 24 |
                                        static_cast<std::uint32_t>(reply[6] << 16 | reply[7] << 8 | reply[8])) >
                                           kMaxConfigBlobSize);
    }
}

}  // namespace

VEK_FUZZ_TARGET(data, size)
{
    fuzz::FuzzInput in(data, size);
    // Each half reads its own parameters from the input before the reply, so reordering those
    // reads changes what a saved input exercises.
    if (in.u8() & 1)
        UnitReplies(in);
    else
        LinkReaders(in);
    return 0;
}
