#pragma once
// Whether a binding holds a reading of its unit's current address: a Set
// waits for one, and the binding's Set button shows it.
//
//   ReadGate gate(unit);
//   gate.SetButton(btnSet);
//   gate.Read(ip);        // a good reply came from ip at the unit's port
//   if (gate.Held()) ...  // false again once the unit's views are blanked:
//                         // coming back to the same unit finds none
//   gate.Drop();
#include "frames/BlockBinding.h"
#include "frames/UnitAddress.h"

#include <string>

class QAbstractButton;

namespace vek {

class ReadGate {
public:
    explicit ReadGate(const UnitAddress& unit);
    ReadGate(const ReadGate&) = delete;
    ReadGate& operator=(const ReadGate&) = delete;

    void SetButton(QAbstractButton* button);
    void Read(std::string ip);
    void Drop();
    bool Held() const;
    // Enables the button exactly while a reading is held.
    void UpdateButton() const;

private:
    const UnitAddress& unit_;
    QAbstractButton* button_ = nullptr;
    ReadMark read_;
    UnitView tie_;  // drops read_ with the unit's views
};

}  // namespace vek
