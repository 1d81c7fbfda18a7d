/*
 * Runs a frame's extra requests row by row, filling controls from replies and turning controls
 * back into writes. Read asks for one row at a time and shows its values or unknown. Prepare
 * encodes the complete rows into a list, and Send passes that list on in one call for each side of
 * the block, checking each reply against the write's header. Prepare has to come before the first
 * Send, because a control that does not convert throws there, while nothing has been sent yet.
 */
#include "frames/SideValueRows.h"

#include "core/DeviceLink.h"
#include "core/SideValueCodec.h"
#include "frames/SetPressCheck.h"
#include "frames/SideValues.h"
#include "frames/UnitAddress.h"
#include "widgets/TExtrScrollBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace vek {

namespace {

// These kinds must match the casts in ShowSideControl and KnownSideControl: one added here alone
// would be accepted, yet never show a value and always count as unknown.
bool SideControlFits(const QWidget* control)
{
    return qobject_cast<const QComboBox*>(control) || qobject_cast<const QCheckBox*>(control) ||
           qobject_cast<const TExtrScrollBar*>(control) || qobject_cast<const QSpinBox*>(control) ||
           qobject_cast<const QLineEdit*>(control);
}

SideRow MakeSideRow(std::vector<std::uint8_t> readRequest, std::vector<std::uint8_t> writeHeader,
                    std::vector<QWidget*> controls, std::size_t width)
{
    for (const QWidget* control : controls)
        if (!control || !SideControlFits(control))
            throw std::invalid_argument("a side value needs a list, check box, bar, spin box or edit");
    SideRow row;
    row.readRequest = std::move(readRequest);
    row.writeHeader = std::move(writeHeader);
    row.width = width;
    row.controls = std::move(controls);
    return row;
}

void ShowSideControl(QWidget* control, std::optional<int> value)
{
    if (auto* combo = qobject_cast<QComboBox*>(control))
        ShowValue(combo, value);
    else if (auto* box = qobject_cast<QCheckBox*>(control))
        ShowValue(box, value ? std::optional<bool>(*value != 0) : std::nullopt);
    else if (auto* bar = qobject_cast<TExtrScrollBar*>(control))
        ShowValue(bar, value);
    else if (auto* spin = qobject_cast<QSpinBox*>(control))
        ShowValue(spin, value);
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
        ShowValue(edit, value);
}

// Throws ConvertError for an edit whose text is no integer.
std::optional<int> KnownSideControl(const QWidget* control)
{
    if (auto* combo = qobject_cast<const QComboBox*>(control))
        return KnownValue(combo);
    if (auto* box = qobject_cast<const QCheckBox*>(control)) {
        const std::optional<bool> checked = KnownChecked(box);
        return checked ? std::optional<int>(*checked ? 1 : 0) : std::nullopt;
    }
    if (auto* bar = qobject_cast<const TExtrScrollBar*>(control))
        return KnownValue(bar);
    if (auto* spin = qobject_cast<const QSpinBox*>(control))
        return KnownValue(spin);
    if (auto* edit = qobject_cast<const QLineEdit*>(control))
        return KnownInt(edit);
    return std::nullopt;
}

// Takes the sign back out of a narrow unsigned value: a byte that arrives as -56 is masked with
// 0xFF and becomes 200.
std::int32_t AsReadSideValue(std::int32_t value, const SideRow& row)
{
    // A full word returns early because shifting a 32-bit 1 by 32 bits is undefined.
    if (row.isSigned || row.width >= 4)
        return value;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) & ((1u << (8 * row.width)) - 1));
}

}  // namespace

SideRow SideWords(std::vector<std::uint8_t> readRequest, std::vector<std::uint8_t> writeHeader,
                  std::vector<QWidget*> controls)
{
    return MakeSideRow(std::move(readRequest), std::move(writeHeader), std::move(controls), 4);
}

