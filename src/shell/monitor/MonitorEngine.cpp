#include "shell/monitor/MonitorEngine.h"

#include "core/DebugLog.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <limits>

namespace vek {

namespace {

constexpr int kTypeIpQam = 144;       // reports its state in the identity's status bits
constexpr int kTypeE1Adapter = 80;    // probed by its own request
constexpr int kTypeQpskTransMux = 82;
constexpr int kTypeAnalogModulator = 10;
constexpr int kKindQpskTransMux = 16;  // tree kinds of the two built-in frames
constexpr int kKindE1Adapter = 17;
constexpr int kKindQpsk = 4;           // first-generation frames told of each state
constexpr int kKindEncoderMux = 13;
constexpr int kKindEncoder = 1;
constexpr int kKindMultiplexer = 2;
constexpr int kKindTeletextMux = 12;
constexpr std::size_t kTeletextMinReply = 6;

bool IsRejection(const std::vector<u8>& reply)
{
    return reply.size() >= 2 && reply[0] == 0xFF && reply[1] == 0xFF;
}

bool IsOnlineAnswer(int kind, const std::vector<u8>& reply)
{
    return !reply.empty() && !IsRejection(reply) &&
           (kind != kKindTeletextMux || reply.size() >= kTeletextMinReply);
}

// Whole milliseconds until t, rounded up so a wait never ends before it.
int MsUntil(std::chrono::steady_clock::time_point t, std::chrono::steady_clock::time_point now)
{
    if (t <= now)
        return 0;
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(t - now).count();
    return static_cast<int>(std::min<long long>(ms, std::numeric_limits<int>::max()));
}

}  // namespace

bool IsFirstGenerationKind(int kind) { return !FirstGenerationProbeOf(kind).empty(); }

std::vector<u8> FirstGenerationProbeOf(int kind)
{
    switch (kind) {
    case 1: return {0x05};
    case 2: case 11: case 15: return {0x47, 0x10};
    case 3: return {0x47, 0x44, 0x03};
    case 4: return {0x47, 0x35};
    case 5: return {0x47, 0x41, 0x01};
    case 6: return {0x47, 0x42, 0x06};
    case 8: return {0x47, 0x40, 0x07};
    case 9: return {0x01};
    case 12: return {0x47, 0x43, 0x10};
    case 13: return {0x47, 0x48, 0x10};
    default: return {};
    }
}

bool IdentityMatches(int word, int type)
{
    if (word < 0)
        return false;
    // Some units send their type word in the other byte order.
    if ((type == 14 || type == 134 || type == 144 || type == 145) && word > 255)
        word = ((word & 0xFF) << 8) | ((word >> 8) & 0xFF);
    if (type == 14 && word == 73)
        word = 14;
    if (type == 21 && word == 86)
        word = 21;
    return word == type;
}

int StatusImage(int statusBits)
{
    switch (statusBits) {
    case 3: return kImageStatus50;
    case 5: return kImageStatus51;
    case 7: return kImageStatus49;
    default: return kImageOnline;
    }
}

MonitorEngine::MonitorEngine(DeviceTreeModel& tree, TDevMange& online, TDevWarringMange& alarms,
                             MonitorProbes& probes, MonitorSink& sink, MonitorSleeper& sleeper,
                             MonitorTimings timings)
    : tree_(tree), online_(online), alarms_(alarms), probes_(probes), sink_(sink),
      sleeper_(sleeper), timings_(timings)
{
}

void MonitorEngine::Run()
{
    for (;;) {
        bool goOn = true;
        try {
            goOn = RunPass();
        } catch (const std::exception& e) {
            busy_ = false;
            DebugLog(std::string("monitor pass: ") + e.what());
        }
        try {
            if (goOn)
                goOn = PauseAfterPass();
        } catch (const std::exception& e) {
            busy_ = false;
            DebugLog(std::string("monitor pause: ") + e.what());
            goOn = sleeper_.Sleep(timings_.passPauseMs);
        }
        if (!goOn)
            return;
    }
}

bool MonitorEngine::PauseAfterPass()
{
    const Clock::time_point end = sleeper_.Now() + std::chrono::milliseconds(timings_.passPauseMs);
    for (;;) {
        std::optional<Clock::time_point> due;
        for (const PendingRetry& r : retries_)
            due = due ? std::min(*due, r.due) : r.due;
        const bool retryFirst = due && *due < end;
        const int wait = MsUntil(retryFirst ? *due : end, sleeper_.Now());
        if (wait > 0 && !sleeper_.Sleep(wait))
            return false;
        if (!retryFirst)
            return true;
        if (!RunDueRetries())
            return false;
    }
}

bool MonitorEngine::IsRetryPending(DevNodeId id) const
{
    return std::any_of(retries_.begin(), retries_.end(),
                       [id](const PendingRetry& r) { return r.node.id == id; });
}

bool MonitorEngine::RunDueRetries()
{
    for (;;) {
        if (sleeper_.StopRequested())
            return false;
        const Clock::time_point now = sleeper_.Now();
        const auto it = std::find_if(retries_.begin(), retries_.end(),
                                     [now](const PendingRetry& r) { return r.due <= now; });
        if (it == retries_.end())
            return true;
        const PendingRetry retry = std::move(*it);
        retries_.erase(it);
        // A node edited or deleted meanwhile is judged afresh on the next pass.
        if (!tree_.standsAs(retry.node) || (retry.kind == kKindTeletextMux && !teletextProbe_.load()))
            continue;
        busy_ = true;
        // Asked again on the first probe's socket: a late answer to the first counts.
        const std::vector<u8> reply = retry.probe->Ask();
        if (sleeper_.StopRequested()) {
            busy_ = false;
            return false;
        }
        Settle(retry.node, retry.kind, IsOnlineAnswer(retry.kind, reply));
        busy_ = false;
        WaitForDeletion();
    }
}

void MonitorEngine::WaitForDeletion()
{
    if (gate_) {
        // Waits while a node is being deleted.
        std::lock_guard wait(*gate_);
    }
}

bool MonitorEngine::RunPass()
{
    // The node count is read anew for every index: nodes come and go meanwhile.
    for (std::size_t i = 0;; ++i) {
        if (sleeper_.StopRequested())
            return false;
        const std::optional<DevNodeSnapshot> node = tree_.snapshotAt(i);
        if (!node)
            return true;
        busy_ = true;
        if (node->kind != DevNodeRecord::kFreqPoint && !IsRetryPending(node->id))
            WatchUnit(*node);
        busy_ = false;
        if (!sleeper_.Sleep(timings_.unitPauseMs))
            return false;
        WaitForDeletion();
        if (!RunDueRetries())
            return false;
    }
}

void MonitorEngine::WatchUnit(const DevNodeSnapshot& asked)
{
    const int type = probes_.RefineKind(asked.ip, asked.port, asked.kind);
    // The refined kind goes only to the node that was asked; the operator's
    // edit made meanwhile stays, and the next pass judges the node afresh.
    const std::optional<DevNodeSnapshot> node = tree_.applyIfStandsAs(
        asked, {.kind = type != asked.kind ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(type))
                                           : std::nullopt,
                .image = {}});
    if (!node || type == DevNodeRecord::kFreqPoint)
        return;

