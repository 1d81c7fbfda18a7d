#include "shell/mainwindow/TForm1.h"
#include "shell/mainwindow/MainImages.h"

#include "shell/monitor/TDevWarringMange.h"
#include "shell/monitor/TLogFile.h"
#include "platform/QtText.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTreeWidget>

#include <algorithm>

namespace vek {

namespace {

// Widens the list's columns to the new row's texts. The list keeps every row
// of a long run: measuring all of them at each new row (what a header
// sizing itself to its contents does) made each report cost the whole list.
void WidenColumnsFor(QTreeWidget& list, QTreeWidgetItem& item)
{
    QHeaderView& header = *list.header();
    for (int column = 0; column < list.columnCount(); ++column) {
        const int needed = std::max(list.sizeHintForIndex(list.indexFromItem(&item, column)).width(),
                                    header.sectionSizeHint(column));
        if (needed > header.sectionSize(column))
            header.resizeSection(column, needed);
    }
}

}  // namespace

void TForm1::SetAddressRow(const QString& text) { SetInfoValue(kRowAddress, text); }

void TForm1::UndoRedoChanged(TfmDev* frame, int code)
{
    if (!frame || (code != kUndoSnapshotPushed && code != kUndoSnapshotUndone && code != kUndoSnapshotRedone))
        return;
    btnUndo->setEnabled(frame->CanUndo());
    btnRedo->setEnabled(frame->CanRedo());
}

void TForm1::AddReport(int imageIndex, const QString& ip, int devType, const QString& text)
{
    AddReportMadeAt(imageIndex, ip, devType, text, std::nullopt);
}

void TForm1::AddReportMadeAt(int imageIndex, const QString& ip, int devType, const QString& text,
                             std::optional<ReportClock::time_point> madeAt)
{
    const AlarmRow row = BuildAlarmRow(imageIndex, ip.toStdString(), devType, text.toStdString(),
                                       FormatReportTime(madeAt.value_or(ReportClock::now())));
    auto* item = new QTreeWidgetItem(ListView2);
    // Drawn with the first report: a quiet start needs none of them.
    if (AlarmImages.isEmpty())
        AlarmImages = MakeAlarmImages();
    item->setIcon(0, AlarmImages.value(row.imageIndex));
    const std::string* texts[] = {&row.caption, &row.ip, &row.typeName, &row.text, &row.time};
    for (int column = 0; column < 5; ++column) {
        item->setText(column, QtText(*texts[column]));
        item->setToolTip(column, QtText(*texts[column]));
    }
    WidenColumnsFor(*ListView2, *item);
    ListView2->scrollToItem(item);
    WriteReportLog(row, madeAt);
}

void TForm1::WriteReportLog(const AlarmRow& row, std::optional<ReportClock::time_point> madeAt)
{
    // The line carries the time of its own writing, unless the report came
    // with the time it was made.
    AlarmRow line = row;
    line.time = FormatReportTime(madeAt.value_or(ReportClock::now()));
    if (!AppendReportLine(OperationLog(), line))
        TellLogFailureOnce();
}

void TForm1::N29Click()
{
    QTreeWidgetItem* current = ListView2->currentItem();
    std::optional<int> selected;
    if (current && current->isSelected())
        selected = ListView2->indexOfTopLevelItem(current);
    if (const auto row = RowToDelete(selected, ListView2->topLevelItemCount()))
        delete ListView2->topLevelItem(*row);
}

void TForm1::N36Click() { ListView2->clear(); }

void TForm1::N37Click() { GetDevWarringMange().ClearAlarmRegistry(); }

void TForm1::ListView2ContextMenu(const QPoint& pos)
{
    pmReport->popup(ListView2->viewport()->mapToGlobal(pos));
}

}  // namespace vek
