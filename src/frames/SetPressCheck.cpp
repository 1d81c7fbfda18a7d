#include "frames/SetPressCheck.h"

#include "core/MessageCatalog.h"
#include "platform/CatalogText.h"
#include "platform/DialogGate.h"

#include <QAbstractButton>

#include <utility>

namespace vek {

namespace {

constexpr const char* kCheckName = "vekSetPressCheck";

class SetPressCheck : public QObject {
public:
    explicit SetPressCheck(QAbstractButton* button) : QObject(button)
    {
        setObjectName(kCheckName);
        // On the press: disabled there, the button never clicks.
        connect(button, &QAbstractButton::pressed, this, [this, button] {
            if (!held_ || held_())
                return;
            if (update_)
                update_();
            ShowMessage(CatalogText(MsgId::ParamsNotReadPressGet), button->window());
        });
    }
    void Set(std::function<bool()> held, std::function<void()> update)
    {
        held_ = std::move(held);
        update_ = std::move(update);
    }

private:
    std::function<bool()> held_;
    std::function<void()> update_;
};

}  // namespace

void CheckSetPresses(QAbstractButton* button, std::function<bool()> held, std::function<void()> update)
{
    if (!button)
        return;
    auto* check = button->findChild<SetPressCheck*>(kCheckName, Qt::FindDirectChildrenOnly);
    if (!check)
        check = new SetPressCheck(button);
    check->Set(std::move(held), std::move(update));
}

}  // namespace vek
