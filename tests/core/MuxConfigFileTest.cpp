// The single-output multiplexer's configuration image: its fixed layout, a
// round trip of every part, and damaged images refused whole.
#include "core/MuxConfigFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace vek;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Channel 2 gets three programs, so records 0 to 2 are in use and the damage test can spoil record
// 1. Two calls build equal images, which lets a test compare a decoded image with a fresh sample
// instead of keeping a copy.
MuxConfigImage SampleImage()
{
    MuxConfigImage image;
    ProgramTable& ch2 = (*image.tables)[1];
    ch2.programCount = 3;
    for (std::uint32_t i = 0; i < 3; ++i) {
        ch2.programs[i].channel = 2;
        ch2.programs[i].index = i;
        ch2.programs[i].programNumber = 0x40 + i;
        std::strcpy(ch2.programs[i].name, "P2");
    }
    ch2.programs[1].streamCount = 2;
    image.outputCa.count = 1;
    image.outputCa.caSystemId[0] = 0x0B00;
    image.rateMbps = 38.5;
    image.streamId = 0x1234;
    image.sdt = 1;
    image.pidPass[0] = {0x01, 0x01, 0x00, 0x02, 0x00};
    image.aux = {0xA0, 0xA1};
    return image;
}

TEST(MuxConfigFile, AFixedImageThatReadsBackWhole)
{
    const Bytes file = EncodeMuxConfigFile(SampleImage());
    ASSERT_EQ(file.size(), 557416u);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 8), (Bytes{0x4D, 0x55, 0x4C, 0x0A, 0, 0, 0, 0}));
    EXPECT_EQ(file[487736], 0x34);  // the stream id, little-endian
    EXPECT_EQ(file[487737], 0x12);
    EXPECT_EQ(file[487740], 1);
    EXPECT_EQ(file[487744], 5);  // channel 1's PID pass length

    const auto back = DecodeMuxConfigFile(file);
    ASSERT_TRUE(back);
    // Compares the eight tables byte for byte, so records beyond the program count must come back
    // unchanged too. The temporary image lives until the end of this statement, which keeps its
    // table pointer valid during the comparison.
    EXPECT_EQ(std::memcmp(back->tables.get(), SampleImage().tables.get(), sizeof(ProgramTable) * 8), 0);
    EXPECT_EQ(back->outputCa.caSystemId[0], 0x0B00);
    EXPECT_EQ(back->rateMbps, 38.5);
    EXPECT_EQ(back->streamId, 0x1234u);
    EXPECT_EQ(back->sdt, 1);
    EXPECT_EQ(back->pidPass[0], SampleImage().pidPass[0]);
    EXPECT_TRUE(back->pidPass[7].empty());
    EXPECT_EQ(back->aux, SampleImage().aux);

    // What the image cannot hold is cut to its room.
    MuxConfigImage big = SampleImage();
    // 600 bytes come back as 512, and 40,000 as 32,768. The encoder has to cut the stored length
    // along with the data, because the decoder refuses a length of 513 or 32,769.
    big.pidPass[3].assign(600, 0x11);
    big.aux.assign(40000, 0x22);
    const auto cut = DecodeMuxConfigFile(EncodeMuxConfigFile(big));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->pidPass[3].size(), 512u);
    EXPECT_EQ(cut->aux.size(), 32768u);
}

TEST(MuxConfigFile, DamagedImagesAreRefusedBeforeAnythingIsUsed)
{
    // Puts the lowest byte first, as the file does: 513 (0x201) becomes 01 02 00 00.
    const auto u32 = [](Bytes& f, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            f[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
    };
    const std::size_t ch2 = 8 + sizeof(ProgramTable);
    // Steps over the table's four-byte program count and record 0.
    const std::size_t ch2Record1 = ch2 + 4 + sizeof(ProgramRecord);
    struct Damage {
        const char* what;
        std::function<void(Bytes&)> apply;
    };
    // The PID pass case hits channel 2: channel 1's length at 487744 is followed by 512 bytes of
    // room, 516 in all.
    const Damage damages[] = {
        {"one byte short", [](Bytes& f) { f.pop_back(); }},
        {"one byte long", [](Bytes& f) { f.push_back(0); }},
        {"another magic", [](Bytes& f) { f[3] = 0x0D; }},
        {"129 programs", [&](Bytes& f) { u32(f, ch2, 129); }},
        {"33 streams", [&](Bytes& f) { f[ch2Record1 + offsetof(ProgramRecord, streamCount)] = 33; }},
        {"33 ECM PIDs", [&](Bytes& f) { f[ch2Record1 + offsetof(ProgramRecord, ecmPidCount)] = 33; }},
        {"a name without its end", [&](Bytes& f) {
             // Leaves no zero within these bytes, so a string read would run on past them.
             std::memset(&f[ch2Record1 + offsetof(ProgramRecord, name)], 'x', kMaxNameChars + 1);
         }},
        {"65 CA systems", [](Bytes& f) { f[487464] = 65; }},
        {"PID pass of 513 bytes", [&](Bytes& f) { u32(f, 487744 + 516, 513); }},
        {"auxiliary block of 32,769 bytes", [&](Bytes& f) { u32(f, 491872, 32769); }},
    };
    const Bytes good = EncodeMuxConfigFile(SampleImage());
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        // A fresh copy for each case, so that one damage cannot cause the refusal expected of the
        // next.
        Bytes damaged = good;
        d.apply(damaged);
        EXPECT_FALSE(DecodeMuxConfigFile(damaged));
    }
}

}  // namespace
