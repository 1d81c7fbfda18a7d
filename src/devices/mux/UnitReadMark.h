#pragma once
// The unit a list frame last read well: its Set writes only while the host's
// address is still that unit, and its Set button is enabled exactly then.
#include "frames/UnitAddress.h"

#include <QAbstractButton>

#include <string>

namespace vek {

class UnitReadMark {
public:
    // The Set button, off until a good read.
    void SetButton(QAbstractButton* setButton)
    {
        setButton_ = setButton;
        Drop();
    }

    void Bind(const UnitAddress* unit)
    {
        unit_ = unit;
        Drop();
    }
    const UnitAddress* Unit() const { return unit_; }

    // A good read at this address.
    void Mark(std::string ip, int port)
    {
        ip_ = std::move(ip);
        port_ = port;
        if (setButton_)
            setButton_->setEnabled(true);
    }
    void Drop()
    {
        ip_.clear();
        port_ = -1;
        if (setButton_)
            setButton_->setEnabled(false);
    }
    bool Here() const { return unit_ && port_ >= 0 && unit_->GetIp() == ip_ && unit_->GetPort() == port_; }

private:
    QAbstractButton* setButton_ = nullptr;
    const UnitAddress* unit_ = nullptr;
    std::string ip_;
    int port_ = -1;
};

}  // namespace vek
