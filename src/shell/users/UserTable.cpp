/*
 * Converts the user table between its fields, a fixed block of bytes and a file image with
 * text-mode newlines. Reading undoes the newline translation, checks the size, decodes the block
 * and then checks the field ranges; a failure on the way gives an empty table. Writing encodes and
 * translates without checks. decode() and encode() must go through the fields in the same order,
 * or existing files would be misread.
 */
#include "shell/users/UserTable.h"

#include "core/ByteCursor.h"

#include <algorithm>

namespace vek {

const char* LevelText(UserLevel level) { return level == UserLevel::Admin ? "Admin" : "Operator"; }

std::string UserTextEntry::text() const
{
    // A length byte from a file can be up to 255; the minimum keeps the read inside the 20
    // characters.
    const std::size_t n = std::min<std::size_t>(length, kChars);
    return std::string(reinterpret_cast<const char*>(chars.data()), n);
}

void UserTextEntry::assign(const std::string& text)
{
    const std::size_t n = std::min(text.size(), kChars);
    std::copy_n(reinterpret_cast<const std::uint8_t*>(text.data()), n, chars.begin());
    length = static_cast<std::uint8_t>(n);
}

namespace {

void ReadEntries(ByteReader& in, std::array<UserTextEntry, UserTable::kMaxUsers>& entries)
{
    for (auto& e : entries) {
        in.bytes(e.chars.data(), e.chars.size());
        e.length = in.u8();
    }
}

void WriteEntries(ByteWriter& out, const std::array<UserTextEntry, UserTable::kMaxUsers>& entries)
{
    for (const auto& e : entries) {
        out.bytes(e.chars.data(), e.chars.size());
        out.u8(e.length);
    }
}

}  // namespace

// Checks no ranges, which is left to isDamaged(). The size is 100 entries of 21 bytes, 50 levels
// and 3 single bytes: 2100 + 50 + 3 = 2153.
UserTable UserTable::decode(std::span<const std::uint8_t> bytes)
{
    // Pad a short image with zeros so that every field reads as one piece.
    std::array<std::uint8_t, kSize> image{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), kSize), image.begin());
    ByteReader in(image);
    UserTable t;
    ReadEntries(in, t.names);
    ReadEntries(in, t.passwords);
    in.bytes(t.levels.data(), t.levels.size());
    t.autoSignIn = in.u8();
    t.count = in.u8();
    t.currentIndex = in.u8();
    return t;
}

std::array<std::uint8_t, UserTable::kSize> UserTable::encode() const
{
    std::array<std::uint8_t, kSize> image{};
    ByteWriter out(image);
    WriteEntries(out, names);
    WriteEntries(out, passwords);
    out.bytes(levels.data(), levels.size());
    out.u8(autoSignIn);
    out.u8(count);
    out.u8(currentIndex);
    return image;
}

bool UserTable::isDamaged() const
{
    // Must come first: the loop below indexes the arrays up to count.
    if (count > kMaxUsers)
        return true;
    // An empty table passes with any current index, as there is no user to point to.
    if (count > 0 && currentIndex >= count)
        return true;
    // Entries past count are not looked at, so leftovers there do not condemn the file.
    for (std::size_t i = 0; i < count; ++i)
        if (names[i].length > UserTextEntry::kChars || passwords[i].length > UserTextEntry::kChars)
            return true;
    return false;
}

void UserTable::setDefaultUser()
{
    names[0].assign(kDefaultName);
    passwords[0].assign(kDefaultPassword);
    levels[0] = static_cast<std::uint8_t>(UserLevel::Admin);
    count = 1;
    currentIndex = 0;
}

std::vector<std::uint8_t> ToTextModeFile(std::span<const std::uint8_t> block)
{
    std::vector<std::uint8_t> file;
    file.reserve(block.size() + 16);
    for (std::uint8_t b : block) {
        // A 0x0D of the block is not marked, yet 0x0D 0x0A survives: it is written as 0x0D 0x0D
        // 0x0A, and the reader joins only the last two.
        if (b == 0x0A)
            file.push_back(0x0D);
        file.push_back(b);
    }
    return file;
}

std::vector<std::uint8_t> FromTextModeFile(std::span<const std::uint8_t> file, std::size_t limit,
                                           std::size_t* consumed)
{
    std::vector<std::uint8_t> block;
    block.reserve(std::min(limit, file.size()));
    std::size_t i = 0;
    for (; i < file.size() && block.size() < limit; ++i) {
        // A 0x0D before another byte, or as the last byte, is kept as data.
        if (file[i] == 0x0D && i + 1 < file.size() && file[i + 1] == 0x0A)
            ++i;
        block.push_back(file[i]);
    }
    // For 0x41 0x0D 0x0A and a limit of 2 the block is 0x41 0x0A and consumed is 3, so consumed
    // can exceed the block's size.
    if (consumed)
        *consumed = i;
    return block;
}

std::optional<UserTable> WholeUserTable(std::span<const std::uint8_t> file)
{
    std::size_t consumed = 0;
    const std::vector<std::uint8_t> block = FromTextModeFile(file, UserTable::kSize, &consumed);
    // The first test catches a file that is too short, the second one with bytes left over after a
    // full block.
    if (block.size() != UserTable::kSize || consumed != file.size())
        return std::nullopt;
    const UserTable t = UserTable::decode(block);
    if (t.isDamaged())
        return std::nullopt;
    return t;
}

UserTable UserTableFromFile(std::span<const std::uint8_t> file)
{
    // A table not read whole reads like a missing file: no user, no auto sign-in.
    return WholeUserTable(file).value_or(UserTable{});
}

std::vector<std::uint8_t> UserTableToFile(const UserTable& table)
{
    // The encoded array is a temporary that lives until the call returns, so the span over it
    // stays valid.
    return ToTextModeFile(table.encode());
}

}  // namespace vek
