#pragma once
// The parameter panels of one tuner channel of a 0x4D unit, one per tuner
// kind. The card page's Tuner tab creates all four on every channel sheet,
// shows the one the unit reports, fills them and reads them back.
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;

namespace vek {

// Signal strength and quality gauges (0 to 100) with their labels.
class TunerLevelGauges {
public:
    void Build(QWidget* owner, int top);
    void SetLevels(int strength, int quality);

    QProgressBar* ggeSignalStrenth = nullptr;
    QProgressBar* ggeSignalQuality = nullptr;
    QLabel* lblSignalStrenth = nullptr;
    QLabel* lblSignalQuality = nullptr;
};

class TfmD4DDvbc : public QWidget, public TunerLevelGauges {
    Q_OBJECT
public:
    explicit TfmD4DDvbc(QWidget* owner);
    void LoadCaptions();

    QLabel* lbldvbcFreq;
    QLabel* lbldvbcSymbolRate;
    QLabel* lbldvbcConstellation;
    QLineEdit* edtdvbcFreq;
    QLineEdit* edtdvbcSymbolRate;
    QComboBox* cbdvbcConstellation;
};

class TfmD4DDvbs : public QWidget, public TunerLevelGauges {
    Q_OBJECT
public:
    explicit TfmD4DDvbs(QWidget* owner);
    void LoadCaptions();

    QLabel* lbldvbsSatFreq;
    QLabel* lbldvbsLNBFreq;
    QLabel* lbldvbsSymbolRate;
    QLabel* lbldvbsVolLNB;
    QLabel* lbldvbs22KHz;
    QLineEdit* edtdvbsSatFreq;
    QLineEdit* edtdvbsLNBFreq;
    QLineEdit* edtdvbsSymbolRate;
    QComboBox* cbdvbsVolLNB;
    QComboBox* cbdvbs22KHz;
};

class TfmD4DDvbt : public QWidget, public TunerLevelGauges {
    Q_OBJECT
public:
    explicit TfmD4DDvbt(QWidget* owner);
    void LoadCaptions();

    QLabel* lbldvbtFreq;
    QLabel* lbldvbtBandwidth;
    QLabel* lbldvbtTransMode;
    QLineEdit* edtdvbtFreq;
    QComboBox* cbdvbtBandwidth;
    QComboBox* cbdvbtTransMode;
};

class TfmD4DAsi : public QWidget {
    Q_OBJECT
public:
    explicit TfmD4DAsi(QWidget* owner);
    void LoadCaptions() {}

    QLabel* lblAsi;
};

}  // namespace vek
