/*
 * Keeps integers and byte blocks in a QSettings under a group and a name. Reads and writes build
 * their key in KeyOf, so both sides agree on it. A write returns nothing and may stay in memory;
 * sync pushes it to storage and tells whether that went well.
 */
#include "platform/SettingsStore.h"

#include <QFile>
#include <QSettings>

namespace vek {

namespace {

// Group "a" and name "b" give "a/b"; an empty group gives plain "b", a key at the top level.
QString KeyOf(const std::string& group, const std::string& name)
{
    const QString key = QString::fromStdString(name);
    return group.empty() ? key : QString::fromStdString(group) + '/' + key;
}

}  // namespace

QtSettingsStore::QtSettingsStore()
    : settings_(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, "pelsk", "vek"))
{
}

QtSettingsStore::QtSettingsStore(const QString& iniPath)
    : settings_(std::make_unique<QSettings>(iniPath, QSettings::IniFormat))
{
}

// Defined here because deleting the settings needs the full QSettings type, which the header only
// declares.
QtSettingsStore::~QtSettingsStore() = default;

std::optional<int> QtSettingsStore::readInt(const std::string& group, const std::string& name)
{
    const QVariant v = settings_->value(KeyOf(group, name));
    bool ok = false;
    const int value = v.toInt(&ok);
    // An INI file hands values back as text, so "12" reads as 12, while "abc" counts as absent.
    if (!v.isValid() || !ok)
        return std::nullopt;
    return value;
}

void QtSettingsStore::writeInt(const std::string& group, const std::string& name, int value)
{
    settings_->setValue(KeyOf(group, name), value);
}

std::optional<std::vector<std::uint8_t>> QtSettingsStore::readBinary(const std::string& group,
                                                                     const std::string& name)
{
    const QVariant v = settings_->value(KeyOf(group, name));
    if (!v.isValid())
        return std::nullopt;
    // A stored empty block gives an empty vector, which a caller can tell from the nullopt of a
    // missing key.
    const QByteArray bytes = v.toByteArray();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

void QtSettingsStore::writeBinary(const std::string& group, const std::string& name,
                                  const std::vector<std::uint8_t>& value)
{
    settings_->setValue(KeyOf(group, name),
                        QByteArray(reinterpret_cast<const char*>(value.data()), qsizetype(value.size())));
}

bool QtSettingsStore::sync()
{
    settings_->sync();
    return settings_->status() == QSettings::NoError;
}

std::string QtSettingsStore::fileName() const
{
    return QFile::encodeName(settings_->fileName()).toStdString();
}

void InstallQtSettingsStore() { SetRegistryStore(std::make_shared<QtSettingsStore>()); }

}  // namespace vek
