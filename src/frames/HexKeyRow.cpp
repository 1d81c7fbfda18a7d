#include "frames/HexKeyRow.h"

#include "core/HexText.h"
#include "frames/SideValues.h"
#include "platform/Convert.h"

#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>

namespace vek {

BoundField HexKey(std::size_t offset, std::size_t width, std::size_t shown, QLineEdit* edit)
{
    shown = std::min(shown, width);
    auto show = [edit, shown](std::span<const std::uint8_t> bytes) {
        const QSignalBlocker quiet(edit);
        edit->setText(QString::fromStdString(BytesToHex(bytes.first(std::min(shown, bytes.size())))));
    };
    auto build = [edit](std::span<std::uint8_t> bytes) {
        const QString text = edit->text().trimmed();
        const auto decoded = HexToBytes(text.toStdString());
        if (!decoded || decoded->size() > bytes.size())
            throw ConvertError(QStringLiteral("'%1' is not a valid hexadecimal key of %2 digits at most")
                                   .arg(text)
                                   .arg(2 * bytes.size()));
        std::fill(bytes.begin(), bytes.end(), std::uint8_t{0});
        std::copy(decoded->begin(), decoded->end(), bytes.begin());
    };
    return Coded(offset, width, show, build).Unknown([edit] { ShowValue(edit, std::nullopt); });
}

}  // namespace vek
