#pragma once
// The requests only the first-generation remux pages (0x90, 0x4C, 0x86)
// send: the output's mux mode, its 16-byte parameter block, the PID mapping
// flag with the longer waits of these units, and on 0x86 the binding of the
// output's three source slots and the "selected" mark of a slot's program.
// Program lists, selection, edits, PID pass entries and the NIT go through
// RemuxCommands with the member's own timeouts.
//
//   FirstGenerationCommands cmd(RemuxTarget::Of(context, card));
//   if (auto p = cmd.ReadParams(output)) Show(*p);
#include "devices/ipqam/RemuxCommands.h"

#include <array>
#include <optional>

namespace vek {

inline constexpr std::size_t kFirstGenerationParamsSize = 16;

// The channel byte of each source slot: 1 to 14 an input, 15 none.
using SlotBindings = std::array<int, 3>;
inline constexpr int kNoSlotChannel = 15;

class FirstGenerationCommands {
public:
    explicit FirstGenerationCommands(RemuxTarget target) : t_(std::move(target)) {}

    // Each read gives nothing when no reply came; the parameter block, the
    // PID mapping flag and the slot bindings also when the reply stopped short.
    std::optional<int> ReadMuxMode(int output) const;                // 0x07
    bool WriteMuxMode(int output, bool multiplexing) const;          // 0x08, true when answered
    std::optional<int> ReadPidMapping(int output) const;             // 0x23
    bool WritePidMapping(int output, std::uint8_t flag) const;                // 0x24, true when answered
    // TS id, original network id, SDT and NIT insertion; no IP fields.
    std::optional<OutputParams> ReadParams(int output) const;        // 0x0B
    bool WriteParams(int output, const OutputParams& params) const;  // 0x0F, true when answered

    std::optional<SlotBindings> ReadSlotBindings(int output) const;  // 0x09
    bool BindSlots(int output, const SlotBindings& channels) const;  // 0x0A, true when answered
    // Whether program index of a slot is in the output.
    std::optional<bool> ReadSelectedFlag(int output, int slot, int index) const;  // 0x1A

private:
    std::vector<std::uint8_t> Header(std::initializer_list<int> bytes) const;
    bool Query(const std::vector<std::uint8_t>& header, std::span<std::uint8_t> out, int timeoutMs) const;

    RemuxTarget t_;
};

}  // namespace vek
