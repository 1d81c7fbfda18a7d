/*
 * Reads and makes the 4-in-1 encoder's local file; both directions meet in byte 0, which one
 * stamps with the mark and the other demands before it copies the block.
 */
#include "core/Enc4in1File.h"

#include <algorithm>

namespace vek {

Enc4in1FileRead ReadEnc4in1File(ReplyBytes file)
{
    Enc4in1FileRead read;
    // The status still holds its default, TooShort; only past this test does file[0] surely exist.
    if (file.size() < kEnc4in1ParamBlockSize)
        return read;
    if (file[0] != kEnc4in1FileMark) {
        read.status = Enc4in1FileStatus::NotABlock;
        return read;
    }
    read.status = Enc4in1FileStatus::Block;
    std::copy_n(file.begin(), kEnc4in1ParamBlockSize, read.block.begin());
    return read;
}

Enc4in1ParamBlock Enc4in1FileOf(const Enc4in1ParamBlock& block)
{
    Enc4in1ParamBlock file = block;
    file[0] = kEnc4in1FileMark;
    return file;
}

}  // namespace vek
