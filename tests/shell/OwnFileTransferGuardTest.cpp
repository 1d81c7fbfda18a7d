// The frames and pages whose Local Save and Load write and read a file of
// their own (not the unit's configuration blob), through the toolbar's
// commands or the page's own buttons, against a unit that drops, duplicates,
// slows or delays past the wait one reply, or never gets one request. What
// is known good comes from the same steps without a fault. Whatever the unit
// does: a saved file holds exactly what a fault-free save gives, or the old
// file stays and the operator is told; a load told as done leaves the unit
// holding what a fault-free load leaves. And on the 0x79 multiplexer, whose
// configuration blob the toolbar loads: an Undo after the load takes back the
// load, never the page's change before it without a word.
#include "shell/mainwindow/DeviceCommands.h"

#include "ShellFiles.h"
#include "core/DeviceLink.h"
#include "core/ConfigBlob.h"
#include "core/PageTimeouts.h"
#include "core/UndoRedo.h"
#include "devices/modulator/TfmAtsc_t_modulatorFrame.h"
#include "devices/modulator/TfmD75.h"
#include "devices/mux/EnMulMultiplexPart.h"
#include "devices/mux/EnMulProgramPage.h"
#include "devices/mux/FourOutMuxTimeout.h"
#include "devices/mux/TfmD79.h"
#include "devices/mux/TfmDs3QamModulator.h"
#include "devices/mux/TfmEnMulPage.h"
#include "devices/mux/TfmEnParams.h"
#include "devices/mux/TfmEn_Mul.h"
#include "devices/mux/TransMuxPrograms.h"
#include "devices/mux/TransMuxTimeout.h"
#include "frames/TDevMange.h"
#include "pages/PageHostDouble.h"
#include "pages/MuxPidPassSheet.h"
#include "pages/MuxRemoteSettings.h"
#include "pages/TfmEnc4in1Page.h"
#include "pages/StandAloneScramblerAc.h"
#include "pages/StandAloneScramblerConfig.h"
#include "pages/StandAloneScramblerFile.h"
#include "pages/StandAloneScramblerPrograms.h"
#include "pages/TfmEncoderPage.h"
#include "pages/TfmMuxPage.h"
#include "pages/TfmQamPage.h"
#include "pages/TfmStandAloneScramblerPage.h"
#include "support/HeadEndEmulator.h"
#include "support/SelectionDouble.h"
#include "support/emulator/AdapterUnits.h"
#include "support/emulator/Ds3QamModulatorUnits.h"
#include "support/emulator/Enc4in1EncoderUnit.h"
#include "support/emulator/EnMulUnit.h"
#include "support/emulator/FirstGenEncoderUnit.h"
#include "support/emulator/FirstGenQamUnit.h"
#include "support/emulator/IpMux79Unit.h"
#include "support/emulator/SingleOutputMuxUnits.h"
#include "support/emulator/StandAloneScramblerUnit.h"
#include "support/emulator/TerrestrialModulatorUnits.h"
#include "support/qt/DialogScript.h"
#include "support/qt/RunUntilClosed.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>

using namespace vek;
using namespace vek::test;

