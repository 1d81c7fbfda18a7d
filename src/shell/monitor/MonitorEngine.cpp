#include "shell/monitor/MonitorEngine.h"

#include "core/DebugLog.h"

#include <exception>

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
        if (!goOn || !sleeper_.Sleep(timings_.passPauseMs))
            return;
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
        if (node->kind != DevNodeRecord::kFreqPoint)
            WatchUnit(*node);
        busy_ = false;
        if (!sleeper_.Sleep(timings_.unitPauseMs))
            return false;
        if (gate_) {
            // Waits while a node is being deleted.
            std::lock_guard wait(*gate_);
        }
    }
}

void MonitorEngine::WatchUnit(const DevNodeSnapshot& node)
{
    const int type = probes_.RefineKind(node.ip, node.port, node.kind);
    if (type != node.kind)
        tree_.applyIfPresent(node.id, {.kind = static_cast<std::uint8_t>(type), .image = {}});
    if (type == DevNodeRecord::kFreqPoint)
        return;

    bool online = false;
    int registered = type;
    if (IsFirstGenerationKind(type)) {
        if (type == kKindTeletextMux && !teletextProbe_.load())
            return;
        if (!ProbeFirstGeneration(node.ip, node.port, type, online))
            return;
    } else {
        registered = WatchByIdentity(node.ip, node.port, type, online);
    }
    Settle(node.id, node.ip, node.port, registered, online);
}

bool MonitorEngine::ProbeFirstGeneration(const std::string& ip, int port, int kind, bool& online)
{
    if (kind == kKindMultiplexer || kind == kKindTeletextMux)
        probes_.StartPing(ip);
    // A unit that was online gets a second chance after a long pause.
    const bool wasOnline = online_.IsOnline(ip, kind);
    const std::vector<u8> reply = probes_.FirstGenerationProbe(
        ip, PortOf(kind, port), FirstGenerationProbeOf(kind), wasOnline,
        [this] { return sleeper_.Sleep(timings_.retryWaitMs); });
    if (sleeper_.StopRequested())
        return false;
    online = !reply.empty() && !IsRejection(reply) &&
             (kind != kKindTeletextMux || reply.size() >= kTeletextMinReply);
    return true;
}

bool MonitorEngine::QueryIdentity(const std::string& ip, int port, int type)
{
    if (type == kTypeE1Adapter)
        return probes_.ProbeE1Adapter(ip, port);
    if (type == kTypeQpskTransMux)
        return probes_.DeviceInfoType(ip, port) == kTypeQpskTransMux;
    return IdentityMatches(probes_.IdentityType(ip, port), type);
}

int MonitorEngine::WatchByIdentity(const std::string& ip, int port, int type, bool& online)
{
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
        // A unit that was online is asked once more at once.
        online = QueryIdentity(ip, port, probed);
        if (!online && online_.IsOnline(ip, probed))
            online = QueryIdentity(ip, port, probed);
    }

    if (online) {
        sink_.FollowSelectedAddress();
        if (online_.Add(ip, probed)) {
            Report(0, ip, probed, "Online");
            sink_.ActivateCurrentFrame();
        }
    } else if (online_.Remove(ip, probed)) {
        Report(0, ip, probed, "Offline");
    }
    if (frameKind)
        sink_.SetFrameOnline(frameKind, online);
    return probed;
}

void MonitorEngine::Settle(DevNodeId id, const std::string& ip, int port, int type, bool online)
{
    if (!tree_.contains(id))
        return;  // deleted meanwhile
    const bool noticed = type == kKindQpsk || type == kKindEncoderMux;
    if (online) {
        if (online_.Add(ip, type))
            Report(0, ip, type, "Online");
        const int image = type == kTypeIpQam ? StatusImage(probes_.StatusBits(ip, port))
                                             : kImageOnline;
        tree_.applyIfPresent(id, {.kind = {}, .image = image});
        if (noticed)
            sink_.FrameNotice(type, true);
        QueryAlarms(ip, PortOf(type, port));
    } else {
        if (online_.Remove(ip, type))
            Report(0, ip, type, "Offline");
        tree_.applyIfPresent(id, {.kind = {}, .image = kImageOffline});
        if (noticed)
            sink_.FrameNotice(type, false);
    }
}

void MonitorEngine::QueryAlarms(const std::string& ip, int port)
{
    AlarmReply reply;
    if (!probes_.QueryAlarms(ip, port, reply))
        return;
    const AlarmQueryOutcome outcome = EvaluateAlarmReply(ip, reply, alarms_);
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
