#pragma once
// The ISDB-T remultiplexer's "Mux" page (type 0x89): 12 inputs, 2 outputs,
// 12 groups per layer; programs read one per request in the ISDB TLV
// encoding (core/IsdbProgramTlv.h).
#include "devices/mux/IsdbProgramTrees.h"

namespace vek {

class TfmD89Mul : public IsdbProgramTrees {
public:
    static constexpr int kInputs = 12;
    static constexpr int kOutputs = 2;

    explicit TfmD89Mul(QWidget* parent = nullptr);

    // "NEWS->1 A,B": the name and where the program is placed.
    static QString InputProgramText(const IsdbProgramRecord& record);

protected:
    ProgramList ReadInput(int input) const override;
    ProgramList ReadOutput(int layer, int group, int output) const override;
    Request ParseRequest(int input) const override;
    Request SelectRequest(int input, int position, int layer) const override;
    Request UnselectRequest(const IsdbProgramRecord& record, const Placement& at) const override;
    Request ModifyRequest(const IsdbProgramRecord& record, const Placement& at) const override;
    std::size_t EchoOf(const Request& request) const override;
    QString InputProgramNodeText(const IsdbProgramRecord& record) const override { return InputProgramText(record); }
    int InputProgramImage(const IsdbProgramRecord& record) const override;

private:
    // Reads programs i = 0, 1, ... with head + i; the count follows the echo,
    // the TLV follows the count.
    ProgramList ReadPrograms(Request head, int timeoutMs) const;
};

}  // namespace vek
