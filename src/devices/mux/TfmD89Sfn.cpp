/*
 * Edits the SFN settings of each output: a common block and a list of site records shown one at a
 * time behind a tab strip. data_ holds the working copy and shownSite_ says which record each
 * panel belongs to; switching tabs stores the panel before another site is shown. Get replaces
 * data_ in one step, the site buttons and tabs change data_ without touching the unit, and Set
 * stores the panels and writes everything out. The strip is kept at max(count, 1) tabs, and code
 * that resets it blocks its signals so that TabSetChange does not store the panel into the wrong
 * record.
 */
#include "devices/mux/TfmD89Sfn.h"

#include "core/DeviceLink.h"
#include "core/MessageCatalog.h"
#include "frames/BlockBinding.h"
#include "frames/SetPressCheck.h"
#include "frames/UnitAddress.h"
#include "platform/Convert.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "platform/QtText.h"
#include "widgets/NamedWidgets.h"
#include "widgets/dialogs/DialogParts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

namespace vek {

namespace {

constexpr std::uint8_t kSfnRead = 0x0D;
constexpr std::uint8_t kSfnWrite = 0x0E;
constexpr int kSfnSiteEcho = 7;           // up to the site index
constexpr int kSfnReplyBuffer = 1024;
// Times travel in 0.1 us; the fields show milliseconds.
constexpr int kSfnMsDecimals = 4;

std::vector<std::uint8_t> SfnSiteHead(std::uint8_t command, std::uint8_t o, int i)
{
    // The index sits low byte first at offsets 5 and 6. Replies are matched only up to there, so
    // the last two bytes are sent but not compared.
    return {0x47, 0x89, command, o, 0x01, std::uint8_t(i), std::uint8_t(i >> 8), 0x01, 0x00};
}

BlockExchange SfnShapeOnly(std::uint8_t o, std::uint8_t kind, std::size_t size)
{
    // The bindings built on this convert between bytes and controls; the datagrams are sent by
    // ReadOutput and WriteOutput, whose site requests need an index that this fixed header lacks.
    return {.getRequest = {0x47, 0x89, kSfnRead, o, kind}, .setHeader = {0x47, 0x89, kSfnWrite, o, kind},
            .blockSize = size, .getPort = BlockExchange::Port::Frame, .setPort = BlockExchange::Port::Frame};
}

QByteArray SfnName(const char* stem, int o) { return QByteArray(stem) + "_sfn_out" + QByteArray::number(o + 1); }

}  // namespace

TfmD89Sfn::TfmD89Sfn(const UnitAddress& unit, QWidget* parent) : QWidget(parent), unit_(unit)
{
    setObjectName(QStringLiteral("fmD89Sfn"));
    sfnGet = NewNamedButton(this, "sfnGet", QStringLiteral("Get"));
    sfnSet = NewNamedButton(this, "sfnSet", QStringLiteral("Set"));
    read_.Bind(&unit_);
    read_.SetButton(sfnSet);

    auto* layout = new QVBoxLayout(this);
    auto* outputs = new QHBoxLayout;
    for (int o = 0; o < kOutputs; ++o)
        outputs->addWidget(BuildOutput(o));
    layout->addLayout(outputs);
    layout->addLayout(ButtonRow({sfnGet, sfnSet}));
    layout->addStretch(1);
    // After the rows' own blanks, which the outputs registered first.
    unitView_ = unit_.Views().Add([this] { ShowNoUnit(); });

    ConnectGuarded(sfnGet, &QPushButton::clicked, this, &TfmD89Sfn::sfnGetClick);
    ConnectGuarded(sfnSet, &QPushButton::clicked, this, &TfmD89Sfn::sfnSetClick);
}

TfmD89Sfn::~TfmD89Sfn() = default;

QWidget* TfmD89Sfn::BuildOutput(int o)
{
    Controls& c = out[o];
    c.enable = Named(new QCheckBox(QStringLiteral("SFN Enable")), SfnName("chkchSynID", o).constData());
    c.maxDelay = Named(new QLineEdit, SfnName("edtMaxDelay", o).constData());
    c.panel = Named(new QWidget, o == 0 ? "Panel4" : "Panel5");
    c.equipmentId = Named(new QLineEdit(QStringLiteral("1")), SfnName("edtnEquID", o).constData());
    c.timeOffset = Named(new QLineEdit(QStringLiteral("1")), SfnName("edtnTimeOffset", o).constData());
    c.polarity = Named(new QCheckBox(QStringLiteral("Time Offset Polarity")),
                       SfnName("chkchTimeOffsetPolarity", o).constData());
    c.staticDelay = Named(new QCheckBox(QStringLiteral("Static Delay Flag")),
                          SfnName("chkchStaticDelayFlag", o).constData());
    c.add = Named(new QPushButton(QStringLiteral("+")), ("btnSfn_add_out" + QByteArray::number(o + 1)).constData());
    c.del = Named(new QPushButton(QStringLiteral("-")), ("btnSfn_del_out" + QByteArray::number(o + 1)).constData());
    c.tabs = Named(new QTabBar, SfnName("TabSet", o).constData());
    // QTabBar reports its first tab as a change of the current index. The tab is added before that
    // signal is connected below, so building the page does not call TabSetChange.
    c.tabs->addTab(QStringLiteral("1"));
    c.tabs->setTabData(0, 0);

    auto* group = new QGroupBox(QStringLiteral("Out%1").arg(o + 1));
    auto* g = new QGridLayout(group);
    auto* common = new QGroupBox(QStringLiteral("Common"));
    auto* commonGrid = new QGridLayout(common);
    commonGrid->addWidget(c.enable, 0, 0, 1, 2);
    commonGrid->addWidget(new QLabel(QStringLiteral("Max Delay(ms)")), 1, 0);
    commonGrid->addWidget(c.maxDelay, 1, 1);
    g->addWidget(common, 0, 0);

    auto* panelGrid = new QGridLayout(c.panel);
    panelGrid->addWidget(new QLabel(QStringLiteral("Equipment ID(0x)")), 0, 0);
    panelGrid->addWidget(c.equipmentId, 0, 1);
    panelGrid->addWidget(new QLabel(QStringLiteral("Time Offset(ms)")), 1, 0);
    panelGrid->addWidget(c.timeOffset, 1, 1);
    panelGrid->addWidget(c.polarity, 2, 0, 1, 2);
    panelGrid->addWidget(c.staticDelay, 3, 0, 1, 2);
    auto* site = new QGroupBox(QStringLiteral("Site"));
    auto* siteLayout = new QVBoxLayout(site);
    auto* strip = new QHBoxLayout;
    strip->addWidget(c.add);
    strip->addWidget(c.del);
    strip->addWidget(c.tabs, 1);
    siteLayout->addLayout(strip);
    siteLayout->addWidget(c.panel);
    g->addWidget(site, 1, 0);

    const auto o8 = std::uint8_t(o);
    commonFields_[o] = std::make_unique<BlockBinding>(unit_, SfnShapeOnly(o8, 0x00, kSfnCommonSize));
    commonFields_[o]->SetFields({InvertedFlag(0, c.enable, 4), Scaled(4, 4, c.maxDelay, kSfnMsDecimals)});
    siteFields_[o] = std::make_unique<BlockBinding>(unit_, SfnShapeOnly(o8, 0x01, kSfnSiteSize));
    // Twelve bytes without a gap: equipment id at 0..3, static delay at 4, polarity at 5, two kept
    // bytes at 6..7 and the time offset at 8..11.
    siteFields_[o]->SetFields({HexNumber(0, 4, c.equipmentId).Unpadded(), Flag(4, c.staticDelay), Flag(5, c.polarity),
                               Keep(6, 2), Scaled(8, 4, c.timeOffset, kSfnMsDecimals)});

    ConnectGuarded(c.add, &QPushButton::clicked, this, [this, o] { btnSfnAddClick(o); });
    ConnectGuarded(c.del, &QPushButton::clicked, this, [this, o] { btnSfnDelClick(o); });
    ConnectGuarded(c.tabs, &QTabBar::currentChanged, this, [this, o](int index) { TabSetChange(o, index); });
    return group;
}

void TfmD89Sfn::DropLastRead() { read_.Drop(); }

void TfmD89Sfn::ShowNoUnit()
{
    read_.Drop();
    data_ = {};
    for (int o = 0; o < kOutputs; ++o) {
        ResizeStrip(o, 1);
        // TabSetChange must not hear of the move to tab 0: it would try to store the panel into
        // the data just cleared.
        const QSignalBlocker quiet(out[o].tabs);
        out[o].tabs->setCurrentIndex(0);
        shownSite_[o] = 0;
    }
}

std::optional<TfmD89Sfn::OutputSfn> TfmD89Sfn::ReadOutput(const std::string& ip, int port, std::uint8_t o) const
{
    OutputSfn d;
    std::vector<std::uint8_t> reply(kSfnReplyBuffer);
    const std::uint8_t common[5] = {0x47, 0x89, kSfnRead, o, 0x00};
    int n = UdpRequestBuf(ip, port, common, 5, reply.data(), kSfnReplyBuffer, timeoutMs);
    const auto block = EchoMatches(reply.data(), n, common, 5) ? DecodeSfnCommonReply(Received(reply.data(), n))
                                                                : std::nullopt;
    if (!block)
        return std::nullopt;
    d.common = *block;
    // Site 0 is asked for even when the unit holds none.
    for (int i = 0; i < std::max(d.count, 1); ++i) {
        const std::vector<std::uint8_t> request = SfnSiteHead(kSfnRead, o, i);
        n = UdpRequestBuf(ip, port, request.data(), int(request.size()), reply.data(), kSfnReplyBuffer, timeoutMs);
        const auto site = EchoMatches(reply.data(), n, request.data(), kSfnSiteEcho)
                              ? DecodeSfnSiteReply(Received(reply.data(), n))
                              : std::nullopt;
        if (!site)
            return std::nullopt;
        // The number of sites comes with each site reply, so the loop's bound moves while it runs:
        // a reply to site 0 that says 3 brings requests for sites 1 and 2.
        d.count = site->count;
        d.sites[std::size_t(i)] = site->record;
    }
    return d;
}

bool TfmD89Sfn::WriteOutput(const std::string& ip, int port, std::uint8_t o) const
{
    const OutputSfn& d = data_[o];
    std::array<std::uint8_t, 64> reply{};
    std::vector<std::uint8_t> request = {0x47, 0x89, kSfnWrite, o, 0x00};
    request.insert(request.end(), d.common.begin(), d.common.end());
    int n = UdpRequestBuf(ip, port, request.data(), int(request.size()), reply.data(), int(reply.size()), timeoutMs);
    // Each datagram waits for its echo before the next is sent. The first one missing ends the
    // output, and what was acknowledged earlier is not taken back.
    if (!EchoMatches(reply.data(), n, request.data(), 5))
        return false;
    // With no site the record of site 0 goes out all the same.
    for (int i = 0; i < std::max(d.count, 1); ++i) {
        request = SfnSiteHead(kSfnWrite, o, i);
        request.insert(request.end(), d.sites[std::size_t(i)].begin(), d.sites[std::size_t(i)].end());
        n = UdpRequestBuf(ip, port, request.data(), int(request.size()), reply.data(), int(reply.size()), timeoutMs);
        if (!EchoMatches(reply.data(), n, request.data(), kSfnSiteEcho))
            return false;
    }
    return true;
}

void TfmD89Sfn::sfnGetClick()
{
    const std::string ip = unit_.GetIp();
    const int port = unit_.GetPort();
    // Both outputs or neither: a half read would go out with the next Set.
    std::array<OutputSfn, kOutputs> read;
    for (int o = 0; o < kOutputs; ++o) {
        auto one = ReadOutput(ip, port, std::uint8_t(o));
        if (!one) {
            ShowMessage(QtText(Msg(MsgId::GettingFailure)), this);
            return;
        }
        read[std::size_t(o)] = *one;
    }
    data_ = read;
    for (int o = 0; o < kOutputs; ++o)
        ShowOutput(o);
    read_.Mark(ip, port);
}

void TfmD89Sfn::sfnSetClick()
{
    if (!read_.Here()) {
        TellNotRead(this);
        return;
    }
    // Everything converts before the first datagram leaves.
    std::array<std::vector<std::uint8_t>, kOutputs> commons;
    // StorePanel and Build can throw on text that does not convert. The common blocks wait in the
    // local array until all outputs are done, so a bad field in a later output does not leave just
    // an earlier one's common block changed.
    for (int o = 0; o < kOutputs; ++o) {
        StorePanel(o);
        commons[std::size_t(o)] = commonFields_[o]->Build(data_[o].common);
    }
    for (int o = 0; o < kOutputs; ++o)
        std::copy(commons[std::size_t(o)].begin(), commons[std::size_t(o)].end(), data_[o].common.begin());
    // Outputs are written in order and not as a unit: when the second fails, the first has already
    // been acknowledged.
    for (int o = 0; o < kOutputs; ++o)
        if (!WriteOutput(unit_.GetIp(), unit_.GetPort(), std::uint8_t(o))) {
            ShowMessage(QtText(Msg(MsgId::SettingFailure)), this);
            return;
        }
}

void TfmD89Sfn::StorePanel(int o)
{
    const int site = shownSite_[o];
    // Build starts from the stored record and may throw; copying only afterwards keeps the record
    // whole when it does.
    const std::vector<std::uint8_t> record = siteFields_[o]->Build(data_[o].sites[std::size_t(site)]);
    std::copy(record.begin(), record.end(), data_[o].sites[std::size_t(site)].begin());
}

// shownSite_ has to be set before the call: it chooses the record, and the panel's former contents
// are overwritten.
void TfmD89Sfn::ShowSite(int o) { siteFields_[o]->Show(data_[o].sites[std::size_t(shownSite_[o])]); }

void TfmD89Sfn::ResizeStrip(int o, int n)
{
    QTabBar* tabs = out[o].tabs;
    // Tabs leave and join at the end, labelled from 1 with the site index from 0 as data: with two
    // tabs, the new one reads 3 and holds 2. Removing the current tab would signal a change, so
    // with signals blocked the callers that shrink the strip set the current index and shownSite_
    // themselves.
    const QSignalBlocker quiet(tabs);
    while (tabs->count() > n)
        tabs->removeTab(tabs->count() - 1);
    while (tabs->count() < n) {
        const int at = tabs->addTab(QString::number(tabs->count() + 1));
        tabs->setTabData(at, at);
    }
}

void TfmD89Sfn::ShowOutput(int o)
{
    commonFields_[o]->Show(data_[o].common);
    ResizeStrip(o, std::max(data_[o].count, 1));
    {
        // A signal here would store the panel's old text over a record just read.
        const QSignalBlocker quiet(out[o].tabs);
        out[o].tabs->setCurrentIndex(0);
    }
    shownSite_[o] = 0;
    ShowSite(o);
}

void TfmD89Sfn::TabSetChange(int o, int index)
{
    if (index < 0 || index == shownSite_[o])
        return;
    try {
        // The old site's text is stored while shownSite_ still names it; were that changed
        // earlier, the edits would land in the newly chosen record.
        StorePanel(o);
    } catch (...) {
        // The panel still shows the old site: so does the strip.
        const QSignalBlocker quiet(out[o].tabs);
        out[o].tabs->setCurrentIndex(shownSite_[o]);
        throw;
    }
    shownSite_[o] = index;
    ShowSite(o);
}

void TfmD89Sfn::btnSfnAddClick(int o)
{
    OutputSfn& d = data_[o];
    QTabBar* tabs = out[o].tabs;
    if (tabs->count() >= kMaxSites) {
        ShowMessage(QtText(Msg(MsgId::ListFull)), this);
        return;
    }
    // The lone tab of an empty list is site 0 as the operator sees it.
    d.count = tabs->count();
    d.sites[std::size_t(d.count)] = {};
    ++d.count;
    ResizeStrip(o, d.count);
    if (o == 1)
        tabs->setCurrentIndex(d.count - 1);
}

void TfmD89Sfn::btnSfnDelClick(int o)
{
    OutputSfn& d = data_[o];
    QTabBar* tabs = out[o].tabs;
    if (tabs->count() < 2)
        return;
    const int site = shownSite_[o];
    // With four sites and site 1 shown, records 2 and 3 move to 1 and 2, index 3 is cleared and
    // count becomes 3. The panel is not stored first, so text typed for the removed site goes with
    // it.
    std::move(d.sites.begin() + site + 1, d.sites.begin() + d.count, d.sites.begin() + site);
    d.sites[std::size_t(d.count - 1)] = {};
    --d.count;
    ResizeStrip(o, d.count);
    // The next site takes the removed one's place. When the last was removed the new last is
    // shown: site index 3 of four gives min(3, 2) = 2.
    shownSite_[o] = std::min(site, d.count - 1);
    {
        const QSignalBlocker quiet(tabs);
        tabs->setCurrentIndex(shownSite_[o]);
    }
    ShowSite(o);
}

}  // namespace vek
