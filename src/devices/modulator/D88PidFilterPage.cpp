/*
 * Reads, shows and writes a PID filter for each of four inputs, one tab per input. GetFilter turns
 * the unit's bit map into a checkable list with one row per PID, and WriteFilter turns the rows
 * back into a map and sends it. The row number is the PID, so the list must stay complete and in
 * order between the two. A change of unit empties the lists, and WriteFilter then refuses until
 * GetFilter has filled one again.
 */
#include "devices/modulator/D88PidFilterPage.h"

#include "core/DeviceLink.h"
#include "core/MessageCatalog.h"
#include "editors/TfrPidFilter.h"
#include "frames/TfmDev.h"
#include "platform/CatalogText.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "platform/ToolLibraries.h"
#include "widgets/NamedWidgets.h"
#include "widgets/dialogs/DialogParts.h"

#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vek {

namespace {

constexpr int kPidFilterTimeoutMs = 1000;
constexpr int kPsiParserTimeoutMs = 500;
constexpr int kPidFilterReply = 1054;
constexpr int kPidFilterWriteEcho = 4;  // 47 88 06 n

}  // namespace

// PID 17 is bit 1 of byte 2, so it sets 0x02 there; PID 8191 is bit 7 of byte 1023. Marks past
// 8192 are ignored, and a shorter vector leaves the remaining bits 0.
std::vector<std::uint8_t> PackPidMap(const std::vector<bool>& checked)
{
    std::vector<std::uint8_t> map(kPidFilterMapBytes, 0);
    for (std::size_t pid = 0; pid < checked.size() && pid < static_cast<std::size_t>(kPidFilterPids); ++pid)
        if (checked[pid])
            map[pid / 8] |= static_cast<std::uint8_t>(1u << (pid % 8));
    return map;
}

// The reverse of PackPidMap. The result has 8192 marks for a map of any length; PIDs that a short
// map does not reach stay unchecked.
std::vector<bool> UnpackPidMap(std::span<const std::uint8_t> map)
{
    std::vector<bool> checked(kPidFilterPids, false);
    for (std::size_t pid = 0; pid < checked.size() && pid / 8 < map.size(); ++pid)
        checked[pid] = (map[pid / 8] >> (pid % 8)) & 1;
    return checked;
}

D88PidFilterPage::D88PidFilterPage(TfmDev& frame, QWidget* tabPidFilter, std::function<void()> pressGet)
    : QObject(tabPidFilter), frame_(frame), pressGet_(std::move(pressGet))
{
    pgcCh = NewNamed<QTabWidget>(tabPidFilter, "pgcCh");
    (new QVBoxLayout(tabPidFilter))->addWidget(pgcCh);
    // i counts from 0, but tab names, tags and the filter calls use i + 1. PsiParser is the
    // exception and gets i itself.
    for (int i = 0; i < 4; ++i) {
        const auto at = static_cast<std::size_t>(i);
        auto* tab = new QWidget(pgcCh);
        tab->setObjectName(QStringLiteral("tabCh%1").arg(i + 1));
        pgcCh->addTab(tab, QStringLiteral("Ch%1").arg(i + 1));
        filters[at] = new TfrPidFilter(tab);
        filters[at]->setProperty("tag", i + 1);
        btnPsiParser[at] = NamedButton(tab, "btnPsiParser", "Psi Parser");
        // NamedButton gave the buttons of all four tabs the same object name; the number makes
        // each one findable.
        btnPsiParser[at]->setObjectName(QStringLiteral("btnPsiParser%1").arg(i + 1));
        btnPsiEdit[at] = NamedButton(tab, "btnPsiEdit", "PSI/SI Editor");
        btnPsiEdit[at]->setObjectName(QStringLiteral("btnPsiEdit%1").arg(i + 1));
        auto* column = new QVBoxLayout(tab);
        column->addWidget(filters[at], 1);
        column->addLayout(ButtonRow({btnPsiParser[at], btnPsiEdit[at]}));
        ConnectGuarded(filters[at]->btnGetPidFilterTable, &QPushButton::clicked, this, [this, i] { GetFilter(i + 1); });
        ConnectGuarded(filters[at]->btnWritePidFilterTable, &QPushButton::clicked, this,
                       [this, i] { WriteFilter(i + 1); });
        ConnectGuarded(btnPsiParser[at], &QPushButton::clicked, this, [this, i] { PsiParser(i, true); });
        ConnectGuarded(btnPsiEdit[at], &QPushButton::clicked, this, [this] { PsiEditor(); });
    }
    // Another unit's filter is none of this unit's.
    unitView_ = frame_.Views().Add([this] {
        // An empty list fails the row count test in WriteFilter, so the old unit's marks cannot be
        // sent to the new one.
        for (TfrPidFilter* filter : filters)
            filter->cklbPidFilter->clear();
    });
}

