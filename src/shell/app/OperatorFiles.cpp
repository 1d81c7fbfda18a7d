#include "shell/app/OperatorFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace vek {

QString FileInFolder(const QString& folder, const QString& fileName)
{
    return QDir(folder.isEmpty() ? QDir::currentPath() : folder).filePath(fileName);
}

std::optional<std::vector<std::uint8_t>> ReadFileHead(const QString& path, std::size_t maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    // Read in pieces up to the limit: the size a file reports is not trusted,
    // but it spares the regrowth of the buffer for the usual file.
    constexpr std::size_t kPiece = 64 * 1024;
    const qint64 reported = file.size();
    if (reported > 0)
        bytes.reserve(std::min(maxBytes, static_cast<std::size_t>(reported) + kPiece));
    while (bytes.size() < maxBytes) {
        const std::size_t got = bytes.size();
        bytes.resize(got + std::min(kPiece, maxBytes - got));
        const qint64 n = file.read(reinterpret_cast<char*>(bytes.data() + got),
                                   static_cast<qint64>(bytes.size() - got));
        bytes.resize(got + static_cast<std::size_t>(std::max<qint64>(n, 0)));
        if (n <= 0)
            break;
    }
    return bytes;
}

bool ReplaceFile(const QString& path, std::span<const std::uint8_t> bytes, FileAccess access)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (access == FileAccess::OwnerOnly &&
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.cancelWriting();
        return false;
    }
    const auto size = static_cast<qint64>(bytes.size());
    if (file.write(reinterpret_cast<const char*>(bytes.data()), size) != size) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

std::optional<QString> MoveFileAside(const QString& path, const QString& label, const QDateTime& when)
{
    constexpr int kMaxTries = 1000;
    const QString base = path + '.' + label + '-' + when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 1; n <= kMaxTries; ++n) {
        const QString aside = n == 1 ? base : base + '-' + QString::number(n);
        // rename refuses a name that is taken: nothing set aside before is lost.
        if (QFileInfo::exists(aside) || QFileInfo(aside).isSymLink())
            continue;
        if (QFile::rename(path, aside))
            return aside;
        // Only a name taken meanwhile is worth another try.
        if (!QFileInfo::exists(aside))
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace vek
