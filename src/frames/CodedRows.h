#pragma once
// Two rows of blocks (BlockBinding.h) whose fields a plain codec does not
// cover, built on Coded:
//
//   CountedText(68, 20, Edit9),                      // a count byte, then 20 characters padded with spaces
//   PositionCode(49, 4, TrackBar1, {0, 1, 2, 5, 6}), // position p stands for code codes[p] (little-endian field)
//
// A counted text shows its first count characters (a count past the field
// shows them all); an empty edit writes a count of 0 and leaves the
// characters as read. A position code the table lacks leaves the bar where it
// is, and the field goes back as read until the operator moves the bar.
#include "frames/BlockBinding.h"

#include <cstdint>
#include <vector>

class QAbstractSlider;
class QLineEdit;

namespace vek {

BoundField CountedText(std::size_t offset, std::size_t chars, QLineEdit* edit);
BoundField PositionCode(std::size_t offset, std::size_t width, QAbstractSlider* bar, std::vector<std::int64_t> codes);

}  // namespace vek
