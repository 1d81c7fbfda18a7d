#include "shell/settings/MainSettings.h"

#include "core/FileLock.h"

#include <QFile>

#include <algorithm>
#include <climits>
#include <vector>

namespace vek {

namespace {

std::vector<std::uint8_t> ToVector(const std::array<std::uint8_t, SettingsBlock::kSize>& image)
{
    return std::vector<std::uint8_t>(image.begin(), image.end());
}

}  // namespace

RegistrySettings LoadRegistrySettings(RegistryStore& store, SettingsBlock& block)
{
    RegistrySettings s;
    s.isRegistrySave = ReadOrCreateInt(store, kIsRegistrySaveValue, 0) != 0;
    static_cast<PageTimeouts&>(s) = LoadPageTimeouts(store);
    if (s.isRegistrySave) {
        if (auto value = store.readBinary("", kSettingsBlockValue)) {
            block = SettingsBlock::decode(*value);
        } else {
            block = SettingsBlock{};
            store.writeBinary("", kSettingsBlockValue, ToVector(block.encode()));
        }
    }
    store.sync();
    return s;
}

MainSettings::MainSettings(const QString& folder, RegistryStore* store)
    : file_(FileInFolder(folder, kSettingsBlockFile), SettingsBlock::kSize), store_(store)
{
}

RegistryStore& MainSettings::store() const { return store_ ? *store_ : Registry(); }

void MainSettings::load()
{
    registry_ = LoadRegistrySettings(store(), block_);
    RunningPageTimeouts() = registry_;
    blockFromRegistry_ = registry_.isRegistrySave;
    // Also while the switch is off: a close that turns it on writes there.
    registryBlockSeen_ = store().readBinary("", kSettingsBlockValue);
    // One byte beyond the block shows a file longer than a block.
    const FileHead file = ReadFileHead(file_.path(), SettingsBlock::kSize + 1);
    if (blockFromRegistry_) {
        // The file is not the block's source, yet a close that turns the
        // switch off writes it: as it is now, it is what the close replaces.
        file_.noteRead(file);
    } else {
        block_ = SettingsBlockFromFile(file.bytes);
        const bool whole = file.state == FileHeadState::Missing ||
                           (file.state == FileHeadState::Read && SettingsFileReadsWhole(file.bytes));
        unread_ = whole ? UnreadFile{} : SetUnreadFileAside(file_.path());
        if (whole)
            file_.noteRead(file);
        else
            file_.noteAbsent();
    }
}

void MainSettings::applyOptions(const std::string& title, const std::string& logoPath,
                                bool isRegistrySave)
{
    block_.setTitle(title);
    block_.setLogoPath(logoPath);
    if (isRegistrySave != registry_.isRegistrySave) {
        registry_.isRegistrySave = isRegistrySave;
        store().writeInt("", kIsRegistrySaveValue, isRegistrySave ? 1 : 0);
        store().sync();
    }
}

void MainSettings::setOut2MuxTimeoutSeconds(int seconds)
{
    registry_.out2MuxTimeoutMs = std::clamp(seconds, 0, INT_MAX / 1000) * 1000;
    RunningPageTimeouts().out2MuxTimeoutMs = registry_.out2MuxTimeoutMs;
}

SaveOutcome MainSettings::saveAtClose(TreeFileState tree)
{
    // The old device list goes only once the tree file holds the devices: on
    // an installation whose tree still comes from the list, it is the only copy.
    const SettingsBlock closing = tree == TreeFileState::Written
                                      ? SettingsBlockForClose(block_.title, block_.logoPath)
                                      : block_;
    if (!registry_.isRegistrySave)
        return unread_.held() ? SaveOutcome::NotWritten : file_.save(closing.encode());
    // The registry keeps the block it holds; only the title and the logo
    // path change. A block that came from the file is not carried over.
    SettingsBlock kept = blockFromRegistry_ ? block_ : closing;
    kept.setTitle(block_.title);
    kept.setLogoPath(block_.logoPath);
    return saveToRegistry(kept);
}

SaveOutcome MainSettings::saveToRegistry(const SettingsBlock& block)
{
    // The registry is the user's, not the folder's: copies started in any
    // folders closing at the same moment look at it one after the other, by
    // the lock beside the file the store is kept in (a store kept in no file
    // has the folder's lock, as the settings file would).
    // Only a help: a lock that cannot be made still has the registry's block
    // looked at before it is replaced.
    const std::string storeFile = store().fileName();
    const std::optional<FileLock> lock =
        FileLock::Take(storeFile.empty() ? QFile::encodeName(file_.path()).toStdString()
                                        : RegistryBlockLockedName(storeFile));
    // Takes in what another copy wrote since.
    if (!store().sync())
        return SaveOutcome::NotWritten;
    const std::vector<std::uint8_t> bytes = ToVector(block.encode());
    const auto now = store().readBinary("", kSettingsBlockValue);
    if (now == bytes) {
        registryBlockSeen_ = bytes;
        return SaveOutcome::Saved;
    }
    // Another program's block stays.
    if (now != registryBlockSeen_)
        return SaveOutcome::ChangedSinceRead;
    store().writeBinary("", kSettingsBlockValue, bytes);
    if (!store().sync())
        return SaveOutcome::NotWritten;
    registryBlockSeen_ = bytes;
    return SaveOutcome::Saved;
}

}  // namespace vek
