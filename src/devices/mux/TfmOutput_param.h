#pragma once
// One channel's IP output of the tuner-to-IP gateway: destination address
// and port, source port, enable. Leaving a port edit clamps it to 0..65535.
// The host binds the controls to its block.
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace vek {

class TIPEdit;

class TfmOutput_param : public QWidget {
    Q_OBJECT
public:
    explicit TfmOutput_param(QWidget* parent);
    void LoadCaptions();

    QWidget* pnlDataIP;
    TIPEdit* ipEdit;
    QLabel* lblPortNumber;
    QLineEdit* edtPortNumber;
    QLabel* lblSourcePort;
    QLineEdit* edtSourcePort;
    QCheckBox* chkIPOutEnable;
};

}  // namespace vek
