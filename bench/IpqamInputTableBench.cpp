// The input-list member's 256 status rows: building them once and filling
// them from one full list status, as each status refresh does.
#include "devices/ipqam/CardStatus.h"
#include "devices/ipqam/IpInputRow.h"
#include "devices/ipqam/IpInputTable.h"
#include "devices/ipqam/IpqamMembers.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

// Widgets need an application; offscreen, made once for the whole run.
void EnsureApplication()
{
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so both are
    // static, like the application itself.
    static int argc = 1;
    static char name[] = "vek_bench";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QApplication> app;
    if (!QApplication::instance()) {
        // The final 0 leaves a platform already set in the environment alone. This must come
        // before the application is made, as Qt picks its platform plugin then.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        app = std::make_unique<QApplication>(argc, argv);
    }
}

// Each of the 256 entries is seven big-endian 32-bit words, 28 bytes, which matches the 28 and 256
// given to DecodeInputStatus. The tick moves only the fifth and sixth words: entry 1 holds 30001
// and 33000 at tick 0, 30002 and 33001 at tick 1.
std::vector<std::uint8_t> ListStatus(int tick)
{
    std::vector<std::uint8_t> bytes;
    for (int entry = 1; entry <= 256; ++entry)
        for (std::uint32_t w : {1u, 1u, 0u, 8000u, 30000u + static_cast<std::uint32_t>(entry + tick),
                                33000u + static_cast<std::uint32_t>(tick), 1500u})
            for (int shift = 24; shift >= 0; shift -= 8)
                bytes.push_back(static_cast<std::uint8_t>(w >> shift));
    return bytes;
}

void BM_ListStatusRowsBuild(benchmark::State& state)
{
    EnsureApplication();
    for (auto _ : state) {
        // The table is made and destroyed within the loop, so its destruction is timed too.
        vek::IpInputTable table(vek::IpqamMemberOf(0x4F), nullptr);
        table.BuildInputRows();
        benchmark::DoNotOptimize(table.RowCount());
    }
}
BENCHMARK(BM_ListStatusRowsBuild)->Unit(benchmark::kMillisecond);

void BM_ListStatusRowsFill(benchmark::State& state)
{
    EnsureApplication();
    vek::IpInputTable table(vek::IpqamMemberOf(0x4F), nullptr);
    table.BuildInputRows();
    const std::vector<std::uint8_t> a = ListStatus(0), b = ListStatus(1);
    int tick = 0;
    for (auto _ : state) {
        // The first round takes a, the second b, so successive fills bring changed values.
        // Decoding is timed together with showing.
        const auto records = vek::DecodeInputStatus(++tick % 2 ? a : b, 28, 256);
        for (std::size_t r = 0; r < records.size(); ++r)
            table.Row(static_cast<int>(r) + 1)->ShowStatus(records[r]);
    }
}
BENCHMARK(BM_ListStatusRowsFill)->Unit(benchmark::kMillisecond);

}  // namespace
