// The configuration files that hold program tables as kept in memory: the
// mark of a record that holds less than its unit listed stays out of them,
// both ways, so a file loads records that go back and saves as it always did.
#include "core/Ds3ModulatorFile.h"
#include "core/EnMulConfigFile.h"
#include "core/MuxConfigFile.h"
#include "core/ProgramListCodecs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>

using namespace vek;

namespace {

using Bytes = std::vector<std::uint8_t>;

struct TableFile {
    const char* what;
    std::size_t tablesAt;
    // A file whose first table holds the one program given, and the first
    // table read back from a file (nullopt: refused).
    std::function<Bytes(const ProgramRecord&)> save;
    std::function<std::optional<ProgramTable>(const Bytes&)> load;
};

std::vector<TableFile> TableFiles()
{
    return {
        {"multiplexer", 8,
         [](const ProgramRecord& r) {
             MuxConfigImage image;
             (*image.tables)[0].programCount = 1;
             (*image.tables)[0].programs[0] = r;
             return EncodeMuxConfigFile(image);
         },
         [](const Bytes& b) -> std::optional<ProgramTable> {
             auto image = DecodeMuxConfigFile(b);
             return image ? std::optional((*image->tables)[0]) : std::nullopt;
         }},
        {"encoder-multiplexer", kEnMulTablesAt,
         [](const ProgramRecord& r) {
             EnMulConfigFile file;
             file.outputs[0].programCount = 1;
             file.outputs[0].programs[0] = r;
             return BuildEnMulConfigFile(file);
         },
         [](const Bytes& b) -> std::optional<ProgramTable> {
             auto file = ParseEnMulConfigFile(b);
             return file ? std::optional(file->outputs[0]) : std::nullopt;
         }},
        {"DS3 modulator", kDs3FileHeadSize + kDs3QamBlockSize,
         [](const ProgramRecord& r) {
             Ds3ModulatorFile file;
             file.outputs[0].programCount = 1;
             file.outputs[0].programs[0] = r;
             return BuildDs3ModulatorFile(file);
         },
         [](const Bytes& b) -> std::optional<ProgramTable> {
             auto file = ParseDs3ModulatorFile(b);
             return file ? std::optional(file->outputs[0]) : std::nullopt;
         }},
    };
}

ProgramRecord OneProgram()
{
    ProgramRecord r{};
    r.channel = 1;
    r.programNumber = 0x11;
    r.streamCount = 1;
    r.streamTypes[0] = 0x02;
    r.streamPids[0] = 0x0100;
    std::strcpy(r.name, "News");
    return r;
}

// Where the mark of program k of the first table lies in a file.
std::size_t MarkAt(const TableFile& f, std::size_t k)
{
    return f.tablesAt + offsetof(ProgramTable, programs) + k * sizeof(ProgramRecord) +
           offsetof(ProgramRecord, listedBeyond);
}

}  // namespace

TEST(ProgramTableFiles, AMarkedRecordSavesAsAnUnmarkedOne)
{
    for (const TableFile& f : TableFiles()) {
        SCOPED_TRACE(f.what);
        ProgramRecord marked = OneProgram();
        marked.listedBeyond = kNameBeyondRecord | kStreamsBeyondRecord;
        const Bytes saved = f.save(marked);
        ASSERT_GT(saved.size(), MarkAt(f, 0));
        EXPECT_EQ(saved[MarkAt(f, 0)], 0);
        EXPECT_EQ(saved, f.save(OneProgram())) << "byte for byte as before";
    }
}

TEST(ProgramTableFiles, AnyByteWhereTheMarkLiesLoadsRecordsThatGoBack)
{
    for (const TableFile& f : TableFiles()) {
        SCOPED_TRACE(f.what);
        Bytes file = f.save(OneProgram());
        file[MarkAt(f, 0)] = 0xFF;               // the program held
        file[MarkAt(f, kMaxPrograms - 1)] = 0x02;  // a slot behind the count
        const std::optional<ProgramTable> table = f.load(file);
        ASSERT_TRUE(table);
        for (const ProgramRecord& r : table->programs)
            ASSERT_EQ(r.listedBeyond, 0);
        std::uint8_t out[ProgramTlv::kMaxSize];
        EXPECT_GT(PackProgramTlvCa2(table->programs[0], out), 0);
    }
}
