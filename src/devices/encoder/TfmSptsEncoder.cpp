/*
 * Runs a frame for four channels whose records lie one after another in a single block, beside a
 * chart of live bitrates. BuildCommonContent creates the tabs, pages and chart and must come
 * before the field table and the captions, which use its pointers. Get and Set move the whole
 * block through the base class, with ChannelFields placing each page's rows at its record. The
 * chart has its own path: RefreshStatus calls PollBitrates while the monitor tab is open, and that
 * sends a Command through Ask and shifts all series by one point.
 */
#include "devices/encoder/TfmSptsEncoder.h"

#include "core/BlockLayout.h"
#include "core/ByteCursor.h"
#include "core/DeviceLink.h"
#include "devices/encoder/SptsEncoderReplies.h"
#include "devices/encoder/TfmEncoderCh.h"
#include "platform/CatalogText.h"
#include "platform/Guard.h"
#include "widgets/LineChart.h"
#include "widgets/ListFill.h"
#include "widgets/NamedWidgets.h"
#include "widgets/dialogs/DialogParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vek {

namespace {

constexpr double kHiddenPoint = -100;  // below the visible range
constexpr MsgId kChannelTexts[] = {MsgId::Channel1, MsgId::Channel2, MsgId::Channel3, MsgId::Channel4};
const TextValue kAsiOutputs[] = {{"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}};

// Type 0x71 is read with 47 71 01 and written with 47 71 02; the bitrate poll uses command 03 of
// the same type.
BlockExchange SptsExchange(int type, std::size_t blockSize)
{
    const auto t = static_cast<std::uint8_t>(type);
    return {.getRequest = {0x47, t, 0x01}, .setHeader = {0x47, t, 0x02}, .blockSize = blockSize};
}

}  // namespace

// The factory is copied into a member because the pages are made later, in BuildCommonContent;
// whatever it captures by reference must live until then. One type serves as both tree kind and
// wire type.
TfmSptsEncoder::TfmSptsEncoder(QWidget* owner, int type, std::size_t blockSize, const PageFactory& makePage,
                               MsgId fifthSeries)
    : TfmBlockFrame(owner, type, type, SptsExchange(type, blockSize)), makePage_(makePage), fifthSeries_(fifthSeries)
{
    Side().timeoutMs = 200;
}

void TfmSptsEncoder::BuildCommonContent()
{
    pgc = Named(new QTabWidget(this), "pgc");
    tabCommon = Named(new QWidget, "tabCommon");
    tabMonitor = Named(new QWidget, "tabMonitor");
    cbAsiNumber = Named(new QComboBox, "cbAsiNumber");
    lblAsiNumber = Named(new QLabel, "lblAsiNumber");
    chkFilterNullPkt = Named(new QCheckBox, "chkFilterNullPkt");
    Chart1 = Named(new TChartView, "Chart1");
    lblTotal = Named(new QLabel, "lblTotal");
    timeAxis_ = Chart1->bottomAxis();

    auto* common = new QFormLayout(tabCommon);
    common->addRow(lblAsiNumber, cbAsiNumber);
    common->addRow(chkFilterNullPkt);
    pgc->addTab(tabCommon, QString());

    static constexpr const char* kTabNames[] = {"tabCH1", "tabCH2", "tabCH3", "tabCH4"};
    static constexpr const char* kPageNames[] = {"fmD66EncoderCh1", "fmD66EncoderCh2", "fmD66EncoderCh3",
                                                 "fmD66EncoderCh4"};
    static constexpr const char* kLabelNames[] = {"lblCh1", "lblCh2", "lblCh3", "lblCh4"};
    for (std::size_t n = 0; n < kChannels; ++n) {
        tabCH[n] = Named(new QWidget, kTabNames[n]);
        pages_[n] = Named(makePage_(tabCH[n]), kPageNames[n]);
        auto* tabLayout = new QVBoxLayout(tabCH[n]);
        tabLayout->addWidget(pages_[n]);
        pgc->addTab(tabCH[n], QString());
        lblCh[n] = Named(new QLabel, kLabelNames[n]);
        pages_[n]->ShowAsBuiltForAnotherUnit(Views());
    }

    Chart1->leftAxis()->setRange(-5, 70);  // Mbps
    timeAxis_->setLabelFormat("%d");
    // The loop variable refers to the array's own pointer, so the assignment fills Series; a plain
    // copy would leave it null for LoadCommonCaptions and PollBitrates.
    for (ChartSeries*& series : Series) {
        series = new ChartSeries;
        Chart1->addSeries(series);
    }
    auto* labels = new QHBoxLayout;
    for (QLabel* label : lblCh)
        labels->addWidget(label);
    labels->addWidget(lblTotal);
    auto* monitor = new QVBoxLayout(tabMonitor);
    monitor->addLayout(labels);
    monitor->addWidget(Chart1, 1);
    pgc->addTab(tabMonitor, QString());
    // Compares the widget and not the index, so tabs a frame adds do not matter. Polling stops
    // while another tab is open, so the chart starts empty on return instead of joining points
    // across the gap.
    connect(pgc, &QTabWidget::currentChanged, this, Guarded([this](int index) {
                if (pgc->widget(index) == tabMonitor)
                    tabMonitorShow();
            }));

    QBoxLayout* buttons = ButtonRow({btnGet, btnSet});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pgc, 1);
    layout->addLayout(buttons);
    // Seeds every series with 25 points before the first poll, which drops one point for each it
    // adds.
    tabMonitorShow();
    monitorView_ = Views().Add([this] {
        for (QLabel* label : lblCh)
            label->clear();
        lblTotal->clear();
        tabMonitorShow();
    });
}

// A page numbers its rows from the start of one record; channel index 2 is moved up by two record
// sizes. The pages must exist.
std::vector<BoundField> TfmSptsEncoder::ChannelFields() const
{
    std::vector<BoundField> fields;
    for (std::size_t n = 0; n < kChannels; ++n) {
        std::vector<BoundField> record = Shifted(pages_[n]->RecordFields(), n * TfmEncoderCh::kRecordSize);
        fields.insert(fields.end(), record.begin(), record.end());
    }
    return fields;
}

void TfmSptsEncoder::LoadCommonCaptions()
{
    pgc->setTabText(pgc->indexOf(tabCommon), CatalogText(MsgId::GeneralParameters));
    for (std::size_t n = 0; n < kChannels; ++n) {
        // PollBitrates reads this tab text back for the rate labels, so both change language
        // together.
        pgc->setTabText(pgc->indexOf(tabCH[n]), CatalogText(kChannelTexts[n]));
        Series[n]->setName(CatalogText(kChannelTexts[n]));
        pages_[n]->LoadCaptions();
    }
    pgc->setTabText(pgc->indexOf(tabMonitor), CatalogText(MsgId::RealtimeMonitor));
    Chart1->setTitle(CatalogText(MsgId::RealtimeMonitor));
    Series[4]->setName(CatalogText(fifthSeries_));
    lblAsiNumber->setText(QStringLiteral("ASI Out"));
    chkFilterNullPkt->setText(QStringLiteral("Filter Null Pkt"));
    FillStrings(cbAsiNumber, kAsiOutputs, FillSelection::First);
    LoadButtonCaptions();
}

// The pages' rules look at the values shown, so they run after the base has filled the controls; a
// failed read leaves them as they were.
bool TfmSptsEncoder::ReadUnit()
{
    if (!TfmBlockFrame::ReadUnit())
        return false;
    for (TfmEncoderCh* page : pages_)
        page->AfterShowRecord();
    return true;
}

std::vector<std::uint8_t> TfmSptsEncoder::Command(std::uint8_t cmd, std::initializer_list<std::uint8_t> data) const
{
    std::vector<std::uint8_t> request = {0x47, static_cast<std::uint8_t>(WireType()), cmd};
    AppendBytes(request, {data.begin(), data.size()});
    return request;
}

// Empty stands for a negative port, a timeout and a failed exchange alike; the caller cannot tell
// them apart. A negative port returns before anything is sent.
std::vector<std::uint8_t> TfmSptsEncoder::Ask(int port, const std::vector<std::uint8_t>& request,
                                               int timeoutMs) const
{
    constexpr std::size_t kReplyRoom = 2048;
    if (port < 0)
        return {};
    std::vector<std::uint8_t> reply(kReplyRoom, 0);
    const int n = UdpRequestBuf(GetIp(), port, request.data(), static_cast<int>(request.size()), reply.data(),
                                static_cast<int>(reply.size()), timeoutMs);
    // Cuts the buffer to the bytes received, so the decoder does not take the zero filling for
    // data.
    reply.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return reply;
}

void TfmSptsEncoder::RefreshStatus()
{
    // ContentBuilt is tested first because pgc is null until the content exists.
    if (ContentBuilt() && pgc->currentWidget() == tabMonitor)
        PollBitrates();
}

void TfmSptsEncoder::SetImageList(const TImageList* images)
{
    // Before the content exists the call is put off and repeated by the lambda, which holds only
    // the pointer; the list must still be there then.
    if (AfterContent([this, images] { SetImageList(images); }))
        return;
    if (!images)
        return;
    // An index past the end gives an empty icon: with 14 images the monitor tab, which asks for
    // 14, has none.
    auto icon = [images](int i) { return i < images->size() ? images->at(i) : QIcon(); };
    for (int i = 0; i < pgc->count(); ++i)
        pgc->setTabIcon(i, icon(pgc->widget(i) == tabMonitor ? 14 : 13));
    for (TfmEncoderCh* page : pages_)
        for (int i = 0; i < page->pgcParam->count(); ++i)
            page->pgcParam->setTabIcon(i, icon(10 + i));
}

// Puts x 0 to 24 at -100, under the axis that starts at -5, so the lines stay out of view and the
// next poll continues at x 25.
void TfmSptsEncoder::tabMonitorShow()
{
    QList<QPointF> hidden;
    for (int x = 0; x < kMonitorPoints; ++x)
        hidden.append(QPointF(x, kHiddenPoint));
    for (ChartSeries* series : Series)
        series->replace(hidden);
    timeAxis_->setRange(0, kMonitorPoints - 1);
}

void TfmSptsEncoder::PollBitrates()
{
    const std::vector<std::uint8_t> request = Command(0x03);
    const auto values = DecodeLeWords(Ask(GetPort(), request, monitorTimeoutMs), request, Series.size());
    // A missing reply is no bitrate of 0: the chart waits for the next tick.
    if (!values)
        return;
    // All series gain their points together, so the first one's last x serves for all. It counts
    // answered polls, not time: the first after a clear gets 25, the next 26.
    const double x = Series[0]->count() ? Series[0]->at(Series[0]->count() - 1).x() + 1 : 0;
    for (std::size_t i = 0; i < Series.size(); ++i) {
        const std::uint32_t kbps = (*values)[i];
        // Dropping the oldest point before the append holds each series at 25 points.
        if (Series[i]->count() > 0)
            Series[i]->remove(0);
        // The reply counts in kbit/s and the axis in Mbit/s: 4500 is drawn at 4.5.
        Series[i]->append(x, kbps * 0.001);
        const QString mbps = QString::fromStdString(FormatScaled(kbps, 3)) + QStringLiteral("Mbps");
        // The first four values belong to the channels; the fifth goes to lblTotal under the
        // frame's own caption.
        if (i < kChannels)
            lblCh[i]->setText(pgc->tabText(pgc->indexOf(tabCH[i])) + QLatin1Char(' ') + mbps);
        else
            lblTotal->setText(CatalogText(fifthSeries_) + mbps);
    }
    // Moves the window along with the points: x 25 shows 1 to 25.
    timeAxis_->setRange(x - (kMonitorPoints - 1), x);
}

}  // namespace vek
