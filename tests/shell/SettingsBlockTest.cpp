/*
 * Checks the fixed-size settings image and the object that loads and saves it. The first tests
 * build images byte by byte and compare what decoding, encoding and the old device list make of
 * them. The later ones run load, applyOptions and saveAtClose on MainSettings against a temporary
 * folder and a settings store, where the stored IsRegistrySave value decides whether the block
 * lives in Info.bin or in the store's Info value. Where persistence matters, a second MainSettings
 * on the same folder and store loads the result, so the test sees what was saved and not what the
 * first object still holds.
 */
#include "shell/settings/MainSettings.h"
#include "devices/mux/TransMuxTimeout.h"
#include "shell/settings/SettingsBlock.h"

#include "platform/SettingsStore.h"

#include "ShellFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>

using namespace vek;
using namespace vek::test;

namespace {

// Byte offsets that adjoin: 4500 + 512 title bytes = 5012, and 5012 + 260 logo bytes = 5272, where
// the 4-byte ports begin.
constexpr std::size_t kTitle = 4500, kLogo = 5012, kPorts = 5272;

// Stores the value least significant byte first, so 5000 (0x1388) becomes 88 13 00 00. There is no
// bounds check: at + 4 must not pass the end of b.
void PutU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A block image with an old device list; texts separated by 0x01.
std::vector<std::uint8_t> ListImage(std::int32_t count, const std::vector<std::int32_t>& kinds,
                                    const std::string& ipArea, const std::string& nameArea)
{
    // The zero fill leaves title, logo and ports empty unless a test sets them, and also ends the
    // two text areas.
    std::vector<std::uint8_t> b(SettingsBlock::kSize, 0);
    // The cast keeps the bit pattern of a negative count: -5 is stored as 0xFFFFFFFB and decodes
    // to -5 again.
    PutU32(b, 0, static_cast<std::uint32_t>(count));
    // The kinds follow the 4-byte count. A hundred of them end at 4 + 4 * 100 = 404, where the IP
    // texts start, so more than a hundred would be overwritten by those texts.
    for (std::size_t i = 0; i < kinds.size(); ++i)
        PutU32(b, 4 + 4 * i, static_cast<std::uint32_t>(kinds[i]));
    // The IP area runs from 404 to 2452 and the name area from there to the title at 4500, 2048
    // bytes each. The copies are not limited, so a longer text would spill into the next field.
    std::memcpy(&b[404], ipArea.data(), ipArea.size());
    std::memcpy(&b[2452], nameArea.data(), nameArea.size());
    return b;
}

// Each test gets its own empty folder and in-memory store, so Info.bin exists just when the test
// or the settings object has written it.
class SettingsFiles : public ::testing::Test {
protected:
    QString infoBin() const { return dir.filePath("Info.bin"); }
    QTemporaryDir dir;
    MemoryRegistryStore store;
};

}  // namespace

TEST(SettingsBlock, FieldsSitAtTheirOffsets)
{
    SettingsBlock b;
    b.count = 3;
    b.kinds[2] = 0x164;  // only the low byte is the kind
    b.ports[99] = 5000;
    b.setTitle("Head end");
    b.setLogoPath("/srv/logo.bmp");
    const auto image = b.encode();
    EXPECT_EQ(image[0], 3);
    // kinds[2] sits at 4 + 2 * 4 = 12. The whole 32-bit value is written, so the 0x01 above the
    // kind byte must survive too.
    EXPECT_EQ(image[4 + 8], 0x64);
    EXPECT_EQ(image[4 + 9], 0x01);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image[kTitle])), "Head end");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image[kLogo])), "/srv/logo.bmp");
    // The last port starts at 5272 + 396 = 5668; 5000 is 0x1388, low byte first.
    EXPECT_EQ(image[kPorts + 4 * 99], 0x88);
    EXPECT_EQ(image[kPorts + 4 * 99 + 1], 0x13);
    EXPECT_EQ(SettingsBlock::decode(image).encode(), image);
}

TEST(SettingsBlock, TextsAreCutToTheirFields)
{
    struct Case {
        const char* what;
        std::size_t length;
        std::size_t kept;
    };
    // The title field has 512 bytes, one of them for the terminator, so 511 is the longest text
    // that stays whole and 512 the first that loses a character.
    const Case cases[] = {{"511", 511, 511}, {"512", 512, 511}, {"2000", 2000, 511}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SettingsBlock b;
        b.setTitle(std::string(c.length, 'T'));
        b.setLogoPath(std::string(c.length, 'L'));
        EXPECT_EQ(b.title.size(), c.kept);
        // All three lengths exceed the logo's 259 characters, so this text is cut in each case.
        EXPECT_EQ(b.logoPath.size(), 259u);
        const auto image = b.encode();
        EXPECT_EQ(image[kTitle + 511], 0);  // the terminator always fits
        EXPECT_EQ(image[kLogo + 259], 0);
        EXPECT_EQ(SettingsBlock::decode(image).title, b.title);
    }
    // A title field without terminator reads as its first 511 characters.
    std::vector<std::uint8_t> image(SettingsBlock::kSize, 'x');
    // With no zero byte anywhere, only the field's own limit stops the read; without it the title
    // would run on into the logo.
    EXPECT_EQ(SettingsBlock::decode(image).title.size(), 511u);
    EXPECT_EQ(SettingsBlock::decode(image).logoPath.size(), 259u);
}

