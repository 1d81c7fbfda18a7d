#include "platform/Guard.h"

#include "core/DebugLog.h"
#include "platform/Convert.h"
#include "platform/DialogGate.h"

namespace vek {
namespace {

QString Catalog(const char* english) { return QString::fromUtf8(english); }  // catalog

}  // namespace

void CheckOrTrap(bool condition)
{
    if (!condition)
        throw OperationStopped();
}

bool RunGuarded(const std::function<void()>& body)
{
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
        ShowErrorMessage(Catalog("Operation failed"));
    }
    return false;
}

}  // namespace vek
