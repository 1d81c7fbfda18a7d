#include "pages/StandAloneScramblerFile.h"

#include "core/AcTable.h"
#include "core/AtomicFile.h"
#include "core/DeviceLink.h"
#include "core/MessageCatalog.h"
#include "platform/DialogGate.h"

#include <algorithm>

namespace vek {

namespace {

constexpr std::uint8_t kScramblerConfigRead = 0x03;
constexpr std::uint8_t kScramblerConfigWrite = 0x04;
constexpr std::uint8_t kScramblerAcRead = 0x05;
constexpr std::uint8_t kScramblerAcWrite = 0x06;
// The configuration block of four channels and of two, behind a 3-byte echo.
constexpr std::size_t kScramblerFileBlockReplies[] = {3 + 520, 3 + 280};
constexpr std::size_t kScramblerAcDatagram = 1006;
// Where an AC datagram carries its piece index (from 0).
constexpr std::size_t kScramblerAcIndexAt = 4;
// Datagrams of no AC run a save passes over before it gives up.
constexpr int kScramblerStrayLimit = 8;
// Far above what a save writes (a block and at most 255 AC datagrams).
constexpr std::size_t kScramblerFileLargest = 1 << 20;

void TellScramblerFile(MsgId id, QWidget* parent) { ShowMessage(QString::fromStdString(Msg(id)), parent); }

}  // namespace

StandAloneScramblerFile::StandAloneScramblerFile(const UnitAddress& unit, std::uint8_t family, QWidget* parent)
    : unit_(unit), family_(family), parent_(parent)
{
}

bool StandAloneScramblerFile::IsConfigReply(ReplyBytes reply) const
{
    const bool sized = std::find(std::begin(kScramblerFileBlockReplies), std::end(kScramblerFileBlockReplies),
                                 reply.size()) != std::end(kScramblerFileBlockReplies);
    return sized && reply[0] == 0x47 && reply[1] == family_ && reply[2] == kScramblerConfigRead;
}

bool StandAloneScramblerFile::IsAcReply(ReplyBytes reply) const
{
    return reply.size() >= 3 && reply[0] == 0x47 && reply[1] == family_ && reply[2] == kScramblerAcRead;
}

std::optional<std::vector<ScramblerFileRecord>> StandAloneScramblerFile::ReadUnit() const
{
    CUdpSocket socket;
    if (!socket.Open(unit_.GetIp(), unit_.GetPort()))
        return std::nullopt;
    socket.SetTimeout(replyTimeoutMs);
    std::vector<std::uint8_t> buffer(kScramblerFileRecordLimit);
    const std::uint8_t config[] = {0x47, family_, kScramblerConfigRead};
    if (socket.Send(config, 3) != 3)
        return std::nullopt;
    const int n = socket.Recv(buffer.data(), static_cast<int>(buffer.size()));
    if (n < 0 || !IsConfigReply(ReplyBytes(buffer.data(), static_cast<std::size_t>(n))))
        return std::nullopt;
    std::vector<ScramblerFileRecord> records{
        ScramblerWriteOf(ReplyBytes(buffer.data(), static_cast<std::size_t>(n)), kScramblerConfigWrite)};

    // Asked once: every datagram of the one run is recorded.
    const std::uint8_t ac[] = {0x47, family_, kScramblerAcRead};
    if (socket.Send(ac, 3) != 3)
        return std::nullopt;
    AcDownloadJoin run(kAcStandalonePieces);
    AcDownloadJoin::Step step = AcDownloadJoin::Step::NeedMore;
    int strays = 0;
    while (step == AcDownloadJoin::Step::NeedMore) {
        const int got = socket.Recv(buffer.data(), static_cast<int>(kScramblerAcDatagram));
        if (got < 0) {
            step = run.Missed();
            break;
        }
        const ReplyBytes datagram(buffer.data(), static_cast<std::size_t>(got));
        // A reply to the configuration read, or a piece delivered again, is
        // no next piece of the run: the file's writes carry their index.
        const std::size_t next = records.size() - 1;
        if (!IsAcReply(datagram) || (datagram.size() > kScramblerAcIndexAt && datagram[kScramblerAcIndexAt] != next)) {
            if (++strays > kScramblerStrayLimit)
                return std::nullopt;
            continue;
        }
        step = run.Offer(datagram);
        if (step != AcDownloadJoin::Step::Failed)
            records.push_back(ScramblerWriteOf(datagram, kScramblerAcWrite));
    }
    if (step != AcDownloadJoin::Step::Complete)
        return std::nullopt;
    return records;
}

bool StandAloneScramblerFile::Save(const std::string& path)
{
    const std::optional<std::vector<ScramblerFileRecord>> records = ReadUnit();
    if (!records) {
        TellScramblerFile(MsgId::GettingFailure, parent_);
        return false;
    }
    const std::vector<std::uint8_t> image = BuildScramblerFile(*records);
    if (!WriteFileReplacing(path, image.data(), image.size())) {
        TellScramblerFile(MsgId::FileSaveFail, parent_);
        return false;
    }
    return true;
}

bool StandAloneScramblerFile::Load(const std::string& path)
{
    std::vector<std::uint8_t> image;
    std::optional<std::vector<ScramblerFileRecord>> records;
    if (ReadWholeFile(path, kScramblerFileLargest, image))
        records = ParseScramblerFile(image);
    if (!records) {
        TellScramblerFile(MsgId::FileOpenFail, parent_);
        return false;
    }
    if (records->empty()) {
        TellScramblerFile(MsgId::ConfigFileEmptyNotSent, parent_);
        return false;
    }
    // The unit answers the AC pieces nothing, and an answer to the
    // configuration write does not say it was taken: only the unit read
    // again as a save reads it shows that it holds the whole file.
    if (!SendRecords(*records) || ReadUnit() != records) {
        TellScramblerFile(MsgId::SettingFailure, parent_);
        return false;
    }
    return true;
}

bool StandAloneScramblerFile::SendRecords(const std::vector<ScramblerFileRecord>& records) const
{
    CUdpSocket socket;
    if (!socket.Open(unit_.GetIp(), unit_.GetPort()))
        return false;
    socket.SetTimeout(replyTimeoutMs);
    std::vector<std::uint8_t> answer(kScramblerFileRecordLimit);
    for (const ScramblerFileRecord& record : records) {
        if (socket.Send(record.data(), static_cast<int>(record.size())) != static_cast<int>(record.size()))
            return false;
        // Each record waits for its answer (or the wait) before the next
        // goes: the unit takes one at a time. The answer itself says nothing.
        socket.Recv(answer.data(), static_cast<int>(answer.size()));
    }
    return true;
}

}  // namespace vek
