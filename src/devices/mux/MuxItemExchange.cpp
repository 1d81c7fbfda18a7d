#include "devices/mux/MuxItemExchange.h"

namespace vek {

SliceExchange MuxItem(std::uint8_t type, std::uint16_t item, std::size_t size, int timeoutMs)
{
    SliceExchange exchange = TableSlice(type, item, size);
    exchange.port = BlockExchange::Port::SelectedUnit;
    exchange.timeoutMs = timeoutMs;
    return exchange;
}

}  // namespace vek
