#pragma once
// Where each field of a dialog's address edits came from: read from a unit
// (the address and port it was asked at) or typed. A field a read filled
// counts as read for that unit only; for another one it is neither read nor
// typed. A field changed by anything but a read (the operator's typing, or
// the dialog copying what the operator typed elsewhere) is typed, and holds
// for any unit.
//
//   marks.Watch(maskEdit);
//   marks.Show(maskEdit, reply ? std::optional(reply->mask) : std::nullopt, unit);
//   if (!marks.HeldFor({maskEdit, gatewayEdit}, unit)) ... nothing is sent
#include <QObject>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>

class QLineEdit;

namespace vek {

class TIPEdit;

// A unit as the dialog addresses it.
struct UnitEndpoint {
    std::uint32_t ip = 0;
    int port = 0;
    friend bool operator==(const UnitEndpoint&, const UnitEndpoint&) = default;
};

class AddressReadMarks {
public:
    // Follows the fields of edit; until a read fills them they count as typed.
    void Watch(TIPEdit* edit);
    // Shows what was read from unit, each field marked as that unit's; a read
    // that gave nothing (nullopt) leaves the edit blank, unknown.
    void Show(TIPEdit* edit, std::optional<std::uint32_t> value, const UnitEndpoint& from);
    // Every field of the edits holds a number, typed or read from unit.
    bool HeldFor(std::initializer_list<const TIPEdit*> edits, const UnitEndpoint& unit) const;

private:
    // Per field: the unit it was read from; nullopt when typed.
    std::map<const QLineEdit*, std::optional<UnitEndpoint>> readFrom_;
    bool showing_ = false;
    // The context of the field connections: they end with the marks.
    QObject context_;
};

}  // namespace vek
