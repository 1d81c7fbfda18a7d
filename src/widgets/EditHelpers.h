#pragma once
// Reading, clamping and snapping the numbers typed into edits (QLineEdit).
//
// Reading (a text that does not convert throws ConvertError; run under Guarded):
//   int port = EditInt(edtPort);                 // "'x' is not a valid integer value"
//   double f = EditFloat(edtFreq);               // "'x' is not a valid floating point value"
//   std::int64_t tenKHz = EditScaled(edtFreq, 2);  // decimal x 100 truncated, exact (128.14 -> 12814)
//   int pid = EditHex(edtPid);                   // "1FFE", "0x1ffe", "" -> 0
//   SetEditFloat(edtSymbolRate, 6875 * 0.001);   // shows "6.875"
//
// Clamping (never throws; the edit shows the result):
//   ClampEditFloat(edtAtt, 0, 31.5, 0.5);        // unreadable -> min; inside: snapped down to a step
//   ClampEditHex(edtPid, 0x20, 0x1FFE);          // outside: the limit as 4 hex digits
//   GetPortCheckTarget().Attach(edtPort);        // leaving the edit clamps it to 0..65535
//   ConnectExit(edtAtt, [=] { ClampEditFloat(edtAtt, 0, 31.5, 0.5); });  // what was typed
//
// Snapping to a table of allowed values (build values as k / 10.0, never k * 0.1):
//   std::vector<SnapEntry> gains;
//   for (int k = -20; k <= 20; ++k) gains.push_back(TenthsEntry(k, k + 20));
//   SortSnapTable(gains);
//   const int code = SnapEditToTable(edtGain, gains);   // "-1.9" stays -1.9, code 1
//
// Key filters (the typed character of each key press, Backspace and the
// copy/paste control characters too; Tab, Delete, Home, End, the arrows,
// Enter, Escape and select-all keep their meaning):
//   InstallKeyFilter(edtMac, IsHexKey);   TKeyPress_Value16_Limit::Attach(edtPid);
#include <QString>

#include <cstdint>
#include <functional>
#include <span>

class QLineEdit;
class QWidget;

namespace vek {

int EditInt(const QLineEdit* edit);
double EditFloat(const QLineEdit* edit);
std::int64_t EditScaled(const QLineEdit* edit, int decimals);
int EditHex(const QLineEdit* edit);
void SetEditFloat(QLineEdit* edit, double value);

// step x trunc((value + 1e-8) / step); the allowance follows the sign, so a
// negative value that lies on a step stays there. A step of 0 or less keeps the value.
double SnapToStep(double value, double step);
// Returns the value the edit shows afterwards.
double ClampEditFloat(QLineEdit* edit, double min, double max, double step);
int ClampEditHex(QLineEdit* edit, int min, int max);

struct SnapEntry {
    double value;
    std::int32_t code;
};
SnapEntry TenthsEntry(int tenths, std::int32_t code);
int CompareDoubles(double x, double y);                          // 1, 0, -1
int CompareDoubleKeys(const SnapEntry& a, const SnapEntry& b);   // by value
void SortSnapTable(std::span<SnapEntry> table);                  // ascending by value
// Replaces the typed number by the first entry not below it (the last entry
// when it is above all), shows that entry's value and returns its code.
// An empty table leaves the edit and returns -1.
std::int32_t SnapEditToTable(QLineEdit* edit, std::span<const SnapEntry> table);

// Shows a stored text in an edit whose typing is limited to limit characters,
// keeping the whole text when it is longer: an unchanged value comes back
// unchanged, and only what the operator types is bounded.
void SetEditTextWithin(QLineEdit* edit, const QString& text, int limit);
// The same within the edit's own typing limit: its maxLength, or the limit
// an earlier showing kept.
void ShowWholeText(QLineEdit* edit, const QString& text);

// Runs handler (guarded) whenever focus leaves the widget for another widget
// of the application. Switching windows does not count, nor does the focus
// the widget loses while it (or the page it sits on) is destroyed: the handler
// never runs against a half-destroyed owner. A line edit's handler runs only
// for a text the operator changed since it was last shown (isModified): a
// unit's value the focus merely passes through is neither clamped, snapped
// nor refused, and goes back as given.
void ConnectExit(QWidget* widget, std::function<void()> handler);

// Drops every typed character that accept refuses; keys that move or edit
// (Tab, Delete, arrows, Enter, Escape, select-all, ...) always pass.
void InstallKeyFilter(QWidget* widget, std::function<bool(QChar)> accept);
bool IsHexKey(QChar c);  // hexadecimal digits and control characters

// Lets only the digits 0-9 into the edit, typed or pasted; texts set by code
// are not checked.
void SetEditNumeric(QLineEdit* edit);

// Hexadecimal key filter of 16-bit value edits.
class TKeyPress_Value16_Limit {
public:
    static void Attach(QLineEdit* edit);
};

// The exit handler of UDP port edits: clamps to 0..65535 in steps of 1.
class TPortCheckTarget {
public:
    void PortEditExit(QLineEdit* edit) const;
    void Attach(QLineEdit* edit) const;
};
const TPortCheckTarget& GetPortCheckTarget();

}  // namespace vek
