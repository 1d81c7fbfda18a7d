#pragma once
// The HD decoder's ISDB page (type 0x78): one input, one output, one group
// per layer. Whole program lists come as multi-datagram replies in the
// common program encoding; an output group shows only the programs whose
// scrambled-flag byte is set. An answered but empty input list makes the
// unit parse its input, then the list is read once more.
#include "devices/mux/IsdbProgramTrees.h"

namespace vek {

class TfmD78IsdbMul : public IsdbProgramTrees {
public:
    explicit TfmD78IsdbMul(QWidget* parent = nullptr);

protected:
    ProgramList ReadInput(int input) const override;
    ProgramList ReadOutput(int layer, int group, int output) const override;
    Request ParseRequest(int input) const override;
    Request SelectRequest(int input, int position, int layer) const override;
    Request UnselectRequest(const IsdbProgramRecord& record, const Placement& at) const override;
    Request ModifyRequest(const IsdbProgramRecord& record, const Placement& at) const override;
    std::size_t EchoOf(const Request& request) const override;
    // The common record behind the modify holds 32 name characters.
    std::size_t ModifyNameChars() const override { return kMaxNameChars; }
    QString InputProgramNodeText(const IsdbProgramRecord& record) const override { return IsdbProgramName(record); }
    int InputProgramImage(const IsdbProgramRecord& record) const override { return record.scrambled != 0 ? 4 : 6; }
    bool ShownInGroup(const IsdbProgramRecord& record) const override { return record.scrambled != 0; }
    bool ParsesEmptyInput() const override { return true; }
};

}  // namespace vek
