#pragma once
// The access-criteria (AC) table of the stand-alone scrambler page: read from
// the unit into the program-wide table and the page's four AC choice lists,
// edited in the shared "AC Table" dialog and written back. The family byte is
// the caller's.
//
//   StandAloneScramblerAc ac(unit, 0x40, page);   // page: holds cbScramblerCh1AcIndex ... Ch4
//   ac.Read();                                   // on activation and Refresh
//   ac.BitBtn23Click();                          // "AC Table"
//
// Only a whole, good read fills the shared table, which Forget empties; the
// table is written only after a good read of this unit since the last
// Forget, an empty table included, and while no other view has read another
// unit's table into the shared one since.
#include "frames/UnitAddress.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QComboBox;
class QWidget;

namespace vek {

class StandAloneScramblerAc {
public:
    StandAloneScramblerAc(const UnitAddress& unit, std::uint8_t family, QWidget* page);

    // 47 F 05: true when a table came (it then is the shared one); rows
    // that stop before the unit's records do are shown but never written.
    bool Read();
    // 47 F 06: the shared table in 1000-byte pieces; false when nothing was
    // sent (no good read of this unit, a read that was not whole, a table the
    // unit cannot hold, no socket);
    // the operator is told.
    bool Write();
    // "AC Table": the shared dialog, then the write when it closed confirmed.
    void BitBtn23Click();
    // A new selection or a reload: the shared table and the choice lists
    // empty, the unit's read forgotten. Until this unit's table comes none
    // is offered, saved or sent as its own.
    void Forget();
    bool ReadFromThisUnit() const;

    // Waits tests shorten.
    int pieceTimeoutMs = 100;

private:
    // The page's AC choice lists, channels 1 to 4, found by their names.
    std::vector<QComboBox*> ChoiceLists() const;

    const UnitAddress& unit_;
    std::uint8_t family_;
    QWidget* page_;
    std::optional<std::pair<std::string, int>> readFrom_;
};

}  // namespace vek
