#pragma once
// The "Card" grid of the decoders and transcoders: a row per program of the
// input with its name, and three radio columns that assign it to no card,
// card A or card B. The unit keeps the assignment as 2-bit codes, four to a
// byte, the first program in bits 7-6: 0 none, 1 card A, 2 card B; code 3
// shows no choice and goes back as the unit gave it. Only the first 128
// programs have a code.
//
//   grid->ShowPrograms(names);          // rows, names, the choices cleared
//   grid->ShowCodes(block.subspan(56, 32));
//   grid->BuildCodes(copy.subspan(56, 32));
//
// A click on a card column selects it; the wheel only scrolls (it moves no
// current cell, so no click has to be swallowed after it).
#include <QTableWidget>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vek {

// The codes with program's code (program 0: bits 7-6 of codes[0]) set to
// card, the others as they were.
void PutCardCode(std::span<std::uint8_t> codes, std::size_t program, int card);

class ProgramCardGrid : public QTableWidget {
    Q_OBJECT
public:
    static constexpr std::size_t kRows = 256;
    static constexpr std::size_t kCodedPrograms = 128;
    static constexpr int kFirstCardColumn = 3;

    explicit ProgramCardGrid(QWidget* parent = nullptr);

    // One row per name (at most kRows), each program without a choice; the
    // rows past the list look as before any list.
    void ShowPrograms(const std::vector<std::string>& names);
    std::size_t ProgramCount() const { return programs_; }
    // The choices of the listed programs from their codes.
    void ShowCodes(std::span<const std::uint8_t> codes);
    // The codes of the listed programs with a choice written over the codes
    // given; every other code stays as given.
    void BuildCodes(std::span<std::uint8_t> codes) const;

    // 0 no card, 1 card A, 2 card B; nullopt when none is chosen.
    std::optional<int> CardOf(std::size_t program) const;
    // The click on a cell: row = program (from 0), columns 3 to 5 choose.
    void CellClick(int row, int column);

private:
    void ShowRow(std::size_t program);

    std::array<std::optional<int>, kRows> cards_{};
    std::size_t programs_ = 0;
};

}  // namespace vek
