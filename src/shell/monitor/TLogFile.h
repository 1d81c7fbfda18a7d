#pragma once
// The operation log: a text file beside the program, named after it with
// ".log", that grows by one line per report for as long as the program is
// used. Lines are appended in one write each (the file is opened for
// appending), so two runs and two writers never interleave inside a line.
// Only a regular file is opened. A log that cannot be opened or written
// loses no report: the reports still reach the alarm list, and the main
// window tells the operator once.
#include <string>

namespace vek {

class TLogFile {
public:
    TLogFile() = default;
    ~TLogFile();
    TLogFile(const TLogFile&) = delete;
    TLogFile& operator=(const TLogFile&) = delete;

    // Opens (creating when missing) for appending; closes a file opened
    // before. False, with nothing opened, when the name holds no regular file.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    const std::string& Path() const { return path_; }

    // One write of the whole line; false when the log is closed or the write failed.
    bool Append(const std::string& line);

private:
    int fd_ = -1;
    std::string path_;
};

// The running program's file ("/proc/self/exe"); empty when it cannot be read.
std::string ProgramFilePath();
// The program's path with its extension replaced by ".log" (added when it has
// none). A non-empty folder puts the file there instead of beside the program.
std::string LogFilePathFor(const std::string& programPath, const std::string& folder = {});

// The process-wide log. The main window opens it at start-up with
// LogFilePathFor(ProgramFilePath()) and closes it at the end.
TLogFile& OperationLog();

}  // namespace vek