TEST(SettingsBlock, LegacyListFollowsItsSeparators)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> image;
        std::vector<std::string> names;
    };
    // Kind 100 takes a name but no IP text, so three devices need just two IPs here. The literals
    // are split after each \x01 because a hex escape swallows any hex digits that follow, and both
    // "10" and the E of "Enc" would count as such.
    const Case cases[] = {
        {"point and two units",
         ListImage(3, {100, 1, 5}, "10.0.0.1\x01" "10.0.0.2\x01", "Point\x01" "Enc\x01" "Mux\x01"),
         {"Point", "Enc", "Mux"}},
        {"missing IP separator ends the list",
         ListImage(3, {100, 1, 5}, "10.0.0.1\x01" "10.0.0.2", "Point\x01" "Enc\x01" "Mux\x01"),
         {"Point", "Enc"}},
        {"missing name separator ends the list",
         ListImage(2, {1, 5}, "a\x01" "b\x01", "Enc\x01" "Mux"), {"Enc"}},
        {"negative count", ListImage(-5, {1}, "a\x01", "Enc\x01"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> names;
        for (const LegacyDevice& d : LegacyDeviceList(SettingsBlock::decode(c.image)))
            names.push_back(d.name);
        EXPECT_EQ(names, c.names);
    }
    // In the first case the point at index 0 leaves the IP texts untouched, so index 1 takes the
    // first one and index 2 the second.
    const auto list = LegacyDeviceList(SettingsBlock::decode(cases[0].image));
    EXPECT_EQ(list[0].ip, "");  // a frequency point takes no IP text
    EXPECT_EQ(list[2].ip, "10.0.0.2");
    EXPECT_EQ(list[2].kind, 5);
}

TEST(SettingsBlock, CountAboveHundredIsTakenAsHundred)
{
    std::string ips, names;
    std::vector<std::int32_t> kinds(100, 1);
    // There is one text more than the limit of a hundred, so the list must stop because of the
    // count and not because its texts run out.
    for (int i = 0; i < 101; ++i) {
        ips += "1\x01";
        names += "n" + std::to_string(i) + "\x01";
    }
    const auto list = LegacyDeviceList(SettingsBlock::decode(ListImage(5000, kinds, ips, names)));
    ASSERT_EQ(list.size(), 100u);
    EXPECT_EQ(list[99].name, "n99");
}

TEST(SettingsBlock, ShortFileGivesFirstGenerationPorts)
{
    // 404 bytes: the count and the kinds, nothing further.
    auto image = ListImage(2, {1, 5}, "", "");
    // The cut removes the ports, so they are derived from the kinds: kind 1 gives 1000, kind 5
    // gives 2007, and an unused slot of kind 0 gives 2007 as well.
    image.resize(404);
    const SettingsBlock b = SettingsBlockFromFile(image);
    EXPECT_EQ(b.ports[0], 1000);
    EXPECT_EQ(b.ports[1], 2007);
    EXPECT_EQ(b.ports[2], 2007);  // beyond the count
    EXPECT_TRUE(b.title.empty());

    // Kind 9 too, and only kind values 1 and 9 (not 0x101).
    image = ListImage(3, {9, 0x101, 1}, "", "");
    // 5000 bytes end inside the title field, still short of the ports at 5272, so the derived
    // ports apply again.
    image.resize(5000);
    const SettingsBlock c = SettingsBlockFromFile(image);
    EXPECT_EQ(c.ports[0], 1000);
    // The low byte of 0x101 is 1, yet the port is 2007: this choice compares the whole value,
    // unlike the reading of a device's kind.
    EXPECT_EQ(c.ports[1], 2007);
    EXPECT_EQ(c.ports[2], 1000);

    // A complete file keeps its ports.
    image = ListImage(1, {1}, "", "");
    PutU32(image, kPorts, 4000);
    EXPECT_EQ(SettingsBlockFromFile(image).ports[0], 4000);
    // A zero port in a complete file stays zero; the derived 2007 is for short files.
    EXPECT_EQ(SettingsBlockFromFile(image).ports[1], 0);
}

TEST_F(SettingsFiles, CleanStoreGetsItsDefaults)
{
    QTemporaryDir iniDir;
    // The ini file has a folder of its own, so the settings folder stays empty and load finds no
    // Info.bin.
    QtSettingsStore qtStore(iniDir.filePath("vek.ini"));
    MainSettings settings(dir.path(), &qtStore);
    settings.load();
    // load itself writes the missing switch and the five timeouts into the store, so these reads
    // find values that the test never put there.
    EXPECT_EQ(qtStore.readInt("", "IsRegistrySave"), 0);
    for (const char* name : {"g_2outmux_timeout", "g_2outtextmux_timeout", "g_ScramblerParseTimeout",
                             "g_4outmux_timeout", "g_TransMux_Timeout"})
        EXPECT_EQ(qtStore.readInt("", name), 10000) << name;
    // With the switch at 0 the block belongs to the file, and load must not create the registry
    // value.
    EXPECT_FALSE(qtStore.readBinary("", "Info"));
    EXPECT_EQ(MainSettings::SecondsOf(settings.registry().out2MuxTimeoutMs), 10);
    EXPECT_FALSE(settings.isRegistrySave());
    EXPECT_TRUE(settings.title().empty());
    // A missing file gives the same port as a short one does for kind 0.
    EXPECT_EQ(settings.block().ports[0], 2007);
    EXPECT_EQ(settings.block().deviceCount(), 0u);
}

TEST_F(SettingsFiles, ExistingValuesAreKept)
{
    // Two of the timeouts are set before load; the others are missing and get 10000, which the
    // last check of this test relies on.
    store.writeInt("", "g_4outmux_timeout", 3000);
    store.writeInt("", "g_TransMux_Timeout", 5000);
    MainSettings settings(dir.path(), &store);
    settings.load();
    EXPECT_EQ(settings.registry().out4MuxTimeoutMs, 3000);
    // RunningPageTimeouts and TransMuxTimeout take no settings object, so load has to hand its
    // values over to them.
    EXPECT_EQ(RunningPageTimeouts().out4MuxTimeoutMs, 3000) << "the pages read the loaded value";
    EXPECT_EQ(TransMuxTimeout(), 5000);
    EXPECT_EQ(store.readInt("", "g_4outmux_timeout"), 3000);
    // The setter takes seconds and keeps milliseconds: 4 becomes 4000, and the value the pages
    // read changes with it.
    settings.setOut2MuxTimeoutSeconds(4);
    EXPECT_EQ(settings.out2MuxTimeoutMs(), 4000);
    EXPECT_EQ(RunningPageTimeouts().out2MuxTimeoutMs, 4000);
    EXPECT_EQ(store.readInt("", "g_2outmux_timeout"), 10000);  // the edit is not written back
}

TEST_F(SettingsFiles, CloseWritesOnlyTitleAndLogoToTheFile)
{
    WriteAll(infoBin(), ListImage(2, {100, 1}, "1.2.3.4\x01", "P\x01" "U\x01"));
    MainSettings settings(dir.path(), &store);
    settings.load();
    EXPECT_EQ(settings.block().deviceCount(), 2u);
    const std::string title(511, 'T');
    // The title has 511 + 3 = 514 characters, so "cut" must be dropped; false keeps the block in
    // the file.
    settings.applyOptions(title + "cut", "/srv/logo.png", false);
    ASSERT_EQ(settings.saveAtClose(), SaveOutcome::Saved);
    const auto file = ReadAll(infoBin());
    ASSERT_EQ(file.size(), SettingsBlock::kSize);
    EXPECT_EQ(FilesIn(dir.path()), QStringList{"Info.bin"});

    MainSettings next(dir.path(), &store);
    next.load();
    EXPECT_EQ(next.title(), title);
    EXPECT_EQ(next.logoPath(), "/srv/logo.png");
    EXPECT_EQ(next.block().deviceCount(), 0u);  // the list is not written again
    // The file must equal a block built from title and logo alone, which shows that no kind, IP or
    // name of the old list was carried over.
    EXPECT_EQ(SettingsBlockForClose(title, "/srv/logo.png").encode(),
              SettingsBlock::decode(file).encode());
    EXPECT_FALSE(store.readBinary("", "Info"));
}

TEST_F(SettingsFiles, RegistrySwitchWithoutValueWritesAZeroBlock)
{
    store.writeInt("", "IsRegistrySave", 1);
    // This file is a decoy: its one device would show up in the checks below if load read it
    // despite the switch.
    WriteAll(infoBin(), ListImage(1, {100}, "", "FromFile\x01"));
    MainSettings settings(dir.path(), &store);
    settings.load();
    EXPECT_TRUE(settings.isRegistrySave());
    // load does not just assume an empty block, it stores one of full size at once, before any
    // save.
    EXPECT_EQ(store.readBinary("", "Info"), std::vector<std::uint8_t>(SettingsBlock::kSize, 0));
    EXPECT_EQ(settings.block().deviceCount(), 0u);  // "Info.bin" is not read
    EXPECT_TRUE(settings.title().empty());
}

TEST_F(SettingsFiles, RegistryBlockGetsTheOptionsBack)
{
    store.writeInt("", "IsRegistrySave", 1);
    auto image = ListImage(1, {100}, "", "Point\x01");
    store.writeBinary("", "Info", image);
    MainSettings settings(dir.path(), &store);
    settings.load();
    EXPECT_EQ(settings.block().deviceCount(), 1u);
    // Title and logo are placed into the loaded block and the rest of it is kept, whereas a save
    // to the file starts from an empty block.
    settings.applyOptions("Registry title", "/logo.bmp", true);
    ASSERT_EQ(settings.saveAtClose(), SaveOutcome::Saved);
    EXPECT_FALSE(QFile::exists(infoBin()));

    MainSettings next(dir.path(), &store);
    next.load();
    EXPECT_EQ(next.title(), "Registry title");
    EXPECT_EQ(next.logoPath(), "/logo.bmp");
    EXPECT_EQ(next.block().deviceCount(), 1u);  // the registry keeps its block
}

TEST_F(SettingsFiles, SwitchChangedInOptionsIsPersisted)
{
    MainSettings settings(dir.path(), &store);
    settings.load();
    settings.applyOptions("Moved", "", true);
    // The switch reaches the store inside applyOptions; the block itself waits for saveAtClose.
    EXPECT_EQ(store.readInt("", "IsRegistrySave"), 1);
    ASSERT_EQ(settings.saveAtClose(), SaveOutcome::Saved);
    EXPECT_FALSE(QFile::exists(infoBin()));
    MainSettings next(dir.path(), &store);
    next.load();
    EXPECT_TRUE(next.isRegistrySave());
    EXPECT_EQ(next.title(), "Moved");

    next.applyOptions("Back", "", false);
    EXPECT_EQ(store.readInt("", "IsRegistrySave"), 0);
    ASSERT_EQ(next.saveAtClose(), SaveOutcome::Saved);
    MainSettings last(dir.path(), &store);
    last.load();
    // The switch is 0 again, so this title comes from Info.bin, which the second close wrote.
    EXPECT_EQ(last.title(), "Back");
}

TEST_F(SettingsFiles, UnwritableFolderReportsFailure)
{
    // The folder is never created. load copes with that, and the save reports the failure instead
    // of making the folder.
    MainSettings settings(dir.filePath("missing"), &store);
    settings.load();
    EXPECT_EQ(settings.saveAtClose(), SaveOutcome::NotWritten);
}

// Two copies with the block kept in the registry: a close finds what another
// copy's close left there and keeps it, unless it already holds just what
// this close writes; a copy alone saves at every close.
TEST_F(SettingsFiles, ARegistryBlockAnotherCopyChangedIsKept)
{
    struct Case {
        const char* what;
        const char* firstCloses;  // the other copy's title at its close; nullptr: it never closes
        SaveOutcome saved;
        const char* kept;
    };
    const Case cases[] = {
        {"alone", nullptr, SaveOutcome::Saved, "Second"},
        {"after another copy's close", "First", SaveOutcome::ChangedSinceRead, "First"},
        {"after another copy closed with the same", "Second", SaveOutcome::Saved, "Second"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryRegistryStore registry;
        registry.writeInt("", "IsRegistrySave", 1);
        registry.writeBinary("", "Info", ListImage(1, {100}, "", "Point\x01"));
        MainSettings first(dir.path(), &registry);
        MainSettings second(dir.path(), &registry);
        // Both copies must load before either closes, so that each remembers the same block; a
        // later load would take the other's change as its own starting point.
        first.load();
        second.load();
        if (c.firstCloses) {
            first.applyOptions(c.firstCloses, "/first.png", true);
            ASSERT_EQ(first.saveAtClose(), SaveOutcome::Saved);
        }
        // The logo path matches the first copy's, so in the third case both blocks are identical
        // and the save counts as Saved.
        second.applyOptions("Second", "/first.png", true);
        EXPECT_EQ(second.saveAtClose(), c.saved);
        MainSettings next(dir.path(), &registry);
        next.load();
        EXPECT_EQ(next.title(), c.kept);
        EXPECT_EQ(next.block().deviceCount(), 1u);
        if (c.saved == SaveOutcome::Saved) {
            // After a successful save the copy must remember the block it wrote; comparing with
            // the block from its load would make its own save look like another copy's change.
            second.applyOptions("Again", "", true);
            EXPECT_EQ(second.saveAtClose(), SaveOutcome::Saved) << "a copy's own close is no other's change";
        }
    }
}
