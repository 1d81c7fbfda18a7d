/*
 * Keeps, for each address field, the unit whose reply filled it. Watch must come before Show,
 * which marks only fields already in the map. While Show writes, showing_ mutes the slots that
 * otherwise drop a field's mark when its text changes.
 */
#include "shell/dialogs/AddressReadMarks.h"

#include "widgets/TIPEdit.h"

#include <QLineEdit>

namespace vek {

void AddressReadMarks::Watch(TIPEdit* edit)
{
    for (int i = 0; i < 4; ++i) {
        const QLineEdit* field = edit->FieldEdit(i);
        // Made here, so the slot only assigns.
        std::optional<UnitEndpoint>& mark = readFrom_[field];
        // The captured reference stays valid as more edits are watched, since std::map does not
        // move its entries.
        QObject::connect(field, &QLineEdit::textChanged, &context_, [this, &mark] {
            if (!showing_)
                mark.reset();
        });
    }
}

void AddressReadMarks::Show(TIPEdit* edit, std::optional<std::uint32_t> value, const UnitEndpoint& from)
{
    {
        // Clears the flag on an exception too; left set, later typing would keep its read mark.
        struct Showing {
            bool& flag;
            explicit Showing(bool& f) : flag(f) { flag = true; }
            ~Showing() { flag = false; }
        } showing(showing_);
        if (!value) {
            edit->Clear();
        } else {
            // SetIP skips a value equal to what the edit reads, and a blank
            // edit reads 0: a read 0.0.0.0 shows too.
            if (edit->GetBlank())
                edit->SetIP(~*value);
            // For a read 0 on a blank edit, ~0 went in first, so 0 now differs and is written.
            edit->SetIP(*value);
        }
    }
    for (int i = 0; i < 4; ++i)
        if (const auto it = readFrom_.find(edit->FieldEdit(i)); it != readFrom_.end())
            it->second = value ? std::optional(from) : std::nullopt;
}

bool AddressReadMarks::HeldFor(std::initializer_list<const TIPEdit*> edits, const UnitEndpoint& unit) const
{
    for (const TIPEdit* edit : edits)
        for (int i = 0; i < 4; ++i) {
            const QLineEdit* field = edit->FieldEdit(i);
            if (field->text().trimmed().isEmpty())
                return false;
            const auto it = readFrom_.find(field);
            if (it != readFrom_.end() && it->second && *it->second != unit)
                return false;
        }
    return true;
}

}  // namespace vek
