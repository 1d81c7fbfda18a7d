/*
 * Writes and reads lists of captioned records as marked text, alone or placed inside a larger
 * file. A record is its caption, a separator, its items each closed by CR LF, and another
 * separator; one end mark closes the list. The encoder refuses texts that contain a mark, since
 * nothing is escaped. Putting and taking add the position in the file on top of the same encoder
 * and decoder.
 */
#include "core/NitListRecords.h"

#include <algorithm>

namespace vek {

namespace {

// The marks are ordinary letters, so no text written may hold a lower-case d or r.
constexpr std::uint8_t kNitRecordSeparator = 'd';
constexpr std::uint8_t kNitRecordsEnd = 'r';

bool IsPlainNitListText(const std::string& text)
{
    return std::none_of(text.begin(), text.end(), [](char c) {
        return c == char(kNitRecordSeparator) || c == char(kNitRecordsEnd) || c == '\r' || c == '\n';
    });
}

}  // namespace

// Caption 1 with items 2 and 3 becomes 1d2, CR LF, 3, CR LF, dr: ten bytes. No rows give the end
// mark alone.
std::optional<std::vector<std::uint8_t>> EncodeNitListRecords(const std::vector<NitListRecord>& rows,
                                                              std::size_t capacity)
{
    std::vector<std::uint8_t> out;
    for (const NitListRecord& row : rows) {
        if (!IsPlainNitListText(row.caption) || !std::all_of(row.items.begin(), row.items.end(), IsPlainNitListText))
            return std::nullopt;
        out.insert(out.end(), row.caption.begin(), row.caption.end());
        out.push_back(kNitRecordSeparator);
        for (const std::string& item : row.items) {
            out.insert(out.end(), item.begin(), item.end());
            out.push_back('\r');
            out.push_back('\n');
        }
        out.push_back(kNitRecordSeparator);
        // The extra byte is kept for the end mark. Testing after each row stops a long list early.
        if (out.size() + 1 > capacity)
            return std::nullopt;
    }
    out.push_back(kNitRecordsEnd);
    // Still needed for an empty list, which never enters the loop: with capacity 0 even the end
    // mark does not fit.
    if (out.size() > capacity)
        return std::nullopt;
    return out;
}

std::optional<std::vector<NitListRecord>> DecodeNitListRecords(std::span<const std::uint8_t> bytes)
{
    std::vector<NitListRecord> rows;
    std::size_t at = 0;
    // Searches from the current position, which it sees by reference, but returns an index counted
    // from the start of bytes.
    const auto until = [&](std::uint8_t stop) -> std::optional<std::size_t> {
        const auto found = std::find(bytes.begin() + std::ptrdiff_t(at), bytes.end(), stop);
        if (found == bytes.end())
            return std::nullopt;
        return std::size_t(found - bytes.begin());
    };
    // The end mark counts only where a caption would begin. What follows it is ignored, so a
    // zero-filled rest of the area does no harm.
    while (at < bytes.size() && bytes[at] != kNitRecordsEnd) {
        const auto captionEnd = until(kNitRecordSeparator);
        if (!captionEnd)
            return std::nullopt;
        NitListRecord row;
        row.caption.assign(bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(*captionEnd));
        at = *captionEnd + 1;
        const auto itemsEnd = until(kNitRecordSeparator);
        if (!itemsEnd)
            return std::nullopt;
        // Lines each closed by CR LF, nothing after the last one.
        while (at < *itemsEnd) {
            // The search runs to the end of bytes, so a CR found beyond this record's closing
            // separator has to be refused. The LF must lie before that separator too.
            const auto lineEnd = until('\r');
            if (!lineEnd || *lineEnd + 1 >= *itemsEnd || bytes[*lineEnd + 1] != '\n')
                return std::nullopt;
            row.items.emplace_back(bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(*lineEnd));
            at = *lineEnd + 2;
        }
        at = *itemsEnd + 1;
        // The caption cannot hold a separator here, but an end mark or line break in it shows that
        // the records are out of step.
        if (!IsPlainNitListText(row.caption))
            return std::nullopt;
        rows.push_back(std::move(row));
    }
    if (at >= bytes.size())
        return std::nullopt;  // no end mark
    return rows;
}

bool PutNitListRecords(const std::vector<NitListRecord>& rows, std::span<std::uint8_t> file, std::size_t recordsAt,
                       std::size_t capacity)
{
    // Position 0 is refused because the length byte goes just before the records. Comparing with
    // what is left behind recordsAt avoids a sum that could wrap.
    if (recordsAt == 0 || recordsAt > file.size() || capacity > file.size() - recordsAt)
        return false;
    // Encoded before the file is touched, so a refusal leaves it unchanged.
    const auto records = EncodeNitListRecords(rows, capacity);
    if (!records)
        return false;
    const std::size_t content = records->size() - 1;
    // Counts the end mark and keeps only the low byte of the length. TakeNitListRecords does not
    // read it; it relies on the end mark.
    file[recordsAt - 1] = static_cast<std::uint8_t>(content + 1);
    std::copy(records->begin(), records->end(), file.begin() + std::ptrdiff_t(recordsAt));
    return true;
}

std::optional<std::vector<NitListRecord>> TakeNitListRecords(std::span<const std::uint8_t> file, std::size_t recordsAt,
                                                             std::size_t capacity, std::size_t items)
{
    if (recordsAt > file.size())
        return std::nullopt;
    // A capacity reaching past the file is cut to the file's end here, while PutNitListRecords
    // refuses it.
    auto rows = DecodeNitListRecords(file.subspan(recordsAt, std::min(capacity, file.size() - recordsAt)));
    // One row with a different number of items rejects the whole list.
    if (!rows || std::any_of(rows->begin(), rows->end(), [items](const NitListRecord& r) { return r.items.size() != items; }))
        return std::nullopt;
    return rows;
}

std::optional<std::vector<std::uint8_t>> EncodeNitListFile(const std::vector<NitListRecord>& rows)
{
    std::vector<std::uint8_t> file(kNitListFileSize, 0);
    // The added byte is room for the end mark, so the records themselves may fill
    // kNitListFileCapacity. DecodeNitListFile has to use the same sum.
    if (!PutNitListRecords(rows, file, kNitListFileRecordsAt, kNitListFileCapacity + 1))
        return std::nullopt;
    return file;
}

std::optional<std::vector<NitListRecord>> DecodeNitListFile(std::span<const std::uint8_t> file, std::size_t items)
{
    if (file.size() != kNitListFileSize)
        return std::nullopt;
    return TakeNitListRecords(file, kNitListFileRecordsAt, kNitListFileCapacity + 1, items);
}

}  // namespace vek
