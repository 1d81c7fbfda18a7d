#pragma once
// What the device-type registry and the device pages take from the message
// catalog and the device-type list, gathered in one place.
#include <QString>

namespace vek {

// Loads and releases the device-type name table.
void LoadTypeNames();
void ReleaseTypeNames();
// Whether this build enables pages for the type code.
bool TypeEnabled(int code);
// Offers the type in the equipment dialogs' type list.
void OfferEquipmentType(const QString& text, int code);
// The catalog text of the current language whose English text is given.
QString CatalogText(const char* english);

}  // namespace vek
