#pragma once
// A Set button gated on a read of its unit. The gate enables it after a good
// read, but the unit addressed may have changed since: pressed while its
// values were not read from the unit addressed now, it sends nothing, turns
// disabled and tells the operator to read the unit first, instead of doing
// nothing without a word.
//
//   CheckSetPresses(btnSet, [this] { return Held(); }, [this] { UpdateButton(); });
#include <functional>

class QAbstractButton;

namespace vek {

// Calling it again for the same button replaces the check (a new gate).
void CheckSetPresses(QAbstractButton* button, std::function<bool()> held, std::function<void()> update);

}  // namespace vek