// Named, so the unity build keeps these apart from the blob guard's helpers.
namespace own_file_guard {

// Each reply is awaited this long; a late reply comes well after it.
constexpr int kWaitMs = 1000;
constexpr std::chrono::milliseconds kSlow{150};
constexpr std::chrono::milliseconds kLate{kWaitMs + 500};

enum class Fault { None, Drop, Twice, Slow, Late, Lost };

const char* FaultName(Fault f)
{
    switch (f) {
    case Fault::None: return "none";
    case Fault::Drop: return "drops the reply to";
    case Fault::Twice: return "duplicates the reply to";
    case Fault::Slow: return "slows the reply to";
    case Fault::Late: return "answers late";
    case Fault::Lost: return "never gets";
    }
    return "?";
}

// One fault on request number `at` that the unit receives after Arm.
class FaultJudge : public RequestJudge {
public:
    void Arm(Fault fault, int at)
    {
        std::lock_guard lock(mutex_);
        fault_ = fault;
        at_ = at;
        count_ = 0;
    }
    RequestFate Judge(const Bytes&, bool silent) override
    {
        if (silent)
            return RequestFate::Silenced;
        std::lock_guard lock(mutex_);
        hit_ = fault_ != Fault::None && count_++ == at_;
        if (hit_ && fault_ == Fault::Drop)
            return RequestFate::ReplyLost;
        if (hit_ && fault_ == Fault::Lost)
            return RequestFate::RequestLost;
        return RequestFate::Answered;
    }
    void Deliver(const Bytes&, std::vector<FakeDevice::Reply>& replies) override
    {
        std::lock_guard lock(mutex_);
        if (!hit_)
            return;
        if (fault_ == Fault::Twice) {
            const std::vector<FakeDevice::Reply> again = replies;
            replies.insert(replies.end(), again.begin(), again.end());
        }
        for (FakeDevice::Reply& reply : replies)
            reply.delay = fault_ == Fault::Slow ? kSlow : fault_ == Fault::Late ? kLate : reply.delay;
    }

private:
    std::mutex mutex_;
    Fault fault_ = Fault::None;
    int at_ = -1;
    int count_ = 0;
    bool hit_ = false;
};

void ShortenWaits(BlockBinding& block)
{
    block.Exchange().getTimeoutMs = kWaitMs;
    block.Exchange().setTimeoutMs = kWaitMs;
}

// A unit and the frame or page that shows it, read as the operator's Refresh does.
class Rig {
public:
    virtual ~Rig() = default;
    virtual HeadEndUnit& Unit() = 0;
    virtual void Read() = 0;
    // An edit after the read, so the file differs where a unit's values do not.
    virtual void Edit() {}
    // What of the unit its file carries.
    virtual Bytes Held() = 0;
    virtual TfmDev* Frame() { return nullptr; }
    virtual TMainPage* Page() { return nullptr; }
    // The main window refreshes the page after a load, under the progress dialog.
    virtual bool RefreshesAfterLoad() const { return false; }
    // A page whose file the toolbar does not reach: its own buttons save and
    // load it (a load as the operator sends it to the unit).
    virtual bool OwnButtons() const { return false; }
    virtual void PressSave() {}
    virtual void PressLoad() {}
};

// The unit's reply to one request, asked past the code under test.
Bytes AskUnit(HeadEndUnit& unit, const Bytes& request)
{
    Bytes reply(2048, 0);
    const int n = UdpRequestBuf(unit.ip(), unit.port(), request.data(), int(request.size()), reply.data(),
                                int(reply.size()), kWaitMs);
    reply.resize(n > 0 ? std::size_t(n) : 0);
    return reply;
}

UnitProfile Variant(UnitProfile profile, int variant)
{
    profile.variant = variant;
    return profile;
}

class AtscRig : public Rig {
public:
    explicit AtscRig(int variant) : unit_(Variant(TerrestrialModulatorUnits::AtscT(), variant))
    {
        selection_.selectUnit(TfmAtsc_t_modulatorFrame::kTreeKind, unit_.ip(), unit_.port());
        frame_.EnsureContent();
        frame_.LoadCaptions();
        frame_.SetAddress(unit_.ip(), unit_.port());
        ShortenWaits(frame_.Block());
    }
    HeadEndUnit& Unit() override { return unit_; }
    void Read() override { frame_.btnGet->click(); }
    Bytes Held() override { return unit_.BlockOf({0x47, 0x63, 0x01}); }
    TfmDev* Frame() override { return &frame_; }

private:
    HeadEndUnit unit_;
    SelectionDouble selection_;
    TfmAtsc_t_modulatorFrame frame_{nullptr};
};

class CommsUnitRig : public Rig {
public:
    explicit CommsUnitRig(int variant) : unit_(Variant(AdapterUnits::D75(), variant))
    {
        selection_.selectUnit(TfmD75::kTreeKind, unit_.ip(), unit_.port());
        frame_.SetAddress(unit_.ip(), unit_.port());
        frame_.LoadCaptions();
        ShortenWaits(frame_.Block());
    }
    HeadEndUnit& Unit() override { return unit_; }
    void Read() override { frame_.btnGet->click(); }
    void Edit() override { frame_.cbPowSet->setCurrentText(QStringLiteral("6")); }
    Bytes Held() override { return unit_.BlockOf({0x47, 0x75, 0x01}); }
    TfmDev* Frame() override { return &frame_; }
    bool OwnButtons() const override { return true; }
    void PressSave() override { frame_.btnSaveCfg->click(); }
    void PressLoad() override
    {
        frame_.btnLoadCfg->click();
        frame_.btnSet->click();
    }

private:
    HeadEndUnit unit_;
    SelectionDouble selection_;
    TfmD75 frame_{nullptr};
};

class Ds3Rig : public Rig {
public:
    explicit Ds3Rig(int variant) : unit_(Ds3QamModulatorUnit(variant))
    {
        selection_.selectUnit(TfmDs3QamModulator::kTreeKind, unit_.ip(), unit_.port());
        SetTransMuxTimeout(kWaitMs);
        frame_.SetAddress(unit_.ip(), unit_.port());
        frame_.LoadCaptions();
        frame_.SetParameterTimeout(kWaitMs);
        frame_.Programs().SetRebuildTimeout(kWaitMs);
        ShortenWaits(frame_.QamBlock());
        frame_.SetActive(true);
    }
    ~Ds3Rig() override { frame_.SetActive(false); }
    HeadEndUnit& Unit() override { return unit_; }
    void Read() override { frame_.btnGetInput->click(); }
    void Edit() override { frame_.edtFreq->setText(QStringLiteral("666")); }
    Bytes Held() override { return unit_.BlockOf({0x47, 0x58, 0x03}); }
    TfmDev* Frame() override { return &frame_; }

private:
    HeadEndUnit unit_;
    SelectionDouble selection_;
    TfmDs3QamModulator frame_{nullptr};
};

// A main-window page on a unit that keeps its block in a state of its own.
template <class State, class PageType>
class PageRig : public Rig {
public:
    PageRig(int kind, int variant, std::shared_ptr<State> state, UnitProfile (*unitOf)(std::shared_ptr<State>))
        : state_(std::move(state)), unit_(Variant(unitOf(state_), variant))
    {
        host_.node = {true, std::uint8_t(kind), unit_.ip(), unit_.port()};
        page_.SetHost(&host_);
    }
    HeadEndUnit& Unit() override { return unit_; }
    Bytes Held() override
    {
        std::lock_guard lock(state_->mutex);
        return state_->block;
    }
    TMainPage* Page() override { return &page_; }

protected:
    std::shared_ptr<State> state_;
    HeadEndUnit unit_;
    PageHostDouble host_;
    PageType page_;
};

class Enc4in1Rig : public PageRig<Enc4in1EncoderState, TfmEnc4in1Page> {
public:
    explicit Enc4in1Rig(int variant) : PageRig(9, variant, Enc4in1EncoderState::Plausible(), Enc4in1EncoderUnit)
    {
        ShortenWaits(page_.Block());
    }
    void Read() override { page_.BitBtn1Click(); }
};

class EncoderRig : public PageRig<SingleChannelEncoderState, TfmEncoderPage> {
public:
    explicit EncoderRig(int variant)
        : PageRig(1, variant, std::make_shared<SingleChannelEncoderState>(), SingleChannelEncoderUnit)
    {
        ShortenWaits(page_.Params());
    }
    void Read() override { page_.Refresh(); }
    void Edit() override { page_.Edit10->setText(QStringLiteral("Other")); }
};

class EnMulRig : public Rig {
public:
    explicit EnMulRig(int variant) : unit_(Variant(EnMulUnit(state_), variant))
    {
        selection_.selectUnit(13, unit_.ip(), unit_.port());
        TfmEn_Mul& frame = *page_.Frame();
        frame.SetAddress(unit_.ip(), unit_.port());
        frame.LoadCaptions();
        ShortenWaits(frame.Block());
        frame.autoTimeoutMs = kWaitMs;
        // The input list's wait is the operator's Timeout edit, in seconds.
        frame.multiplex->mux->edtTimeout->setText(QString::number(kWaitMs / 1000));
    }
    HeadEndUnit& Unit() override { return unit_; }
    void Read() override { page_.Frame()->ReadAll(); }
    void Edit() override { page_.Frame()->ChannelPage(0)->edtProvider->setText(QStringLiteral("Other")); }
    Bytes Held() override
    {
        std::lock_guard lock(state_->mutex);
        Bytes held = state_->block;
        held.insert(held.end(), state_->onOff.begin(), state_->onOff.begin() + state_->onOffLength);
        for (const auto& list : state_->pidPass)
            for (const auto& [from, to] : list)
                held.insert(held.end(), {std::uint8_t(from >> 8), std::uint8_t(from), std::uint8_t(to >> 8), std::uint8_t(to)});
        return held;
    }
    TMainPage* Page() override { return &page_; }

private:
    std::shared_ptr<EnMulState> state_ = EnMulState::Plausible();
    HeadEndUnit unit_;
    SelectionDouble selection_;
    TfmEnMulPage page_;
};

class QamRig : public PageRig<FirstGenQamState, TfmQam> {
public:
    explicit QamRig(int variant) : PageRig(3, variant, FirstGenQamState::Plausible(), FirstGenQamUnit)
    {
        page_.SetWaits({kWaitMs, kWaitMs, kWaitMs, kWaitMs, kWaitMs, kWaitMs, kWaitMs, kWaitMs});
        page_.RunHook(PageHook::SetQamAddress, {});
    }
    void Read() override { page_.BitBtn34Click(); }
    void Edit() override { page_.Edit42->setText(QStringLiteral("0.3")); }
};

class ScramblerRig : public Rig {
public:
    explicit ScramblerRig(int variant) : unit_(Variant(StandAloneScramblerUnit(), variant))
    {
        // Offline: selecting the unit starts no status worker.
        host_.node = {true, 8, unit_.ip(), unit_.port()};
        host_.online = false;
        page_.SetHost(&host_);
        page_.Config()->Versions().timeoutMs = kWaitMs;
        page_.RunHook(PageHook::ResetScramblerPage, {});
        page_.File().replyTimeoutMs = kWaitMs;
        ShortenWaits(page_.Config()->Block());
        page_.Programs()->listTimeoutMs = kWaitMs;
        page_.Ac().pieceTimeoutMs = kWaitMs;
        page_.statusTimeoutMs = kWaitMs;
    }
    HeadEndUnit& Unit() override { return unit_; }
    // The save reads the unit itself.
    void Read() override {}
    // The configuration block and the AC table (one datagram) as the unit answers them.
    Bytes Held() override
    {
        Bytes held = AskUnit(unit_, {0x47, 0x40, 0x03});
        const Bytes ac = AskUnit(unit_, {0x47, 0x40, 0x05});
        held.insert(held.end(), ac.begin(), ac.end());
        return held;
    }
    TMainPage* Page() override { return &page_; }
    bool RefreshesAfterLoad() const override { return true; }

private:
    HeadEndUnit unit_;
    PageHostDouble host_;
    TfmStandAloneScramblerPage page_;
};

class MuxRig : public Rig {
public:
    // Another unit: other programs' names, rate, PID pass list and block.
    explicit MuxRig(int variant) : unit_(SingleOutputMuxUnit(state_))
    {
        if (variant != 0) {
            std::lock_guard lock(state_->mutex);
            state_->channels[0][1].entry[20] = 'X';
            state_->outputKbps = 38500;
            state_->pidPass[2] = {0x01, 0x00, 0x31, 0x01, 0x31};
            state_->auxBlock = {0x07, 0x08};
        }
        RunningPageTimeouts().out2MuxTimeoutMs = kWaitMs;
        host_.node = {true, 2, unit_.ip(), unit_.port()};
        page_.SetHost(&host_);
        page_.SetTimings({kWaitMs, kWaitMs, kWaitMs, kWaitMs, 0, kWaitMs});
        page_.TabSheet32->SetTimings({kWaitMs, kWaitMs});
        page_.TabSheet35->SetReadTimeout(kWaitMs);
        page_.RunHook(PageHook::MuxLayersToLayer1, {});
    }
    ~MuxRig() override { RunningPageTimeouts().out2MuxTimeoutMs = timeoutBefore_; }
    HeadEndUnit& Unit() override { return unit_; }
    // The save reads the unit itself.
    void Read() override {}
    Bytes Held() override
    {
        std::lock_guard lock(state_->mutex);
        Bytes held;
        for (int ch = 1; ch <= 8; ++ch) {
            const Bytes list = state_->ListReply(0x08, ch);
            held.insert(held.end(), list.begin(), list.end());
        }
        held.insert(held.end(), state_->route.begin(), state_->route.end());
        const std::uint32_t kbps = state_->outputKbps;
        held.insert(held.end(), {std::uint8_t(kbps >> 16), std::uint8_t(kbps >> 8), std::uint8_t(kbps),
                                 std::uint8_t(state_->streamId >> 8), std::uint8_t(state_->streamId),
                                 state_->sdt});
        for (const Bytes& list : state_->pidPass) {
            held.push_back(std::uint8_t(list.size()));
            held.insert(held.end(), list.begin(), list.end());
        }
        held.insert(held.end(), state_->auxBlock.begin(), state_->auxBlock.end());
        return held;
    }
    TMainPage* Page() override { return &page_; }

private:
    int timeoutBefore_ = RunningPageTimeouts().out2MuxTimeoutMs;
    std::shared_ptr<SingleOutputMuxState> state_ = SingleOutputMuxState::Plausible();
    HeadEndUnit unit_;
    PageHostDouble host_;
    TfmMuxPage page_;
};

// The toolbar's commands, reaching only the rig's frame or page.
class RigHost : public DeviceCommandHost {
public:
    explicit RigHost(Rig& rig) : rig_(rig) {}
    void RunPageHook(PageHook hook, const QString& path) override
    {
        if (rig_.Page())
            rig_.Page()->RunHook(hook, path);
    }
    TfmDev* FrameOf(int) override { return rig_.Frame(); }
    TfmDev* BuiltinFrame(int) override { return nullptr; }

private:
    Rig& rig_;
};

struct Row {
    const char* name;
    int kind;
    std::function<std::unique_ptr<Rig>(int variant)> make;
};

// Runs Local Save (or Load) on the rig's unit; every message the operator
// saw since dialogs began.
QStringList RunFileCommand(Rig& rig, int kind, bool save, const QString& path, DialogScript& dialogs)
{
    RigHost host(rig);
    DeviceCommands commands(host, {.configFileTimeoutMs = kWaitMs}, [](int) {});
    // A page that asks for its file itself refuses a unit it could not read before it asks.
    dialogs.offerFile(path);
    if (!save && rig.RefreshesAfterLoad())
        dialogs.answerModal(RunUntilClosed);
    const SelectedNode selected{true, std::uint8_t(kind), rig.Unit().ip(), rig.Unit().port()};
    if (rig.OwnButtons())
        save ? rig.PressSave() : rig.PressLoad();
    else if (save)
        commands.LocalSave(selected);
    else
        commands.LocalLoad(selected);
    // The unit has taken every datagram sent before it is judged.
    rig.Unit().device().waitUntilTaken(std::chrono::milliseconds(2 * kWaitMs));
    return dialogs.messageTexts();
}

// One row: its file saved and loaded under every fault.
void GuardFiles(const Row& row)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("unit.dat");
    const Bytes oldFile = B({7, 7, 7});
    struct Hit {
        Fault fault;
        int at;  // counted from the first request of the read before a save, or of the load
    };
    const Hit hits[] = {
        {Fault::Drop, 0}, {Fault::Drop, 1},  {Fault::Twice, 0}, {Fault::Twice, 1}, {Fault::Slow, 0},
        {Fault::Late, 0}, {Fault::Late, 1},  {Fault::Lost, 0},  {Fault::Lost, 1},
    };

