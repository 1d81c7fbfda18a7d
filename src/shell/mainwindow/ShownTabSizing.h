#pragma once
// A tab widget that asks for the room of the tab it shows, not of its largest
// tab: a page whose other tabs are taller or wider need not scroll while the
// shown tab fits its area. Each switch of tab reaches every layout above the
// tab widget, so the page area fits the tab now shown.
//
//     SizeByShownTab(*pgc);   // again later does nothing
class QTabWidget;

namespace vek {

void SizeByShownTab(QTabWidget& tabs);

}  // namespace vek
