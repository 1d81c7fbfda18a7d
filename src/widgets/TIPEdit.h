#pragma once
// The IPv4 address input: four decimal fields separated by dots, each with its
// own range. The address is one 32-bit value, field 0 in the high byte
// (a.b.c.d = a<<24 | b<<16 | c<<8 | d).
//
//   TIPEdit* ip = TIPEdit::CreateIn(pnlIp);        // fills the panel, fields 0..255
//   ip->SetFieldRange(0, TIPEdit::FieldRange(224, 239));   // multicast groups
//   ip->SetIP(block.address);  ...  block.address = ip->GetIP();
//   if (ip->GetBlank()) ...
//
// Typing: digits only; a number above the field's maximum becomes the
// maximum at once, one below its minimum becomes the minimum when the field is
// left; three digits, '.' or a blank move on to the next field.
#include <QFrame>

#include <array>
#include <cstdint>

class QLineEdit;

namespace vek {

class TIPEdit : public QFrame {
    Q_OBJECT
public:
    explicit TIPEdit(QWidget* parent = nullptr);
    // A new edit named "ipEdit" that fills panel (its frame removed), all
    // fields 0..255. Its fields are "edtOctet1" to "edtOctet4".
    static TIPEdit* CreateIn(QWidget* panel);

    // max in the high byte, min in the low byte.
    static std::uint16_t FieldRange(int min, int max) { return std::uint16_t((max & 0xFF) << 8 | (min & 0xFF)); }

    // The shown address; blank fields count as 0.
    std::uint32_t GetIP() const;
    // Shows the address unless it equals GetIP().
    void SetIP(std::uint32_t value);
    // The stored value of field 0..3 (0 for any other index).
    int GetField(int index) const;
    void SetField(int index, int value);
    std::uint16_t GetFieldRange(int index) const;
    // Ignored for an index outside 0..3, a max below the min or an unchanged range.
    void SetFieldRange(int index, std::uint16_t range);

    bool GetBlank() const;  // every field empty
    void Clear();
    void SetFieldFocus(int index);

    QLineEdit* FieldEdit(int index) const { return fields_[index]; }
    QSize sizeHint() const override { return {152, 25}; }

signals:
    void changed(TIPEdit* sender);    // any field's text changed
    void entered(TIPEdit* sender);    // focus came in from outside
    void exited(TIPEdit* sender);     // focus went to another widget
    // The operator left a field: its index and value (-1 when left blank).
    void fieldChanged(TIPEdit* sender, int index, int value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int fieldIndex(const QObject* object) const;
    int minOf(int index) const { return ranges_[index] & 0xFF; }
    int maxOf(int index) const { return ranges_[index] >> 8; }
    void showStoredFields();
    void fieldEdited(int index);
    void fieldLeft(int index);
    void moveTo(int index);
    template <class F>
    void quietly(F apply);

    std::array<QLineEdit*, 4> fields_{};
    std::array<std::uint8_t, 4> values_{};
    std::array<std::uint16_t, 4> ranges_{};
    bool updating_ = false;
    bool changedWhileUpdating_ = false;
    bool hadFocus_ = false;  // focus is inside: moving between fields is no enter or exit
};

}  // namespace vek
