#pragma once
// Whether the values an output's tab shows were read from this very output:
// the unit's address and port, the card and the output at the time of the
// read. Its Set button is enabled only while they still are.
//
//   OutputReadGate gate;
//   gate.Bind(frame, btnSetParams);   // once the page knows its frame
//   gate.Read(ip, card, output);      // every part of a Get answered
//   if (gate.Held(card, output)) ...  // the Set
//   gate.Drop();                      // a failed Get, another output or unit
#include "frames/ReadGate.h"
#include "frames/UnitAddress.h"

#include <QAbstractButton>

#include <memory>
#include <string>

namespace vek {

class OutputReadGate {
public:
    void Bind(const UnitAddress& unit, QAbstractButton* button)
    {
        gate_ = std::make_unique<ReadGate>(unit);
        gate_->SetButton(button);
    }
    void Read(std::string ip, int card, int output)
    {
        card_ = card;
        output_ = output;
        if (gate_)
            gate_->Read(std::move(ip));
    }
    void Drop()
    {
        if (gate_)
            gate_->Drop();
    }
    bool Held(int card, int output) const { return gate_ && gate_->Held() && card == card_ && output == output_; }

private:
    std::unique_ptr<ReadGate> gate_;
    int card_ = 0;
    int output_ = 0;
};

}  // namespace vek
