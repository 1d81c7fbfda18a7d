#pragma once
// Filling list controls from (value, text) pairs and finding entries by value.
// Every entry keeps its value beside its text (combo: item data; radio group:
// item value; list widget: Qt::UserRole).
//
//   FillCombo(cbCons, {{0, "16QAM"}, {1, "32QAM"}, {2, "64QAM"}});  // clears, selects 0 quietly
//   cbCons->setCurrentIndex(IndexOfValue(cbCons, block.constellation));  // unknown value: 0
//   block.constellation = ItemValue(cbCons);                            // -1 when none selected
//   FillRadioGroup(rgMode, {{0, Catalog("Auto")}, {1, "Manual"}});
//   AddStrings(cbRate, {{7, "7/8"}});                                    // appends, selects nothing
//   std::vector<ValueText> gains;                                        // entries made at run time
//   for (int k = 0; k <= 32; ++k) gains.emplace_back(k, FloatToText(-0.5 * k));
//   FillCombo(cbGain, gains);
//
//   constexpr TextValue kModes[] = {{"CBR", 0}, {"VBR", 1}};             // (text, value) tables
//   FillStrings(cbMode, kModes);                                         // selects nothing
//   FillStrings(cbMode, kModes, FillSelection::First);                   // selects 0 quietly
//   FindValueByName("VBR", kModes) == 1;  FindNameByValue(0, kModes) == "CBR"
//
//   SetCheckedQuiet(chkEnable, true);   // no handler runs
#include "widgets/RadioGroup.h"

#include <QString>

#include <initializer_list>
#include <span>
#include <string>

class QAbstractButton;
class QComboBox;
class QListWidget;
class QRadioButton;

namespace vek {

// One entry of a fill: value, then text (as the fill calls list them).
struct ValueText {
    ValueText(int v, const QString& t) : value(v), text(t) {}
    ValueText(int v, const char* t) : value(v), text(QString::fromUtf8(t)) {}
    ValueText(int v, const std::string& t) : value(v), text(QString::fromStdString(t)) {}
    int value;
    QString text;
};

// One record of a constant (text, value) table.
struct TextValue {
    const char* text;
    int value;
};

// The entries of a combo box, a list widget or a radio group, with their values.
class ValueItems {
public:
    ValueItems(QComboBox* combo) : combo_(combo) {}
    ValueItems(QListWidget* list) : list_(list) {}
    ValueItems(RadioGroup* group) : group_(group) {}

    int count() const;
    int valueAt(int index) const;
    QString textAt(int index) const;
    void append(const QString& text, int value) const;
    void clear() const;
    // Selects the entry with every signal of the control held back.
    void selectQuietly(int index) const;
    QObject* control() const;

private:
    QComboBox* combo_ = nullptr;
    QListWidget* list_ = nullptr;
    RadioGroup* group_ = nullptr;
};

// Empties the combo box, appends the entries and selects entry 0; no handler runs.
void FillCombo(QComboBox* combo, std::span<const ValueText> entries);
// Empties the radio group, appends the entries and checks item 0; no handler runs.
void FillRadioGroup(RadioGroup* group, std::span<const ValueText> entries);
// Appends the entries without clearing or selecting; no handler runs.
void AddStrings(ValueItems list, std::span<const ValueText> entries);

// The same with the entries written in place: FillCombo(cb, {{0, "Off"}, {1, "On"}}).
inline void FillCombo(QComboBox* combo, std::initializer_list<ValueText> entries)
{
    FillCombo(combo, std::span(entries.begin(), entries.size()));
}
inline void FillRadioGroup(RadioGroup* group, std::initializer_list<ValueText> entries)
{
    FillRadioGroup(group, std::span(entries.begin(), entries.size()));
}
inline void AddStrings(ValueItems list, std::initializer_list<ValueText> entries)
{
    AddStrings(list, std::span(entries.begin(), entries.size()));
}
enum class FillSelection { None, First };
// Empties the list and appends the table's records in order; with First it
// then selects entry 0. No handler of the list runs.
void FillStrings(ValueItems list, std::span<const TextValue> table,
                 FillSelection selection = FillSelection::None);
void AddItemValue(ValueItems list, const QString& text, int value);

// Index of the first entry with the value; 0 when none has it, so an unknown
// value selects the first entry.
int IndexOfValue(ValueItems list, int value);
// Index of the first entry with the value; -1 when none has it.
int FindIndexOfValue(ValueItems list, int value);
// Value of the selected combo entry, -1 when none is selected.
int ItemValue(const QComboBox* combo);
QRadioButton* RadioButtonOfValue(const RadioGroup* group, int value);

// First record with exactly this text: its value, or -1.
int FindValueByName(const QString& text, std::span<const TextValue> table);
// Text of the first record with the value, or nullptr.
const char* FindNameByValue(int value, std::span<const TextValue> table);

// Sets the check state with the box's signals held back, so no handler runs.
void SetCheckedQuiet(QAbstractButton* box, bool checked);

}  // namespace vek
