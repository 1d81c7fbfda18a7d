#pragma once
// The modal dialog in which the NIT list editors take one transport stream:
// TS id, original network id, frequency, symbol rate and the cable modulation
// or the satellite polarisation. It only collects texts; the editors fill it,
// show it through the dialog gate and read it back on OK.
#include "widgets/ListFill.h"

#include <QDialog>

#include <array>
#include <span>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vek {

// Names and codes of the cable and satellite delivery system descriptors.
// A table as the list helpers take it.
inline std::span<const TextValue> NitItems(std::span<const TextValue> table) { return table; }

inline constexpr std::array<TextValue, 5> CableModulationTable{{
    {"16 QAM", 1}, {"32 QAM", 2}, {"64 QAM", 3}, {"128 QAM", 4}, {"256 QAM", 5}}};
inline constexpr std::array<TextValue, 1> SatelliteModulationTable{{{"QPSK", 1}}};
inline constexpr std::array<TextValue, 4> PolarizationTable{{
    {"linear - horizontal", 0}, {"linear - vertical", 1}, {"circular - left", 2}, {"circular - right", 3}}};

class TfrmNitEditing : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNitEditing(QWidget* parent = nullptr);

    void SetCableMode();
    void SetSatelliteMode();
    void LoadCaptions();

    QGroupBox* GroupBox1;
    QLabel* lblTs_Id;
    QLineEdit* edtTs_Id;
    QLabel* lblOriginalNetworkId;
    QLineEdit* edtOriginal_Network_Id;
    QLabel* lblFrequency;
    QLineEdit* edtFreq;
    QLabel* lblRf_Unit;
    QLabel* lblSymbolRate;
    QLineEdit* edtSymbol_rate;
    QLabel* Label7;
    QLabel* lblModulation;
    QComboBox* cbModu;
    QLabel* lblPolarization;
    QComboBox* cbPolarization;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    void btnCancelClick();

protected:
    // The key filter of the frequency and symbol rate edits.
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Digits, the full stop, backspace, Ctrl+C and Ctrl+V pass the number edits.
bool IsNitNumberKey(QChar c);

// The one entry dialog the NIT editors share; made on first use and kept
// until the process ends.
TfrmNitEditing& NitEditingDialog();

}  // namespace vek
