#pragma once
// Catalog texts as the editors' controls take them.
#include "core/MessageCatalog.h"

#include <QString>

namespace vek {

inline QString CatalogText(MsgId id) { return QString::fromStdString(Msg(id)); }

}  // namespace vek
