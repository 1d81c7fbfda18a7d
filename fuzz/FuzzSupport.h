#pragma once
// What every fuzz target shares: the libFuzzer entry point, a check of a
// target's rule that stops the run loudly, and a reader that splits one input
// into the pieces a target needs. The same target source is linked with
// libFuzzer (clang) or, beside all the others, into the corpus replay
// program (any compiler).
#include "core/ByteCursor.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

// The replay program links every target into one executable, so there each
// entry is a function of its own, named by VEK_FUZZ_ENTRY where the target
// is included (the macro is read at each use, so one unity batch may hold
// several targets).
#ifdef VEK_FUZZ_REPLAY
#define VEK_FUZZ_TARGET(data, size) \
    int VEK_FUZZ_ENTRY(const std::uint8_t* data, std::size_t size)
#else
#define VEK_FUZZ_TARGET(data, size) \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
#endif

// A broken rule is a finding: abort, so that libFuzzer keeps the input and
// the replay test fails on it.
#define FUZZ_CHECK(cond)                                                                    \
    do {                                                                                    \
        if (!(cond)) {                                                                      \
            std::fprintf(stderr, "%s:%d: rule broken: %s\n", __FILE__, __LINE__, #cond);    \
            std::abort();                                                                   \
        }                                                                                   \
    } while (0)

namespace vek::fuzz {

// Takes pieces off the front of an input; past the end every piece is zero
// or empty, so any input gives a complete set of pieces.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t u8() { return pos_ < size_ ? data_[pos_++] : 0; }
    std::uint16_t u16()
    {
        const std::uint16_t high = u8();
        return static_cast<std::uint16_t>(high << 8 | u8());
    }
    // At most n bytes, fewer when the input ends.
    std::span<const std::uint8_t> take(std::size_t n)
    {
        const std::size_t k = n < size_ - pos_ ? n : size_ - pos_;
        const std::span<const std::uint8_t> piece(data_ + pos_, k);
        pos_ += k;
        return piece;
    }
    std::span<const std::uint8_t> rest() { return take(size_ - pos_); }
    std::string_view restText()
    {
        const auto bytes = rest();
        return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

}  // namespace vek::fuzz
