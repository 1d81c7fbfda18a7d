/*
 * Checks which standard icons the application style draws itself and which it passes on.
 */
#include "widgets/AppStyle.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

using namespace vek;

// The extension chevrons are drawn (each way its own), everything else is
// the platform style's.
TEST(AppStyle, DrawsTheExtensionChevronsAndLeavesTheRestToThePlatformStyle)
{
    TAppStyle style;
    const QIcon horizontal = style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    const QIcon vertical = style.standardIcon(QStyle::SP_ToolBarVerticalExtensionButton);
    ASSERT_FALSE(horizontal.isNull());
    ASSERT_FALSE(vertical.isNull());
    const QImage right = horizontal.pixmap(16, 16).toImage();
    const QImage down = vertical.pixmap(16, 16).toImage();
    EXPECT_NE(right, down);
    // Rotating by 90 degrees turns clockwise on screen, so the down chevron must be the right one
    // turned, pixel for pixel.
    EXPECT_EQ(right.transformed(QTransform().rotate(90)), down);
    // Equal cache keys mean that the second request got the same icon, not one drawn again.
    EXPECT_EQ(style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).cacheKey(), horizontal.cacheKey());

    EXPECT_FALSE(style.standardIcon(QStyle::SP_MessageBoxWarning).isNull());
    EXPECT_FALSE(style.standardIcon(QStyle::SP_DirIcon).isNull());
}
