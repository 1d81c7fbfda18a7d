#pragma once
// "Options": the software title, the logo picture file and the choice to keep
// the settings block in the registry. The main window's "System Setting"
// fills it, shows it and takes the values back on OK.
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace vek {

class TfrmOptions : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxTitleChars = 511;
    static constexpr int kMaxLogoPathChars = 259;

    explicit TfrmOptions(QWidget* parent = nullptr);

    QLabel* lblSoftTitle;
    QLineEdit* edtSoftTitle;
    QLabel* lblSoftImgFilename;
    QLineEdit* edtSoftImgFilename;
    QToolButton* SpeedButton1;  // browse for a picture file
    QCheckBox* chkIsRegistrySave;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    void SpeedButton1Click();
};

}  // namespace vek
