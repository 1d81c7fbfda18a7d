/*
 * Checks how the launcher loads the tool libraries and what it passes to them, using stub
 * libraries that record their calls. A launcher makes the call, then a probe on the same library
 * file reads back the call count and the arguments of the latest call. This works because both
 * sides share one loaded copy, and so one record.
 */
#include "platform/ToolLibraries.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <arpa/inet.h>

using namespace vek;

namespace {

// Reads the stub's record of its calls through its own exports.
struct StubProbe {
    explicit StubProbe(const QString& path) : lib(path) { lib.load(); }
    int calls() { return call<int (*)()>("StubCallCount")(); }
    std::uint32_t arg(int i) { return call<std::uint32_t (*)(int)>("StubArg")(i); }
    // The cast checks nothing: the library must be loaded, and F must match the export's real
    // signature.
    template <typename F> F call(const char* name) { return reinterpret_cast<F>(lib.resolve(name)); }
    QLibrary lib;
};

const QString kStubs = VEK_TOOLLIB_DIR;

}  // namespace

TEST(ToolLibraries, PsiEditorIsLoadedOnceAndCalledWithTheAddressAndKind)
{
    ToolLibraryLauncher launcher(kStubs);
    StubProbe probe(kStubs + "/PSIEditor.so");
    // The stub's count can outlive a test while the library stays loaded, so the test compares
    // against this starting value.
    const int before = probe.calls();
    launcher.ShowPsiEditor("192.168.1.20", 3);
    EXPECT_TRUE(launcher.psiEditorLoaded());
    launcher.ShowPsiEditor("10.0.0.1", 2);
    EXPECT_EQ(probe.calls(), before + 2);
    // inet_addr gives the address in network byte order, the form the library must receive.
    EXPECT_EQ(probe.arg(0), inet_addr("10.0.0.1"));
    EXPECT_EQ(probe.arg(1), 2u);
}

TEST(ToolLibraries, DpdDialogsPassModePortAndBytes)
{
    ToolLibraryLauncher launcher(kStubs);
    StubProbe probe(kStubs + "/dllKernal.so");
    launcher.ShowDpdDialog(1, "10.1.2.3", 5000, 0x94, 7, 1);
    EXPECT_EQ(probe.arg(0), 1u);
    EXPECT_EQ(probe.arg(1), inet_addr("10.1.2.3"));
    EXPECT_EQ(probe.arg(2), 5000u);
    EXPECT_EQ(probe.arg(3), 0x94u);
    EXPECT_EQ(probe.arg(4), 7u);
    EXPECT_EQ(probe.arg(5), 1u);
}

TEST(ToolLibraries, MissingLibraryDoesNothingAndIsTriedAgain)
{
    QTemporaryDir dir;
    ToolLibraryLauncher launcher(dir.path());
    launcher.ShowPsiEditor("10.0.0.1", 2);
    launcher.ShowIsdbPsiEditor("10.0.0.1", 1);
    launcher.ShowDpdDialog(0, "10.0.0.1", 1, 2, 0, 0);
    EXPECT_FALSE(launcher.psiEditorLoaded());

    // Only the editor, without its companion library: it still loads.
    ASSERT_TRUE(QFile::copy(kStubs + "/PSIEditor.so", dir.filePath("PSIEditor.so")));
    launcher.ShowPsiEditor("10.0.0.1", 2);
    EXPECT_TRUE(launcher.psiEditorLoaded());
}
