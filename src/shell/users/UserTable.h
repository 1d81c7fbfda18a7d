#pragma once
// The user table: 50 users with name, password and level, the auto sign-in
// flag, the user count and the index of the user chosen at the last sign-in.
// The block is kept in "Info1.bin" with text-mode newline translation, so the
// file stays byte-compatible with the stream older installations wrote.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vek {

enum class UserLevel : std::uint8_t { Operator = 0, Admin = 1 };

// A level byte of the table: 1 is Admin, every other value reads as Operator.
inline UserLevel LevelOfByte(std::uint8_t b) { return b == 1 ? UserLevel::Admin : UserLevel::Operator; }
// "Admin" or "Operator".
const char* LevelText(UserLevel level);

// One name or password entry: up to 20 8-bit characters and their length.
struct UserTextEntry {
    static constexpr std::size_t kChars = 20;
    std::array<std::uint8_t, kChars> chars{};
    std::uint8_t length = 0;

    // The entry's text: length characters (never more than the entry holds).
    std::string text() const;
    // Stores text cut to the entry; characters past the new length stay as
    // they are, as the table has always kept them.
    void assign(const std::string& text);
};

struct UserTable {
    static constexpr std::size_t kSize = 2153;
    static constexpr std::size_t kMaxUsers = 50;
    static constexpr const char* kFileName = "Info1.bin";
    static constexpr const char* kDefaultName = "admin";
    static constexpr const char* kDefaultPassword = "qbold";

    std::array<UserTextEntry, kMaxUsers> names{};
    std::array<UserTextEntry, kMaxUsers> passwords{};
    std::array<std::uint8_t, kMaxUsers> levels{};
    std::uint8_t autoSignIn = 0;  // 1 = on, every other value off
    std::uint8_t count = 0;
    std::uint8_t currentIndex = 0;

    // Exact image of the block; a short input leaves the remaining fields zero.
    static UserTable decode(std::span<const std::uint8_t> bytes);
    std::array<std::uint8_t, kSize> encode() const;

    // A count above 50, a current index outside the users or a name or
    // password length above 20 can only come from a damaged file.
    bool isDamaged() const;
    // Makes "admin" / "qbold" the single user, Admin, and the current one.
    void setDefaultUser();

    bool autoSignInOn() const { return autoSignIn == 1; }
    UserLevel level(std::size_t i) const { return LevelOfByte(levels.at(i)); }
};

// The text-mode stream's newline translation: every 0x0A becomes 0x0D 0x0A.
std::vector<std::uint8_t> ToTextModeFile(std::span<const std::uint8_t> block);
// The inverse: each 0x0D 0x0A reads as 0x0A, every other byte as it stands,
// until limit bytes are filled or the input ends. consumed (when given) gets
// the number of file bytes read.
std::vector<std::uint8_t> FromTextModeFile(std::span<const std::uint8_t> file, std::size_t limit,
                                           std::size_t* consumed = nullptr);

// The table a file image holds whole: exactly one block, no byte missing or
// left over, and no field out of its range. nullopt otherwise.
std::optional<UserTable> WholeUserTable(std::span<const std::uint8_t> file);
// The table as read from a file image (missing or not whole: all zero, no user).
UserTable UserTableFromFile(std::span<const std::uint8_t> file);
std::vector<std::uint8_t> UserTableToFile(const UserTable& table);

}  // namespace vek