void D88PidFilterPage::GetFilter(int input)
{
    const u8 request[4] = {0x47, 0x88, 0x05, static_cast<u8>(input)};
    std::vector<u8> reply(kPidFilterReply);
    const int n = UdpRequestData(frame_.GetIp(), pidPort, request, 4, reply.data(), static_cast<int>(kPidFilterMapBytes),
                                 kPidFilterTimeoutMs);
    // Only a reply of exactly 1024 bytes counts. A shorter one or a failure returns before the
    // list is touched.
    if (n != static_cast<int>(kPidFilterMapBytes)) {
        ShowMessage(CatalogText(MsgId::GettingFailure), &frame_);
        return;
    }
    const std::vector<bool> checked = UnpackPidMap(std::span(reply).first(kPidFilterMapBytes));
    QListWidget* list = filters[static_cast<std::size_t>(input - 1)]->cklbPidFilter;
    // Hidden while 8192 rows are replaced, so the view does not repaint for them one by one.
    list->hide();
    list->clear();
    // Rows are added in PID order with no gaps, because WriteFilter reads row n as PID n. The
    // label is four hex digits, such as "PID:0x1FFF" for the last.
    for (int pid = 0; pid < kPidFilterPids; ++pid) {
        const QString hex = QStringLiteral("%1").arg(pid, 4, 16, QLatin1Char('0')).toUpper();
        auto* item = new QListWidgetItem(QStringLiteral("PID:0x") + hex, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(checked[static_cast<std::size_t>(pid)] ? Qt::Checked : Qt::Unchecked);
    }
    list->show();
}

void D88PidFilterPage::WriteFilter(int input)
{
    const QListWidget* list = filters[static_cast<std::size_t>(input - 1)]->cklbPidFilter;
    if (list->count() != kPidFilterPids) {
        // Only a list read from this unit holds its PIDs; anything else would
        // block them all, or pass another unit's.
        ShowMessage(CatalogText(MsgId::ReadTableFirst), &frame_);
        return;
    }
    std::vector<bool> checked(kPidFilterPids);
    for (int row = 0; row < kPidFilterPids; ++row)
        checked[static_cast<std::size_t>(row)] = list->item(row)->checkState() == Qt::Checked;
    // The 4-byte head and the 1024-byte map make a request of 1028 bytes. The first 4 bytes are
    // also what the reply is compared with afterwards.
    std::vector<u8> request = {0x47, 0x88, 0x06, static_cast<u8>(input)};
    const std::vector<u8> map = PackPidMap(checked);
    request.insert(request.end(), map.begin(), map.end());
    std::array<u8, 64> reply{};
    const int n = UdpRequestBuf(frame_.GetIp(), pidPort, request.data(), static_cast<int>(request.size()),
                                reply.data(), static_cast<int>(reply.size()), kPidFilterTimeoutMs);
    // The unit echoes the command and input; anything else is no filter written.
    if (!EchoMatches(reply.data(), n, request.data(), kPidFilterWriteEcho))
        ShowMessage(CatalogText(MsgId::SettingFailure), &frame_);
}

void D88PidFilterPage::PsiParser(int input, bool fromFilterTab)
{
    // The input counts from 0 here, while the filter commands 05 and 06 carry 1 to 4.
    const u8 request[4] = {0x47, 0x88, 0x01, static_cast<u8>(input)};
    // The first tab's button talks to the filter port; every other one to the unit's.
    const int port = fromFilterTab && input == 0 ? pidPort : frame_.GetPort();
    std::array<u8, 100> reply{};
    // The outcome is not looked at: from the filter tab Get runs whether or not the unit answered
    // within 500 ms.
    UdpRequestBuf(frame_.GetIp(), port, request, 4, reply.data(), static_cast<int>(reply.size()), kPsiParserTimeoutMs);
    if (fromFilterTab && pressGet_)
        pressGet_();
}

void D88PidFilterPage::PsiEditor() { ShowPsiEditor(QString::fromStdString(frame_.GetIp()), 2); }

}  // namespace vek