SideRow SideBytes(std::vector<std::uint8_t> readRequest, std::vector<std::uint8_t> writeHeader,
                  std::vector<QWidget*> controls)
{
    return MakeSideRow(std::move(readRequest), std::move(writeHeader), std::move(controls), 1);
}

std::vector<std::uint8_t> SideValueRows::Ask(BlockExchange::Port port, const std::vector<std::uint8_t>& request,
                                             int timeoutMs) const
{
    constexpr std::size_t kSideReplyRoom = 2048;
    const int to = ExchangePort(unit_, port);
    // With no port to send to, the reply is empty, the same as when the unit stays silent.
    if (to < 0)
        return {};
    std::vector<std::uint8_t> reply(kSideReplyRoom, 0);
    // The parameter hides the member of the same name: 0 falls back to the member's common wait.
    const int n = UdpRequestBuf(unit_.GetIp(), to, request.data(), static_cast<int>(request.size()), reply.data(),
                                static_cast<int>(reply.size()), timeoutMs ? timeoutMs : this->timeoutMs);
    // An error or silence gives an empty reply, and a count above the buffer's size is cut to it,
    // so the reply never grows past what was received.
    reply.resize(n > 0 ? std::min(static_cast<std::size_t>(n), reply.size()) : 0);
    return reply;
}

void SideValueRows::Read() const
{
    for (const SideRow& row : rows_) {
        // A reply that does not decode turns the whole row unknown, and the loop still goes on to
        // the next row.
        const auto values = DecodeSideValues(Ask(row.port, row.readRequest, row.timeoutMs), row.readRequest,
                                             row.controls.size(), row.width, row.skip);
        for (std::size_t i = 0; i < row.controls.size(); ++i)
            ShowSideControl(row.controls[i],
                            values ? std::optional<int>(AsReadSideValue((*values)[i], row)) : std::nullopt);
    }
}

void SideValueRows::ShowUnknown() const
{
    for (const SideRow& row : rows_)
        for (QWidget* control : row.controls)
            ShowSideControl(control, std::nullopt);
}

std::vector<SideValueRows::Write> SideValueRows::Prepare() const
{
    std::vector<Write> writes;
    for (const SideRow& row : rows_) {
        std::vector<std::int32_t> values;
        std::size_t known = 0;
        // Every control converts, known or not, so that a bad one stops Set
        // before anything is sent.
        for (const QWidget* control : row.controls) {
            const std::optional<int> value = KnownSideControl(control);
            known += value.has_value();
            // The 0 only holds the place of an unknown value; it is never sent, since a row with
            // an unknown control is not encoded.
            values.push_back(value.value_or(0));
        }
        // For a row of three controls, three known values make a write, one or two make only the
        // notice, and none passes without a word.
        if (known == row.controls.size())
            writes.push_back({EncodeSideValues(row.writeHeader, values, row.width), row.writeHeader.size(), row.port,
                              row.timeoutMs, row.afterBlock});
        else if (known > 0)
            // The operator gave some of the row's values: one request carries
            // them all, and the unknown ones would be guesses.
            TellNotRead(row.controls.front());
    }
    return writes;
}

bool SideValueRows::Send(const std::vector<Write>& writes, bool afterBlock) const
{
    for (const Write& write : writes) {
        // The list holds the writes of both sides, so each call passes over those of the other.
        if (write.afterBlock != afterBlock)
            continue;
        const std::vector<std::uint8_t> reply = Ask(write.port, write.request, write.timeoutMs);
        const std::size_t echo = std::min(write.headerSize, write.request.size());
        // Only the leading bytes count: for the header 47 71 61 a reply 47 71 61 00 confirms the
        // write, while 47 71 60 or a two-byte reply ends the run.
        if (reply.size() < echo || !std::equal(write.request.begin(), write.request.begin() + echo, reply.begin()))
            return false;
    }
    // Reached as well when no write belongs to this side, so having nothing to send counts as
    // success.
    return true;
}

}  // namespace vek
