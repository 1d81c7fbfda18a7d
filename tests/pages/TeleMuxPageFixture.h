// The teletext multiplexer page on its emulated unit, selected as the
// tree selects it, and the remote settings sheet of that page.
#pragma once

#include "pages/TfmTeleMuxPage.h"
#include "core/PageTimeouts.h"
#include "core/ProgramListCodecs.h"
#include "pages/TeleMuxSettingsSheet.h"
#include "pages/TfmSparePrg.h"
#include "pages/TfmSparePrgItem.h"
#include "core/MessageCatalog.h"
#include "platform/CatalogText.h"
#include "platform/WaitPainting.h"
#include "support/FakeDevice.h"
#include "support/HeadEndEmulator.h"
#include "support/SelectionDouble.h"
#include "support/TestWaits.h"
#include "support/emulator/TeleTextMuxUnits.h"
#include "support/qt/DialogScript.h"
#include "support/qt/RunUntilClosed.h"
#include "widgets/ItemData.h"
#include "widgets/dialogs/TAboutBox13.h"
#include <QComboBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <chrono>
#include <functional>

namespace vek::test::tele_mux {

using namespace vek;
using namespace vek::test;


// Puts a teletext multiplexer page in front of an emulated unit with short waits, so that tests
// can click through it and look at the datagrams the unit received. TeleHost supplies selection
// and identity word and records the page's calls back. A test first calls open, which sets the
// selection and runs the page's hooks in order, then acts on the page and inspects sent or
// arrived. The emulated unit and the test share one state object, which is touched under its
// mutex. TeleSettingsTest skips open and only selects the unit for the settings sheet.
constexpr int kTeleSilentWaitMs = 300;

class TeleHost : public TMainPageHost {
public:
    SelectedNode SelectedUnit() const override { return node; }
    bool SelectedOnline() const override { return online; }
    void RunTimer(MainTimer, TMainPage&, bool) override {}
    // An empty optional stands for a unit without an identity word.
    std::optional<std::uint32_t> TeleTextIdentityWord() const override { return word; }
    // Keeps each call in order, so a test can check the sequence and not just the last value.
    void SetTeleTextProbeAllowed(bool allowed) override { probeAllowed.push_back(allowed); }
    void ShowDevVersion() override { ++versionQueries; }

    SelectedNode node;
    bool online = true;
    int versionQueries = 0;
    std::optional<std::uint32_t> word;
    std::vector<bool> probeAllowed;
};

inline QStringList TeleChildTexts(const QTreeWidgetItem* node)
{
    // A null node gives an empty list. Only direct children are listed, with the text of column 0.
    QStringList out;
    for (int i = 0; node && i < node->childCount(); ++i)
        out << node->child(i)->text(0);
    return out;
}

class TeleMuxPageTest : public ::testing::Test {
protected:
    TeleMuxPageTest()
    {
        // This wait is set through the running timeouts and not through the page's SetTimings
        // below.
        RunningPageTimeouts().out2TextMuxTimeoutMs = kAnsweredWaitMs;
        page.SetHost(&host);
        page.SetTimings({kAnsweredWaitMs, kAnsweredWaitMs, kAnsweredWaitMs, 100, 1, 10});
        page.LoadCaptions();
    }

    // Selecting the unit: its identity word, then the reset and the page-open read.
    void open(HeadEndUnit& u, std::optional<std::uint32_t> word)
    {
        // Host and selection double must name the same unit, and the word must be in place before
        // the identity hook runs, as the page gets it from the host.
        host.node = {true, 12, u.ip(), u.port()};
        selection.selectUnit(12, u.ip(), u.port());
        host.word = word;
        page.RunHook(PageHook::ReadTeleTextIdentity, {});
        page.RunHook(PageHook::ResetTeleMuxPage, {});
    }
    void open(std::uint32_t format)
    {
        {
            // The unit's format and the word given to the page are kept equal. The inner block
            // frees the mutex before the hooks run, because the unit works on the same state.
            std::lock_guard lock(state->mutex);
            state->format = format;
        }
        open(unit, format);
    }
    // Channels count from 1, programs from 0, and -1 means the channel itself: node(tree, 3, 0) is
    // the first child of the root's third child. With a program given, the channel has to exist,
    // since its pointer is used unchecked.
    static QTreeWidgetItem* node(QTreeWidget* tree, int channel, int program = -1)
    {
        QTreeWidgetItem* n = tree->topLevelItem(0)->child(channel - 1);
        return program < 0 ? n : n->child(program);
    }
    void inputChannel(int channel)
    {
        // The channel must be current and the dialog's answer queued before the click, which opens
        // the dialog.
        page.TreeView8->setCurrentItem(node(page.TreeView8, channel));
        dialogs.answerModal(RunUntilClosed);
        page.BitBtn58->click();
    }
    std::vector<Bytes> sent(const Bytes& head)
    {
        // Whole datagrams in order of arrival, as far as they are in by now. It does not wait, so
        // call arrived first where no answer is awaited.
        std::vector<Bytes> out;
        for (const auto& r : unit.device().received())
            if (StartsWith(r.bytes, head))
                out.push_back(r.bytes);
        return out;
    }
    // Datagrams that await no answer may still be on their way.
    bool arrived(const Bytes& prefix) { return unit.device().waitForRequestsWith(prefix, 1, std::chrono::milliseconds(kAnsweredWaitMs)); }
    void silence(Bytes prefix)
    {
        // Prefixes add up and stay in force until the test takes them out of the state.
        std::lock_guard lock(state->mutex);
        state->silentPrefixes.insert(std::move(prefix));
    }

    // Must stay ahead of unit, whose initializer uses it.
    std::shared_ptr<TeleTextMuxState> state = TeleTextMuxState::Plausible(2);
    HeadEndUnit unit{TeleTextMuxUnit(state)};
    SelectionDouble selection;
    TeleHost host;
    DialogScript dialogs;
    std::vector<int> pauses;
    // Records each pause and returns at once, so tests can check the lengths without waiting.
    // Declared after pauses, which it fills, and before the page.
    WaitPaintingScope noPause{[this](int ms) { pauses.push_back(ms); }};
    TfmTeleMuxPage page;
};

class TeleSettingsTest : public TeleMuxPageTest {
protected:
    // No hook runs here, unlike in open.
    TeleSettingsTest()
    {
        host.node = {true, 12, unit.ip(), unit.port()};
        selection.selectUnit(12, unit.ip(), unit.port());
        sheet().SetTimings({kAnsweredWaitMs, kAnsweredWaitMs, kAnsweredWaitMs, kTeleSilentWaitMs, kAnsweredWaitMs,
                            kAnsweredWaitMs});
    }
    TeleMuxSettingsSheet& sheet() { return *page.Settings; }
    // Every datagram so far, unfiltered, for tests that compare the complete exchange.
    std::vector<Bytes> received()
    {
        std::vector<Bytes> out;
        for (const auto& r : unit.device().received())
            out.push_back(r.bytes);
        return out;
    }
};

}  // namespace vek::test::tele_mux
