#pragma once
// Column captions of a list, each section sized for its caption in the
// header's own font. Left to itself the header measures every caption in
// bold, for a highlighted section these lists never show, and loads a second
// font face to do so while the window first shows.
//
//   SetHeaderCaptions(*ListView3, {"Name", "Info"});  // again whenever the captions change
#include <QStringList>

class QTreeWidget;

namespace vek {

void SetHeaderCaptions(QTreeWidget& list, const QStringList& captions);

}  // namespace vek
