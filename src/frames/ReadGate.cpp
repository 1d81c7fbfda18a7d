/*
 * Ties a Set button to the address of the last good read, refreshing it whenever that reading is
 * noted, dropped or blanked with the unit's views.
 */
#include "frames/ReadGate.h"

#include "core/DeviceLink.h"
#include "frames/SetPressCheck.h"

#include <QAbstractButton>

namespace vek {

ReadGate::ReadGate(const UnitAddress& unit)
    : unit_(unit), tie_(unit.Views().Add([this] { UpdateButton(); }, {&read_}))
{
}

void ReadGate::SetButton(QAbstractButton* button)
{
    button_ = button;
    CheckSetPresses(button, [this] { return Held(); }, [this] { UpdateButton(); });
    UpdateButton();
}

void ReadGate::Read(std::string ip)
{
    read_.Note(std::move(ip), unit_.GetPort());
    UpdateButton();
}

void ReadGate::Drop()
{
    read_.Forget();
    UpdateButton();
}

// Compared afresh on each call, so an address changed since the read counts as not held.
bool ReadGate::Held() const { return read_.Is(unit_.GetIp(), unit_.GetPort()); }

void ReadGate::UpdateButton() const
{
    if (button_)
        button_->setEnabled(Held());
}

}  // namespace vek
