// The configuration blob's transfer states, fed with a unit's replies.
// Upload rules: every block the state hands out lies inside the blob; a reply
// naming a block beyond the one after the blob ends the transfer; the upload
// completes only once every block went out and the unit asked past the last
// one or said nothing more. Download rules: the blob completes only at the
// end marker, with exactly the announced size, made of the data the replies
// carried in order, and no data reply comes once every byte arrived.
#include "FuzzSupport.h"
#include "core/ConfigBlob.h"

#include <algorithm>
#include <set>
#include <vector>

using namespace vek;

namespace {

// Replies are short: a block number and a transfer number, rarely more.
ReplyBytes NextReply(fuzz::FuzzInput& in) { return in.take(in.u8() % 12); }

void Upload(fuzz::FuzzInput& in)
{
    const std::uint32_t size = in.u16() % (12 * kConfigBlockSize + 1);
    const std::uint32_t blocks = (size + kConfigBlockSize - 1) / kConfigBlockSize;
    ConfigUpload upload(size);
    using Step = ConfigUpload::Step;

    auto outsideTheBlob = [&](ReplyBytes reply) {
        return reply.size() >= 6 && static_cast<std::uint32_t>(reply[0] << 8 | reply[1]) >= std::max(blocks, 1u);
    };
    ReplyBytes reply = NextReply(in);
    Step step = upload.Start(reply);
    if (outsideTheBlob(reply))
        FUZZ_CHECK(step == Step::Refused);
    if (blocks == 0)
        FUZZ_CHECK(step != Step::NeedMore);

    std::set<std::uint32_t> sent;
    while (step == Step::NeedMore) {
        FUZZ_CHECK(upload.Block() < blocks);
        FUZZ_CHECK(upload.Length() > 0 && upload.Offset() + upload.Length() <= size);
        sent.insert(upload.Block());
        const std::uint32_t block = upload.Block();
        upload.Sent();
        reply = NextReply(in);
        step = upload.Offer(reply);
        const bool pastTheLast = reply.size() >= 6 && static_cast<std::uint32_t>(reply[0] << 8 | reply[1]) == blocks;
        if (step == Step::Complete)
            FUZZ_CHECK(sent.size() == blocks && block + 1 == blocks && (reply.empty() || pastTheLast));
        if (reply.size() >= 6 && static_cast<std::uint32_t>(reply[0] << 8 | reply[1]) > blocks)
            FUZZ_CHECK(step == Step::Refused);
    }
    if (step == Step::Complete)
        FUZZ_CHECK(sent.size() == blocks);
}

void Download(fuzz::FuzzInput& in)
{
    const auto start = DecodeDownloadStart(NextReply(in));
    // Large blobs only slow the search down; their bounds are the same.
    if (!start || start->size > 4 * kConfigBlockSize)
        return;
    ConfigDownload download(*start);
    using Step = ConfigDownload::Step;
    std::vector<u8> carried;
    while (download.Requested()) {
        const auto reply = in.take(in.u8());
        const Step step = download.Offer(reply);
        if (step == Step::Refused)
            return;
        FUZZ_CHECK(!reply.empty());
        if (step == Step::Complete) {
            FUZZ_CHECK(reply[0] == 2);
            FUZZ_CHECK(carried.size() == start->size);
            FUZZ_CHECK(download.TakeBlob() == carried);
            return;
        }
        FUZZ_CHECK(reply.size() >= 5 && std::equal(reply.begin() + 1, reply.begin() + 5, start->transfer.begin()));
        const auto block = reply.subspan(5);
        // Data comes only while bytes are missing.
        FUZZ_CHECK(carried.size() < start->size);
        const auto take = std::min<std::size_t>(start->size - carried.size(), block.size());
        carried.insert(carried.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(take));
    }
}

}  // namespace

VEK_FUZZ_TARGET(data, size)
{
    fuzz::FuzzInput in(data, size);
    if (in.u8() & 1)
        Download(in);
    else
        Upload(in);
    return 0;
}
