#pragma once
// "COM": shows the fixed serial settings of the analog modulator link and
// lets the operator choose its port.
//
//   const QString port = TAboutBox6::ChoosePort();   // "COM1" or "COM2"
#include <QDialog>

class QPushButton;
class QRadioButton;

namespace vek {

class TAboutBox6 : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox6(QWidget* parent = nullptr);

    // The port checked when the dialog closes, however it is closed.
    static QString ChoosePort(QWidget* parent = nullptr);
    QString ChosenPort() const;

    QRadioButton* RadioButton1;  // COM1
    QRadioButton* RadioButton2;  // COM2
    QPushButton* BitBtn1;        // OK
};

}  // namespace vek