    {
        SCOPED_TRACE(row.name);
        // Known good: what a save without faults writes, and what a load of
        // another unit's file leaves in the unit.
        DialogScript quiet;
        Bytes good;
        Bytes foreign;
        Bytes loaded;
        {
            auto rig = row.make(0);
            rig->Read();
            const QStringList told = RunFileCommand(*rig, row.kind, true, path, quiet);
            ASSERT_TRUE(told.isEmpty()) << told.join('|').toStdString();
            good = ReadAll(path);
        }
        {
            auto rig = row.make(1);
            rig->Read();
            rig->Edit();
            const QStringList told = RunFileCommand(*rig, row.kind, true, path, quiet);
            ASSERT_TRUE(told.isEmpty()) << told.join('|').toStdString();
            foreign = ReadAll(path);
        }
        ASSERT_NE(good, foreign);
        {
            auto rig = row.make(0);
            rig->Read();
            const Bytes before = rig->Held();
            const QStringList told = RunFileCommand(*rig, row.kind, false, path, quiet);
            ASSERT_TRUE(told.isEmpty()) << told.join('|').toStdString();
            loaded = rig->Held();
            ASSERT_NE(loaded, before);
        }

        for (const Hit& h : hits) {
            SCOPED_TRACE(std::string("the unit ") + FaultName(h.fault) + " request " + std::to_string(h.at));
            FaultJudge judge;
            {
                SCOPED_TRACE("Local Save");
                DialogScript dialogs;
                auto rig = row.make(0);
                rig->Unit().SetJudge(&judge);
                WriteAll(path, oldFile);
                judge.Arm(h.fault, h.at);
                rig->Read();
                const QStringList told = RunFileCommand(*rig, row.kind, true, path, dialogs);
                rig->Unit().SetJudge(nullptr);
                const Bytes file = ReadAll(path);
                if (told.isEmpty()) {
                    EXPECT_EQ(file, good) << "nothing told: the file holds what the unit holds";
                } else {
                    EXPECT_TRUE(file == good || file == oldFile) << "told: the old file stays";
                }
            }
            {
                SCOPED_TRACE("Local Load");
                DialogScript dialogs;
                auto rig = row.make(0);
                rig->Read();
                rig->Unit().SetJudge(&judge);
                WriteAll(path, foreign);
                judge.Arm(h.fault, h.at);
                const QStringList told = RunFileCommand(*rig, row.kind, false, path, dialogs);
                rig->Unit().SetJudge(nullptr);
                if (told.isEmpty()) {
                    EXPECT_EQ(rig->Held(), loaded) << "told as done, the unit must hold the whole file";
                }
            }
            EXPECT_EQ(FilesIn(dir.path()), QStringList{"unit.dat"});
        }
    }
}

