/*
 * Checks a Set button at the moment it is pressed and folds the refusals of one press into a
 * single common message. A refused press refreshes the button and tells the operator at once;
 * bindings that refuse later only mark the shared PressTell, and EndOfPress shows the common text
 * from the event loop unless another text was already told.
 */
#include "frames/SetPressCheck.h"

#include "core/MessageCatalog.h"
#include "platform/CatalogText.h"
#include "platform/DialogGate.h"
#include "platform/ReplyWait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <utility>

namespace vek {

namespace {

constexpr const char* kCheckName = "vekSetPressCheck";

// One press's tell: the common text pending until its handler is over; a
// page's own text, told at once, stands for it until the event loop turns.
struct PressTell {
    bool pending = false;
    bool told = false;
    QPointer<QWidget> near;
};

PressTell& Tell()
{
    static PressTell tell;
    return tell;
}

void EndOfPress()
{
    // A handler waiting for a unit is not over yet.
    if (ReplyWaitActive()) {
        QTimer::singleShot(10, qApp, &EndOfPress);
        return;
    }
    PressTell& tell = Tell();
    const bool show = tell.pending && !tell.told;
    const QPointer<QWidget> near = tell.near;
    // Cleared before the message is shown, so that a press made while it is open starts a tell of
    // its own.
    tell = {};
    if (show)
        ShowMessage(CatalogText(MsgId::ParamsNotReadPressGet), near ? near->window() : nullptr);
}

void ArmEndOfPress()
{
    PressTell& tell = Tell();
    // Must run before the caller sets pending or told: either flag means that EndOfPress is
    // already queued.
    if (!tell.pending && !tell.told)
        QTimer::singleShot(0, qApp, &EndOfPress);
}

class SetPressCheck : public QObject {
public:
    explicit SetPressCheck(QAbstractButton* button) : QObject(button)
    {
        setObjectName(kCheckName);
        // On the press: disabled there, the button never clicks.
        connect(button, &QAbstractButton::pressed, this, [this, button] {
            // Without a held function the press goes through unchecked.
            if (!held_ || held_())
                return;
            if (update_)
                update_();
            TellNotRead(CatalogText(MsgId::ParamsNotReadPressGet), button);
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
    // SetPressCheck declares no Q_OBJECT, so the type alone would match other child objects too;
    // the name tells it apart.
    auto* check = button->findChild<SetPressCheck*>(kCheckName, Qt::FindDirectChildrenOnly);
    if (!check)
        check = new SetPressCheck(button);
    check->Set(std::move(held), std::move(update));
}

void TellNotRead(QWidget* near)
{
    ArmEndOfPress();
    PressTell& tell = Tell();
    tell.pending = true;
    if (!tell.near)
        tell.near = near;
}

void TellNotRead(const QString& text, QWidget* near)
{
    ArmEndOfPress();
    // Set before the message, so a pending common text stays quiet even if the event loop turns
    // while this one is open.
    Tell().told = true;
    ShowMessage(text, near ? near->window() : nullptr);
}

bool TellSetResult(BlockBinding::SetResult result, QWidget* near)
{
    if (result == BlockBinding::SetResult::NoReply)
        ShowMessage(CatalogText(MsgId::SettingFailure), near);
    return result == BlockBinding::SetResult::Sent;
}

}  // namespace vek
