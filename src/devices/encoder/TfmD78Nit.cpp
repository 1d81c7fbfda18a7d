/*
 * Sets up the shared NIT frame for the decoder by handing its constructor the command bytes, the
 * unsigned XY option and a row-editing function.
 */
#include "devices/encoder/TfmD78Nit.h"

#include "editors/IsdbNitAddDialog.h"

namespace vek {

namespace {

bool EditD78NitEntry(QWidget* parent, IsdbNitTsEntry& entry)
{
    TfrmD78NitAdd dialog(parent);
    return dialog.EditEntry(entry);
}

}  // namespace

TfmD78Nit::TfmD78Nit(QWidget* parent)
    : TfmD89Nit(parent, kD78NitCommands, IsdbNitRows{.xyUnsigned = true, .editEntry = &EditD78NitEntry})
{
    setObjectName(QStringLiteral("fmD78Nit1"));
}

}  // namespace vek
