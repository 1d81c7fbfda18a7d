/*
 * Runs the page of the stand-alone scrambler: helper objects do the program, configuration, AC
 * table and file work, while the page itself keeps the ASI rate and the connection lamps.
 * ClearScramblerPage stops the worker, copies the selected node into unit_, which the helpers were
 * built with, and only then resets and reads them. Refresh and Parse Prg run their reads inside a
 * progress dialog and tell of an incomplete list after it closes. Status is asked by a worker and
 * by the UI thread; statusTurns_ keeps the two apart, and the worker's answers are painted on the
 * UI thread.
 */
#include "pages/TfmStandAloneScramblerPage.h"

#include "core/BlockLayout.h"
#include "core/MessageCatalog.h"
#include "core/DeviceLink.h"
#include "core/PageTimeouts.h"
#include "core/ScramblerReplies.h"
#include "devices/mux/UnreadLists.h"
#include "pages/StandAloneScramblerAc.h"
#include "pages/StandAloneScramblerConfig.h"
#include "pages/StandAloneScramblerPrograms.h"
#include "pages/StandAloneScramblerFile.h"
#include "platform/CatalogText.h"
#include "platform/Colors.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "widgets/NamedWidgets.h"
#include "widgets/TYesNoShape.h"
#include "widgets/progress/TWrapThread.h"
#include "widgets/progress/TfrmProgress.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vek {

namespace {

// Handed to the AC table and file helpers; QueryStatus writes the same 0x40 into its own request.
constexpr std::uint8_t kStandAloneFamily = 0x40;

// The connection bits of a channel's EMMG and ECMG in the status byte.
struct StandAloneChannelBits {
    std::uint8_t emmg = 0;
    std::uint8_t ecmg = 0;
};

// The bits do not follow the channel order: channel 2 has the lowest pair. Flags of 0x09 mean
// ECMG1 (0x08) and EMMG2 (0x01). A channel outside 1 to 4 gives nullopt, and ShowStatus then
// leaves lamps and labels alone.
std::optional<StandAloneChannelBits> StandAloneBitsOf(int channel)
{
    switch (channel) {
    case 1: return StandAloneChannelBits{0x04, 0x08};
    case 2: return StandAloneChannelBits{0x01, 0x02};
    case 3: return StandAloneChannelBits{0x10, 0x20};
    case 4: return StandAloneChannelBits{0x40, 0x80};
    default: return std::nullopt;
    }
}

}  // namespace

TfmStandAloneScramblerPage::TfmStandAloneScramblerPage(QWidget* owner)
    : TMainPage(owner),
      Edit38(Named(new QLineEdit, "Edit38")),
      BitBtn21(Named(new QPushButton(QStringLiteral("Confirm")), "BitBtn21")),
      BitBtn24(Named(new QPushButton(QStringLiteral("Refresh")), "BitBtn24")),
      BitBtn22(Named(new QPushButton(QStringLiteral("Parse Prg")), "BitBtn22")),
      edtScramblerParseTimeout(Named(new QLineEdit, "edtScramblerParseTimeout")),
      Label49(Named(new QLabel, "Label49")),
      BitBtn23(Named(new QPushButton(QStringLiteral("AC Table")), "BitBtn23")),
      TreeView4(Named(new QTreeWidget, "TreeView4")),
      shpEcmg1(Named(new TYesNoShape, "shpEcmg1")),
      shpEmmg1(Named(new TYesNoShape, "shpEmmg1")),
      Label258(Named(new QLabel(QStringLiteral("EMMG1")), "Label258")),
      Label155(Named(new QLabel(QStringLiteral("ECMG1")), "Label155")),
      config_(new StandAloneScramblerConfig(unit_, this)),
      ac_(std::make_unique<StandAloneScramblerAc>(unit_, kStandAloneFamily, this)),
      file_(std::make_unique<StandAloneScramblerFile>(unit_, kStandAloneFamily, this))
{
    TreeView4->setHeaderHidden(true);
    // The rate is written into topLevelItem(0) by ShowStatus and ClearScramblerPage without a
    // test, so this item must exist before either runs and must stay the first.
    new QTreeWidgetItem(TreeView4, QStringList{QStringLiteral("ASI IN (0 Mbps)")});
    setObjectName(QStringLiteral("StandAloneScramblerPage"));
    Edit38->setReadOnly(true);
    auto* address = new QHBoxLayout;
    address->addWidget(new QLabel(QStringLiteral("Device IP")));
    address->addWidget(Edit38);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Label49);
    Label49->setVisible(false);
    buttons->addWidget(new QLabel(QStringLiteral("Timeout(Second)")));
    buttons->addWidget(edtScramblerParseTimeout);
    buttons->addWidget(BitBtn24);
    buttons->addWidget(BitBtn22);
    buttons->addWidget(BitBtn23);
    buttons->addWidget(BitBtn21);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(address);
    auto* lamps = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{shpEmmg1, Label258, shpEcmg1, Label155})
        lamps->addWidget(w);
    lamps->addStretch(1);
    layout->addWidget(TreeView4, 1);
    layout->addLayout(lamps);
    // Takes the tree and *config_, so both have to exist by this line.
    programs_ = new StandAloneScramblerPrograms(unit_, TreeView4, *config_, this);
    layout->addWidget(programs_);
    layout->addWidget(config_, 1);
    layout->addLayout(buttons);
    ConnectGuarded(BitBtn21, &QPushButton::clicked, this, [this] { config_->BitBtn21Click(); });
    ConnectGuarded(BitBtn24, &QPushButton::clicked, this, [this] { BitBtn24Click(); });
    ConnectGuarded(BitBtn22, &QPushButton::clicked, this, [this] { BitBtn22Click(); });
    ConnectGuarded(BitBtn23, &QPushButton::clicked, this, [this] { ac_->BitBtn23Click(); });
}

