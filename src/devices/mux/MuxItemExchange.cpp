/*
 * Prepares bindings for single unit items: MuxItem takes a table slice and redirects it to the
 * selected unit's port with its own timeout, while MuxEnableRadios binds a flag at offset 0.
 */
#include "devices/mux/MuxItemExchange.h"

#include "frames/RadioPairFlag.h"

#include <QRadioButton>

namespace vek {

SliceExchange MuxItem(std::uint8_t type, std::uint16_t item, std::size_t size, int timeoutMs)
{
    SliceExchange exchange = TableSlice(type, item, size);
    exchange.port = BlockExchange::Port::SelectedUnit;
    exchange.timeoutMs = timeoutMs;
    return exchange;
}

BoundField MuxEnableRadios(QRadioButton* enable, QRadioButton* disable)
{
    return RadioPairFlag(0, enable, disable).Unknown([disable] { disable->setChecked(true); });
}

}  // namespace vek
