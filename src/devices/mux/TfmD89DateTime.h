#pragma once
// The date and time of the ISDB-T remultiplexer and, per output, the country
// and time zone that go with it ("TOT  TDT" page). Output 1's pickers are
// shown; both outputs' country and zone lists are hidden. Get reads the date
// and both zone records and shows them all or none; Set writes only after
// such a read at the host's current address, so the hidden lists never send
// what no read put there.
#include "core/IsdbMuxReplies.h"
#include "devices/mux/UnitReadMark.h"

#include <QDateTime>
#include <QWidget>

#include <array>

class QPushButton;

namespace vek {

class TfmRegionAndDateTime;
class UnitAddress;

class TfmD89DateTime : public QWidget {
public:
    explicit TfmD89DateTime(const UnitAddress& unit, QWidget* parent = nullptr);

    void DropLastRead();

    // The one handler of both buttons: it reads or writes by the button.
    void btnTotGetClick(const QPushButton* clicked);

    std::array<TfmRegionAndDateTime*, 2> region{};  // fmRegionAndDateTime1, 2
    QPushButton* btnTotGet;
    QPushButton* btnTotSet;

    // Tests shorten the wait for each reply.
    int timeoutMs = 1000;

private:
    void ReadUnit();
    void WriteUnit();
    // Another unit: its countries and zones are not known yet.
    void ShowNoUnit();

    const UnitAddress& unit_;
    UnitReadMark read_;
    // Both zone records of the last read as the unit gave them, and the
    // country row and offset their lists showed for them then.
    std::array<std::array<std::uint8_t, 8>, 2> readZones_{};
    std::array<std::optional<int>, 2> shownCountries_{};
    std::array<std::optional<int>, 2> shownOffsets_{};
    // The pickers as built: what they show for a unit not read.
    std::array<QDateTime, 2> builtPickers_{};
    UnitView unitView_;
};

}  // namespace vek