TEST(OwnFileTransferGuard, AtscTModulatorFile)
{
    GuardFiles({"ATSC-T modulator", TfmAtsc_t_modulatorFrame::kTreeKind, [](int v) { return std::make_unique<AtscRig>(v); }});
}

TEST(OwnFileTransferGuard, CommsUnitFile)
{
    GuardFiles({"communications unit", TfmD75::kTreeKind, [](int v) { return std::make_unique<CommsUnitRig>(v); }});
}

TEST(OwnFileTransferGuard, Ds3QamModulatorFile)
{
    GuardFiles({"DS3 QAM modulator", TfmDs3QamModulator::kTreeKind, [](int v) { return std::make_unique<Ds3Rig>(v); }});
}

TEST(OwnFileTransferGuard, FourInOneEncoderFile)
{
    GuardFiles({"4-in-1 encoder", 9, [](int v) { return std::make_unique<Enc4in1Rig>(v); }});
}

TEST(OwnFileTransferGuard, EncoderFile)
{
    GuardFiles({"first-generation encoder", 1, [](int v) { return std::make_unique<EncoderRig>(v); }});
}

TEST(OwnFileTransferGuard, EncoderMultiplexerFile)
{
    GuardFiles({"encoder multiplexer", 13, [](int v) { return std::make_unique<EnMulRig>(v); }});
}

