#pragma once
// The unit a value on a page was last read from. A page's Setting sends a
// value back only to that unit: a value that never came from the selected
// unit (a start value, another unit's) is not the operator's to write.
//
//   if (reply good) rateFrom_.Note(unit_());
//   if (!rateFrom_.Is(unit_())) { TellReadFirst(this); return; }
#include "core/Selection.h"

#include <string>

class QWidget;

namespace vek {

class ReadFromUnit {
public:
    void Note(const SelectedNode& unit)
    {
        ip_ = unit.ip;
        port_ = unit.port;
    }
    bool Is(const SelectedNode& unit) const { return port_ >= 0 && unit.ip == ip_ && unit.port == port_; }
    void Forget() { port_ = -1; }

private:
    std::string ip_;
    int port_ = -1;
};

// "Read the unit's value first: nothing was sent."
void TellReadFirst(QWidget* parent);

}  // namespace vek
