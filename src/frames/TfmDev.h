#pragma once
// The base of every device frame. The main window places one frame per device
// type on a hidden tab page and drives it only through the virtual operations
// below: it tells the frame the selected device's address, hands it the main
// window, activates it and forwards the toolbar commands. While active, the
// poll timer asks the online registry about the device once a second and
// reports the online and offline edges.
//
// A family frame derives from TfmDev, sets `DevType` in its constructor and
// overrides what it needs (LoadCaptions always; SetActive, RefreshStatus,
// AfterFactorySetting as a rule). Every operation runs on the UI thread.
//
// A frame with many controls builds them through BuildContent. While the
// main window creates its pages (a DeferContent scope is alive) that build
// waits for the frame's first use, so a page costs little until the
// operator opens it:
//
//   TfmHeavy::TfmHeavy(QWidget* owner) : TfmDev(owner) { BuildContent([this] { BuildControls(); }); }
//   void TfmHeavy::LoadCaptions() { if (AfterContent([this] { LoadCaptions(); })) return; ... }
//   void TfmHeavy::SetActive(bool active) { if (active) EnsureContent(); ... }
#include "core/ConfigBlob.h"
#include "frames/UnitAddress.h"
#include "platform/PollWorker.h"
#include "widgets/DeferredContent.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <string>

class QTimer;

namespace vek {

class TMainInterface;

// The main window's node images, kept by frames with program trees.
using TImageList = QList<QIcon>;

class TfmDev : public QWidget, public UnitAddress {
    Q_OBJECT
public:
    // The longest IP text a frame keeps.
    static constexpr int kMaxIpLength = 15;
    static constexpr int kPollIntervalMs = 1000;

    explicit TfmDev(QWidget* owner);
    ~TfmDev() override;

    // --- virtual operations, in slot order -------------------------------
    virtual void SetAddress(const std::string& ip, int port);
    virtual void SetOnline(bool online);
    virtual void SetActive(bool active);
    // Upload a file as the unit's configuration / download it into a file.
    virtual ConfigFileResult LoadConfigFile(const QString& path);
    virtual ConfigFileResult SaveConfigFile(const QString& path);
    virtual void LoadCaptions();
    // After the main window's own 47 0B: what the frame does then (most
    // re-read the unit); the base sends nothing more.
    virtual int AfterFactorySetting();
    // 47 15; as above.
    virtual int Restart();
    // 47 09; as above.
    virtual int RemoteSave();
    // 47 97; both outputs 0 unless a reply came, then reply bytes 2 and 3
    // (0 where the reply stopped short). The result is the hardware version,
    // or -1 without a reply.
    virtual int ReadVersion(int& hardwareVersion, int& softwareVersion);
    // Does the unit at that address identify itself with this frame's type?
    // Called from the monitor thread for the analog modulator's frame.
    virtual bool CheckDeviceType(const std::string& ip, int port);
    virtual void RefreshStatus();
    virtual void SetImageList(const TImageList* images);
    virtual void OnMainClose();
    virtual bool CanUndo();
    virtual bool CanRedo();
    virtual void Undo();
    virtual void Redo();
    virtual void OnOnline();
    virtual void OnOffline();
    virtual void OnAddressChanged(bool changed);
    // A command replaced the unit's whole configuration (a Local or Remote
    // Load, the factory setting): nothing read from it before stands. The
    // base forgets every read (ForgetUnitReads) and, while the frame is
    // shown, activates it afresh, so it reads the unit as a first showing
    // does; what it does not read waits for the operator's Get.
    virtual void UnitReplaced();
    // The unit was told to restart: it may answer a moment longer with what
    // it held, then comes back with its saved configuration. Every read is
    // forgotten and nothing is read now; the next activation (the monitor
    // seeing it back, another selection) or the operator's Get reads it.
    virtual void UnitRestarted();

    // Every view blanked and every read mark dropped, as for another unit;
    // the frame keeps its address, its online state and its activation.
    void ForgetUnitReads();

    // 47 0B from the frame's own button; the request's result (reply length,
    // or -1 without a reply).
    int FactorySetting();

    // --- plain accessors ---------------------------------------------------
    const std::string& GetIp() const override { return ip_; }
    int GetPort() const override { return port_; }
    int GetDevType() const { return DevType; }
    void SetMainInterface(TMainInterface* mainInterface) { mainInterface_ = mainInterface; }
    TMainInterface* MainInterface() const { return mainInterface_; }
    // Whether the monitor currently sees this frame's device answering.
    bool IsDeviceOnline() const;
    bool IsActive() const { return active_; }
    // The online state last seen by the poll timer or told by SetOnline.
    bool IsOnline() const { return online_; }

    // Builds the controls the frame left for its first use, then runs the
    // calls that waited for them; nothing when they are built. The main
    // window calls it before it shows the frame; showing the frame or
    // activating it through TfmDev::SetActive does it too.
    void EnsureContent();
    bool ContentBuilt() const { return content_.Built(); }

    // Receive timeout of the common two-byte commands; tests shorten it.
    void SetCommonCommandTimeout(int ms) { commonTimeoutMs_ = ms; }
    // The wait for each reply of a configuration transfer; tests shorten it.
    void SetConfigFileTimeout(int ms) { configFileTimeoutMs_ = ms; }

    QTimer* Timer1;

public slots:
    // One poll: RefreshStatus while online, then the online/offline edge.
    void Timer1Timer();

public:
    // A poll's ask (PollAsk) is out.
    bool StatusPollRunning() const { return statusPoll_.Running(); }

protected:
    // Runs build now, or at the first use while a DeferContent scope is
    // alive. Called once, at the end of the frame's constructor.
    void BuildContent(std::function<void()> build);
    // While the content waits, keeps call for after its build and is true;
    // false when the content is there and the caller goes on.
    bool AfterContent(std::function<void()> call);

    void showEvent(QShowEvent* event) override;

    // A poll's ask, off the UI thread: ask works on copied values only (the
    // unit it is handed, the wait; never a widget), show gets its result on
    // the UI thread unless the frame shows another unit than the one asked
    // (PolledUnit) by then, its poll stopped or it is gone. False, with
    // nothing asked, while the last ask is still out: a silent unit is asked
    // no faster than the timer ticks.
    template <class Result>
    bool PollAsk(std::function<Result(const PollUnit&)> ask, std::function<void(Result)> show)
    {
        PollUnit unit = PolledUnit();
        return statusPoll_.Ask<Result>(
            this, unit, [unit, ask = std::move(ask)] { return ask(unit); }, std::move(show));
    }
    // The unit the frame's poll asks now: its address; a frame whose status
    // comes from another port names that one.
    virtual PollUnit PolledUnit() const { return {GetIp(), GetPort()}; }

    // Whether the last SetActive(true) found the frame active already at the
    // same address: the monitor re-activates the shown frame whenever any
    // unit comes online. A frame then keeps what the operator sees and edits;
    // one that needs fresh data re-reads it, it never clears it.
    bool IsReactivation() const { return reactivation_; }

    // The device type code of the frame's device kind; 0 in the base.
    int DevType = 0;

private:
    void SetTimerEnabled(bool enabled);

    PollWorker statusPoll_{[this] { return PolledUnit(); }};

    std::string ip_;
    int port_ = 0;
    bool active_ = false;
    bool reactivation_ = false;
    bool addressChangedSinceActivation_ = false;
    TMainInterface* mainInterface_ = nullptr;
    bool online_ = false;
    int commonTimeoutMs_;
    int configFileTimeoutMs_ = kConfigFileTimeoutMs;
    DeferredContent content_;
};

}  // namespace vek