    bool online = false;
    int registered = type;
    if (IsFirstGenerationKind(type)) {
        if (type == kKindTeletextMux && !teletextProbe_.load())
            return;
        if (ProbeFirstGeneration(*node, type, online) != Probe::Judged)
            return;
    } else {
        const std::optional<int> judged = WatchByIdentity(*node, type, online);
        if (!judged)
            return;
        registered = *judged;
    }
    Settle(*node, registered, online);
}

MonitorEngine::Probe MonitorEngine::ProbeFirstGeneration(const DevNodeSnapshot& node, int kind,
                                                         bool& online)
{
    if (kind == kKindMultiplexer || kind == kKindTeletextMux)
        probes_.StartPing(node.ip);
    std::unique_ptr<FirstGenerationProbe> probe =
        probes_.OpenFirstGenerationProbe(node.ip, PortOf(kind, node.port), FirstGenerationProbeOf(kind));
    const std::vector<u8> reply = probe->Ask();
    if (sleeper_.StopRequested())
        return Probe::Stopped;
    if (reply.empty() && online_.IsOnline(node.ip, node.port, kind)) {
        // A unit that was online gets a second chance after a long pause, on
        // the same socket; the other units are not kept waiting for it.
        retries_.push_back(
            {node, kind, sleeper_.Now() + std::chrono::milliseconds(timings_.retryWaitMs), std::move(probe)});
        return Probe::Deferred;
    }
    online = IsOnlineAnswer(kind, reply);
    return Probe::Judged;
}

bool MonitorEngine::IdentityAnswers(IdentityProbe& probe, int type)
{
    const int answer = probe.Ask();
    if (type == kTypeE1Adapter)
        return answer != 0;
    if (type == kTypeQpskTransMux)
        return answer == kTypeQpskTransMux;
    return IdentityMatches(answer, type);
}

