#include "shell/app/OperatorFiles.h"

#include "core/AtomicFile.h"
#include "core/AtomicFileMode.h"
#include "core/FileLock.h"
#include "core/UniqueFd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vek {

namespace {

bool IsRegularFile(const struct stat& st) { return S_ISREG(st.st_mode); }

}  // namespace

QString FileInFolder(const QString& folder, const QString& fileName)
{
    return QDir(folder.isEmpty() ? QDir::currentPath() : folder).filePath(fileName);
}

FileHead ReadFileHead(const QString& path, std::size_t maxBytes)
{
    const QByteArray name = QFile::encodeName(path);
    NoteFileOpen(name.toStdString());
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        return {errno == ENOENT || errno == ENOTDIR ? FileHeadState::Missing : FileHeadState::NotOpened, {}};
    // Looked at before it is opened: opening a pipe waits for a writer, and
    // opening a device may already act on it.
    if (!IsRegularFile(st))
        return {FileHeadState::NotAFile, {}};
    // The name may have changed hands since: the open does not wait, and
    // what was opened is looked at again.
    const UniqueFd fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0)
        return {FileHeadState::NotOpened, {}};
    if (::fstat(fd.get(), &st) != 0)
        return {FileHeadState::NotOpened, {}};
    if (!IsRegularFile(st))
        return {FileHeadState::NotAFile, {}};

    FileHead head{FileHeadState::Read, {}};
    std::vector<std::uint8_t>& bytes = head.bytes;
    // Read in pieces up to the limit: the size a file reports is not trusted,
    // but it spares the regrowth of the buffer for the usual file.
    constexpr std::size_t kPiece = 64 * 1024;
    if (st.st_size > 0)
        bytes.reserve(std::min(maxBytes, static_cast<std::size_t>(st.st_size) + kPiece));
    while (bytes.size() < maxBytes) {
        const std::size_t got = bytes.size();
        bytes.resize(got + std::min(kPiece, maxBytes - got));
        const ssize_t n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
        bytes.resize(got + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return {FileHeadState::NotOpened, {}};
        if (n == 0)
            break;
    }
    return head;
}

bool ReplaceFile(const QString& path, std::span<const std::uint8_t> bytes, FileAccess access)
{
    // Every write is checked down to the disk: a full disk fails the save
    // and leaves the old file as it was.
    return WriteFileReplacingWithMode(QFile::encodeName(path).toStdString(), bytes.data(), bytes.size(),
                                      access == FileAccess::OwnerOnly ? 0600 : -1);
}

FileSinceRead::FileSinceRead(QString path, std::size_t maxBytes) : path_(std::move(path)), maxBytes_(maxBytes) {}

FileSinceRead::Stamp FileSinceRead::StampOf(std::span<const std::uint8_t> bytes)
{
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return {bytes.size(), std::hash<std::string_view>{}(text)};
}

void FileSinceRead::noteRead(const FileHead& head)
{
    if (head.state == FileHeadState::Read && head.bytes.size() <= maxBytes_)
        seen_ = StampOf(head.bytes);
    else
        seen_.reset();
}

SaveOutcome FileSinceRead::save(std::span<const std::uint8_t> bytes, FileAccess access)
{
    // Held from the look at the file to the rename: another copy saving at
    // the same moment looks only once this save has landed.
    // Taken beside the file the write replaces: a link and the file it names
    // are one file, whichever name each copy has.
    std::string replaced;
    if (!FileNamedBy(QFile::encodeName(path_).toStdString(), replaced))
        return SaveOutcome::NotWritten;
    const std::optional<FileLock> lock = FileLock::Take(replaced);
    if (!lock)
        return SaveOutcome::NotWritten;
    struct stat st {};
    if (::stat(QFile::encodeName(path_).constData(), &st) != 0) {
        // Nothing there any more: nothing to lose.
        if (errno != ENOENT)
            return SaveOutcome::NotWritten;
    } else if (!IsRegularFile(st)) {
        return SaveOutcome::NotWritten;
    } else {
        const auto size = static_cast<std::uint64_t>(st.st_size);
        // A size other than the one seen and the one to write tells the
        // change without a read.
        if ((!seen_ || size != seen_->size) && size != bytes.size())
            return SaveOutcome::ChangedSinceRead;
        const FileHead now = ReadFileHead(path_, maxBytes_ + 1);
        if (now.state != FileHeadState::Read)
            return SaveOutcome::NotWritten;
        if (!seen_ || StampOf(now.bytes) != *seen_) {
            // Another writer's file stays, unless it already holds just what
            // this save writes (another copy saved the same): nothing is lost.
            if (!std::ranges::equal(now.bytes, bytes))
                return SaveOutcome::ChangedSinceRead;
            seen_ = StampOf(bytes);
            return SaveOutcome::Saved;
        }
    }
    if (!ReplaceFile(path_, bytes, access))
        return SaveOutcome::NotWritten;
    seen_ = StampOf(bytes);
    return SaveOutcome::Saved;
}

std::optional<QString> MoveFileAside(const QString& path, const QString& label, const QDateTime& when)
{
    constexpr int kMaxTries = 1000;
    const QString base = path + '.' + label + '-' + when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 1; n <= kMaxTries; ++n) {
        const QString aside = n == 1 ? base : base + '-' + QString::number(n);
        // A name that is taken is passed over: nothing set aside before is lost.
        if (QFileInfo::exists(aside) || QFileInfo(aside).isSymLink())
            continue;
        // The system's own rename: it moves a folder, a pipe or a link as it
        // is, and never falls back to copying what may be no file.
        if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) == 0)
            return aside;
        // Only a name taken meanwhile is worth another try.
        if (!QFileInfo::exists(aside))
            return std::nullopt;
    }
    return std::nullopt;
}

UnreadFile SetUnreadFileAside(const QString& path)
{
    return {true, path, MoveFileAside(path, kUnreadFileLabel).value_or(QString())};
}

}  // namespace vek
