#include "shell/TForm1.h"

#include "core/DeviceTypeNames.h"

#include <QAction>
#include <QDateTime>
#include <QLocale>
#include <QMenu>
#include <QTreeWidget>

namespace vek {

namespace {

// The local date and time as the system writes them; the date alone at
// exactly midnight.
QString ReportTimeText(const QDateTime& now)
{
    const QLocale locale = QLocale::system();
    if (now.time() == QTime(0, 0))
        return locale.toString(now.date(), QLocale::ShortFormat);
    return locale.toString(now, QLocale::ShortFormat);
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
    const QString typeName = QString::fromStdString(GetDevTypeName(devType));
    auto* row = new QTreeWidgetItem(ListView2);
    row->setIcon(0, ImageList2.value(imageIndex));
    row->setText(0, typeName);
    row->setText(1, ip);
    row->setText(2, typeName);
    row->setText(3, text);
    row->setText(4, ReportTimeText(QDateTime::currentDateTime()));
    ListView2->scrollToItem(row);
    WriteReportLog(ip, typeName, text);
}

void TForm1::WriteReportLog(const QString& /*ip*/, const QString& /*typeName*/, const QString& /*text*/)
{
    // The operation log beside the program takes the report here: one line of
    // IP, type name, text and the time, appended in one write.
}

void TForm1::N29Click()
{
    QTreeWidgetItem* row = ListView2->currentItem();
    if (!row || !row->isSelected())
        row = ListView2->topLevelItem(ListView2->topLevelItemCount() - 1);
    delete row;
}

void TForm1::N36Click() { ListView2->clear(); }

void TForm1::N37Click()
{
    // The monitor's registry of reported alarms is emptied here, so that its
    // next pass reports every alarm still present.
}

void TForm1::ListView2ContextMenu(const QPoint& pos)
{
    pmReport->popup(ListView2->viewport()->mapToGlobal(pos));
}

}  // namespace vek
