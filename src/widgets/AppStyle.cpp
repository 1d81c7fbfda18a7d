/*
 * Supplies the two extension button icons as painted 16 by 16 pixmaps and passes every other
 * request to the proxied style. Each orientation is painted once and then served from its mutable
 * member, which lets the const lookup fill it.
 */
#include "widgets/AppStyle.h"

#include <QPainter>
#include <QPixmap>

namespace vek {

namespace {

// Two chevrons pointing right (horizontal bar) or down (vertical bar).
QIcon ExtensionChevron(bool horizontal)
{
    constexpr int kSize = 16;
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (!horizontal) {
        // The same chevrons turned a quarter clockwise.
        p.translate(kSize, 0);
        // Turning alone maps (x, y) to (-y, x), outside the pixmap. With the shift it becomes (16
        // - y, x): the tip (8, 8) stays and (4, 4) goes to (12, 4).
        p.rotate(90);
    }
    for (const qreal x : {4.0, 9.0}) {
        const QPointF chevron[] = {{x, 4}, {x + 4, 8}, {x, 12}};
        p.drawPolyline(chevron, 3);
    }
    return QIcon(pixmap);
}

}  // namespace

TAppStyle::TAppStyle() = default;

QIcon TAppStyle::standardIcon(StandardPixmap pixmap, const QStyleOption* option, const QWidget* widget) const
{
    if (pixmap == SP_ToolBarHorizontalExtensionButton) {
        if (horizontalChevron_.isNull())
            horizontalChevron_ = ExtensionChevron(true);
        return horizontalChevron_;
    }
    if (pixmap == SP_ToolBarVerticalExtensionButton) {
        if (verticalChevron_.isNull())
            verticalChevron_ = ExtensionChevron(false);
        return verticalChevron_;
    }
    return QProxyStyle::standardIcon(pixmap, option, widget);
}

}  // namespace vek
