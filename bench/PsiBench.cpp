// CRC-32/MPEG-2 of our slicing-by-8 code beside Boost.CRC on a transport
// packet and a 4 KiB block, and the cutting of a 1 KiB section into packets.
#include "core/Crc32Mpeg2.h"
#include "core/TsPackets.h"

#include <benchmark/benchmark.h>
#include <boost/crc.hpp>

#include <cstdint>
#include <vector>

namespace {

// The seed is fixed, so both CRC benchmarks work on the same bytes in every run.
std::vector<std::uint8_t> Pattern(std::size_t n)
{
    std::vector<std::uint8_t> v(n);
    std::uint32_t x = 0x12345678;
    for (auto& b : v) {
        x = x * 1664525 + 1013904223;
        // The top byte is taken because the low bits of such a generator repeat quickly: here the
        // lowest bit simply alternates.
        b = static_cast<std::uint8_t>(x >> 24);
    }
    return v;
}

void BM_Crc32Mpeg2(benchmark::State& state)
{
    const auto data = Pattern(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(vek::Crc32Mpeg2(data));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Crc32Mpeg2)->Arg(188)->Arg(4096);

void BM_BoostCrcMpeg2(benchmark::State& state)
{
    const auto data = Pattern(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        // The arguments after the polynomial are an all-ones start value, no final XOR and no bit
        // reflection. A new object each round starts again from that value.
        boost::crc_optimal<32, 0x04C11DB7, 0xFFFFFFFF, 0, false, false> crc;
        crc.process_bytes(data.data(), data.size());
        benchmark::DoNotOptimize(crc.checksum());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_BoostCrcMpeg2)->Arg(188)->Arg(4096);

void BM_SectionToTsPackets(benchmark::State& state)
{
    const auto section = Pattern(1024);
    // The output is sized once, before the loop, so allocating it is not timed.
    std::vector<std::uint8_t> packets(vek::TsPacketCount(section.size()) * vek::kTsPacketSize);
    std::uint8_t counter = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(vek::SectionToTsPackets(packets, section, 0x10, counter));
        // Makes the compiler treat memory as read here, so that it does not drop the packet writes
        // as unused.
        benchmark::ClobberMemory();
    }
    // Counts the 1024 section bytes, not the larger number of packet bytes written.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 1024);
}
BENCHMARK(BM_SectionToTsPackets);

}  // namespace
