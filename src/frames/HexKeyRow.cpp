/*
 * Builds a block field that shows a key as hexadecimal text and turns edited text back into bytes.
 * The show, build and unknown callbacks share one remembered string, which tells build whether the
 * text has changed since it was shown.
 */
#include "frames/HexKeyRow.h"

#include "core/HexText.h"
#include "frames/SideValues.h"
#include "platform/Convert.h"
#include "widgets/EditHelpers.h"

#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>
#include <memory>
#include <optional>

namespace vek {

BoundField HexKey(std::size_t offset, std::size_t width, std::size_t shown, QLineEdit* edit)
{
    shown = std::min(shown, width);
    // The text the unit's bytes showed: while the edit still holds it, the
    // bytes behind the shown ones go back as read, not as zeros.
    auto asShown = std::make_shared<std::optional<QString>>();
    auto show = [edit, shown, asShown](std::span<const std::uint8_t> bytes) {
        // Signals are blocked so that filling the edit does not look like typing to its listeners.
        const QSignalBlocker quiet(edit);
        *asShown = QString::fromStdString(BytesToHex(bytes.first(std::min(shown, bytes.size()))));
        ShowWholeText(edit, **asShown);
    };
    auto build = [edit, asShown](std::span<std::uint8_t> bytes) {
        if (*asShown && edit->text() == **asShown)
            return;
        const QString text = edit->text().trimmed();
        const auto decoded = HexToBytes(text.toStdString());
        if (!decoded || decoded->size() > bytes.size())
            throw ConvertError(QStringLiteral("'%1' is not a valid hexadecimal key of %2 digits at most")
                                   .arg(text)
                                   .arg(2 * bytes.size()));
        // The old bytes are cleared first, so a short key leaves no remains: "0A1B" in an 8-byte
        // field gives 0A 1B and six zeros.
        std::fill(bytes.begin(), bytes.end(), std::uint8_t{0});
        std::copy(decoded->begin(), decoded->end(), bytes.begin());
    };
    return Coded(offset, width, show, build).Unknown([edit, asShown] {
        // With nothing remembered, build decodes whatever the edit holds instead of leaving the
        // bytes alone.
        asShown->reset();
        ShowValue(edit, std::nullopt);
    });
}

}  // namespace vek
