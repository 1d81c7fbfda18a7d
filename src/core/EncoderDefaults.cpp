#include "core/EncoderDefaults.h"

#include <algorithm>

namespace vek {

namespace {

void PutEncoderWord(EncoderParamBlock& block, std::size_t at, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i)
        block[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

void ApplyEncoderDefaults(EncoderParamBlock& block)
{
    constexpr std::pair<std::size_t, std::uint32_t> words[] = {
        {1, 32}, {5, 33}, {9, 34}, {13, 35},  // PMT, video, audio, PCR PIDs
        {17, 0},                              // video standard Auto
        {21, 0},                              // audio Stereo
        {25, 3},                              // GOP IBBP
        {33, 1},                              // broadcast mode Video
        {37, 48000}, {41, 384}, {45, kEncoderDefaultLayer},
        {49, 0},                              // resolution D1
        {53, 6000},                           // output kbit/s
    };
    for (const auto& [at, value] : words)
        PutEncoderWord(block, at, value);
    block[57] = 1;
    block[58] = 12;  // CVBS
    constexpr std::uint8_t picture[] = {88, 145, 137, 0, 135, 120, 130, 127};
    std::copy(std::begin(picture), std::end(picture), block.begin() + 59);
    block[67] = 1;  // SDT on
    for (std::size_t text : {68u, 89u}) {
        block[text] = 0;
        std::fill_n(block.begin() + long(text + 1), 20, std::uint8_t(' '));
    }
    block[110] = 1;  // unbalanced audio
}

}  // namespace vek
