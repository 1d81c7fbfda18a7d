#pragma once
// The stand-alone scrambler's configuration file (core/ScramblerConfigFile.h)
// behind the main window's "Local Save" and "Local Load". The family byte is
// the caller's.
//
//   StandAloneScramblerFile file(unit, 0x40, page);
//   file.Save(path);   // the configuration and the AC table, as the unit sends them
//   file.Load(path);   // the recorded writes, one datagram each
//
// A save writes the file only once the unit gave all of it (the old file
// stays otherwise); the AC table is asked once and its whole run recorded,
// a run missing a datagram failing the save, a datagram of another command
// or a piece delivered again passed over. A load refuses a damaged or
// empty file before anything is sent, and is done only when the unit, read
// again, holds every record of the file. Failures tell the operator.
#include "core/ScramblerConfigFile.h"
#include "frames/UnitAddress.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace vek {

class StandAloneScramblerFile {
public:
    StandAloneScramblerFile(const UnitAddress& unit, std::uint8_t family, QWidget* parent);

    bool Save(const std::string& path);
    bool Load(const std::string& path);

    // Waits tests shorten: each reply of a save, each answer of a load.
    int replyTimeoutMs = 10000;

private:
    // The configuration write and the AC table's writes; nullopt when the
    // unit did not give all of them.
    std::optional<std::vector<ScramblerFileRecord>> ReadUnit() const;
    bool IsConfigReply(ReplyBytes reply) const;
    bool IsAcReply(ReplyBytes reply) const;
    // Each record, one datagram each; false when one could not be sent.
    bool SendRecords(const std::vector<ScramblerFileRecord>& records) const;

    const UnitAddress& unit_;
    std::uint8_t family_;
    QWidget* parent_;
};

}  // namespace vek
