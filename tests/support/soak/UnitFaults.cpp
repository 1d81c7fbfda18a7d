#include "support/soak/UnitFaults.h"

#include "core/DeviceIdentity.h"

#include <chrono>

namespace vek::test {

namespace {

// A uniform draw in [0, 1) from the top 53 bits, the same on every platform.
double UniformDraw(std::mt19937_64& random) { return static_cast<double>(random() >> 11) * 0x1.0p-53; }

// One well-mixed seed of two numbers (splitmix64 steps).
std::uint64_t MixSeeds(std::uint64_t a, std::uint64_t b)
{
    std::uint64_t z = a * 0x9E3779B97F4A7C15ULL + b;
    for (int i = 0; i < 2; ++i) {
        z += 0x9E3779B97F4A7C15ULL;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        z ^= z >> 31;
    }
    return z;
}

}  // namespace

std::int64_t WallClockMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

UnitFaults::UnitFaults(int kind, bool firstGeneration, double loss, std::uint64_t seed,
                       std::size_t unitIndex, WallClock clock)
    : kind_(kind), firstGeneration_(firstGeneration), loss_(loss), clock_(std::move(clock)),
      // Each unit draws from its own sequence: its losses do not depend on
      // how the requests to the other units interleave.
      random_(MixSeeds(seed, unitIndex))
{
}

bool UnitFaults::IsMonitorProbe(const Bytes& request) const
{
    if (firstGeneration_)
        return request == HeadEndUnit::ProbeOf(kind_);
    // The E1 adapter is judged by a request of its own, the others by their identity.
    if (kind_ == kE1AdapterKind)
        return StartsWith(request, {0x47, 0x50, 0x04});
    return StartsWith(request, {0x47, kCmdIdentity});
}

std::int64_t UnitFaults::Now() const { return clock_ ? clock_() : WallClockMs(); }

RequestFate UnitFaults::Judge(const Bytes& request, bool silent)
{
    std::lock_guard lock(mutex_);
    // Both draws are made for every request, so silence does not shift the
    // losses that follow it.
    const bool lost = UniformDraw(random_) < loss_;
    const bool replyLost = UniformDraw(random_) < 0.5;
    RequestFate fate = RequestFate::Answered;
    if (silent)
        fate = RequestFate::Silenced;
    else if (lost)
        fate = replyLost ? RequestFate::ReplyLost : RequestFate::RequestLost;

    const bool probe = IsMonitorProbe(request);
    lastRecorded_ = nullptr;
    if (probe) {
        const std::int64_t now = Now();
        probes_.push_back({now, fate});
        lastRecorded_ = &probes_;
        if (fate == RequestFate::Silenced)
            silencedNow_.push_back(now);
    } else if (StartsWith(request, {0x47, 0x95})) {
        alarmQueries_.push_back({Now(), fate});
        lastRecorded_ = &alarmQueries_;
    } else if (StartsWith(request, {0x47, 0x43, 0x01}) || StartsWith(request, {0x47, 0x53, 0x03})) {
        typeProbes_.push_back({Now(), fate});
        lastRecorded_ = &typeProbes_;
    }
    return fate;
}

void UnitFaults::Deliver(const Bytes& /*request*/, std::vector<FakeDevice::Reply>& replies)
{
    std::lock_guard lock(mutex_);
    // Called right after Judge, under the unit's lock: the last event is this request's.
    if (replies.empty() && lastRecorded_ && !lastRecorded_->empty())
        lastRecorded_->back().fate = RequestFate::NoReply;
    lastRecorded_ = nullptr;
}

void UnitFaults::SilenceStarted()
{
    std::lock_guard lock(mutex_);
    flaps_.push_back({Now(), 0});
    silencedNow_.clear();
}

void UnitFaults::SilenceEnded()
{
    std::lock_guard lock(mutex_);
    if (!flaps_.empty() && flaps_.back().endMs == 0)
        flaps_.back().endMs = Now();
    silencedNow_.clear();
}

int UnitFaults::SilencedProbes() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(silencedNow_.size());
}

bool UnitFaults::SilencedProbeAndRepeat(std::int64_t withinMs) const
{
    std::lock_guard lock(mutex_);
    const std::size_t n = silencedNow_.size();
    return n >= 2 && silencedNow_[n - 1] - silencedNow_[n - 2] <= withinMs;
}

UnitRecord UnitFaults::Record(const std::string& ip, std::vector<std::uint16_t> alarms) const
{
    std::lock_guard lock(mutex_);
    return {ip, kind_, firstGeneration_, std::move(alarms), probes_, alarmQueries_, flaps_, typeProbes_};
}

UnitFlapper::UnitFlapper(std::vector<Target> targets, int everySeconds, std::uint64_t seed)
    : targets_(std::move(targets)), everyMs_(static_cast<std::int64_t>(everySeconds) * 1000),
      random_(MixSeeds(seed, 0xF1A9F1A9ULL))
{
}

void UnitFlapper::Tick(std::int64_t nowMs)
{
    for (Target& t : targets_) {
        if (t.unit->IsSilent() && (t.faults->SilencedProbes() >= kProbesToMiss ||
                                   t.faults->SilencedProbeAndRepeat(kRepeatWithinMs))) {
            t.unit->SetSilent(false);
            t.faults->SilenceEnded();
        }
    }
    if (targets_.empty() || everyMs_ <= 0)
        return;
    if (nextMs_ < 0)
        nextMs_ = nowMs + everyMs_;
    if (nowMs < nextMs_)
        return;
    nextMs_ += everyMs_;
    // The drawn unit, or the next one that still answers.
    const std::size_t first = static_cast<std::size_t>(random_() % targets_.size());
    for (std::size_t k = 0; k < targets_.size(); ++k) {
        Target& t = targets_[(first + k) % targets_.size()];
        if (!t.unit->IsSilent()) {
            t.faults->SilenceStarted();
            t.unit->SetSilent(true);
            return;
        }
    }
}

}  // namespace vek::test
