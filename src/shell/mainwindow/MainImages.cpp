#include "shell/mainwindow/MainImages.h"

#include "shell/tree/DeviceTreeModel.h"
#include "widgets/MulHelper.h"

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "resources/LogoPixels.h"

#include <utility>

namespace vek {

namespace {

constexpr int kIconSize = 16;
constexpr int kImageCount = 52;

QPixmap Blank()
{
    QPixmap pixmap(kIconSize, kIconSize);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A flat arc from `from` through `middle` to `to`, as one quadratic curve:
// at 16 pixels it cannot be told from a circle's arc, and drawing it needs no
// trigonometry (whose tables would be the only thing start-up reads of the
// maths library).
void DrawShallowArc(QPainter& p, QPointF from, QPointF middle, QPointF to)
{
    QPainterPath arc(from);
    arc.quadTo(2 * middle - (from + to) / 2, to);
    p.drawPath(arc);
}

QIcon Lamp(const QColor& colour)
{
    QPixmap pixmap = Blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour.darker(160), 1));
    p.setBrush(colour);
    p.drawEllipse(QRectF(3, 3, 10, 10));
    return QIcon(pixmap);
}

QIcon FreqPoint()
{
    QPixmap pixmap = Blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 70, 150), 1.5));
    p.drawLine(QPointF(8, 6), QPointF(4, 15));
    p.drawLine(QPointF(8, 6), QPointF(12, 15));
    // The upper third of a circle of radius 5 around the mast's top.
    DrawShallowArc(p, QPointF(12.33, 3.5), QPointF(8, 1), QPointF(3.67, 3.5));
    p.setBrush(QColor(240, 160, 30));
    p.drawEllipse(QPointF(8, 6), 1.8, 1.8);
    return QIcon(pixmap);
}

QIcon Speaker(bool on)
{
    QPixmap pixmap = Blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath body;
    body.moveTo(2, 6);
    body.lineTo(5, 6);
    body.lineTo(9, 2);
    body.lineTo(9, 14);
    body.lineTo(5, 10);
    body.lineTo(2, 10);
    body.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 60, 60));
    p.drawPath(body);
    if (on) {
        p.setPen(QPen(QColor(30, 120, 30), 1.3));
        p.setBrush(Qt::NoBrush);
        // Two sound waves: the right thirds of ellipses around (9, 8) and (10.5, 8).
        DrawShallowArc(p, QPointF(10.5, 4.54), QPointF(12, 8), QPointF(10.5, 11.46));
        DrawShallowArc(p, QPointF(12.75, 2.8), QPointF(15, 8), QPointF(12.75, 13.2));
    } else {
        p.setPen(QPen(QColor(200, 30, 30), 1.6));
        p.drawLine(QPointF(11, 5), QPointF(15, 11));
        p.drawLine(QPointF(15, 5), QPointF(11, 11));
    }
    return QIcon(pixmap);
}

// A state change: a round sign in the list's blue.
QIcon StateSign()
{
    QPixmap pixmap = Blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(20, 60, 140), 1));
    p.setBrush(QColor(60, 120, 210));
    p.drawEllipse(QRectF(2, 2, 12, 12));
    p.setPen(QPen(Qt::white, 1.6));
    p.drawLine(QPointF(8, 7), QPointF(8, 12));
    p.drawPoint(QPointF(8, 4.5));
    return QIcon(pixmap);
}

// An alarm of one equipment family: a warning triangle in the family's colour.
QIcon AlarmSign(const QColor& colour)
{
    QPixmap pixmap = Blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath triangle;
    triangle.moveTo(8, 1.5);
    triangle.lineTo(15, 14.5);
    triangle.lineTo(1, 14.5);
    triangle.closeSubpath();
    p.setPen(QPen(colour.darker(170), 1));
    p.setBrush(colour);
    p.drawPath(triangle);
    p.setPen(QPen(Qt::black, 1.6));
    p.drawLine(QPointF(8, 5.5), QPointF(8, 10));
    p.drawPoint(QPointF(8, 12.5));
    return QIcon(pixmap);
}

// A channel of a program tree: a blue stack of three stream lines.
QIcon ChannelMark()
{
    QPixmap pixmap = Blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(20, 60, 140), 1));
    p.setBrush(QColor(90, 150, 230));
    p.drawRoundedRect(QRectF(1.5, 2.5, 13, 11), 2, 2);
    p.setPen(QPen(Qt::white, 1.4));
    for (const qreal y : {5.5, 8.0, 10.5})
        p.drawLine(QPointF(4, y), QPointF(12, y));
    return QIcon(pixmap);
}

// A program of a program tree: a green box with a tick when it goes to the
// output, an empty grey box when it does not.
QIcon ProgramMark(bool selected)
{
    QPixmap pixmap = Blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = selected ? QColor(0, 150, 60) : QColor(150, 150, 150);
    p.setPen(QPen(colour.darker(150), 1));
    p.setBrush(selected ? colour : QColor(245, 245, 245));
    p.drawRect(QRectF(2.5, 2.5, 11, 11));
    if (selected) {
        p.setPen(QPen(Qt::white, 1.8));
        p.drawLine(QPointF(4.5, 8), QPointF(7, 10.5));
        p.drawLine(QPointF(7, 10.5), QPointF(11.5, 5));
    }
    return QIcon(pixmap);
}

}  // namespace

TImageList MakeAlarmImages()
{
    TImageList images;
    for (int i = 0; i < kAlarmImageCount; ++i)
        images.append(QIcon());
    images[0] = StateSign();
    // The families' images (scrambler 7, encoder 11, QAM 4, DS3 2, adaptor 3,
    // multiplexer 1, 4-in-1 encoder 9), each its own colour.
    const std::pair<int, QColor> families[] = {
        {1, QColor(240, 200, 40)}, {2, QColor(240, 140, 40)}, {3, QColor(220, 90, 60)},
        {4, QColor(200, 60, 160)}, {7, QColor(230, 50, 50)},  {9, QColor(120, 90, 220)},
        {11, QColor(40, 170, 200)},
    };
    for (const auto& [index, colour] : families)
        images[index] = AlarmSign(colour);
    return images;
}

TImageList MakeMainImages()
{
    TImageList images;
    for (int i = 0; i < kImageCount; ++i)
        images.append(QIcon());
    images[kImageFreqPoint] = FreqPoint();
    images[kImageSoundOn] = Speaker(true);
    images[kImageSoundOff] = Speaker(false);
    images[MulHelper::kImageChannel] = ChannelMark();
    images[MulHelper::kImageSelected] = ProgramMark(true);
    images[MulHelper::kImageUnselected] = ProgramMark(false);
    images[kImageOnline] = Lamp(QColor(0, 160, 0));
    images[kImageOffline] = Lamp(QColor(150, 150, 150));
    images[kImageStatus49] = Lamp(QColor(230, 200, 0));
    images[kImageStatus50] = Lamp(QColor(240, 120, 0));
    images[kImageStatus51] = Lamp(QColor(210, 0, 0));
    return images;
}

QPixmap BuiltinLogo()
{
    const QByteArray pixels = qUncompress(kLogoPixels, sizeof kLogoPixels);
    if (pixels.size() != qsizetype{kLogoWidth} * kLogoHeight * 4)
        return {};
    const QImage image(reinterpret_cast<const uchar*>(pixels.constData()), kLogoWidth, kLogoHeight,
                       QImage::Format_ARGB32_Premultiplied);
    return QPixmap::fromImage(image.copy());
}

}  // namespace vek
