/*
 * Keeps the process-wide settings store and supplies the in-memory one that serves until another
 * is installed. The helper functions at the end go through the RegistryStore interface, so they
 * work with whichever store is in the slot. The mutex guards only the slot; calls on the store
 * itself run outside it.
 */
#include "core/Registry.h"

#include <mutex>

namespace vek {

namespace {

std::string KeyOf(const std::string& group, const std::string& name)
{
    // Group "a" and name "b" give "a/b"; an empty group leaves the bare name.
    return group.empty() ? name : group + "/" + name;
}

std::mutex& StoreMutex()
{
    static std::mutex m;
    return m;
}

std::shared_ptr<RegistryStore>& StoreSlot()
{
    // Built on first use, so the slot holds a usable store before anything is installed.
    static std::shared_ptr<RegistryStore> store = std::make_shared<MemoryRegistryStore>();
    return store;
}

}  // namespace

std::optional<int> MemoryRegistryStore::readInt(const std::string& group, const std::string& name)
{
    const std::string key = KeyOf(group, name);
    for (const auto& [k, v] : ints_)
        if (k == key)
            return v;
    return std::nullopt;
}

void MemoryRegistryStore::writeInt(const std::string& group, const std::string& name, int value)
{
    const std::string key = KeyOf(group, name);
    // Replacing in place keeps one entry per key, which the first-match search in readInt relies
    // on.
    for (auto& [k, v] : ints_)
        if (k == key) {
            v = value;
            return;
        }
    ints_.emplace_back(key, value);
}

std::optional<std::vector<std::uint8_t>> MemoryRegistryStore::readBinary(const std::string& group,
                                                                         const std::string& name)
{
    const std::string key = KeyOf(group, name);
    for (const auto& [k, v] : binaries_)
        if (k == key)
            return v;
    return std::nullopt;
}

void MemoryRegistryStore::writeBinary(const std::string& group, const std::string& name,
                                      const std::vector<std::uint8_t>& value)
{
    const std::string key = KeyOf(group, name);
    // Binaries have their own list, so a name may hold an integer and a binary at once, and
    // writing one leaves the other alone.
    for (auto& [k, v] : binaries_)
        if (k == key) {
            v = value;
            return;
        }
    binaries_.emplace_back(key, value);
}

RegistryStore& Registry()
{
    std::lock_guard lock(StoreMutex());
    return *StoreSlot();
}

void SetRegistryStore(std::shared_ptr<RegistryStore> store)
{
    std::lock_guard lock(StoreMutex());
    // A null argument installs a fresh, empty memory store, so Registry never dereferences a null
    // pointer.
    StoreSlot() = store ? std::move(store) : std::make_shared<MemoryRegistryStore>();
}

int ReadOrCreateInt(RegistryStore& store, const std::string& name, int defaultValue)
{
    // Tests presence, not value: a stored 0 is returned and not replaced by the default.
    if (auto value = store.readInt("", name))
        return *value;
    store.writeInt("", name, defaultValue);
    return defaultValue;
}

int ReadRegTimeout(const std::string& name) { return ReadOrCreateInt(Registry(), name, 10000); }

void WriteRegInt(const std::string& name, int value) { Registry().writeInt("", name, value); }

}  // namespace vek
