#pragma once
// The 4-in-1 encoder's local file: its 413-byte parameter block with the
// first byte 9; no header, no checksum.
//
//   Enc4in1FileRead read = ReadEnc4in1File(bytes);
//   if (read.status == Enc4in1FileStatus::Block) adopt(read.block);
#include "core/ByteCursor.h"
#include "core/EncoderBlocks.h"

#include <cstdint>

namespace vek {

constexpr std::uint8_t kEnc4in1FileMark = 9;

enum class Enc4in1FileStatus {
    Block,      // a whole block marked 9
    NotABlock,  // a whole block with another first byte: left alone
    TooShort,   // fewer bytes than a block: refused, never mixed into the block
};

struct Enc4in1FileRead {
    Enc4in1FileStatus status = Enc4in1FileStatus::TooShort;
    Enc4in1ParamBlock block{};  // the file's first 413 bytes when status is Block
};

Enc4in1FileRead ReadEnc4in1File(ReplyBytes file);

// The file of a block: the block with its first byte set to 9.
Enc4in1ParamBlock Enc4in1FileOf(const Enc4in1ParamBlock& block);

}  // namespace vek
