// The single-channel encoder page's PID edits on the way to an encoder file:
// a typed PID the field refuses is never kept as another one.
#include "pages/TfmEncoderPage.h"

#include "PageHostDouble.h"
#include "support/HeadEndEmulator.h"
#include "support/TestWaits.h"
#include "support/emulator/FirstGenEncoderUnit.h"
#include "support/qt/DialogScript.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vek;
using namespace vek::test;

namespace {

std::uint32_t ReviewWordAt(const Bytes& b, std::size_t at)
{
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

}  // namespace

// Confirm refuses a PMT PID of 1FFF naming the field, yet Save writes the
// file with the PMT PID 0x20 in its place, without a word; loading that file
// later puts 0x20 on the encoder. The control types 1FFD.
TEST(ReviewEncoderPidFile, ASavedFileHoldsTheTypedPidOrTheSaveTellsWhyNot)
{
    struct Case {
        const char* typed;
        std::uint32_t pid;
    };
    const Case cases[] = {{"1FFD", 0x1FFD}, {"1FFF", 0x1FFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        HeadEndUnit encoder{SingleChannelEncoderUnit()};
        PageHostDouble host;
        DialogScript dialogs;
        TfmEncoderPage page;
        host.node = {true, 1, encoder.ip(), encoder.port()};
        page.SetHost(&host);
        page.Params().Exchange().getTimeoutMs = kAnsweredWaitMs;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("enc.bin"));

        page.RunHook(PageHook::PressRefresh, {});
        page.pidEdits[0]->setText(QString::fromLatin1(c.typed));
        dialogs.answerFile(file);
        page.RunHook(PageHook::SaveEncoderFile, {});
        if (!dialogs.messageTexts().isEmpty())
            continue;  // told why nothing was saved
        QFile saved(file);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        const QByteArray bytes = saved.readAll();
        ASSERT_GE(bytes.size(), 5);
        EXPECT_EQ(ReviewWordAt(Bytes(bytes.begin(), bytes.end()), 1), c.pid);
    }
}
