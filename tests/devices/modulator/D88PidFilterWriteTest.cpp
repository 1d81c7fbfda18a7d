// The 4-in-1 QAM modulator's PID filter Write: an answer the unit never gave,
// or one that is not the echo of this write, is no filter written.
#include "devices/modulator/D88PidFilterPage.h"
#include "devices/modulator/TfmD88.h"
#include "editors/TfrPidFilter.h"

#include "core/MessageCatalog.h"
#include "platform/CatalogText.h"
#include "platform/ReplyWait.h"
#include "support/FakeDevice.h"
#include "support/HeadEndEmulator.h"
#include "support/SelectionDouble.h"
#include "support/emulator/QamModulatorUnits.h"
#include "support/qt/DialogScript.h"

#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

using namespace vek;
using namespace vek::test;

namespace d88_filter_write {

// A silent port's wait, kept short.
int QuickWait(const ReplyWait& wait) { return PollReadable(wait.handle, std::min(wait.timeoutMs, 300)); }

// Each case gets its own unit, frame, filter port and dialog script, so a message or request from
// one case cannot count in the next.
TEST(D88PidFilterWrite, AWriteTheUnitDoesNotEchoIsTold)
{
    SetReplyWaitHook(&QuickWait);
    struct Case {
        const char* what;
        std::optional<Bytes> answer;  // nullopt: none; empty: the echo of the write's head
        bool told;
    };
    const Case cases[] = {
        {"the unit echoes the write (control)", Bytes{}, false},
        {"the unit leaves the write unanswered", std::nullopt, true},
        {"an echo for another input", Bytes{0x47, 0x88, 0x06, 2}, true},
        {"an echo cut short", Bytes{0x47, 0x88, 0x06}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadEndUnit unit(QamModulatorUnits::D88(1));
        SelectionDouble selection;
        selection.selectUnit(TfmD88::kTreeKind, unit.ip(), unit.port());
        TfmD88 frame(nullptr);
        frame.LoadCaptions();
        frame.SetAddress(unit.ip(), unit.port());
        FakeDevice filterPort;
        // Filter reads and writes go to this separate port, so only the answers registered on
        // filterPort decide the outcome.
        frame.pidFilter->pidPort = filterPort.port();
        Bytes map(kPidFilterMapBytes, 0);
        map[1] = 0x01;
        filterPort.onPrefix({0x47, 0x88, 0x05, 1}, FakeDevice::EchoHead(4, map));
        // An empty Bytes and nullopt mean different things here: the first registers an echo,
        // while nullopt registers nothing for 47 88 06 and leaves the write without a reply.
        if (c.answer && c.answer->empty())
            filterPort.onPrefix({0x47, 0x88, 0x06, 1}, FakeDevice::EchoHead(4));
        else if (c.answer)
            filterPort.onPrefix({0x47, 0x88, 0x06, 1}, [answer = *c.answer](const Bytes&) {
                return std::vector<FakeDevice::Reply>{{answer, {}, {}}};
            });
        // Filter 0 belongs to input 1, the fourth byte of both prefixes. The foreign echo carries
        // 2 there and must be refused although its first three bytes match.
        TfrPidFilter& ch1 = *frame.pidFilter->filters[0];
        DialogScript dialogs;
        // Get comes first and must pass without a message, so that whatever is told later can only
        // come from the Write.
        ch1.btnGetPidFilterTable->click();
        ASSERT_EQ(ch1.cklbPidFilter->count(), kPidFilterPids);
        ASSERT_TRUE(dialogs.messages().empty());

        ch1.btnWritePidFilterTable->click();
        // Proves that the write really reached the port. Without this, the control case would also
        // pass if the button had sent nothing.
        ASSERT_TRUE(filterPort.waitForRequestsWith({0x47, 0x88, 0x06}, 1, std::chrono::seconds(5)));
        // The texts are joined, so a failure told twice differs from the expected single text, and
        // the control expects an empty string.
        EXPECT_EQ(dialogs.messageTexts().join(" | ").toStdString(),
                  c.told ? CatalogText(MsgId::SettingFailure).toStdString() : std::string())
            << "an unanswered Write must tell that the filter was not set";
    }
    InstallReplyWait();
}

}  // namespace d88_filter_write
