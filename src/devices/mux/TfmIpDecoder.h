#pragma once
// The frame of the multi-channel IP decoder (type 0x59): twelve IP inputs
// (IP Setting), the program each of the twelve output channels decodes (Mux,
// through TIpDecoderMul, by button or by dragging an input program onto an
// output channel), each channel's picture, sound and audio stream (CH1 to
// CH12) and the channel bitrates (Realtime Monitor). The main window builds
// it itself as its page 89. Controls wait for the frame's first use (see
// TfmDev); until then the pointers below are null.
#include "devices/mux/IpDecoderReplies.h"
#include "frames/TfmDev.h"

#include <QPoint>

#include <array>
#include <functional>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace vek {

class BlockBinding;
class IpInputMonitor;
class IpSettingPage;
class RadioGroup;
class TExtrScrollBar;
class TIpDecoderMul;

class TfmIpDecoder : public TfmDev {
    Q_OBJECT
public:
    static constexpr int kTypeCode = 0x59;
    static constexpr int kParamsTimeoutMs = 1000;
    static constexpr int kChannelSetTimeoutMs = 3000;
    static constexpr int kAudioTimeoutMs = 1000;
    // The pointer must move this far (either way) before a drag starts.
    static constexpr int kDragDistance = 6;

    explicit TfmIpDecoder(QWidget* owner);
    ~TfmIpDecoder() override;

    void SetActive(bool active) override;
    void LoadCaptions() override;
    int AfterFactorySetting() override;
    void RefreshStatus() override;
    void OnAddressChanged(bool changed) override;
    void SetImageList(const TImageList* images) override;

    // One channel page's controls.
    struct Channel {
        QWidget* page = nullptr;
        QGroupBox* gbVideo = nullptr;
        TExtrScrollBar* brightness = nullptr;
        TExtrScrollBar* contrast = nullptr;
        TExtrScrollBar* saturation = nullptr;
        QGroupBox* gbAudio = nullptr;
        TExtrScrollBar* volume = nullptr;
        RadioGroup* rgAudioChannel = nullptr;
        QGroupBox* gbAudioSelect = nullptr;
        QComboBox* cbAudioSelect = nullptr;
    };

    void btnGetClick();
    void btnRefreshInputClick();
    void btnRefreshOutClick();
    void btnSelectPrgClick();
    void btnUnSelectClick();
    // Showing channel page n (1-based): the audio selection and the
    // channel's audio PIDs.
    void ChannelPageShow(int n);

    // The drag from the input tree (points in viewport coordinates).
    void tvInputProgramMouseDown(Qt::MouseButton button, const QPoint& at);
    void tvInputProgramMouseMove(Qt::MouseButtons buttons, const QPoint& at);
    bool tvOut1ProgramDragOver(const QObject* source, const QPoint& at) const;
    void tvOut1ProgramDragDrop(const QObject* source, const QPoint& at);
    // Starts the drag of the input tree; the platform's drag unless replaced.
    std::function<void()> StartDrag;

    // Caps every wait of the frame and its pages (tests); 0: as designed.
    void SetTimeoutCap(int ms);

    TIpDecoderMul& Model() { return *model_; }
    BlockBinding& ChannelParams() { return *params_; }
    const AudioSelection& AudioChoice() const { return audioSelection_; }

    QTabWidget* pgcIpDecoder = nullptr;
    QWidget* tabMul = nullptr;
    QWidget* tabIpSetting = nullptr;
    QWidget* tabMonitor = nullptr;
    QGroupBox* xx = nullptr;
    QTreeWidget* tvInputProgram = nullptr;
    QTreeWidget* tvOut1Program = nullptr;
    QPushButton* btnRefreshInput = nullptr;
    QPushButton* btnRefreshOut = nullptr;
    QPushButton* btnSelectPrg = nullptr;
    QPushButton* btnUnSelect = nullptr;
    QLabel* lblInputRefreshTimeOut = nullptr;
    QLineEdit* edtTransMux_Timeout = nullptr;
    IpSettingPage* ipSetting = nullptr;
    IpInputMonitor* monitor = nullptr;
    std::array<Channel, kIpDecoderChannels> channels;
    QWidget* Panel1 = nullptr;
    QPushButton* btnGet = nullptr;
    QPushButton* btnSet = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildPages();
    QWidget* BuildMuxPage();
    void BuildChannelPage(int n);
    void BindChannelParams();
    void AttachChannelHandlers(int n);
    // Writes one byte of channel n's record as last read and sends the record.
    void SendChannelByte(int n, std::size_t byte, std::uint8_t value);
    void AudioSelectChange(int n);
    // The reads of a page when it is shown.
    void PageShow(const QWidget* page);
    void FillAudioList(int n, const std::vector<std::uint16_t>& pids);
    void RebuildTrees();
    // The reads of a showing, in their order.
    void ReadOnActivation();
    void PaintTrees();
    int Wait(int ms) const { return capMs_ > 0 && capMs_ < ms ? capMs_ : ms; }

    std::unique_ptr<TIpDecoderMul> model_;
    std::unique_ptr<BlockBinding> params_;
    const TImageList* images_ = nullptr;
    AudioSelection audioSelection_{};
    bool dragArmed_ = false;
    QPoint dragFrom_;
    int capMs_ = 0;
    // The unit was offline when the page showed: read once it comes online.
    bool unreadSinceShown_ = false;
};

}  // namespace vek
