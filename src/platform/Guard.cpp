/*
 * Runs a handler body and reports whether it finished. CheckOrTrap throws the one exception that
 * RunGuarded only traces; the others also show an error box.
 */
#include "platform/Guard.h"

#include "core/DebugLog.h"
#include "core/MessageCatalog.h"
#include "platform/CatalogText.h"
#include "platform/Convert.h"
#include "platform/DialogGate.h"
#include "platform/UiThread.h"

namespace vek {

void CheckOrTrap(bool condition)
{
    if (!condition)
        throw OperationStopped();
}

bool RunGuarded(const std::function<void()>& body)
{
    VEK_ASSERT_UI_THREAD("RunGuarded");
    // The order of handlers matters: ConvertError and OperationStopped derive from std::exception,
    // so behind the general handler a failed device check would show a box.
    try {
        body();
        return true;
    } catch (const ConvertError& error) {
        ShowErrorMessage(error.message());
    } catch (const OperationStopped&) {
        DebugLog("operation stopped: device data failed a check");
    } catch (const std::exception& error) {
        DebugLog(std::string("operation failed: ") + error.what());
        ShowErrorMessage(QString::fromUtf8(error.what()));
    } catch (...) {
        DebugLog("operation failed: unknown exception");
        ShowErrorMessage(CatalogText(MsgId::OperationFailed));
    }
    return false;
}

}  // namespace vek
