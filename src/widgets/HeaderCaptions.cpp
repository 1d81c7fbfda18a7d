/*
 * Sets the captions of a tree list together with a size hint for each, then announces them to the
 * header in one signal. The hints come from the header's style and font at the time of the call.
 */
#include "widgets/HeaderCaptions.h"

#include <QHeaderView>
#include <QAbstractItemModel>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTreeWidget>

namespace vek {

void SetHeaderCaptions(QTreeWidget& list, const QStringList& captions)
{
    // No captions would make the last section below -1.
    if (captions.isEmpty())
        return;
    // Columns are only added, never removed, and before signals are blocked, so that the header
    // learns of new sections.
    if (list.columnCount() < captions.size())
        list.setColumnCount(static_cast<int>(captions.size()));
    QHeaderView* header = list.header();
    QTreeWidgetItem* item = list.headerItem();
    {
        // The header hears of the captions once they all have their sizes:
        // a caption without one would be measured the header's way.
        const QSignalBlocker quiet(list.model());
        for (int column = 0; column < captions.size(); ++column) {
            QStyleOptionHeader option;
            option.initFrom(header);
            option.orientation = Qt::Horizontal;
            option.section = column;
            option.text = captions[column];
            option.textAlignment = header->defaultAlignment();
            option.iconAlignment = Qt::AlignVCenter;
            item->setText(column, captions[column]);
            item->setSizeHint(column,
                              header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header));
        }
    }
    // Stands in for the blocked signals; two captions report sections 0 to 1.
    emit list.model()->headerDataChanged(Qt::Horizontal, 0, static_cast<int>(captions.size()) - 1);
}

}  // namespace vek
