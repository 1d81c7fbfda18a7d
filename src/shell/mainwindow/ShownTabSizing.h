#pragma once
// A tab widget that asks for the room of the tab it shows, not of its largest
// tab: a page whose other tabs are taller or wider need not scroll while the
// shown tab fits its area.
//
//     SizeByShownTab(*pgc);   // again later does nothing
class QTabWidget;

namespace vek {

void SizeByShownTab(QTabWidget& tabs);

}  // namespace vek