std::optional<int> MonitorEngine::WatchByIdentity(const DevNodeSnapshot& node, int type, bool& online)
{
    const std::string& ip = node.ip;
    const int port = node.port;
    // The two built-in frames' units answer with their frames' own codes.
    int probed = type;
    int frameKind = 0;
    if (type == kKindQpskTransMux) {
        probed = kTypeQpskTransMux;
        frameKind = kKindQpskTransMux;
    } else if (type == kKindE1Adapter) {
        probed = kTypeE1Adapter;
        frameKind = kKindE1Adapter;
    } else if (type == kTypeAnalogModulator) {
        frameKind = kTypeAnalogModulator;
    }

    if (probed == kTypeAnalogModulator) {
        online = sink_.CheckAnalogModulator(ip, port);
    } else {
        // A unit that was online is asked once more at once, on the same
        // socket: an answer to the first ask that came late counts.
        IdentityQuery query = IdentityQuery::TypeWord;
        if (probed == kTypeE1Adapter)
            query = IdentityQuery::E1Adapter;
        else if (probed == kTypeQpskTransMux)
            query = IdentityQuery::DeviceInfo;
        const std::unique_ptr<IdentityProbe> probe = probes_.OpenIdentityProbe(ip, port, query);
        online = IdentityAnswers(*probe, probed);
        if (!online && online_.IsOnline(ip, port, probed))
            online = IdentityAnswers(*probe, probed);
    }
    // Edited or deleted while asked: no row, no page woken, no registry entry.
    if (!tree_.standsAs(node))
        return std::nullopt;

    if (online) {
        sink_.FollowSelectedAddress();
        if (online_.Add(ip, port, probed)) {
            Report(0, ip, probed, "Online");
            sink_.ActivateCurrentFrame(ip, port);
        }
    } else if (online_.Remove(ip, port, probed)) {
        Report(0, ip, probed, "Offline");
    }
    if (frameKind)
        sink_.SetFrameOnline(frameKind, online);
    return probed;
}

void MonitorEngine::Settle(const DevNodeSnapshot& node, int type, bool online)
{
    const std::string& ip = node.ip;
    const int port = node.port;
    if (!tree_.standsAs(node))
        return;  // edited or deleted meanwhile: judged afresh on the next pass
    const bool noticed = type == kKindQpsk || type == kKindEncoderMux;
    if (online) {
        if (!tree_.applyIfStandsAs(node, {.kind = {}, .image = OnlineImage(node, type)}))
            return;
        if (online_.Add(ip, port, type))
            Report(0, ip, type, "Online");
        if (noticed)
            sink_.FrameNotice(type, ip, port, true);
        QueryAlarms(ip, port, PortOf(type, port));
    } else {
        if (!tree_.applyIfStandsAs(node, {.kind = {}, .image = kImageOffline}))
            return;
        if (online_.Remove(ip, port, type))
            Report(0, ip, type, "Offline");
        if (noticed)
            sink_.FrameNotice(type, ip, port, false);
    }
}

std::optional<int> MonitorEngine::OnlineImage(const DevNodeSnapshot& node, int type)
{
    if (type != kTypeIpQam)
        return kImageOnline;
    if (const std::optional<int> bits = probes_.StatusBits(node.ip, node.port))
        return StatusImage(*bits);
    // No answer is no status: a node that shows its unit online keeps what
    // its last status gave.
    const int shown = node.image;
    const bool online = shown == kImageOnline || shown == kImageStatus49 || shown == kImageStatus50 ||
                        shown == kImageStatus51;
    return online ? std::nullopt : std::optional<int>(kImageOnline);
}

void MonitorEngine::QueryAlarms(const std::string& ip, int nodePort, int asked)
{
    AlarmReply reply;
    if (!probes_.QueryAlarms(ip, asked, reply))
        return;
    AlarmQueryOutcome outcome = EvaluateAlarmReply(ip, reply, alarms_);
    outcome.effects.port = nodePort;
    if (!outcome.effects.Empty())
        sink_.ApplyAlarmEffects(outcome.effects);
    for (const MonitorReport& report : outcome.reports)
        sink_.ReportAlarm(report);
}

void MonitorEngine::Report(int image, const std::string& ip, int type, const std::string& text)
{
    sink_.ReportAlarm({image, ip, type, text});
}

int MonitorEngine::PortOf(int kind, int nodePort) const
{
    return kind == kKindEncoder ? timings_.encoderPort : nodePort;
}

}  // namespace vek
