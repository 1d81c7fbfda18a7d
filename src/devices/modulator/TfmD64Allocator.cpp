/*
 * Lets the user choose the input for each of six outputs and watch the bit rates of two inputs.
 * The choices form a small block that the base class exchanges with the unit; BuildControls only
 * binds a radio group to each output's byte. The rates take a separate path: RefreshStatus sends
 * its own request, parses the reply and hands a sample to fmMonitor, and it does so only while the
 * monitor tab is in front. The controls are built late, so code that can run earlier first checks
 * that they exist.
 */
#include "devices/modulator/TfmD64Allocator.h"

#include "core/AsiDistributorRates.h"
#include "core/DeviceLink.h"
#include "core/MessageCatalog.h"
#include "core/MuxItemText.h"
#include "platform/Guard.h"
#include "widgets/LineChart.h"
#include "widgets/ListFill.h"
#include "widgets/NamedWidgets.h"
#include "widgets/RadioGroup.h"
#include "widgets/TfmMonitor2Out.h"
#include "widgets/dialogs/DialogParts.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vek {

namespace {

constexpr int kAsiRatesWaitMs = 1000;
constexpr double kAsiChartTopMbps = 70;

BlockExchange AsiDistributorExchange()
{
    return {.getRequest = {0x47, TfmD64Allocator::kWireType, 0x03},
            .setHeader = {0x47, TfmD64Allocator::kWireType, 0x04},
            .blockSize = 8,
            .getPort = BlockExchange::Port::Frame,
            .getTimeoutMs = 1000,
            .setTimeoutMs = 3000};
}

}  // namespace

TfmD64Allocator::TfmD64Allocator(QWidget* owner)
    : TfmBlockFrame(owner, kTreeKind, kWireType, AsiDistributorExchange())
{
    setObjectName(QStringLiteral("fmD64Allocator"));
    BuildContent([this] { BuildControls(); });
}

void TfmD64Allocator::BuildControls()
{
    pgc = Named(new QTabWidget(this), "pgc");
    tabParm = Named(new QWidget, "tabParm");
    tabMonitor = Named(new QWidget, "tabMonitor");

    auto* groups = new QGridLayout;
    std::vector<BoundField> fields;
    for (int i = 0; i < kOutputs; ++i) {
        rgOUTChannel[i] = new RadioGroup(QString(), tabParm);
        rgOUTChannel[i]->setObjectName(QStringLiteral("rgOUTChannel%1").arg(i + 1));
        rgOUTChannel[i]->setColumns(2);
        // Three groups to a row: index 4 gives row 1, column 1.
        groups->addWidget(rgOUTChannel[i], i / 3, i % 3);
        // The output's index is also its byte offset in the block, so the order of the groups is
        // part of the wire layout.
        fields.push_back(ListValue(std::size_t(i), rgOUTChannel[i]).NoneWrites(255));
    }
    // Six output bytes and these two fill the 8-byte block.
    fields.push_back(Keep(6, 2));
    Block().SetFields(std::move(fields));
    auto* parm = new QVBoxLayout(tabParm);
    parm->addLayout(groups);
    parm->addLayout(ButtonRow({btnGet, btnSet}));
    parm->addStretch(1);

    // Two inputs, no program counts: the two-output monitor without its count boxes.
    fmMonitor = new TfmMonitor2Out(kWireType, tabMonitor);
    monitorView_ = Views().Add([this] { fmMonitor->Forget(); });
    fmMonitor->setObjectName(QStringLiteral("fmMonitor"));
    fmMonitor->edtCurPrgCount1->hide();
    fmMonitor->edtCurPrgCount2->hide();
    // With the axis starting at -5, a rate of zero is drawn above the bottom edge and stays
    // visible.
    fmMonitor->Chart1->leftAxis()->setRange(-5, kAsiChartTopMbps);
    fmMonitor->SetRateFactor(1);  // the unit's rates are kbit/s
    (new QVBoxLayout(tabMonitor))->addWidget(fmMonitor);

    pgc->addTab(tabParm, QString());
    pgc->addTab(tabMonitor, QString());
    connect(pgc, &QTabWidget::currentChanged, this, Guarded([this](int) {
                if (pgc->currentWidget() == tabMonitor)
                    fmMonitor->ResetChart();
            }));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pgc);
}

void TfmD64Allocator::LoadCaptions()
{
    // When this returns true the lambda stands for a later call, and the lines below must not run
    // because their pointers may still be null.
    if (AfterContent([this] { LoadCaptions(); }))
        return;
    for (int i = 0; i < kOutputs; ++i) {
        rgOUTChannel[i]->setTitle(QStringLiteral("Channel %1").arg(i + 1));
        FillRadioGroup(rgOUTChannel[i], {{1, "ASI1"}, {2, "ASI2"}});
    }
    pgc->setCurrentWidget(tabParm);
    pgc->setTabText(pgc->indexOf(tabParm), QStringLiteral("Parameters"));
    pgc->setTabText(pgc->indexOf(tabMonitor), QStringLiteral("Realtime Monitor"));
    fmMonitor->LoadCaptions();
    LoadButtonCaptions();
}

void TfmD64Allocator::SetActive(bool active)
{
    TfmBlockFrame::SetActive(active);
    // Runs on activation and deactivation alike; the check keeps a null fmMonitor from being used.
    if (ContentBuilt())
        fmMonitor->ResetChart();
}

void TfmD64Allocator::RefreshStatus()
{
    // The order matters: pgc is null until the controls are built.
    if (!ContentBuilt() || pgc->currentWidget() != tabMonitor)
        return;
    const int port = ExchangePort(*this, BlockExchange::Port::Frame);
    if (port < 0)
        return;
    const std::uint8_t request[3] = {0x47, kWireType, 0x10};
    std::array<std::uint8_t, 1024> reply{};
    // A result of zero or less becomes an empty reply for the parser.
    const int n = UdpRequestBuf(GetIp(), port, request, 3, reply.data(), int(reply.size()), kAsiRatesWaitMs);
    // A missed reply is no sample: the chart does not drop to zero.
    const std::optional<AsiDistributorRates> rates =
        ParseAsiDistributorRates(ReplyBytes(reply.data(), n > 0 ? std::size_t(n) : 0));
    if (rates)
        fmMonitor->AddSample({.rateA = rates->a, .rateB = rates->b});
}

TfmDev* CreateD64AllocatorFrame(QWidget* owner) { return new TfmD64Allocator(owner); }

}  // namespace vek
