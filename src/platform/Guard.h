#pragma once
// Keeps exceptions from crossing the Qt event loop. Every slot, timer handler
// and event hook of a page runs guarded:
//
//   ConnectGuarded(btnSet, &QPushButton::clicked, this, &TfmD91::btnSetClick);
//   connect(timer, &QTimer::timeout, this, Guarded([this] { RefreshStatus(); }));
//   RunGuarded([&] { ParseControls(); });
//
// A ConvertError stops the handler and its message is shown through the
// message gate, as the application's error handler does. CheckOrTrap(false)
// stops the handler silently (device data that must not be used; the trace
// tells why). Any other exception is shown as an error too.
#include <QObject>

#include <concepts>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace vek {

// Thrown by CheckOrTrap: stops the running operation without a message.
class OperationStopped : public std::exception {
public:
    const char* what() const noexcept override { return "operation stopped"; }
};

// Guard for device data: when the condition is false the calling operation
// stops here without using the data (the process goes on).
void CheckOrTrap(bool condition);

// Runs body; returns false when it was stopped by an exception (already reported).
bool RunGuarded(const std::function<void()>& body);

namespace detail {
template <class F, class C, class R, class... A>
auto GuardedWithArgs(F f, R (C::*)(A...) const)
{
    return [f = std::move(f)](A... args) { RunGuarded([&] { f(args...); }); };
}
template <class F, class C, class R, class... A>
auto GuardedWithArgs(F f, R (C::*)(A...))
{
    return [f = std::move(f)](A... args) mutable { RunGuarded([&] { f(args...); }); };
}
}  // namespace detail

// A callable that runs f guarded; it takes the same arguments as f, so Qt can
// connect it to signals with more arguments (f must not be a generic lambda).
template <class F>
auto Guarded(F f)
{
    return detail::GuardedWithArgs(std::move(f), &F::operator());
}

// The member function of obj (or of one of its bases), guarded.
template <class Obj, class Base, class R, class... A>
    requires std::derived_from<Obj, Base>
auto Guarded(Obj* obj, R (Base::*method)(A...))
{
    return [obj, method](A... args) { RunGuarded([&] { (obj->*method)(args...); }); };
}

template <class Sender, class Signal, class Receiver, class Base, class R, class... A>
    requires std::derived_from<Receiver, Base>
QMetaObject::Connection ConnectGuarded(const Sender* sender, Signal signal, Receiver* receiver,
                                       R (Base::*method)(A...))
{
    return QObject::connect(sender, signal, receiver, Guarded(receiver, method));
}

template <class Sender, class Signal, class F>
    requires(!std::is_member_function_pointer_v<F>)
QMetaObject::Connection ConnectGuarded(const Sender* sender, Signal signal, const QObject* context, F f)
{
    return QObject::connect(sender, signal, context, Guarded(std::move(f)));
}

}  // namespace vek
