#pragma once
// Reading and replacing the operator's small binary files (settings block,
// device tree, user table). A file is replaced through a temporary file in
// the same folder that is renamed over the old one, so a crash or a full disk
// never leaves a half-written file behind.
#include <QDateTime>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vek {

// The path of the named file in folder; folder "" means the current folder.
QString FileInFolder(const QString& folder, const QString& fileName);

// What reading an operator file found under its name.
enum class FileHeadState {
    Read,       // a regular file; its head is in bytes
    Missing,    // nothing under the name
    NotAFile,   // a folder, pipe, device or socket: never opened
    NotOpened,  // a file that could not be opened or read
};

struct FileHead {
    FileHeadState state = FileHeadState::Missing;
    std::vector<std::uint8_t> bytes;
};

// At most maxBytes from the start of the file. Only a regular file is opened
// (a link is followed): a pipe would keep the program waiting for a writer,
// and a device may never end.
FileHead ReadFileHead(const QString& path, std::size_t maxBytes);

enum class FileAccess {
    Inherit,    // a new file gets the process's default mode, an old file keeps its own
    OwnerOnly,  // readable and writable by the owner only (0600), also when it existed
};

// Replaces the file with bytes; false when nothing could be written (the old
// file, if any, is then left as it was).
bool ReplaceFile(const QString& path, std::span<const std::uint8_t> bytes,
                 FileAccess access = FileAccess::Inherit);

// How a save of an operator file ended.
enum class SaveOutcome {
    Saved,
    NotWritten,        // the file could not be written; it is as it was
    ChangedSinceRead,  // another program wrote it since it was read: kept as it is
};

// An operator file the program reads at start and saves whole later. A save
// replaces the file only while it still holds what the program last read
// from it or wrote to it (nothing, when there was no file): a second copy of
// the program on the same folder, or any other writer, is never undone
// without a word; a file gone since is written anew, and one that another
// writer left holding just the bytes to write counts as saved. The check
// looks at the file's size and a hash of its bytes; a lock beside the file
// ("<path>.lock", gone again after the save) is held from the check to the
// rename, so two copies saving at the same moment never both pass it. A lock
// that cannot be taken leaves the file as it is (NotWritten).
class FileSinceRead {
public:
    // maxBytes: the most the file is read for the check; a larger file counts
    // as changed.
    FileSinceRead(QString path, std::size_t maxBytes);

    const QString& path() const { return path_; }
    // What a read found under the name. A file not read whole (or no file)
    // counts as nothing there: it is either moved aside or never saved over.
    void noteRead(const FileHead& head);
    // Nothing lies under the name now (none was there, or it was moved aside).
    void noteAbsent() { seen_.reset(); }

    SaveOutcome save(std::span<const std::uint8_t> bytes, FileAccess access = FileAccess::Inherit);

private:
    struct Stamp {
        std::size_t size = 0;
        std::size_t hash = 0;
        friend bool operator==(const Stamp&, const Stamp&) = default;
    };
    static Stamp StampOf(std::span<const std::uint8_t> bytes);

    QString path_;
    std::size_t maxBytes_;
    std::optional<Stamp> seen_;
};

// Moves a file the program could not read out of the way, untouched, to
// "<path>.<label>-<yyyyMMdd-HHmmss>" beside it ("-2", "-3", ... added while
// that name is taken): a later write to path never reaches its bytes, and an
// earlier file set aside is never replaced. The new path, or nullopt when
// the file could not be moved.
std::optional<QString> MoveFileAside(const QString& path, const QString& label,
                                     const QDateTime& when = QDateTime::currentDateTime());

// The label of an operator file moved aside: "Info1.bin.unreadable-<time>".
inline constexpr const char* kUnreadFileLabel = "unreadable";

// An operator file found at start-up that could not be read whole.
struct UnreadFile {
    bool found = false;
    QString path;    // where it was
    QString keptAs;  // where it now lies untouched; empty when it could not be moved
    // Still under its name: no save may replace it while the program runs.
    bool held() const { return found && keptAs.isEmpty(); }
};

// Moves the operator file at path, which could not be read whole, aside
// untouched, so that no save of what the program holds replaces it.
UnreadFile SetUnreadFileAside(const QString& path);

}  // namespace vek
