#pragma once
// A call made from the event loop once, however often it is asked for before
// its turn comes: a fit asked for by several events in a row runs once, after
// they have all been handled.
//
//     QueuedOnce fitLater_{*this, [this] { Fit(); }};
//     fitLater_.Ask();
#include <QObject>

#include <functional>
#include <utility>

namespace vek {

class QueuedOnce {
public:
    // The call is dropped with owner.
    QueuedOnce(QObject& owner, std::function<void()> call) : owner_(owner), call_(std::move(call)) {}

    void Ask()
    {
        if (pending_)
            return;
        pending_ = true;
        QMetaObject::invokeMethod(
            &owner_,
            [this] {
                pending_ = false;
                call_();
            },
            Qt::QueuedConnection);
    }

private:
    QObject& owner_;
    std::function<void()> call_;
    bool pending_ = false;
};

}  // namespace vek