TfmStandAloneScramblerPage::~TfmStandAloneScramblerPage() { StopWorkers(); }

void TfmStandAloneScramblerPage::RunHook(PageHook hook, const QString& path)
{
    switch (hook) {
    case PageHook::ResetScramblerPage: ClearScramblerPage(); break;
    // Goes through the button, so the hook takes the same way as the operator's press; click()
    // does nothing while a button is disabled.
    case PageHook::PressScramblerRefresh: BitBtn24->click(); break;
    case PageHook::SaveScramblerFile: file_->Save(path.toStdString()); break;
    case PageHook::LoadScramblerFile:
        file_->Load(path.toStdString());
        // The unit may hold the file's configuration now, whatever the load
        // said: the block and table read before it are no reading of it, and
        // Confirm waits for the Refresh that follows.
        config_->Block().DropLastRead();
        ac_->Forget();
        break;
    case PageHook::UnitReplaced:
    case PageHook::UnitRestarted:
        // What was read from the unit before is dropped, and no new read is started from here.
        config_->Reset();
        programs_->Reset();
        ac_->Forget();
        break;
    default: break;  // not this page's
    }
}

// Uses only the address and local buffers and touches no widget, which is what lets PollFromWorker
// call it off the UI thread.
std::optional<ScramblerStatus> TfmStandAloneScramblerPage::QueryStatus() const
{
    const std::uint8_t request[] = {0x47, 0x40, 0x07};
    std::array<std::uint8_t, 6> reply{};
    const int n = UdpRequestBuf(unit_.GetIp(), unit_.GetPort(), request, 3, reply.data(), static_cast<int>(reply.size()),
                                statusTimeoutMs);
    return DecodeScramblerStatus(Received(reply.data(), n));
}

void TfmStandAloneScramblerPage::ShowStatus(const std::optional<ScramblerStatus>& status)
{
    if (!status) {
        // Only the lamps change without a reply; the rate text keeps its last value.
        SetLampColor(shpEcmg1, 1, bgr::Red, bgr::Red);
        SetLampColor(shpEmmg1, 1, bgr::Red, bgr::Red);
        return;
    }
    const QString mbps = QString::fromStdString(AsiRateText(AsiRateKbps(status->packets)));
    TreeView4->topLevelItem(0)->setText(0, QStringLiteral("ASI IN (%1 Mbps)").arg(mbps));
    // Tabs count from 0 and channels from 1. With no current tab the index is -1, the channel
    // becomes 0, and no bits are found for it.
    const int channel = config_->PageControl10->currentIndex() + 1;
    const std::optional<StandAloneChannelBits> bits = StandAloneBitsOf(channel);
    if (!bits)
        return;
    SetLampColor(shpEmmg1, (status->flags & bits->emmg) != 0, bgr::Red, bgr::Green);
    SetLampColor(shpEcmg1, (status->flags & bits->ecmg) != 0, bgr::Red, bgr::Green);
    Label258->setText(QStringLiteral("EMMG%1").arg(channel));
    Label155->setText(QStringLiteral("ECMG%1").arg(channel));
}

