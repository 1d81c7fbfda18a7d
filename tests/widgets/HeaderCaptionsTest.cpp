#include "widgets/HeaderCaptions.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace vek;

// The captions show, sized in the header's own font, and a list sized to its
// contents makes room for each; new captions replace the old ones.
TEST(HeaderCaptions, ShowTheCaptionsWithRoomForEach)
{
    QTreeWidget list;
    list.setColumnCount(2);
    list.header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list.resize(400, 200);
    list.show();

    for (const QStringList& captions : {QStringList{"Name", "Info"}, QStringList{"A much longer caption", "X"}}) {
        SetHeaderCaptions(list, captions);
        QCoreApplication::processEvents();  // the header resizes its sections later
        for (int c = 0; c < captions.size(); ++c) {
            EXPECT_EQ(list.headerItem()->text(c), captions[c]);
            const int textWidth = list.header()->fontMetrics().horizontalAdvance(captions[c]);
            EXPECT_GT(list.headerItem()->sizeHint(c).width(), textWidth) << captions[c].toStdString();
            EXPECT_GE(list.header()->sectionSize(c), list.headerItem()->sizeHint(c).width()) << captions[c].toStdString();
        }
    }
    EXPECT_GT(list.header()->sizeHint().height(), list.header()->fontMetrics().height());
}

TEST(HeaderCaptions, MoreCaptionsThanColumnsAddColumns)
{
    QTreeWidget list;
    list.setColumnCount(1);
    SetHeaderCaptions(list, {"One", "Two", "Three"});
    EXPECT_EQ(list.columnCount(), 3);
    EXPECT_EQ(list.header()->count(), 3);
    EXPECT_EQ(list.headerItem()->text(2), "Three");
}
