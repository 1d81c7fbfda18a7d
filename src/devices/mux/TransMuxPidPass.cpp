/*
 * Describes the family's PID pass transfer and builds the page that shows the lists. The page's
 * buttons are rewired to the caller's handlers, while a binding links the list widget to the
 * caller's item lists.
 */
#include "devices/mux/TransMuxPidPass.h"

#include "core/PidPassTable.h"
#include "editors/TransparentTransmitBinding.h"
#include "editors/TransparentTransmitList.h"
#include "platform/Guard.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace vek {

ListExchange TransMuxPidPassExchange(u8 type, int lastChannel)
{
    // Item i starts at byte 1 + 4 * i, the third at 9. A one-byte count allows 255 items at most,
    // ending at 1021, within the 1024 reply bytes.
    return {.getRequest = {0x47, type, 0x13},
            .setHeader = {0x47, type, 0x12},
            .layout = {.count = {.offset = 0, .width = 1}, .firstItem = 1, .stride = 4, .maxItems = kMaxPidPassItems},
            .firstChannel = 1,
            .lastChannel = lastChannel,
            .replyData = 1024,
            .getTimeoutMs = 3000,
            .setTimeoutMs = 3000};
}

TransMuxPidPassPage BuildTransMuxPidPassPage(QWidget* page, const char* name, ItemListBinding& lists,
                                             const QObject* context, std::function<void()> get,
                                             std::function<void()> set)
{
    TransMuxPidPassPage built;
    built.list = new TfmTransparentTransmit(page);
    built.list->setObjectName(QString::fromLatin1(name));
    (new QVBoxLayout(page))->addWidget(built.list);
    QPushButton* getButton = built.list->btnGetTransparentTransmitTable;
    QPushButton* setButton = built.list->btnSetTransparentTransmitTable;
    // Removes every handler from clicked, so it must come before the new connections.
    QObject::disconnect(getButton, &QPushButton::clicked, nullptr, nullptr);
    QObject::disconnect(setButton, &QPushButton::clicked, nullptr, nullptr);
    ConnectGuarded(getButton, &QPushButton::clicked, context, std::move(get));
    ConnectGuarded(setButton, &QPushButton::clicked, context, std::move(set));
    // The returned struct owns the binding, while the list belongs to the page; dropping the
    // struct ends the binding only.
    built.view = std::make_unique<TransparentTransmitBinding>(*built.list, lists, OldNewPidItems());
    return built;
}

}  // namespace vek
