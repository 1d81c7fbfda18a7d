#pragma once
// The satellite modulators' page: the DVB-S2 modulator (0x76) and the DVB-S
// modulator (0x4B) share one 72-byte little-endian block behind Get and Set,
// with the descrambling mode and keys in it. They differ in a few points (the
// member table); the 0x4B hides some controls and the descrambling tabs but
// still reads and writes their fields. The frame follows the firmware
// version to caption its frequency fields as RF or IF. The controls wait for
// the frame's first use (see TfmDev); until then the pointers below are null.
#include "frames/TfmBlockFrame.h"

#include <array>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;
class QWidget;

namespace vek {

class BissProgramPage;
class TExtrScrollBar;

// What sets the two satellite modulators apart.
struct SatModulatorMember {
    int typeCode;
    const char* registrationText;
    bool deferred;
    const char* outputCaption;     // lblModulateOn
    bool showsStandardControls;    // standard, MODCOD, pilot
    bool showsBissTabs;
};

extern const SatModulatorMember kD76Member;
extern const SatModulatorMember kD4BMember;

class TfmD76 : public TfmBlockFrame {
    Q_OBJECT
public:
    static constexpr std::size_t kBlockSize = 72;
    // The cached version after each activation: the next read counts as a change.
    static constexpr int kNoVersion = -1000;

    TfmD76(QWidget* owner, const SatModulatorMember& member);

    const SatModulatorMember& Member() const { return member_; }

    void SetActive(bool active) override;
    void LoadCaptions() override;
    void RefreshStatus() override;

    // Captions the frequency fields by the firmware version.
    void AdaptToVersion();
    void FillModcodList(int standard);
    void cbModulateStateChange();
    void edtSymbolRateExit();
    void sbtnRF_ATTDownClick();
    void sbtnRF_ATTUpClick();
    void cbucWordModeChange();
    int CachedVersion() const { return cachedVersion_; }

    QTabWidget* pcPages = nullptr;
    QWidget* tabParam = nullptr;
    QWidget* tabBiss = nullptr;
    BissProgramPage* tabBissPrgSel = nullptr;

    QComboBox* cbModulateState = nullptr;
    QComboBox* cbRefenceClock = nullptr;
    QComboBox* cbInputSelect = nullptr;
    QComboBox* cbRollOff = nullptr;
    QComboBox* cbConvRate = nullptr;
    QCheckBox* chkPilotInsert = nullptr;
    QComboBox* cbModuCodeSel = nullptr;
    QLineEdit* edtSymbolRate = nullptr;
    QLineEdit* edtRF = nullptr;
    QLineEdit* edtRF_ATT = nullptr;
    QToolButton* sbtnRF_ATTUp = nullptr;
    QToolButton* sbtnRF_ATTDown = nullptr;
    QComboBox* cbModulateOn = nullptr;
    QCheckBox* chkSpecInvert = nullptr;
    QLabel* lblModulateState = nullptr;
    QLabel* lblRefenceClock = nullptr;
    QLabel* lblInputSelect = nullptr;
    QLabel* lblRollOff = nullptr;
    QLabel* lblConvRate = nullptr;
    QLabel* lblModuCodeSel = nullptr;
    QLabel* lblModulateOn = nullptr;
    QLabel* lblSymbolRate = nullptr;
    QLabel* lblRF = nullptr;
    QLabel* lblRF_ATT = nullptr;
    QLabel* Label1 = nullptr;  // "Mbaud"

    QGroupBox* gbInner = nullptr;
    QComboBox* cbI_SelAB = nullptr;
    QComboBox* cbQ_SelAB = nullptr;
    TExtrScrollBar* scbI_FineAdj = nullptr;
    TExtrScrollBar* scbQ_FineAdj = nullptr;
    TExtrScrollBar* scbI_CoarseAdj = nullptr;
    TExtrScrollBar* scbQ_CoarseAdj = nullptr;
    TExtrScrollBar* scbI_DACOffset = nullptr;
    TExtrScrollBar* scbQ_DACOffset = nullptr;

    // Descrambling.
    QComboBox* cbucWordMode = nullptr;
    QComboBox* cbSelectID = nullptr;
    QLineEdit* edtESWData = nullptr;
    QLineEdit* edtInputID = nullptr;
    QLineEdit* edtSWData = nullptr;
    QLabel* lblESWData = nullptr;
    QLabel* lblSWData = nullptr;
    QLabel* lblInputID = nullptr;
    QLabel* lblucWordMode = nullptr;
    QLabel* lblSelectID = nullptr;
    QPushButton* Button1 = nullptr;  // Get
    QPushButton* Button2 = nullptr;  // Set

    // What a read could not get (the version), below the tabs; empty when
    // it came. A read made by merely selecting the unit tells it here only.
    QLabel* lblReadState = nullptr;

protected:
    // The block read; a version whose answer was lost, none told since the
    // page was shown, is then asked again, so the captions follow the unit.
    // Still untold, it shows on the read line, and in a box unless the read
    // is the one selecting the unit makes.
    bool ReadUnit() override;

private:
    // Asks the unit's firmware version and captions the fields by it; false
    // when the unit did not answer.
    bool AskVersion();
    // The captions, lists and rows a version, standard or word mode shapes, as before any unit's.
    void ShowNoVersion();
    void ShowNoStandard();
    void ShowNoWordMode();
    std::array<QWidget*, 8> WordModeRows() const;
    void BuildControls();
    QWidget* BuildParamPage();
    QWidget* BuildBissPage();
    QGroupBox* BuildInnerGroup();
    void SetAttenuationAndWrite(const QString& text);

    const SatModulatorMember& member_;
    int cachedVersion_ = kNoVersion;
    bool versionLost_ = false;  // the last ask for the version went unanswered
    bool selectionRead_ = false;  // the read running is the activation's, nobody pressed Get
    UnitView versionView_;  // the version's captions, as before any unit told it
};

TfmDev* CreateD76Frame(QWidget* owner);
TfmDev* CreateD4BFrame(QWidget* owner);

}  // namespace vek
