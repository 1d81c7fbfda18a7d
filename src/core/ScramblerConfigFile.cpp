/*
 * Writes and reads the scrambler's configuration file, a magic word followed by length-prefixed
 * datagrams. Parsing gives either all the records or nullopt, never a partial list.
 */
#include "core/ScramblerConfigFile.h"

namespace vek {

namespace {

void PutScramblerFileWord(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    std::uint8_t word[4];
    StoreUInt(word, value, 4, ByteOrder::LittleEndian);
    out.insert(out.end(), word, word + 4);
}

}  // namespace

// Record sizes are not checked here: an empty record or one above kScramblerFileRecordLimit makes
// a file that ParseScramblerFile refuses. One 3-byte record gives 4 + 4 + 3 = 11 bytes.
std::vector<std::uint8_t> BuildScramblerFile(std::span<const ScramblerFileRecord> records)
{
    std::vector<std::uint8_t> out;
    PutScramblerFileWord(out, kScramblerFileMagic);
    for (const ScramblerFileRecord& record : records) {
        PutScramblerFileWord(out, static_cast<std::uint32_t>(record.size()));
        out.insert(out.end(), record.begin(), record.end());
    }
    return out;
}

std::optional<std::vector<ScramblerFileRecord>> ParseScramblerFile(ReplyBytes file)
{
    ByteReader in(file);
    if (in.u32le() != kScramblerFileMagic || !in.ok())
        return std::nullopt;
    std::vector<ScramblerFileRecord> records;
    while (in.remaining() > 0) {
        const std::uint32_t length = in.u32le();
        // One to three stray bytes at the end fail here, as an incomplete length word.
        if (!in.ok() || length == 0 || length > kScramblerFileRecordLimit)
            return std::nullopt;
        const std::span<const std::uint8_t> bytes = in.view(length);
        if (!in.ok())
            return std::nullopt;
        records.emplace_back(bytes.begin(), bytes.end());
    }
    return records;
}

ScramblerFileRecord ScramblerWriteOf(ReplyBytes reply, std::uint8_t writeCommand)
{
    ScramblerFileRecord record(reply.begin(), reply.end());
    // A shorter reply has no command byte and is copied unchanged.
    if (record.size() > 2)
        record[2] = writeCommand;
    return record;
}

}  // namespace vek
