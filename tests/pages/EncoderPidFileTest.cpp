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

std::uint32_t EncoderFileWordAt(const Bytes& b, std::size_t at)
{
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

}  // namespace

// A PMT PID of 1FFF, which the field refuses, is never saved as another PID
// (a file that later puts it on the encoder): Save tells why and writes no
// file, and the block as read keeps its PID. The control types 1FFD.
TEST(EncoderPidFile, ASavedFileHoldsTheTypedPidOrTheSaveTellsWhyNot)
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
        const Bytes read(page.Params().LastRead().begin(), page.Params().LastRead().end());
        page.pidEdits[0]->setText(QString::fromLatin1(c.typed));
        dialogs.answerFile(file);
        page.RunHook(PageHook::SaveEncoderFile, {});
        if (!dialogs.messageTexts().isEmpty()) {  // told why nothing was saved
            EXPECT_TRUE(dialogs.messageTexts().first().contains(QStringLiteral("1FFF")));
            EXPECT_FALSE(QFile::exists(file));
            EXPECT_EQ(Bytes(page.Params().LastRead().begin(), page.Params().LastRead().end()), read);
            continue;
        }
        QFile saved(file);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        const QByteArray bytes = saved.readAll();
        ASSERT_GE(bytes.size(), 5);
        EXPECT_EQ(EncoderFileWordAt(Bytes(bytes.begin(), bytes.end()), 1), c.pid);
    }
}
