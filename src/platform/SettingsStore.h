#pragma once
// The registry key Software\pelsk\vek kept in QSettings (organisation "pelsk",
// application "vek"); subkeys become groups.
#include "core/Registry.h"

#include <QString>
#include <memory>

class QSettings;

namespace vek {

class QtSettingsStore : public RegistryStore {
public:
    // The user's settings of organisation "pelsk", application "vek".
    QtSettingsStore();
    // An INI file at the given path (tests point this at a temporary folder).
    explicit QtSettingsStore(const QString& iniPath);
    ~QtSettingsStore() override;

    std::optional<int> readInt(const std::string& group, const std::string& name) override;
    void writeInt(const std::string& group, const std::string& name, int value) override;
    std::optional<std::vector<std::uint8_t>> readBinary(const std::string& group,
                                                        const std::string& name) override;
    void writeBinary(const std::string& group, const std::string& name,
                     const std::vector<std::uint8_t>& value) override;
    bool sync() override;
    std::string fileName() const override;

private:
    std::unique_ptr<QSettings> settings_;
};

// Installs the user's settings as the process-wide store.
void InstallQtSettingsStore();

}  // namespace vek
