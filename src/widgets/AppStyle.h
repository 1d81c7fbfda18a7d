#pragma once
// The program's style: the platform's own, except that the chevron of a menu
// bar's or tool bar's extension button is drawn here. The style would read it
// from an image file, and the first image file read loads every image format
// plugin: the main window's menu bar would pay for that at start-up.
//
//   QApplication::setStyle(new TAppStyle);  // before the first widget; the application owns it
#include <QProxyStyle>

namespace vek {

class TAppStyle : public QProxyStyle {
    Q_OBJECT
public:
    TAppStyle();

    QIcon standardIcon(StandardPixmap pixmap, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

private:
    // Drawn at the first request, then kept.
    mutable QIcon horizontalChevron_;
    mutable QIcon verticalChevron_;
};

}  // namespace vek
