#pragma once
// Whole-file writes that never leave a half-written file behind: the bytes
// go to a temporary file in the same folder, which is then renamed over the
// old one. A failure leaves the old file as it was.
//
// Only regular files are read or replaced: a pipe under the name would keep
// the program waiting for a writer, a device may never end, and a folder or
// a pipe the operator put there is never swapped for a file.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vek {

// False when nothing was written: the target is something other than a
// regular file, or the temporary file could not be made, written or renamed.
// A symbolic link at path has the file it names replaced, in that file's own
// folder, and stays a link; a link that names no file (or a loop of links)
// is refused.
bool WriteFileReplacing(const std::string& path, const std::uint8_t* data, std::size_t size);

// The file a replacing write at path replaces: path itself, or for a symbolic
// link the file it names through any chain of links. False for a link to
// nothing or a loop of links: there is no file to replace.
bool FileNamedBy(const std::string& path, std::string& target);

enum class FileRead {
    Read,      // the whole file is in out
    Missing,   // nothing under the name
    NotAFile,  // a folder, pipe, device or socket: never opened
    TooLarge,  // larger than the limit
    Failed,    // could not be opened or read
};

// Reads a whole regular file of at most maxSize bytes; out is left as it was
// unless the result is Read.
FileRead ReadRegularFile(const std::string& path, std::size_t maxSize, std::vector<std::uint8_t>& out);

// Reads a whole file; false when it cannot be opened or read, when it is no
// regular file, or when it is larger than maxSize (out is then left as it was).
bool ReadWholeFile(const std::string& path, std::size_t maxSize, std::vector<std::uint8_t>& out);

// True when something other than a regular file (a link is followed) lies
// under the name.
bool IsOtherThanRegularFile(const std::string& path);

// Every opener of an operator's file reports the path here before it opens
// it, so that a test can tell which files a run of the program touched.
using FileOpenListener = std::function<void(const std::string& path)>;
// Installs the listener (an empty one removes it); returns the one before.
FileOpenListener SetFileOpenListener(FileOpenListener listener);
void NoteFileOpen(const std::string& path);

}  // namespace vek
