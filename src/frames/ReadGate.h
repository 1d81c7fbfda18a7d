#pragma once
// Whether a binding holds a reading of its unit's current address: a Set
// waits for one, and the binding's Set button shows it.
//
//   ReadGate gate(unit);
//   gate.SetButton(btnSet);
//   gate.Read(ip);        // a good reply came from ip at the unit's port
//   if (gate.Held()) ...  // false again once the unit's address changes
//   gate.Drop();
#include "frames/BlockBinding.h"
#include "frames/UnitAddress.h"

#include <string>

class QAbstractButton;

namespace vek {

class ReadGate {
public:
    explicit ReadGate(const UnitAddress& unit) : unit_(unit) {}

    void SetButton(QAbstractButton* button);
    void Read(std::string ip);
    void Drop();
    bool Held() const;
    // Enables the button exactly while a reading is held.
    void UpdateButton() const;

private:
    const UnitAddress& unit_;
    QAbstractButton* button_ = nullptr;
    bool read_ = false;
    std::string readIp_;
    int readPort_ = 0;
};

}  // namespace vek