void TfmStandAloneScramblerPage::PollScramblerStatus()
{
    std::optional<ScramblerStatus> status;
    {
        // Holds the turn for the query alone: the inner block ends it before the answer is
        // painted.
        const QueryTurns::UiQuery own(statusTurns_);
        status = QueryStatus();
    }
    ShowStatus(status);
}

void TfmStandAloneScramblerPage::PollFromWorker()
{
    // No turn means the UI thread is asking; this round is skipped, not queued.
    const std::optional<std::uint64_t> turn = statusTurns_.WorkerTurn();
    if (!turn)
        return;
    const std::optional<ScramblerStatus> status = QueryStatus();
    // The worker asks, the UI thread paints.
    ShowFromWorker([this, status, turn] {
        // Tested when the paint runs, not when the answer came: a UI query made in between has
        // newer values on the page, and this answer is then dropped.
        if (statusTurns_.StillCurrent(*turn))
            ShowStatus(status);
    });
}

void TfmStandAloneScramblerPage::ClearScramblerPage()
{
    // Comes first, so the worker is not asking while unit_ gets its new address.
    StopWorkers();
    SetLampColor(shpEcmg1, 1, bgr::Red, bgr::Red);
    SetLampColor(shpEmmg1, 1, bgr::Red, bgr::Red);
    TreeView4->topLevelItem(0)->setText(0, QStringLiteral("ASI IN (0 Mbps)"));
    const SelectedNode node = Host().SelectedUnit();
    // Set before the resets and reads below, because the helpers send to the address in unit_.
    unit_.Set(node.ip, node.port);
    Edit38->setText(QString::fromStdString(node.ip));
    // Whole seconds, rounded down: 20000 ms shows as 20.
    edtScramblerParseTimeout->setText(QString::number(RunningPageTimeouts().scramblerParseTimeoutMs / 1000));
    config_->Reset();
    programs_->Reset();
    ac_->Forget();
    if (Host().SelectedOnline()) {
        // No parse while the list and the block are read.
        BitBtn22->setEnabled(false);
        const bool listRead = programs_->ReadScramblerPrograms();
        config_->Read();
        programs_->ShowSelectedProgram();
        BitBtn22->setEnabled(true);
        Host().ShowDevVersion();
        // Started after the list and block reads, so its queries do not fall between theirs.
        StartWorker([this] { PollFromWorker(); });
        ac_->Read();
        // Told last, so an incomplete list does not hold back the reads before it behind a
        // message.
        TellUnread(listRead, this);
    } else
        config_->Versions().Read();
}

void TfmStandAloneScramblerPage::RunUnderProgress(std::function<void()> job)
{
    TfrmProgress progress(this);
    progress.setFixedWidth(660);
    // Both long reads come through here, so Refresh gets its time from the parse timeout as well;
    // with 20000 ms the value passed is 21000.
    RunLongRefresh(progress, Label49, 13, RunningPageTimeouts().scramblerParseTimeoutMs + 1000, std::move(job));
}

bool TfmStandAloneScramblerPage::RefreshScramblerJob()
{
    // Dropped before anything is asked, so an AC reading from before this refresh does not outlive
    // a read that fails.
    ac_->Forget();
    const bool listed = programs_->ReadScramblerPrograms();
    config_->Read();
    ac_->Read();
    // Shown only after the list and the block are both in, as in the other reads of this page.
    programs_->ShowSelectedProgram();
    PollScramblerStatus();
    return listed;
}

bool TfmStandAloneScramblerPage::ParseScramblerJob()
{
    // After a failed parse only the protocol versions are read; the block, the selected program
    // and the lamps are left alone.
    if (!programs_->ParseScramblerPrograms(RunningPageTimeouts().scramblerParseTimeoutMs)) {
        config_->Versions().Read();
        return false;
    }
    config_->Read();
    programs_->ShowSelectedProgram();
    PollScramblerStatus();
    return true;
}

void TfmStandAloneScramblerPage::BitBtn24Click()
{
    // Starts as false, so a job that does not reach its end counts as an incomplete list. The
    // lambda holds it by reference, so the job must be over when RunUnderProgress returns.
    bool listed = false;
    RunUnderProgress([this, &listed] { listed = RefreshScramblerJob(); });
    TellUnread(listed, this);
}

void TfmStandAloneScramblerPage::BitBtn22Click()
{
    // Off for the whole read, so a second press cannot start another parse inside this one.
    BitBtn22->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool listed = false;
    RunUnderProgress([this, &listed] { listed = ParseScramblerJob(); });
    QApplication::restoreOverrideCursor();
    BitBtn22->setEnabled(true);
    TellUnread(listed, this);
}

}  // namespace vek
