#pragma once
// The per-program rows of the scrambler pages: for each CA channel the AC
// choice list, the ECM PID box and the ECM ID box of the selected program.
// The pages connect the boxes to their own block.
//
//   rows_ = AddScramblerProgramRows(Panel1, grid, 1);   // titles on row 1, CH1..CH4 below
//   ColourScramblerProgramRows(rows_, pgc->currentIndex());
#include <array>
#include <cstdint>
#include <optional>

class QComboBox;
class QGridLayout;
class QLineEdit;
class QWidget;

namespace vek {

struct ScramblerProgramRows {
    std::array<QComboBox*, 4> acIndex{};
    std::array<QLineEdit*, 4> ecmPid{};
    std::array<QLineEdit*, 4> ecmId{};
};

// Column titles on row `first`, channels 1 to 4 below; ECM PID boxes take hex
// digits, ECM ID boxes hex digits typed in upper case and Backspace only.
// Without withEcmId (a unit that keeps no ECM ID) ecmId stays empty.
ScramblerProgramRows AddScramblerProgramRows(QWidget* parent, QGridLayout* grid, int first, bool withEcmId = true);
void EnableScramblerProgramRow(const ScramblerProgramRows& rows, int c, bool enabled);
// The shown channel's row (c from 0) stands out; the others take the button face.
void ColourScramblerProgramRows(const ScramblerProgramRows& rows, int shown);

// The leave check of channel c's ECM PID box (c from 0): channels 1 and 2
// pad to four digits and let the focus go when empty. The PID when it passes.
std::optional<int> CheckProgramEcmPid(QLineEdit* box, int c, QWidget* parent);
// The AC choice byte of a list's item index: 255 for none.
std::uint8_t AcChoiceOf(int item);

}  // namespace vek