TEST(OwnFileTransferGuard, FirstGenerationQamModulatorFile)
{
    GuardFiles({"first-generation QAM modulator", 3, [](int v) { return std::make_unique<QamRig>(v); }});
}

TEST(OwnFileTransferGuard, StandAloneScramblerFile)
{
    GuardFiles({"stand-alone scrambler", 8, [](int v) { return std::make_unique<ScramblerRig>(v); }});
}

TEST(OwnFileTransferGuard, SingleOutputMultiplexerFile)
{
    GuardFiles({"single-output multiplexer", 2, [](int v) { return std::make_unique<MuxRig>(v); }});
}

// The toolbar's commands, reaching one frame.
class FrameHost : public DeviceCommandHost {
public:
    explicit FrameHost(TfmDev& frame) : frame_(frame) {}
    void RunPageHook(PageHook, const QString&) override {}
    TfmDev* FrameOf(int) override { return &frame_; }
    TfmDev* BuiltinFrame(int) override { return nullptr; }

private:
    TfmDev& frame_;
};

// The 0x79 multiplexer on the toolbar: the page changes the unit, Local Load
// puts a configuration file into it, Undo; the load's upload or the snapshot
// after it fails once. Known good: the unit's configuration after the page's
// change and the file, both fetched past the code under test.
TEST(OwnFileTransferGuard, IpMultiplexerLoadThenUndo)
{
    using F = Mux79TransferFault;
    const struct {
        const char* what;
        bool upload;  // the fault hits the load's upload, else the snapshot's download
        F fault;
        int at;
    } hits[] = {
        {"no fault", false, F::None, 0},
        {"the load's start reply dropped", true, F::Drop, 0},
        {"the answer to the load's last block dropped", true, F::Drop, 1},
        {"the snapshot's block dropped", false, F::Drop, 1},
        {"the snapshot's block twice", false, F::Twice, 1},
    };
    const int timeoutBefore = FourOutMuxTimeout();
    SetFourOutMuxTimeout(kWaitMs);
    QTemporaryDir dir;
    const QString path = dir.filePath("unit.cfg");
    const auto fetch = [](HeadEndUnit& unit) {
        std::vector<std::uint8_t> blob;
        EXPECT_TRUE(FetchConfigBlob(unit.ip(), unit.port(), blob, kWaitMs));
        return blob;
    };
    for (const auto& h : hits) {
        SCOPED_TRACE(h.what);
        ProcessUndoRedo().Clear();
        auto knobs = std::make_shared<IpMux79Knobs>();
        HeadEndUnit unit(IpMux79Unit(knobs));
        SelectionDouble selection;
        selection.selectUnit(0x79, unit.ip(), unit.port());
        GetDevMange().Add(unit.ip(), 0x79);
        TfmD79 frame(nullptr);
        frame.SetSnapshotTimeout(kWaitMs);
        frame.SetConfigFileTimeout(kWaitMs);
        frame.LoadCaptions();
        frame.SetD79ItemTimeouts(kWaitMs, kWaitMs);
        frame.SetAddress(unit.ip(), unit.port());
        frame.SetOnline(true);
        frame.SetActive(true);
        const auto eit = [&frame](bool input1) {
            frame.btnMulGet->click();
            frame.chkCh[0]->setChecked(input1);
            frame.btnMulSet->click();
        };
        // The file: EIT of input 1 off. Then the unit as before, and the change: ECM insertion on.
        eit(false);
        WriteAll(path, fetch(unit));
        eit(true);
        frame.btnCA_PMT_GET->click();
        frame.chkCA_PMT->setChecked(true);
        frame.btnCA_PMT_SET->click();
        const Bytes changed = fetch(unit);
        const Bytes file = ReadAll(path);
        ASSERT_NE(changed, file);

        DialogScript dialogs;
        knobs->faultAt = h.at;
        (h.upload ? knobs->uploadFault : knobs->downloadFault) = h.fault;
        FrameHost host(frame);
        DeviceCommands commands(host, {.configFileTimeoutMs = kWaitMs}, [](int) {});
        const SelectedNode selected{true, 0x79, unit.ip(), unit.port()};
        dialogs.answerFile(path);
        commands.LocalLoad(selected);
        commands.Undo(selected);
        const Bytes after = fetch(unit);
        if (dialogs.messages().empty()) {
            EXPECT_EQ(after, changed) << "nothing told: Undo takes back the load and nothing before it";
        } else {
            EXPECT_TRUE(after == changed || after == file) << "told: the change before the load stays";
        }
        frame.SetActive(false);
        GetDevMange().Remove(unit.ip(), 0x79);
    }
    ProcessUndoRedo().Clear();
    SetFourOutMuxTimeout(timeoutBefore);
}

}  // namespace own_file_guard
