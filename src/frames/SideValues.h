#pragma once
// Values a frame reads with commands of their own beside its block (a gain,
// a profile, a program number). A read that fails shows "unknown" in the
// control, and Set leaves that value out until the operator gives one; a
// failed read never becomes a default that Set writes.
//
//   ShowValue(cbProfile, ReadProfile());          // nullopt, or no item's value: "unknown"
//   if (std::optional<int> p = KnownValue(cbProfile)) WriteProfile(*p);
//   ShowValue(chkFilter, std::optional<bool>{});  // partly checked until clicked
//   ShowValue(scbGain, gain);                     // "unknown" until the bar moves
//   ShowValue(edtNumber, number);                 // empty with "unknown" shown in it
//   std::optional<int> n = KnownInt(edtNumber);   // throws ConvertError for "12a"
//   ShowValue(CsedtTTL, ttl);                     // "unknown" until the operator sets it
#include <QString>

#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

namespace vek {

class TExtrScrollBar;

QString UnknownText();

// Selects the item carrying the value or, for nullopt or a value no item
// carries, no item ("unknown"); no handler runs.
void ShowValue(QComboBox* combo, std::optional<int> value);
// The selected item's value; with none selected, the value shown last that
// no item carries (it goes back to the unit untouched), else nullopt.
std::optional<int> KnownValue(const QComboBox* combo);

// Checked, clear, or partly checked for unknown; no handler runs. The
// operator's click leaves the partial state for good.
void ShowValue(QCheckBox* box, std::optional<bool> checked);
// A known value on a box that may have shown "unknown"; signals are not held.
void ShowCheckState(QCheckBox* box, bool checked);
std::optional<bool> KnownChecked(const QCheckBox* box);

// The bar moved to the value; a value beyond its range shows "unknown", as
// nullopt does, never the range's end. No handler runs.
void ShowValue(TExtrScrollBar* bar, std::optional<int> value);
std::optional<int> KnownValue(const TExtrScrollBar* bar);

// A decimal integer edit; unknown is an empty edit.
void ShowValue(QLineEdit* edit, std::optional<int> value);
std::optional<int> KnownInt(const QLineEdit* edit);

// The spin edit at the value; nullopt or a value beyond its range shows
// "unknown" until the operator steps or types a value. No handler runs.
void ShowValue(QSpinBox* spin, std::optional<int> value);
std::optional<int> KnownValue(const QSpinBox* spin);

}  // namespace vek
