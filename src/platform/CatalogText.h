#pragma once
// A catalog text as Qt controls and messages take it.
#include "core/MessageCatalog.h"

#include <QString>

namespace vek {

inline QString CatalogText(MsgId id) { return QString::fromStdString(Msg(id)); }

}  // namespace vek
