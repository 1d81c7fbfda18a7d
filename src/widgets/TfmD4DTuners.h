#pragma once
// The tuner input panels, one per input kind. A host with tuner inputs
// creates all four for each input slot (TunerSlot.h), shows the one the unit
// reports, fills them and reads them back. The 4-in-1 QAM modulator's copy
// also offers the input's programs and a "Psi Parser" button.
#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QPushButton;

namespace vek {

// Which host the panels serve: the 4-in-1 QAM modulator adds the program row
// and drops the ASI panel's big label.
enum class TunerPanelCopy { Plain, ProgramSelect };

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

// "Program Select": the input's programs, checked = passed on. Null in the
// plain copy.
class TunerProgramRow {
public:
    void Build(QWidget* owner, int top, TunerPanelCopy copy);

    QLabel* lblPrgSel = nullptr;
    QListView* chkbPrgSel = nullptr;
    QPushButton* btnPsiParser = nullptr;
};

class TfmD4DDvbc : public QWidget, public TunerLevelGauges, public TunerProgramRow {
    Q_OBJECT
public:
    explicit TfmD4DDvbc(QWidget* owner, TunerPanelCopy copy = TunerPanelCopy::Plain);
    void LoadCaptions();

    QGroupBox* gbDVBC;
    QLabel* lbldvbcFreq;
    QLabel* lbldvbcSymbolRate;
    QLabel* lbldvbcConstellation;
    QLineEdit* edtdvbcFreq;
    QLineEdit* edtdvbcSymbolRate;
    QComboBox* cbdvbcConstellation;
};

class TfmD4DDvbs : public QWidget, public TunerLevelGauges, public TunerProgramRow {
    Q_OBJECT
public:
    explicit TfmD4DDvbs(QWidget* owner, TunerPanelCopy copy = TunerPanelCopy::Plain);
    void LoadCaptions();

    QGroupBox* gbDVBS;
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

class TfmD4DDvbt : public QWidget, public TunerLevelGauges, public TunerProgramRow {
    Q_OBJECT
public:
    explicit TfmD4DDvbt(QWidget* owner, TunerPanelCopy copy = TunerPanelCopy::Plain);
    void LoadCaptions();

    QGroupBox* gbDVBT;
    QLabel* lbldvbtFreq;
    QLabel* lbldvbtBandwidth;
    QLabel* lbldvbtTransMode;
    QLineEdit* edtdvbtFreq;
    QComboBox* cbdvbtBandwidth;
    // Hidden, yet filled and read: the mode still travels to the unit.
    QComboBox* cbdvbtTransMode;
};

class TfmD4DAsi : public QWidget, public TunerProgramRow {
    Q_OBJECT
public:
    explicit TfmD4DAsi(QWidget* owner, TunerPanelCopy copy = TunerPanelCopy::Plain);
    void LoadCaptions() {}

    QLabel* lblAsi = nullptr;  // null in the program-select copy
};

}  // namespace vek
