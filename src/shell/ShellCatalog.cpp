#include "shell/ShellCatalog.h"

namespace vek {

// Until the catalog is linked in: no name table to load, every type enabled
// (this build enables all of them), no type list to fill, English texts.
void LoadTypeNames() {}
void ReleaseTypeNames() {}
bool TypeEnabled(int) { return true; }
void OfferEquipmentType(const QString&, int) {}
QString CatalogText(const char* english) { return QString::fromUtf8(english); }

}  // namespace vek
