/*
 * Drives the file-backed settings store and the timeout helpers that read through a shared store,
 * with the files in a temporary folder made afresh by each test. The first test writes through one
 * store object and reads through a second one on the same path, so the values have to pass through
 * the file. The timeout test installs its own store for the helpers and takes it out again at the
 * end.
 */
#include "platform/SettingsStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vek;

TEST(QtSettingsStore, KeepsIntegersAndBinariesAcrossInstances)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("vek.ini");
    {
        QtSettingsStore store(path);
        EXPECT_FALSE(store.readInt("", "g_4outmux_timeout"));
        store.writeInt("", "g_4outmux_timeout", 3000);
        store.writeInt("AnalogModulator", "AttHi", 16);
        store.writeBinary("", "Info", {0, 1, 0xFF});
    }
    QtSettingsStore store(path);
    EXPECT_EQ(store.readInt("", "g_4outmux_timeout"), 3000);
    EXPECT_EQ(store.readInt("AnalogModulator", "AttHi"), 16);
    // AttHi was written under AnalogModulator, so a lookup with the empty section must miss it.
    EXPECT_FALSE(store.readInt("", "AttHi"));
    EXPECT_EQ(store.readBinary("", "Info"), (std::vector<std::uint8_t>{0, 1, 0xFF}));
}

TEST(QtSettingsStore, SyncReportsAStoreThatCannotBeWritten)
{
    QTemporaryDir dir;
    QtSettingsStore good(dir.filePath("vek.ini"));
    good.writeInt("", "g_4outmux_timeout", 3000);
    EXPECT_TRUE(good.sync());

    // A file stands where the store's folder should be.
    QFile blocker(dir.filePath("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QtSettingsStore bad(dir.filePath("blocked/vek.ini"));
    bad.writeInt("", "g_4outmux_timeout", 3000);
    EXPECT_FALSE(bad.sync());
}

TEST(RegistryTimeouts, MissingValueIsCreatedWith10000)
{
    QTemporaryDir dir;
    SetRegistryStore(std::make_shared<QtSettingsStore>(dir.filePath("vek.ini")));
    EXPECT_EQ(ReadRegTimeout("DecoderFrame59"), 10000);
    EXPECT_EQ(Registry().readInt("", "DecoderFrame59"), 10000);
    WriteRegInt("DecoderFrame59", 3000);
    EXPECT_EQ(ReadRegTimeout("DecoderFrame59"), 3000);
    // The shared store is dropped before dir removes its folder, so later tests do not inherit it.
    SetRegistryStore(nullptr);
}
