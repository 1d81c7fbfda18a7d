// The 4-in-1 encoder's local file. Rules: never read past the bytes; a file
// shorter than a block is refused; a block is taken only when marked 9, and
// then exactly as the file holds it.
#include "FuzzSupport.h"
#include "core/Enc4in1File.h"

#include <algorithm>

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    fuzz::FuzzInput in(data, size);
    const auto bytes = in.rest();
    const Enc4in1FileRead read = ReadEnc4in1File(bytes);
    switch (read.status) {
    case Enc4in1FileStatus::TooShort:
        FUZZ_CHECK(bytes.size() < kEnc4in1ParamBlockSize);
        break;
    case Enc4in1FileStatus::NotABlock:
        FUZZ_CHECK(bytes.size() >= kEnc4in1ParamBlockSize && bytes[0] != kEnc4in1FileMark);
        break;
    case Enc4in1FileStatus::Block:
        FUZZ_CHECK(std::equal(read.block.begin(), read.block.end(), bytes.begin()));
        FUZZ_CHECK(Enc4in1FileOf(read.block) == read.block);
        break;
    }
    return 0;
}
