#include "frames/ReadGate.h"

#include "core/DeviceLink.h"
#include "frames/SetPressCheck.h"

#include <QAbstractButton>

namespace vek {

void ReadGate::SetButton(QAbstractButton* button)
{
    button_ = button;
    CheckSetPresses(button, [this] { return Held(); }, [this] { UpdateButton(); });
    UpdateButton();
}

void ReadGate::Read(std::string ip)
{
    read_ = true;
    readIp_ = std::move(ip);
    readPort_ = unit_.GetPort();
    UpdateButton();
}

void ReadGate::Drop()
{
    read_ = false;
    UpdateButton();
}

bool ReadGate::Held() const { return read_ && readIp_ == unit_.GetIp() && readPort_ == unit_.GetPort(); }

void ReadGate::UpdateButton() const
{
    if (button_)
        button_->setEnabled(Held());
}

}  // namespace vek
