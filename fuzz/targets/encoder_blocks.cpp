// The first-generation encoders' reply placement, encoder file and system
// rate text. Input: a selector byte, then the reply, file or text. Rules:
// never read past the bytes; a reply shorter than its block changes nothing;
// the command byte is never taken from a reply; a file is taken only whole
// and marked; a rate parses only below 256 Mbit/s and its text reads back.
#include "FuzzSupport.h"
#include "core/EncoderBlocks.h"

#include <string>

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    fuzz::FuzzInput in(data, size);
    const std::uint8_t selector = in.u8();
    const auto bytes = in.rest();
    switch (selector % 4) {
    case 0: {
        EncoderParamBlock block;
        block.fill(0xA5);
        const EncoderParamBlock before = block;
        const bool placed = CopyEncoderReply(bytes, block);
        FUZZ_CHECK(placed == (bytes.size() >= kEncoderParamBlockSize));
        FUZZ_CHECK(placed || block == before);
        FUZZ_CHECK(block[0] == 0xA5);
        break;
    }
    case 1: {
        const auto block = Enc4in1BlockOfReply(bytes);
        FUZZ_CHECK(block.has_value() == (bytes.size() >= kEnc4in1ParamBlockSize));
        break;
    }
    case 2: {
        const auto block = EncoderBlockOfFile(bytes);
        FUZZ_CHECK(!block || (bytes.size() >= kEncoderParamBlockSize && (*block)[0] == kEncoderFileMark));
        break;
    }
    default: {
        const std::string text(bytes.begin(), bytes.end());
        const auto rate = ParseEnc4in1SystemRate(text);
        if (rate) {
            FUZZ_CHECK(rate->thousandths < 1000);
            FUZZ_CHECK(ParseEnc4in1SystemRate(Enc4in1SystemRateText(*rate)) == rate);
        }
        break;
    }
    }
    return 0;
}
