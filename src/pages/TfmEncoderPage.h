#pragma once
// The single-channel encoder's page (kind 1, sheet "tabEncoder"): one
// 113-byte parameter block on three inner pages. The encoder answers the
// one-byte request 05 with its fields and takes the whole block, led by 06,
// without a reply; both go to the selected node.
//
// Most controls are rows of the block; the PIDs and the output bitrate follow
// rules of their own (fallbacks, the video/audio comparison, a floor that
// leaves the text alone), so their handlers write into the kept block at once.
// A unit's PID shows whole and goes back as read while its edit shows it.
//
// Confirm sends only after a good Refresh of the selected unit, the factory
// defaults or a loaded file: one block serves every encoder, and a block
// never read would send zeros or another encoder's values. The encoder never
// answers a Confirm: a loaded file is done only when the block read back
// holds it. Another encoder shows nothing of the last one until it is read:
// its values unknown, the track bars and what the rules enable as built.
#include "frames/BlockBinding.h"
#include "frames/TMainPage.h"
#include "frames/UnitAddress.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;
class QTabWidget;

namespace vek {

class RadioGroup;
class TExtrScrollBar;

class TfmEncoderPage : public TMainPage {
public:
    explicit TfmEncoderPage(QWidget* owner = nullptr);
    ~TfmEncoderPage() override;

    QString SheetName() const override { return QStringLiteral("tabEncoder"); }
    void RunHook(PageHook hook, const QString& path) override;
    void UnitChosen() override { unit_.Views().Blank(); }

    void Refresh();
    void Confirm();
    void SetEncoderDefaults();
    void SaveEncoderFile();
    void LoadEncoderFile();

    BlockBinding& Params() { return *params_; }

    QTabWidget* PageControl7;
    // Video Parameters
    QRadioButton* RadioButton1;  // CVBS
    QRadioButton* RadioButton2;  // S-Video
    QRadioButton* RadioButton3;  // YPbPr
    QRadioButton* RadioButton4;  // Auto
    QRadioButton* RadioButton6;  // NTSC
    QRadioButton* RadioButton5;  // PAL
    QRadioButton* RadioButton7;  // Video
    QRadioButton* RadioButton8;  // Broadcast
    QRadioButton* RadioButton12;  // GOP I, IP, IBP, IBBP
    QRadioButton* RadioButton13;
    QRadioButton* RadioButton14;
    QRadioButton* RadioButton15;
    QSlider* TrackBar1;  // resolution
    // Brightness, contrast, saturation, hue, Y contrast, Pb and Pr saturation, Y brightness.
    std::array<TExtrScrollBar*, 8> pictureBars{};
    TExtrScrollBar* ScrollBar9;  // output bitrate, its edit Edit16
    QLineEdit* Edit16;
    RadioGroup* rgEncoderBitrateCtrlMode;
    // Audio Parameters
    QSlider* TrackBar2;  // ES mode
    QRadioButton* RadioButton11;  // 44.1KHz
    QRadioButton* RadioButton16;  // 32KHz
    QRadioButton* RadioButton17;  // 48KHz
    QRadioButton* RadioButton18;  // 128Kbps
    QRadioButton* RadioButton19;  // 256Kbps
    QRadioButton* RadioButton20;  // 384Kbps
    QRadioButton* RadioButton9;   // Layer1
    QRadioButton* RadioButton10;  // Layer2
    QRadioButton* RadioButton31;  // Balance
    QRadioButton* RadioButton32;  // UnBalance
    // System Parameters: PMT, video, audio and PCR PIDs with their decimal labels.
    std::array<QLineEdit*, 4> pidEdits{};  // Edit11 .. Edit14
    std::array<QLabel*, 4> pidLabels{};    // Label43, Label45, Label46, Label47
    QRadioButton* RadioButton21;  // Enable SDT
    QRadioButton* RadioButton22;  // Disable SDT
    QLineEdit* Edit9;   // provider
    QLineEdit* Edit10;  // program name

private:
    enum PidRole { kPmtPid, kVideoPid, kAudioPid, kPcrPid };

    void BuildVideoSheet(QWidget* sheet);
    void BuildAudioSheet(QWidget* sheet);
    void BuildSystemSheet(QWidget* sheet);
    void BindBlock();
    void WireHandlers();

    void FollowSelectedUnit();
    // The enabling that follows the video input, the ES mode and SDT.
    void ApplyEnabling();
    // Writes a 32-bit field into the kept block; nothing without one.
    void PutWord(std::size_t at, std::uint32_t value);
    // The unit's four PIDs (bytes 1-16) and their labels; the block keeps
    // the unit's words.
    void ShowPids(std::span<const std::uint8_t> field);
    void ShowPidsUnknown();
    void ShowPidLabel(PidRole role);
    // What the block takes for a PID edit: the unit's PID while the edit
    // shows it; its fallback when empty; nullopt for a text that is no PID
    // the field takes (the block keeps its value).
    std::optional<std::uint32_t> PidToCarry(PidRole role) const;
    // Whether a PID edit still shows the unit's PID.
    bool PidShownAsRead(PidRole role) const;
    // Why Confirm would send a PID other than the one typed: a text that is
    // no PID of the field's range, or video and audio on one PID.
    std::optional<QString> PidRefusal() const;
    std::uint32_t CarriedWord(std::size_t at) const;
    void CarryVideoAndAudio();
    void PidChanged(PidRole role);
    void RefillEmptyPids(PidRole changed);
    void OutputRateTyped();
    void HueTyped();
    // Shows the block as the unit's, reads of the rules included.
    bool TakeBlock(std::span<const std::uint8_t> block);

    // A PID as the unit gave it, with the text that shows it.
    struct ShownPid {
        QString text;
        std::uint32_t pid = 0;
    };

    std::unique_ptr<BlockBinding> params_;
    std::array<std::optional<ShownPid>, 4> shownPids_{};
    UnitView layoutAsBuilt_;
    bool settingRate_ = false;
};

}  // namespace vek
