#pragma once
// The program's settings key (Software\pelsk\vek and its subkeys). Core code
// reads and writes it through RegistryStore; the application installs a store
// backed by the platform's settings, tests a memory store or a temporary file.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vek {

class RegistryStore {
public:
    virtual ~RegistryStore() = default;
    // group "" is the program's key itself; other groups are its subkeys.
    virtual std::optional<int> readInt(const std::string& group, const std::string& name) = 0;
    virtual void writeInt(const std::string& group, const std::string& name, int value) = 0;
    virtual std::optional<std::vector<std::uint8_t>> readBinary(const std::string& group,
                                                                const std::string& name) = 0;
    virtual void writeBinary(const std::string& group, const std::string& name,
                             const std::vector<std::uint8_t>& value) = 0;
    // Writes what is pending; false when the store could not be written.
    virtual bool sync() { return true; }
    // The file the store is kept in, which copies lock before they replace
    // what it holds; "" when it is kept in no file.
    virtual std::string fileName() const { return {}; }
};

class MemoryRegistryStore : public RegistryStore {
public:
    std::optional<int> readInt(const std::string& group, const std::string& name) override;
    void writeInt(const std::string& group, const std::string& name, int value) override;
    std::optional<std::vector<std::uint8_t>> readBinary(const std::string& group,
                                                        const std::string& name) override;
    void writeBinary(const std::string& group, const std::string& name,
                     const std::vector<std::uint8_t>& value) override;

private:
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> binaries_;
    std::vector<std::pair<std::string, int>> ints_;
};

// The process-wide store; a memory store until the application installs one.
RegistryStore& Registry();
void SetRegistryStore(std::shared_ptr<RegistryStore> store);

// Reads an integer of the program's key; a missing value is written with the default.
int ReadOrCreateInt(RegistryStore& store, const std::string& name, int defaultValue);
// Reads a timeout setting in milliseconds; a missing value is created with 10000.
int ReadRegTimeout(const std::string& name);
void WriteRegInt(const std::string& name, int value);

}  // namespace vek
