#pragma once
// The emulated four-output multiplexer (first-generation kinds 11 and 15):
// its list format in the identity block, the program lists of its eight
// inputs with their routes, the route matrix (item 6, read and written
// whole), program edits, the items of both outputs, PID remapping, the PID
// pass lists, the NIT items and the status of both outputs.
//
//   auto state = FourOutMuxState::Plausible();
//   HeadEndUnit unit(FourOutMuxUnit(11, state));
//   ... Select A Channel ... EXPECT_EQ(state->matrix[...], 1);
#include "core/ProgramRecords.h"
#include "support/HeadEndEmulator.h"

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace vek::test {

struct FourOutMuxState {
    // List format 2; a 512-byte matrix (64 programs per input). Input 1:
    // "CCTV-1" routed to A, "CCTV-2" to B, "CCTV-3" nowhere; input 3: five
    // programs "P3-1".."P3-5", none routed; the others empty. Items: bitrates
    // 38000 and 24500 kbit/s, TS IDs 1 and 2, NIT A on, SDT B on, the interval
    // 100 ms, original network IDs 0x205F and 0x0001. Input 2 passes 0x0100
    // as 0x0200 to A and B. Status: 47 10 03 05 00 80 01 00.
    static std::shared_ptr<FourOutMuxState> Plausible();
    // Plausible, "CCTV-1" named and provided to the last byte a program
    // edit sends: a name of 32 bytes, a provider of 253.
    static std::shared_ptr<FourOutMuxState> FilledNames();
    // Programs "P<input>-<k>", none routed, appended to input (1..8) until it holds count.
    void FillInput(int input, std::size_t count);

    // The list reply to 47 47 03 n or 47 47 08 n flag, the routes from the matrix.
    std::vector<FakeDevice::Reply> ListReply(const Bytes& request) const;

    std::mutex mutex;
    int listFormat = 2;
    // Input 1's programs listed with more than a record holds (a name
    // longer than its field, 33 streams; see ListedBeyondRecord).
    bool input1ListedBeyond = false;
    std::array<std::vector<ProgramRecord>, 8> inputs;
    Bytes matrix;  // 256, 512 or 1024 bytes
    std::map<std::uint16_t, Bytes> items;
    std::uint8_t pidMapping = 0;
    std::array<Bytes, 9> pidPass;  // per input 1..8: 5-byte items
    Bytes status = {0x47, 0x10, 0x03, 0x05, 0x00, 0x80, 0x01, 0x00};
    std::vector<Bytes> programEdits;  // every 47 47 07 as it came
    std::vector<Bytes> writes;        // every 47 47 02 as it came
};

UnitProfile FourOutMuxUnit(int kind, std::shared_ptr<FourOutMuxState> state);
UnitProfile FourOutMuxUnit(int kind);

}  // namespace vek::test
