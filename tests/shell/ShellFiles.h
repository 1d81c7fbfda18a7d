#pragma once
// Raw file access for the shell's file tests, in a temporary folder.
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdint>
#include <vector>

namespace vek::test {

inline std::vector<std::uint8_t> ReadAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray b = f.readAll();
    return std::vector<std::uint8_t>(b.begin(), b.end());
}

inline void WriteAll(const QString& path, const std::vector<std::uint8_t>& bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

// The folder's file names: a replaced file leaves no temporary file behind.
inline QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

}  // namespace vek::test
