#pragma once
// "Setting Parameters": asks for one parameter value of the serial analog
// modulator. The caller chooses the input kind (ParameterKind), the prompt
// and the start text; the dialog filters keys and checks the value by kind.
// Only an OK whose value passes counts: closing the window, Escape or Cancel
// give nothing.
//
//   if (auto value = TAboutBox7::Ask(int(ParameterKind::Address), "Address(0-255)  ", "1"))
//       ...send *value...
#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vek {

class TAboutBox7 : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox7(QWidget* parent = nullptr);

    static std::optional<QString> Ask(int kind, const QString& prompt, const QString& text,
                                      QWidget* parent = nullptr);

    void SetKind(int kind) { kind_ = kind; }
    int Kind() const { return kind_; }
    void BitBtn1Click();

    QLabel* label;
    QLineEdit* Edit1;
    QPushButton* BitBtn1;  // OK
    QPushButton* BitBtn2;  // Cancel

protected:
    void showEvent(QShowEvent* event) override;

private:
    void UpdateMaxLength();

    int kind_ = 0;
};

}  // namespace vek
