/*
 * Shows a PID filter table as a list of check boxes and packs the ticks back into bytes. ShowTable
 * loads the table and makes one line per descriptor; the operator's ticks then live only in the
 * list until PackTable copies them into the table. The frame does no sending or receiving of its
 * own, and only the unselect button is connected here.
 */
#include "editors/TfrPidFilter.h"

#include "core/MessageCatalog.h"
#include "platform/CatalogText.h"
#include "platform/Guard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vek {

namespace {
// Holds the descriptor's index in the table, which ties a line to its descriptor.
constexpr int kDescriptorRole = Qt::UserRole;
}  // namespace

TfrPidFilter::TfrPidFilter(QWidget* parent) : QWidget(parent)
{
    setObjectName("frPidFilter1");
    lblTitle = new QLabel(CatalogText(MsgId::PidFilterTable), this);
    lblTitle->setObjectName("lblTitle");
    cklbPidFilter = new QListWidget(this);
    cklbPidFilter->setObjectName("cklbPidFilter");
    btnGetPidFilterTable = new QPushButton(CatalogText(MsgId::Refresh), this);
    btnGetPidFilterTable->setObjectName("btnGetPidFilterTable");
    btnWritePidFilterTable = new QPushButton(CatalogText(MsgId::Setting), this);
    btnWritePidFilterTable->setObjectName("btnWritePidFilterTable");
    btnWritePidFilterTable->setDefault(true);
    btnUnselectall = new QPushButton(CatalogText(MsgId::UnselectAll), this);
    btnUnselectall->setObjectName("btnUnselectall");

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnGetPidFilterTable);
    buttons->addWidget(btnWritePidFilterTable);
    buttons->addWidget(btnUnselectall);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblTitle);
    layout->addWidget(cklbPidFilter);
    layout->addLayout(buttons);

    ConnectGuarded(btnUnselectall, &QPushButton::clicked, this, [this] { btnUnselectallClick(); });
}

// The list is rebuilt whatever the result, from the descriptors the table holds after loading. The
// caller learns from the return value whether the read was complete, and whole_ remembers it.
ParseResult TfrPidFilter::ShowTable(ReplyBytes bytes)
{
    const ParseResult read = table_.Load(bytes);
    whole_ = read == ParseResult::Complete;
    cklbPidFilter->clear();
    for (std::size_t i = 0; i < table_.Count(); ++i) {
        const PidFilterDescriptor& d = table_.At(i);
        auto* line = new QListWidgetItem(QString::fromStdString(PidFilterLabel(d.pid)), cklbPidFilter);
        line->setFlags(line->flags() | Qt::ItemIsUserCheckable);
        line->setCheckState(d.marked() ? Qt::Checked : Qt::Unchecked);
        line->setData(kDescriptorRole, static_cast<int>(i));
    }
    return read;
}

// Returns the descriptor count, not the byte count; the byte count goes to outLength. On failure
// it returns -1 and leaves outLength untouched, though the ticks have already been copied into the
// table.
int TfrPidFilter::PackTable(std::span<std::uint8_t> out, int& outLength)
{
    // The lines are made only by ShowTable, one per descriptor.
    CheckOrTrap(static_cast<std::size_t>(cklbPidFilter->count()) == table_.Count());
    for (int i = 0; i < cklbPidFilter->count(); ++i) {
        const QListWidgetItem* line = cklbPidFilter->item(i);
        table_.SetMarked(static_cast<std::size_t>(line->data(kDescriptorRole).toInt()),
                         line->checkState() == Qt::Checked);
    }
    const int written = table_.Pack(out);
    if (written < 0)
        return -1;
    outLength = written;
    return static_cast<int>(table_.Count());
}

// Table and list are emptied together, because PackTable traps when their counts differ.
void TfrPidFilter::Clear()
{
    table_.Clear();
    whole_ = false;
    cklbPidFilter->clear();
}

// Changes only the boxes; the table's marks follow at the next PackTable.
void TfrPidFilter::btnUnselectallClick()
{
    for (int i = 0; i < cklbPidFilter->count(); ++i)
        cklbPidFilter->item(i)->setCheckState(Qt::Unchecked);
}

}  // namespace vek
