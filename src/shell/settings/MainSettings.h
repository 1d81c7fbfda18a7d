#pragma once
// The main window's own settings: the registry values under the program's key
// (the switch "IsRegistrySave" and five request timeouts) and the settings
// block with the window title, the logo path and the old device list. The
// block comes from the registry value "Info" when the switch is set, from
// "Info.bin" in the given folder otherwise, and goes back to the same place at
// close.
#include "core/PageTimeouts.h"
#include "shell/app/OperatorFiles.h"
#include "shell/settings/SettingsBlock.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vek {

// The registry values of the program's key that the main window reads at start.
struct RegistrySettings : PageTimeouts {
    bool isRegistrySave = false;
};

inline constexpr const char* kIsRegistrySaveValue = "IsRegistrySave";
inline constexpr const char* kSettingsBlockValue = "Info";
inline constexpr const char* kSettingsBlockFile = "Info.bin";

// Writes every missing value with its default (false, 10000 ms) and reads them.
// With the switch set, reads the block from "Info", or writes a zero block
// there when it is missing; block is left alone otherwise.
RegistrySettings LoadRegistrySettings(RegistryStore& store, SettingsBlock& block);

// The name the registry's block is locked for, beside the file the store is
// kept in: its own lock, apart from the one the store takes on that file.
inline std::string RegistryBlockLockedName(const std::string& storeFile) { return storeFile + ".block"; }

class MainSettings {
public:
    // folder holds "Info.bin" ("" = the current folder); store defaults to the
    // process-wide registry.
    explicit MainSettings(const QString& folder = QString(), RegistryStore* store = nullptr);

    // Reads the registry values and the settings block, and hands the page
    // timeouts to the running program; runs once at start. A settings file
    // not read whole (see SettingsFileReadsWhole), or something under its
    // name that is no file, is moved aside untouched before the close can
    // write over it; the block keeps what could be read.
    void load();
    // The settings file the load could not read whole, and where it went.
    const UnreadFile& unreadFile() const { return unread_; }

    // The block as read: the old device list lives here.
    const SettingsBlock& block() const { return block_; }
    const RegistrySettings& registry() const { return registry_; }

    const std::string& title() const { return block_.title; }
    const std::string& logoPath() const { return block_.logoPath; }
    bool isRegistrySave() const { return registry_.isRegistrySave; }

    // "System Setting" accepted: the title (cut to 511 characters), the logo
    // path (cut to 259) and the switch, which is written to the registry at
    // once so that the next start reads the block from where it is kept.
    void applyOptions(const std::string& title, const std::string& logoPath, bool isRegistrySave);

    // Page timeouts shown and edited in seconds; an edit changes only the
    // running program's value (the registry keeps the value it had).
    static int SecondsOf(int ms) { return ms / 1000; }
    void setOut2MuxTimeoutSeconds(int seconds);
    int out2MuxTimeoutMs() const { return registry_.out2MuxTimeoutMs; }

    // Writes the block at close: to "Info" when the switch is set (the block
    // read from there, with the current title and logo path), else to
    // "Info.bin" (zeros with only the title and the logo path). The device
    // list is kept as read while the tree file could not be written, and when
    // the tree written began from a tree file that could not be read: the
    // list may then be the one copy of the installation left. NotWritten when
    // the block could not be written, or when the file holds a block that
    // could not be read and could not be moved aside; ChangedSinceRead when
    // another program wrote the file, or the block in the registry, since it
    // was read (it stays), unless it already holds just what this close writes.
    enum class TreeFileState { Written, NotWritten, WrittenFromUnreadFile };
    SaveOutcome saveAtClose(TreeFileState tree = TreeFileState::Written);
    const QString& filePath() const { return file_.path(); }

private:
    RegistryStore& store() const;
    SaveOutcome saveToRegistry(const SettingsBlock& block);

    FileSinceRead file_;
    RegistryStore* store_;
    RegistrySettings registry_;
    SettingsBlock block_;
    bool blockFromRegistry_ = false;
    // What the registry's block held at start or after this copy's last
    // close; nullopt when it held none.
    std::optional<std::vector<std::uint8_t>> registryBlockSeen_;
    UnreadFile unread_;
};

}  // namespace vek
